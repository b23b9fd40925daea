// A session of real sources without any window: log files, the journal and
// an ODBC source on the SQLite ODBC driver, read in either storage.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dbaccess/odbc/tests/OdbcTestSources.h"
#include "session/LogSession.h"
#include "sources/LogEntry.h"
#include "sources/TavoOdbcLog.h"
#include "sources/tests/MemoryPlaces.h"
#include "sources/tests/TavoTestData.h"
#include "storage/SessionData.h"

namespace {

using Texts = std::vector<std::string>;
using Kind = LogSession::Kind;

// What goOn was asked, one line each: "<kind> <name> <user> <error>", "connecting" marked.
struct Answers {
    LogSession::GoOn callback() {
        return [this](const LogSession::FailedSource& failed) {
            static const char* const kinds[] = {"file", "odbc", "journal"};
            asked.push_back(std::string(kinds[static_cast<int>(failed.kind)]) + (failed.connecting ? "+connect" : "") +
                            " " + failed.name.CStr() + " " + failed.user.CStr() + " " + failed.error.English().CStr());
            const bool yes = answers.empty() || answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return yes;
        };
    }
    std::vector<bool> answers;  // Yes when they run out
    Texts asked;
};

class LogSessionTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder);
        options.sqliteStorage = GetParam();
    }
    void TearDown() override {
        session.close();
        TavoOdbcLog::releaseEnvironment();
        unsetenv("SORVI_REGISTRY_FILE");
        std::filesystem::remove_all(folder);
    }

    std::string Write(const std::string& name, const std::string& lines, bool append = false) {
        const std::string path = folder + "/" + name;
        std::ofstream(path, append ? std::ios::app : std::ios::trunc) << lines;
        return path;
    }

    static SessionData Files(const Texts& paths) {
        SessionData data;
        for (const std::string& path : paths) SessionData::append(data.fileSources, path.c_str());
        return data;
    }

    // The journal with two events, named by the registry file.
    void UseJournal() {
        const std::string input = folder + "/tavo.export";
        journal = folder + "/tavo.journal";
        std::ofstream(input, std::ios::binary) << tavotest::JournalExport(
            {{"HOSTJ", "HSES + Arg= <j1>|20160314 09:05"}, {"HOSTJ", "HCON + Arg= <j2>|20160314 09:15"}});
        const std::string command = std::string(JOURNAL_REMOTE) + " -o " + journal + " " + input + " 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::string registry = Write("registry.ini",
                                           "[SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Tavo Host for "
                                           "NT Service\\]\nEventMessageFile=" +
                                               journal + "\n");
        setenv("SORVI_REGISTRY_FILE", registry.c_str(), 1);
    }

    // The data source of the SQLite ODBC driver with the event table filled; "" when it is missing.
    static std::string OdbcSource(const char* sql) {
        const OdbcTestSource& source = OdbcTestSources::Get().Source("sqlite");
        if (!source.missing.empty()) return "";
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open((OdbcTestSources::Get().Folder() + "/test.db").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        return source.dsn;
    }

    // "<host>:<arg>" of every entry, in the order handed out.
    Texts Entries() {
        Texts out;
        EXPECT_TRUE(session.forEachEntry(
            [&](const LogEntry& entry, const StringC&) {
                out.push_back(std::string(entry.local_addr.CStr()) + ":" + entry.arg.CStr());
            },
            {}, [&](auto) { out.clear(); }));
        return out;
    }

    std::string folder = ::testing::TempDir() + "/log_session_" + std::to_string(getpid());
    std::string journal;
    LogSession::Options options;
    LogSession session;
    Answers answers;
};

constexpr const char* kEventTable =
    "DROP TABLE IF EXISTS RZEVNT;"
    "CREATE TABLE RZEVNT (ID integer, Created timestamp, EventType varchar(20), SerialNo integer,"
    " Host varchar(100), Description varchar(1000));"
    "INSERT INTO RZEVNT VALUES (1, '2016-03-14 09:10:00', 'HCON+', 1, 'dbhost', 'd1');";

