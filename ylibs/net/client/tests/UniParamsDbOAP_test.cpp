// The remote back end against the test server, next to the SQLite back end
// on the very file the server serves.
#include "net/client/UniParamsDbOAP.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "OapPeerRoad.h"
#include "net/client/OapDBEnvironment.h"
#include "params/UniParamsDbSQLite.h"

namespace {

using namespace oappeer;
using Strings = std::vector<std::string>;
using paramstest::Values;

// The using declaration makes the inherited InsertParamValue public here, so that WriteFailures
// can hand it a set id and a value it built itself.
class TestOap : public UniParamsDbOAP {
public:
    using UniParamsDbC::InsertParamValue;
};

// Sorted because the two back ends are compared by which sets they know, not by the order in which
// they list them.
Strings SortedSetNames(UniParamsDbC& db) {
    Strings out = paramstest::SetNames(db);
    std::sort(out.begin(), out.end());
    return out;
}

// A definition as text, with its range and enumeration.
std::string Describe(const UniParamC& param) {
    // One string per definition lets a single EXPECT_EQ compare all its fields and print both
    // sides in full when one differs.
    std::string text = std::string(param.GetCodeName()) + " kind " + std::to_string(param.GetKind()) +
                       " attributes " + std::to_string(param.GetAttributes()) + " group " +
                       param.GetGroupCodeName() + " '" + param.GetDisplayName() + "' '" +
                       param.GetDescription() + "' range " + param.GetMinValue().GetText().CStr() + ".." +
                       param.GetMaxValue().GetText().CStr() + " enums";
    const UniParamEnumC* enums = nullptr;
    const int count = param.GetEnums(&enums);
    // The enumeration entries are added in the order GetEnums gives them, so a different order
    // counts as a difference too.
    for (int i = 0; i < count; ++i) text += std::string(" ") + enums[i].name.CStr() + "=" + enums[i].value.GetText().CStr();
    return text;
}

// Makes an SQL text literal for the checks beside the back end. A quote inside is doubled: it's
// becomes 'it''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    return quoted + "'";
}

// Gives each test its own server road, an environment on that road and a back end on the
// environment. The member order matters: members are destroyed in reverse, so db goes first, while
// the environment and the connection it was given still exist.
class OapBackEndTest : public ::testing::Test {
protected:
    // The configuration is needed when road is built, before SetUp runs, so a derived fixture
    // passes its own one through here.
    explicit OapBackEndTest(PeerConfigC config = {}) : road(config) {}

    // The order is fixed: Init takes the link and the two session words from a connected road, and
    // db needs the finished environment. Load is left to the tests, as some of them are about its
    // failure.
    void SetUp() override {
        ASSERT_TRUE(road.Connect());
        ASSERT_TRUE(environment.Init(road.Link(), road.word1, road.word2, false));
        db = std::make_unique<TestOap>();
        db->SetEnvironment(&environment);
    }

    // Reads a value by set and parameter name straight from the database, not through db. During
    // an open update it therefore still shows the old value, which the transaction tests rely on.
    std::string Stored(const std::string& set, const std::string& param) {
        return road.One("SELECT param_value FROM param_value v, parameter p, param_value_set s "
                        "WHERE v.param_id=p.param_id AND v.param_set_id=s.param_set_id AND p.param_code_name=" +
                        Quote(param) + " AND s.param_set_name=" + Quote(set));
    }

    PeerRoadC road;
    OapDBEnvironment environment;
    std::unique_ptr<TestOap> db;
};

