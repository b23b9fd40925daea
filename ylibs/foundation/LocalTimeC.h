#pragma once

#include <cstdint>
#include <ctime>
#include <mutex>

// Local calendar fields to a calendar time, with mktime's results for
// tm_isdst -1, but without asking the C library for each value: mktime checks
// the zone file on every call when TZ is unset. The offset from UTC is learnt
// once per local day; a day that holds a change of offset (a skipped or a
// repeated hour) goes through mktime.
// The zone is read when the object is made: a later change of TZ needs a new one.
class LocalTimeC {
public:
    LocalTimeC();

    // Month 1 to 12; fields out of range carry over as mktime carries them.
    // The year must be 1900 or later. -1 when mktime fails.
    time_t Convert(int year, int month, int day, int hour, int minute, int second);

    // Taken around every call into the C library's zone state: its own lock is
    // invisible to the thread checker.
    static std::mutex& ZoneLock();

private:
    // What is known of one local day (days since 1970-01-01).
    struct Day {
        int64_t number = INT64_MIN;
        bool plain = false;  // one offset covers the day and well beyond it
        int64_t offset = 0;  // local minus UTC, in seconds
    };

    void Learn(int64_t number);
    bool OffsetAt(time_t t, int64_t* offset);
    bool Constant(time_t from, time_t to, int64_t offset);
    bool Reaches(time_t* edge, time_t target, time_t step, int64_t offset);

    // The last date converted and its days since 1970: lines of a log share their date.
    struct Date {
        int year = INT32_MIN;
        int month = 0;
        int day = 0;
        int64_t days = 0;
    };

    Date date_;
    Day day_;
    // The last answer of mktime, for the seconds-since-1970 of its fields read as UTC.
    int64_t lastNaive_ = INT64_MIN;
    time_t lastValue_ = -1;
    // Instants from from_ to to_, sampled no further apart than the step,
    // all have the offset rangeOffset_; empty while from_ > to_.
    time_t from_ = 1;
    time_t to_ = 0;
    int64_t rangeOffset_ = 0;
};
