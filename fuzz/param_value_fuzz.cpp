// Parsing parameter values from text. Input: a kind byte (its value mod 5:
// integer, string, date-time, binary or an unknown kind), then the text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "FuzzCheck.h"
#include "params/UniParamValueC.h"

namespace {

constexpr int kKinds[] = {UNIPARAM_INTEGER, UNIPARAM_STRING, UNIPARAM_DATETIME, UNIPARAM_BINARY, 7};

// Local time with daylight saving, so that dates in its gaps and overlaps come up.
bool UseZoneWithSummerTime() {
    setenv("TZ", "EET-2EEST,M3.5.0/3,M10.5.0/4", 1);
    tzset();
    return true;
}

bool IsLowerHex(const char* text) {
    for (; *text != '\0'; ++text) {
        if (!strchr("0123456789abcdef", *text)) return false;
    }
    return true;
}

// The text form of a parsed value parses again to the same value.
void CheckParsed(const UniParamValueC& value, const std::string& text) {
    const StringC shown = value.GetText();
    bool ok = false;
    const UniParamValueC again(value.GetName(), value.GetKind(), shown.CStr(), nullptr, &ok);
    FUZZ_CHECK(ok);
    switch (value.GetKind()) {
        case UNIPARAM_INTEGER: FUZZ_CHECK(again.GetInt() == value.GetInt()); break;
        case UNIPARAM_STRING: FUZZ_CHECK(text == shown.CStr()); break;
        case UNIPARAM_DATETIME: FUZZ_CHECK(again.GetText() == shown); break;
        case UNIPARAM_BINARY:
            FUZZ_CHECK(IsLowerHex(shown.CStr()));
            FUZZ_CHECK(static_cast<unsigned>(shown.Length()) == 2 * value.GetBinary().Length());
            FUZZ_CHECK(again.GetBinary() == value.GetBinary());
            break;
        default: FUZZ_CHECK(false);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool zoned = UseZoneWithSummerTime();
    (void)zoned;
    if (size < 1) return 0;
    const int kind = kKinds[data[0] % 5];
    const std::string text(reinterpret_cast<const char*>(data + 1), strnlen(reinterpret_cast<const char*>(data + 1), size - 1));

    bool ok = false;
    UniParamValueC value(StringC("p"), kind, text.c_str(), nullptr, &ok);
    if (ok) CheckParsed(value, text);
    if (kind == 7) FUZZ_CHECK(!ok && value.GetPayload() == nullptr);

    // Parsing anew in place gives the same outcome; a copy keeps the value.
    UniParamValueC copy(value);
    FUZZ_CHECK(copy.Parse(text.c_str()) == ok);
    FUZZ_CHECK(copy.GetText() == value.GetText());
    return 0;
}
