/*
 * Drives the export dialog as a user would and compares the files it writes and the message boxes
 * it shows. A test fills the model behind the view with SetRows(), changes the settings database
 * with Set() or Drop(), and then calls Export(), which opens a dialog, answers it and the boxes in
 * their order, and returns the boxes seen. Settings must therefore be in place before Export() is
 * called. Failures are brought about with real limits: a missing folder, a file size limit, a full
 * small disk and folders that refuse new files.
 */
#include "report/RaportCreator.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ModalAnswerer.h"
#include "TelTestMain.h"
#include "app/TELApp.h"
#include "app/TELAppPaths.h"
#include "report/tests/FileSizeLimit.h"
#include "report/tests/RefusingFolder.h"

namespace {

namespace fs = std::filesystem;
using viewertest::ModalAnswerer;

// A file that is missing reads as an empty string, so a test that expects an empty file has to ask
// for its size instead.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class RaportCreatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        TELAppPaths::setDefaultFolders({SORVI_DEFAULTS_DIR});
        // The user data is removed before init(), so a test does not start with what an earlier
        // one left there.
        fs::remove_all(TELAppPaths::userDataFolder());
        teltest::App().init();
        settingsPath = TELApp::exportSettingsPath();
        folder = teltest::TestFolder() + "/reports";
        fs::remove_all(folder);
        fs::create_directories(folder);
        view.setModel(&model);
        SetRows({"Number", "Partner", "Event"}, {{"1", "host-a", "started"}, {"2", "host-b", "a <b> & c"}});
    }
    void TearDown() override { TELAppPaths::setDefaultFolders({}); }

    void SetRows(const QStringList& headers, const std::vector<QStringList>& rows) {
        // clear() drops the header labels along with the rows, so the labels are set after it. The
        // model takes ownership of the items appended.
        model.clear();
        model.setHorizontalHeaderLabels(headers);
        for (const QStringList& row : rows) {
            QList<QStandardItem*> items;
            for (const QString& text : row) items.append(new QStandardItem(text));
            model.appendRow(items);
        }
    }

    // Runs one SQL statement on the settings file: ?1 is the value, ?2 the key.
    void Sql(const char* sql, const char* key, const char* value) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(settingsPath.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        // The DELETE of Drop() names only ?2, but that makes SQLite count two parameters, so
        // binding the first is still valid. A null value is bound as NULL.
        sqlite3_bind_text(statement, 1, value, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, key, -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        // A statement that matches no row also ends with SQLITE_DONE; only the count of changed
        // rows shows a misspelt key.
        EXPECT_EQ(sqlite3_changes(db), 1) << key;
        // The statement goes first, since sqlite3_close() refuses to close a database that still
        // has one.
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    // Changes a value that is already there. It adds none, so it fails for a key that Drop() has
    // taken away.
    void Set(const char* key, const char* value) {
        Sql("UPDATE param_value SET param_value = ?1 "
            "WHERE param_id = (SELECT param_id FROM parameter WHERE param_code_name = ?2)",
            key, value);
    }

    // Deletes the value but leaves the row in parameter, so the setting is still known and has no
    // value.
    void Drop(const char* key) {
        Sql("DELETE FROM param_value WHERE param_id = (SELECT param_id FROM parameter WHERE param_code_name = ?2)",
            key, nullptr);
    }

    // Exports to fileName from the dialog, pressing the given buttons of the
    // boxes that come, then closes it. The message boxes seen.
    std::vector<ModalAnswerer::Record> Export(const std::string& fileName,
                                              std::vector<QMessageBox::StandardButton> boxes = {QMessageBox::Ok}) {
        RaportCreator creator(&view, settingsPath);
        std::vector<ModalAnswerer::Record> seen;
        {
            ModalAnswerer answerer;
            // The answers are queued before exec(), which does not return until the dialog ends.
            // The dialog itself takes the first answer, the boxes take theirs in the order given,
            // and the dialog takes the last one when it is active again.
            answerer.Next().Fill("fName", QString::fromStdString(fileName)).Press("ybExport");
            for (QMessageBox::StandardButton button : boxes) answerer.Next().Press(button);
            answerer.Next().Press("ybClose");
            // Ending with the close button gives -1, unlike a close while an export runs, which
            // gives QDialog::Rejected.
            EXPECT_EQ(creator.exec(), -1);
            // The records hold the dialog too, so only the message boxes are passed on.
            for (const ModalAnswerer::Record& record : answerer.Records())
                if (record.className == "QMessageBox") seen.push_back(record);
        }
        return seen;
    }

    static std::set<std::string> NamesIn(const std::string& of) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(of)) names.insert(entry.path().filename().string());
        return names;
    }
    std::set<std::string> Files() const { return NamesIn(folder); }

    QString settingsPath;
    std::string folder;
    // Declared before the view and so destroyed after it: the view does not outlive its model.
    QStandardItemModel model;
    QTreeView view;
};

