#pragma once

#include <cstdint>

#include "foundation/StringC.h"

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

    // Opens the journal unless it is open; null when it cannot be opened.
    sd_journal* open();
    void close();
    // 1 when the journal was read (and closed again), 0 when it cannot be opened.
    int32_t readAll();

    // Fills sourceName and eventType from the entry the record stands at.
    virtual void CopyRecData(sd_journal* record);

protected:
    // The field of the record's entry as text; false when the entry has none.
    static bool FieldText(sd_journal* record, const char* field, StringC& out);

    uint16_t eventType = JOURNAL_PRIORITY_INFO;  // PRIORITY; absent counts as informational
    StringC sourceName;                          // SYSLOG_IDENTIFIER
    StringC logName;
    sd_journal* handle = nullptr;
};
