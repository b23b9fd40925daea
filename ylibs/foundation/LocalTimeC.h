#pragma once

#include <cstdint>
#include <ctime>
#include <mutex>
#include <vector>

// Local calendar fields to a calendar time. A local time that occurs twice
// (a repeated hour) gives its first instant; one that never occurs (a
// skipped hour) is moved forward by the gap, that is, read with the offset
// before the change. The answer depends on the zone and the fields alone:
// the C library's mktime is not asked, as its choice for such times follows
// its earlier calls. Nor is the library asked for each value: the offset
// from UTC is learnt once per local day, and a day near a change of offset
// learns the changes themselves.
// The zone is read when the object is made: a later change of TZ needs a new one.
class LocalTimeC {
public:
    LocalTimeC();

    // Month 1 to 12; fields out of range carry over as mktime carries them.
    // -1 when the time lies beyond what the C library can split.
    time_t Convert(int year, int month, int day, int hour, int minute, int second);
    // The same for times in the order a log wrote them: once the times step
    // back inside a repeated hour, they take its second instant until they
    // leave that hour; a time in another repeated hour starts from the first.
    time_t ConvertInOrder(int year, int month, int day, int hour, int minute, int second);

    // Taken around every call into the C library's zone state: its own lock is
    // invisible to the thread checker.
    static std::mutex& ZoneLock();

private:
    // From `at` on, the offset is `after` instead of `before`.
    struct Change {
        time_t at = 0;
        int64_t before = 0;
        int64_t after = 0;
        bool leap = false;  // a leap second: the second before shows :60 and repeats no local time
    };

    // What is known of one local day (days since 1970-01-01).
    struct Day {
        int64_t number = INT64_MIN;
        bool known = false;  // the C library splits the instants around it
        bool plain = false;  // one offset covers the day and well beyond it
        int64_t offset = 0;  // local minus UTC, in seconds; before the first change when not plain
        std::vector<Change> changes;  // around the day, in time order; empty when plain
    };

    // The instants that show the local time (fields read as UTC), earliest
    // first, at most two; their number. None for a skipped time: *moved is
    // then the time moved forward by the gap.
    int Instants(int64_t naive, time_t found[2], time_t* moved) const;
    time_t ChangeAfter(time_t t) const;
    int64_t NaiveOf(int year, int month, int day, int hour, int minute, int second);
    void Learn(int64_t number);
    bool FindChanges(time_t from, time_t to);
    bool OffsetAt(time_t t, int64_t* offset, int* second = nullptr);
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
    // Instants from from_ to to_, sampled no further apart than the step,
    // all have the offset rangeOffset_; empty while from_ > to_.
    time_t from_ = 1;
    time_t to_ = 0;
    int64_t rangeOffset_ = 0;
    // ConvertInOrder's view of the times before: the last one, and whether
    // they stepped back into the repeated hour they are in, the one repeated
    // by the change at secondChange_.
    int64_t previous_ = INT64_MIN;
    bool second_ = false;
    time_t secondChange_ = 0;
};