TEST_F(RaportCreatorTest, CsvRowsAreQuotedAsTheSettingsSayWithoutAHeaderLine) {
    struct Case {
        const char* separator;
        const char* quote;
        const char* bytes;
    };
    // With ";" and "'" the text c;d is quoted for the separator, and it's becomes 'it''s', while
    // "q" keeps its double quotes unquoted. With the defaults, a comma and a double quote, c;d and
    // it's stand bare and "q" becomes """q""". The line break needs quotes in both cases, and an
    // empty text gets none.
    const Case cases[] = {
        {";", "'", "a;b;'c;d'\r\n'it''s';'two\nlines';x\r\n;\xc3\xbc;\"q\"\r\n"},
        // An empty setting keeps the default.
        {"", "", "a,b,c;d\r\nit's,\"two\nlines\",x\r\n,\xc3\xbc,\"\"\"q\"\"\"\r\n"},
    };
    SetRows({"One", "Two", "Three"}, {{"a", "b", "c;d"}, {"it's", "two\nlines", "x"}, {"", "\u00fc", "\"q\""}});
    Set("REPORT_TYPE", "0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.separator);
        Set("CSV_SEPARATOR", c.separator);
        Set("CSV_QUOTA", c.quote);
        // The separator in the name gives the two cases different files, so no question about
        // replacing comes up.
        const std::string path = folder + "/out" + c.separator + ".csv";
        const auto boxes = Export(path);
        EXPECT_EQ(ReadFile(path), c.bytes);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "INFORMATION");
        EXPECT_EQ(boxes[0].text, "Data saved successfully");
    }
}

TEST_F(RaportCreatorTest, ReportsShowTheShownColumnsInTheOrderOnScreen) {
    // moveSection() takes places on screen and hideSection() takes the model's column. Event moves
    // to the front, giving Event, Number, Partner, and column 1 is still Partner, so Event and
    // Number remain.
    view.header()->moveSection(2, 0);
    view.header()->hideSection(1);
    Set("REPORT_TYPE", "0");
    Export(folder + "/moved.csv");
    EXPECT_EQ(ReadFile(folder + "/moved.csv"), "started,1\r\na <b> & c,2\r\n");
    Set("REPORT_TYPE", "1");
    Export(folder + "/moved.txt");
    const std::string table = ReadFile(folder + "/moved.txt");
    // Widths come from the texts, not the headers: "1" and "2" make the second column one
    // character wide, so only the N of Number stands on this line. The longest event has 9
    // characters, and with the blank 10.
    EXPECT_TRUE(Contains(table, "|Event     |N |\n")) << table;
    EXPECT_TRUE(Contains(table, "|a <b> & c |2 |\n")) << table;
}

