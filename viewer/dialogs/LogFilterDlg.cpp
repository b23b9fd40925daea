/*
 * Moves filter criteria between the form and LogFilter objects, and lists, saves, deletes and
 * marks as default the filters in the application's database. The same fields serve two forms of a
 * filter: the stored form keeps its dates in addedBefore and addedAfter, the applied form in
 * upperTime and lowerTime, and a flag chooses between them. Picking a saved filter loads the
 * stored form into the fields; OK and currentFilter turn the fields into the applied form. The
 * database pointer may be null, so it is tested before each use.
 */
#include "dialogs/LogFilterDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <memory>

#include "app/TELApp.h"
#include "dialogs/DialogDates.h"
#include "dialogs/DialogText.h"
#include "dialogs/FilterNameUI.h"
#include "dialogs/NamedList.h"
#include "foundation/PagedArrayC.h"
#include "storage/FiltersDb.h"
#include "viewerlib/QtText.h"

namespace {

// Bits of a filter's application mask.
constexpr int kTavoHost = 1;
constexpr int kTavo = 2;
constexpr int kTavoGuest = 4;

// With no pattern the box goes off but the line keeps its old text, which does no harm because
// TakePattern looks at the box first.
void ShowPattern(const std::unique_ptr<StringC>& pattern, QCheckBox* box, QLineEdit* line) {
    box->setChecked(pattern != nullptr);
    if (pattern) line->setText(FromStringC(*pattern));
}

// Leaves pattern alone when the box is off, so the caller must have cleared it. A ticked box with
// an empty line gives an empty pattern, not null.
void TakePattern(std::unique_ptr<StringC>& pattern, const QCheckBox* box, const QLineEdit* line) {
    if (box->isChecked()) pattern = std::make_unique<StringC>(ToStringC(line->text()));
}

void ShowDate(const DateTimeC* time, QCheckBox* box, QDateEdit* edit) {
    box->setChecked(time != nullptr);
    if (time) edit->setDate(dialogdates::LocalDate(*time));
}

void TakeDate(std::unique_ptr<DateTimeC>& time, const QCheckBox* box, const QDateEdit* edit) {
    if (box->isChecked()) time = dialogdates::StartOfDay(edit->date());
}

}  // namespace

// The dates are set before the first filter is loaded, so that its own dates can replace them.
// Loading is called by hand because filling the list from code does not emit textActivated.
LogFilterDlg::LogFilterDlg(QWidget* parent, const char* name)
    : LogFilterUI(parent, name),
      filtersDb(TELApp::filtersDb()),
      normalIcon(TELApp::resourcePath() + "filtr_norm.bmp"),
      defaultIcon(TELApp::resourcePath() + "filtr_def.bmp") {
    eventsAddedAfter->setDate(QDate::currentDate().addDays(-1));
    eventsAddedBefore->setDate(QDate::currentDate());
    listFilters();
    // No saved filter: the fields stay empty, without an error box.
    if (filterCombo->count() > 0) onFilterChanged();

    // The menu takes over the button's click, offering to overwrite the current filter or to save
    // under a new name. The button owns the menu.
    auto* menu = new QMenu(saveBtn);
    menu->addAction(tr("&Save"), this, &LogFilterDlg::onSaveFilter);
    menu->addAction(tr("Save &As..."), this, &LogFilterDlg::onSaveAsFilter);
    saveBtn->setMenu(menu);
}

// Rebuilds the member from the fields on every call and returns a reference to it, so a later call
// changes what an earlier caller holds.
LogFilter& LogFilterDlg::currentFilter() {
    dialogToFilter(filter, false);
    return filter;
}

// A mask of 5 ticks host and guest (1 + 4); 0 or less switches the whole group off. appMask does
// the reverse, and also gives 0 when the group is on with no box ticked.
void LogFilterDlg::setAppMask(int mask) {
    sourceGroup->setChecked(mask >= 1);
    lsTavoHost->setChecked(mask >= 1 && (mask & kTavoHost));
    lsTavo->setChecked(mask >= 1 && (mask & kTavo));
    lsTavoGuest->setChecked(mask >= 1 && (mask & kTavoGuest));
}

int LogFilterDlg::appMask() const {
    if (!sourceGroup->isChecked()) return 0;
    return (lsTavoHost->isChecked() ? kTavoHost : 0) | (lsTavo->isChecked() ? kTavo : 0) |
           (lsTavoGuest->isChecked() ? kTavoGuest : 0);
}

void LogFilterDlg::filterToDialog(const LogFilter& shown, bool stored) {
    ShowPattern(shown.localPattern, hostNameEnabled, hostName);
    ShowPattern(shown.remotePattern, guestNameEnabled, guestName);
    ShowPattern(shown.eventPattern, descriptionEnabled, description);
    ShowDate(stored ? shown.addedBefore.get() : shown.upperTime.get(), eventsAddedBeforeEnabled, eventsAddedBefore);
    ShowDate(stored ? shown.addedAfter.get() : shown.lowerTime.get(), eventsAddedAfterEnabled, eventsAddedAfter);
    notOlderThanEnabled->setChecked(shown.notOlderThan > 0);
    if (shown.notOlderThan > 0) notOlderThan->setValue(shown.notOlderThan);

    // The loop below only adds to the selection, so the old one has to go first.
    eventsList->clearSelection();
    buttonGroup1->setChecked(shown.eventTypes.Count() > 0);
    // Visits just the used slots: NextUsed(-1) finds the first and a negative result ends the
    // walk. A category doubles as a row number, so values outside the list are skipped before
    // item() is asked for them.
    for (int i = shown.eventTypes.NextUsed(-1); i >= 0; i = shown.eventTypes.NextUsed(i)) {
        const int category = *shown.eventTypes.Get(i);
        if (category >= 0 && category < kClassCount) eventsList->item(category)->setSelected(true);
    }
    setAppMask(shown.appMask);
}

