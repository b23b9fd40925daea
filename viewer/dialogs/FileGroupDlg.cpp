/*
 * Picks files from a directory by matching each name against a configured pattern, then testing
 * one captured part against the user's filter and the captured date against a window of days. init
 * connects the settings database and loads it; accept checks the form, compiles the filter and
 * writes the choices back. getFiles then reads rule and choices afresh from the database, so it
 * works from stored values and not from unsaved edits. filterRegex is compiled by dialogToGroup,
 * not by readConfig, so a filter has to be taken from the form before getFiles can test names
 * against it.
 */
#include "dialogs/FileGroupDlg.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <cstdlib>

#include "app/TELApp.h"
#include "dialogs/DialogDates.h"
#include "dialogs/DialogText.h"
#include "params/UniParamValueC.h"
#include "params/UniParamsDbSQLite.h"
#include "viewerlib/QtText.h"
#include "viewerlib/UniParamUI.h"

namespace {

using dialogdates::LocalDate;
using dialogdates::StartOfDay;

// Turns a stored number back into a time. Zero and below give null, so the -1 written by
// StoredTime comes back as no time.
std::unique_ptr<DateTimeC> TimeOf(int value) {
    if (value <= 0) return nullptr;
    auto time = std::make_unique<DateTimeC>();
    time->SetTime(value);
    return time;
}

// The settings file keeps times as 32-bit numbers; -1 stands for none.
int StoredTime(const std::unique_ptr<DateTimeC>& time) { return time ? static_cast<int>(time->GetTime()) : -1; }

}  // namespace

// The date fields start out spanning the last 30 days, until stored dates replace them. The
// database object is created here but not connected; init does that when open is true.
FileGroupDlg::FileGroupDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : FileGroupUI(parent, name, modal, flags), settingsDb(std::make_unique<UniParamsDbSQLite>()) {
    directory->setText(QApplication::applicationDirPath());
    dateFrom->setDate(QDate::currentDate().addDays(-30));
    dateTo->setDate(QDate::currentDate());
}

// Defined here, where UniParamsDbSQLite is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
FileGroupDlg::~FileGroupDlg() = default;

int FileGroupDlg::exec(bool open) {
    if (!init(open)) return -1;
    return QDialog::exec();
}

bool FileGroupDlg::init(bool open) {
    // Without open, the database keeps the connection it already has.
    if (open) settingsDb->SetConnectionInfo(ToStringC(TELApp::fileGroupSettingsPath()), "", "");
    const bool opened = pList->setDatabase(settingsDb.get(), true);
    pList->setUpSettingsList();
    if (!opened) return false;
    pList->reloadData();
    // Set before readConfig, whose ensureLoaded would otherwise call Load.
    loaded = true;
    // A missing or malformed rule does not stop the dialog from opening. getFiles reads the rule
    // again and returns false in that case.
    readConfig();
    return true;
}

// Loads on first need and remembers success. After a failure loaded stays false, so the next call
// tries again.
bool FileGroupDlg::ensureLoaded() {
    if (!loaded) loaded = settingsDb->Load(0);
    return loaded;
}

// Leaves value untouched when the key is missing, so the caller's default or earlier value stays
// in force; readInteger does the same.
bool FileGroupDlg::readText(const char* key, QString& value) {
    UniParamValueC read;
    if (!settingsDb->GetCurrentParameter(key, read)) return false;
    value = FromStringC(read.GetText());
    return true;
}

bool FileGroupDlg::readInteger(const char* key, int& value) {
    UniParamValueC read;
    if (!settingsDb->GetCurrentParameter(key, read)) return false;
    value = read.GetInt();
    return true;
}

bool FileGroupDlg::readConfig() {
    if (!ensureLoaded()) return false;
    QString pattern;
    // The chain stops at the first failure, so later keys are not read and their members keep the
    // values they had. setFilePattern compiles the pattern on the way and shows a message if it is
    // malformed.
    const bool configured = readText("REGEX_PATTERN", pattern) && setFilePattern(pattern) &&
                            readInteger("FILTER_MATCH", filterMatch) && readInteger("YEAR_MATCH", yearMatch) &&
                            readInteger("MONTH_MATCH", monthMatch) && readInteger("DAY_MATCH", dayMatch);
    if (configured) filePattern = pattern;
    // readGroup stands first so that the form is filled even when the rule is incomplete; with the
    // operands swapped, && would skip it.
    return readGroup() && configured;
}

