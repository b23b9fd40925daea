/*
 * Exercises the log filter editor from both ends: criteria put into its widgets are read back from
 * the filter database, from currentFilter or from a newly built dialog. The fixture seeds the user
 * folder, whose database starts with a single filter, Default. Saving under a new name opens a
 * modal question, so the answer is queued on the ModalAnswerer before the action that asks; its
 * records then show which windows appeared. Database checks go through FilterRows, which opens the
 * file on its own connection and so sees only what was really stored.
 */
#include "dialogs/LogFilterDlg.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <ctime>

#include "DialogTestSupport.h"
#include "ModalAnswerer.h"
#include "dialogs/FilterNameUI.h"
#include "storage/FiltersDb.h"

namespace {

class LogFilterDlgTest : public ::testing::Test {
protected:
    void SetUp() override { dialogtest::FreshApplication(); }
    void TearDown() override { TELAppPaths::setDefaultFolders({}); }

    // Rows prints a NULL column as NULL and an empty text as nothing, which tells a criterion that
    // is off from one that is on but empty.
    static std::string FilterRows(const char* sql) { return dialogtest::Rows(TELApp::filtersDbPath(), sql); }

    // Every criterion of the editor set.
    static void FillEverything(LogFilterDlg& dialog) {
        dialog.hostNameEnabled->setChecked(true);
        // The apostrophe would end a string literal if the name were pasted into an SQL statement
        // unescaped.
        dialog.hostName->setText("host'a");
        dialog.guestNameEnabled->setChecked(true);
        dialog.guestName->setText("guest");
        dialog.descriptionEnabled->setChecked(true);
        // Switched on with an empty text: this must be stored as an empty string, not as NULL, and
        // come back switched on.
        dialog.description->setText("");
        dialog.eventsAddedBeforeEnabled->setChecked(true);
        dialog.eventsAddedBefore->setDate(QDate(2016, 3, 14));
        dialog.eventsAddedAfterEnabled->setChecked(true);
        dialog.eventsAddedAfter->setDate(QDate(2016, 3, 1));
        dialog.notOlderThanEnabled->setChecked(true);
        dialog.notOlderThan->setValue(7);
        dialog.buttonGroup1->setChecked(true);
        // Selected out of order on purpose; the rows are read back sorted, as 1 and 4.
        dialog.eventsList->item(4)->setSelected(true);
        dialog.eventsList->item(1)->setSelected(true);
        // The mask is 5, which leaves out the bit of value 2.
        dialog.setAppMask(4 | 1);
    }

    // Entry 1 of the save menu asks for a name, so an answer has to be queued first. Entry 0
    // writes over the shown filter without asking.
    static void SaveAs(LogFilterDlg& dialog) { dialog.saveBtn->menu()->actions().at(1)->trigger(); }