TEST_F(RaportCreatorTest, TheExtensionOfTheReportTypeIsAppendedUnlessTheNameEndsInIt) {
    struct Case {
        const char* type;
        const char* name;
        const char* created;
    };
    // The ending is compared with case, so out.CSV still gets .csv. The ending of the other type
    // counts as part of the name.
    const Case cases[] = {
        {"0", "out", "out.csv"},     {"0", "out.csv", "out.csv"}, {"0", "out.txt", "out.txt.csv"},
        {"0", "out.CSV", "out.CSV.csv"}, {"1", "out", "out.txt"},     {"1", "out.csv", "out.csv.txt"},
        {"1", "out.txt", "out.txt"}, {"1", "out.CSV", "out.CSV.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.name);
        // An empty folder for each case keeps the question about replacing away and lets the
        // listing show the one new file.
        fs::remove_all(folder);
        fs::create_directories(folder);
        Set("REPORT_TYPE", c.type);
        Export(folder + "/" + c.name);
        EXPECT_EQ(Files(), std::set<std::string>{c.created});
    }
}

TEST_F(RaportCreatorTest, TheTextTablePadsByCharactersAndKeepsMarkupAsItStands) {
    SetRows({"Name", "Event"}, {{"\u00fc", "a <b> & c"}, {"ab", "x"}});
    // No setting is changed here, so the defaults are checked too: a text table with page numbers
    // and without form feeds. The first column is 2 wide for "ab", so the one character of "ü" is
    // followed by one blank of padding and the closing blank.
    const std::string path = folder + "/table.txt";
    const auto boxes = Export(path);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Data saved successfully");
    const std::string table = ReadFile(path);
    EXPECT_TRUE(Contains(table, "|\xc3\xbc  |a <b> & c |\n")) << table;
    EXPECT_TRUE(Contains(table, "|ab |x         |\n")) << table;
    EXPECT_TRUE(Contains(table, "Page 1\n")) << table;
    EXPECT_FALSE(Contains(table, "\f"));
}

TEST_F(RaportCreatorTest, ColumnsThatCannotFitAskFirstAndNoWritesNoFile) {
    const QStringList row(20, QString(20, 'x'));
    SetRows(QStringList(20, "H"), {row});
    // Twenty columns of at least 10 characters need 200, twice the line of 100 set next.
    Set("TR_MIN_COLUMN_WIDTH", "10");
    Set("TR_MAX_LINE_WIDTH", "100");
    const std::string path = folder + "/wide.txt";
    auto boxes = Export(path, {QMessageBox::No});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "WARNING");
    EXPECT_EQ(boxes[0].text,
              "It was impossible to optimize column length.\n"
              "Length of all columns is larger than 'Maximal line width' parameter value.\n"
              "Probably value of parameter 'Minimal column width' is too big.\n"
              "Do you want to continue?");
    EXPECT_FALSE(fs::exists(path));

    // The refused export wrote nothing, so the same path brings no question about replacing: Yes
    // answers the warning, Ok the success.
    boxes = Export(path, {QMessageBox::Yes, QMessageBox::Ok});
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "Data saved successfully");
    // Each column keeps the minimum: ten characters of each text per line, then the blank.
    EXPECT_TRUE(Contains(ReadFile(path), "|xxxxxxxxxx |xxxxxxxxxx |")) << ReadFile(path);
}

TEST_F(RaportCreatorTest, PagesEndWithFormFeedsOnlyWhenPagesAreUsed) {
    std::vector<QStringList> rows;
    // Twelve rows cannot stand on one page of ten lines, so a paged report must break at least
    // once.
    for (int i = 1; i <= 12; ++i) rows.push_back({QString::number(i), "host"});
    SetRows({"Number", "Partner"}, rows);
    // Form feeds stay switched on for both cases, so that TR_USE_PAGES alone decides whether they
    // are written.
    Set("TR_USE_FORM_FEED", "1");
    Set("TR_LINE_PER_PAGE", "10");
    struct Case {
        const char* usePages;
        bool paged;
    };
    for (const Case& c : {Case{"1", true}, Case{"0", false}}) {
        SCOPED_TRACE(c.usePages);
        Set("TR_USE_PAGES", c.usePages);
        const std::string path = folder + "/pages" + c.usePages + ".txt";
        Export(path);
        const std::string table = ReadFile(path);
        EXPECT_EQ(Contains(table, "\f"), c.paged) << table;
        EXPECT_EQ(Contains(table, "Page "), c.paged) << table;
        // The last row must be there in both cases: breaking pages may not lose rows.
        EXPECT_TRUE(Contains(table, "|12 |host |\n")) << table;
    }
}

TEST_F(RaportCreatorTest, AMissingFolderShowsTheOpenErrorOfEachFormat) {
    struct Case {
        const char* type;
        const char* name;
        const char* title;
    };
    // The two formats differ in the title of the box only; the text is the same, with error 2,
    // ENOENT, for the missing folder.
    for (const Case& c : {Case{"0", "out.csv", "APPLICATION ERROR"}, Case{"1", "out.txt", "ERROR"}}) {
        SCOPED_TRACE(c.type);
        Set("REPORT_TYPE", c.type);
        const std::string path = folder + "/missing/" + c.name;
        const auto boxes = Export(path);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, c.title);
        EXPECT_EQ(boxes[0].text.toStdString(), "Error opening file.\r\nFile Name: " + path +
                                                   "\r\nError Code:2\r\nMessage:   No such file or directory");
    }
}

