/*
 * Checks which entries an EntryFilter lets through. Three fixed entries run against a table of
 * filters with one kind of criterion each, and further tests pin the case folding of the patterns
 * and the resetting of a filter.
 */
#include "sources/EntryFilter.h"

#include <gtest/gtest.h>

#include <functional>

#include "sources/LogEntry.h"

namespace {

LogEntry Entry(const char* local, const char* remote, const char* event, time_t time, int32_t app, int32_t mode,
               int32_t type) {
    LogEntry e;
    e.local_addr = local;
    e.remote_addr = remote;
    e.event = event;
    e.time.SetValue(time);
    e.app_type = app;
    e.mode_type = mode;
    e.type = type;
    return e;
}

DateTimeC At(time_t t) {
    DateTimeC d;
    d.SetValue(t);
    return d;
}

TEST(EntryFilter, MatchTestsEachCriterionInTurn) {
    // The values are chosen to part the three: times 100, 200 and 300, application bits 1, 2 and
    // 4, modes 1, 1 and 2, categories 1, 3 and 0. App mask 5 is 4 + 1, so it lets host1 and guest
    // through and stops myHost. A bound equal to an entry's time excludes that entry.
    const LogEntry host1 = Entry("HOST1", "guest", "Session started", 100, 1, 1, 1);
    const LogEntry myHost = Entry("myHost", "", "Host started.", 200, 2, 1, 3);
    const LogEntry guest = Entry("", "x", "Call Host", 300, 4, 2, 0);
    const DateTimeC t100 = At(100), t200 = At(200), t300 = At(300);

    struct Case {
        const char* name;
        std::function<void(EntryFilter&)> set;
        bool host1, myHost, guest;
    } cases[] = {
        {"no criteria", [](EntryFilter&) {}, true, true, true},
        {"local pattern folds case", [](EntryFilter& f) { f.localPattern = std::make_unique<StringC>("host"); },
         true, true, false},
        {"empty remote pattern needs a remote", [](EntryFilter& f) { f.remotePattern = std::make_unique<StringC>(""); },
         true, false, true},
        {"event pattern on the text", [](EntryFilter& f) { f.eventPattern = std::make_unique<StringC>("STARTED"); },
         true, true, false},
        {"lower bound is strict", [&](EntryFilter& f) { f.lowerTime = std::make_unique<DateTimeC>(t100); }, false,
         true, true},
        {"upper bound is strict", [&](EntryFilter& f) { f.upperTime = std::make_unique<DateTimeC>(t300); }, true,
         true, false},
        {"both bounds", [&](EntryFilter& f) {
             f.lowerTime = std::make_unique<DateTimeC>(t100);
             f.upperTime = std::make_unique<DateTimeC>(t300);
         }, false, true, false},
        {"app mask 5", [](EntryFilter& f) { f.appMask = 5; }, true, false, true},
        {"negative app mask passes all", [](EntryFilter& f) { f.appMask = -1; }, true, true, true},
        {"mode mask", [](EntryFilter& f) { f.modeMask = 2; }, false, false, true},
        {"categories 1 and 3", [](EntryFilter& f) {
             f.addEventType(1);
             f.addEventType(3);
         }, true, true, false},
    };
    (void)t200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryFilter filter;
        c.set(filter);
        EXPECT_EQ(EntryFilter::match(host1, &filter), c.host1);
        EXPECT_EQ(EntryFilter::match(myHost, &filter), c.myHost);
        EXPECT_EQ(EntryFilter::match(guest, &filter), c.guest);
        EntryFilter copy;
        copy.assign(filter);  // a deep copy decides alike
        EXPECT_EQ(EntryFilter::match(host1, &copy), c.host1);
        EXPECT_EQ(EntryFilter::match(guest, &copy), c.guest);
    }
    EXPECT_TRUE(EntryFilter::match(guest, nullptr));
}

// Ü and ü differ in their second UTF-8 byte, which folding leaves alone, so MÜLLER does not
// contain müller. An empty text contains nothing, not even an empty pattern; that is why the empty
// remote pattern above stops myHost.
TEST(EntryFilter, FoldingTouchesAsciiLettersOnly) {
    EXPECT_TRUE(EntryFilter::containsFolded("Müller", "MüLLER"));
    EXPECT_FALSE(EntryFilter::containsFolded("MÜLLER", "müller"));
    EXPECT_FALSE(EntryFilter::containsFolded("", ""));
    EXPECT_TRUE(EntryFilter::containsFolded("a", ""));
}

TEST(EntryFilter, ClearDropsEveryCriterion) {
    const DateTimeC t = At(5);
    EntryFilter filter("r", "l", "e", &t, &t, 1, 1);
    filter.addEventType(2);
    filter.clear();
    // The entry would fail each criterion set above: its texts are empty, its time equals both
    // strict bounds, its application and mode are 0 and its category is 4, not 2. It passes only
    // if clear dropped them all.
    EXPECT_TRUE(EntryFilter::match(Entry("", "", "", 5, 0, 0, 4), &filter));
    EXPECT_EQ(filter.eventTypes.Count(), 0);
}

}  // namespace