    // Months count from 1 here. The result depends on the time zone of the process, which is why
    // expected bounds are computed and not written as numbers.
    static time_t LocalMidnight(int year, int month, int day) {
        DateTimeC time;
        return time.Set(year, month, day, 0, 0, 0);
    }
};

TEST_F(LogFilterDlgTest, FilterWithEveryCriterionComesBackFieldForField) {
    {
        // The block ends the first dialog, so the second one below can know the filter only from
        // the database.
        viewertest::ModalAnswerer answerer;
        LogFilterDlg dialog;
        FillEverything(dialog);
        answerer.Next().Fill("filterName", "everything").Press("&OK");
        SaveAs(dialog);
        // Saving under a new name also selects the new filter.
        EXPECT_EQ(dialog.filterCombo->currentText(), "everything");
    }
    const std::string before = std::to_string(LocalMidnight(2016, 3, 14));
    const std::string after = std::to_string(LocalMidnight(2016, 3, 1));
    // In column order: not the default, remote is the guest name, local is the host name, then the
    // empty description between two bars, both midnights, 7 days, application mask 5 and mode mask
    // 1.
    EXPECT_EQ(FilterRows("SELECT filter_is_default, remote, local, entry, added_before, added_after, not_older_than,"
                         " app_type_mask, mode_type_mask FROM tel_filter WHERE filter_name = 'everything'"),
              "0|guest|host'a||" + before + "|" + after + "|7|5|1");
    EXPECT_EQ(FilterRows("SELECT type FROM tel_event_type e JOIN tel_filter f ON f.id = e.tel_filter_id"
                         " WHERE filter_name = 'everything' ORDER BY type"),
              "1;4");

    viewertest::ModalAnswerer answerer;
    LogFilterDlg dialog;
    // A new dialog opens on the default filter, not on the one saved last, so the fields start out
    // unlike the expected ones.
    EXPECT_EQ(dialog.filterCombo->currentText(), "Default");
    EXPECT_FALSE(dialog.hostNameEnabled->isChecked());
    // Choose fires the activation signals as well, which setCurrentIndex alone does not do.
    dialogtest::Choose(dialog.filterCombo, "everything");
    EXPECT_TRUE(dialog.hostNameEnabled->isChecked());
    EXPECT_EQ(dialog.hostName->text(), "host'a");
    EXPECT_TRUE(dialog.guestNameEnabled->isChecked());
    EXPECT_EQ(dialog.guestName->text(), "guest");
    EXPECT_TRUE(dialog.descriptionEnabled->isChecked());
    EXPECT_EQ(dialog.description->text(), "");
    EXPECT_TRUE(dialog.eventsAddedBeforeEnabled->isChecked());
    EXPECT_EQ(dialog.eventsAddedBefore->date(), QDate(2016, 3, 14));
    EXPECT_TRUE(dialog.eventsAddedAfterEnabled->isChecked());
    EXPECT_EQ(dialog.eventsAddedAfter->date(), QDate(2016, 3, 1));
    EXPECT_TRUE(dialog.notOlderThanEnabled->isChecked());
    EXPECT_EQ(dialog.notOlderThan->value(), 7);
    EXPECT_TRUE(dialog.buttonGroup1->isChecked());
    // Checks the unselected items too, so a selection left over from another filter would show.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dialog.eventsList->item(i)->isSelected(), i == 1 || i == 4) << i;
    EXPECT_EQ(dialog.appMask(), 5);
    EXPECT_TRUE(dialog.lsTavoHost->isChecked());
    EXPECT_FALSE(dialog.lsTavo->isChecked());
    EXPECT_TRUE(dialog.lsTavoGuest->isChecked());
}

TEST_F(LogFilterDlgTest, AppliedFilterHasLocalMidnightBoundsAndTheNotOlderLimit) {
    viewertest::ModalAnswerer answerer;
    LogFilterDlg dialog;
    dialog.eventsAddedBeforeEnabled->setChecked(true);
    dialog.eventsAddedBefore->setDate(QDate(2016, 3, 14));
    dialog.eventsAddedAfterEnabled->setChecked(true);
    dialog.eventsAddedAfter->setDate(QDate(2016, 3, 1));
    dialog.buttonGroup1->setChecked(true);  // no item selected: no category
    dialog.setAppMask(0);
    dialog.sourceGroup->setChecked(true);  // no box on: every application

    // The applied form carries its bounds in upperTime and lowerTime, while addedBefore and
    // addedAfter stay empty. After later changes currentFilter is called again instead of relying
    // on this reference.
    const LogFilter& applied = dialog.currentFilter();
    ASSERT_TRUE(applied.upperTime && applied.lowerTime);
    EXPECT_EQ(applied.upperTime->GetTime(), LocalMidnight(2016, 3, 14));
    EXPECT_EQ(applied.lowerTime->GetTime(), LocalMidnight(2016, 3, 1));
    EXPECT_FALSE(applied.addedBefore || applied.addedAfter);
    EXPECT_EQ(applied.eventTypes.Count(), 0);
    EXPECT_EQ(applied.appMask, 0);
    EXPECT_EQ(applied.modeMask, 1);

    dialog.notOlderThanEnabled->setChecked(true);
    dialog.notOlderThan->setValue(7);
    // Taken before the click, so a limit worked out during the click can only be equal or later:
    // now minus 7 * 86400 = 604800 seconds. The bound of 1 March 2016 is far earlier and would
    // fail the comparison.
    const time_t earliest = std::time(nullptr) - 7 * 86400;
    QTest::mouseClick(dialog.okBtn, Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_GE(dialog.currentFilter().lowerTime->GetTime(), earliest);
    EXPECT_EQ(dialog.currentFilter().notOlderThan, 7);

    // With the day limit off, the date bound counts again, and -1 stands for no limit.
    dialog.notOlderThanEnabled->setChecked(false);
    EXPECT_EQ(dialog.currentFilter().lowerTime->GetTime(), LocalMidnight(2016, 3, 1));
    EXPECT_EQ(dialog.currentFilter().notOlderThan, -1);
}

// A midnight that occurs twice (Havana sets its clock back from 01:00 to
// 00:00) is its first instant, whatever the C library converted before.
TEST_F(LogFilterDlgTest, ARepeatedMidnightIsItsFirstInstant) {
    // Copied into a string at once, because setenv may invalidate the pointer that getenv
    // returned.
    const std::string zone = getenv("TZ") ? getenv("TZ") : "";
    setenv("TZ", "America/Havana", 1);
    tzset();
    for (int isdst : {0, 1}) {
        SCOPED_TRACE(isdst);
        // Leaves the library's guess for the next mktime on either side.
        struct tm before = {};
        before.tm_year = 2022 - 1900;
        // tm_mon counts from 0, so this is July with daylight saving time or January without it.
        before.tm_mon = isdst ? 6 : 0;
        before.tm_mday = 1;
        before.tm_isdst = isdst;
        mktime(&before);
        viewertest::ModalAnswerer answerer;
        LogFilterDlg dialog;
        dialog.eventsAddedAfterEnabled->setChecked(true);
        dialog.eventsAddedAfter->setDate(QDate(2022, 11, 6));
        ASSERT_TRUE(dialog.currentFilter().lowerTime);
        // 1667707200 is 04:00 UTC on 6 November 2022. The second midnight, at UTC-5, would be 3600
        // seconds later, 1667710800.
        EXPECT_EQ(dialog.currentFilter().lowerTime->GetTime(), 1667707200);  // 00:00 at UTC-4
    }
    setenv("TZ", zone.c_str(), 1);
    tzset();
}

TEST_F(LogFilterDlgTest, SaveAsOfAnExistingNameAsksAgainAndCancelSavesNothing) {
    viewertest::ModalAnswerer answerer;
    LogFilterDlg dialog;
    dialog.hostNameEnabled->setChecked(true);
    dialog.hostName->setText("changed");
    // The taken name leads to three windows: the question, the notice and the question again,
    // which is then cancelled.
    answerer.Next().Fill("filterName", "Default").Press("&OK");
    answerer.Next().Press("OK");
    answerer.Next().Press("&Cancel");
    SaveAs(dialog);
    ASSERT_EQ(answerer.Records().size(), 3u);
    EXPECT_EQ(answerer.Records()[1].title, "Information");
    EXPECT_EQ(answerer.Records()[1].text, "Filter: Default already exists. Please choose different name.");
    EXPECT_EQ(answerer.Records()[2].objectName, "FilterNameUI");

    answerer.Next().Fill("filterName", "").Press("&OK");  // an empty name: nothing, silently
    SaveAs(dialog);
    // One more record, the question itself, so the empty name brought up no message box.
    EXPECT_EQ(answerer.Records().size(), 4u);
    // Default is still the only filter and its host name is still unset, so neither attempt wrote
    // "changed".
    EXPECT_EQ(FilterRows("SELECT filter_name, local FROM tel_filter"), "Default|NULL");
}

TEST_F(LogFilterDlgTest, NamesStopAtSixteenCharacters) {
    FilterNameUI ask;
    ask.show();
    // Typed key by key as a user would: of the 26 letters the first 16, a to p, stay.
    QTest::keyClicks(ask.filterName, "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(ask.filterName->text(), "abcdefghijklmnop");
}

TEST_F(LogFilterDlgTest, SaveOverwritesTheShownFilterAndKeepsItSelected) {
    viewertest::ModalAnswerer answerer;
    LogFilterDlg dialog;
    answerer.Next().Fill("filterName", "second").Press("&OK");
    SaveAs(dialog);
    // Saving "second" left it selected, so Default has to be chosen again before its fields are
    // edited.
    dialogtest::Choose(dialog.filterCombo, "Default");
    dialog.guestNameEnabled->setChecked(true);
    dialog.guestName->setText("partner");
    dialog.saveBtn->menu()->actions().at(0)->trigger();
    EXPECT_EQ(dialog.filterCombo->currentText(), "Default");
    // Only Default received the guest name; "second" keeps its NULL, which shows that the save
    // went to the shown filter.
    EXPECT_EQ(FilterRows("SELECT filter_name, remote FROM tel_filter ORDER BY filter_name"),
              "Default|partner;second|NULL");
}

TEST_F(LogFilterDlgTest, DefaultCannotBeDeletedAndADeleteShowsTheNewCurrentEntry) {
    viewertest::ModalAnswerer answerer;
    LogFilterDlg dialog;
    answerer.Next().Press("OK");
    // The seeded database holds only Default, so that is the entry the button acts on.
    QTest::mouseClick(dialog.deleteBtn, Qt::LeftButton);
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].className, "QMessageBox");
    EXPECT_EQ(answerer.Records()[0].title, "Error");
    EXPECT_EQ(answerer.Records()[0].text, "Default filter removing is not allowed");
    EXPECT_EQ(FilterRows("SELECT count(*) FROM tel_filter"), "1");

    dialog.descriptionEnabled->setChecked(true);
    dialog.description->setText("gone");
    answerer.Next().Fill("filterName", "temporary").Press("&OK");
    SaveAs(dialog);
    ASSERT_EQ(dialog.filterCombo->currentText(), "temporary");
    // No answer is queued: a filter other than Default is deleted without a question.
    QTest::mouseClick(dialog.deleteBtn, Qt::LeftButton);
    EXPECT_EQ(dialog.filterCombo->currentText(), "Default");
    EXPECT_EQ(dialog.filterCombo->count(), 1);
    EXPECT_FALSE(dialog.descriptionEnabled->isChecked());  // the default's fields, not the deleted ones
    // Saves the shown fields once more. Had the deleted filter's description stayed in the editor,
    // "gone" would now be written into Default.
    dialog.saveBtn->menu()->actions().at(0)->trigger();
    EXPECT_EQ(FilterRows("SELECT filter_name, entry FROM tel_filter"), "Default|NULL");
}

TEST_F(LogFilterDlgTest, SetAsDefaultMovesTheMarkAndKeepsTheSelection) {
    viewertest::ModalAnswerer answerer;
    LogFilterDlg dialog;
    answerer.Next().Fill("filterName", "other").Press("&OK");
    SaveAs(dialog);
    QTest::mouseClick(dialog.setDefaultBtn, Qt::LeftButton);
    EXPECT_EQ(dialog.filterCombo->currentText(), "other");
    // The query returns every marked row, so this also shows that Default lost the mark.
    EXPECT_EQ(FilterRows("SELECT filter_name FROM tel_filter WHERE filter_is_default = 1"), "other");
}

TEST_F(LogFilterDlgTest, WithoutSavedFiltersTheEditorOpensWithoutABox) {
    // Has to happen before the dialog is built, since the constructor fills the combo box.
    dialogtest::Exec(TELApp::filtersDbPath(), "DELETE FROM tel_filter");
    viewertest::ModalAnswerer answerer;
    LogFilterDlg dialog;
    EXPECT_EQ(dialog.filterCombo->count(), 0);
    // No answers were queued, but a box would still be recorded.
    EXPECT_TRUE(answerer.Records().empty());
}

TEST_F(LogFilterDlgTest, ManagingFormHidesOkAndClosesWithClose) {
    viewertest::ModalAnswerer answerer;
    LogFilterDlg dialog;
    dialog.okBtn->hide();
    dialog.cancelBtn->setText(LogFilterDlg::tr("&Close"));
    // The button is found by its text, so the new label must be set before the dialog runs.
    answerer.Next().Press("&Close");
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    // isHidden reports the explicit hide, which showing the dialog does not undo. isVisible would
    // be false here anyway, as the dialog has closed.
    EXPECT_TRUE(dialog.okBtn->isHidden());
    EXPECT_EQ(dialog.objectName(), "LogFilterUI");
}

TEST_F(LogFilterDlgTest, EachGroupBoxIsReadByItsOwnTitle) {
    LogFilterDlg dialog;
    // Here too the accessible name must equal the visible title, so that boxes of the same form
    // can be told apart by ear.
    for (QGroupBox* box : {dialog.groupBox5, dialog.sourceGroup, dialog.buttonGroup1, dialog.groupBox3}) {
        EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name), box->title())
            << box->objectName().toStdString();
    }
}

}  // namespace