TEST_P(LogSessionTest, FilesJournalAndDatabaseMergeByTime) {
    const std::string dsn = OdbcSource(kEventTable);
    if (dsn.empty()) GTEST_SKIP() << "the SQLite ODBC driver is not set up";
    UseJournal();
    SessionData data = Files({Write("a.log", "20160314,09:00:00,FILEA,1,2,3,HCON+,f1\n"
                                             "20160314,09:20:00,FILEA,1,2,3,HCON+,f2\n")});
    SessionData::append(data.odbcSources, ("odbc://" + dsn + "?user=&pass=secret").c_str());
    SessionData::append(data.eventLogSources, "localhost");

    ASSERT_TRUE(session.open(data, options, answers.callback()));
    EXPECT_EQ(answers.asked, Texts{});
    EXPECT_EQ(session.sourceCount(), 3);
    ASSERT_EQ(session.started().size(), 3u);
    EXPECT_EQ(session.started()[1].kind, Kind::Odbc);
    EXPECT_STREQ(session.started()[1].name.CStr(), dsn.c_str());
    EXPECT_EQ(Entries(), (Texts{"FILEA:f1", "HOSTJ:j1", "dbhost:d1", "HOSTJ:j2", "FILEA:f2"}));
}

// Entries of equal time come in the order their sources were read, each
// source's own in file order.
TEST_P(LogSessionTest, EqualTimesKeepTheOrderOfTheSources) {
    const std::string line = "20240105,10:00:00,";
    const std::string first = Write("1.log", line + "H1,1,2,3,HCON+,a\n" + line + "H1,1,2,3,HCON+,b\n");
    const std::string second = Write("2.log", "20240105,09:00:00,H2,1,2,3,HCON+,d\n" + line + "H2,1,2,3,HCON+,c\n");
    ASSERT_TRUE(session.open(Files({second, first}), options, answers.callback()));
    EXPECT_EQ(Entries(), (Texts{"H2:d", "H2:c", "H1:a", "H1:b"}));
}

// Yes leaves the failed source out and reads on; No stops before the next.
TEST_P(LogSessionTest, AFailedSourceIsPutToTheCallback) {
    const std::string good = Write("good.log", "20240105,10:00:00,H1,1,2,3,HCON+,a\n");
    const std::string missing = folder + "/missing.log";
    const std::string later = Write("later.log", "20240105,11:00:00,H2,1,2,3,HCON+,b\n");
    const std::string asked = "file " + missing + "  Error initialising Tavo file log. No such file or directory";

    answers.answers = {true};
    ASSERT_TRUE(session.open(Files({good, missing, later}), options, answers.callback()));
    EXPECT_EQ(answers.asked, Texts{asked});
    EXPECT_EQ(session.started().size(), 3u);
    EXPECT_EQ(Entries(), (Texts{"H1:a", "H2:b"}));

    answers = {};
    answers.answers = {false};
    EXPECT_FALSE(session.open(Files({good, missing, later}), options, answers.callback()));
    EXPECT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(session.started().size(), 2u);  // the third was never tried
    EXPECT_TRUE(session.hasStorage());        // prepared all the same
    EXPECT_EQ(Entries(), (Texts{"H1:a"}));
}

// The connection error names the data source and the user; the URI's password is never shown.
TEST_P(LogSessionTest, ADatabaseThatCannotConnectIsPutToTheCallbackWithItsUser) {
    SessionData data;
    SessionData::append(data.odbcSources, "odbc://NoSuchSource?user=eve&pass=secret");
    SessionData::append(data.eventLogSources, "localhost");
    answers.answers = {false};
    EXPECT_FALSE(session.open(data, options, answers.callback()));
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].rfind("odbc+connect NoSuchSource eve ", 0), 0u) << answers.asked[0];
    EXPECT_EQ(answers.asked[0].find("secret"), std::string::npos);
    EXPECT_EQ(session.started().size(), 1u);
    EXPECT_EQ(session.sourceCount(), 0);
}

