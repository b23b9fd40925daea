#include "foundation/StringC.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr int kHeader = sizeof(uint32_t);
constexpr int kArgLimit = 64000;

uint32_t& CapacityOf(char* text) { return *reinterpret_cast<uint32_t*>(text - kHeader); }

}  // namespace

StringC::StringC(const char* text, int start, int count) {
    if (text == nullptr) return;
    int length = static_cast<int>(strlen(text));
    if (start < 0) start = 0;
    if (start > length) start = length;
    int available = length - start;
    if (count < 0 || count > available) count = available;
    Append(text + start, count);
}

StringC::StringC(const StringC& other) { *this = other; }

StringC::StringC(StringC&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}

StringC::~StringC() { Free(); }

void StringC::Free() {
    if (text_ != nullptr) free(text_ - kHeader);
    text_ = nullptr;
}

uint32_t StringC::Capacity() const { return text_ ? CapacityOf(text_) : 0; }

// First block exactly as needed, later growth to the next 32k-1; never shrinks.
bool StringC::Reserve(uint32_t needed) {
    if (text_ == nullptr) {
        char* block = static_cast<char*>(malloc(needed + kHeader));
        if (block == nullptr) return false;
        text_ = block + kHeader;
        CapacityOf(text_) = needed;
        text_[0] = '\0';
        return true;
    }
    if (needed <= CapacityOf(text_)) return true;
    uint32_t capacity = needed | 31u;
    char* block = static_cast<char*>(realloc(text_ - kHeader, capacity + kHeader));
    if (block == nullptr) return false;
    text_ = block + kHeader;
    CapacityOf(text_) = capacity;
    return true;
}

void StringC::Append(const char* text, int length) {
    int old = Length();
    if (!Reserve(static_cast<uint32_t>(old + length + 1))) return;
    memmove(text_ + old, text, length);
    text_[old + length] = '\0';
}

StringC& StringC::operator=(const char* text) {
    if (text == nullptr) {
        Free();
        return *this;
    }
    if (text == text_) return *this;
    int length = static_cast<int>(strlen(text));
    // text may lie inside our own block: move it only after the block is sized.
    if (text_ != nullptr && text >= text_ && text < text_ + CapacityOf(text_)) {
        memmove(text_, text, length + 1);
        return *this;
    }
    if (!Reserve(static_cast<uint32_t>(length + 1))) return *this;
    memcpy(text_, text, length + 1);
    return *this;
}

StringC& StringC::operator=(const StringC& other) {
    if (this == &other) return *this;
    if (other.text_ == nullptr) {
        Free();
        return *this;
    }
    return *this = other.text_;
}

StringC& StringC::operator=(StringC&& other) noexcept {
    if (this != &other) {
        Free();
        text_ = std::exchange(other.text_, nullptr);
    }
    return *this;
}

StringC& StringC::operator+=(const char* text) {
    if (text == nullptr) return *this;
    int length = static_cast<int>(strlen(text));
    if (text_ != nullptr && text >= text_ && text < text_ + CapacityOf(text_)) {
        StringC copy(text);  // appending a piece of ourselves: the block may move
        Append(copy.CStr(), length);
    } else {
        Append(text, length);
    }
    return *this;
}

StringC& StringC::operator+=(const StringC& other) { return *this += other.text_; }

StringC& StringC::operator+=(char c) {
    Append(&c, 1);
    return *this;
}

int StringC::Length() const { return text_ ? static_cast<int>(strlen(text_)) : 0; }

const char* StringC::CStr() const { return text_ ? text_ : ""; }

StringC StringC::Mid(int start, int count) const { return StringC(CStr(), start, count); }

StringC StringC::Mid(int start) const { return StringC(CStr(), start, -1); }

StringC StringC::Left(int n) const { return StringC(CStr(), 0, n < 0 ? 0 : n); }

StringC StringC::Right(int n) const {
    int length = Length();
    if (n > length) n = length;
    if (n < 0) n = 0;
    return StringC(CStr(), length - n, n);
}

StringC& StringC::Reverse() {
    int length = Length();
    for (int i = 0, j = length - 1; i < j; ++i, --j) std::swap(text_[i], text_[j]);
    return *this;
}

int StringC::Find(const char* needle) const { return Find(0, needle); }

int StringC::Find(int pos, const char* needle) const {
    if (needle == nullptr || pos < 0 || pos >= Length()) return -1;
    const char* hit = strstr(text_ + pos, needle);
    return hit ? static_cast<int>(hit - text_) : -1;
}

