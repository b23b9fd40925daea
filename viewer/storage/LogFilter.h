#pragma once

#include <cstdint>
#include <ctime>
#include <memory>

#include "foundation/DateTimeC.h"
#include "sources/EntryFilter.h"

// The filter that users save, edit and apply: the entry criteria plus the
// stored dates, which applyDates turns into the time bounds.
class LogFilter : public EntryFilter {
public:
    LogFilter() = default;
    LogFilter(const LogFilter&) = delete;
    LogFilter& operator=(const LogFilter&) = delete;
    ~LogFilter() override = default;

    // The criteria and both dates; the target keeps its own notOlderThan.
    void assign(const LogFilter& other);
    // lowerTime from addedAfter and upperTime from addedBefore; with
    // notOlderThan > 0 the lower bound is the later of that and now minus so
    // many days.
    void applyDates(time_t now = std::time(nullptr));

    int32_t notOlderThan = -1;  // days; -1 or 0: no limit
    std::unique_ptr<DateTimeC> addedAfter;
    std::unique_ptr<DateTimeC> addedBefore;
};
