#pragma once

#include <cstdint>
#include <ctime>

class LogEntry;

// One row of the log list: what the row shows and the keys it sorts by,
// taken from its entry once, when the row is made. Its texts are views of
// the entry's own: the list keeps the entries as long as their rows.
class LogListViewItem {
public:
    // The column kinds, in the order the log window shows them.
    enum Column { Number, Partner, Timestamp, Source, Event, LogSource, Class, LogFile, ColumnCount };

    // number: the row's running number; sourceIndex: the list's index of the
    // name of the source the entry came from.
    LogListViewItem(const LogEntry& entry, int number, int sourceIndex);

    // Negative, 0 or positive as this row sorts before, with or after other
    // in ascending order of a column of that kind: numbers by value, times as
    // times, texts by character codes. The kinds whose text comes from the
    // list's tables (LogSource, Class, LogFile) compare as 0 here: the list
    // orders those by its texts.
    int compare(const LogListViewItem& other, Column kind) const;

    time_t time;
    // NUL-terminated views, null for a null text: a pointer each rather than
    // a view's two words, over millions of rows.
    const char* partner;
    const char* source;
    const char* event;
    int32_t number;
    int32_t appType;
    int32_t type;
    int32_t sourceIndex;
};
