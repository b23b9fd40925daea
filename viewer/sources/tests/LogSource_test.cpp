#include "sources/LogSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "foundation/Trace.h"
#include "sources/WorkAside.h"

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
    void Fail(const StringC& text) { SetError(SourceError::Outside(text.CStr())); }
    using LogSource::AsideEnd;
    using LogSource::RunAside;

private:
    std::vector<int32_t> types_;
};

std::vector<int32_t> Walk(LogSource& source, bool more, const LogEntry* entry) {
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

// Waits until WorkAside's threads are back to the count given; false after 20 s.
bool ThreadsAsideReturnTo(int count) {
    for (int i = 0; i < 2000 && WorkAside::Running() != count; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return WorkAside::Running() == count;
}

// A one-shot gate that a thread waits at until another opens it.
class Gate {
public:
    void Open() { opened.set_value(); }
    void Pass() { passed.wait(); }

private:
    std::promise<void> opened;
    std::shared_future<void> passed = opened.get_future().share();
};

// Work that runs on after a stop (a query the driver has not yet given
// back) is cancelled from another thread until it is back, and never after;
// the caller is still asked at each check, so that it keeps taking input.
TEST(LogSource, AStoppedReadKeepsAskingUntilItsWorkIsBack) {
    ListSource source({});
    const int before = WorkAside::Running();
    std::atomic<int> asks{0};
    std::atomic<int> cancels{0};
    std::atomic<bool> cancelledHere{false};
    const std::thread::id caller = std::this_thread::get_id();
    source.setKeepReading([&] {
        ++asks;
        return false;
    });
    // Back once the caller has been asked after its stop, however late the checks come.
    const auto work = [&asks] {
        for (int i = 0; i < 400 && asks < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    const auto end = source.RunAside(work,
                                     [&] {
                                         ++cancels;
                                         if (std::this_thread::get_id() == caller) cancelledHere = true;
                                     });
    EXPECT_EQ(end, ListSource::AsideEnd::Stopped);
    EXPECT_TRUE(source.ReadStopped());
    EXPECT_GE(cancels, 1);
    EXPECT_FALSE(cancelledHere) << "a cancel that waits for its server would hold the caller";
    EXPECT_GE(asks, 2);  // once per check: the first stops, the others only ask
    const int cancelsWhenBack = cancels;
    EXPECT_TRUE(ThreadsAsideReturnTo(before));
    EXPECT_EQ(cancels, cancelsWhenBack);
}

// A work that its cancel does not bring back, and a cancel that does not
// return either (a server that answers neither): the read ends without them
// and they end by themselves once answered, each without waiting for the
// other, letting go of what they hold.
TEST(LogSource, WorkThatIsNotBackSoonAfterAStopIsLeftRunning) {
    ListSource source({});
    const int before = WorkAside::Running();
    source.setKeepReading([] { return false; });
    Gate answerWork;
    Gate answerCancel;
    auto held = std::make_shared<int>(0);
    std::atomic<int> cancels{0};
    const auto end = source.RunAside([&answerWork, held] { answerWork.Pass(); },
                                     [&answerCancel, &cancels, held] {
                                         ++cancels;
                                         answerCancel.Pass();
                                     });
    EXPECT_EQ(end, ListSource::AsideEnd::LeftRunning);
    EXPECT_EQ(WorkAside::Running(), before + 2);
    answerWork.Open();
    EXPECT_TRUE(ThreadsAsideReturnTo(before + 1)) << "the work waited for its cancel";
    answerCancel.Open();
    EXPECT_TRUE(ThreadsAsideReturnTo(before));
    EXPECT_EQ(held.use_count(), 1) << "the threads let go of what they held";
    EXPECT_EQ(cancels, 1);
}

TEST(LogSource, WalksWithAndWithoutAFilterCopy) {
    ListSource source({1, 2, 3, 1, 5});
    ASSERT_TRUE(source.Read());
    const LogEntry* entry = nullptr;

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
    const LogEntry* entry = reinterpret_cast<const LogEntry*>(1);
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
