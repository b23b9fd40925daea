/*
 * Runs the dialog that exports a list's shown columns as CSV or as a text table. An export loads
 * the settings, disables the controls, asks for the file name, wraps the model as a table and
 * hands it to a writer together with a callback. That callback moves the bar and, at intervals,
 * lets pending events run, so the dialog can be closed in the middle of the work. Closing it sets
 * a shared stop flag, which the callback reports back to the writer. The last box shown depends on
 * that flag and on how the file was closed.
 */
#include "report/RaportCreator.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <initializer_list>
#include <optional>

#include "foundation/HugePageHeap.h"
#include "foundation/ReportTypes.h"
#include "foundation/StringC.h"
#include "params/UniParamsDbSQLite.h"
#include "report/FileErrorBox.h"
#include "report/ModelReportTable.h"
#include "report/ReportFile.h"
#include "report/ReportWriter.h"
#include "viewerlib/PlainTextBox.h"
#include "viewerlib/ShownColumns.h"
#include "viewerlib/UniParamUI.h"

namespace {

// Pending events are handled this often while a report is written: often
// enough for the bar and the dialog, rarely enough not to slow a million rows.
constexpr qint64 kEventIntervalMs = 40;

// The separator or quote of a setting; an empty text, or one that starts
// with a character that is more than one byte in UTF-8, keeps the default.
char FirstCharacter(const StringC& text, char fallback) {
    // Unsigned, since a plain char may be negative from 0x80 on and would pass the test. ";x"
    // gives ';', while a euro sign starts with 0xE2 and gives the default.
    const unsigned char first = static_cast<unsigned char>(text.CStr()[0]);
    return first != 0 && first < 0x80 ? static_cast<char>(first) : fallback;
}

}  // namespace

RaportCreator::RaportCreator(QTreeView* list, const QString& settingsPath)
    : ReportCreatorUI(list, QByteArray("RaportCreator : " + settingsPath.toUtf8()).constData(), false),
      settingsPath(settingsPath),
      list(list),
      keepWriting([] {
          // The default handles events and never asks for a stop by itself; done() can still set
          // one meanwhile.
          QCoreApplication::processEvents();
          return true;
      }) {}

RaportCreator::~RaportCreator() = default;

// Gives -1 without showing the dialog if the settings cannot be attached. The bar stays hidden
// until an export starts.
int RaportCreator::exec() {
    if (!initParamList()) return -1;
    progressBar->hide();
    const int result = ReportCreatorUI::exec();
    ReturnFreeHeap();  // what the reports were made of
    return result;
}

// While an export runs, this is called from the events it handles, so the flag is raised and the
// export further down the stack sees it on its next check. With no export running the flag is
// cleared.
void RaportCreator::done(int result) {
    stopped = exporting;
    ReportCreatorUI::done(result);
}

void RaportCreator::stepProgress() { setProgress(progress + 1); }

void RaportCreator::onClose() { done(-1); }

bool RaportCreator::initParamList() {
    auto db = std::make_unique<UniParamsDbSQLite>();
    db->SetConnectionInfo(StringC(settingsPath.toUtf8().constData()), StringC(""), StringC(""));
    const bool attached = pList->setDatabase(db.get(), true);
    // Takes ownership only now, so that the database of an earlier exec() is freed after the list
    // has been given the new one.
    settingsDb = std::move(db);

    pList->setUpSettingsList();
    if (attached) pList->reloadData();
    return attached;
}

