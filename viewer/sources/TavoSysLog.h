#pragma once

#include <climits>

#include "foundation/YRegex.h"
#include "sources/EventLogReaderC.h"
#include "sources/LogSource.h"

// The Tavo Host service's informational entries in the system journal. A
// site may name the Tavo host's own journal (a file or a folder) in the
// registry; without it the local system journal is read.
class TavoSysLog : public LogSource, public EventLogReaderC {
public:
    static constexpr int kMaxStrings = 16;

    TavoSysLog(const char* logName, int32_t language);
    ~TavoSysLog() override;

    bool Init() override;
    bool Read() override;
    StringC name() const override;
    void CopyRecData(sd_journal* record) override;
    bool WalkGoesOn() override;

    // The journal named by the registry into modulePath; false when none is named.
    bool RetriveMessageModule();
    // A five-line message: "... <number> on <host>", any line, "Type= <code> <sign> Arg= <argument>",
    // any line, "... <date>". False when it does not match; needs Init.
    bool ParseEventMessage(const StringC& text, LogEntry& entry);
    // Exactly seven strings: code, host, -, argument, -, -, date.
    bool ParseEventStrings(const StringC* strings, int count, LogEntry& entry);
    // "YYYYMMDD HH:MM" with any single separators; false, time unchanged, when a part is missing.
    static bool ParseDateTime(const StringC& date, LogEntry& entry);

private:
    // Event, category, application and argument of the code; an unknown code
    // stands as its own text. False when the code is not in the table.
    bool FillEvent(const StringC& code, const StringC& arg, LogEntry& entry);

    char modulePath[PATH_MAX] = {};
    YRegex messagePattern;
    bool hasModule = false;
    bool cut = false;  // the last read was stopped or ran out of memory
};
