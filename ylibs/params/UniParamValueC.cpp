/*
 * Converts typed parameter values between text, raw payload and a variant whose alternative
 * follows the kind. The constructor copies a payload or hands the text to Parse, which Refill also
 * uses to load an existing value again. GetText writes the integer, date-time and hex forms that
 * the parsers here read. A failed parse still leaves a value of the requested kind, so the caller
 * has to look at the result and not at the kind.
 */
#include "params/UniParamValueC.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "foundation/HexCoding.h"

namespace {

bool AllOf(const char* text, int (*test)(int)) {
    for (; *text != '\0'; ++text) {
        // The cast matters because the ctype functions are undefined for negative char values.
        if (!test(static_cast<unsigned char>(*text))) return false;
    }
    return true;
}

// "0x" and 1 to 8 hex digits, or an optional '-' and decimal digits within 32 bits.
bool ParseInt(const char* text, int32_t* out) {
    if (text == nullptr) text = "";
    if (text[0] == '0' && text[1] == 'x') {
        const char* digits = text + 2;
        size_t length = strlen(digits);
        // The digits are checked first because strtoul alone would also accept a sign or leading
        // blanks. Eight digits fill all 32 bits, so "0xFFFFFFFF" gives -1.
        if (length < 1 || length > 8 || !AllOf(digits, isxdigit)) return false;
        *out = static_cast<int32_t>(strtoul(digits, nullptr, 16));
        return true;
    }
    if (*text == '\0') return false;
    bool negative = text[0] == '-';
    const char* digits = negative ? text + 1 : text;
    if (!AllOf(digits, isdigit)) return false;
    int64_t magnitude = 0;
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    for (const char* p = digits; *p != '\0'; ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        // Testing after each digit keeps the magnitude far below the 64-bit limit, however long
        // the text is.
        if (magnitude > limit) return false;
    }
    *out = static_cast<int32_t>(negative ? -magnitude : magnitude);
    return true;
}

// Reads exactly `count` digits into *value when it lies in [low, high].
bool ReadField(const char*& p, int count, int low, int high, int* value) {
    int result = 0;
    for (int i = 0; i < count; ++i, ++p) {
        // A NUL is no digit either, so a text that is too short ends the read here.
        if (!isdigit(static_cast<unsigned char>(*p))) return false;
        result = result * 10 + (*p - '0');
    }
    *value = result;
    return result >= low && result <= high;
}

// Moves on even when the character differs, so p must not be read after a failure; the && chain in
// ParseDateTime sees to that.
bool Expect(const char*& p, char c) { return *p++ == c; }

// "YYYY-MM-DD hh:mm.ss" after leading white space, as local time.
bool ParseDateTime(const char* text, DateTimeC* out) {
    if (text == nullptr) return false;
    const char* p = text;
    while (isspace(static_cast<unsigned char>(*p))) ++p;
    int year, month, day, hour, minute, second;
    // The order of the chain is the order of the text: "2024-03-05 07:08.09" gives 2024, 3, 5, 7,
    // 8, 9. The final NUL test refuses anything after the seconds.
    bool ok = ReadField(p, 4, UniParamValueC::kFirstDateYear, UniParamValueC::kLastDateYear, &year) &&
              Expect(p, '-') && ReadField(p, 2, 1, 12, &month) && Expect(p, '-') && ReadField(p, 2, 1, 31, &day) &&
              Expect(p, ' ') && ReadField(p, 2, 0, 23, &hour) && Expect(p, ':') && ReadField(p, 2, 0, 59, &minute) &&
              Expect(p, '.') && ReadField(p, 2, 0, 59, &second) && *p == '\0';
    if (!ok) return false;
    out->Set(year, month, day, hour, minute, second);
    return true;
}

// Whether the text form of the time would be read back; -1 stands for no time.
bool ReadableTime(const DateTimeC& value) {
    int year, month, day, hour, minute, second;
    return value.GetTime() != -1 && value.Split(&year, &month, &day, &hour, &minute, &second) &&
           year >= UniParamValueC::kFirstDateYear && year <= UniParamValueC::kLastDateYear;
}

bool ParseBinary(const char* text, BinaryBufferC* out) {
    if (text == nullptr) text = "";
    int length = static_cast<int>(strlen(text));
    // Two digits make one byte, so "0AF" is refused while "0AFF" gives two bytes.
    if (length % 2 != 0) return false;
    // The extra byte keeps the buffer from being empty when the text is.
    std::string bytes(length / 2 + 1, '\0');
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    if (!HexDecode(data, length / 2 + 1, text, length)) return false;
    return out->Assign(data, length / 2);
}

}  // namespace

UniParamValueC::UniParamValueC(const StringC& name, int kind, const char* text, const void* payload, bool* ok)
    : kind_(kind), name_(name) {
    // A payload takes precedence, and the text is then ignored. Without ok a failure goes
    // unreported.
    bool done = payload != nullptr ? TakePayload(payload) : Parse(text);
    if (ok != nullptr) *ok = done;
}

UniParamValueC::UniParamValueC(const UniParamValueC& other)
    : kind_(other.kind_), name_(other.name_), payload_(other.payload_) {}

// As a copy, the moved value is not marked deleted.
UniParamValueC::UniParamValueC(UniParamValueC&& other) noexcept
    : kind_(other.kind_), name_(std::move(other.name_)), payload_(std::move(other.payload_)) {}

// No move assignment is declared, so assigning from an rvalue comes here too and copies.
UniParamValueC& UniParamValueC::operator=(const UniParamValueC& other) {
    if (this == &other) return *this;
    kind_ = other.kind_;
    name_ = other.name_;
    payload_ = other.payload_;
    deleted_ = 0;
    return *this;
}

