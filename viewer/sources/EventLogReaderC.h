#pragma once

#include <cstdint>

#include "foundation/StringC.h"
#include "sources/SourceError.h"

struct sd_journal;

// Journal priority of informational entries.
constexpr uint16_t JOURNAL_PRIORITY_INFO = 6;

// Reads a system journal from the oldest entry on and hands each entry to
// CopyRecData.
class EventLogReaderC {
public:
    // A journal file or folder by absolute path; any other name stands for
    // the local system journal.
    explicit EventLogReaderC(const char* logName);
    EventLogReaderC(const EventLogReaderC&) = delete;
    EventLogReaderC& operator=(const EventLogReaderC&) = delete;
    virtual ~EventLogReaderC();

    // Opens the journal unless it is open; null when it cannot be opened,
    // also when a file of a journal named by path is truncated or damaged.
    sd_journal* open();
    void close();
    // 1 when the journal was read (and closed again), 0 when it cannot be
    // opened, -1 when it could not be read to its end or gave fewer entries
    // than its files hold.
    int32_t readAll();
    // Why the last open or readAll failed; empty when it went well.
    const SourceError& lastFailure() const { return failure; }

    // Fills sourceName and eventType from the entry the record stands at.
    virtual void CopyRecData(sd_journal* record);
    // Asked after each record; false ends readAll early, as a failure.
    virtual bool WalkGoesOn() { return true; }

protected:
    // The field of the record's entry as text; false when the entry has none.
    static bool FieldText(sd_journal* record, const char* field, StringC& out);

    uint16_t eventType = JOURNAL_PRIORITY_INFO;  // PRIORITY; absent counts as informational
    StringC sourceName;                          // SYSLOG_IDENTIFIER
    StringC logName;
    sd_journal* handle = nullptr;

private:
    bool namedByPath() const { return logName.CStr()[0] == '/'; }
    // What the files of a journal named by path hold by their headers, or why they cannot be read.
    bool checkFiles();

    SourceError failure;
    uint64_t filedEntries = 0;  // of a journal named by path, counted by checkFiles
};
