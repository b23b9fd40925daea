// A window whose ODBC source (the SQLite ODBC driver) cannot read its table
// when the list is filled: the user is asked whether to go on, in either storage.
#include <sqlite3.h>

#include <QPointer>
#include <QTimer>
#include <chrono>

#include "LogMdiSqliteFixture.h"
#include "ModalAnswerer.h"

namespace {

using logmditest::LogMdiSqliteTest;
using logmditest::Texts;

void Exec(const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((OdbcTestSources::Get().Folder() + "/test.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

class LogMdiOdbcTest : public LogMdiSqliteTest {
protected:
    void SetUpSource() override {
        FillTable();
        session = Files({Write("tavo.log", "20160314,09:05:00,filehost,1,2,3,HCON+\n")});
        SessionData::append(session.odbcSources, ("odbc://" + dsn + "?user=&pass=").c_str());
    }

    static void FillTable() {
        Exec("DROP TABLE IF EXISTS RZEVNT;"
             "CREATE TABLE RZEVNT (ID integer, Created timestamp, EventType varchar(20), SerialNo integer,"
             " Host varchar(100), Description varchar(1000));"
             "INSERT INTO RZEVNT VALUES (1, '2016-03-14 09:00:00', 'HCON+', 1, 'dbhost', NULL);");
    }

    // The Source column of every row.
    static Texts Hosts(LogMDI* window) {
        Texts hosts = Column(window, 3);
        std::sort(hosts.begin(), hosts.end());
        return hosts;
    }

    void ExpectTheQuestion(const viewertest::ModalAnswerer& answerer) {
        ASSERT_EQ(answerer.Records().size(), 1u);
        EXPECT_EQ(answerer.Records()[0].title, "ERROR");
        const std::string text = answerer.Records()[0].text.toStdString();
        EXPECT_EQ(text.rfind("There was an errors during reading Ordo Host log source:" + dsn +
                                 " .\r\nError: Error reading Tavo log from database.",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find("no such table"), std::string::npos) << text;
    }

    SessionData session;
};

TEST_F(LogMdiOdbcTest, ATableThatCannotBeReadAsksAtTheStart) {
    Exec("DROP TABLE RZEVNT");
    for (int sqlite : {0, 1}) {
        SCOPED_TRACE(sqlite ? "SQLite storage" : "memory storage");
        Set("USE_SQLITE_STORAGE", sqlite);
        {
            viewertest::ModalAnswerer answerer;
            answerer.Next().Press(QMessageBox::No);
            EXPECT_EQ(Open(session), nullptr);
            ExpectTheQuestion(answerer);
            EXPECT_EQ(Frames(), 0);
            EXPECT_EQ(ContextToolBars(), 0);
        }
        viewertest::ModalAnswerer answerer;
        answerer.Next().Press(QMessageBox::Yes);
        LogMDI* window = Open(session);
        ASSERT_NE(window, nullptr);
        ExpectTheQuestion(answerer);
        EXPECT_EQ(Hosts(window), Texts{"filehost"});
        delete window;
    }
}

TEST_F(LogMdiOdbcTest, ATableLostBeforeARefreshAsksThen) {
    for (int sqlite : {0, 1}) {
        SCOPED_TRACE(sqlite ? "SQLite storage" : "memory storage");
        Set("USE_SQLITE_STORAGE", sqlite);
        for (QMessageBox::StandardButton answer : {QMessageBox::Yes, QMessageBox::No}) {
            FillTable();
            QPointer<LogMDI> window = Open(session);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(Hosts(window), (Texts{"dbhost", "filehost"}));
            Exec("DROP TABLE RZEVNT");
            viewertest::ModalAnswerer answerer;
            answerer.Next().Press(answer);
            window->onRefresh();
            ExpectTheQuestion(answerer);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (answer == QMessageBox::No) {
                // No stops: the window closes rather than show the file alone.
                EXPECT_TRUE(window.isNull());
                delete window;
                continue;
            }
            ASSERT_FALSE(window.isNull());
            EXPECT_EQ(Hosts(window), Texts{"filehost"});
            // The source stays with the window, which its caption names: the
            // next refresh reads it again.
            FillTable();
            window->onRefresh();
            EXPECT_EQ(answerer.Records().size(), 1u);
            EXPECT_EQ(Hosts(window), (Texts{"dbhost", "filehost"}));
            delete window;
        }
    }
}

// In the SQLite storage the rows read the copies of the last walk. A refresh
// makes a new storage, which stores the table again while the window takes
// input: the old rows read as before meanwhile.
TEST_F(LogMdiOdbcTest, TheOldRowsReadAsBeforeWhileARefreshStoresTheTableAgain) {
    Set("USE_SQLITE_STORAGE", 1);
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12288) "
         "INSERT INTO RZEVNT SELECT i, '2016-03-14 09:00:00', 'HSES+', i, 'dbhost' || (i % 7), 'GUEST' || i FROM n;");
    QPointer<LogMDI> window = Open(session);
    ASSERT_FALSE(window.isNull());
    const Texts before = Cells(window);
    ASSERT_EQ(window->logList()->rows()->rowCount(), 12290);

    EXPECT_EQ(RefreshReadingCells(window), before);
    EXPECT_EQ(Cells(window), before);
    delete window;
}

// The old rows show until the walk starts, whether the database is read in
// the walk (the memory storage) or while the storage is made (SQLite): here
// during a query that would take a minute, which closing the window stops.
TEST_F(LogMdiOdbcTest, TheOldRowsShowWhileARefreshQueriesTheDatabase) {
    for (int sqlite : {0, 1}) {
        SCOPED_TRACE(sqlite ? "SQLite storage" : "memory storage");
        Set("USE_SQLITE_STORAGE", sqlite);
        FillTable();
        QPointer<LogMDI> window = Open(session);
        ASSERT_FALSE(window.isNull());
        const Texts before = Cells(window);
        ASSERT_EQ(Hosts(window), (Texts{"dbhost", "filehost"}));
        Exec("ALTER TABLE RZEVNT RENAME TO rzevnt_rows;"
             "CREATE VIEW RZEVNT AS SELECT r.* FROM rzevnt_rows r CROSS JOIN (WITH RECURSIVE n(g) AS (SELECT 1 UNION "
             "ALL SELECT g + 1 FROM n WHERE g < 300000000) SELECT count(*) FROM n);");
        Texts during;
        QTimer::singleShot(500, window, [&] {
            during = Cells(window);
            window->close();
        });
        window->onRefresh();
        EXPECT_EQ(during, before);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull());
        delete window;
        Exec("DROP VIEW RZEVNT; DROP TABLE rzevnt_rows;");
    }
}

// A query that would run for a minute before its first row: closing the
// window cancels it; the window answers all along and is gone soon after.
TEST_F(LogMdiOdbcTest, ClosingTheWindowDuringTheQueryCancelsIt) {
    Exec("ALTER TABLE RZEVNT RENAME TO rzevnt_rows;"
         "CREATE VIEW RZEVNT AS SELECT r.* FROM rzevnt_rows r CROSS JOIN (WITH RECURSIVE n(g) AS (SELECT 1 UNION "
         "ALL SELECT g + 1 FROM n WHERE g < 300000000) SELECT count(*) FROM n);");
    using Clock = std::chrono::steady_clock;
    for (int sqlite : {0, 1}) {
        SCOPED_TRACE(sqlite ? "SQLite storage" : "memory storage");
        Set("USE_SQLITE_STORAGE", sqlite);
        viewertest::ModalAnswerer answerer;
        std::vector<Clock::time_point> ticks;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] { ticks.push_back(Clock::now()); });
        ticker.start(20);
        auto* window = new LogMDI(&main, "log", {}, true);
        Clock::time_point closed{};
        QTimer::singleShot(500, window, [&] {
            closed = Clock::now();
            window->close();
        });
        EXPECT_FALSE(window->setSession(&session));
        const Clock::time_point ended = Clock::now();
        ticker.stop();
        delete window;
        ASSERT_NE(closed, Clock::time_point{});
        EXPECT_TRUE(answerer.Records().empty());
        // Within a second of the close, no pause over half a second on a quiet
        // machine; the bounds leave room for a loaded one.
        EXPECT_LT(ended - closed, std::chrono::seconds(10));
        Clock::duration longest{};
        for (size_t i = 1; i < ticks.size(); ++i)
            if (ticks[i] > closed) longest = std::max(longest, ticks[i] - ticks[i - 1]);
        EXPECT_LT(longest, std::chrono::seconds(3));
        EXPECT_LT(ticks.back(), ended);
    }
}

}  // namespace