// The SQLite back end opens the same file directly and serves as the reference: values,
// definitions and set names read over the network must equal what it reads.
TEST_F(OapBackEndTest, LoadGivesWhatTheSqliteBackEndGives) {
    ASSERT_TRUE(db->Load(0)) << db->GetErrorText().CStr();
    UniParamsDbSQLite sqlite;
    sqlite.SetConnectionInfo(road.Database().c_str(), "", "");
    ASSERT_TRUE(sqlite.Load(0)) << sqlite.GetErrorText().CStr();

    int params = 0;
    for (const char* set : {"GLOBAL", "SiteNorth", "SiteSouth"}) {
        EXPECT_EQ(Values(*db, set), Values(sqlite, set)) << set;
        // NextValue walks the list until it gives null. The list belongs to the caller and goes
        // back through FreeValueList after the loop.
        UniParamsDbC::ValueList* list = sqlite.GetSetValues(set);
        while (UniParamValueC* value = UniParamsDbC::NextValue(list)) {
            UniParamC expected;
            UniParamC remote;
            ASSERT_TRUE(sqlite.FindParam(value->GetName(), expected));
            ASSERT_TRUE(db->FindParam(value->GetName(), remote)) << value->GetName().CStr();
            EXPECT_EQ(Describe(remote), Describe(expected));
            ++params;
        }
        UniParamsDbC::FreeValueList(list);
    }
    // Guards against a comparison that passes because the lists were empty: at least six values
    // must have been compared over the three sets.
    EXPECT_GT(params, 5);
    EXPECT_EQ(SortedSetNames(*db), SortedSetNames(sqlite));
    EXPECT_TRUE(db->HasSet("SiteNorth"));
    EXPECT_FALSE(db->HasSet("Nowhere"));
    EXPECT_TRUE(db->Load(0)) << "once loaded";
}

// Two ways to have no usable API object: no environment at all, and an environment whose link is
// connected but was initialised with zero session words. Load must report both with the same open
// error.
TEST(UniParamsDbOAP, LoadNeedsAnEnvironmentAndAConnectedApi) {
    TestOap alone;
    EXPECT_FALSE(alone.Load(0));
    EXPECT_EQ(alone.LastError(), UERR_DB_OPEN_ERROR);
    EXPECT_STREQ(alone.GetErrorText().CStr(), "");

    PeerRoadC road;
    ASSERT_TRUE(road.Connect());
    OapDBEnvironment unauthenticated;
    ASSERT_TRUE(unauthenticated.Init(road.Link(), 0, 0, true));
    TestOap refused;
    refused.SetEnvironment(&unauthenticated);
    EXPECT_FALSE(refused.Load(0));
    EXPECT_EQ(refused.LastError(), UERR_DB_OPEN_ERROR);
    EXPECT_STREQ(refused.GetErrorText().CStr(), "");
}

// Quotes must survive in a value that is updated, in a set name and in a value that is inserted.
// Stored checks that the database holds the plain text, without a doubled quote left over from
// building the SQL.
TEST_F(OapBackEndTest, QuotedTextsRoundTrip) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_TRUE(db->SetParamValue("GLOBAL", "ServerName", "a'b")) << db->GetErrorText().CStr();
    EXPECT_EQ(Stored("GLOBAL", "ServerName"), "a'b");
    ASSERT_TRUE(db->AddSet("site'A"));
    EXPECT_TRUE(db->HasSet("site'A"));
    ASSERT_TRUE(db->AddParamValue("site'A", "ServerName", "it's")) << db->GetErrorText().CStr();
    EXPECT_EQ(Stored("site'A", "ServerName"), "it's");
    // The doubled quote is the SQL escape, so this looks for the plain text it's.
    EXPECT_EQ(road.One("SELECT value_index FROM param_value WHERE param_value='it''s'"), "");
    EXPECT_EQ(Values(*db, "site'A"), (Strings{"ServerName=it's"}));
}

TEST_F(OapBackEndTest, WriteFailures) {
    ASSERT_TRUE(db->Load(0));
    // Built by hand with a name that is not in the database, to reach the insert step with a
    // parameter it cannot resolve.
    UniParamValueC unknown("NoSuchParam", UNIPARAM_STRING, "x", nullptr, nullptr);
    EXPECT_FALSE(db->InsertParamValue(1, &unknown, "x"));
    EXPECT_EQ(db->LastError(), UERR_PARAM_DOES_NOT_EXIST) << "as on the other back ends";
    EXPECT_FALSE(db->SetParamValue("Nowhere", "ServerName", "x"));
    EXPECT_EQ(db->LastError(), UERR_SET_NOT_FOUND);
    EXPECT_FALSE(db->AddParamValue("GLOBAL", "ServerName", "twice")) << "one value per parameter and set";
    EXPECT_EQ(db->LastError(), UERR_DB_WRITE_ERROR);
    // SQLite words this error as "UNIQUE constraint failed", so finding the word shows that the
    // server's database text reaches the client and not just the code.
    EXPECT_NE(std::string(db->GetErrorText().CStr()).find("UNIQUE"), std::string::npos) << db->GetErrorText().CStr();
}

