#include "foundation/LocalTimeC.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Each test names its zone; the TZ of the process comes back afterwards.
class LocalTimeCTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = getenv("TZ");
        hadTz_ = old != nullptr;
        if (hadTz_) oldTz_ = old;
    }
    void TearDown() override { UseZone(hadTz_ ? oldTz_.c_str() : nullptr); }

    // nullptr: TZ unset, the system's zone file.
    static void UseZone(const char* zone) {
        if (zone) setenv("TZ", zone, 1); else unsetenv("TZ");
        tzset();
    }

private:
    bool hadTz_ = false;
    std::string oldTz_;
};

time_t Mktime(int year, int month, int day, int hour, int minute, int second) {
    struct tm parts = {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    parts.tm_isdst = -1;
    return mktime(&parts);
}

struct tm Local(time_t t) {
    struct tm parts = {};
    localtime_r(&t, &parts);
    return parts;
}

// The local time of t read as UTC, in seconds since 1970.
time_t Shown(time_t t) {
    struct tm parts = Local(t);
    return timegm(&parts);
}

// Walks the instants from..to a minute at a time, as a clock shows them, and
// checks every local minute: Convert gives the first instant that showed it,
// or for a minute the clock skipped, the minute a gap later; ConvertInOrder,
// fed the minutes in the clock's order, gives each one's own instant.
// Returns the number of mismatches.
int WalkClock(time_t from, time_t to) {
    LocalTimeC any;
    LocalTimeC inOrder;
    int mismatches = 0;
    auto check = [&](const char* what, time_t shown, time_t got, time_t want) {
        if (got != want && ++mismatches <= 5) {
            ADD_FAILURE() << what << " of the local time " << shown << " (as UTC) gives " << got << ", not " << want;
        }
    };
    auto convert = [](LocalTimeC& zone, time_t shown, bool ordered) {
        struct tm p = {};
        gmtime_r(&shown, &p);
        const int y = p.tm_year + 1900, mo = p.tm_mon + 1;
        return ordered ? zone.ConvertInOrder(y, mo, p.tm_mday, p.tm_hour, p.tm_min, p.tm_sec)
                       : zone.Convert(y, mo, p.tm_mday, p.tm_hour, p.tm_min, p.tm_sec);
    };
    time_t latest = 0;         // the latest local time shown so far
    time_t latestOffset = 0;   // and the offset it was shown with
    for (time_t t = from; t < to; t += 60) {
        if (Local(t).tm_sec == 60) {  // a leap second: no log writes it; go on a second later
            t -= 59;
            continue;
        }
        const time_t shown = Shown(t);
        if (t > from) {
            for (time_t skipped = latest + 60; skipped < shown; skipped += 60) {
                check("Convert", skipped, convert(any, skipped, false), skipped - latestOffset);
            }
        }
        check("Convert", shown, convert(any, shown, false), t > from && shown <= latest ? shown - latestOffset : t);
        check("ConvertInOrder", shown, convert(inOrder, shown, true), t);
        if (t == from || shown > latest) {
            latest = shown;
            latestOffset = shown - t;
        }
    }
    return mismatches;
}

time_t Utc(int year, int month, int day) {
    struct tm parts = {};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    return timegm(&parts);
}

}  // namespace

