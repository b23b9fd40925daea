/*
 * Drives the file group dialog against a folder of made-up log files and checks which paths it
 * hands back. The fixture gives a test fresh user files and refills the folder; SetRule rewrites
 * the stored name rule, so it has to run before the dialog that should obey it. Pick queues the
 * user's actions, runs the dialog modally and returns its list, which is compared with the full
 * paths from In, order included. Other tests look at the dialog's fields, at the boxes that were
 * recorded or at the settings file.
 */
#include "dialogs/FileGroupDlg.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <filesystem>
#include <fstream>
#include <functional>

#include "DialogTestSupport.h"
#include "ModalAnswerer.h"
#include "params/UniParamsDbSQLite.h"

namespace {

// Month and day keep their leading zeros: 13 March 2016 gives host_20160313.log.
QString Named(const QDate& day) { return "host_" + day.toString("yyyyMMdd") + ".log"; }

class FileGroupDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings saved by an earlier test go away here; a rule or filter left behind would
        // change what the dialog lists.
        dialogtest::FreshApplication();
        folder = QString::fromStdString(teltest::TestFolder()) + "/logs";
        std::filesystem::remove_all(folder.toStdString());
        // One call makes the log folder and, in it, a directory whose name and date fit the March
        // 2016 window. Only its being a directory keeps it out of the expected lists.
        std::filesystem::create_directories((folder + "/host_20160315.log").toStdString());  // a folder
        // Besides plain matches the folder gets near misses: upper case letters, another prefix, a
        // month 13, a tail after ".log", the first day of 1970 and tomorrow. The recent names come
        // from the clock because the day limit counts back from the current date.
        const QDate today = QDate::currentDate();
        for (const QString& name :
             {QString("host_20160313.log"), QString("HOST_20160301.log"), QString("host_20160331.log"),
              QString("host_20160401.log"), QString("guest_20160313.log"), QString("host_20161313.log"),
              QString("host_20160313.log.bak"), QString("host_19700101.log"), Named(today), Named(today.addDays(-1)),
              Named(today.addDays(-2)), Named(today.addDays(1))})
            std::ofstream((folder + "/" + name).toStdString()) << "x\n";
    }
    // The default folders are shared by the whole process, so what FreshApplication set is taken
    // back.
    void TearDown() override { TELAppPaths::setDefaultFolders({}); }

    // Tests pass -1 as filterMatch for a pattern without a group to hold against the filter text.
    // The ASSERT macros need a void function, and a failure leaves only this helper, not the
    // calling test.
    static void SetRule(int filterMatch, const char* pattern) {
        UniParamsDbSQLite db;
        db.SetConnectionInfo(TELApp::fileGroupSettingsPath().toUtf8().constData(), "", "");
        ASSERT_TRUE(db.Load(0));
        ASSERT_TRUE(db.SetCurrentIntegerParameter("FILTER_MATCH", filterMatch));
        ASSERT_TRUE(db.SetCurrentStringParameter("REGEX_PATTERN", pattern));
    }

    // Runs the dialog as the session dialog does: the fields set, OK, the list.
    QStringList Pick(const std::function<void(FileGroupDlg&)>& choose) {
        FileGroupDlg dialog;
        viewertest::ModalAnswerer answerer;
        // Queued before exec, which blocks until the dialog closes. The callback runs while the
        // dialog is open, so its values replace those exec has loaded, and the captured references
        // are still alive.
        answerer.Next().Do([&](QWidget*) { choose(dialog); }).Press("&OK");
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_EQ(dialog.exec(true), QDialog::Accepted);
        QStringList files;
        EXPECT_TRUE(dialog.getFiles(files));
        return files;
    }

    QStringList In(const QStringList& names) const {
        QStringList paths;
        for (const QString& name : names) paths << folder + "/" + name;
        return paths;
    }

    // Kept without a trailing slash; In adds the one separator.
    QString folder;
};