// Stops at the first key that cannot be read and returns false; the settings before it have then
// already been applied.
bool RaportCreator::loadSettings() {
    if (!settingsDb || !settingsDb->Load(0)) return false;
    using Apply = void (*)(RaportCreator&, const UniParamValueC&);
    struct Setting {
        const char* key;
        Apply apply;
    };
    // Each key has a small function that stores its value, so a new setting needs one more row.
    // For the switches 1 means on and any other number off.
    static const Setting kSettings[] = {
        {"REPORT_TYPE", [](RaportCreator& r, const UniParamValueC& v) { r.reportType = v.GetInt() == 1; }},
        {"CSV_SEPARATOR",
         [](RaportCreator& r, const UniParamValueC& v) { r.csvSeparator = FirstCharacter(v.GetText(), ','); }},
        {"CSV_QUOTA", [](RaportCreator& r, const UniParamValueC& v) { r.csvQuote = FirstCharacter(v.GetText(), '"'); }},
        {"TR_SHOW_BORDERS", [](RaportCreator& r, const UniParamValueC& v) { r.showBorders = v.GetInt() == 1; }},
        {"TR_USE_FORM_FEED", [](RaportCreator& r, const UniParamValueC& v) { r.useFormFeed = v.GetInt() == 1; }},
        {"TR_PRINT_HEAD", [](RaportCreator& r, const UniParamValueC& v) { r.printHead = v.GetInt() == 1; }},
        {"TR_MAX_LINE_WIDTH", [](RaportCreator& r, const UniParamValueC& v) { r.maxLineWidth = v.GetInt(); }},
        {"TR_MAX_COLUMN_WIDTH", [](RaportCreator& r, const UniParamValueC& v) { r.maxColumnWidth = v.GetInt(); }},
        {"TR_MIN_COLUMN_WIDTH", [](RaportCreator& r, const UniParamValueC& v) { r.minColumnWidth = v.GetInt(); }},
        {"TR_LINE_PER_PAGE", [](RaportCreator& r, const UniParamValueC& v) { r.linesPerPage = v.GetInt(); }},
        {"TR_PRINT_PAGE_NUMBER",
         [](RaportCreator& r, const UniParamValueC& v) { r.printPageNumber = v.GetInt() == 1; }},
        {"TR_USE_PAGES", [](RaportCreator& r, const UniParamValueC& v) { r.usePages = v.GetInt() == 1; }},
    };
    for (const Setting& setting : kSettings) {
        UniParamValueC value;
        if (!settingsDb->GetCurrentParameter(StringC(setting.key), value)) return false;
        setting.apply(*this, value);
    }
    // Must follow the loop, as it overrides what was read: with TR_USE_PAGES 0, a TR_LINE_PER_PAGE
    // of 60 still ends as 0 lines per page.
    if (!usePages) {
        linesPerPage = 0;
        useFormFeed = false;
        printPageNumber = false;
    }
    return true;
}

// Both are four characters long, which targetFileName() relies on when it compares the end of a
// name.
QString RaportCreator::extension() const { return reportType ? ".txt" : ".csv"; }

// Gives an empty name if the user cancels, which the callers take as a quiet end.
QString RaportCreator::askFileName() {
    QFileDialog chooser(this, tr("Save"));
    chooser.setObjectName("open file dialog");
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    // The replacement question comes once, from the export.
    chooser.setOption(QFileDialog::DontConfirmOverwrite);
    chooser.setNameFilter("*" + extension());
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return QString();
    return chooser.selectedFiles().first();
}

void RaportCreator::onBrowse() {
    loadSettings();  // only for the report type, which decides the extension
    const QString chosen = askFileName();
    if (!chosen.isEmpty()) fName->setText(chosen);
}

// An empty result means that the user chose no name or refused the replacement; the writers then
// return without a box.
QString RaportCreator::targetFileName() {
    QString name = fName->text();
    if (name.isEmpty()) name = askFileName();
    if (name.isEmpty()) return name;
    // Done before the question below, so that it asks about the file really written. For CSV,
    // "list" becomes "list.csv" and "list.txt" becomes "list.txt.csv".
    if (name.right(4) != extension()) name += extension();
    // A link is asked about too, also one that points nowhere: its target is written.
    const QFileInfo target(name);
    if (target.exists() || target.isSymLink()) {
        const int answer = showBox(QMessageBox::Question, tr("INFORMATION"),
                                   tr("File already exists. Do you want to replace it?") + " " + name,
                                   QMessageBox::Yes | QMessageBox::No);
        if (answer != QMessageBox::Yes) name.clear();
    }
    return name;
}

