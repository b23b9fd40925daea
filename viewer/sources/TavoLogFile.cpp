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

#include "foundation/TextDecoding.h"
#include "foundation/Trace.h"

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
    static constexpr size_t kBlock = 1 << 17;  // stays in the cache between the copy and the split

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
int OpenRegularFile(const char* path, SourceError* cause) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0) {
        *cause = SourceError::Outside(strerror(errno));
    } else if (S_ISDIR(status.st_mode)) {
        *cause = SourceError::Outside(strerror(EISDIR));
    } else if (!S_ISREG(status.st_mode)) {
        *cause = SourceError::Id::NotRegularFile;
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

// Characters first..first+count-1 (from 1) of the text, cut at its end, read
// as atoi reads them; digits alone, the usual case, without the library.
int PartValue(const char* text, int length, int first, int count, bool* empty) {
    const int n = std::clamp(length - (first - 1), 0, count);
    if (n == 0) *empty = true;
    const char* part = text + first - 1;
    int value = 0;
    for (int i = 0; i < n; ++i) {
        if (part[i] < '0' || part[i] > '9') return atoi(std::string(part, static_cast<size_t>(n)).c_str());
        value = value * 10 + (part[i] - '0');
    }
    return value;
}

// The number in n columns of digits; -1 when one of them is not a digit.
int Digits(const char* text, int n) {
    int value = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
        if (digit > 9) return -1;
        value = value * 10 + static_cast<int>(digit);
    }
    return value;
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
    if (!ok) SetError(SourceError(SourceError::Id::FileInitFailed, {strerror(errno)}));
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
    if (!IsDebugEnabled() && ParseUsualDateTime(date, dateLength, timeText, timeLength, out)) return true;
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
    lastMinute_.known = false;  // the next usual line may step back from this one
    Trace(4, "TavoLogFile::ParseDateTime OUT");
    return true;
}

// "YYYYMMDD" and "HH?MM", digits in every column read, as nearly every line
// has them; false for any other shape.
bool TavoLogFile::ParseUsualDateTime(const char* date, int dateLength, const char* timeText, int timeLength,
                                     DateTimeC* out) {
    if (dateLength < 8 || timeLength < 5) return false;
    Minute& last = lastMinute_;
    uint64_t dateKey;
    memcpy(&dateKey, date, sizeof dateKey);
    const auto byte = [timeText](int i, int shift) { return uint32_t{static_cast<unsigned char>(timeText[i])} << shift; };
    const uint32_t timeKey = byte(0, 0) | byte(1, 8) | byte(3, 16) | byte(4, 24);
    if (!last.dateKnown || last.date != dateKey) {
        const int year = Digits(date, 4);
        const int month = Digits(date + 4, 2);
        const int day = Digits(date + 6, 2);
        if ((year | month | day) < 0) return false;
        last = Minute{dateKey, year, month, day, true};
    } else if (last.known && last.time == timeKey) {
        out->SetValue(last.value);
        return true;
    }
    const int hour = Digits(timeText, 2);
    const int minute = Digits(timeText + 3, 2);
    if ((hour | minute) < 0) return false;
    last.time = timeKey;
    last.value = out->Set(localTime_, last.year, last.month, last.day, hour, minute, 0);
    last.known = true;
    return true;
}

void TavoLogFile::SetLineError(SourceError::Id id, int number) { SetError(SourceError(id, {std::to_string(number)})); }

void TavoLogFile::FillEvent(LogEntry& entry) {
    const char* field = nullptr;
    int length = 0;
    fields_.GetField(7, &field, &length);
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
    const bool hasArg = fields_.GetField(8, &arg, &argLength);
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
    const RowText& text = RowTextOf(*row);
    if (hasArg) {
        if (row->argKind == 1) entry.remote_addr = SameText(entry.arg);
    } else {
        arg = text.unknown;
        argLength = static_cast<int>(strlen(arg));
    }
    entry.event = text.filled ? FilledText(text.parts, arg, argLength) : text.shared;
}

