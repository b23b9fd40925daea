#pragma once

#include "foundation/CSVParserC.h"
#include "foundation/LocalTimeC.h"
#include "sources/LogSource.h"

// One Tavo log file: comma-separated lines of date, time, writer, three
// unused fields, event code and an optional argument.
class TavoLogFile : public LogSource {
public:
    TavoLogFile(const StringC& path, int32_t language);
    ~TavoLogFile() override;

    bool Init() override;
    bool Read() override;
    StringC name() const override { return path; }

    // Date YYYYMMDD and time HH?MM; false, out unchanged, when a part is missing.
    bool ParseDateTime(const StringC& date, const StringC& timeText, DateTimeC* out);
    // The code with every blank removed.
    static StringC normalizeEvent(const StringC& code);

private:
    enum class LineResult { Added, Stop, Incomplete };

    LineResult ReadLine(const char* line, int number, bool complete, CSVParserC& parser, bool& result);
    bool ParseDateTime(const char* date, int dateLength, const char* timeText, int timeLength, DateTimeC* out);
    void FillEvent(LogEntry& entry, const CSVParserC& parser);
    void SetLineError(const char* text, int number);

    StringC path;
    LocalTimeC localTime_;
};
