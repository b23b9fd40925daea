/*
 * Implements a string as a single pointer to NUL-terminated text whose capacity lies just before
 * it. The text is null, an owned block, or borrowed from an arena, and Reserve turns the first and
 * last into an owned block before a write. Append and assignment rest on Reserve; when it fails,
 * the old text stays as it was. Length is measured with strlen each time, not stored. The free
 * functions at the end work on plain char buffers and on UTF-8 text.
 */
#include "foundation/StringC.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/StringBlock.h"
#include "foundation/TextArenaC.h"

using string_block::CapacityOf;
using string_block::kHeader;

namespace {

// Arg ignores placeholder numbers from this value up. It also stops adding digits once the limit
// is reached, so a long run of digits cannot overflow.
constexpr int kArgLimit = 64000;

// Length of the valid UTF-8 sequence at p (of `available` bytes); 1 for ASCII and for a byte that starts none.
int SequenceLength(const unsigned char* p, int available) {
    const unsigned char c = p[0];
    int length;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) length = 2;
    else if (c >= 0xE0 && c <= 0xEF) length = 3;
    else if (c >= 0xF0 && c <= 0xF4) length = 4;
    else return 1;
    if (c == 0xE0) low = 0xA0;       // no overlong forms
    else if (c == 0xED) high = 0x9F;  // no surrogates
    else if (c == 0xF0) low = 0x90;
    else if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    // The length is tested first, so p[1] is not read past the end. A broken sequence counts as
    // one byte: C3 A9 gives 2, but C3 41 gives 1 and 41 is then read as a character of its own.
    if (available < length || p[1] < low || p[1] > high) return 1;
    for (int i = 2; i < length; ++i) {
        if (p[i] < 0x80 || p[i] > 0xBF) return 1;
    }
    return length;
}

}  // namespace

// Out-of-range values are clamped and a negative count means up to the end: ("hello", 3, 10) gives
// "lo". A start past the end gives an empty text, while a null text leaves the string null.
StringC::StringC(const char* text, int start, int count) {
    if (text == nullptr) return;
    int length = static_cast<int>(strlen(text));
    if (start < 0) start = 0;
    if (start > length) start = length;
    int available = length - start;
    if (count < 0 || count > available) count = available;
    Append(text + start, count);
}

StringC::StringC(std::string_view text) { Append(text.data(), static_cast<int>(text.size())); }

StringC::StringC(const ArenaTextC& text) { *this = text; }

StringC::StringC(const StringC& other) { *this = other; }

// An owned source is left null by the move, but a borrowed one keeps its text.
StringC::StringC(StringC&& other) noexcept { TakeOver(other); }

StringC::~StringC() { Free(); }

// A block of our own changes hands; a borrowed text is copied, so that only
// the string the arena's text was handed to reads it.
void StringC::TakeOver(StringC& other) {
    if (other.Borrowed()) {
        *this = other.text_;
    } else {
        text_ = std::exchange(other.text_, nullptr);
    }
}

void StringC::Free() {
    // A borrowed text belongs to its arena, so it is only let go of here.
    if (text_ != nullptr && !Borrowed()) free(text_ - kHeader);
    text_ = nullptr;
}

bool StringC::Borrowed() const { return string_block::IsArenaText(text_); }

uint32_t StringC::Capacity() const { return text_ ? CapacityOf(text_) : 0; }

// First block exactly as needed, later growth to the next 32k-1; never shrinks.
// A borrowed text is first copied into a block of our own.
bool StringC::Reserve(uint32_t needed) {
    if (Borrowed()) {
        const uint32_t length = static_cast<uint32_t>(strlen(text_));
        // Makes room for the whole borrowed text whatever was asked for, so Reserve(0) is enough
        // to get a writable copy.
        if (needed < length + 1) needed = length + 1;
        char* block = static_cast<char*>(malloc(needed + kHeader));
        if (block == nullptr) return false;
        memcpy(block + kHeader, text_, length + 1);
        text_ = block + kHeader;
        CapacityOf(text_) = needed;
        return true;
    }
    // needed must be at least 1 here, because the terminator is written into the new block.
    if (text_ == nullptr) {
        char* block = static_cast<char*>(malloc(needed + kHeader));
        if (block == nullptr) return false;
        text_ = block + kHeader;
        CapacityOf(text_) = needed;
        text_[0] = '\0';
        return true;
    }
    if (needed <= CapacityOf(text_)) return true;
    // The capacity counts the terminator but not the header: a need of 40 grows to 63.
    uint32_t capacity = needed | 31u;
    char* block = static_cast<char*>(realloc(text_ - kHeader, capacity + kHeader));
    // A failed realloc leaves the old block valid, and text_ still points into it.
    if (block == nullptr) return false;
    text_ = block + kHeader;
    CapacityOf(text_) = capacity;
    return true;
}

