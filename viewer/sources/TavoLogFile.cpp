#include "sources/TavoLogFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/Trace.h"
#include "sources/TextDecoding.h"

namespace {

bool Traced(int level) { return DebugStreamC(level, TRACE_MASK_DEFAULT).IsEnabled(); }

void Trace(int level, const char* a, const char* b = "") {
    if (!Traced(level)) return;
    DebugStreamC line(level, TRACE_MASK_DEFAULT);
    line << a << b;
    line.Flush();
}

// Reads a file in large blocks and hands out its lines. A line longer than
// kMaxLine is handed out cut and the rest of it is skipped: no line holds
// more than its fields can keep, whatever the file holds.
class FileLines {
public:
    static constexpr size_t kMaxLine = 1 << 20;

    explicit FileLines(int fd) : fd_(fd), buffer_(kBlock + 1) {}

    // The next line without its LF, NUL-terminated; complete tells whether a
    // LF ended it (a cut line counts as complete). False at the end of the
    // file or on a read error.
    bool Next(char** line, int* length, bool* complete) {
        for (;;) {
            if (skipping_) SkipRest();
            if (!skipping_ && TakeLine(line, length, complete)) return true;
            if (eof_ || !Fill()) return false;
        }
    }

    int Error() const { return error_; }

private:
    static constexpr size_t kBlock = 1 << 20;

    // A buffered line: up to its LF, cut at kMaxLine, or the unfinished last one.
    bool TakeLine(char** line, int* length, bool* complete) {
        char* begin = buffer_.data() + begin_;
        const size_t size = end_ - begin_;
        if (auto* lf = static_cast<char*>(memchr(begin, '\n', std::min(size, kMaxLine)))) {
            return Hand(begin, static_cast<size_t>(lf - begin), true, line, length, complete);
        }
        if (size >= kMaxLine) {
            const size_t rest = begin_ + kMaxLine;
            Hand(begin, CutPoint(begin, kMaxLine), true, line, length, complete);
            begin_ = rest;
            skipping_ = true;
            return true;
        }
        return eof_ && size > 0 && Hand(begin, size, false, line, length, complete);
    }

    bool Hand(char* begin, size_t size, bool ended, char** line, int* length, bool* complete) {
        begin[size] = '\0';
        *line = begin;
        *length = static_cast<int>(size);
        *complete = ended;
        begin_ += size + (ended ? 1 : 0);
        return true;
    }

    // Drops the rest of a cut line, up to and with its LF.
    void SkipRest() {
        char* begin = buffer_.data() + begin_;
        auto* lf = static_cast<char*>(memchr(begin, '\n', end_ - begin_));
        skipping_ = lf == nullptr;
        begin_ = skipping_ ? end_ : begin_ + static_cast<size_t>(lf - begin) + 1;
    }

    // Backs off to the start of a UTF-8 character, so that a cut splits none.
    static size_t CutPoint(const char* text, size_t at) {
        for (int back = 0; back < 3 && at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; ++back) --at;
        return at;
    }

    // Moves the unread rest to the front, makes room and reads more.
    bool Fill() {
        if (begin_ > 0) {
            memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        if (buffer_.size() - 1 - end_ < kBlock / 2) buffer_.resize(buffer_.size() * 2);
        ssize_t got;
        do {
            got = read(fd_, buffer_.data() + end_, buffer_.size() - 1 - end_);
        } while (got < 0 && errno == EINTR);
        if (got < 0) {
            error_ = errno;
            return false;
        }
        if (got == 0) eof_ = true;
        end_ += static_cast<size_t>(got);
        buffer_[end_] = '\0';
        return true;
    }

    int fd_;
    std::vector<char> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    bool eof_ = false;
    bool skipping_ = false;  // in the rest of a cut line
    int error_ = 0;
};

// A FIFO would block the window until a writer comes, and a device may never
// end: only a regular file is opened, without waiting.
int OpenRegularFile(const char* path, const char** cause) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0) {
        *cause = strerror(errno);
    } else if (S_ISDIR(status.st_mode)) {
        *cause = strerror(EISDIR);
    } else if (!S_ISREG(status.st_mode)) {
        *cause = "Not a regular file";
    } else {
        return fd;
    }
    if (fd >= 0) close(fd);
    return -1;
}

