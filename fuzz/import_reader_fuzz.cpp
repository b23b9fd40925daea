// The import side of the parameter file formats. The input is read as a CSV
// import file and as a plain file; split at its first three NULs into set,
// display name, code name and value, it is also written as a CSV record and
// read back.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "ParamCsvReaderC.h"
#include "ParamFileFormat.h"

namespace {

// Reading from memory; fmemopen needs a writable buffer.
class MemoryFile {
public:
    explicit MemoryFile(const std::string& bytes) : bytes_(bytes.begin(), bytes.end()) {
        bytes_.push_back('\0');  // never a buffer of size 0
        file_ = fmemopen(bytes_.data(), bytes.size(), "r");
        FUZZ_CHECK(file_ != nullptr);
    }
    ~MemoryFile() { fclose(file_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;
    FILE* get() const { return file_; }

private:
    std::vector<char> bytes_;
    FILE* file_;
};

void ReadAsCsvFile(const std::string& bytes) {
    MemoryFile in(bytes);
    ParamCsvReaderC reader;
    ParamRecordC record;
    bool tooLong = false;
    while (reader.ReadLine(in.get(), &tooLong)) {
        if (tooLong) continue;
        switch (reader.Split(&record)) {
            case ParamCsvReaderC::LINE_RECORD: FUZZ_CHECK(reader.ColumnCount() == 4); break;
            case ParamCsvReaderC::LINE_EMPTY: FUZZ_CHECK(reader.ColumnCount() == 0); break;
            case ParamCsvReaderC::LINE_COLUMN_COUNT:
                FUZZ_CHECK(reader.ColumnCount() != 0 && reader.ColumnCount() != 4);
                break;
            case ParamCsvReaderC::LINE_PARSE_ERROR:
                // The parser splits every line, so the reader's own view of
                // which fields are quoted disagreed with the parser's fields.
                FUZZ_CHECK(false);
        }
    }
}

void ReadAsPlainFile(const std::string& bytes) {
    MemoryFile in(bytes);
    StringC value;
    FUZZ_CHECK(ReadPlainFile(in.get(), &value));
    FUZZ_CHECK(static_cast<size_t>(value.Length()) <= bytes.size());
}

std::string Without(const std::string& text, char drop) {
    std::string out;
    for (char c : text) {
        if (c != drop) out += c;
    }
    return out;
}

std::string Trimmed(const std::string& text) {
    const size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) return "";
    return text.substr(start, text.find_last_not_of(" \t") - start + 1);
}

std::string Undoubled(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '\'' && i + 1 < text.size() && text[i + 1] == '\'') ++i;
    }
    return out;
}

// The escapes cannot tell a backslash before a line feed from the escape of
// "\n", so such text does not read back; every other escaped text does.
bool Escapable(const std::string& text) { return Without(text, '\r').find("\\\n") == std::string::npos; }

bool Quoted(const std::string& name) {
    return name.find_first_of(",'\r\n") != std::string::npos || name.find("\\n") != std::string::npos ||
           name.rfind("\xEF\xBB\xBF", 0) == 0;
}

// The four texts between the first three NULs of the input.
std::vector<std::string> Parts(const std::string& bytes) {
    std::vector<std::string> parts(4);
    size_t at = 0;
    for (std::string& part : parts) {
        if (at > bytes.size()) break;
        part = bytes.c_str() + at;
        at += part.size() + 1;
    }
    return parts;
}

// Names and values as the writer writes them and the reader gives them back.
void RoundTrip(const std::string& bytes) {
    const std::vector<std::string> parts = Parts(bytes);
    const std::string& set = parts[0];
    const std::string& display = parts[1];
    const std::string& code = parts[2];
    const std::string& value = parts[3];
    const ParamRecordC written{StringC(set.c_str()), StringC(display.c_str()), StringC(code.c_str()),
                               StringC(value.c_str())};
    MemoryFile in(CsvRecordText(written).CStr());
    ParamCsvReaderC reader;
    ParamRecordC read;
    bool tooLong = false;
    FUZZ_CHECK(reader.ReadLine(in.get(), &tooLong) && !tooLong);
    FUZZ_CHECK(reader.Split(&read) == ParamCsvReaderC::LINE_RECORD);
    FUZZ_CHECK(!reader.ReadLine(in.get(), &tooLong));  // one record, one line

    if (Escapable(value)) FUZZ_CHECK(Without(value, '\r') == read.value.CStr());
    // Unquoted names lose their outer blanks.
    if (!Quoted(set) || Escapable(set)) {
        FUZZ_CHECK((Quoted(set) ? Without(set, '\r') : Trimmed(set)) == read.setName.CStr());
    }
    if (!Quoted(code) || Escapable(code)) {
        FUZZ_CHECK((Quoted(code) ? Without(code, '\r') : Trimmed(code)) == read.codeName.CStr());
    }
    // The display name comes back escaped: it is read as the parser gives it.
    const std::string shown = Undoubled(EscapeField(StringC(display.c_str()), false).CStr());
    FUZZ_CHECK((shown.empty() ? std::string(read.codeName.CStr()) : shown) == read.displayName.CStr());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadAsCsvFile(bytes);
    ReadAsPlainFile(bytes);
    UnescapeField(StringC(bytes.c_str()));
    RoundTrip(bytes);
    return 0;
}
