#include "ParamFileFormat.h"

#include <array>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

constexpr size_t kPlainChunk = 31999;

using ByteSet = std::array<bool, 256>;

constexpr ByteSet Bytes(std::initializer_list<char> bytes) {
    ByteSet set{};
    for (const char c : bytes) set[static_cast<unsigned char>(c)] = true;
    return set;
}

// The bytes that end a run the escaping copies as it is, the end included.
constexpr ByteSet kEscaped = Bytes({'\0', '\r', '\n', '\\', kFieldQuote});
// The same for a name: also the comma, which makes it quoted.
constexpr ByteSet kNameStops = Bytes({'\0', ',', '\r', '\n', '\\', kFieldQuote});

// The first byte of s in set (the NUL at its end at the latest).
const char* Skip(const char* s, const ByteSet& set) {
    while (!set[static_cast<unsigned char>(*s)]) ++s;
    return s;
}

// Names that would not read back bare: separators, quotes, line ends, the
// two characters backslash and n, which the escaping doubles, and a leading
// byte-order mark, which an import skips at the start of its file.
bool NeedsQuotes(const char* name) {
    if (strncmp(name, kByteOrderMark, 3) == 0) return true;
    for (const char* p = Skip(name, kNameStops); *p != '\0'; p = Skip(p + 1, kNameStops)) {
        if (*p != '\\' || p[1] == 'n') return true;
    }
    return false;
}

// Room the escaping of s may take: every byte twice (a backslash and an n,
// the widest case, make three), the quotes and the separator after it.
size_t EscapedRoom(const char* s) { return 2 * strlen(s) + 3; }

// The next character after p that is not a CR (CRs are dropped before
// anything else, so removing one cannot join a backslash and an n).
const char* NextKept(const char* p) {
    do {
        ++p;
    } while (*p == '\r');
    return p;
}

// Writes s escaped at out, which has its EscapedRoom; the end of what was
// written. Runs of plain characters go in whole.
char* WriteEscaped(char* out, const char* s, bool quote) {
    if (quote) *out++ = kFieldQuote;
    for (;;) {
        const char* run = s;
        s = Skip(s, kEscaped);
        memcpy(out, run, static_cast<size_t>(s - run));
        out += s - run;
        if (*s == '\0') break;
        if (*s == '\\' && *NextKept(s) == 'n') {
            memcpy(out, "\\\\n", 3);
            out += 3;
            s = NextKept(s);
        } else if (*s == '\n') {
            memcpy(out, "\\n", 2);
            out += 2;
        } else if (*s == kFieldQuote) {
            memcpy(out, "''", 2);
            out += 2;
        } else if (*s != '\r') {
            *out++ = *s;
        }
        ++s;
    }
    if (quote) *out++ = kFieldQuote;
    return out;
}

void AppendEscaped(std::string* out, const char* s, bool quote) {
    const size_t start = out->size();
    out->resize(start + EscapedRoom(s));
    out->resize(static_cast<size_t>(WriteEscaped(out->data() + start, s, quote) - out->data()));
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

// The whole line is written in room made once: a name that needs no quotes
// has nothing to escape either, so every field goes through the escaping.
void AppendCsvRecord(std::string* line, const char* setName, const char* displayName, const char* codeName,
                     const char* value) {
    const char* const fields[] = {setName, displayName, codeName, value};
    const bool quoted[] = {NeedsQuotes(setName), true, NeedsQuotes(codeName), true};
    size_t room = 0;
    for (const char* field : fields) room += EscapedRoom(field);
    const size_t start = line->size();
    line->resize(start + room);
    char* out = line->data() + start;
    for (size_t i = 0; i < 4; ++i) {
        out = WriteEscaped(out, fields[i], quoted[i]);
        *out++ = i < 3 ? ',' : '\n';
    }
    line->resize(static_cast<size_t>(out - line->data()));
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