// Every failure leaves a code of its own: a failed read is no empty or
// missing set, and a later failure does not show an earlier code.
TEST_F(OapBackEndTest, FailuresLeaveTheirOwnCodes) {
    ASSERT_TRUE(db->Load(0));
    // With the table renamed, the set still exists but its values cannot be read. That separates a
    // read error from a missing set.
    ASSERT_EQ(road.Exec("ALTER TABLE param_value RENAME TO values_away"), "");
    EXPECT_EQ(db->GetSetValues("SiteNorth"), nullptr);
    EXPECT_EQ(db->LastError(), UERR_DB_GROUP_READ_ERROR);
    EXPECT_NE(std::string(db->GetErrorText().CStr()).find("param_value"), std::string::npos)
        << db->GetErrorText().CStr();
    // A write that ends with a read code: SetParamValue looks at the set's values before it
    // changes one, and that look fails here.
    EXPECT_FALSE(db->SetParamValue("SiteNorth", "LogLevel", "1"));
    EXPECT_EQ(db->LastError(), UERR_DB_GROUP_READ_ERROR);
    ASSERT_EQ(road.Exec("ALTER TABLE values_away RENAME TO param_value"), "");

    EXPECT_FALSE(db->HasSet("Nowhere"));
    EXPECT_EQ(db->LastError(), UERR_SET_NOT_FOUND) << "a set that is not there is no failed lookup";
    // Now the table of the sets themselves is away. The same cause gives two codes, a read error
    // for the lookup and a write error for the insert.
    ASSERT_EQ(road.Exec("ALTER TABLE param_value_set RENAME TO sets_away"), "");
    EXPECT_FALSE(db->HasSet("SiteNorth"));
    EXPECT_EQ(db->LastError(), UERR_DB_SETS_READ_ERROR);
    EXPECT_FALSE(db->AddSet("Extra"));
    EXPECT_EQ(db->LastError(), UERR_DB_WRITE_ERROR);
    ASSERT_EQ(road.Exec("ALTER TABLE sets_away RENAME TO param_value_set"), "");

    // Removes the stored ListenPort of GLOBAL behind the back end's back. SetParamValue changes
    // existing values and must report the missing one instead of inserting it.
    ASSERT_EQ(road.Exec("DELETE FROM param_value WHERE param_id=4 AND param_set_id=1"), "");
    EXPECT_FALSE(db->SetParamValue("GLOBAL", "ListenPort", "4911"));
    EXPECT_EQ(db->LastError(), UERR_PARAM_DOES_NOT_EXIST);
}

TEST_F(OapBackEndTest, DeletesAreCommitted) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_TRUE(db->DeleteParamValue("SiteNorth", "LogLevel")) << db->GetErrorText().CStr();
    EXPECT_EQ(Stored("SiteNorth", "LogLevel"), "<none>");
    ASSERT_TRUE(db->DeleteSet("SiteSouth")) << db->GetErrorText().CStr();
    EXPECT_EQ(road.One("SELECT count(*) FROM param_value_set WHERE param_set_name='SiteSouth'"), "0");
    // Deleting a set has to take its values along; 3 is the id of SiteSouth, whose row is already
    // gone and can no longer be joined by name.
    EXPECT_EQ(road.One("SELECT count(*) FROM param_value WHERE param_set_id=3"), "0");
    EXPECT_FALSE(db->DeleteSet("SiteSouth"));
    EXPECT_EQ(db->LastError(), UERR_SET_NOT_FOUND);
}