// A table lost after the open fails in the walk after a refresh: Yes walks
// again without it, No stops. The source stays: the next walk and the next
// refresh read it again.
TEST_P(LogSessionTest, ADatabaseThatCannotBeReadInTheWalkIsPutToTheCallback) {
    const std::string dsn = OdbcSource(kEventTable);
    if (dsn.empty()) GTEST_SKIP() << "the SQLite ODBC driver is not set up";
    SessionData data = Files({Write("a.log", "20160314,09:00:00,FILEA,1,2,3,HCON+,f1\n")});
    SessionData::append(data.odbcSources, ("odbc://" + dsn + "?user=&pass=").c_str());
    ASSERT_TRUE(session.open(data, options, answers.callback()));
    EXPECT_EQ(Entries(), (Texts{"FILEA:f1", "dbhost:d1"}));
    OdbcSource("DROP TABLE RZEVNT;");
    ASSERT_TRUE(session.refresh());  // the database is read in the walk, not here
    EXPECT_EQ(answers.asked, Texts{});

    answers.answers = {false};
    EXPECT_FALSE(session.forEachEntry([](const LogEntry&, const StringC&) {}, {}));
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].rfind("odbc " + dsn + "  ", 0), 0u) << answers.asked[0];
    EXPECT_EQ(session.sourceCount(), 2);

    answers.answers = {true};
    EXPECT_EQ(Entries(), (Texts{"FILEA:f1"}));  // the rows of the failed walk were forgotten
    EXPECT_EQ(answers.asked.size(), 2u);
    EXPECT_EQ(session.sourceCount(), 2);

    EXPECT_EQ(Entries(), (Texts{"FILEA:f1"}));  // a filter's walk tries it again
    EXPECT_EQ(answers.asked.size(), 3u);
    OdbcSource(kEventTable);
    EXPECT_EQ(Entries(), (Texts{"FILEA:f1", "dbhost:d1"}));
    ASSERT_TRUE(session.refresh());
    EXPECT_EQ(Entries(), (Texts{"FILEA:f1", "dbhost:d1"}));
    EXPECT_EQ(answers.asked.size(), 3u);
}

// The texts a list shows of the entries a walk handed out (addresses and
// event) stay as they were while its entries are held: through another walk,
// a refresh of changed sources and the session's close; the database's rows
// too, which each walk reads afresh.
TEST_P(LogSessionTest, AWalksShownTextsStayWhileItsEntriesAreHeld) {
    const std::string dsn = OdbcSource(kEventTable);
    if (dsn.empty()) GTEST_SKIP() << "the SQLite ODBC driver is not set up";
    const std::string log = Write("a.log", "20160314,09:00:00,FILEA,1,2,3,HCON+,f1\n"
                                           "20160314,09:20:00,FILEA,1,2,3,HSES+,f2\n");
    SessionData data = Files({log});
    SessionData::append(data.odbcSources, ("odbc://" + dsn + "?user=&pass=").c_str());
    ASSERT_TRUE(session.open(data, options, answers.callback()));

    std::shared_ptr<const EntryGeneration> held;
    // Views of the texts, as the list's rows keep them.
    std::vector<std::vector<const char*>> shown;
    Texts first;
    const auto joined = [](const std::vector<const char*>& texts) {
        return std::string(texts[0]) + ":" + texts[1] + ":" + texts[2];
    };
    ASSERT_TRUE(session.forEachEntry(
        [&](const LogEntry& entry, const StringC&) {
            shown.push_back({entry.local_addr.CStr(), entry.remote_addr.CStr(), entry.event.CStr()});
            first.push_back(joined(shown.back()));
        },
        {}, [&](std::shared_ptr<const EntryGeneration> entries) { held = std::move(entries); }));
    const auto texts = [&] {
        Texts out;
        for (const auto& row : shown) out.push_back(joined(row));
        return out;
    };
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(texts(), first);

    EXPECT_EQ(Entries().size(), 3u);  // another walk
    Write("a.log", "20160314,09:00:00,OTHER,1,2,3,HCON-,g1\n");
    OdbcSource("UPDATE RZEVNT SET Host = 'elsewhere', Description = 'e1';");
    ASSERT_TRUE(session.refresh());
    EXPECT_EQ(Entries(), (Texts{"OTHER:g1", "elsewhere:e1"}));
    session.close();
    EXPECT_EQ(texts(), first);

    std::vector<std::weak_ptr<const EntrySet>> sets(held->begin(), held->end());
    held.reset();
    for (const auto& set : sets) EXPECT_TRUE(set.expired());  // their blocks went back
}

