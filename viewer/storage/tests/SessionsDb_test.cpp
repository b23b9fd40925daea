/*
 * Runs the session store on a real database file and reads its tables directly to see what ends up
 * on disk. A session is a name with three lists of sources, for files, event logs and ODBC, each
 * in a table of its own. Passwords inside ODBC URIs are sealed when a session is saved and opened
 * when it is read, with a key file under XDG_CONFIG_HOME. The tests save, read, change and delete
 * sessions, and also spoil keys, force failing inserts and lock the file.
 */
#include "storage/SessionsDb.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "StorageTestDb.h"
#include "foundation/Trace.h"

using namespace storagetest;

namespace {

// Every password of these tests begins with "s3cr", which no stored text or trace line may show.
constexpr char kOdbcUri[] = "odbc://TavoDSN?user=admin&pass=s3cr%26t'pw";

std::vector<std::string> Texts(const PagedArrayC<StringC>& list) {
    std::vector<std::string> texts;
    // The walk starts with -1 and ends at a negative index. NextUsed() supplies the indexes, so
    // they need not be consecutive.
    for (int i = list.NextUsed(-1); i >= 0; i = list.NextUsed(i)) texts.push_back(list.Get(i)->CStr());
    return texts;
}

SessionData Sources(const std::vector<const char*>& files, const std::vector<const char*>& logs,
                    const std::vector<const char*>& odbc) {
    SessionData data;
    for (const char* f : files) SessionData::append(data.fileSources, StringC(f));
    for (const char* l : logs) SessionData::append(data.eventLogSources, StringC(l));
    for (const char* o : odbc) SessionData::append(data.odbcSources, StringC(o));
    return data;
}

// Every trace line, at every level and module, while the object lives.
class TraceCapture {
public:
    TraceCapture() {
        // The lambda holds this, so the object must stay in place while tracing runs.
        // emplace_back() copies the text, which a string_view does not own.
        SetTraceWriter([this](std::string_view line) { lines.emplace_back(line); });
        DebugStreamC::Enable(1);
        SetDebugLevelMask(7, ~0u);
    }
    ~TraceCapture() {
        // Tracing stops before the writer is taken away, and both happen before the list of lines
        // is destroyed.
        DebugStreamC::Enable(0);
        SetDebugLevelMask(0, TRACE_MASK_DEFAULT);
        SetTraceWriter({});
    }
    std::vector<std::string> lines;
};

class SessionsDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        // path is filled by a member initialiser, where ASSERT cannot be used, so a database that
        // could not be made is caught here.
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(db.open(StringC(path.c_str()))) << db.lastError().CStr();
    }
    // Goes to the file by its path and not through db, so passwords appear as they are stored. A
    // row comes back as one string with its columns joined by "|", such as "1|0".
    std::vector<std::string> Raw(const std::string& sql) { return Query(path, sql); }
    SessionData Read(const char* name) {
        SessionData data;
        EXPECT_TRUE(db.getSession(StringC(name), data)) << db.lastError().CStr();
        return data;
    }

    // The order of these members matters. folder supplies the paths of the next two, and
    // XDG_CONFIG_HOME is redirected before db exists, so the key file lands in folder and not in
    // the user's own configuration. Destruction runs in reverse, so db goes before its folder.
    TempDir folder;
    ScopedEnv config{"XDG_CONFIG_HOME", folder.File("cfg")};
    std::string path = MakeDefaultDb(folder, "sessionsdb.sql");
    SessionsDb db;
};

TEST_F(SessionsDbTest, ShippedDefaultSessionHasNoSources) {
    PagedArrayC<StringC> names;
    ASSERT_TRUE(db.listSessions(names));
    EXPECT_EQ(Texts(names), std::vector<std::string>{"Default"});
    StringC name;
    ASSERT_TRUE(db.getDefaultSessionName(name));
    EXPECT_STREQ(name.CStr(), "Default");
    SessionData data;
    ASSERT_TRUE(db.getDefaultSession(data));
    EXPECT_EQ(data.fileSources.Count() + data.eventLogSources.Count() + data.odbcSources.Count(), 0);
    EXPECT_EQ(Raw("SELECT ver_maj, ver_min FROM SQLiteDbVersionT"), std::vector<std::string>{"1|0"});
}