const TavoLogFile::RowText& TavoLogFile::RowTextOf(const EventDef& row) {
    RowText& known = rowTexts_[static_cast<size_t>(&row - EventDefTable)];
    if (known.text != nullptr && (known.filled || !known.shared.IsNull())) return known;
    known.text = EventText(row, language);
    known.filled = strstr(known.text, "%1") != nullptr;
    if (known.filled) known.parts = PlaceholderParts(known.text);
    known.unknown = strcmp(known.text, row.englishText) == 0 ? "<unknown>" : "<unbekannt>";
    if (!known.filled) known.shared = SharedText(known.text, static_cast<int>(strlen(known.text)));
    return known;
}

// A line the plain split refused: the parser splits it. Its fields end at a
// NUL byte as at the line's end; a text that is not UTF-8 is read as Latin-1.
TavoLogFile::LineResult TavoLogFile::ReadOther(const char* line, int length, int number, bool complete,
                                              CSVParserC& parser, bool& result) {
    const auto* nul = static_cast<const char*>(memchr(line, '\0', static_cast<size_t>(length)));
    const int used = nul != nullptr ? static_cast<int>(nul - line) : length;
    std::string latin1;
    if (!IsValidUtf8(line, used)) {
        latin1 = Latin1ToUtf8(line, used);
        line = latin1.c_str();
    }
    Trace(3, "Parsing line: ", line);
    if (!parser.ParseLine(line)) {
        if (!complete) return LineResult::Incomplete;
        SetLineError(SourceError::Id::LineUnparsed, number);
        result = false;
        return LineResult::Stop;
    }
    fields_.Take(parser);
    if (nul != nullptr && fields_.ColumnCount() < 7) {  // what is left holds no entry
        SetLineError(SourceError::Id::LineWithNul, number);
        result = false;
        return LineResult::Stop;
    }
    return ReadFields(number, complete, result);
}

TavoLogFile::LineResult TavoLogFile::ReadFields(int number, bool complete, bool& result) {
    const bool hasEvent = fields_.ColumnCount() >= 7;
    if (!complete && !hasEvent) return LineResult::Incomplete;  // still being written

    LogEntry* entry = NewEntry();
    if (entry == nullptr) {
        SetError(SourceError::Id::OutOfMemory);
        result = false;
        return LineResult::Stop;
    }
    const char *date, *timeText, *local;
    int dateLength, timeLength, localLength;
    if (fields_.GetField(1, &date, &dateLength) && fields_.GetField(2, &timeText, &timeLength) &&
        !ParseDateTime(date, dateLength, timeText, timeLength, &entry->time)) {
        SetLineError(SourceError::Id::LineWrongDate, number);
    }
    if (fields_.GetField(3, &local, &localLength) && localLength > 0) entry->local_addr = SharedText(local, localLength);
    if (hasEvent) {
        FillEvent(*entry);
    } else {
        result = false;
    }
    entry->mode_type = 1;
    if (!hasEvent) {
        SetLineError(SourceError::Id::LineUnparsed, number);
        return LineResult::Stop;
    }
    return LineResult::Added;
}

bool TavoLogFile::Read() {
    Trace(4, "TavoLogFile::Read IN: ", path.CStr());
    ClearEntries();
    errorText = {};
    localTime_ = LocalTimeC();  // the zone as it is now
    lastMinute_ = {};
    rowTexts_.assign(EVENT_DEF_COUNT, RowText{});  // their shared texts went with the entries
    SourceError cause;
    const int fd = OpenRegularFile(path.CStr(), &cause);
    if (fd < 0) {
        SetError(SourceError(SourceError::Id::FileOpenFailed, {path.CStr()}).Because(cause));
        return false;
    }

    CSVParserC parser;  // separator ',', quote '"', blanks trimmed, empty fields kept
    const bool traced = IsDebugEnabled();  // then every line goes through the parser, which traces its steps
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
        if (IsBlankLine(line, length)) continue;  // holds no NUL either
        const LineResult read = !traced && fields_.SplitPlain(line, length)
                                    ? ReadFields(number, complete, result)
                                    : ReadOther(line, length, number, complete, parser, result);
        if (read != LineResult::Added) break;
    }
    if (lines.Error() != 0) {
        SetError(SourceError(SourceError::Id::FileReadFailed, {path.CStr()})
                     .Because(SourceError::Outside(strerror(lines.Error()))));
        result = false;
    }
    close(fd);
    Trace(4, "TavoLogFile::Read OUT: result=", result ? "1" : "0");
    return result;
}