TEST_P(LogSessionTest, RefreshReadsGrownFilesAndPutsVanishedOnesToTheCallback) {
    const std::string kept = Write("kept.log", "20240105,10:00:00,H1,1,2,3,HCON+,a\n");
    const std::string gone = Write("gone.log", "20240105,10:30:00,H2,1,2,3,HCON+,b\n");
    ASSERT_TRUE(session.open(Files({kept, gone}), options, answers.callback()));
    Write("kept.log", "20240105,11:00:00,H1,1,2,3,HCON+,c\n", true);
    ASSERT_TRUE(session.refresh());
    EXPECT_EQ(Entries(), (Texts{"H1:a", "H2:b", "H1:c"}));

    std::filesystem::remove(gone);
    answers.answers = {true, false};
    ASSERT_TRUE(session.refresh());
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].rfind("file " + gone + "  Error openig file", 0), 0u) << answers.asked[0];
    EXPECT_EQ(session.sourceCount(), 2);  // kept for the next refresh
    EXPECT_EQ(Entries(), (Texts{"H1:a", "H1:c"}));

    EXPECT_FALSE(session.refresh());
    EXPECT_EQ(answers.asked.size(), 2u);
    EXPECT_FALSE(session.hasStorage());
}

// A journal cut short is put to the callback on refresh as the journal.
TEST_P(LogSessionTest, RefreshOfACutJournalNamesTheJournal) {
    UseJournal();
    SessionData data;
    SessionData::append(data.eventLogSources, "localhost");
    ASSERT_TRUE(session.open(data, options, answers.callback()));
    EXPECT_EQ(Entries(), (Texts{"HOSTJ:j1", "HOSTJ:j2"}));
    std::filesystem::resize_file(journal, 4096);
    ASSERT_TRUE(session.refresh());
    ASSERT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(answers.asked[0].rfind("journal localhost  Error openig System Event Log.", 0), 0u) << answers.asked[0];
    EXPECT_EQ(Entries(), Texts{});
}

// Without a storage the sources stay: the next refresh makes one.
TEST_P(LogSessionTest, AStorageThatCannotBeMadeLeavesTheSourcesForTheNextRefresh) {
    if (!GetParam()) GTEST_SKIP() << "only the SQLite storage needs a file";
    const std::string path = Write("a.log", "20240105,10:00:00,H1,1,2,3,HCON+,a\n");
    const std::string tmp = getenv("TMPDIR") ? getenv("TMPDIR") : "";
    setenv("TMPDIR", (folder + "/missing").c_str(), 1);
    EXPECT_TRUE(session.open(Files({path}), options, answers.callback()));
    EXPECT_TRUE(session.storageFailed());
    EXPECT_FALSE(session.hasStorage());
    EXPECT_EQ(Entries(), Texts{});
    EXPECT_TRUE(session.refresh());
    EXPECT_TRUE(session.storageFailed());
    if (tmp.empty()) {
        unsetenv("TMPDIR");
    } else {
        setenv("TMPDIR", tmp.c_str(), 1);
    }

    EXPECT_TRUE(session.refresh());
    EXPECT_FALSE(session.storageFailed());
    EXPECT_EQ(Entries(), Texts{"H1:a"});
    EXPECT_EQ(answers.asked, Texts{});
}

