/*
 * Drives the widgets of a real ConnectDlg and checks the result in three places: the widgets, the
 * boxes that were shown and the rows of the session database. A modal box blocks the call that
 * opens it, so a test queues its answers with Next() before the click or menu action. Answers are
 * used in the order queued, and Records() holds the boxes in the order shown, counting the file
 * name boxes that AddFile opens. Sessions stored directly through sessionsDb() are added before
 * the dialog is built, so that its list has them.
 */
#include "dialogs/ConnectDlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <fstream>

#include "DialogTestSupport.h"
#include "ModalAnswerer.h"
#include "app/TelSettings.h"
#include "dialogs/FileGroupDlg.h"
#include "dialogs/SharedConnectDlg.h"
#include "storage/SessionsDb.h"

namespace {

// Walks the used slots in index order, so a comparison with a QStringList checks the order of the
// sources as well as their text.
QStringList Texts(const PagedArrayC<StringC>& list) {
    QStringList texts;
    for (int i = list.NextUsed(-1); i >= 0; i = list.NextUsed(i)) texts << QString::fromUtf8(list.Get(i)->CStr());
    return texts;
}

// Reads column 0 of the top-level rows from top to bottom, so comparisons also fix the order in
// the list.
QStringList Files(const ConnectDlg& dialog) {
    QStringList files;
    for (int i = 0; i < dialog.fileList->topLevelItemCount(); ++i) files << dialog.fileList->topLevelItem(i)->text(0);
    return files;
}

// Gives the tests a common ODBC setup, made once for the suite, while SetUp and TearDown run
// around each test.
class ConnectDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Two data sources of our own; the system files are never read.
        const std::string folder = teltest::TestFolder() + "/odbc";
        std::filesystem::create_directories(folder + "/system");
        // The driver name defined here is what the Driver= lines of alpha and beta refer to. Each
        // temporary stream closes at the end of its statement, so the files are complete before
        // the variables point to them.
        std::ofstream(folder + "/system/odbcinst.ini") << "[SQLite3]\nDriver=libsqlite3odbc.so\n";
        // Creates a system list without entries, so that alpha and beta are the only two data
        // sources the dialog can list.
        std::ofstream(folder + "/system/odbc.ini").flush();
        std::ofstream(folder + "/odbc.ini") << "[alpha]\nDriver=SQLite3\nDatabase=" << folder << "/a.db\n\n"
                                            << "[beta]\nDriver=SQLite3\nDatabase=" << folder << "/b.db\n";
        // The last argument, 1, replaces a value that the environment already has.
        setenv("ODBCSYSINI", (folder + "/system").c_str(), 1);
        setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
    }
    void SetUp() override { dialogtest::FreshApplication(); }
    // Runs even when an ASSERT has ended the test body early, so the default folders are reset for
    // the next test in that case too.
    void TearDown() override { TELAppPaths::setDefaultFolders({}); }

    // Queries the database file by SQL instead of asking the dialog. Columns are joined by '|' and
    // rows by ';', so two sessions with their default flags read "Default|1;night|0".
    static std::string SessionRows(const char* sql) { return dialogtest::Rows(TELApp::sessionsDbPath(), sql); }

    // Queues the answer first, because the click returns only after the file name box has closed.
    // Each call adds one entry to Records().
    static void AddFile(viewertest::ModalAnswerer& answerer, ConnectDlg& dialog, const QString& path) {
        answerer.Next().Fill("fileName", path).Press("&OK");
        QTest::mouseClick(dialog.addFBtn, Qt::LeftButton);
    }

    // Action 1 of the Save button's menu asks for a new name; action 0, which the tests trigger
    // directly, saves to the current session. Answers queued before this call are used up first.
    static void SaveAs(viewertest::ModalAnswerer& answerer, ConnectDlg& dialog, const QString& name) {
        answerer.Next().Fill("filterName", name).Press("&OK");
        dialog.saveBtn->menu()->actions().at(1)->trigger();
    }
};

TEST_F(ConnectDlgTest, OpensOnTheDefaultSessionWithTheListedDataSources) {
    viewertest::ModalAnswerer answerer;
    ConnectDlg dialog;
    EXPECT_EQ(dialog.objectName(), "ConnectDlg");
    EXPECT_EQ(dialog.windowTitle(), "Log Source Configuration");
    EXPECT_EQ(dialog.sessionList->currentText(), "Default");
    EXPECT_EQ(dialog.odbcSource->count(), 2);
    EXPECT_EQ(dialog.odbcSource->itemText(0), "alpha");
    EXPECT_EQ(dialog.odbcSource->itemText(1), "beta");
    EXPECT_EQ(dialog.findChild<QLabel*>("statusLabel")->text(), "Tavo Sources: 0");
    // Opening on a stored default session must not raise any box.
    EXPECT_TRUE(answerer.Records().empty());
}