void LogFilterDlg::dialogToFilter(LogFilter& target, bool stored) {
    // The Take functions write nothing for an unticked box, so without this a reused target would
    // keep criteria the user has switched off.
    target.clear();
    TakePattern(target.localPattern, hostNameEnabled, hostName);
    TakePattern(target.remotePattern, guestNameEnabled, guestName);
    TakePattern(target.eventPattern, descriptionEnabled, description);
    TakeDate(stored ? target.addedBefore : target.upperTime, eventsAddedBeforeEnabled, eventsAddedBefore);
    TakeDate(stored ? target.addedAfter : target.lowerTime, eventsAddedAfterEnabled, eventsAddedAfter);
    if (buttonGroup1->isChecked()) {
        for (int i = 0; i < kClassCount; ++i)
            if (eventsList->item(i)->isSelected()) target.addEventType(i);
    }
    target.modeMask = modeMask();
    target.appMask = appMask();
    // A box switched off means no limit, also for a filter edited before.
    target.notOlderThan = notOlderThanEnabled->isChecked() ? notOlderThan->value() : -1;
    if (target.notOlderThan > 0) target.applyDates();
}

void LogFilterDlg::listFilters() {
    // Cleared before the database is asked, so after a failure the list is empty rather than out
    // of date.
    filterCombo->clear();
    StringC defaultName;
    if (!filtersDb || !filtersDb->getDefaultFilterName(defaultName)) defaultName = StringC();
    PagedArrayC<StringC> names;
    if (!filtersDb || !filtersDb->listFilters(names)) {
        printFilterDbError();
        return;
    }
    namedlist::Fill(*filterCombo, names, defaultName, normalIcon, defaultIcon);
}

void LogFilterDlg::reloadFilters(const QString& name) {
    // The current text has to be read before listFilters clears the box.
    const QString kept = name.isNull() ? filterCombo->currentText() : name;
    listFilters();
    namedlist::Select(*filterCombo, kept);
}

void LogFilterDlg::onFilterChanged() {
    LogFilter stored;
    if (filtersDb && filtersDb->getFilter(ToStringC(filterCombo->currentText()), stored))
        filterToDialog(stored, true);
    else
        printFilterDbError();
}

void LogFilterDlg::onOK() {
    dialogToFilter(filter, false);
    accept();
}

// Works on a local filter in stored form and leaves the member filter as it was. The list is read
// again even after a failure, so it shows what the database holds.
void LogFilterDlg::saveFilter(const QString& name, bool isNew) {
    LogFilter stored;
    dialogToFilter(stored, true);
    const StringC key = ToStringC(name);
    const bool saved = filtersDb && (isNew ? filtersDb->addFilter(key, stored) : filtersDb->updateFilter(key, stored));
    if (!saved) printFilterDbError();
    reloadFilters(name);
}

void LogFilterDlg::onSaveFilter() { saveFilter(filterCombo->currentText(), false); }

void LogFilterDlg::onSaveAsFilter() {
    FilterNameUI ask(this);
    QString name;
    // Asks until the name is free or the user cancels; an id above 0 means the name is taken.
    // Without a database the loop ends at once and saveFilter reports the error.
    while (ask.exec() == QDialog::Accepted) {
        name = ask.filterName->text();
        if (!filtersDb || filtersDb->getFilterId(ToStringC(name)) <= 0) break;
        dialogtext::ShowMessage(QMessageBox::Information, this, tr("Information"),
                                tr("Filter: %1 already exists. Please choose different name.").arg(name), tr("OK"));
        // Without this, cancelling after a clash would leave the taken name in place and save
        // under it.
        name.clear();
    }
    if (!name.isEmpty()) saveFilter(name, true);
}

// The default filter cannot be deleted, and if its name cannot be read nothing is deleted either,
// as the check would be impossible.
void LogFilterDlg::onDeleteFilter() {
    StringC defaultName;
    if (!filtersDb || !filtersDb->getDefaultFilterName(defaultName)) {
        printFilterDbError();
    } else if (filterCombo->currentText() == FromStringC(defaultName)) {
        dialogtext::ShowMessage(QMessageBox::Critical, this, tr("Error"), tr("Default filter removing is not allowed"),
                                tr("OK"));
    } else if (filtersDb->deleteFilter(ToStringC(filterCombo->currentText()))) {
        reloadFilters(QString());
        // The fields follow the entry that became current, so that a later
        // Save cannot write the deleted filter's criteria over it.
        if (filterCombo->count() > 0) onFilterChanged();
        return;
    } else {
        printFilterDbError();
    }
    reloadFilters(QString());
}

void LogFilterDlg::onSetAsDefaultFilter() {
    if (filtersDb && filtersDb->setDefaultFilter(ToStringC(filterCombo->currentText())))
        reloadFilters(QString());
}

void LogFilterDlg::printFilterDbError() {
    // Called with a null database too; the message then has no text.
    const QString text = filtersDb ? FromStringC(filtersDb->lastError()) : QString();
    dialogtext::ShowMessage(QMessageBox::Critical, QApplication::activeWindow(), tr("ERROR"), text, tr("OK"));
}