TEST_P(LogSessionTest, TheFilterChoosesTheEntries) {
    const std::string path = Write("a.log", "20240105,10:00:00,alpha,1,2,3,HCON+,a\n"
                                            "20240105,10:05:00,beta,1,2,3,HCON+,b\n"
                                            "20240105,10:10:00,ALPHA-2,1,2,3,HCON+,c\n");
    ASSERT_TRUE(session.open(Files({path}), options, answers.callback()));
    LogFilter filter;
    filter.localPattern = std::make_unique<StringC>("alpha");
    session.setFilter(filter);
    EXPECT_EQ(Entries(), (Texts{"alpha:a", "ALPHA-2:c"}));
    session.setFilter(LogFilter());
    EXPECT_EQ(Entries().size(), 3u);
}

// Slices are marked as the walk goes, not only at its end.
TEST_P(LogSessionTest, ALongWalkIsHandedOverInSlices) {
    std::string lines;
    for (int i = 0; i < 3 * LogSession::kRowsBetweenClockReads; ++i) lines += "20240105,10:00:00,H,1,2,3,HCON+,x\n";
    ASSERT_TRUE(session.open(Files({Write("big.log", lines)}), options, answers.callback()));
    int visits = 0, slices = 0;
    ASSERT_TRUE(session.forEachEntry(
        [&](const LogEntry&, const StringC&) {
            if (++visits == LogSession::kRowsBetweenClockReads) std::this_thread::sleep_for(LogSession::kSlice);
        },
        [&] { ++slices; }));
    EXPECT_EQ(visits, 3 * LogSession::kRowsBetweenClockReads);
    EXPECT_GE(slices, 1);
}

std::string ManyLines(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) lines += "20240105,10:00:00,H,1,2,3,HCON+,x\n";
    return lines;
}

// A window's reader: it records each step of the open and hands it on to
// the session.
class ForwardingReader : public SourceReader {
public:
    explicit ForwardingReader(LogSession& session) : session(session) {}

    bool addFileSource(const StringC& path) override {
        calls.push_back("file " + std::filesystem::path(path.CStr()).filename().string());
        return session.addFileSource(path);
    }
    bool addOdbcSource(const StringC& name, const StringC& user, const StringC& password) override {
        calls.push_back("odbc");
        return session.addOdbcSource(name, user, password);
    }
    bool addSysLogSource(const StringC& text) override {
        calls.push_back("journal");
        return session.addSysLogSource(text);
    }
    bool prepareStorage() override {
        calls.push_back("storage");
        return session.prepareStorage();
    }

    LogSession& session;
    Texts calls;
};

// The open runs through the reader it is given, the storage included; a
// stop asked during a read prepares no storage.
TEST_P(LogSessionTest, AnOpenTakesEachStepThroughItsReader) {
    const std::string first = Write("a.log", "20240105,10:00:00,H1,1,2,3,HCON+,a\n");
    const std::string second = Write("b.log", "20240105,11:00:00,H2,1,2,3,HCON+,b\n");
    ForwardingReader reader(session);
    ASSERT_TRUE(session.open(Files({first, second}), options, answers.callback(), reader));
    EXPECT_EQ(reader.calls, (Texts{"file a.log", "file b.log", "storage"}));
    EXPECT_EQ(Entries(), (Texts{"H1:a", "H2:b"}));

    reader.calls.clear();
    session.setProgress([&] { session.requestStop(); });
    EXPECT_FALSE(session.open(Files({first, second}), options, answers.callback(), reader));
    EXPECT_EQ(reader.calls, (Texts{"file a.log"}));
    EXPECT_FALSE(session.hasStorage());
    EXPECT_EQ(answers.asked, Texts{});
}