TEST_F(OapBackEndTest, FailedDeletesAreRolledBack) {
    ASSERT_TRUE(db->Load(0));
    // The trigger refuses deletes from param_value with the message 'kept'. ABORT undoes the
    // failing statement but leaves the transaction open, so the set's row comes back only if the
    // back end rolls back itself.
    ASSERT_EQ(road.Exec("CREATE TRIGGER keep BEFORE DELETE ON param_value BEGIN SELECT RAISE(ABORT, 'kept'); END;"),
              "");
    EXPECT_FALSE(db->DeleteSet("SiteNorth"));
    EXPECT_EQ(db->LastError(), UERR_DB_WRITE_ERROR);
    EXPECT_NE(std::string(db->GetErrorText().CStr()).find("kept"), std::string::npos) << db->GetErrorText().CStr();
    EXPECT_EQ(road.One("SELECT count(*) FROM param_value_set WHERE param_set_name='SiteNorth'"), "1")
        << "the set's row, deleted first, is back";
    // The single delete runs into the same trigger; the stored 3 must remain.
    EXPECT_FALSE(db->DeleteParamValue("SiteNorth", "LogLevel"));
    EXPECT_EQ(Stored("SiteNorth", "LogLevel"), "3");
    // Auto-commit is on again: a write is seen at once.
    EXPECT_TRUE(db->SetParamValue("SiteNorth", "LogLevel", "1"));
    EXPECT_EQ(Stored("SiteNorth", "LogLevel"), "1");
}

// Three kinds of write share one transaction. The value for New goes into a set that is itself not
// committed yet, so the writes must see each other while Stored still sees the old state.
TEST_F(OapBackEndTest, AnUpdateIsOneTransaction) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_TRUE(db->BeginUpdate());
    EXPECT_TRUE(db->SetParamValue("GLOBAL", "ServerName", "Updated"));
    EXPECT_TRUE(db->AddSet("New"));
    EXPECT_TRUE(db->AddParamValue("New", "ListenPort", "1234"));
    EXPECT_EQ(Stored("GLOBAL", "ServerName"), "Ordo Server") << "nothing is seen before the end";
    ASSERT_TRUE(db->EndUpdate()) << db->GetErrorText().CStr();
    EXPECT_EQ(Stored("GLOBAL", "ServerName"), "Updated");
    EXPECT_EQ(Stored("New", "ListenPort"), "1234");
}

// A busy timeout of 50 ms makes a blocked commit give up quickly instead of holding up the test.
// ShortBusy is static because it runs before the base fixture is built.
class OapBackEndShortBusyTest : public OapBackEndTest {
protected:
    static PeerConfigC ShortBusy() {
        PeerConfigC config;
        config.busyTimeoutMs = 50;
        return config;
    }
    OapBackEndShortBusyTest() : OapBackEndTest(ShortBusy()) {}
};

