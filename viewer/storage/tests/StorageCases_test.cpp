// One table of cases run against both storages: the same sources, the same
// filters, the same expected entries.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ListSource.h"
#include "sources/EntryFilter.h"
#include "storage/MemoryStorage.h"
#include "storage/SQLiteStorage.h"

namespace {

// Runs the same rows and filters through MemoryStorage and SQLiteStorage and compares what each
// hands out. Rows go into ListSource objects, Registered initialises a storage and registers those
// sources with it, and ReadAll walks one query into "S<i>:<arg>" strings. Comparing whole vectors
// checks the choice of entries and their order at once. The table cases are run by index; the
// tests after them cover repeated queries, field round trips, empty sources and the wildcard
// difference.
enum class Kind { Memory, SQLite };

std::string KindName(Kind kind) { return kind == Kind::Memory ? "Memory" : "SQLite"; }

std::unique_ptr<EntryStorage> MakeStorage(Kind kind) {
    if (kind == Kind::Memory) return std::make_unique<MemoryStorage>();
    return std::make_unique<SQLiteStorage>();
}

constexpr time_t k2038 = 2147483647;  // the last second a signed 32-bit time holds

// The bound is exclusive: with 2147483647 a row at that second drops out and one at 2147483648
// stays. Cases that never call this leave the pointer as the filter's constructor made it.
void SetLower(EntryFilter& f, time_t t) {
    f.lowerTime = std::make_unique<DateTimeC>();
    f.lowerTime->SetTime(t);
}

// Exclusive like the lower bound, and it must keep its full width: (1 << 32) + 5 cut to 32 bits
// would be 5, and the row at 2147483648 would be lost.
void SetUpper(EntryFilter& f, time_t t) {
    f.upperTime = std::make_unique<DateTimeC>();
    f.upperTime->SetTime(t);
}

// A row's braces follow the order time, arg, local, remote, event, application, mode, type, and
// trailing values may be left out. Give each row of a source its own arg, since that is what tells
// rows apart in the expected list.
struct StorageCase {
    const char* name;
    std::vector<std::vector<EntryRow>> sources;  // source i is named "S<i>"
    // Applied to a new EntryFilter on each run, so no case sees the patterns or bounds of another.
    std::function<void(EntryFilter&)> filter;
    std::vector<std::string> expected;  // "S<i>:<arg>" in the order handed out
};

const std::vector<StorageCase>& Cases() {
    // Built on the first call and kept, so references into it and indices taken from its size stay
    // valid. In the first case S0 holds 10 and 20, S1 holds 10 and 15: the tie at 10 goes to S0,
    // registered first, which gives a, c, d, b.
    static const std::vector<StorageCase> cases = {
        {"MergeByTimeTiesInRegistrationOrder",
         {{{10, "a"}, {20, "b"}}, {{10, "c"}, {15, "d"}}},
         [](EntryFilter&) {},
         {"S0:a", "S1:c", "S1:d", "S0:b"}},
        {"TiesWithinASourceKeepItsOrder",
         {{{5, "a"}, {5, "b"}}, {{5, "c"}}, {{1, "d"}, {5, "e"}}},
         [](EntryFilter&) {},
         {"S2:d", "S0:a", "S0:b", "S1:c", "S2:e"}},
        {"SourceWithoutMatchesTakesNoPart",
         {{{1, "a", "x"}, {3, "b", "x"}}, {{2, "c", "y"}}},
         [](EntryFilter& f) { f.localPattern = std::make_unique<StringC>("x"); },
         {"S0:a", "S0:b"}},
        {"LocalPatternFoldsAsciiAndSkipsEmptyFields",
         {{{1, "a", "Host-Alpha"}, {2, "b", ""}, {3, "c", "HOST-ALPHA"}, {4, "d", "beta"}}},
         [](EntryFilter& f) { f.localPattern = std::make_unique<StringC>("alpha"); },
         {"S0:a", "S0:c"}},
        {"NonAsciiLettersAreNotFolded",
         {{{1, "a", "\xC3\x84lpha"}, {2, "b", "\xC3\xA4lpha"}}},
         [](EntryFilter& f) { f.localPattern = std::make_unique<StringC>("\xC3\xA4LPHA"); },
         {"S0:b"}},
        {"EmptyPatternPassesEveryNonEmptyField",
         {{{1, "a", "", "guest"}, {2, "b", "", ""}, {3, "c", "", "x"}}},
         [](EntryFilter& f) { f.remotePattern = std::make_unique<StringC>(""); },
         {"S0:a", "S0:c"}},
        {"RemoteAndEventPatternsTogether",
         {{{1, "a", "", "guest1", "Login ok"}, {2, "b", "", "guest2", "Logout"}, {3, "c", "", "host", "login"}},
          {{4, "d", "", "O'Guest", "LOGIN failed"}}},
         [](EntryFilter& f) {
             // Both patterns must match: b fails on "Logout", c on "host", while "O'Guest" with
             // "LOGIN failed" passes, as matching ignores ASCII case and finds the text anywhere
             // in the field.
             f.remotePattern = std::make_unique<StringC>("GUEST");
             f.eventPattern = std::make_unique<StringC>("login");
         },
         {"S0:a", "S1:d"}},
        {"QuoteInPatternIsPlainText",
         {{{1, "a", "", "O'Brien"}, {2, "b", "", "OBrien"}}},
         [](EntryFilter& f) { f.remotePattern = std::make_unique<StringC>("o'b"); },
         {"S0:a"}},
        {"Categories",
         {{{1, "a", "", "", "", 0, 0, 0}, {2, "b", "", "", "", 0, 0, 1}, {3, "c", "", "", "", 0, 0, 3},
           {4, "d", "", "", "", 0, 0, -1}, {5, "e", "", "", "", 0, 0, 5}}},
         [](EntryFilter& f) {
             // An entry passes if its type is one of those added. Adding 3 before 1 must not
             // matter: b (type 1) still comes before c (type 3), by time.
             f.addEventType(3);
             f.addEventType(1);
         },
         {"S0:b", "S0:c"}},
        {"ApplicationAndModeMasks",
         {{{1, "a", "", "", "", 1, 1}, {2, "b", "", "", "", 4, 2}, {3, "c", "", "", "", 4, 1},
           {4, "d", "", "", "", 6, 3}}},
         [](EntryFilter& f) {
             // Masks are compared bit by bit and both must hit: d passes with 6 & 4 = 4 and 3 & 2
             // = 2, while c fails because 1 & 2 = 0.
             f.appMask = 4;
             f.modeMask = 2;
         },
         {"S0:b", "S0:d"}},
        {"TimeBoundsAreStrict",
         {{{10, "a"}, {20, "b"}, {30, "c"}}, {{11, "d"}, {29, "e"}}},
         [](EntryFilter& f) {
             // The rows at exactly 10 and 30 drop out, while 11 and 29 stay, with S0's 20 merged
             // between them.
             SetLower(f, 10);
             SetUpper(f, 30);
         },
         {"S1:d", "S0:b", "S1:e"}},
        {"TimesAfter2038",
         {{{k2038, "a"}, {k2038 + 1, "b"}, {4102444800, "c"}}, {{k2038 + 2, "d"}, {(time_t{1} << 32) + 5, "e"}}},
         [](EntryFilter& f) { SetLower(f, k2038); },
         {"S0:b", "S1:d", "S0:c", "S1:e"}},
        {"UpperBoundAfter2038",
         {{{k2038 + 1, "a"}, {(time_t{1} << 32) + 5, "b"}}},
         [](EntryFilter& f) { SetUpper(f, (time_t{1} << 32) + 5); },
         {"S0:a"}},
        {"NegativeAndZeroTimesComeFirst",
         {{{0, "a"}, {7, "b"}}, {{-1, "c"}, {3, "d"}}},
         [](EntryFilter&) {},
         {"S1:c", "S0:a", "S1:d", "S0:b"}},
    };
    return cases;
}

// "S<i>:<arg>" of every entry a query hands out.
std::vector<std::string> ReadAll(EntryStorage& storage, const EntryFilter& filter) {
    std::vector<std::string> out;
    StringC name;
    // The query itself hands out the first entry, so next is called only after that one is used.
    // Both calls put the name of the entry's source into name, and the texts are copied before the
    // walk moves on.
    for (const LogEntry* entry = storage.query(filter, name); entry != nullptr; entry = storage.next(name)) {
        out.push_back(std::string(name.CStr()) + ":" + entry->arg.CStr());
    }
    return out;
}

// The storage with its sources registered; the sources outlive it.
struct Registered {
    Registered(Kind kind, const std::vector<std::vector<EntryRow>>& rows) : storage(MakeStorage(kind)) {
        for (size_t i = 0; i < rows.size(); ++i) {
            // The name has to follow the index, because the expected strings are written as "S0",
            // "S1" and so on.
            sources.push_back(std::make_unique<ListSource>("S" + std::to_string(i)));
            for (const EntryRow& row : rows[i]) sources.back()->add(row);
        }
        ok = storage->init();
        // After the first failure the short circuit registers no further source, so a test that
        // prints lastError is not looking at a later registration.
        for (auto& source : sources) ok = ok && storage->RegisterSource(source.get());
    }
    // Must stay declared before storage: members are destroyed in reverse order, so the storage
    // goes first, while the raw pointers it was given still point to live sources.
    std::vector<std::unique_ptr<ListSource>> sources;
    std::unique_ptr<EntryStorage> storage;
    bool ok = false;
};

// The parameter is a storage kind and an index into Cases().
class StorageCases : public ::testing::TestWithParam<std::tuple<Kind, size_t>> {};

TEST_P(StorageCases, HandsOutTheExpectedEntries) {
    const auto [kind, index] = GetParam();
    const StorageCase& c = Cases()[index];
    Registered set(kind, c.sources);
    ASSERT_TRUE(set.ok) << set.storage->lastError().CStr();
    EntryFilter filter;
    c.filter(filter);
    EXPECT_EQ(ReadAll(*set.storage, filter), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, StorageCases,
                         ::testing::Combine(::testing::Values(Kind::Memory, Kind::SQLite),
                                            ::testing::Range(size_t{0}, Cases().size())),
                         [](const auto& info) {
                             // Gives names such as "SQLite_Categories". GoogleTest wants them
                             // unique and made of letters, digits and underscores, which binds the
                             // names in the table too.
                             return KindName(std::get<0>(info.param)) + "_" + Cases()[std::get<1>(info.param)].name;
                         });

class EachStorage : public ::testing::TestWithParam<Kind> {};

TEST_P(EachStorage, NewFilterNeedsNoNewRegistration) {
    Registered set(GetParam(), {{{1, "a", "h1"}, {3, "b", "h2"}}, {{2, "c", "h1"}, {4, "d", "h2"}}});
    ASSERT_TRUE(set.ok);
    EntryFilter first;
    first.localPattern = std::make_unique<StringC>("h1");
    EntryFilter second;
    second.localPattern = std::make_unique<StringC>("h2");
    EXPECT_EQ(ReadAll(*set.storage, first), (std::vector<std::string>{"S0:a", "S1:c"}));
    EXPECT_EQ(ReadAll(*set.storage, second), (std::vector<std::string>{"S0:b", "S1:d"}));

    // A query in the middle of a walk starts over.
    StringC name;
    // Leaves a walk open after its first entry, b. The following query must begin again at a
    // rather than continue with d.
    ASSERT_NE(set.storage->query(second, name), nullptr);
    EXPECT_EQ(ReadAll(*set.storage, EntryFilter()), (std::vector<std::string>{"S0:a", "S1:c", "S0:b", "S1:d"}));
    // ReadAll has already reached the end, and asking once more still gives null.
    EXPECT_EQ(set.storage->next(name), nullptr);
}

TEST_P(EachStorage, EveryFieldComesBackAsStored) {
    // Needs a name of its own: the row keeps only the pointer from c_str(), which a temporary
    // string would leave dangling.
    const std::string longEvent(600, 'e');
    // The time cut to 32 bits would come back as 7. The arg holds quotes and placeholder-like
    // marks that have to return as plain text, and 4, 3 and 5 differ so that swapped columns show
    // up.
    const EntryRow row{(time_t{1} << 33) + 7, "it's $2 %Q %1 \"x\"", "h\xC3\xB6st", "", longEvent.c_str(), 4, 3, 5};
    Registered set(GetParam(), {{row}});
    ASSERT_TRUE(set.ok);
    StringC name;
    const LogEntry* entry = set.storage->query(EntryFilter(), name);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(name.CStr(), "S0");
    EXPECT_EQ(entry->time.GetTime(), row.time);
    EXPECT_STREQ(entry->arg.CStr(), row.arg);
    EXPECT_STREQ(entry->local_addr.CStr(), row.local);
    EXPECT_STREQ(entry->remote_addr.CStr(), "");
    EXPECT_STREQ(entry->event.CStr(), row.event);
    EXPECT_EQ(entry->app_type, 4);
    EXPECT_EQ(entry->mode_type, 3);
    EXPECT_EQ(entry->type, 5);
    EXPECT_EQ(set.storage->next(name), nullptr);
}

TEST_P(EachStorage, NoSourcesGiveNoEntries) {
    Registered set(GetParam(), {{}, {}});
    ASSERT_TRUE(set.ok);
    StringC name;
    EXPECT_EQ(set.storage->query(EntryFilter(), name), nullptr);
    EXPECT_EQ(set.storage->next(name), nullptr);
    // An empty result is not an error, so the null from query must leave no message behind.
    EXPECT_STREQ(set.storage->lastError().CStr(), "");
}

INSTANTIATE_TEST_SUITE_P(Both, EachStorage, ::testing::Values(Kind::Memory, Kind::SQLite),
                         [](const auto& info) { return KindName(info.param); });

// The one documented difference: SQL's LIKE takes '_' and '%' as wildcards.
TEST(StorageDifference, LikeWildcardsMatchOnlyInSQLite) {
    const std::vector<std::vector<EntryRow>> rows = {
        {{1, "a", "abc"}, {2, "b", "a_c"}, {3, "c", "50"}, {4, "d", "5%"}}};
    // In LIKE '_' stands for any one character and '%' for any run, so "a_c" also finds "abc" and
    // "5%" also finds "50" in SQLite; the memory storage finds only the literal text.
    struct {
        const char* pattern;
        std::vector<std::string> memory;
        std::vector<std::string> sqlite;
    } const cases[] = {
        {"a_c", {"S0:b"}, {"S0:a", "S0:b"}},
        {"5%", {"S0:d"}, {"S0:c", "S0:d"}},
    };
    for (const auto& c : cases) {
        EntryFilter filter;
        filter.localPattern = std::make_unique<StringC>(c.pattern);
        Registered memory(Kind::Memory, rows);
        Registered sqlite(Kind::SQLite, rows);
        EXPECT_EQ(ReadAll(*memory.storage, filter), c.memory) << c.pattern;
        EXPECT_EQ(ReadAll(*sqlite.storage, filter), c.sqlite) << c.pattern;
    }
}

}  // namespace