TEST_F(FileGroupDlgTest, GetFilesListsTheWholeNamesInTheWindow) {
    const QDate today = QDate::currentDate();
    struct Case {
        const char* what;
        std::function<void(FileGroupDlg&)> window;
        QStringList expected;
    };
    // The cases share the filter "host". The first includes both end days of its window, the
    // second takes yesterday and today but not the day before, and the third still leaves out
    // tomorrow's file and the one with month 13.
    const Case cases[] = {
        {"between the first and the last of March 2016",
         [](FileGroupDlg& d) {
             d.betweenEnabled->setChecked(true);
             d.dateFrom->setDate(QDate(2016, 3, 1));
             d.dateTo->setDate(QDate(2016, 3, 31));
         },
         {"HOST_20160301.log", "host_20160313.log", "host_20160331.log"}},
        {"not older than one day",
         [](FileGroupDlg& d) {
             d.daysEnabled->setChecked(true);
             d.days->setValue(1);
         },
         {Named(today.addDays(-1)), Named(today)}},
        {"no date selection",
         [](FileGroupDlg& d) { d.dateGroup->setChecked(false); },
         {"HOST_20160301.log", "host_19700101.log", "host_20160313.log", "host_20160331.log", "host_20160401.log",
          Named(today.addDays(-2)), Named(today.addDays(-1)), Named(today)}},
    };
    for (const Case& c : cases) {
        QStringList expected = In(c.expected);
        // The comparison includes the order. QString sorts by code unit, so "HOST_20160301.log"
        // comes before the names in lower case.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Pick([&](FileGroupDlg& d) {
                      d.directory->setText(folder);
                      d.filter->setText("host");
                      d.dateGroup->setChecked(true);
                      // Runs after the common settings, so that the last case can switch the date
                      // group off again.
                      c.window(d);
                  }),
                  expected)
            << c.what;
    }
}

TEST_F(FileGroupDlgTest, AnUnanchoredRuleTakesWholeNamesAndNoFilterGroupPassesEveryPrefix) {
    // The pattern has no anchors and would also be found inside "host_20160313.log.bak"; that file
    // must stay out because the whole name has to match.
    SetRule(-1, "([a-z]+)_([0-9]{4})([0-9]{2})([0-9]{2})[.]log");
    EXPECT_EQ(Pick([&](FileGroupDlg& d) {
                  // The trailing slash must not be doubled in the results, which are compared with
                  // paths holding a single one.
                  d.directory->setText(folder + "/");
                  d.filter->setText("nothing matches this");
                  d.dateGroup->setChecked(true);
                  d.betweenEnabled->setChecked(true);
                  // Equal bounds make a window of one day, 13 March, and not an empty one.
                  d.dateFrom->setDate(QDate(2016, 3, 13));
                  d.dateTo->setDate(QDate(2016, 3, 13));
              }),
              In({"guest_20160313.log", "host_20160313.log"}));
}

TEST_F(FileGroupDlgTest, TwoDigitYearsAreOfTheTwentiethCenturyAndInvalidDatesNeverPass) {
    SetRule(-1, "([a-z]+)_([0-9]+)-([0-9]+)-([0-9]+)");
    FileGroupDlg dialog;
    // init loads the rule just stored, so fileMatches can be asked without showing the dialog.
    // With no window chosen, a refusal below comes from the date itself.
    ASSERT_TRUE(dialog.init(true));  // the shipped choices: no date selection
    EXPECT_TRUE(dialog.fileMatches("host_99-12-31"));
    // The first accepted day, 1 January 1970, written with two digits and without leading zeros;
    // the day before it is refused below.
    EXPECT_TRUE(dialog.fileMatches("host_70-1-1"));
    EXPECT_TRUE(dialog.fileMatches("host_1970-01-01"));
    EXPECT_FALSE(dialog.fileMatches("host_2016-13-01"));
    EXPECT_FALSE(dialog.fileMatches("host_2016-02-30"));
    EXPECT_FALSE(dialog.fileMatches("host_1969-12-31"));
}

TEST_F(FileGroupDlgTest, AnEmptyDirectoryListsNothing) {
    const QString here = QDir::currentPath();
    // Makes the folder with matching files the current one, so a dialog that took an empty
    // directory for the current directory would list them and fail the test.
    QDir::setCurrent(folder);
    const QStringList files = Pick([](FileGroupDlg& d) {
        d.directory->setText("");
        d.filter->setText("host");
        d.dateGroup->setChecked(false);
    });
    // The current directory belongs to the process, so it is put back for the tests that follow.
    QDir::setCurrent(here);
    EXPECT_TRUE(files.isEmpty());
}