// Progress comes when a source starts and while it reads; a stop asked for
// in it ends the open at once, without a question and without later sources.
TEST_P(LogSessionTest, AStopAskedInTheProgressEndsTheReadWithoutAQuestion) {
    const std::string big = Write("big.log", ManyLines(3 * 4096));
    const std::string later = Write("later.log", "20240105,11:00:00,H2,1,2,3,HCON+,b\n");
    int calls = 0;
    session.setProgress([&] { ++calls; });
    ASSERT_TRUE(session.open(Files({big, later}), options, answers.callback()));
    EXPECT_GE(calls, 3);  // two starts and at least one check in the big read
    EXPECT_FALSE(session.stopped());

    calls = 0;
    session.setProgress([&] {
        if (++calls == 2) session.requestStop();  // inside the big read
    });
    EXPECT_FALSE(session.open(Files({big, later}), options, answers.callback()));
    EXPECT_TRUE(session.stopped());
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(answers.asked, Texts{});
    EXPECT_EQ(session.started().size(), 1u);
    EXPECT_EQ(session.sourceCount(), 0);

    // A refresh stopped the same way says so, without a question.
    session.setProgress({});
    ASSERT_TRUE(session.open(Files({big}), options, answers.callback()));
    session.setProgress([&] { session.requestStop(); });
    EXPECT_FALSE(session.refresh());
    EXPECT_EQ(answers.asked, Texts{});
}

// Storing a large log in the SQLite storage asks to go on every few
// thousand entries, so that the window answers meanwhile; a stop asked then
// ends the open without a storage and without a question.
TEST_P(LogSessionTest, StoringAsksToGoOnAndAStopEndsTheOpen) {
    if (!GetParam()) GTEST_SKIP() << "the memory storage keeps the entries where the sources read them";
    const std::string big = Write("big.log", ManyLines(3 * 4096));
    int whileStoring = 0;
    session.setProgress([&] {
        if (session.entryCount() == 3 * 4096 && ++whileStoring == 2) session.requestStop();
    });
    EXPECT_FALSE(session.open(Files({big}), options, answers.callback()));
    EXPECT_EQ(whileStoring, 2);
    EXPECT_FALSE(session.hasStorage());
    EXPECT_EQ(answers.asked, Texts{});
}

TEST_P(LogSessionTest, AStopAskedAfterASliceEndsTheWalk) {
    ASSERT_TRUE(session.open(Files({Write("big.log", ManyLines(3 * LogSession::kRowsBetweenClockReads))}), options,
                             answers.callback()));
    int visits = 0;
    EXPECT_FALSE(session.forEachEntry(
        [&](const LogEntry&, const StringC&) {
            if (++visits == LogSession::kRowsBetweenClockReads) std::this_thread::sleep_for(LogSession::kSlice);
        },
        [&] { session.requestStop(); }));
    EXPECT_LT(visits, 3 * LogSession::kRowsBetweenClockReads);
    EXPECT_EQ(answers.asked, Texts{});
}

// A machine with no memory left stands for a log that does not fit: the read
// stops with an error that names it, and Yes reads on without it.
TEST_P(LogSessionTest, ALogThatDoesNotFitInMemoryIsPutToTheCallback) {
    const std::string big = Write("big.log", ManyLines(5000));
    const std::string small = Write("small.log", "20240105,11:00:00,H2,1,2,3,HCON+,b\n");
    session.setMemoryPlaces(memorytest::NothingLeft(folder));
    answers.answers = {true};
    ASSERT_TRUE(session.open(Files({big, small}), options, answers.callback()));
    EXPECT_EQ(answers.asked, Texts{"file " + big + "  The log \"" + big + "\" does not fit in memory."});
    EXPECT_EQ(Entries(), (Texts{"H2:b"}));

    answers = {};
    answers.answers = {false};
    EXPECT_FALSE(session.open(Files({big, small}), options, answers.callback()));
    EXPECT_EQ(answers.asked.size(), 1u);
    EXPECT_EQ(session.entryCount(), 0);
}