TEST_F(SessionsDbTest, EveryFieldRoundTripsAndNoPasswordIsStoredOrTraced) {
    // The apostrophes in the path, the session name and the password would each end an SQL literal
    // early if they were not quoted or bound. The %26 is an escaped "&", which unescaped would cut
    // the password short in the URI.
    const SessionData data = Sources({"/home/u/it's logs/a.log", "/var/log/b.log"}, {"localhost"},
                                     {kOdbcUri, "odbc://Other?user=v"});
    TraceCapture trace;
    ASSERT_TRUE(db.addSession(StringC("O'Neil's"), data)) << db.lastError().CStr();
    const SessionData back = Read("O'Neil's");
    EXPECT_EQ(Texts(back.fileSources), Texts(data.fileSources));
    EXPECT_EQ(Texts(back.eventLogSources), std::vector<std::string>{"localhost"});
    EXPECT_EQ(Texts(back.odbcSources), Texts(data.odbcSources));

    // Ordered by rowid so that the rows come in the order of insertion: first the URI with a
    // password, then the one without.
    const std::vector<std::string> stored = Raw("SELECT source FROM tavo_odbc_source ORDER BY rowid");
    ASSERT_EQ(stored.size(), 2u);
    // Just the value of pass is replaced, and the rest of the URI stays readable.
    EXPECT_EQ(stored[0].rfind("odbc://TavoDSN?user=admin&pass=enc1.", 0), 0u) << stored[0];
    EXPECT_EQ(stored[1], "odbc://Other?user=v");
    // With no lines at all the loop below would pass without having checked anything.
    ASSERT_FALSE(trace.lines.empty());
    for (const std::string& line : trace.lines) EXPECT_EQ(line.find("s3cr"), std::string::npos) << line;

    SessionData empty;
    ASSERT_TRUE(db.addSession(StringC("Empty"), empty));
    const SessionData none = Read("Empty");
    EXPECT_EQ(none.fileSources.Count() + none.eventLogSources.Count() + none.odbcSources.Count(), 0);
}

TEST_F(SessionsDbTest, LegacyClearPasswordIsReadAndProtectedAtTheNextSave) {
    const std::string legacy = "odbc://Old?user=u&pass=s3cr-clear";
    // Inserted past db, so the password reaches the table in clear. 1 is the id of the shipped
    // Default session.
    ASSERT_EQ(RunSql(path, "INSERT INTO tavo_odbc_source VALUES (1, '" + legacy + "')"), "");
    const SessionData data = Read("Default");
    EXPECT_EQ(Texts(data.odbcSources), std::vector<std::string>{legacy});

    // The data goes back just as it was read; saving alone has to seal the password.
    ASSERT_TRUE(db.updateSession(StringC("Default"), data)) << db.lastError().CStr();
    const std::vector<std::string> stored = Raw("SELECT source FROM tavo_odbc_source");
    // One row shows that the update replaced the old source and did not add a second one beside
    // it.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].find("s3cr"), std::string::npos) << stored[0];
    EXPECT_EQ(Texts(Read("Default").odbcSources), std::vector<std::string>{legacy});
}

TEST_F(SessionsDbTest, ExactlyOneDefault) {
    ASSERT_TRUE(db.addSession(StringC("A"), SessionData()));
    ASSERT_TRUE(db.addSession(StringC("B"), SessionData()));
    ASSERT_TRUE(db.setDefaultSession(StringC("A")));
    ASSERT_TRUE(db.setDefaultSession(StringC("B")));
    // Default, A and B have each carried the mark in turn, so setting it must also take it from
    // the previous holder.
    EXPECT_EQ(Raw("SELECT session_name FROM tel_sessions WHERE is_default=1"), std::vector<std::string>{"B"});
    StringC name;
    ASSERT_TRUE(db.getDefaultSessionName(name));
    EXPECT_STREQ(name.CStr(), "B");

    // Cleared directly in the file to reach a state without a default session.
    ASSERT_EQ(RunSql(path, "UPDATE tel_sessions SET is_default=0"), "");
    EXPECT_FALSE(db.getDefaultSessionName(name));
    EXPECT_STREQ(db.lastError().CStr(), "Default session not found");
    SessionData data;
    EXPECT_FALSE(db.getDefaultSession(data));
    EXPECT_STREQ(db.lastError().CStr(), "Default session not found");
}

