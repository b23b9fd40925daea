#include "foundation/DateTimeC.h"

#include <gtest/gtest.h>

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
    EXPECT_TRUE(t.YearText().IsNull());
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
