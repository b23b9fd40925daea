#include "foundation/LocalTimeC.h"

#include <algorithm>

namespace {

constexpr int64_t kDay = 86400;
// Wider than the distance between any two offsets of a zone: every instant
// whose local time falls on a day lies within this much of the day.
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

int64_t LocalTimeC::NaiveOf(int year, int month, int day, int hour, int minute, int second) {
    if (year != date_.year || month != date_.month || day != date_.day) {
        date_ = Date{year, month, day, Days(year, month, day)};
    }
    const int64_t naive = date_.days * kDay + int64_t{hour} * 3600 + int64_t{minute} * 60 + second;
    const int64_t number = FloorDiv(naive, kDay);
    if (number != day_.number) Learn(number);
    return naive;
}

time_t LocalTimeC::Convert(int year, int month, int day, int hour, int minute, int second) {
    const int64_t naive = NaiveOf(year, month, day, hour, minute, second);
    if (!day_.known) return -1;
    if (day_.plain) return naive - day_.offset;
    time_t found[2];
    time_t moved = -1;
    return Instants(naive, found, &moved) > 0 ? found[0] : moved;
}

time_t LocalTimeC::ConvertInOrder(int year, int month, int day, int hour, int minute, int second) {
    const int64_t naive = NaiveOf(year, month, day, hour, minute, second);
    const int64_t previous = previous_;
    previous_ = naive;
    if (!day_.known || day_.plain) {
        second_ = false;
        return day_.known ? naive - day_.offset : -1;
    }
    time_t found[2];
    time_t moved = -1;
    const int count = Instants(naive, found, &moved);
    if (count < 2) {
        second_ = false;
        return count > 0 ? found[0] : moved;
    }
    // The state belongs to one repeated hour: a line in another starts afresh.
    const time_t change = ChangeAfter(found[0]);
    if (change != secondChange_) {
        second_ = false;
        secondChange_ = change;
    }
    // A step back inside the repeated hour: the clock was set back.
    if (naive < previous) second_ = true;
    return second_ ? found[1] : found[0];
}

// The first change of offset after t among the day's: for the first instant
// of a repeated time, the change that repeats it.
time_t LocalTimeC::ChangeAfter(time_t t) const {
    for (const Change& change : day_.changes) {
        if (change.at > t) return change.at;
    }
    return t;  // not reached for a repeated time
}

// The day's instants run in pieces of one offset each, between its changes:
// a piece shows the time when the time less its offset falls inside it.
int LocalTimeC::Instants(int64_t naive, time_t found[2], time_t* moved) const {
    const std::vector<Change>& changes = day_.changes;
    int count = 0;
    for (size_t piece = 0; piece <= changes.size() && count < 2; ++piece) {
        const int64_t offset = piece == 0 ? day_.offset : changes[piece - 1].after;
        const time_t t = naive - offset;
        if (piece > 0 && t < changes[piece - 1].at) continue;
        if (piece < changes.size() && (t >= changes[piece].at || (changes[piece].leap && t == changes[piece].at - 1))) {
            continue;
        }
        found[count++] = t;
    }
    if (count > 0) return count;
    for (const Change& change : changes) {
        if (naive >= change.at + change.before && naive < change.at + change.after) {
            *moved = naive - change.before;
            return 0;
        }
    }
    *moved = naive - day_.offset;  // not reached while the changes are complete
    return 0;
}

void LocalTimeC::Learn(int64_t number) {
    day_.number = number;
    day_.known = day_.plain = false;
    day_.changes.clear();
    int64_t offset = 0;
    if (!OffsetAt(number * kDay, &offset)) return;
    const time_t first = number * kDay - offset;
    day_.offset = offset;
    day_.plain = Constant(first - kMargin, first + kDay + kMargin, offset);
    day_.known = day_.plain || FindChanges(number * kDay - kMargin, (number + 1) * kDay + kMargin);
}

// The changes of offset from..to, each found to the second between two
// samples that differ.
bool LocalTimeC::FindChanges(time_t from, time_t to) {
    int64_t offset = 0;
    if (!OffsetAt(from, &offset)) return false;
    day_.offset = offset;
    for (time_t t = from; t < to;) {
        const time_t next = std::min(t + kStep, to);
        int64_t found = 0;
        if (!OffsetAt(next, &found)) return false;
        if (found == offset) {
            t = next;
            continue;
        }
        time_t low = t;  // still the old offset
        time_t high = next;
        while (high - low > 1) {
            const time_t middle = low + (high - low) / 2;
            int64_t there = 0;
            if (!OffsetAt(middle, &there)) return false;
            (there == offset ? low : high) = middle;
        }
        Change change{high, offset, 0, false};
        int second = 0;
        if (!OffsetAt(high, &change.after) || !OffsetAt(low, &found, &second)) return false;
        change.leap = change.after == offset - 1 && second == 60;
        day_.changes.push_back(change);
        offset = change.after;
        t = high;
    }
    return true;
}

// Local time as UTC fields minus the instant: leap seconds of a zone count as a change too.
bool LocalTimeC::OffsetAt(time_t t, int64_t* offset, int* second) {
    struct tm parts;
    {
        std::lock_guard<std::mutex> guard(ZoneLock());
        if (localtime_r(&t, &parts) == nullptr) return false;
    }
    *offset = Naive(parts.tm_year + int64_t{1900}, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                    parts.tm_sec) -
              t;
    if (second != nullptr) *second = parts.tm_sec;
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
