#include "ParamFileFormat.h"

#include <cstring>
#include <string>

namespace {

constexpr char kQuote = '\'';
constexpr size_t kPlainChunk = 31999;

// Names that would not read back bare: separators, quotes, line ends, the
// two characters backslash and n, which the escaping doubles, and a leading
// byte-order mark, which an import skips at the start of its file.
bool NeedsQuotes(const char* name) {
    return strpbrk(name, ",'\r\n") != nullptr || strstr(name, "\\n") != nullptr ||
           strncmp(name, kByteOrderMark, 3) == 0;
}

// The next character after i that is not a CR (CRs are dropped before
// anything else, so removing one cannot join a backslash and an n).
char NextKept(const char* text, size_t i) {
    do {
        ++i;
    } while (text[i] == '\r');
    return text[i];
}

// Runs of plain characters go in whole.
void AppendEscaped(std::string* out, const char* s, bool quote) {
    if (quote) *out += kQuote;
    for (size_t i = 0;; ++i) {
        const size_t run = strcspn(s + i, "\r\\\n'");
        out->append(s + i, run);
        i += run;
        const char c = s[i];
        if (c == '\0') break;
        if (c == '\\' && NextKept(s, i) == 'n') {
            *out += "\\\\n";
            while (s[i] != 'n') ++i;
        } else if (c == '\n') {
            *out += "\\n";
        } else if (c == kQuote) {
            *out += "''";
        } else if (c != '\r') {
            *out += c;
        }
    }
    if (quote) *out += kQuote;
}

}  // namespace

StringC EscapeField(const StringC& text, bool quote) {
    std::string out;
    AppendEscaped(&out, text.CStr(), quote);
    return StringC(out.c_str());
}

StringC UnescapeField(const StringC& text) {
    std::string out;
    for (const char* p = text.CStr(); *p != '\0';) {
        if (strncmp(p, "\\\\n", 3) == 0) {
            out += "\\n";
            p += 3;
        } else if (strncmp(p, "\\n", 2) == 0) {
            out += '\n';
            p += 2;
        } else {
            out += *p++;
        }
    }
    return StringC(out.c_str());
}

StringC CsvRecordText(const ParamRecordC& record) {
    std::string line;
    AppendCsvRecord(&line, record.setName.CStr(), record.displayName.CStr(), record.codeName.CStr(),
                    record.value.CStr());
    return StringC(line.c_str());
}

void AppendCsvRecord(std::string* line, const char* setName, const char* displayName, const char* codeName,
                     const char* value) {
    AppendEscaped(line, setName, NeedsQuotes(setName));
    *line += ',';
    AppendEscaped(line, displayName, true);
    *line += ',';
    if (NeedsQuotes(codeName)) {
        AppendEscaped(line, codeName, true);
    } else {
        *line += codeName;
    }
    *line += ',';
    AppendEscaped(line, value, true);
    *line += '\n';
}

StringC PlainFileText(const StringC& value) {
    std::string out;
    for (const char* p = value.CStr(); *p != '\0'; ++p) {
        if (!(p[0] == '\r' && p[1] == '\n')) out += *p;
    }
    return StringC(out.c_str());
}

bool ReadPlainFile(FILE* in, StringC* value) {
    std::string text;
    char chunk[kPlainChunk];
    size_t got = 0;
    while ((got = fread(chunk, 1, sizeof chunk, in)) > 0) text.append(chunk, got);
    if (ferror(in)) return false;
    if (text.compare(0, 3, kByteOrderMark) == 0) text.erase(0, 3);
    *value = PlainFileText(StringC(text.c_str()));
    return true;
}

bool AutoFilePath(const char* autoPath, const StringC& codeName, StringC* path) {
    *path = autoPath[0] != '\0' ? StringC(autoPath) + "/" + codeName : codeName;
    const char* name = codeName.CStr();
    return strpbrk(name, "/\\") == nullptr && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}
