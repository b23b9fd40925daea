#include "foundation/DateTimeC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Central European time with its daylight-saving rule, spelt out so no zone files are needed.
class DateTimeCTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* old = getenv("TZ");
        hadTz_ = old != nullptr;
        if (hadTz_) oldTz_ = old;
        setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        tzset();
    }
    void TearDown() override {
        if (hadTz_) setenv("TZ", oldTz_.c_str(), 1); else unsetenv("TZ");
        tzset();
    }

private:
    bool hadTz_ = false;
    std::string oldTz_;
};

}  // namespace

TEST_F(DateTimeCTest, SetSplitAndText) {
    struct Case { int year, month, day, hour, minute, second; time_t utc; const char* text; };
    const Case cases[] = {
        {2016, 3, 5, 14, 7, 9, 1457183229, " 5-03-2016 14:07.09"},   // winter: UTC+1
        {2016, 7, 1, 12, 0, 0, 1467367200, " 1-07-2016 12:00.00"},   // summer: UTC+2, found by the C library
        {1970, 1, 1, 1, 0, 0, 0, " 1-01-1970 01:00.00"},
        {2040, 2, 29, 23, 59, 59, 2214169199, "29-02-2040 23:59.59"},  // past 2038
        {3000, 12, 31, 23, 59, 59, 32535212399, "31-12-3000 23:59.59"},
    };
    for (const auto& c : cases) {
        DateTimeC t;
        EXPECT_EQ(t.Set(c.year, c.month, c.day, c.hour, c.minute, c.second), c.utc) << c.text;
        EXPECT_EQ(t.GetTime(), c.utc);
        int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
        ASSERT_TRUE(t.Split(&y, &mo, &d, &h, &mi, &s));
        EXPECT_EQ((std::vector<int>{y, mo, d, h, mi, s}),
                  (std::vector<int>{c.year, c.month, c.day, c.hour, c.minute, c.second}));
        const char* text = t.ToString();
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text, c.text);
    }
}

TEST_F(DateTimeCTest, OutOfRangeYears) {
    DateTimeC t;
    EXPECT_EQ(t.Set(1899, 12, 31, 0, 0, 0), -1);
    EXPECT_EQ(t.GetTime(), -1);
    EXPECT_NE(t.Set(3001, 1, 1, 0, 0, 0), -1);
    EXPECT_EQ(t.ToString(), nullptr);
    t.SetTime(-70000000000);  // a year before 0
    EXPECT_EQ(t.ToString(), nullptr);
    t.SetTime(INT64_MAX);  // no local time at all: Split leaves its outputs alone
    int y = 7, mo = 7, d = 7, h = 7, mi = 7, s = 7;
    EXPECT_FALSE(t.Split(&y, &mo, &d, &h, &mi, &s));
    EXPECT_EQ(y + mo + d + h + mi + s, 42);
    EXPECT_EQ(t.ToString(), nullptr);
    EXPECT_STREQ(t.YearText().CStr(), "   0");  // no local time: the field prints as 0
    EXPECT_STREQ(t.SecondText().CStr(), "00");
    t.SetTime(-1);  // Set's "before 1900" and mktime's failure
    EXPECT_EQ(t.ToString(), nullptr);
}

// Set keeps what it learnt of a zone only while TZ names that zone.
TEST_F(DateTimeCTest, SetFollowsAChangeOfZone) {
    DateTimeC t;
    EXPECT_EQ(t.Set(2016, 7, 1, 12, 0, 0), 1467367200);
    setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    EXPECT_EQ(t.Set(2016, 7, 1, 12, 0, 0), 1467388800);
    unsetenv("TZ");
    tzset();
    struct tm parts = {};
    parts.tm_year = 116;
    parts.tm_mon = 6;
    parts.tm_mday = 1;
    parts.tm_hour = 12;
    parts.tm_isdst = -1;
    EXPECT_EQ(t.Set(2016, 7, 1, 12, 0, 0), mktime(&parts));  // the system's zone
}

// A repeated local time is its first instant and a skipped one is moved
// forward by the gap, whatever was converted before, on either side of the change.
TEST_F(DateTimeCTest, RepeatedAndSkippedTimesDoNotDependOnEarlierValues) {
    struct Case { const char* text; int day, month, hour, minute; time_t want; };
    const Case cases[] = {
        {"30-10-2016 02:30.00", 30, 10, 2, 30, 1477787400},  // 02:30 summer time, not an hour later
        {"27-3-2016 02:30.00", 27, 3, 2, 30, 1459042200},    // 03:30 summer time
    };
    for (const auto& c : cases) {
        for (int earlier : {0, 4}) {  // the change day just before and just after the change
            DateTimeC before;
            before.Set(2016, c.month, c.day, earlier, 0, 0);
            DateTimeC t;
            EXPECT_EQ(t.Set(2016, c.month, c.day, c.hour, c.minute, 0), c.want) << c.text << " after " << earlier;
            before.Set(2016, c.month, c.day, earlier, 0, 0);
            EXPECT_EQ(t.Parse(c.text), c.want) << c.text << " after " << earlier;
        }
    }
}

TEST_F(DateTimeCTest, DefaultNowAndSetValue) {
    DateTimeC t;
    EXPECT_EQ(t.GetTime(), 0);
    time_t before = time(nullptr);
    time_t now = t.SetNow();
    EXPECT_GE(now, before);
    EXPECT_LE(now, time(nullptr));
    EXPECT_EQ(t.SetValue(1457183229), 1457183229);
    EXPECT_EQ(t.GetTime(), 1457183229);
    DateTimeC copy = t;
    copy = copy;
    EXPECT_STREQ(copy.ToString(), " 5-03-2016 14:07.09");
}