TEST_F(ConnectDlgTest, AnEmptySessionDatabaseShowsOneErrorBox) {
    dialogtest::Exec(TELApp::sessionsDbPath(), "DELETE FROM tel_sessions");
    viewertest::ModalAnswerer answerer;
    // The box comes up inside the constructor, so its answer has to be waiting before the dialog
    // is declared.
    answerer.Next().Press("OK");
    ConnectDlg dialog;
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].title, "ERROR");
    EXPECT_EQ(dialog.sessionList->count(), 0);
    EXPECT_EQ(dialog.fileList->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog.odbcSourceEnabled->isChecked());
}

// Duplicates are found by exact text: of the four paths only the second is dropped, since a
// different case or different slashes make another entry.
TEST_F(ConnectDlgTest, FilesAreAddedOnceAsGivenAndTheLastChoiceIsTheTavoPath) {
    viewertest::ModalAnswerer answerer;
    ConnectDlg dialog;
    AddFile(answerer, dialog, "/var/log/tavo/a.log");
    AddFile(answerer, dialog, "/var/log/tavo/a.log");
    AddFile(answerer, dialog, "/var/log/tavo/A.log");
    AddFile(answerer, dialog, "\\var\\log\\tavo\\a.log");
    // Records 0 to 3 are the four boxes above, 4 is the box with the empty name and 5 is the
    // warning. The name is then asked for again, which is why a third answer, Cancel, is queued.
    answerer.Next().Fill("fileName", "").Press("&OK");
    answerer.Next().Press("OK");
    answerer.Next().Press("&Cancel");
    QTest::mouseClick(dialog.addFBtn, Qt::LeftButton);
    EXPECT_EQ(answerer.Records()[5].title, "WARNING");
    EXPECT_EQ(answerer.Records()[5].text, "File name must not be empty");
    EXPECT_EQ(Files(dialog),
              QStringList({"/var/log/tavo/a.log", "/var/log/tavo/A.log", "\\var\\log\\tavo\\a.log"}));
    EXPECT_EQ(dialog.findChild<QLabel*>("statusLabel")->text(), "Tavo Sources: 3");

    // A separate settings object reads the configuration back, which shows that the path was
    // written out and not merely kept by the dialog.
    TelSettings written;
    ASSERT_TRUE(written.readConfiguration());
    EXPECT_STREQ(written.tavoPath().CStr(), "\\var\\log\\tavo\\a.log");
    // Do() looks at the open box before Press() closes it, so this sees the path the box starts
    // with.
    answerer.Next().Do([](QWidget* modal) {
        EXPECT_EQ(modal->findChild<QLineEdit*>("fileName")->text(), "\\var\\log\\tavo\\a.log");
    }).Press("&Cancel");
    QTest::mouseClick(dialog.addFBtn, Qt::LeftButton);
}

