/*
 * Exercises FiltersDb on a database file built afresh for each test from the shipped SQL script.
 * Changes go through the class, while Raw and RunSql work on the file by its path, so a test can
 * see the stored rows or prepare states that the class itself would not create. Filters are
 * compared through Describe, which puts all their fields into one string.
 */
#include "storage/FiltersDb.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "StorageTestDb.h"

using namespace storagetest;

namespace {

std::unique_ptr<DateTimeC> Date(time_t t) {
    auto date = std::make_unique<DateTimeC>();
    date->SetTime(t);
    return date;
}

// The stored form of a filter as one text, to compare filters whole.
std::string Describe(const LogFilter& f) {
    // A null pattern shows as - and an empty one as '', so a criterion that is absent is not
    // mistaken for one that is empty.
    auto text = [](const std::unique_ptr<StringC>& p) { return p ? "'" + std::string(p->CStr()) + "'" : "-"; };
    auto date = [](const std::unique_ptr<DateTimeC>& d) { return d ? std::to_string(d->GetTime()) : "-"; };
    std::string out = text(f.remotePattern) + " " + text(f.localPattern) + " " + text(f.eventPattern) + " " +
                      date(f.addedBefore) + " " + date(f.addedAfter) + " " + std::to_string(f.notOlderThan) + " " +
                      std::to_string(f.appMask) + " " + std::to_string(f.modeMask) + " [";
    // The categories are listed in index order and not sorted, so a changed order fails the
    // comparison too.
    for (int i = f.eventTypes.NextUsed(-1); i >= 0; i = f.eventTypes.NextUsed(i)) {
        out += std::to_string(*f.eventTypes.Get(i)) + ",";
    }
    return out + "]";
}

// Keeps the order in which listFilters gives the names, so comparisons check the sorting as well.
std::vector<std::string> Names(FiltersDb& db) {
    PagedArrayC<StringC> list;
    EXPECT_TRUE(db.listFilters(list));
    std::vector<std::string> names;
    for (int i = list.NextUsed(-1); i >= 0; i = list.NextUsed(i)) names.push_back(list.At(i)->CStr());
    return names;
}

class FiltersDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty path means that the database could not be made; the fatal assertion keeps the
        // test body from running without it.
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(db.open(StringC(path.c_str()))) << db.lastError().CStr();
    }
    std::vector<std::string> Raw(const std::string& sql) { return Query(path, sql); }

    // The order of these members matters: path is built inside folder, and db, declared last, is
    // destroyed first, which closes the file before its folder goes.
    TempDir folder;
    std::string path = MakeDefaultDb(folder, "filtersdb.sql");
    FiltersDb db;
};

TEST_F(FiltersDbTest, ShippedDefaultFilterHasNoCriteria) {
    EXPECT_EQ(Names(db), std::vector<std::string>{"Default"});
    StringC name;
    ASSERT_TRUE(db.getDefaultFilterName(name));
    EXPECT_STREQ(name.CStr(), "Default");
    LogFilter filter;
    ASSERT_TRUE(db.getDefaultFilter(filter)) << db.lastError().CStr();
    // Five dashes stand for the three patterns and two dates that are not set; -1 is the age limit
    // of a filter without one, and both masks are 0.
    EXPECT_EQ(Describe(filter), "- - - - - -1 0 0 []");
    EXPECT_EQ(Raw("SELECT ver_maj, ver_min FROM SQLiteDbVersionT"), std::vector<std::string>{"1|0"});
}

