// A session of an ODBC source (the SQLite ODBC driver) and the journal, read
// into one window: the entries merge by time in either storage.
#include <cstdlib>
#include <fstream>

#include "LogMdiSqliteFixture.h"
#include "ModalAnswerer.h"
#include "sources/tests/TavoTestData.h"

namespace {

using logmditest::LogMdiSqliteTest;
using logmditest::Texts;

// Opens windows over a database table and a journal that are filled anew for each test.
// EntryStores tells from the files on disk which storage a window uses, and Grid turns a whole
// window into text, so that two storages can be compared.
class LogMdiSourcesTest : public LogMdiSqliteTest {
protected:
    void SetUpSource() override {
        tavotest::FillEventTable(OdbcTestSources::Get().Folder() + "/test.db");
        logmditest::UseJournal(folder);
    }
    void TearDown() override {
        // The environment belongs to the whole process, so a value left here would reach the tests
        // that run next.
        unsetenv("SORVI_REGISTRY_FILE");
        LogMdiSqliteTest::TearDown();
    }

    // Temporary entry stores open now.
    static int EntryStores() {
        int count = 0;
        // TMPDIR must be set: getenv gives null otherwise, and no path can be made from that. The
        // rfind from position 0 matches only names that begin with the prefix.
        for (const auto& file : std::filesystem::directory_iterator(getenv("TMPDIR")))
            count += file.path().filename().string().rfind("TELSTORAGE", 0) == 0;
        return count;
    }

    // Every cell of every row, a row per line.
    Texts Grid(bool inSQLite) {
        viewertest::ModalAnswerer answerer;
        SessionData session;
        SessionData::append(session.odbcSources, ("odbc://" + dsn + "?user=&pass=secret").c_str());
        SessionData::append(session.eventLogSources, "localhost");
        LogMDI* window = Open(session);
        EXPECT_NE(window, nullptr);
        // EXPECT_NE does not leave the function, and ASSERT_NE cannot be used in one that returns
        // a value, so null is handled by hand.
        if (window == nullptr) return {};
        EXPECT_EQ(window->windowTitle().toStdString(), "Log Entries ; " + dsn + " ; Event Log localhost");
        // Counted while the window is open, as its store is expected to be gone once the window is
        // deleted.
        EXPECT_EQ(EntryStores(), inSQLite ? 1 : 0);
        Texts rows;
        for (int row = 0; row < window->logList()->rows()->rowCount(); ++row)
            rows.push_back(window->logList()->rowText(row).toStdString());
        delete window;
        return rows;
    }

};

TEST_F(LogMdiSourcesTest, OdbcAndJournalEntriesMergeByTimeInEitherStorage) {
    const Texts inMemory = Grid(false);
    ASSERT_EQ(inMemory.size(), 5u);
    Texts times;
    for (const std::string& row : inMemory) {
        // Cell 2 holds the time. value() gives an empty string for a row with too few cells, which
        // then fails the comparison below instead of reading out of range.
        const QStringList cells = QString::fromStdString(row).split("  ,  ");
        times.push_back(cells.value(2).toStdString());
    }
    EXPECT_EQ(times, (Texts{"14-03-2016 09:00.00", "14-03-2016 09:05.00", "14-03-2016 09:10.00", "14-03-2016 09:15.00",
                            "14-03-2016 09:20.00"}));
    EXPECT_NE(inMemory[1].find("HOSTJ"), std::string::npos);
    EXPECT_NE(inMemory[2].find("dbhost"), std::string::npos);
    // The password stands in the connection string given to the session and must not show up in a
    // row.
    EXPECT_EQ(inMemory[3].find("secret"), std::string::npos);

    Set("USE_SQLITE_STORAGE", 1);
    EXPECT_EQ(Grid(true), inMemory);
    EXPECT_EQ(EntryStores(), 0);
}

// A journal file cut short is told on Refresh and at the start.
TEST_F(LogMdiSourcesTest, ACutJournalIsToldOnRefreshAndAtTheStart) {
    const std::string journal = folder + "/tavo.journal";
    const QString text = QString::fromStdString(
        "There was an errors during reading System Event Log source.\r\n Error: Error openig System Event Log. The "
        "journal file \"" +
        journal + "\" is truncated or damaged.\r\n Do you want to continue?");
    SessionData session;
    SessionData::append(session.eventLogSources, "localhost");
    LogMDI* window = Open(session);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->logList()->rows()->rowCount(), 2);
    // The window keeps its two rows until the refresh reads the shortened file; after Yes none of
    // them is left.
    std::filesystem::resize_file(journal, 4096);
    {
        // The block ends this answerer before the next one is made for the second opening.
        viewertest::ModalAnswerer answerer;
        answerer.Next().Press(QMessageBox::Yes);
        window->onRefresh();
        ASSERT_EQ(answerer.Records().size(), 1u);
        EXPECT_EQ(answerer.Records()[0].text, text);
        EXPECT_EQ(window->logList()->rows()->rowCount(), 0);
        delete window;
    }
    viewertest::ModalAnswerer answerer;
    answerer.Next().Press(QMessageBox::Yes);
    window = Open(session);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].text, text);
    EXPECT_EQ(window->logList()->rows()->rowCount(), 0);
    delete window;
}

}  // namespace
