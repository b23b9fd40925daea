/*
 * Checks how a filter turns its date settings into the bounds lowerTime and upperTime, and what
 * assign() carries from one filter to another. The current time is passed in as a number, so no
 * case depends on the clock. Bounds are compared as optional seconds, which lets one table hold
 * both set and unset ones.
 */
#include "storage/LogFilter.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr time_t kDay = 86400;
constexpr time_t kD = 1700000000;  // the day the filter's "added after" names

std::unique_ptr<DateTimeC> Date(time_t t) {
    auto date = std::make_unique<DateTimeC>();
    date->SetTime(t);
    return date;
}

// A null date becomes nullopt, which keeps "no bound" apart from a bound at time 0.
std::optional<time_t> ValueOf(const std::unique_ptr<DateTimeC>& date) {
    return date ? std::optional<time_t>(date->GetTime()) : std::nullopt;
}

TEST(LogFilter, ApplyDatesTakesTheLaterLowerBound) {
    // In the first row the limit of 7 days before kD + 8 days gives kD + 1 day, later than
    // addedAfter, so the cut-off wins. In the second it gives kD - 4 days, so addedAfter wins.
    struct {
        const char* name;
        // lowerBefore is the lowerTime already set when applyDates() runs.
        std::optional<time_t> addedAfter, addedBefore, lowerBefore;
        int32_t notOlderThan;
        time_t now;
        std::optional<time_t> lower, upper;
    } const cases[] = {
        {"cut-off later than added-after", kD, {}, {}, 7, kD + 8 * kDay, kD + kDay, {}},
        {"added-after later than cut-off", kD, {}, {}, 7, kD + 3 * kDay, kD, {}},
        {"no added-after: the cut-off", {}, {}, {}, 2, kD, kD - 2 * kDay, {}},
        {"a set bound later than the cut-off stays", {}, {}, kD, 2, kD, kD, {}},
        {"a set bound earlier than the cut-off moves", {}, {}, kD - 9 * kDay, 2, kD, kD - 2 * kDay, {}},
        {"-1: only the dates", kD, kD + 5, {}, -1, kD + 100 * kDay, kD, kD + 5},
        {"0: only the dates", {}, kD + 5, {}, 0, kD, {}, kD + 5},
        {"no dates, no limit: nothing", {}, {}, {}, -1, kD, {}, {}},
        {"a set bound without its date stays", {}, {}, kD - 50, -1, kD, kD - 50, {}},
    };
    for (const auto& c : cases) {
        // A new filter for each row, because applyDates() takes an existing lowerTime into
        // account.
        LogFilter filter;
        if (c.addedAfter) filter.addedAfter = Date(*c.addedAfter);
        if (c.addedBefore) filter.addedBefore = Date(*c.addedBefore);
        if (c.lowerBefore) filter.lowerTime = Date(*c.lowerBefore);
        filter.notOlderThan = c.notOlderThan;
        filter.applyDates(c.now);
        EXPECT_EQ(ValueOf(filter.lowerTime), c.lower) << c.name;
        EXPECT_EQ(ValueOf(filter.upperTime), c.upper) << c.name;
    }
}

TEST(LogFilter, AssignCopiesCriteriaAndDatesButNotTheDayLimit) {
    LogFilter source;
    source.localPattern = std::make_unique<StringC>("host");
    source.addEventType(2);
    source.addedAfter = Date(kD);
    source.notOlderThan = 3;
    LogFilter target;
    // The source has no such date, so assign() must clear this one and not merge the two filters.
    target.addedBefore = Date(kD + 1);
    target.assign(source);
    EXPECT_STREQ(target.localPattern->CStr(), "host");
    EXPECT_EQ(target.eventTypes.Count(), 1);
    EXPECT_EQ(ValueOf(target.addedAfter), kD);
    EXPECT_EQ(target.addedBefore, nullptr);
    EXPECT_EQ(target.notOlderThan, -1);

    // The copy is the target's own.
    source.addedAfter->SetTime(kD + 9);
    EXPECT_EQ(ValueOf(target.addedAfter), kD);
}

}  // namespace