TEST_F(LocalTimeCTest, EveryMinuteOfAYearIsReadAsTheClockShowedIt) {
    for (const char* zone : {"Europe/Berlin", "America/New_York", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(zone ? zone : "TZ unset");
        UseZone(zone);
        for (int year : {2016, 2026}) EXPECT_EQ(WalkClock(Utc(year, 1, 1), Utc(year + 1, 1, 1)), 0) << year;
    }
}

// Half-hour and 45-minute offsets and changes, changes at midnight, a
// skipped day, summer time below standard time, a zone without files, and
// leap seconds: every change of the years, minute by minute.
TEST_F(LocalTimeCTest, EveryChangeOfUnusualZonesIsReadAsTheClockShowedIt) {
    struct Case {
        const char* zone;
        int year;
    } cases[] = {
        {"Australia/Lord_Howe", 2016}, {"Asia/Kathmandu", 1986},    {"Pacific/Chatham", 2016},
        {"America/St_Johns", 2016},    {"Africa/Casablanca", 2019}, {"Europe/Dublin", 2016},
        {"EST5EDT,M3.2.0,M11.1.0", 2016}, {"America/Santiago", 2016}, {"Pacific/Apia", 2011},
        {"right/Europe/Berlin", 2016}, {"Europe/Berlin", 1945},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        UseZone(c.zone);
        int changes = 0;
        const time_t end = Utc(c.year + 1, 1, 3);
        for (time_t hour = Utc(c.year, 1, 1) - 2 * 86400; hour < end; hour += 3600) {
            if (Shown(hour) - hour == Shown(hour - 3600) - (hour - 3600)) continue;
            ++changes;
            EXPECT_EQ(WalkClock(hour - 2 * 86400, hour + 2 * 86400), 0) << "change near " << hour;
        }
        EXPECT_GT(changes, 0);
    }
}

// The C library's own choice for such times follows the offset of its
// previous call; this conversion follows nothing.
TEST_F(LocalTimeCTest, RepeatedAndSkippedTimesDoNotDependOnEarlierCalls) {
    struct Case {
        const char* zone;
        int year, month, day, hour, minute;
        time_t want;
    } cases[] = {
        {"Europe/Berlin", 2008, 10, 26, 2, 42, 1224981720},  // repeated: its first instant
        {"Asia/Kathmandu", 1986, 1, 1, 0, 9, 504902340},     // skipped: 15 minutes later, 00:24
        {"Europe/Berlin", 2016, 3, 27, 2, 30, 1459042200},   // skipped: 03:30
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        UseZone(c.zone);
        for (int earlier : {1, 7}) {  // a winter and a summer time asked of the C library first
            Mktime(c.year, earlier, 15, 12, 0, 0);
            LocalTimeC zone;
            EXPECT_EQ(zone.Convert(c.year, c.month, c.day, c.hour, c.minute, 0), c.want) << earlier;
            LocalTimeC ordered;
            EXPECT_EQ(ordered.ConvertInOrder(c.year, c.month, c.day, c.hour, c.minute, 0), c.want) << earlier;
        }
    }
}

// Out-of-range fields carry over to the time they name, however it is
// reached; where that time occurs once it is mktime's.
TEST_F(LocalTimeCTest, CarriedOverFieldsNameTheTimeTheyReach) {
    struct Case { int year, month, day, hour, minute, second; };
    const Case cases[] = {
        {2016, 10, 30, 1, 90, 0},   // minutes carried into the repeated hour
        {2016, 10, 30, 1, 150, 0},  // and beyond it
        {2016, 3, 26, 26, 30, 0},   // hours carried into the skipped one
        {2016, 2, 31, 12, 0, 0},    {2016, 13, 1, 0, 0, 0},    {2016, 0, 1, 0, 0, 0},
        {2016, -25, 10, 0, 0, 0},   {2016, 1, 0, 0, 0, 0},     {2016, 1, -400, 0, 0, 0},
        {2016, 6, 1, 24, 0, 0},     {2016, 6, 1, -1, -1, -1},  {2016, 6, 30, 23, 59, 60},
        {1969, 12, 31, 23, 59, 59}, {1970, 1, 1, 0, 0, 0},     {1900, 1, 1, 0, 0, 0},
        {2038, 1, 19, 3, 14, 8},    {2100, 2, 29, 0, 0, 0},    {9999, 12, 31, 23, 59, 59},
    };
    for (const char* zone : {"Europe/Berlin", "America/New_York", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
        UseZone(zone);
        LocalTimeC converter;
        for (const auto& c : cases) {
            struct tm carried = {};
            carried.tm_year = c.year - 1900;
            carried.tm_mon = c.month - 1;
            carried.tm_mday = c.day;
            carried.tm_hour = c.hour;
            carried.tm_min = c.minute;
            carried.tm_sec = c.second;
            const time_t naive = timegm(&carried);  // normalises the fields
            const time_t got = converter.Convert(c.year, c.month, c.day, c.hour, c.minute, c.second);
            const struct tm& n = carried;
            EXPECT_EQ(got, converter.Convert(n.tm_year + 1900, n.tm_mon + 1, n.tm_mday, n.tm_hour, n.tm_min, n.tm_sec))
                << zone << ": " << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":"
                << c.second;
            const bool once = Shown(got) == naive && Shown(got - 3600) != naive && Shown(got + 3600) != naive;
            if (once) {
                EXPECT_EQ(got, Mktime(c.year, c.month, c.day, c.hour, c.minute, c.second))
                    << zone << ": " << c.year << "-" << c.month << "-" << c.day;
            }
        }
    }
}

// A step back inside a repeated hour gives the lines after it the second
// instant until they leave that hour; a line in another repeated hour
// starts from the first instant again, and a step back there counts anew.
TEST_F(LocalTimeCTest, TheSecondInstantKeepsToTheRepeatedHourItWasFoundIn) {
    UseZone("Europe/Berlin");
    struct Line {
        int year, month, day, hour, minute;
        time_t want;
    };
    const Line lines[] = {
        {2008, 10, 26, 2, 50, 1224982200},  // first instant
        {2008, 10, 26, 2, 10, 1224983400},  // a step back: the second
        {2009, 10, 25, 2, 30, 1256430600},  // a year later, another repeated hour: the first
        {2009, 10, 25, 2, 40, 1256431200},
        {2009, 10, 25, 2, 20, 1256433600},  // a step back in that hour: its second
    };
    LocalTimeC zone;
    for (const Line& l : lines) {
        EXPECT_EQ(zone.ConvertInOrder(l.year, l.month, l.day, l.hour, l.minute, 0), l.want)
            << l.year << " " << l.hour << ":" << l.minute;
    }
}