bool FileGroupDlg::readGroup() {
    if (!ensureLoaded()) return false;
    int from = -1;
    int to = -1;
    int notOlder = -1;
    // A missing G_FILTER, for instance, ends the chain with all three numbers still -1, and the
    // group is left without a date limit.
    const bool found = readText("G_DIRECTORY", group.directory) && readText("G_FILTER", group.filter) &&
                       readInteger("G_DATE_FROM", from) && readInteger("G_DATE_TO", to) &&
                       readInteger("G_NOT_OLDER", notOlder);
    // Values not read count as unset, so that no earlier window survives.
    group.dateFrom = TimeOf(from);
    group.dateTo = TimeOf(to);
    group.notOlder = notOlder > 0 ? notOlder : -1;
    groupToDialog(&group);
    return found;
}

bool FileGroupDlg::groupToDialog(const FileGroupData* shown) {
    if (!shown) return false;
    directory->setText(shown->directory);
    filter->setText(shown->filter);
    // A full pair of dates wins over a day count; one date alone is ignored.
    if (shown->dateTo && shown->dateFrom) {
        dateGroup->setChecked(true);
        dateTo->setDate(LocalDate(*shown->dateTo));
        dateFrom->setDate(LocalDate(*shown->dateFrom));
        betweenEnabled->setChecked(true);
    } else if (shown->notOlder > 0) {
        dateGroup->setChecked(true);
        daysEnabled->setChecked(true);
        days->setValue(shown->notOlder);
    } else {
        dateGroup->setChecked(false);
    }
    return true;
}

// Fills the whole target even when the filter does not compile; the result tells whether it did.
// Whichever target is passed, the pattern is compiled into the shared filterRegex that
// filterMatches uses.
bool FileGroupDlg::dialogToGroup(FileGroupData* target) {
    if (!target) return false;
    target->directory = directory->text();
    target->filter = filter->text();
    const bool compiled = setFilterPattern(target);
    // The two radio buttons exclude each other, so either the dates or notOlder is set, never
    // both; with dateGroup unchecked neither is.
    const bool between = dateGroup->isChecked() && betweenEnabled->isChecked();
    target->dateTo = between ? StartOfDay(dateTo->date()) : nullptr;
    target->dateFrom = between ? StartOfDay(dateFrom->date()) : nullptr;
    target->notOlder = dateGroup->isChecked() && daysEnabled->isChecked() ? days->value() : -1;
    return compiled;
}

// Serves both patterns: message says which one failed, and the library's own explanation is
// appended to it.
bool FileGroupDlg::compile(YRegex& regex, const QString& pattern, const QString& message) {
    const RegexResultC result = regex.Init(ToStringC(pattern), YREG_ICASE);
    if (result.Code() == yr_Success) return true;
    dialogtext::ShowMessage(QMessageBox::Critical, this, tr("ERROR"),
                            message + QString::fromUtf8(ExceptionText(&result)), tr("OK"));
    return false;
}

bool FileGroupDlg::setFilePattern(const QString& pattern) {
    return compile(fileRegex, pattern, tr("File pattern has wrong format."));
}

bool FileGroupDlg::setFilterPattern(const FileGroupData* source) {
    return compile(filterRegex, source->filter, tr("Filter pattern has wrong format."));
}

bool FileGroupDlg::checkFilter() {
    if (!filter->text().isEmpty()) return true;
    filter->setFocus();
    dialogtext::ShowMessage(QMessageBox::Critical, this, tr("ERROR"), tr("Filter pattern is not specified."), tr("OK"));
    return false;
}

void FileGroupDlg::accept() {
    // An empty filter is caught before it reaches the regex compiler. If either check fails, the
    // user has been told, the dialog stays open and nothing is written.
    if (!checkFilter() || !dialogToGroup(&group)) return;
    writeGroup();
    QDialog::accept();
}

bool FileGroupDlg::writeGroup() {
    if (!ensureLoaded()) return false;
    FileGroupData written;
    if (!dialogToGroup(&written)) return true;
    // In the following lines the call stands before && ok, so it runs even after an earlier one
    // failed, and one bad key does not keep the rest from being written.
    bool ok = settingsDb->SetCurrentStringParameter("G_DIRECTORY", ToStringC(written.directory));
    ok = settingsDb->SetCurrentStringParameter("G_FILTER", ToStringC(written.filter)) && ok;
    ok = settingsDb->SetCurrentIntegerParameter("G_NOT_OLDER", written.notOlder) && ok;
    ok = settingsDb->SetCurrentIntegerParameter("G_DATE_FROM", StoredTime(written.dateFrom)) && ok;
    ok = settingsDb->SetCurrentIntegerParameter("G_DATE_TO", StoredTime(written.dateTo)) && ok;
    if (!ok) showWriteError();
    return ok;
}

