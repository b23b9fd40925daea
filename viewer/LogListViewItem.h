#pragma once

#include <cstdint>
#include <ctime>

class LogEntry;
class RowTextPool;

// One row of the log list: what the row shows and the keys it sorts by,
// taken from its entry once, when the row is made. Its texts are the entry's
// own while the entry outlives the row, else copies in the list's text pool.
class LogListViewItem {
public:
    // The column kinds, in the order the log window shows them.
    enum Column { Number, Partner, Timestamp, Source, Event, LogSource, Class, LogFile, ColumnCount };

    // number: the row's running number; sourceIndex: the list's index of the
    // name of the source the entry came from; texts: where the row copies the
    // entry's texts, or null to point at them (the entry then outlives the row).
    LogListViewItem(const LogEntry& entry, int number, int sourceIndex, RowTextPool* texts);

    // Copies the texts the row points at into texts: its entry may then go.
    void copyTexts(RowTextPool& texts);

    // Negative, 0 or positive as this row sorts before, with or after other
    // in ascending order of a column of that kind: numbers by value, times as
    // times, texts by character codes. The kinds whose text comes from the
    // list's tables (LogSource, Class, LogFile) compare as 0 here: the list
    // orders those by its texts.
    int compare(const LogListViewItem& other, Column kind) const;

    time_t time;
    const char* partner;
    const char* source;
    const char* event;
    int32_t number;
    int32_t appType;
    int32_t type;
    int32_t sourceIndex;
};