TEST_F(FiltersDbTest, EveryFieldRoundTrips) {
    LogFilter filter;
    // The quote in the pattern, and the one in the filter's name below, would break a statement
    // that did not quote its values.
    filter.remotePattern = std::make_unique<StringC>("O'Brien");
    filter.localPattern = std::make_unique<StringC>("");
    // 4294967296 + 5 does not fit in 32 bits, so a narrowed column or conversion would bring back
    // 5. The negative date below lies before 1970 and checks the sign.
    filter.addedBefore = Date((time_t{1} << 32) + 5);
    filter.addedAfter = Date(-100);
    filter.notOlderThan = 7;
    filter.appMask = 5;
    filter.modeMask = 3;
    // Added out of order on purpose: the categories must come back as 4, 0, 2, neither sorted nor
    // without the 0.
    filter.addEventType(4);
    filter.addEventType(0);
    filter.addEventType(2);
    ASSERT_TRUE(db.addFilter(StringC("it's mine"), filter)) << db.lastError().CStr();
    const std::string stored = "'O'Brien' '' - 4294967301 -100 7 5 3 [4,0,2,]";
    LogFilter back;
    ASSERT_TRUE(db.getFilter(StringC("it's mine"), back));
    EXPECT_EQ(Describe(back), stored);
    // typeof shows how SQLite holds the values: as integers, not as texts that merely look the
    // same when read.
    EXPECT_EQ(Raw("SELECT typeof(added_before), typeof(not_older_than), filter_is_default FROM tel_filter "
                  "WHERE filter_name='it''s mine'"),
              std::vector<std::string>{"integer|integer|0"});
    EXPECT_EQ(Names(db), (std::vector<std::string>{"Default", "it's mine"}));

    LogFilter changed;
    changed.eventPattern = std::make_unique<StringC>("login");
    // The update sets only one pattern, so the fields stored before must return to null or 0
    // instead of keeping their old values.
    changed.notOlderThan = -1;
    ASSERT_TRUE(db.updateFilter(StringC("it's mine"), changed)) << db.lastError().CStr();
    // Read into the filter that still holds the old categories: none are kept.
    ASSERT_TRUE(db.getFilter(StringC("it's mine"), back));
    EXPECT_EQ(Describe(back), "- - 'login' - - -1 0 0 []");
}

TEST_F(FiltersDbTest, MissingAndDuplicateNamesGiveTheirMessages) {
    LogFilter filter;
    filter.localPattern = std::make_unique<StringC>("keep");
    EXPECT_FALSE(db.addFilter(StringC("Default"), filter));
    EXPECT_STREQ(db.lastError().CStr(), "Filter 'Default' already exists.");
    // The refused duplicate must not have added a second row beside the shipped one.
    EXPECT_EQ(Raw("SELECT count(*) FROM tel_filter"), std::vector<std::string>{"1"});

    EXPECT_FALSE(db.updateFilter(StringC("nope"), filter));
    EXPECT_STREQ(db.lastError().CStr(), "Filter 'nope' does not exists.");
    EXPECT_FALSE(db.setDefaultFilter(StringC("gone")));
    EXPECT_STREQ(db.lastError().CStr(), "Filter 'gone' does not exists.");
    EXPECT_FALSE(db.getFilter(StringC("nope"), filter));
    // The failed read must leave the caller's filter as it was, which the pattern set at the start
    // shows.
    EXPECT_STREQ(filter.localPattern->CStr(), "keep");
    // A missing filter gives -1 here, where SessionsDb::getSessionId gives 0.
    EXPECT_EQ(db.getFilterId(StringC("nope")), -1);
    EXPECT_FALSE(db.deleteFilter(StringC("nope")));
}

TEST_F(FiltersDbTest, ExactlyOneDefault) {
    ASSERT_TRUE(db.addFilter(StringC("A"), LogFilter()));
    ASSERT_TRUE(db.addFilter(StringC("B"), LogFilter()));
    ASSERT_TRUE(db.setDefaultFilter(StringC("A")));
    // The second call must take the flag from A as well as give it to B; the query below would
    // list both otherwise.
    ASSERT_TRUE(db.setDefaultFilter(StringC("B")));
    EXPECT_EQ(Raw("SELECT filter_name FROM tel_filter WHERE filter_is_default=1"), std::vector<std::string>{"B"});
    StringC name;
    ASSERT_TRUE(db.getDefaultFilterName(name));
    EXPECT_STREQ(name.CStr(), "B");

    // Clears the flag behind the class's back, to reach the state in which no filter is the
    // default.
    ASSERT_EQ(RunSql(path, "UPDATE tel_filter SET filter_is_default=0"), "");
    LogFilter filter;
    EXPECT_FALSE(db.getDefaultFilter(filter));
    EXPECT_STREQ(db.lastError().CStr(), "Default filter not found");
}