void RaportCreator::onExport() {
    // The events handled during an export could bring another call. The test comes before the flag
    // is cleared, or that call would wipe out a stop meant for the running export.
    if (exporting) return;
    stopped = false;
    // Loaded before the controls are disabled, so this return has nothing to undo.
    if (!loadSettings()) {
        progressBar->hide();
        return;
    }
    setBusy(true);
    progressBar->show();
    // A stop that came too late for a copy in place did not stop it.
    const bool written = reportType ? writeTextTable() : writeCsv();
    progressBar->hide();
    setBusy(false);
    // Told only if the stop really prevented the file, and only if someone has set a function to
    // tell.
    if (stopped && !written && stoppedTold) stoppedTold();
}

void RaportCreator::setBusy(bool busy) {
    exporting = busy;
    for (QWidget* widget : std::initializer_list<QWidget*>{pList, fName, ybBrowse, ybExport, ybClose}) {
        widget->setEnabled(!busy);
    }
}

// Also empty without a list or a model. The writers test for that before they use the model, so
// that test must stay ahead of it.
QList<int> RaportCreator::reportColumns() const {
    if (list == nullptr || list->model() == nullptr) return {};
    return ShownColumns(*list->header());
}

void RaportCreator::resetProgress(int total) {
    progressBar->reset();
    // A range of 0 would show the busy indicator instead of an empty bar.
    progressBar->setRange(0, std::max(total, 1));
    progress = 0;
    // Starts the clock that setProgress() reads, so each run must begin with this call.
    sinceEvents.start();
}

void RaportCreator::setProgress(int value) {
    progress = value;
    // Within 40 ms of the last event handling the step is only counted. At 10 rows per ms the bar
    // thus moves about every 400 rows; the final step always goes through, so the bar ends full.
    if (sinceEvents.elapsed() < kEventIntervalMs && progress < progressBar->maximum()) return;
    progressBar->setValue(progress);
    goesOn();
    // Restarted after the events, so the time they took does not count towards the next interval.
    sinceEvents.restart();
}

bool RaportCreator::goesOn() {
    // The order matters: keepWriting() runs first, and done() may set the flag during it, so the
    // flag is read afterwards. Once set, it stays set for the rest of the export.
    stopped = !keepWriting() || stopped;
    return !stopped;
}

// False tells the writer to end. Between two event checks this costs little more than a look at
// the clock.
bool RaportCreator::rowDone() {
    stepProgress();
    return !stopped;
}

bool RaportCreator::writeCsv() {
    // Shows an empty bar while the name is asked for; the real range is set once the rows are
    // known.
    resetProgress(0);
    const QString name = targetFileName();
    if (name.isEmpty()) return false;
    const QList<int> columns = reportColumns();
    if (columns.isEmpty()) return false;
    ReportFile file(this);
    if (!file.open(name)) {
        showFileError(tr("Error opening file."), tr("APPLICATION ERROR"), name, file);
        return false;
    }
    const ModelReportTable table(*list->model(), columns);
    resetProgress(table.rowCount());
    const CsvReportFormat format{csvSeparator, csvQuote};
    // The file is closed only if all rows were written. Closing can take long as well, so it is
    // given goesOn(), which handles events without moving the bar.
    const bool written =
        writeCsvReport(table, format, file, [this] { return rowDone(); }) && file.close([this] { return goesOn(); });
    return closedReport(written, name, file);
}

// A stop that came while the file was written over in place is told with
// what that copy did.
bool RaportCreator::closedReport(bool closed, const QString& name, ReportFile& file) {
    // A stop before or outside the copy in place shows no box here; onExport() passes it on. After
    // this line a set flag means that the stop came during that copy, which may have failed or
    // been finished.
    if (stopped && !file.stoppedInCopy()) return false;
    if (!closed) {
        showFileError(tr("Error writing file."), tr("APPLICATION ERROR"), name, file);
        return false;
    }
    if (file.stoppedInCopy()) {
        FileErrorBox::showReplacedDespiteStop(this, name);
    } else {
        showSaved();
    }
    return true;
}

