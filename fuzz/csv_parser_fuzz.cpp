// CSVParserC on one line. Input: an options byte (bit 0 trimLeading, bit 1
// trimTrailing, bit 2 skipEmpty), the separator, the quote, then the line.
// Lines past the field buffer are left to the unit tests: a run over 32000
// characters takes too long for fuzzing.
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzCheck.h"
#include "foundation/CSVParserC.h"
#include "foundation/StringC.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// UTF-8 characters: the bytes that do not continue one.
int Characters(const char* text, int length) {
    int count = 0;
    for (int i = 0; i < length; ++i) count += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    return count;
}

void CheckFields(CSVParserC& parser, const std::string& line) {
    const int count = parser.ColumnCount();
    FUZZ_CHECK(count >= 0);
    StringC field;
    FUZZ_CHECK(!parser.GetField(0, field));
    FUZZ_CHECK(!parser.GetField(count + 1, field));
    size_t total = 0;
    for (int n = 1; n <= count; ++n) {
        FUZZ_CHECK(parser.GetField(n, field));
        const int length = field.Length();
        const char* text = nullptr;
        int textLength = -1;
        FUZZ_CHECK(parser.GetField(n, &text, &textLength));  // the copy-free read gives the same text
        FUZZ_CHECK(textLength == length && memcmp(text, field.CStr(), length) == 0 && text[length] == '\0');
        FUZZ_CHECK(Characters(field.CStr(), length) < CSVParserC::kBufferSize);
        if (length > 0 && parser.trimLeading) FUZZ_CHECK(!IsBlank(field.CStr()[0]));
        if (length > 0 && parser.trimTrailing) FUZZ_CHECK(!IsBlank(field.CStr()[length - 1]));
        total += static_cast<size_t>(length);
    }
    FUZZ_CHECK(total <= line.size());  // fields hold characters of the line only
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const uint8_t options = data[0];
    CSVParserC parser;
    parser.SetSeparator(static_cast<char>(data[1]));
    parser.SetQuote(static_cast<char>(data[2]));  // refused when it equals the separator
    parser.trimLeading = options & 1;
    parser.trimTrailing = options & 2;
    parser.skipEmpty = options & 4;
    const char* text = reinterpret_cast<const char*>(data + 3);
    const std::string line(text, strnlen(text, size - 3));  // the parser stops at a NUL

    const bool parsed = parser.ParseLine(line.c_str());
    CheckFields(parser, line);
    const int count = parser.ColumnCount();

    // The next line starts afresh: the same line gives the same fields.
    parser.ParseLine("x,y");
    FUZZ_CHECK(parser.ParseLine(line.c_str()) == parsed);
    FUZZ_CHECK(parser.ColumnCount() == count);
    return 0;
}
