#pragma once

#include <cstdint>
#include <string_view>

class ArenaTextC;

// The system's string: one pointer to a heap block {u32 capacity, text, NUL}.
// A null pointer is the empty string. A string owns its block alone.
// The one exception: a string assigned an ArenaTextC reads the arena's text
// without owning it (LogEntry's fields, for as long as their arena keeps the
// texts), and takes a block of its own before any change. A copy or a move
// of such a string owns a copy of the text.
class StringC {
public:
    StringC() = default;
    StringC(const char* text, int start = -1, int count = -1);
    explicit StringC(std::string_view text);
    explicit StringC(const ArenaTextC& text);
    StringC(const StringC& other);
    StringC(StringC&& other) noexcept;
    ~StringC();

    StringC& operator=(const char* text);
    StringC& operator=(const StringC& other);
    StringC& operator=(StringC&& other) noexcept;
    StringC& operator=(const ArenaTextC& text);
    StringC& operator+=(const char* text);
    StringC& operator+=(const StringC& other);
    StringC& operator+=(char c);

    int Length() const;
    const char* CStr() const;
    bool IsNull() const { return text_ == nullptr; }
    // Bytes available for text plus NUL; 0 for the null string.
    uint32_t Capacity() const;

    StringC Mid(int start, int count) const;
    StringC Mid(int start) const;
    StringC Left(int n) const;
    StringC Right(int n) const;
    StringC& Reverse();
    int Find(const char* needle) const;
    int Find(int pos, const char* needle) const;
    StringC Replace(const char* from, const char* to, bool all);
    StringC& Arg(const StringC& value);
    StringC& Arg(int value, int base = 10);
    // Returns out, set to a copy of this string with every `find` replaced.
    StringC& ReplaceAll(StringC& out, const char* find, const char* replacement) const;
    // Upper-cases ASCII letters in place; other bytes (UTF-8 sequences) stay.
    StringC& ToUpper();
    // Writable character i. Past the end the block is first made to hold i + 2
    // bytes, so a NUL follows i (the text keeps its length); null for a negative
    // i or without memory.
    char* At(int i);
    // Splits off the first token: leading delimiters are passed over, the token
    // runs to the next delimiter, and rest gets the text from there on (with
    // skip, from the first non-delimiter after it, unless only delimiters are
    // left). Returns token. token or rest may be this string.
    StringC& NextToken(StringC& token, const char* delimiters, StringC& rest, bool skip) const;

    static StringC Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    bool operator==(const StringC& other) const;
    bool operator==(const char* other) const;

private:
    friend class TextArenaC;

    // Without memory the string is left null.
    void TakeOver(StringC& other);
    bool Borrowed() const;
    bool Reserve(uint32_t needed);
    void Free();
    void Append(const char* text, int length);

    char* text_ = nullptr;
};

StringC operator+(const StringC& a, const StringC& b);
StringC operator+(const StringC& a, const char* b);
StringC operator+(const char* a, const StringC& b);
StringC operator+(const StringC& a, char b);

// printf into the calling thread's ring of ten 1024-byte buffers.
const char* TempFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
StringC IntToString(int value, int base);
char DigitChar(int v);
char* SafeStrcpy(char* dst, const char* src, int size);
// ASCII letters only, so that UTF-8 text keeps its multi-byte sequences whatever the locale.
char* StrToUpper(char* s);
bool IsAllDigits(const char* s);
int StrFindChar(const char* buf, char c, int len);
// Characters of UTF-8 text: a valid multi-byte sequence is one character, any
// other byte is one character of its own (text that is not UTF-8 counts bytes).
// Bytes of the first `chars` characters of text[0..length).
int TextCharOffset(const char* text, int length, int chars);
int TextCharCount(const char* text, int length);
int StrLenBounded(const char* s, int max);