TEST_F(RaportCreatorTest, AFailedWriteKeepsTheOldReportAndLeavesNoPartialFile) {
    std::vector<QStringList> rows;
    // A CSV row takes at least 28 bytes, as "1,host,a longer event text" has 26 and the line end
    // 2. So 400 rows come to more than 11200 bytes, well over the limit of 4096.
    for (int i = 1; i <= 400; ++i) rows.push_back({QString::number(i), "host", "a longer event text"});
    SetRows({"Number", "Partner", "Event"}, rows);
    for (const char* type : {"0", "1"}) {
        SCOPED_TRACE(type);
        Set("REPORT_TYPE", type);
        const std::string path = folder + (type[0] == '0' ? "/full.csv" : "/full.txt");
        std::ofstream(path) << "old report\n";
        std::vector<ModalAnswerer::Record> boxes;
        {
            // The limit holds for this block only. The old report is written before it and read
            // after it.
            const FileSizeLimit limit(4096);
            boxes = Export(path, {QMessageBox::Yes, QMessageBox::Ok});
        }
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].title, "INFORMATION");  // the replacement question
        EXPECT_EQ(boxes[1].title, "APPLICATION ERROR");
        EXPECT_EQ(boxes[1].text.toStdString(), "Error writing file.\r\nFile Name: " + path +
                                                   "\r\nError Code:27\r\nMessage:   File too large");
        EXPECT_EQ(ReadFile(path), "old report\n");
        fs::remove(path);
        // With the report itself removed, the folder must be empty; a staged file left behind
        // would show here.
        EXPECT_TRUE(Files().empty());
    }
}

// Where the folder of the file takes no new file, the box of a failure says
// what failed beside the file: the temporary folder, which holds the new
// bytes first, or the disk, which has no room for them; the file keeps its
// old bytes.
TEST_F(RaportCreatorTest, TheErrorBoxSaysWhatFailedBesideTheFile) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may mount a small disk and make a folder immutable";
    Set("REPORT_TYPE", "0");
    std::vector<QStringList> rows;  // more than the old file's block
    // A row takes at least 16 bytes, so the report has 16000 or more and needs new blocks on the
    // disk.
    for (int row = 1; row <= 1000; ++row) rows.push_back({QString::number(row), "host", "started"});
    SetRows({"Number", "Partner", "Event"}, rows);
    const std::string disk = folder + "/disk";
    fs::create_directories(disk);
    ASSERT_EQ(mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k"), 0);
    const std::string report = disk + "/report.csv";
    // Written before the filler, so that the old report has its place on the disk before the rest
    // is used up.
    std::ofstream(report) << "old";
    {
        struct statvfs room {};
        statvfs(disk.c_str(), &room);
        // Takes the free blocks times their size, so no block is left for the new report.
        std::ofstream(disk + "/filler") << std::string(room.f_bavail * room.f_frsize, 'f');
    }
    // TMPDIR must be set for the run, since a std::string cannot be built from a null pointer.
    const std::string temporary = getenv("TMPDIR");
    {
        // The disk's folder refuses new files during both exports, the temporary folder only
        // during the first. So the first fails where the new bytes are staged, and the second gets
        // past that and fails for want of room.
        const RefusingFolder refusing(disk);
        ASSERT_TRUE(refusing.refuses());
        std::vector<ModalAnswerer::Record> boxes;
        {
            const RefusingFolder refusingTemporary(temporary);
            ASSERT_TRUE(refusingTemporary.refuses());
            boxes = Export(report, {QMessageBox::Yes, QMessageBox::Ok});
        }
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text.toStdString(), "File already exists. Do you want to replace it? " + report);
        EXPECT_EQ(boxes[1].text.toStdString(),
                  "Error opening file.\r\nFile Name: " + report +
                      "\r\nThe folder of the file takes no new file, so the new bytes go to the temporary folder " +
                      temporary + " first. That folder failed.\r\nError Code:1\r\nMessage:   Operation not permitted");

        // The temporary folder takes files again, and the full disk is now what stops the export.
        boxes = Export(report, {QMessageBox::Yes, QMessageBox::Ok});
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].text.toStdString(),
                  "Error writing file.\r\nFile Name: " + report +
                      "\r\nThe disk has no room for the new file. The file was not changed.\r\nError Code:28"
                      "\r\nMessage:   No space left on device");
    }
    // The report lies on the mounted disk and has to be read before that is unmounted.
    EXPECT_EQ(ReadFile(report), "old");
    // The staged bytes must be gone after both failures. The check expects a temporary folder that
    // holds nothing else.
    EXPECT_EQ(NamesIn(temporary), std::set<std::string>{});
    // Comes after the block above, so the folder is no longer held as refusing when its disk goes.
    umount(disk.c_str());
}