TEST_F(ConnectDlgTest, ExecSessionGivesTheSourcesOfTheDialog) {
    viewertest::ModalAnswerer answerer;
    ConnectDlg dialog;
    AddFile(answerer, dialog, "/logs/b.log");
    AddFile(answerer, dialog, "/logs/a.log");
    SessionData data;
    // execSession blocks while the dialog is open, so the fields are changed from inside the
    // answer.
    answerer.Next().Do([&](QWidget*) {
        dialog.useSysLog->setChecked(true);
        dialog.odbcSourceEnabled->setChecked(true);
        dialog.odbcUser->setText("reader");
        dialog.odbcPass->setText("secret");
        dialog.odbcSource->setCurrentIndex(1);
        // Two files, the system log and one ODBC source make 4.
        EXPECT_EQ(dialog.findChild<QLabel*>("statusLabel")->text(), "Tavo Sources: 4");
    }).Press("&OK");
    ASSERT_TRUE(dialog.execSession(data));
    EXPECT_EQ(Texts(data.fileSources), QStringList({"/logs/b.log", "/logs/a.log"}));
    EXPECT_EQ(Texts(data.eventLogSources), QStringList({"localhost"}));
    EXPECT_EQ(Texts(data.odbcSources), QStringList({"odbc://beta?user=reader&pass=secret"}));
    EXPECT_STREQ(data.name.CStr(), "");

    // The dialog keeps its state between runs: the ODBC box is still checked from the first run,
    // so a source is expected again although user and password are now empty.
    answerer.Next().Do([&](QWidget*) {
        dialog.useSysLog->setChecked(false);
        dialog.odbcUser->clear();
        dialog.odbcPass->clear();
        dialog.odbcSource->setCurrentIndex(0);
    }).Press("&OK");
    ASSERT_TRUE(dialog.execSession(data));
    // The same data object is passed a second time; an empty list here shows that the earlier
    // "localhost" was replaced, not added to.
    EXPECT_EQ(Texts(data.eventLogSources), QStringList());
    EXPECT_EQ(Texts(data.odbcSources), QStringList({"odbc://alpha?user=&pass="}));

    answerer.Next().Press("&Exit");
    SessionData untouched;
    SessionData::append(untouched.fileSources, "kept");
    // Leaving with Exit returns false and must not touch the caller's data, hence the entry put in
    // beforehand.
    EXPECT_FALSE(dialog.execSession(untouched));
    EXPECT_EQ(Texts(untouched.fileSources), QStringList({"kept"}));
}

TEST_F(ConnectDlgTest, SessionsAreSavedSetAsDefaultAndDeletedWithTheExactBoxes) {
    viewertest::ModalAnswerer answerer;
    ConnectDlg dialog;
    AddFile(answerer, dialog, "/logs/night.log");
    dialog.odbcSourceEnabled->setChecked(true);
    dialog.odbcUser->setText("reader");
    dialog.odbcPass->setText("secret");
    // Three answers serve one Save As: the name "Default" is refused, the information box is
    // closed, and the "night" queued by SaveAs is taken. With the file name box as record 0, the
    // name box is record 1 and the information box record 2.
    answerer.Next().Fill("filterName", "Default").Press("&OK");
    answerer.Next().Press("OK");
    SaveAs(answerer, dialog, "night");
    EXPECT_EQ(answerer.Records()[2].title, "Information");
    EXPECT_EQ(answerer.Records()[2].text, "Session: Default already exists. Please choose different name.");
    EXPECT_EQ(answerer.Records()[1].title, "Session Name");
    EXPECT_EQ(dialog.sessionList->currentText(), "night");
    EXPECT_EQ(SessionRows("SELECT session_name, is_default FROM tel_sessions ORDER BY session_name"),
              "Default|1;night|0");
    EXPECT_EQ(SessionRows("SELECT source FROM tavo_file_source"), "/logs/night.log");
    // Shows that a source row exists at all; without this, the zero in the next check would also
    // hold for an empty table.
    EXPECT_EQ(SessionRows("SELECT count(*) FROM tavo_odbc_source"), "1");
    EXPECT_EQ(SessionRows("SELECT count(*) FROM tavo_odbc_source WHERE source LIKE '%secret%'"), "0");

    AddFile(answerer, dialog, "/logs/day.log");
    // Saves to the current session without a name box, so "night" now has both files.
    dialog.saveBtn->menu()->actions().at(0)->trigger();
    EXPECT_EQ(SessionRows("SELECT source FROM tavo_file_source ORDER BY source"), "/logs/day.log;/logs/night.log");

    QTest::mouseClick(dialog.setAsDefaultBtn, Qt::LeftButton);
    EXPECT_EQ(dialog.sessionList->currentText(), "night");
    EXPECT_EQ(SessionRows("SELECT session_name FROM tel_sessions WHERE is_default = 1"), "night");

    // "night" has just become the default, and deleting the default is refused with an error box.
    answerer.Next().Press("OK");
    QTest::mouseClick(dialog.deleteBtn, Qt::LeftButton);
    EXPECT_EQ(answerer.Records().back().title, "Error");
    EXPECT_EQ(answerer.Records().back().text, "Default session removing is not allowed");

    // "Default" is an ordinary session by now, whatever its name says, so it can be deleted; the
    // dialog then moves to "night" and loads its sources.
    dialogtest::Choose(dialog.sessionList, "Default");
    QTest::mouseClick(dialog.deleteBtn, Qt::LeftButton);
    EXPECT_EQ(SessionRows("SELECT session_name FROM tel_sessions"), "night");
    EXPECT_EQ(dialog.sessionList->currentText(), "night");
    EXPECT_EQ(Files(dialog), QStringList({"/logs/night.log", "/logs/day.log"}));  // the current entry's sources
    EXPECT_EQ(dialog.odbcPass->text(), "secret");

    // Takes the flag from the last session behind the dialog's back. With no default to be found,
    // the delete reports that and the row stays.
    dialogtest::Exec(TELApp::sessionsDbPath(), "UPDATE tel_sessions SET is_default = 0");
    answerer.Next().Press("OK");
    QTest::mouseClick(dialog.deleteBtn, Qt::LeftButton);
    EXPECT_EQ(answerer.Records().back().title, "ERROR");
    EXPECT_EQ(answerer.Records().back().text, "Default session not found");
    EXPECT_EQ(SessionRows("SELECT count(*) FROM tel_sessions"), "1");
}

