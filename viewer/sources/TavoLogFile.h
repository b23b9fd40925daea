#pragma once

#include <cstdint>
#include <ctime>
#include <string_view>
#include <vector>

#include "foundation/CSVParserC.h"
#include "foundation/LocalTimeC.h"
#include "sources/LogSource.h"
#include "sources/TavoLineFields.h"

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

    LineResult ReadOther(const char* line, int length, int number, bool complete, CSVParserC& parser, bool& result);
    LineResult ReadFields(int number, bool complete, bool& result);
    bool ParseDateTime(const char* date, int dateLength, const char* timeText, int timeLength, DateTimeC* out);
    bool ParseUsualDateTime(const char* date, int dateLength, const char* timeText, int timeLength, DateTimeC* out);
    void FillEvent(LogEntry& entry);
    // What a row of the event table gives its entries, learnt once per read.
    struct RowText {
        const char* text = nullptr;     // in the source's language; null until the row is met
        bool filled = false;            // holds "%1", filled with each entry's argument
        std::vector<std::string_view> parts;  // its PlaceholderParts, when filled
        const char* unknown = nullptr;  // what fills it without an argument
        ArenaTextC shared;              // the text kept once for all entries, when not filled
    };
    const RowText& RowTextOf(const EventDef& row);
    void SetLineError(SourceError::Id id, int number);

    StringC path;
    LocalTimeC localTime_;
    TavoLineFields fields_;  // of the line being read
    // The last usual date and time as read, their fields and value: lines of
    // a log share their date, and often their minute.
    struct Minute {
        uint64_t date = 0;
        int year = 0;
        int month = 0;
        int day = 0;
        bool dateKnown = false;
        uint32_t time = 0;
        time_t value = 0;
        bool known = false;  // value holds for date and time
    };
    Minute lastMinute_;
    std::vector<RowText> rowTexts_;  // by row of the event table
};