// The values are matched by position, and neighbours share a type, so two that change places would
// still compile.
TextReportFormat RaportCreator::textFormat() const {
    return {maxColumnWidth, minColumnWidth, maxLineWidth, linesPerPage, printPageNumber, showBorders,
            useFormFeed,    printHead};
}

// Works out the column widths before the file is opened, so a stop or a No to the width question
// leaves the target untouched.
bool RaportCreator::writeTextTable() {
    resetProgress(0);
    const QString name = targetFileName();
    if (name.isEmpty()) return false;
    const QList<int> columns = reportColumns();
    if (columns.isEmpty()) return false;

    const ModelReportTable table(*list->model(), columns);
    const TextReportFormat format = textFormat();
    // Fitting and writing share one bar, which is not reset between them: 1000 rows make a range
    // of 3000.
    resetProgress(3 * table.rowCount());
    const std::optional<ReportColumnFit> fitted = fitTextReport(table, format, [this] { return rowDone(); });
    // No value means that the fitting did not run to its end; no file is open yet, so nothing has
    // to be discarded.
    if (!fitted) return false;
    const ReportColumnFit& fit = *fitted;
    // The widths can still be used when they do not fit; the lines are then longer than the
    // setting allows, so the user decides.
    if (!fit.fits &&
        showBox(QMessageBox::Question, tr("WARNING"),
                tr("It was impossible to optimize column length.\n"
                   "Length of all columns is larger than 'Maximal line width' parameter value.\n"
                   "Probably value of parameter 'Minimal column width' is too big.\n"
                   "Do you want to continue?"),
                QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return false;
    }

    ReportFile file(this);
    if (!file.open(name)) {
        showFileError(tr("Error opening file."), tr("ERROR"), name, file);
        return false;
    }
    const TextReportResult result = writeTextReport(table, format, fit, file, [this] { return rowDone(); });
    // The outcomes are tested from the most specific on: a stop, then an error within a row, then
    // a failure of the file, then other errors of the writer.
    if (result.stopped) return false;
    if (result.inRow) {
        file.discard();  // no new file waits with the box
        showReportError(tr("Error parsing data.") + "\r\n", result.code);
        return false;
    }
    // The writer's code does not tell whether the file was at fault, so the file is asked. If it
    // failed, its box with the system's error number is shown in place of the writer's code.
    if (result.code != ERROR_NO && !file.check()) {
        showFileError(tr("Error writing file."), tr("APPLICATION ERROR"), name, file);
        return false;
    }
    if (result.code != ERROR_NO) {
        file.discard();
        showReportError(tr("Error writing data."), result.code);
        return false;
    }
    return closedReport(file.close([this] { return goesOn(); }), name, file);
}

// Gives the button pressed as a number, which the callers compare with the standard buttons.
int RaportCreator::showBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                           QMessageBox::StandardButtons buttons) {
    PlainTextBox box(icon, caption, text, buttons, this);
    return box.exec();
}

void RaportCreator::showFileError(const QString& first, const QString& caption, const QString& name,
                                  ReportFile& file) {
    FileErrorBox::show(this, caption, first, name, file);
}

// The text is joined on directly, so a caller that wants the code on its own line ends the text
// with a line break.
void RaportCreator::showReportError(const QString& text, int code) {
    showBox(QMessageBox::Critical, tr("RAPORT MODULE ERROR"),
            text + tr("ERROR CODE: (%1) %2 ").arg(QString::number(code), QString::fromLatin1(ReportErrorName(code))),
            QMessageBox::Ok);
}

void RaportCreator::showSaved() {
    showBox(QMessageBox::Information, tr("INFORMATION"), tr("Data saved successfully"), QMessageBox::Ok);
}
