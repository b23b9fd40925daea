#include "foundation/LocalTimeC.h"

#include <algorithm>

namespace {

constexpr int64_t kDay = 86400;
// Wider than the distance between any two offsets of a zone: a local time
// whose instant has this much room of one offset on either side has no
// second instant, so mktime cannot choose another one.
constexpr time_t kMargin = 30 * 3600;
// Offsets are sampled this far apart; two changes never come this close.
constexpr time_t kStep = 3600;

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0); }

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar, month 1 to 12.
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = FloorDiv(year, 400);
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Days from 1970-01-01 to a date whose month and day may be out of range: they carry over.
int64_t Days(int64_t year, int64_t month, int64_t day) {
    const int64_t years = FloorDiv(month - 1, 12);
    return DaysFromCivil(year + years, month - years * 12, 1) + day - 1;
}

// The fields read as UTC, in seconds since 1970; out-of-range fields carry over.
int64_t Naive(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
    return Days(year, month, day) * kDay + hour * 3600 + minute * 60 + second;
}

}  // namespace

LocalTimeC::LocalTimeC() {
    std::lock_guard<std::mutex> guard(ZoneLock());
    tzset();
}

std::mutex& LocalTimeC::ZoneLock() {
    static std::mutex lock;
    return lock;
}

time_t LocalTimeC::Convert(int year, int month, int day, int hour, int minute, int second) {
    if (year != date_.year || month != date_.month || day != date_.day) {
        date_ = Date{year, month, day, Days(year, month, day)};
    }
    const int64_t naive = date_.days * kDay + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
    const int64_t number = FloorDiv(naive, kDay);
    if (number != day_.number) Learn(number);
    if (day_.plain) return naive - day_.offset;
    // Lines of a log often share their minute: the last answer is kept.
    if (naive == lastNaive_) return lastValue_;
    struct tm parts = {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;  // the C library decides on daylight saving
    std::lock_guard<std::mutex> guard(ZoneLock());
    lastNaive_ = naive;
    return lastValue_ = mktime(&parts);
}

void LocalTimeC::Learn(int64_t number) {
    day_ = Day{number, false, 0};
    lastNaive_ = INT64_MIN;
    int64_t offset = 0;
    if (!OffsetAt(number * kDay, &offset)) return;
    const time_t first = number * kDay - offset;
    day_.plain = Constant(first - kMargin, first + kDay + kMargin, offset);
    day_.offset = offset;
}

// Local time as UTC fields minus the instant: leap seconds of a zone count as a change too.
bool LocalTimeC::OffsetAt(time_t t, int64_t* offset) {
    struct tm parts;
    {
        std::lock_guard<std::mutex> guard(ZoneLock());
        if (localtime_r(&t, &parts) == nullptr) return false;
    }
    *offset = Naive(parts.tm_year + int64_t{1900}, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                    parts.tm_sec) -
              t;
    return true;
}

// Whether every instant from..to has the offset; the range sampled so far is
// extended when it joins, so consecutive days sample each hour once.
bool LocalTimeC::Constant(time_t from, time_t to, int64_t offset) {
    const bool joins = from_ <= to_ && offset == rangeOffset_ && from <= to_ + kStep && to >= from_ - kStep;
    if (!joins) {
        from_ = 1;
        to_ = 0;
        int64_t found = 0;
        if (!OffsetAt(from, &found) || found != offset) return false;
        from_ = to_ = from;
        rangeOffset_ = offset;
    }
    return Reaches(&to_, to, kStep, offset) && Reaches(&from_, from, -kStep, offset);
}

// Moves the edge towards the target, a step at a time, while the offset holds.
bool LocalTimeC::Reaches(time_t* edge, time_t target, time_t step, int64_t offset) {
    while (step > 0 ? *edge < target : *edge > target) {
        const time_t next = step > 0 ? std::min(*edge + step, target) : std::max(*edge + step, target);
        int64_t found = 0;
        if (!OffsetAt(next, &found) || found != offset) return false;
        *edge = next;
    }
    return true;
}