bool IsBlankLine(const char* text, int length) {
    for (int i = 0; i < length; ++i)
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r') return false;
    return true;
}

// Characters first..first+count-1 (from 1) of the text, cut at its end.
int PartValue(const char* text, int length, int first, int count, bool* empty) {
    char part[8] = {};
    int n = 0;
    for (int i = first - 1; i < length && n < count; ++i) part[n++] = text[i];
    if (n == 0) *empty = true;
    return atoi(part);
}

// Blanks removed; false when the code does not fit the buffer.
bool NormalizeInto(const char* code, int length, char* out, int size, int* outLength) {
    int n = 0;
    for (int i = 0; i < length; ++i) {
        if (code[i] == ' ') continue;
        if (n + 1 >= size) return false;
        out[n++] = code[i];
    }
    out[n] = '\0';
    *outLength = n;
    return true;
}

}  // namespace

TavoLogFile::TavoLogFile(const StringC& path, int32_t language) : LogSource(language), path(path) {}

TavoLogFile::~TavoLogFile() = default;

bool TavoLogFile::Init() {
    Trace(4, "TavoLogFile::Init IN: ", path.CStr());
    struct stat status;
    bool ok = stat(path.CStr(), &status) == 0;
    if (!ok) SetError(StringC("Error initialising Tavo file log. $1").Arg(StringC(strerror(errno))));
    Trace(4, "TavoLogFile::Init OUT: result=", ok ? "1" : "0");
    return ok;
}

StringC TavoLogFile::normalizeEvent(const StringC& code) {
    StringC out;
    return code.ReplaceAll(out, " ", "");
}

bool TavoLogFile::ParseDateTime(const StringC& date, const StringC& timeText, DateTimeC* out) {
    return ParseDateTime(date.CStr(), date.Length(), timeText.CStr(), timeText.Length(), out);
}

bool TavoLogFile::ParseDateTime(const char* date, int dateLength, const char* timeText, int timeLength,
                                DateTimeC* out) {
    bool empty = false;
    int year = PartValue(date, dateLength, 1, 4, &empty);
    int month = PartValue(date, dateLength, 5, 2, &empty);
    int day = PartValue(date, dateLength, 7, 2, &empty);
    int hour = PartValue(timeText, timeLength, 1, 2, &empty);
    int minute = PartValue(timeText, timeLength, 4, 2, &empty);
    if (Traced(4)) {
        DebugStreamC line(4, TRACE_MASK_DEFAULT);
        line << "TavoLogFile::ParseDateTime IN: " << date << " " << timeText << " -> " << year << "/" << month
             << "/" << day << " " << hour << ":" << minute;
        line.Flush();
    }
    if (empty) return false;
    out->Set(localTime_, year, month, day, hour, minute, 0);
    Trace(4, "TavoLogFile::ParseDateTime OUT");
    return true;
}

void TavoLogFile::SetLineError(const char* text, int number) { SetError(StringC(text).Arg(number)); }

void TavoLogFile::FillEvent(LogEntry& entry, const CSVParserC& parser) {
    const char* field = nullptr;
    int length = 0;
    parser.GetField(7, &field, &length);
    char small[64];
    int codeLength = 0;
    StringC large;
    const char* code = small;
    if (!NormalizeInto(field, length, small, sizeof small, &codeLength)) {
        large = normalizeEvent(StringC(field));
        code = large.CStr();
        codeLength = large.Length();
    }
    Trace(3, "Event normalized:", code);
    const char* arg = nullptr;
    int argLength = 0;
    const bool hasArg = parser.GetField(8, &arg, &argLength);
    if (hasArg) entry.arg = KeptText(arg, argLength);
    const EventDef* row = nullptr;
    if (!findEvent(code, codeLength, &row)) {
        entry.type = -1;  // the code stands as it is, whatever follows
        entry.event = SharedText(code, codeLength);
        entry.app_type = AppTypeOf(code[0]);
        return;
    }
    entry.type = row->category;
    entry.app_type = AppTypeOf(row->code[0]);
    const char* text = EventText(*row, language);
    if (hasArg) {
        if (row->argKind == 1) entry.remote_addr = SameText(entry.arg);
    } else {
        arg = strcmp(text, row->englishText) == 0 ? "<unknown>" : "<unbekannt>";
        argLength = static_cast<int>(strlen(arg));
    }
    entry.event = strstr(text, "%1") ? FilledText(text, arg, argLength)
                                     : SharedText(text, static_cast<int>(strlen(text)));
}