TEST_F(FiltersDbTest, DeleteRemovesTheRowAndItsCategories) {
    LogFilter filter;
    filter.addEventType(1);
    filter.addEventType(3);
    ASSERT_TRUE(db.addFilter(StringC("X"), filter));
    // The id is read before the delete, since afterwards the name no longer leads to it and
    // leftover categories could not be looked up.
    const int32_t id = db.getFilterId(StringC("X"));
    ASSERT_GT(id, 0);
    ASSERT_TRUE(db.deleteFilter(StringC("X")));
    EXPECT_EQ(Raw("SELECT count(*) FROM tel_filter WHERE filter_name='X'"), std::vector<std::string>{"0"});
    EXPECT_EQ(Raw("SELECT count(*) FROM tel_event_type WHERE tel_filter_id=" + std::to_string(id)),
              std::vector<std::string>{"0"});
}

// Forced with a trigger: a refused category rolls the whole change back.
TEST_F(FiltersDbTest, AFailingStatementLeavesNothing) {
    LogFilter old;
    old.addEventType(1);
    ASSERT_TRUE(db.addFilter(StringC("Old"), old));
    ASSERT_EQ(RunSql(path, "CREATE TRIGGER refuse BEFORE INSERT ON tel_event_type WHEN NEW.type = 5 "
                           "BEGIN SELECT RAISE(ABORT, 'forced failure'); END;"),
              "");
    LogFilter bad;
    bad.eventPattern = std::make_unique<StringC>("new");
    // Type 2 is accepted before the trigger refuses 5, so the failure comes after the filter row
    // and one category are already written. Only a rollback can remove those.
    bad.addEventType(2);
    bad.addEventType(5);
    EXPECT_FALSE(db.addFilter(StringC("New"), bad));
    // The message is the trigger's own, which shows that the rollback did not replace it.
    EXPECT_STREQ(db.lastError().CStr(), "forced failure");
    EXPECT_EQ(db.getFilterId(StringC("New")), -1);
    EXPECT_EQ(Raw("SELECT type FROM tel_event_type"), std::vector<std::string>{"1"});

    EXPECT_FALSE(db.updateFilter(StringC("Old"), bad));
    LogFilter back;
    ASSERT_TRUE(db.getFilter(StringC("Old"), back));
    // Neither the new pattern nor type 2 may remain, and the deleted type 1 must be back.
    EXPECT_EQ(Describe(back), "- - - - - -1 0 0 [1,]");
}

TEST_F(FiltersDbTest, UnusableNewIdIsAnInternalError) {
    // With only negative ids the next free one is negative too.
    ASSERT_EQ(RunSql(path, "DELETE FROM tel_filter; INSERT INTO tel_filter (id, filter_name) VALUES (-10, 'neg');"),
              "");
    EXPECT_FALSE(db.addFilter(StringC("X"), LogFilter()));
    EXPECT_STREQ(db.lastError().CStr(), "Adding failed. Internal error.");
    // The row was inserted before its id was found unusable, so finding only "neg" shows that it
    // was rolled back.
    EXPECT_EQ(Raw("SELECT filter_name FROM tel_filter"), std::vector<std::string>{"neg"});
}

TEST(FiltersDbNotOpen, EveryOperationFailsAndSaysWhy) {
    FiltersDb db;
    EXPECT_EQ(db.getFilterId(StringC("Default")), -1);
    EXPECT_FALSE(db.addFilter(StringC("A"), LogFilter()));
    EXPECT_STREQ(db.lastError().CStr(), "Database not set");

    TempDir folder;
    // The failed open leaves no connection behind, so the open of another file below is still
    // allowed.
    EXPECT_FALSE(db.open(StringC(folder.File("missing.db").c_str())));
    EXPECT_STRNE(db.lastError().CStr(), "Database not set");
    ASSERT_TRUE(db.open(StringC(MakeDefaultDb(folder, "filtersdb.sql").c_str())));
    EXPECT_FALSE(db.openDatabase()) << "already open";
    // The refused second open must not have disturbed the connection in use.
    EXPECT_GT(db.getFilterId(StringC("Default")), 0);
}

}  // namespace