// The list the entries will make counts in the reads' memory check: a log
// whose entries fit but whose list would not, beside the list of what was
// read before it, stops as its read, at an open and at a Refresh. (A
// machine of 16 GiB with 900 MiB left keeps 819 MiB; at 64 KiB an entry,
// the list of one log leaves less, but not so much less that it stops.)
TEST_P(LogSessionTest, ALogWhoseListWouldNotFitStopsAsItsRead) {
    const std::string first = Write("first.log", ManyLines(5000));
    const std::string second = Write("second.log", ManyLines(5000));
    const auto tooBig = [](const std::string& path) {
        return "file " + path + "  The log \"" + path + "\" does not fit in memory.";
    };
    session.setMemoryPlaces(memorytest::Machine(folder, 900 * 1024));
    session.setListBytesPerEntry(64 << 10);
    ASSERT_TRUE(session.open(Files({first, second}), options, answers.callback()));
    EXPECT_EQ(answers.asked, Texts{tooBig(second)});
    EXPECT_EQ(session.entryCount(), 5000);

    answers = {};
    session.setListBytesPerEntry(0);
    ASSERT_TRUE(session.open(Files({first, second}), options, answers.callback()));
    EXPECT_EQ(answers.asked, Texts{});
    EXPECT_EQ(session.entryCount(), 10000);
    session.setListBytesPerEntry(64 << 10);
    ASSERT_TRUE(session.refresh());
    EXPECT_EQ(answers.asked, Texts{tooBig(first)});
    EXPECT_EQ(session.entryCount(), 5000);
}

// A machine already below the reserve (here: a reserve beyond its memory,
// or a few megabytes left) still opens a log whose read takes little of what
// is left; checks run within it.
TEST_P(LogSessionTest, ASmallLogOpensWhereMemoryIsAlreadyShort) {
    const std::string log = Write("small.log", ManyLines(3 * 4096));
    session.setMemoryReserve(UINT64_MAX);
    ASSERT_TRUE(session.open(Files({log}), options, answers.callback()));
    EXPECT_EQ(session.entryCount(), 3 * 4096);
    session.setMemoryReserve(0);
    session.setMemoryPlaces(memorytest::Machine(folder, 100 * 1024));
    ASSERT_TRUE(session.open(Files({log}), options, answers.callback()));
    EXPECT_EQ(session.entryCount(), 3 * 4096);
    EXPECT_EQ(answers.asked, Texts{});
}

// A refresh whose reads, as large as the last ones, would not fit beside what
// is shown lets that go first, then reads; one that fits keeps it meanwhile.
// (The session's memory figures are made up here; its sources read the real ones.)
TEST_P(LogSessionTest, ARefreshThatWouldNotFitBesideTheShownRowsLetsThemGoFirst) {
    const std::string log = Write("a.log", ManyLines(5000));
    ASSERT_TRUE(session.open(Files({log}), options, answers.callback()));
    std::vector<int> drops;  // the entries the sources held at each drop
    session.setDropShown([&] { drops.push_back(session.entryCount()); });
    session.setMemoryPlaces(memorytest::Machine(folder, 8 << 20));
    ASSERT_TRUE(session.refresh());
    EXPECT_EQ(drops, std::vector<int>{});

    session.setMemoryPlaces(memorytest::Machine(folder, 256));  // less than twice the last read
    ASSERT_TRUE(session.refresh());
    EXPECT_EQ(drops, std::vector<int>{5000});  // before the read replaced the entries
    EXPECT_EQ(session.entryCount(), 5000);
    EXPECT_EQ(answers.asked, Texts{});
}

INSTANTIATE_TEST_SUITE_P(Storages, LogSessionTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "SQLite" : "Memory"; });

}  // namespace