// A report over a link writes what the link points to, also a file that is
// not there yet; the link stays.
TEST_F(RaportCreatorTest, AReportOverALinkWritesWhatItPointsToAndKeepsTheLink) {
    Set("REPORT_TYPE", "0");
    const std::string other = folder + "/other.csv";
    std::ofstream(other) << "other";
    const std::string path = folder + "/link.csv";
    // The first target exists and the second does not, so the second export has to create it
    // through the link.
    for (const std::string& target : {other, folder + "/none.csv"}) {
        SCOPED_TRACE(target);
        // Removes the link of the turn before and not its target, which the listing at the end
        // still expects.
        fs::remove(path);
        fs::create_symlink(target, path);
        // A link whose target is missing also counts as an existing file, so both turns bring the
        // question about replacing.
        const auto boxes = Export(path, {QMessageBox::Yes, QMessageBox::Ok});
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[0].text.toStdString(), "File already exists. Do you want to replace it? " + path);
        EXPECT_EQ(boxes[1].text, "Data saved successfully");
        EXPECT_TRUE(fs::is_symlink(path));
        EXPECT_EQ(ReadFile(target), "1,host-a,started\r\n2,host-b,a <b> & c\r\n");
    }
    EXPECT_EQ(Files(), (std::set<std::string>{"link.csv", "none.csv", "other.csv"}));
}

TEST_F(RaportCreatorTest, AReportKeepsTheModeOfTheFileItReplacesOrGetsTheModeOfANewFile) {
    Set("REPORT_TYPE", "0");
    // With this mask a new file gets 0666 & ~027 = 0640. The mask belongs to the whole process, so
    // the old one is put back at the end.
    const mode_t mask = umask(027);
    std::ofstream(folder + "/old.csv") << "old";
    // Set explicitly, since the mask would take away the right to read for others. 0604 differs
    // from the 0640 of a new file, so a lost mode cannot go unnoticed.
    fs::permissions(folder + "/old.csv", fs::perms(0604));
    fs::create_symlink(folder + "/old.csv", folder + "/link.csv");
    // The link's target keeps its mode.
    const std::pair<const char*, fs::perms> cases[] = {
        {"new.csv", fs::perms(0640)}, {"old.csv", fs::perms(0604)}, {"link.csv", fs::perms(0604)}};
    for (const auto& [name, mode] : cases) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        // Only a file that is there brings the question about replacing, so new.csv has one box to
        // answer and the others two.
        Export(path, fs::exists(path) ? std::vector{QMessageBox::Yes, QMessageBox::Ok} : std::vector{QMessageBox::Ok});
        EXPECT_EQ(fs::status(path).permissions(), mode);
    }
    umask(mask);
}

TEST_F(RaportCreatorTest, AnEmptyListWritesAnEmptyCsvOrOnlyTheHeader) {
    SetRows({"Number", "Partner"}, {});
    Set("REPORT_TYPE", "0");
    auto boxes = Export(folder + "/empty.csv");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Data saved successfully");
    // file_size() throws for a missing file, so this also proves that the empty report was
    // created.
    EXPECT_EQ(fs::file_size(folder + "/empty.csv"), 0u);

    Set("REPORT_TYPE", "1");
    boxes = Export(folder + "/empty.txt");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Data saved successfully");
    const std::string table = ReadFile(folder + "/empty.txt");
    // With no texts to measure, the headers stand whole, here with two blanks after each, and are
    // not cut to the width of a column's texts.
    EXPECT_TRUE(Contains(table, "|Number  |Partner  |\n")) << table;
}