TEST_F(SessionsDbTest, DeleteRemovesEveryRowOfTheSession) {
    ASSERT_TRUE(db.addSession(StringC("X"), Sources({"/a.log"}, {"localhost"}, {kOdbcUri})));
    ASSERT_TRUE(db.addSession(StringC("Y"), Sources({"/y.log"}, {}, {})));
    // Fetched while X still exists, since the name cannot be looked up once the session is
    // deleted.
    const std::string id = std::to_string(db.getSessionId(StringC("X")));
    ASSERT_TRUE(db.deleteSession(StringC("X")));
    for (const char* table : {"tel_sessions", "tavo_file_source", "tavo_syslog_source", "tavo_odbc_source"}) {
        EXPECT_EQ(Raw(std::string("SELECT count(*) FROM ") + table + " WHERE session_id=" + id),
                  std::vector<std::string>{"0"})
            << table;
    }
    // Y shows that the deletion was limited to the id of X.
    EXPECT_EQ(Texts(Read("Y").fileSources), std::vector<std::string>{"/y.log"});
    SessionData data;
    EXPECT_FALSE(db.getSession(StringC("X"), data));
    EXPECT_STREQ(db.lastError().CStr(), "Session 'X' does not exists.");
    EXPECT_FALSE(db.deleteSession(StringC("X")));
}

// Forced with a trigger: a refused source rolls the whole change back.
TEST_F(SessionsDbTest, AFailingInsertLeavesNothing) {
    ASSERT_TRUE(db.addSession(StringC("Old"), Sources({"/old.log"}, {}, {})));
    // RAISE(ABORT) undoes just its own statement. The session row and the sources in the other
    // tables have to disappear through a rollback of the whole transaction.
    ASSERT_EQ(RunSql(path, "CREATE TRIGGER refuse BEFORE INSERT ON tavo_odbc_source "
                           "WHEN NEW.source LIKE 'odbc://Refused%' BEGIN SELECT RAISE(ABORT, 'forced failure'); END;"),
              "");
    const SessionData bad = Sources({"/new.log"}, {"localhost"}, {"odbc://Refused?user=u&pass=pw"});
    EXPECT_FALSE(db.addSession(StringC("New"), bad));
    EXPECT_STREQ(db.lastError().CStr(), "forced failure");
    // 0 stands for "no such session", so the row of the session itself is gone too.
    EXPECT_EQ(db.getSessionId(StringC("New")), 0);
    EXPECT_EQ(Raw("SELECT source FROM tavo_file_source"), std::vector<std::string>{"/old.log"});
    EXPECT_EQ(Raw("SELECT count(*) FROM tavo_syslog_source"), std::vector<std::string>{"0"});

    // An update that fails halfway must bring back the old sources as well as drop the new ones.
    EXPECT_FALSE(db.updateSession(StringC("Old"), bad));
    EXPECT_EQ(Texts(Read("Old").fileSources), std::vector<std::string>{"/old.log"});
}

TEST_F(SessionsDbTest, MessagesOfMissingAndDuplicateNames) {
    // Adding a name that is already taken returns false without a new message, so the earlier text
    // is kept to compare with.
    const StringC before = db.lastError();
    EXPECT_FALSE(db.addSession(StringC("Default"), Sources({"/x.log"}, {}, {})));
    EXPECT_STREQ(db.lastError().CStr(), before.CStr());
    EXPECT_EQ(Raw("SELECT count(*) FROM tavo_file_source"), std::vector<std::string>{"0"});

    EXPECT_FALSE(db.updateSession(StringC("nope"), SessionData()));
    EXPECT_STREQ(db.lastError().CStr(), "Session 'nope' does not exists.");
    EXPECT_FALSE(db.setDefaultSession(StringC("gone")));
    EXPECT_STREQ(db.lastError().CStr(), "Session 'gone' does not exists.");
    EXPECT_EQ(db.getSessionId(StringC("nope")), 0);

    // With only negative ids the next free one is negative too.
    ASSERT_EQ(RunSql(path, "DELETE FROM tel_sessions; INSERT INTO tel_sessions VALUES (-10, 'neg', 0);"), "");
    // Refused as a whole: neither the session row nor its file source may stay behind.
    EXPECT_FALSE(db.addSession(StringC("Z"), Sources({"/z.log"}, {}, {})));
    EXPECT_STREQ(db.lastError().CStr(), "Adding failed. Internal error. Z");
    EXPECT_EQ(Raw("SELECT session_name FROM tel_sessions"), std::vector<std::string>{"neg"});
    EXPECT_EQ(Raw("SELECT count(*) FROM tavo_file_source"), std::vector<std::string>{"0"});
}

