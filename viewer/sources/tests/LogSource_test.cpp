#include "sources/LogSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/Trace.h"

namespace {

// A source that yields the entries it was given.
class ListSource : public LogSource {
public:
    explicit ListSource(std::vector<int32_t> types) : LogSource(1), types_(std::move(types)) {}
    bool Init() override { return true; }
    bool Read() override {
        ClearEntries();
        for (int32_t type : types_) {
            auto* e = new LogEntry;
            e->type = type;
            AppendEntry(e);
        }
        return true;
    }
    StringC name() const override { return "list"; }
    void Fail(const StringC& text) { SetError(text); }
    using LogSource::RunAside;

private:
    std::vector<int32_t> types_;
};

std::vector<int32_t> Walk(LogSource& source, bool more, LogEntry* entry) {
    std::vector<int32_t> types;
    for (; more; more = source.nextMatching(&entry)) types.push_back(entry->type);
    EXPECT_EQ(entry, nullptr);
    return types;
}

// A new read starts a set of its own: the last read's entries stay as they
// were for whoever holds them, and go with the last holder.
TEST(LogSource, ANewReadLeavesTheLastReadsEntriesToTheirHolders) {
    ListSource source({1, 2, 3});
    ASSERT_TRUE(source.Read());
    std::shared_ptr<const EntrySet> held = source.entrySet();
    ASSERT_TRUE(source.Read());
    EXPECT_NE(source.entrySet(), held);
    EXPECT_EQ(source.EntryCount(), 3);
    ASSERT_EQ(held->entries.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(held->entries.At(i)->type, i + 1);
    const std::weak_ptr<const EntrySet> last = held;
    held.reset();
    EXPECT_TRUE(last.expired());
}

// Work that runs on after a stop (a query the driver has not yet given
// back) is cancelled at each check, and the caller is still asked at each,
// so that it keeps taking input until the work is back.
TEST(LogSource, AStoppedReadKeepsAskingUntilItsWorkIsBack) {
    ListSource source({});
    int asks = 0;
    int cancels = 0;
    source.setKeepReading([&] {
        ++asks;
        return false;
    });
    const bool goesOn = source.RunAside([] { std::this_thread::sleep_for(std::chrono::milliseconds(600)); },
                                        [&] { ++cancels; });
    EXPECT_FALSE(goesOn);
    EXPECT_TRUE(source.ReadStopped());
    EXPECT_GE(cancels, 2);
    EXPECT_GE(asks, cancels);  // once per check: the first stops, the others only ask
}

TEST(LogSource, WalksWithAndWithoutAFilterCopy) {
    ListSource source({1, 2, 3, 1, 5});
    ASSERT_TRUE(source.Read());
    LogEntry* entry = nullptr;

    auto filter = std::make_unique<EntryFilter>();
    filter->addEventType(1);
    bool more = source.firstMatching(&entry, filter.get());
    filter.reset();  // the source keeps its own copy
    EXPECT_EQ(Walk(source, more, entry), (std::vector<int32_t>{1, 1}));

    more = source.first(&entry);  // drops the filter copy
    EXPECT_EQ(Walk(source, more, entry), (std::vector<int32_t>{1, 2, 3, 1, 5}));
    more = source.firstMatching(&entry, nullptr);
    EXPECT_EQ(Walk(source, more, entry), (std::vector<int32_t>{1, 2, 3, 1, 5}));

    EntryFilter none;
    none.addEventType(4);
    EXPECT_FALSE(source.firstMatching(&entry, &none));
    EXPECT_FALSE(source.nextMatching(&entry));  // an ended walk stays ended
}

TEST(LogSource, AnEmptySourceHasNoFirstEntry) {
    ListSource source({});
    ASSERT_TRUE(source.Read());
    LogEntry* entry = reinterpret_cast<LogEntry*>(1);
    EXPECT_FALSE(source.first(&entry));
    EXPECT_EQ(entry, nullptr);
    EntryFilter filter;
    EXPECT_FALSE(source.firstMatching(&entry, &filter));
}

TEST(LogSource, FindEventTakesTheExactBytes) {
    ListSource source({});
    const EventDef* a = nullptr;
    const EventDef* b = nullptr;
    const EventDef* c = nullptr;
    ASSERT_TRUE(source.findEvent("HCON+", &a));
    ASSERT_TRUE(source.findEvent("START HOST", &b));
    ASSERT_TRUE(source.findEvent("HCON     +", &c));
    EXPECT_TRUE(a != b && b != c && a != c);
    EXPECT_STREQ(a->englishText, c->englishText);
    EXPECT_STREQ(a->germanText, b->germanText);
    const EventDef* none = nullptr;
    EXPECT_FALSE(source.findEvent("hcon+", &none));
    EXPECT_FALSE(source.findEvent("HCON+ ", &none));
    EXPECT_EQ(none, nullptr);
    for (const EventDef* row = EventDefTable; row->englishText; ++row) {
        const EventDef* found = nullptr;
        ASSERT_TRUE(source.findEvent(row->code, &found)) << row->code;
        EXPECT_EQ(found, row);
    }
}

TEST(LogSource, TextAndApplicationByRow) {
    ListSource source({});
    const EventDef* row = nullptr;
    ASSERT_TRUE(source.findEvent("HSES+", &row));
    EXPECT_STREQ(LogSource::EventText(*row, LANGUAGE_CODE), "HSES+");
    EXPECT_STREQ(LogSource::EventText(*row, LANGUAGE_GERMAN), "Beginn der Kommunikation. Guest: %1");
    EXPECT_STREQ(LogSource::EventText(*row, 7), "Session started. Guest: %1.");
    struct {
        char first;
        int32_t app;
    } letters[] = {{'H', 1}, {'G', 4}, {'*', 2}, {'C', 0}, {'S', 0}, {'h', 0}, {'\0', 0}};
    for (auto l : letters) EXPECT_EQ(LogSource::AppTypeOf(l.first), l.app) << l.first;
}

TEST(LogSource, PlaceholdersAreFilledEveryOneAndNothingElse) {
    struct {
        const char* text;
        const char* value;
        const char* out;
    } cases[] = {
        {"Guest: %1.", "g", "Guest: g."},
        {"%1 and %1", "x", "x and x"},
        {"no placeholder", "x", "no placeholder"},
        {"%12 stays", "x", "%12 stays"},
        {"%1", "%1 $1", "%1 $1"},  // an inserted text is not scanned again
        {"end %1", "", "end "},
    };
    for (auto c : cases) {
        const std::vector<std::string_view> parts = LogSource::PlaceholderParts(c.text);
        std::string joined(parts[0]);  // the parts with the value between each two: the same text
        for (size_t i = 1; i < parts.size(); ++i) joined += c.value + std::string(parts[i]);
        EXPECT_EQ(joined, c.out) << c.text;
    }
}

// Each error is a trace line of its own, a very long one too.
TEST(LogSource, AnErrorIsTracedAsALineOfItsOwn) {
    std::vector<std::string> lines;
    SetTraceWriter([&](std::string_view line) { lines.emplace_back(line); });
    SetDebugLevelMask(1, TRACE_MASK_DEFAULT);
    DebugStreamC::Enable(1);
    ListSource source({});
    source.Fail("Not a regular file");
    source.Fail(StringC(std::string(10000, 'x').c_str()));
    DebugStreamC::Enable(0);
    SetDebugLevelMask(0, TRACE_MASK_DEFAULT);
    SetTraceWriter({});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ERROR:Not a regular file\n");
    EXPECT_EQ(lines[1].rfind("ERROR:xxx", 0), 0u);
    EXPECT_EQ(lines[1].back(), '\n');
    EXPECT_EQ(source.lastError().Length(), 10000);
}

}  // namespace