// An empty name must not switch to another entry while the list keeps this
// session's sources: the next Save would write them there.
TEST_F(ConnectDlgTest, SaveAsCancelledOrEmptySavesNothingAndStaysOnTheSession) {
    SessionData night;
    SessionData::append(night.fileSources, "/logs/night.log");
    ASSERT_TRUE(TELApp::sessionsDb()->addSession("night", night));
    viewertest::ModalAnswerer answerer;
    ConnectDlg dialog;
    dialogtest::Choose(dialog.sessionList, "night");
    answerer.Next().Press("&Cancel");
    dialog.saveBtn->menu()->actions().at(1)->trigger();
    SaveAs(answerer, dialog, "");
    EXPECT_EQ(SessionRows("SELECT count(*) FROM tel_sessions"), "2");
    EXPECT_EQ(dialog.sessionList->currentText(), "night");
    // A plain Save after both failed attempts shows where the sources go: the join lists sessions
    // that own file sources, and only "night" may appear.
    dialog.saveBtn->menu()->actions().at(0)->trigger();
    EXPECT_EQ(SessionRows("SELECT session_name FROM tel_sessions JOIN tavo_file_source USING (session_id)"), "night");
}

// Two programs edit one session: a Save over sources that changed in the file
// since the dialog read them asks first; No leaves the file as it is.
TEST_F(ConnectDlgTest, SavingOverAnotherProgramsChangeAsksFirst) {
    SessionData night;
    SessionData::append(night.fileSources, "/logs/a.log");
    ASSERT_TRUE(TELApp::sessionsDb()->addSession("night", night));
    const char* files = "SELECT source FROM tavo_file_source ORDER BY source";
    viewertest::ModalAnswerer answerer;
    // Two dialogs in one process act as the two programs. Both load "night" before either saves,
    // so the second still knows only a.log when the first adds b.log.
    ConnectDlg first, second;
    dialogtest::Choose(first.sessionList, "night");
    dialogtest::Choose(second.sessionList, "night");

    AddFile(answerer, first, "/logs/b.log");
    first.saveBtn->menu()->actions().at(0)->trigger();
    ASSERT_EQ(answerer.Records().size(), 1u);  // the file name only: nothing had changed
    EXPECT_EQ(SessionRows(files), "/logs/a.log;/logs/b.log");

    AddFile(answerer, second, "/logs/c.log");
    answerer.Next().Press(QMessageBox::No);
    second.saveBtn->menu()->actions().at(0)->trigger();
    // Two file name boxes and the question make three records.
    ASSERT_EQ(answerer.Records().size(), 3u);
    EXPECT_EQ(answerer.Records()[2].title, "Question");
    EXPECT_EQ(answerer.Records()[2].text,
              "The session 'night' was changed by another program after it was read here. Do you want to replace it "
              "with the sources shown here?");
    EXPECT_EQ(SessionRows(files), "/logs/a.log;/logs/b.log");

    // Yes replaces the stored sources with those of the second dialog and merges nothing: it held
    // a.log and c.log, so b.log is gone.
    answerer.Next().Press(QMessageBox::Yes);
    second.saveBtn->menu()->actions().at(0)->trigger();
    EXPECT_EQ(SessionRows(files), "/logs/a.log;/logs/c.log");
    second.saveBtn->menu()->actions().at(0)->trigger();  // its own save is what it read last
    EXPECT_EQ(answerer.Records().size(), 4u);

    // Another process writes the file directly.
    dialogtest::Exec(TELApp::sessionsDbPath(),
                     "INSERT INTO tavo_syslog_source SELECT session_id, 'localhost' FROM tel_sessions WHERE "
                     "session_name = 'night'");
    // The new row is a change the dialog has not read, so it asks again, as the fifth record. Its
    // system log box is unchecked, so Yes removes the row.
    answerer.Next().Press(QMessageBox::Yes);
    second.saveBtn->menu()->actions().at(0)->trigger();
    EXPECT_EQ(answerer.Records().size(), 5u);
    EXPECT_EQ(SessionRows("SELECT count(*) FROM tavo_syslog_source"), "0");
}