TEST_F(RaportCreatorTest, ARefusedReplacementLeavesTheFileAsItWas) {
    Set("REPORT_TYPE", "0");
    const std::string path = folder + "/kept.csv";
    std::ofstream(path) << "old";
    // One answer is enough: after No the dialog shows no further box, and the report is not opened
    // for writing.
    const auto boxes = Export(path, {QMessageBox::No});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "INFORMATION");
    EXPECT_EQ(boxes[0].text.toStdString(), "File already exists. Do you want to replace it? " + path);
    EXPECT_EQ(ReadFile(path), "old");
}

TEST_F(RaportCreatorTest, AMissingSettingRefusesEveryExportSilently) {
    Drop("TR_USE_PAGES");
    // No box is expected, so the list of answers is empty and the dialog is closed right after the
    // export button.
    const auto boxes = Export(folder + "/none.txt", {});
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(Files().empty());
}

TEST_F(RaportCreatorTest, ASettingsFileThatCannotBeAttachedShowsNothing) {
    RaportCreator creator(&view, QString::fromStdString(folder + "/no-such.dat"));
    ModalAnswerer answerer;  // any modal widget would fail the test
    // The same -1 as from the close button, but here the dialog does not come up at all.
    EXPECT_EQ(creator.exec(), -1);
    EXPECT_TRUE(answerer.Records().empty());
}

// A close while an export runs (the window's close button, Escape) stops it,
// at the latest before its file takes the name: the dialog ends at once,
// without a message, and the report it would have replaced stays as it was,
// with nothing beside it. The text table's bar counts its pass over the
// widths too.
TEST_F(RaportCreatorTest, WhileAnExportRunsItsButtonsAreOffAndClosingStopsIt) {
    std::vector<QStringList> rows;
    // Enough rows that the export is still running when the timer gets its turn.
    for (int i = 0; i < 20000; ++i) rows.push_back({QString::number(i + 1), "host-a", "started"});
    SetRows({"Number", "Partner", "Event"}, rows);
    for (const bool text : {false, true}) {
        SCOPED_TRACE(text ? "text table" : "CSV");
        Set("REPORT_TYPE", text ? "1" : "0");
        const std::string name = folder + (text ? "/busy.txt" : "/busy.csv");
        std::ofstream(name) << "old";
        // The dialog is made here and not by Export(), since the watch needs its progress bar and
        // its close button.
        RaportCreator creator(&view, settingsPath);
        int progressAtClose = 0;
        // Starts as true, so the check below also fails if the timer did not catch the export at
        // work.
        bool closeEnabled = true;
        QTimer watch;
        // A timer of 0 ms fires whenever events are handled, which the export has to allow while
        // it runs. It waits for the first progress, notes it and closes the window; a value
        // already noted makes later ticks return at once, so close() is called once.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (creator.progressBar->value() <= 0 || progressAtClose > 0) return;
            progressAtClose = creator.progressBar->value();
            closeEnabled = creator.ybClose->isEnabled();
            // The text table passes over its rows three times, to measure, lay out and write them,
            // so its bar ends at 60000; the CSV goes through once and ends at 20000.
            EXPECT_EQ(creator.progressBar->maximum(), (text ? 3 : 1) * 20000);
            creator.close();
        });
        ModalAnswerer answerer;
        // The watch starts only when the dialog is up. No answer is queued for after the export,
        // because the close is to end the dialog by itself.
        answerer.Next()
            .Fill("fName", QString::fromStdString(name))
            .Do([&](QWidget*) { watch.start(0); })
            .Press("ybExport");
        answerer.Next().Press(QMessageBox::Yes);  // replace the old report
        EXPECT_EQ(creator.exec(), QDialog::Rejected);
        // The dialog and the question about replacing are the two; a message about the stop would
        // be a third.
        EXPECT_EQ(answerer.Records().size(), 2u);
        EXPECT_GT(progressAtClose, 0);
        EXPECT_FALSE(closeEnabled);
        EXPECT_EQ(ReadFile(name), "old");
        // Only the old report may be listed, so the stopped export has cleared away its staged
        // bytes.
        EXPECT_EQ(Files(), std::set<std::string>{fs::path(name).filename().string()});
        fs::remove(name);
    }
}

}  // namespace