// Reserve may move the block, so text must not lie inside it; operator+= makes a copy first for
// that reason.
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
    if (text_ != nullptr && !Borrowed() && text >= text_ && text < text_ + CapacityOf(text_)) {
        // A tail of our own text already fits in the block, so it only slides to the front:
        // assigning CStr() + 2 of "hello" leaves "llo".
        memmove(text_, text, length + 1);
        return *this;
    }
    if (!Reserve(static_cast<uint32_t>(length + 1))) return *this;
    memcpy(text_, text, length + 1);
    return *this;
}

StringC& StringC::operator=(const StringC& other) {
    if (this == &other) return *this;
    // Copying a null string gives a null string, not an empty one.
    if (other.text_ == nullptr) {
        Free();
        return *this;
    }
    return *this = other.text_;
}

StringC& StringC::operator=(StringC&& other) noexcept {
    // Without this test, moving a string onto itself would free its text.
    if (this != &other) {
        Free();
        TakeOver(other);
    }
    return *this;
}

// Only an arena's text is borrowed; any other is copied.
StringC& StringC::operator=(const ArenaTextC& text) {
    if (!string_block::IsArenaText(text.text_)) return *this = text.text_;
    Free();
    // The arena must stay alive for as long as this string still points at its text. A later
    // append copies the text out through Reserve.
    text_ = text.text_;
    return *this;
}

StringC& StringC::operator+=(const char* text) {
    if (text == nullptr) return *this;
    int length = static_cast<int>(strlen(text));
    if (text_ != nullptr && text >= text_ && text < text_ + Capacity()) {
        StringC copy(text);  // appending a piece of ourselves: the block may move
        Append(copy.CStr(), length);
    } else {
        Append(text, length);
    }
    return *this;
}

// A null other adds nothing, and s += s takes the copying path, so "ab" becomes "abab".
StringC& StringC::operator+=(const StringC& other) { return *this += other.text_; }

StringC& StringC::operator+=(char c) {
    Append(&c, 1);
    return *this;
}

int StringC::Length() const { return text_ ? static_cast<int>(strlen(text_)) : 0; }

const char* StringC::CStr() const { return text_ ? text_ : ""; }

StringC StringC::Mid(int start, int count) const { return StringC(CStr(), start, count); }

StringC StringC::Mid(int start) const { return StringC(CStr(), start, -1); }

// A negative n becomes 0, because the constructor would take a negative count as the whole text.
StringC StringC::Left(int n) const { return StringC(CStr(), 0, n < 0 ? 0 : n); }

StringC StringC::Right(int n) const {
    int length = Length();
    if (n > length) n = length;
    if (n < 0) n = 0;
    return StringC(CStr(), length - n, n);
}

StringC& StringC::Reverse() {
    int length = Length();
    // Swapping is done in place, so a borrowed text must become our own first. Bytes are swapped,
    // not UTF-8 characters.
    if (length > 1 && !Reserve(static_cast<uint32_t>(length) + 1)) return *this;
    for (int i = 0, j = length - 1; i < j; ++i, --j) std::swap(text_[i], text_[j]);
    return *this;
}

int StringC::Find(const char* needle) const { return Find(0, needle); }

// The index returned counts from the start of the text, not from pos. A null string has length 0
// and so returns before text_ is used.
int StringC::Find(int pos, const char* needle) const {
    if (needle == nullptr || pos < 0 || pos >= Length()) return -1;
    const char* hit = strstr(text_ + pos, needle);
    return hit ? static_cast<int>(hit - text_) : -1;
}

// Changes this string and also returns a copy of it. Inserted text is not searched again, so
// replacing "a" with "aa" ends, and a null to removes the matches.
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

// Fills every occurrence of the lowest-numbered placeholder, so chained calls fill them in rising
// order: "$2 of $10" with "a" becomes "a of $10", and the next call fills $10.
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
        // Steps back by one because the loop's ++p moves on to the first character after the
        // digits.
        p = q - 1;
    }
    if (lowest < 0) return *this;

    char placeholder[24];
    snprintf(placeholder, sizeof placeholder, "$%ld", lowest);
    const size_t length = strlen(placeholder);
    const char* insert = value.IsNull() ? "<NULL>" : value.CStr();
    StringC result("");
    for (const char* p = text; *p != '\0';) {
        // The digit test keeps $1 from matching the start of $10.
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
    if (Borrowed() && !Reserve(0)) return *this;
    StrToUpper(text_);
    return *this;
}