// The key file lost: the session shows its sources with the password empty,
// Save keeps the stored password, and a typed one is stored with the new key.
TEST_F(ConnectDlgTest, APasswordThatCannotBeReadIsKeptUntilTheUserTypesOne) {
    SessionData night;
    SessionData::append(night.fileSources, "/logs/night.log");
    SessionData::append(night.odbcSources, "odbc://beta?user=reader&pass=secret");
    ASSERT_TRUE(TELApp::sessionsDb()->addSession("night", night));
    const char* stored = "SELECT source FROM tavo_odbc_source";
    // Keeps the stored text from before the key is lost, to compare it exactly after the Save.
    const std::string sealed = SessionRows(stored);
    // The order matters: the session has to be stored while the key file still exists, and init()
    // runs again only once the file is gone.
    std::filesystem::remove(PasswordCipher::defaultKeyFile().CStr());
    teltest::App().init();

    viewertest::ModalAnswerer answerer;
    ConnectDlg dialog;
    dialogtest::Choose(dialog.sessionList, "night");
    EXPECT_TRUE(answerer.Records().empty());
    EXPECT_EQ(Files(dialog), QStringList({"/logs/night.log"}));
    EXPECT_TRUE(dialog.odbcSourceEnabled->isChecked());
    EXPECT_EQ(dialog.odbcUser->text(), "reader");
    EXPECT_EQ(dialog.odbcSource->currentText(), "beta");
    EXPECT_EQ(dialog.odbcPass->text(), "");
    EXPECT_EQ(dialog.odbcPass->placeholderText(), "The stored password cannot be read");

    // Changes another source, so the "localhost" row below proves that the Save took place while
    // the stored password text stayed the same.
    dialog.useSysLog->setChecked(true);
    dialog.saveBtn->menu()->actions().at(0)->trigger();
    EXPECT_TRUE(answerer.Records().empty());
    EXPECT_EQ(SessionRows(stored), sealed);
    EXPECT_EQ(SessionRows("SELECT source FROM tavo_file_source"), "/logs/night.log");
    EXPECT_EQ(SessionRows("SELECT source FROM tavo_syslog_source"), "localhost");

    // Sends key events as a user's typing does; setText() would not emit QLineEdit's textEdited
    // signal.
    QTest::keyClicks(dialog.odbcPass, "typed");
    dialog.saveBtn->menu()->actions().at(0)->trigger();
    EXPECT_EQ(SessionRows(stored).find("typed"), std::string::npos);
    SessionData back;
    // Reads the session back through the database class, since the row itself must not contain the
    // typed text.
    ASSERT_TRUE(TELApp::sessionsDb()->getSession("night", back));
    EXPECT_EQ(Texts(back.odbcSources), QStringList({"odbc://beta?user=reader&pass=typed"}));
    EXPECT_FALSE(back.hasUnreadablePassword());
    // Choosing the session again loads the stored state, in which the password is readable, so the
    // placeholder goes.
    dialogtest::Choose(dialog.sessionList, "night");
    EXPECT_EQ(dialog.odbcPass->placeholderText(), "");
}

TEST_F(ConnectDlgTest, AStoredDataSourceThatIsNotListedIsKept) {
    SessionData old;
    // "gamma" is in neither ODBC file. Choosing the session adds it to the two listed names, which
    // gives the count of 3 below, and the source string comes back unchanged.
    SessionData::append(old.odbcSources, "odbc://gamma?user=u&pass=p");
    SessionData longPassword;
    SessionData::append(longPassword.odbcSources, "odbc://alpha?user=u&pass=0123456789012345678901234567890123456789");
    ASSERT_TRUE(TELApp::sessionsDb()->addSession("long", longPassword));
    ASSERT_TRUE(TELApp::sessionsDb()->addSession("old", old));
    viewertest::ModalAnswerer answerer;
    ConnectDlg dialog;
    dialogtest::Choose(dialog.sessionList, "old");
    EXPECT_TRUE(dialog.odbcSourceEnabled->isChecked());
    EXPECT_EQ(dialog.odbcSource->currentText(), "gamma");
    EXPECT_EQ(Texts(dialog.dialogToSessionData().odbcSources), QStringList({"odbc://gamma?user=u&pass=p"}));
    EXPECT_EQ(dialog.odbcSource->count(), 3);

    dialogtest::Choose(dialog.sessionList, "long");  // the field holds 32 characters
    // The stored password has 40 digits; the field keeps the first 32, that is three runs of 0 to
    // 9 followed by "01".
    EXPECT_EQ(dialog.odbcPass->text(), "01234567890123456789012345678901");
    EXPECT_EQ(dialog.odbcSource->currentText(), "alpha");
}

