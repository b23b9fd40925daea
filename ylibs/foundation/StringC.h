#pragma once

#include <cstdint>

// The system's string: one pointer to a heap block {u32 capacity, text, NUL}.
// A null pointer is the empty string. Copies own their block alone.
class StringC {
public:
    StringC() = default;
    StringC(const char* text, int start = -1, int count = -1);
    StringC(const StringC& other);
    StringC(StringC&& other) noexcept;
    ~StringC();

    StringC& operator=(const char* text);
    StringC& operator=(const StringC& other);
    StringC& operator=(StringC&& other) noexcept;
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
    StringC& ToUpper();

    static StringC Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

    bool operator==(const StringC& other) const;
    bool operator==(const char* other) const;

private:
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
char* StrToUpper(char* s);
bool IsAllDigits(const char* s);
int StrFindChar(const char* buf, char c, int len);
int StrLenBounded(const char* s, int max);