StringC StringC::Replace(const char* from, const char* to, bool all) {
    if (from == nullptr || *from == '\0' || text_ == nullptr) return *this;
    size_t fromLength = strlen(from);
    StringC result("");
    const char* p = text_;
    bool replaced = false;
    while (*p != '\0') {
        if ((all || !replaced) && strncmp(p, from, fromLength) == 0) {
            result += to;
            p += fromLength;
            replaced = true;
        } else {
            result += *p++;
        }
    }
    *this = std::move(result);
    return *this;
}

StringC& StringC::Arg(const StringC& value) {
    const char* text = CStr();
    long lowest = -1;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p != '$' || !isdigit(static_cast<unsigned char>(p[1]))) continue;
        long n = 0;
        const char* q = p + 1;
        for (; isdigit(static_cast<unsigned char>(*q)); ++q) {
            if (n < kArgLimit) n = n * 10 + (*q - '0');
        }
        if (n < kArgLimit && (lowest < 0 || n < lowest)) lowest = n;
        p = q - 1;
    }
    if (lowest < 0) return *this;

    char placeholder[24];
    snprintf(placeholder, sizeof placeholder, "$%ld", lowest);
    const size_t length = strlen(placeholder);
    const char* insert = value.IsNull() ? "<NULL>" : value.CStr();
    StringC result("");
    for (const char* p = text; *p != '\0';) {
        if (strncmp(p, placeholder, length) == 0 && !isdigit(static_cast<unsigned char>(p[length]))) {
            result += insert;
            p += length;
        } else {
            result += *p++;
        }
    }
    *this = std::move(result);
    return *this;
}

StringC& StringC::Arg(int value, int base) { return Arg(IntToString(value, base)); }

StringC& StringC::ReplaceAll(StringC& out, const char* find, const char* replacement) const {
    out = *this;
    out.Replace(find, replacement, true);
    return out;
}

StringC& StringC::ToUpper() {
    StrToUpper(text_);
    return *this;
}

StringC StringC::Format(const char* fmt, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return StringC(buffer);
}

bool StringC::operator==(const StringC& other) const { return strcmp(CStr(), other.CStr()) == 0; }

bool StringC::operator==(const char* other) const { return strcmp(CStr(), other ? other : "") == 0; }

StringC operator+(const StringC& a, const StringC& b) { return StringC(a) += b; }
StringC operator+(const StringC& a, const char* b) { return StringC(a) += b; }
StringC operator+(const char* a, const StringC& b) { return StringC(a) += b; }
StringC operator+(const StringC& a, char b) { return StringC(a) += b; }

const char* TempFormat(const char* fmt, ...) {
    thread_local char ring[10][1024];
    thread_local int next = 0;
    char* buffer = ring[next];
    next = (next + 1) % 10;
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer, sizeof ring[0], fmt, args);
    va_end(args);
    return buffer;
}

char DigitChar(int v) {
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    return (v >= 0 && v <= 31) ? digits[v] : '.';
}

StringC IntToString(int value, int base) {
    if (base < 2 || base > 32) return StringC();
    if (value == 0) return StringC("0");
    // Work on the magnitude as unsigned so INT_MIN is safe.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    StringC text("");
    while (magnitude != 0) {
        text += DigitChar(static_cast<int>(magnitude % base));
        magnitude /= base;
    }
    if (value < 0) text += '-';
    return text.Reverse();
}

char* SafeStrcpy(char* dst, const char* src, int size) {
    if (dst == nullptr || size < 1) return dst;
    if (src == nullptr) src = "";
    int n = StrLenBounded(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
    return dst;
}

char* StrToUpper(char* s) {
    if (s == nullptr) return s;
    for (char* p = s; *p != '\0'; ++p) *p = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    return s;
}

bool IsAllDigits(const char* s) {
    if (s == nullptr) return true;
    for (; *s != '\0'; ++s) {
        if (!isdigit(static_cast<unsigned char>(*s))) return false;
    }
    return true;
}

int StrFindChar(const char* buf, char c, int len) {
    if (buf == nullptr) return -1;
    if (len == -1) len = static_cast<int>(strlen(buf)) + 1;
    if (len < 1) return -1;
    const void* hit = memchr(buf, c, len);
    return hit ? static_cast<int>(static_cast<const char*>(hit) - buf) : -1;
}

int StrLenBounded(const char* s, int max) {
    if (s == nullptr || max <= 0) return 0;
    return static_cast<int>(strnlen(s, max));
}