TEST_F(ConnectDlgTest, RemovingAnEntrySelectsTheOneBelowOrAbove) {
    viewertest::ModalAnswerer answerer;
    ConnectDlg dialog;
    for (const char* path : {"/1", "/2", "/3"}) AddFile(answerer, dialog, path);
    // Adding files makes no entry current, so there is nothing to remove yet.
    EXPECT_FALSE(dialog.removeFBtn->isEnabled());
    dialog.fileList->setCurrentItem(dialog.fileList->topLevelItem(2));
    EXPECT_TRUE(dialog.removeFBtn->isEnabled() && dialog.editFBtn->isEnabled());
    // "/3" is the last entry and has none below it, so the selection moves up to "/2".
    QTest::mouseClick(dialog.removeFBtn, Qt::LeftButton);
    EXPECT_EQ(dialog.fileList->currentItem()->text(0), "/2");
    dialog.fileList->setCurrentItem(dialog.fileList->topLevelItem(0));
    // Removing "/1" from the top selects the entry below it, again "/2".
    QTest::mouseClick(dialog.removeFBtn, Qt::LeftButton);
    EXPECT_EQ(Files(dialog), QStringList({"/2"}));
    EXPECT_EQ(dialog.fileList->currentItem()->text(0), "/2");
    QTest::mouseClick(dialog.removeAllBtn, Qt::LeftButton);
    EXPECT_EQ(dialog.fileList->topLevelItemCount(), 0);
    EXPECT_FALSE(dialog.removeFBtn->isEnabled());
}

TEST_F(ConnectDlgTest, AGroupAddsItsFilesInOrderWithoutDuplicates) {
    const QString folder = QString::fromStdString(teltest::TestFolder()) + "/group";
    std::filesystem::create_directories(folder.toStdString());
    for (const char* name : {"host_20160302.log", "host_20160301.log", "guest_20160301.log"})
        std::ofstream((folder + "/" + name).toStdString()) << "x\n";
    viewertest::ModalAnswerer answerer;
    ConnectDlg dialog;
    // One host file is in the list before the group is added, so the group finds it a second time.
    AddFile(answerer, dialog, folder + "/host_20160302.log");
    answerer.Next().Do([&](QWidget* modal) {
        auto* group = qobject_cast<FileGroupDlg*>(modal);
        // A failed ASSERT returns from the lambda only, which is allowed because the lambda
        // returns void; the test body goes on.
        ASSERT_NE(group, nullptr);
        group->directory->setText(folder);
        group->filter->setText("host");
        // With the date group off, only the text "host" limits the choice. The guest file is left
        // out, the file already listed keeps its first place, and the other host file follows it.
        group->dateGroup->setChecked(false);
    }).Press("&OK");
    QTest::mouseClick(dialog.tFileGroupBtn, Qt::LeftButton);
    EXPECT_EQ(Files(dialog), QStringList({folder + "/host_20160302.log", folder + "/host_20160301.log"}));
}

TEST_F(ConnectDlgTest, TheSharedDialogIsMadeOnceAndGoesWithItsParent) {
    viewertest::ModalAnswerer answerer;
    auto* main = new QWidget;
    ConnectDlg* shared = SharedConnectDlg::connectDialog(main);
    EXPECT_EQ(SharedConnectDlg::connectDialog(main), shared);
    EXPECT_EQ(shared->parent(), main);
    // Deletes the shared dialog as a child of main, so "shared" must not be used from here on.
    delete main;
    ConnectDlg* fresh = SharedConnectDlg::connectDialog(nullptr);
    ASSERT_NE(fresh, nullptr);
    // The second dialog was made without a parent, so no other object deletes it; release() has to
    // do so while the application still exists.
    SharedConnectDlg::release();
}

}  // namespace
