/*
 * Copies the criteria and stored dates between filters and turns those dates into time bounds,
 * making a separate date object for each filter.
 */
#include "storage/LogFilter.h"

namespace {

constexpr time_t kSecondsPerDay = 86400;

void CopyDate(std::unique_ptr<DateTimeC>& to, const std::unique_ptr<DateTimeC>& from) {
    if (!from) {
        to.reset();
        return;
    }
    if (!to) to = std::make_unique<DateTimeC>();
    *to = *from;
}

void SetBound(std::unique_ptr<DateTimeC>& bound, time_t value) {
    if (!bound) bound = std::make_unique<DateTimeC>();
    bound->SetTime(value);
}

}  // namespace

void LogFilter::assign(const LogFilter& other) {
    if (this == &other) return;
    EntryFilter::assign(other);
    CopyDate(addedAfter, other.addedAfter);
    CopyDate(addedBefore, other.addedBefore);
}

void LogFilter::applyDates(time_t now) {
    if (addedAfter) SetBound(lowerTime, addedAfter->GetTime());
    if (addedBefore) SetBound(upperTime, addedBefore->GetTime());
    if (notOlderThan <= 0) return;
    const time_t cutOff = now - notOlderThan * kSecondsPerDay;
    // With notOlderThan 7 and now 1000000 the cut-off is 395200: a lower bound of 300000 moves up
    // to it, one of 500000 stays.
    if (!lowerTime || lowerTime->GetTime() < cutOff) SetBound(lowerTime, cutOff);
}