TEST_F(SessionsDbTest, MessagesPassTheApplicationsCatalogue) {
    // The translator sees the text with %1 still in it, and the session name is filled in
    // afterwards. A text it does not know goes back unchanged.
    ViewerDb::setTranslator([](const char* context, const char* text) {
        const bool known = std::string(context) == "SessionsDb" && std::string(text) == "Session '%1' does not exists.";
        return StringC(known ? "Sitzung '%1' existiert nicht." : text);
    });
    EXPECT_FALSE(db.setDefaultSession(StringC("gone")));
    // The translator belongs to the class and not to db, so it would otherwise stay in force for
    // later tests.
    ViewerDb::setTranslator(nullptr);
    // Still German although the translator is gone: the message was translated when the error
    // arose, not when it is read.
    EXPECT_STREQ(db.lastError().CStr(), "Sitzung 'gone' existiert nicht.");
}

struct LostKeyCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture and get the path as an
    // argument.
    void (*spoil)(const std::string& keyFile);
};

// A key file lost, damaged or of another user: the session still reads, the
// password comes back empty, and saving keeps what was stored until a new
// password is given, which the current key then protects.
TEST_F(SessionsDbTest, AnUnreadablePasswordLeavesTheRestOfTheSessionAndIsKeptUntilReplaced) {
    // The cases leave no key, a key of five bytes, and one of 32 bytes with other contents.
    const LostKeyCase cases[] = {
        {"missing", [](const std::string& key) { std::remove(key.c_str()); }},
        {"damaged", [](const std::string& key) { std::ofstream(key, std::ios::trunc) << "short"; }},
        {"another user's",
         [](const std::string& key) { std::ofstream(key, std::ios::trunc) << std::string(32, 'k'); }},
    };
    const std::string keyFile = folder.File("cfg/korvel/sorvi/sessions.key");
    for (const LostKeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Saving a session with a password also makes sure that there is a key file for the copy
        // below.
        ASSERT_TRUE(db.addSession(StringC(c.name), Sources({"/a.log"}, {"localhost"}, {kOdbcUri})));
        const std::vector<std::string> sealed = Raw(std::string("SELECT source FROM tavo_odbc_source WHERE session_id=") +
                                                    std::to_string(db.getSessionId(StringC(c.name))));
        ASSERT_EQ(sealed.size(), 1u);
        // A copy of the good key, put back at the end of each round so that the next case starts
        // with a working one.
        const std::string keep = folder.File("kept.key");
        std::filesystem::copy_file(keyFile, keep, std::filesystem::copy_options::overwrite_existing);
        c.spoil(keyFile);

        // A new object has to load the key from the spoiled file, whereas db has already worked
        // with the good one.
        SessionsDb later;
        ASSERT_TRUE(later.open(StringC(path.c_str())));
        SessionData data;
        // The call succeeds despite the lost password; the mark in data and the text in
        // lastError() are what tell the caller.
        ASSERT_TRUE(later.getSession(StringC(c.name), data)) << later.lastError().CStr();
        EXPECT_EQ(Texts(data.fileSources), std::vector<std::string>{"/a.log"});
        EXPECT_EQ(Texts(data.eventLogSources), std::vector<std::string>{"localhost"});
        EXPECT_EQ(Texts(data.odbcSources), std::vector<std::string>{"odbc://TavoDSN?user=admin&pass="});
        ASSERT_TRUE(data.hasUnreadablePassword());
        EXPECT_STRNE(later.lastError().CStr(), "");
        EXPECT_EQ(std::string(later.lastError().CStr()).find("s3cr"), std::string::npos);

        // A change that has nothing to do with the password, which is still blank in data.
        SessionData::append(data.fileSources, "/b.log");
        ASSERT_TRUE(later.updateSession(StringC(c.name), data)) << later.lastError().CStr();
        // The blank password must not overwrite the sealed one. The stored URI is unchanged, so
        // the right key could still open it later.
        EXPECT_EQ(Raw(std::string("SELECT source FROM tavo_odbc_source WHERE session_id=") +
                      std::to_string(db.getSessionId(StringC(c.name)))),
                  sealed);

        // Changed in place in the same data that was read with an unreadable password. The
        // filled-in password alone must make the save seal it afresh.
        data.odbcSources.At(0)->operator=("odbc://TavoDSN?user=admin&pass=s3cr-new");
        ASSERT_TRUE(later.updateSession(StringC(c.name), data)) << later.lastError().CStr();
        // Yet another object, which shows that the new password opens with the key on disk and
        // does not depend on anything later holds in memory.
        SessionsDb again;
        ASSERT_TRUE(again.open(StringC(path.c_str())));
        SessionData back;
        ASSERT_TRUE(again.getSession(StringC(c.name), back));
        EXPECT_FALSE(back.hasUnreadablePassword()) << again.lastError().CStr();
        EXPECT_EQ(Texts(back.odbcSources), std::vector<std::string>{"odbc://TavoDSN?user=admin&pass=s3cr-new"});
        EXPECT_EQ(Texts(back.fileSources), (std::vector<std::string>{"/a.log", "/b.log"}));
        std::filesystem::copy_file(keep, keyFile, std::filesystem::copy_options::overwrite_existing);
    }
    // 5 is the length of "short". The third case ran after this one and did not replace the copy.
    EXPECT_EQ(std::filesystem::file_size(keyFile + ".bak"), 5u) << "the damaged key is kept aside";
}