// The pointer is cast by kind_ alone, so it must point to exactly the type that belongs to the
// kind; nothing here can detect a mismatch.
bool UniParamValueC::TakePayload(const void* payload) {
    switch (kind_) {
    case UNIPARAM_INTEGER:
        payload_ = *static_cast<const int32_t*>(payload);
        return true;
    case UNIPARAM_STRING:
        payload_ = *static_cast<const StringC*>(payload);
        return true;
    case UNIPARAM_DATETIME:
        payload_ = *static_cast<const DateTimeC*>(payload);
        // The time is already stored at this point; false only reports that its text form would
        // not be read back.
        return ReadableTime(*static_cast<const DateTimeC*>(payload));
    case UNIPARAM_BINARY:
        payload_ = *static_cast<const BinaryBufferC*>(payload);
        return true;
    default:
        payload_ = std::monostate();
        return false;
    }
}

// The old payload is left in place on purpose: Parse looks for a StringC there to reuse. The kind
// has to be set first, since Parse chooses by it.
bool UniParamValueC::Refill(const char* name, int kind, const char* text) {
    kind_ = kind;
    name_ = name;
    deleted_ = 0;
    return Parse(text);
}

bool UniParamValueC::Parse(const char* text) {
    // A text payload takes the new text in its own block.
    if (StringC* held = std::get_if<StringC>(&payload_); held != nullptr && kind_ == UNIPARAM_STRING) {
        *held = text;
        return true;
    }
    // Reached when the kind is not string or no string is held yet; whatever an earlier kind left
    // behind is dropped.
    payload_ = std::monostate();
    switch (kind_) {
    case UNIPARAM_INTEGER: {
        int32_t value = 0;
        bool ok = ParseInt(text, &value);
        // Stored on failure as well: "12x" returns false and GetInt then gives 0.
        payload_ = value;
        return ok;
    }
    case UNIPARAM_STRING:
        payload_ = StringC(text);
        return true;
    case UNIPARAM_DATETIME: {
        DateTimeC value;
        bool ok = ParseDateTime(text, &value);
        payload_ = value;
        return ok;
    }
    case UNIPARAM_BINARY: {
        BinaryBufferC value;
        bool ok = ParseBinary(text, &value);
        payload_ = std::move(value);
        return ok;
    }
    default:
        // UNIPARAM_NONE ends here too, so parsing into a value without a kind reports false and
        // leaves no payload.
        return false;
    }
}

int32_t UniParamValueC::GetInt() const {
    const int32_t* value = std::get_if<int32_t>(&payload_);
    // get_if gives null for another alternative, so asking a value of the wrong kind yields 0 and
    // no exception.
    return (kind_ == UNIPARAM_INTEGER && value) ? *value : 0;
}

DateTimeC UniParamValueC::GetDateTime() const {
    const DateTimeC* value = std::get_if<DateTimeC>(&payload_);
    return (kind_ == UNIPARAM_DATETIME && value) ? *value : DateTimeC();
}

BinaryBufferC UniParamValueC::GetBinary() const {
    const BinaryBufferC* value = std::get_if<BinaryBufferC>(&payload_);
    return (kind_ == UNIPARAM_BINARY && value) ? *value : BinaryBufferC();
}

StringC UniParamValueC::GetText() const {
    switch (kind_) {
    case UNIPARAM_INTEGER:
        return StringC::Format("%d", GetInt());
    case UNIPARAM_STRING: {
        const StringC* value = std::get_if<StringC>(&payload_);
        return value ? *value : StringC();
    }
    case UNIPARAM_DATETIME: {
        // The zeros are what gets printed if Split fails without setting them; ParseDateTime
        // refuses that text, because year 0 is below kFirstDateYear.
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
        GetDateTime().Split(&year, &month, &day, &hour, &minute, &second);
        return StringC::Format("%04d-%02d-%02d %02d:%02d.%02d", year, month, day, hour, minute, second);
    }
    case UNIPARAM_BINARY: {
        BinaryBufferC bytes = GetBinary();
        // Two digits for each byte and one place for the NUL: 3 bytes need 7 characters.
        std::string hex(2 * static_cast<size_t>(bytes.Length()) + 1, '\0');
        HexEncode(hex.data(), bytes.Data(), static_cast<int>(bytes.Length()));
        return StringC(hex.c_str());
    }
    default:
        return StringC();
    }
}

// The pointer leads into this value's own variant, so it must not be used after the value is
// changed, assigned or destroyed. Together with GetKind it can be given to the constructor, which
// copies what it points to.
const void* UniParamValueC::GetPayload() const {
    return std::visit(
        [](const auto& value) -> const void* {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::monostate>) {
                return nullptr;
            } else {
                return &value;
            }
        },
        payload_);
}

// As in the other setters, a mismatched kind changes nothing and gives no sign of it, and the
// deleted mark stays as it was.
void UniParamValueC::SetInt(int32_t value) {
    if (kind_ == UNIPARAM_INTEGER) payload_ = value;
}

void UniParamValueC::SetString(const StringC& value) {
    if (kind_ == UNIPARAM_STRING) payload_ = value;
}

void UniParamValueC::SetDateTime(const DateTimeC& value) {
    if (kind_ == UNIPARAM_DATETIME) payload_ = value;
}

void UniParamValueC::SetBinary(const BinaryBufferC& value) {
    if (kind_ == UNIPARAM_BINARY) payload_ = value;
}