TEST_F(FileGroupDlgTest, AnEmptyOrInvalidFilterKeepsTheDialogOpen) {
    YRegex expected;
    // Compiles the same broken pattern to get the library's own error text, which the second
    // message box has to end with.
    const RegexResultC compiled = expected.Init("host(", YREG_ICASE);
    ASSERT_NE(compiled.Code(), yr_Success);

    FileGroupDlg dialog;
    viewertest::ModalAnswerer answerer;
    // Five windows in order: the dialog, the box about the empty filter, the dialog again, the box
    // about the bad pattern, and the dialog a last time. The boxes are therefore records 1 and 3.
    answerer.Next().Fill("filter", "").Press("&OK");
    answerer.Next().Press("OK");
    answerer.Next().Fill("filter", "host(").Press("&OK");
    answerer.Next().Press("OK");
    answerer.Next().Press("&Cancel");
    EXPECT_EQ(dialog.exec(true), QDialog::Rejected);
    ASSERT_EQ(answerer.Records().size(), 5u);
    EXPECT_EQ(answerer.Records()[1].title, "ERROR");
    EXPECT_EQ(answerer.Records()[1].text, "Filter pattern is not specified.");
    EXPECT_EQ(answerer.Records()[3].title, "ERROR");
    EXPECT_EQ(answerer.Records()[3].text, QString("Filter pattern has wrong format.") + ExceptionText(&compiled));
    // The dialog was cancelled in the end, so the refused "host(" must not have reached the
    // settings file.
    EXPECT_EQ(dialogtest::Rows(TELApp::fileGroupSettingsPath(),
                               "SELECT param_value FROM param_value v JOIN parameter p ON p.param_id = v.param_id"
                               " WHERE param_code_name = 'G_FILTER'"),
              "");
}

TEST_F(FileGroupDlgTest, AcceptedChoicesComeBackInANewDialog) {
    // The returned list is not used; the accepted OK matters, because it stores the choices.
    Pick([&](FileGroupDlg& d) {
        d.directory->setText(folder);
        d.filter->setText("ho.t");
        d.dateGroup->setChecked(true);
        d.betweenEnabled->setChecked(true);
        d.dateFrom->setDate(QDate(2016, 3, 1));
        // The last whole day that a signed 32-bit time_t can hold.
        d.dateTo->setDate(QDate(2038, 1, 18));
    });
    {
        FileGroupDlg dialog;
        viewertest::ModalAnswerer answerer;
        // The fields are filled when exec opens the dialog, so it is run and cancelled before they
        // are read.
        answerer.Next().Press("&Cancel");
        EXPECT_EQ(dialog.exec(true), QDialog::Rejected);
        EXPECT_EQ(dialog.directory->text(), folder);
        EXPECT_EQ(dialog.filter->text(), "ho.t");
        EXPECT_TRUE(dialog.dateGroup->isChecked());
        EXPECT_TRUE(dialog.betweenEnabled->isChecked());
        EXPECT_EQ(dialog.dateFrom->date(), QDate(2016, 3, 1));
        EXPECT_EQ(dialog.dateTo->date(), QDate(2038, 1, 18));
    }
    // Sets neither directory nor filter: both come from the first round, and "ho.t" must survive
    // this second save as well.
    Pick([&](FileGroupDlg& d) {
        d.dateGroup->setChecked(true);
        d.daysEnabled->setChecked(true);
        d.days->setValue(12);
    });
    FileGroupDlg again;
    viewertest::ModalAnswerer answerer;
    answerer.Next().Press("&Cancel");
    again.exec(true);
    EXPECT_TRUE(again.daysEnabled->isChecked());
    EXPECT_EQ(again.days->value(), 12);
    EXPECT_EQ(again.filter->text(), "ho.t");
}

TEST_F(FileGroupDlgTest, AnUnreadableSettingsFileIsNotShown) {
    std::filesystem::remove(TELApp::fileGroupSettingsPath().toStdString());
    FileGroupDlg dialog;
    // Neither Accepted (1) nor Rejected (0), so a caller can tell a failed load from a cancel. No
    // answers are queued, as no window should open.
    EXPECT_EQ(dialog.exec(true), -1);
}

TEST_F(FileGroupDlgTest, CancellingTheDirectoryChooserEmptiesTheField) {
    FileGroupDlg dialog;
    viewertest::ModalAnswerer answerer;
    answerer.Next().Reject();
    // Called directly, without running the dialog, so the chooser is the only window recorded.
    dialog.onBrowse();
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].objectName, "open dir dialog");
    EXPECT_EQ(answerer.Records()[0].title, "Choose a directory");
    EXPECT_EQ(dialog.directory->text(), "");
}

TEST_F(FileGroupDlgTest, EachGroupBoxIsReadByItsOwnTitle) {
    FileGroupDlg dialog;
    for (QGroupBox* box : {dialog.groupBox2, dialog.dateGroup, dialog.groupBox3}) {
        // The accessible name is what a screen reader speaks for the box.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name), box->title())
            << box->objectName().toStdString();
    }
}

}  // namespace