TEST_F(OapBackEndShortBusyTest, AFailedCommitIsReported) {
    ASSERT_TRUE(db->Load(0));
    ASSERT_TRUE(db->BeginUpdate());
    EXPECT_TRUE(db->SetParamValue("GLOBAL", "ListenPort", "4999"));
    // A reader in the middle of its own transaction keeps the commit from finishing.
    sqlite3* reader = nullptr;
    ASSERT_EQ(sqlite3_open_v2(road.Database().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // BEGIN alone takes no lock in SQLite. The SELECT takes the shared lock, and the open
    // transaction keeps it after the rows are read.
    ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM param_value;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_FALSE(db->EndUpdate());
    // Closing the reader ends its transaction and frees the lock. This must come before the next
    // write, which would otherwise be blocked as well.
    sqlite3_close(reader);
    EXPECT_EQ(db->LastError(), UERR_DB_WRITE_ERROR);
    EXPECT_GT(db->GetErrorText().Length(), 0);
    // The failed commit must leave the value from before BeginUpdate, not 4999.
    EXPECT_EQ(Stored("GLOBAL", "ListenPort"), "4900") << "rolled back";
    EXPECT_TRUE(db->SetParamValue("GLOBAL", "ListenPort", "4998")) << "auto-commit on again";
    EXPECT_EQ(Stored("GLOBAL", "ListenPort"), "4998");
}

TEST_F(OapBackEndTest, SetEnvironmentDropsTheApiObject) {
    ASSERT_TRUE(db->Load(0));
    // Setting the very same environment again is enough to drop the API object; the back end does
    // not compare it with the one it has.
    db->SetEnvironment(&environment);
    // A copy of the log as it stands now. Its size later marks where the calls of the second Load
    // begin: after 12 calls, the first new one is later[12].
    const std::vector<PeerCallC> calls = road.Server().Log().Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().object, 1);
    EXPECT_EQ(calls.back().method, 5) << "the old transaction is removed";
    EXPECT_FALSE(db->HasSet("SiteNorth")) << "no API object until the next Load";
    ASSERT_TRUE(db->Load(0));
    EXPECT_TRUE(db->HasSet("SiteNorth"));
    const std::vector<PeerCallC> later = road.Server().Log().Calls();
    ASSERT_GT(later.size(), calls.size());
    EXPECT_EQ(later[calls.size()].object, 1) << "a new transaction";
    EXPECT_EQ(later[calls.size()].method, 1);
    // Looks through the raw parameters of the new calls for param_range, a name from the query for
    // the definitions. Its absence shows that the second Load renews the connection but keeps the
    // definitions already read.
    for (size_t i = calls.size(); i < later.size(); ++i) {
        const std::string bytes(later[i].parameters.begin(), later[i].parameters.end());
        EXPECT_EQ(bytes.find("param_range"), std::string::npos) << "no second load";
    }
}

// A new Load on an environment that gives no API object fails as the first
// one does, and the reads after it fail with its code: none passes for a set
// that does not exist.
TEST_F(OapBackEndTest, AFailedNewLoadFailsTheReadsAfterIt) {
    ASSERT_TRUE(db->Load(0));
    // A second road with its own server, connected but not used with its session words, so that
    // Load fails while the fixture's road stays usable.
    PeerRoadC otherRoad;
    ASSERT_TRUE(otherRoad.Connect());
    OapDBEnvironment unauthenticated;
    ASSERT_TRUE(unauthenticated.Init(otherRoad.Link(), 0, 0, true));
    db->SetEnvironment(&unauthenticated);
    EXPECT_FALSE(db->Load(0));
    EXPECT_EQ(db->LastError(), UERR_DB_OPEN_ERROR);
    // Three different reads follow, and each must give the open error again. A "set not found"
    // here would let a caller take a broken connection for a missing set.
    EXPECT_EQ(db->GetSetValues("SiteNorth"), nullptr);
    EXPECT_EQ(db->LastError(), UERR_DB_OPEN_ERROR);
    EXPECT_FALSE(db->StreamSetValues("SiteNorth", [](const StringC&, const UniParamValueC&, const UniParamC*) {}));
    EXPECT_EQ(db->LastError(), UERR_DB_OPEN_ERROR);
    EXPECT_FALSE(db->HasSet("SiteNorth"));
    EXPECT_EQ(db->LastError(), UERR_DB_OPEN_ERROR);

    // Back to the fixture's environment: this shows that a failed Load can be followed by a good
    // one, and it takes db off the local environment before that goes out of scope.
    db->SetEnvironment(&environment);
    ASSERT_TRUE(db->Load(0)) << db->GetErrorText().CStr();
    EXPECT_EQ(Values(*db, "SiteNorth"), (Strings{"ServerName=Ordo North", "MaxSessions=250", "LogLevel=3"}));
}

// The server drops the connection after 20 rows, so Load has part of the definitions in hand when
// the link is lost.
class OapBackEndDropTest : public OapBackEndTest {
protected:
    static PeerConfigC DropAfterRows() {
        PeerConfigC config;
        config.oap.dropAfterRows = 20;  // within the parameter rows
        return config;
    }
    OapBackEndDropTest() : OapBackEndTest(DropAfterRows()) {}
};

// The rows read so far are no result: the load fails, promptly.
TEST_F(OapBackEndDropTest, ALostConnectionFailsTheLoad) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(db->Load(0));
    EXPECT_NE(db->LastError(), UERR_NONE);
    // The time limit tells a loss that is noticed from a wait that merely runs out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // GLOBAL exists in the database, yet after the failed load it must not be reported as present.
    EXPECT_FALSE(db->HasSet("GLOBAL"));
}

}  // namespace