// Returns a place to write to, valid until the block next moves. For i = 10 on a fresh "abc", the
// capacity grows from 4 to 31.
char* StringC::At(int i) {
    if (i < 0) return nullptr;
    if ((text_ == nullptr || Borrowed()) && !Reserve(1)) return nullptr;
    // Room for a NUL after the character, so writing at the text's end keeps it terminated.
    const uint32_t needed = static_cast<uint32_t>(i) + 2;
    if (needed > CapacityOf(text_)) {
        const uint32_t end = static_cast<uint32_t>(Length()) + 1;
        if (!Reserve(needed)) return nullptr;
        // Everything past the text is cleared, so a character written there never shows garbage before it.
        memset(text_ + end, 0, CapacityOf(text_) - end);
    }
    return text_ + i;
}

StringC& StringC::NextToken(StringC& token, const char* delimiters, StringC& rest, bool skip) const {
    const StringC copy(*this);  // token and rest may be this string
    const char* text = copy.CStr();
    if (delimiters == nullptr) delimiters = "";
    const size_t n = strlen(text);
    const size_t start = strspn(text, delimiters);
    const size_t end = start + strcspn(text + start, delimiters);
    size_t next = end;
    // With skip, ",,a,b" split at "," gives token "a" and rest "b"; without it the rest is ",b".
    // If only delimiters follow the token, they stay in rest.
    if (skip && end < n) {
        const size_t after = end + strspn(text + end, delimiters);
        if (after < n) next = after;
    }
    // Assigned before token, so token wins if both are the same string.
    rest = StringC(text, static_cast<int>(next), -1);
    token = StringC(text, static_cast<int>(start), static_cast<int>(end - start));
    return token;
}

StringC StringC::Format(const char* fmt, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, fmt);
    // Text beyond 1023 bytes is cut off.
    vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return StringC(buffer);
}

// Compares through CStr, so a null string equals an empty one.
bool StringC::operator==(const StringC& other) const { return strcmp(CStr(), other.CStr()) == 0; }

bool StringC::operator==(const char* other) const { return strcmp(CStr(), other ? other : "") == 0; }

StringC operator+(const StringC& a, const StringC& b) { return StringC(a) += b; }
StringC operator+(const StringC& a, const char* b) { return StringC(a) += b; }
StringC operator+(const char* a, const StringC& b) { return StringC(a) += b; }
StringC operator+(const StringC& a, char b) { return StringC(a) += b; }

const char* TempFormat(const char* fmt, ...) {
    // Each thread has ten buffers used in turn, so a result is overwritten by the tenth call after
    // it. Copy it to keep it longer.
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
    // Digits come out lowest first and the sign last, hence the final Reverse: -255 in base 16
    // builds "FF-" and returns "-FF".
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
    // size includes the terminator, so copying "hello" with size 4 gives "hel".
    int n = StrLenBounded(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
    return dst;
}

char* StrToUpper(char* s) {
    if (s == nullptr) return s;
    for (char* p = s; *p != '\0'; ++p) {
        // Only ASCII letters change; the bytes of longer UTF-8 sequences are all above this range.
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    }
    return s;
}

bool IsAllDigits(const char* s) {
    // Null and empty text both count as all digits, so a caller that needs a number must test for
    // them separately.
    if (s == nullptr) return true;
    for (; *s != '\0'; ++s) {
        if (!isdigit(static_cast<unsigned char>(*s))) return false;
    }
    return true;
}

int StrFindChar(const char* buf, char c, int len) {
    if (buf == nullptr) return -1;
    // The extra one takes in the terminator, so searching for '\0' finds the end of the text.
    if (len == -1) len = static_cast<int>(strlen(buf)) + 1;
    if (len < 1) return -1;
    const void* hit = memchr(buf, c, len);
    return hit ? static_cast<int>(static_cast<const char*>(hit) - buf) : -1;
}

int StrLenBounded(const char* s, int max) {
    if (s == nullptr || max <= 0) return 0;
    // Reads at most max bytes, so s need not be terminated within them.
    return static_cast<int>(strnlen(s, max));
}

int TextCharOffset(const char* text, int length, int chars) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    int offset = 0;
    // Returns a byte offset: in the bytes 61 C3 A9 62, two characters end at offset 3. A sequence
    // is never longer than the bytes left, so the offset cannot pass length.
    for (int n = 0; n < chars && offset < length; ++n) offset += SequenceLength(p + offset, length - offset);
    return offset;
}

int TextCharCount(const char* text, int length) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    int count = 0;
    // Steps as TextCharOffset does, so both agree on what one character is: 61 C3 A9 62 counts as
    // 3.
    for (int offset = 0; offset < length; ++count) offset += SequenceLength(p + offset, length - offset);
    return count;
}