// Whatever the SQLite build's default, a replaced password leaves no copy in the file.
TEST_F(SessionsDbTest, AReplacedPasswordLeavesNoCopyInTheFile) {
    // Started before fresh is opened, so that the statements run while opening are in the trace
    // too.
    TraceCapture trace;
    SessionsDb fresh;
    ASSERT_TRUE(fresh.open(StringC(path.c_str())));
    ASSERT_EQ(RunSql(path, "INSERT INTO tavo_odbc_source VALUES (1, 'odbc://Old?user=u&pass=s3cr-clear-" +
                               std::string(200, 'x') + "')"),
              "");
    SessionData data;
    ASSERT_TRUE(fresh.getSession(StringC("Default"), data));
    ASSERT_TRUE(fresh.updateSession(StringC("Default"), data));
    // Searches the raw file, because SQLite can leave deleted content in its pages until the space
    // is used again. With secure_delete on it overwrites that content with zeros.
    EXPECT_EQ(ReadText(path).find("s3cr-clear"), std::string::npos);
    bool pragma = false;
    for (const std::string& line : trace.lines) pragma |= line.find("PRAGMA secure_delete=ON") != std::string::npos;
    EXPECT_TRUE(pragma);
}

// A file locked by another program when it was opened is opened by the next statement.
TEST_F(SessionsDbTest, AFileLockedAtOpenIsOpenedWhenNextNeeded) {
    SessionsDb locked;
    {
        // Held until the end of the block, so the file is free again when listSessions() runs.
        paramstest::FileLock lock(path);
        ASSERT_TRUE(lock.Locked());
        EXPECT_FALSE(locked.open(StringC(path.c_str())));
        EXPECT_TRUE(locked.lastFailureWasBusy()) << locked.lastError().CStr();
    }
    PagedArrayC<StringC> names;
    // No second open() is needed: the object remembers the path from the failed call and opens the
    // file itself.
    EXPECT_TRUE(locked.listSessions(names)) << locked.lastError().CStr();
    EXPECT_EQ(Texts(names), std::vector<std::string>{"Default"});
}

TEST_F(SessionsDbTest, SecondOpenIsRefusedAndTheFirstStays) {
    EXPECT_FALSE(db.openDatabase());
    EXPECT_FALSE(db.open(StringC(path.c_str())));
    // The lookup shows that the refused calls left the first connection usable.
    EXPECT_EQ(db.getSessionId(StringC("Default")), 1);
}

}  // namespace