void FileGroupDlg::showWriteError() {
    // QString::arg replaces the lowest-numbered marker it finds, so %2 works as the sole marker of
    // its string.
    const QString text = tr("Error writing configuration.") + "\r\n" +
                         tr("Last database error: %1.").arg(settingsDb->LastError()) + "\r\n" +
                         tr(" Message : %2").arg(FromStringC(settingsDb->GetErrorText()));
    dialogtext::ShowMessage(QMessageBox::Critical, QApplication::activeWindow(), tr("Error"), text, tr("OK"));
}

bool FileGroupDlg::getFiles(QStringList& list) {
    // Besides loading the rule, this puts the stored choices back into the form, through readGroup
    // and groupToDialog.
    if (!readConfig()) return false;
    // An empty directory text names no folder (QDir would list the current one).
    if (group.directory.isEmpty()) return true;
    QString folder = group.directory;
    if (!folder.endsWith('/')) folder += '/';
    // Lists the folder itself, not its subfolders, sorted by name. entryList gives bare names, so
    // the folder is put in front: "/logs" and "a.log" make "/logs/a.log".
    const QStringList names = QDir(group.directory).entryList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : names)
        if (fileMatches(name)) list.append(folder + name);
    return true;
}

// Both ends belong to the window. With today 10 March and notOlder 7 it runs from 3 to 10 March.
// With no limit set it still ends today, so names with later dates are left out.
void FileGroupDlg::dateWindow(QDate& first, QDate& last) const {
    last = QDate::currentDate();
    if (group.dateFrom && group.dateTo) {
        first = LocalDate(*group.dateFrom);
        last = LocalDate(*group.dateTo);
    } else if (group.notOlder > 0) {
        first = last.addDays(-group.notOlder);
    } else {
        first = QDate(1970, 1, 1);
    }
}

// The index of capture group match + 1, or -1 when the rule names none or
// the match lacks it.
int FileGroupDlg::groupNumber(const PagedArrayC<StringC>& groups, int match) {
    if (match < 0) return -1;
    // The rule counts captures from 0, while group 0 is the whole match; a match of 0 therefore
    // means group 1.
    const StringC* text = groups.Get(match + 1);
    return text && !text->IsNull() ? match + 1 : -1;
}

// Pattern, filter and date must all pass. With matches 0, 1, 2 and 3 and captures "app", "2024",
// "03" and "15", the filter is tested on "app" and the date is 15 March 2024.
bool FileGroupDlg::fileMatches(const QString& name) {
    const StringC text = ToStringC(name);
    PagedArrayC<StringC> groups;
    if (fileRegex.Execute(text, groups).Code() != yr_Success) return false;
    // The rule speaks of whole names.
    if (!groups.Get(0) || !(*groups.Get(0) == text)) return false;

    // When the rule captures no filter part, the user's filter is not applied and the date alone
    // decides.
    const int filterGroup = groupNumber(groups, filterMatch);
    if (filterGroup >= 0 && !filterMatches(FromStringC(*groups.Get(filterGroup)))) return false;

    // A date part the rule does not capture takes today's value.
    const QDate today = QDate::currentDate();
    int year = today.year();
    int month = today.month();
    int day = today.day();
    if (const int g = groupNumber(groups, yearMatch); g >= 0) {
        year = std::atoi(groups.Get(g)->CStr());
        // Two-digit years are of the twentieth century.
        if (year >= 0 && year <= 99) year += 1900;
    }
    if (const int g = groupNumber(groups, monthMatch); g >= 0) month = std::atoi(groups.Get(g)->CStr());
    if (const int g = groupNumber(groups, dayMatch); g >= 0) day = std::atoi(groups.Get(g)->CStr());

    // atoi gives 0 for text that does not start with a number; a month or day of 0 makes the date
    // invalid, and the name is rejected.
    const QDate date(year, month, day);
    QDate first;
    QDate last;
    dateWindow(first, last);
    return date.isValid() && date >= first && date <= last;
}

bool FileGroupDlg::filterMatches(const QString& text) {
    PagedArrayC<StringC> groups;
    // Success is enough here; unlike in fileMatches, the match need not cover the whole text.
    return filterRegex.Execute(ToStringC(text), groups).Code() == yr_Success;
}

void FileGroupDlg::onBrowse() {
    QFileDialog chooser(this, tr("Choose a directory"), directory->text());
    chooser.setObjectName("open dir dialog");
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    directory->setText(chooser.exec() == QDialog::Accepted ? chooser.selectedFiles().value(0) : QString());
}
