#include "foundation/LocalTimeC.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <random>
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

time_t Reference(int year, int month, int day, int hour, int minute, int second) {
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

// Every minute of the year, in order, as a log is read; returns the number of mismatches.
int CompareYear(LocalTimeC& converter, int year) {
    int mismatches = 0;
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= 31; ++day) {  // 31 February carries over as mktime carries it
            for (int minute = 0; minute < 24 * 60; ++minute) {
                const time_t want = Reference(year, month, day, minute / 60, minute % 60, 0);
                const time_t got = converter.Convert(year, month, day, minute / 60, minute % 60, 0);
                if (got != want && ++mismatches <= 5) {
                    ADD_FAILURE() << year << "-" << month << "-" << day << " " << minute / 60 << ":" << minute % 60
                                  << " gives " << got << ", mktime " << want;
                }
            }
        }
    }
    return mismatches;
}

}  // namespace

TEST_F(LocalTimeCTest, EveryMinuteAroundDaylightSavingChangesIsMktimes) {
    const char* zones[] = {"Europe/Berlin", "America/New_York", nullptr};
    for (const char* zone : zones) {
        SCOPED_TRACE(zone ? zone : "TZ unset");
        UseZone(zone);
        LocalTimeC converter;
        for (int year : {2016, 2026}) EXPECT_EQ(CompareYear(converter, year), 0) << year;
    }
}

TEST_F(LocalTimeCTest, SkippedRepeatedAndCarriedOverFieldsAreMktimes) {
    struct Case { int year, month, day, hour, minute, second; };
    const Case cases[] = {
        {2016, 3, 27, 2, 30, 0},    // skipped in Berlin
        {2016, 10, 30, 2, 30, 0},   // repeated in Berlin
        {2016, 3, 13, 2, 0, 0},     // skipped in New York
        {2016, 11, 6, 1, 59, 59},   // repeated in New York
        {2016, 10, 30, 1, 150, 0},  // minutes carried into the repeated hour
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
            EXPECT_EQ(converter.Convert(c.year, c.month, c.day, c.hour, c.minute, c.second),
                      Reference(c.year, c.month, c.day, c.hour, c.minute, c.second))
                << zone << ": " << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute
                << ":" << c.second;
        }
    }
}

// Zones with half-hour changes, changes at midnight, a skipped day, summer
// time below standard time and leap seconds, visited in no order.
TEST_F(LocalTimeCTest, RandomTimesInUnusualZonesAreMktimes) {
    const char* zones[] = {"Australia/Lord_Howe", "America/Santiago", "Pacific/Apia", "Europe/Dublin",
                           "Asia/Kathmandu", "right/Europe/Berlin", "Europe/Berlin"};
    std::mt19937 random(38);
    std::uniform_int_distribution<int> year(1900, 2100), month(1, 12), day(1, 31), second(0, 24 * 3600 - 1);
    for (const char* zone : zones) {
        UseZone(zone);
        LocalTimeC converter;
        int mismatches = 0;
        for (int i = 0; i < 5000 && mismatches < 5; ++i) {
            const int y = year(random), mo = month(random), d = day(random), s = second(random);
            const time_t want = Reference(y, mo, d, s / 3600, s / 60 % 60, s % 60);
            const time_t got = converter.Convert(y, mo, d, s / 3600, s / 60 % 60, s % 60);
            if (got != want) {
                ++mismatches;
                ADD_FAILURE() << zone << ": " << y << "-" << mo << "-" << d << " +" << s << "s gives " << got
                              << ", mktime " << want;
            }
        }
    }
}

// The Samoa day that never was, every second around it, forwards and backwards.
TEST_F(LocalTimeCTest, SecondsAroundASkippedDayAreMktimes) {
    UseZone("Pacific/Apia");
    LocalTimeC converter;
    for (int step : {1, -1}) {
        const int first = step > 0 ? 0 : 4 * 86400 - 1;
        for (int i = first; i >= 0 && i < 4 * 86400; i += step) {
            const int day = 28 + i / 86400, s = i % 86400;
            ASSERT_EQ(converter.Convert(2011, 12, day, s / 3600, s / 60 % 60, s % 60),
                      Reference(2011, 12, day, s / 3600, s / 60 % 60, s % 60))
                << "2011-12-" << day << " +" << s << "s";
        }
    }
}