TEST_F(DateTimeCTest, PartTexts) {
    DateTimeC t;
    t.Set(2016, 3, 5, 4, 7, 9);
    EXPECT_STREQ(t.YearText().CStr(), "2016");
    EXPECT_STREQ(t.MonthText().CStr(), "03");
    EXPECT_STREQ(t.DayText().CStr(), "05");
    EXPECT_STREQ(t.HourText().CStr(), "04");
    EXPECT_STREQ(t.MinuteText().CStr(), "07");
    EXPECT_STREQ(t.SecondText().CStr(), "09");
    t.SetValue(-59011459200);  // 0100-01-01 00:00 UTC
    EXPECT_STREQ(t.YearText().CStr(), " 100");
}

namespace {

// The local fields of t, year in full and month 1-12.
std::vector<int> Fields(time_t t) {
    DateTimeC d;
    d.SetValue(t);
    int y = 0, mo = 0, da = 0, h = 0, mi = 0, s = 0;
    d.Split(&y, &mo, &da, &h, &mi, &s);
    return {y, mo, da, h, mi, s};
}

}  // namespace

TEST_F(DateTimeCTest, ParseReadsTheTextFormBack) {
    struct Case { const char* text; int year, month, day, hour, minute, second; };
    const Case cases[] = {
        {"13-12-2016 09:05.30", 2016, 12, 13, 9, 5, 30},
        {" 5-03-2016 07:04.09", 2016, 3, 5, 7, 4, 9},    // as ToString writes it
        {"1-0-2016 00:00", 2016, 1, 1, 0, 0, 0},         // month 0 is January
        {"31-2-2016 10:00.00", 2016, 3, 2, 10, 0, 0},    // carried over by mktime
        {"1-07-2016 12:00.00", 2016, 7, 1, 12, 0, 0},    // summer time, whatever the season today
        {"1-1-16 08:00.00", 1916, 1, 1, 8, 0, 0},        // a short year counts from 1900
    };
    for (const auto& c : cases) {
        DateTimeC t;
        const time_t value = t.Parse(c.text);
        EXPECT_EQ(value, t.GetTime());
        EXPECT_EQ(Fields(value), (std::vector<int>{c.year, c.month, c.day, c.hour, c.minute, c.second})) << c.text;
        DateTimeC expected;
        EXPECT_EQ(value, expected.Set(c.year, c.month, c.day, c.hour, c.minute, c.second)) << c.text;
    }
}

TEST_F(DateTimeCTest, ParseKeepsTheMissingPartsOfNow) {
    struct Case { const char* text; bool hasDate, hasTime; std::vector<int> parts; };  // parts: given ones
    const Case cases[] = {
        {"", false, false, {}},
        {"13-12-2016", true, false, {2016, 12, 13}},
        {"09:05", false, true, {9, 5, 0}},
        {"09:05.30", false, true, {9, 5, 30}},
    };
    for (const auto& c : cases) {
        for (int attempt = 0; attempt < 3; ++attempt) {  // the second may turn during the parse
            const std::vector<int> before = Fields(time(nullptr));
            DateTimeC t;
            const std::vector<int> got = Fields(t.Parse(c.text));
            if (Fields(time(nullptr)) != before) continue;
            std::vector<int> expected = before;
            if (c.hasDate) std::copy(c.parts.begin(), c.parts.begin() + 3, expected.begin());
            if (c.hasTime) std::copy(c.parts.begin(), c.parts.end(), expected.begin() + 3);
            EXPECT_EQ(got, expected) << '"' << c.text << '"';
            break;
        }
    }
}

TEST(DateTimeCParts, ParseDateAndParseTime) {
    struct Case { const char* text; int year, month, day; const char* rest; };
    const Case dates[] = {
        {"13-12-2016 09:05.30", 116, 11, 13, "09:05.30"},
        {"  7-8-1899 x", 1899, 7, 7, "x"},  // a year below 1900 stays as it is
        {"5-3", 99, 2, 5, "3"},           // no year: the rest is the text behind the dash
        {"1-0-16", 16, 0, 1, "16"},
        {"5 09:00", 99, 99, 5, "5 09:00"},  // no dash: only the day, the rest is the text itself
        {"09:05", 99, 99, 99, "09:05"},     // a time alone has no date
        {"", 99, 99, 99, ""},
    };
    for (const auto& c : dates) {
        int year = 99, month = 99, day = 99;
        const char* rest = DateTimeC::ParseDate(&year, &month, &day, c.text);
        EXPECT_EQ((std::vector<int>{year, month, day}), (std::vector<int>{c.year, c.month, c.day})) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
    }
    struct TimeCase { const char* text; int hour, minute, second; const char* rest; };
    const TimeCase times[] = {
        {"09:05.30 tail", 9, 5, 30, "tail"},
        {"23:59", 23, 59, 0, ""},
        {"12", 99, 99, 99, "12"},  // no ':' leaves all three
    };
    for (const auto& c : times) {
        int hour = 99, minute = 99, second = 99;
        const char* rest = DateTimeC::ParseTime(&hour, &minute, &second, c.text);
        EXPECT_EQ((std::vector<int>{hour, minute, second}), (std::vector<int>{c.hour, c.minute, c.second})) << c.text;
        EXPECT_STREQ(rest, c.rest) << c.text;
    }
}