TavoLogFile::LineResult TavoLogFile::ReadLine(const char* line, int number, bool complete, CSVParserC& parser,
                                             bool& result) {
    Trace(3, "Parsing line: ", line);
    if (!parser.ParseLine(line)) {
        if (!complete) return LineResult::Incomplete;
        SetLineError("Error parsing log file on line $1.", number);
        result = false;
        return LineResult::Stop;
    }
    const bool hasEvent = parser.ColumnCount() >= 7;
    if (!complete && !hasEvent) return LineResult::Incomplete;  // still being written

    LogEntry* entry = NewEntry();
    if (entry == nullptr) {
        SetError("out of memory");
        result = false;
        return LineResult::Stop;
    }
    const char *date, *timeText, *local;
    int dateLength, timeLength, localLength;
    if (parser.GetField(1, &date, &dateLength) && parser.GetField(2, &timeText, &timeLength) &&
        !ParseDateTime(date, dateLength, timeText, timeLength, &entry->time)) {
        SetLineError("Error parsing log file on line $1. Wrong date format.", number);
    }
    if (parser.GetField(3, &local, &localLength) && localLength > 0) entry->local_addr = SharedText(local, localLength);
    if (hasEvent) {
        FillEvent(*entry, parser);
    } else {
        result = false;
    }
    entry->mode_type = 1;
    if (!hasEvent) {
        SetLineError("Error parsing log file on line $1.", number);
        return LineResult::Stop;
    }
    return LineResult::Added;
}

bool TavoLogFile::Read() {
    Trace(4, "TavoLogFile::Read IN: ", path.CStr());
    ClearEntries();
    errorText = "";
    localTime_ = LocalTimeC();  // the zone as it is now
    const char* cause = nullptr;
    const int fd = OpenRegularFile(path.CStr(), &cause);
    if (fd < 0) {
        SetError(StringC("Error openig file: \"$1\". ").Arg(path) + cause);
        return false;
    }

    CSVParserC parser;  // separator ',', quote '"', blanks trimmed, empty fields kept
    FileLines lines(fd);
    bool result = true;
    int number = 0;
    char* line;
    int length;
    bool complete;
    while (lines.Next(&line, &length, &complete)) {
        if (!ReadGoesOn()) {
            result = false;
            break;
        }
        ++number;
        if (number == 1 && length >= 3 && memcmp(line, "\xEF\xBB\xBF", 3) == 0) {
            line += 3;
            length -= 3;
        }
        if (memchr(line, '\0', static_cast<size_t>(length)) != nullptr) {
            SetLineError("Error parsing log file on line $1. The line holds NUL bytes.", number);
            result = false;
            break;
        }
        if (IsBlankLine(line, length)) continue;
        LineResult read;
        if (IsValidUtf8(line, length)) {
            read = ReadLine(line, number, complete, parser, result);
        } else {
            read = ReadLine(Latin1ToUtf8(line, length).c_str(), number, complete, parser, result);
        }
        if (read != LineResult::Added) break;
    }
    if (lines.Error() != 0) {
        SetError(StringC("Error reading file: \"$1\". ").Arg(path) + strerror(lines.Error()));
        result = false;
    }
    close(fd);
    Trace(4, "TavoLogFile::Read OUT: result=", result ? "1" : "0");
    return result;
}
