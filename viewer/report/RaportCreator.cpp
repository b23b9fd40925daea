#include "report/RaportCreator.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "foundation/CSVWriterC.h"
#include "foundation/LinkedListC.h"
#include "foundation/ReportTableC.h"
#include "foundation/ReportTypes.h"
#include "foundation/StringC.h"
#include "foundation/TextReportFormatterC.h"
#include "params/UniParamsDbSQLite.h"
#include "report/ReportColumnFit.h"
#include "report/ReportFile.h"
#include "viewerlib/ShownColumns.h"
#include "viewerlib/UniParamUI.h"

namespace {

// Pending events are handled this often while a report is written: often
// enough for the bar and the dialog, rarely enough not to slow a million rows.
constexpr qint64 kEventIntervalMs = 40;

// The separator or quote of a setting; an empty text, or one that starts
// with a character that is more than one byte in UTF-8, keeps the default.
char FirstCharacter(const StringC& text, char fallback) {
    const unsigned char first = static_cast<unsigned char>(text.CStr()[0]);
    return first != 0 && first < 0x80 ? static_cast<char>(first) : fallback;
}

std::string LocalPath(const QString& name) { return QFile::encodeName(name).toStdString(); }

void ClearFields(LinkedListC<const char*>& fields) {
    // Oldest first, so that the nodes are kept for the next row.
    while (fields.RemoveOldest()) {
    }
}

}  // namespace

RaportCreator::RaportCreator(QTreeView* list, const QString& settingsPath)
    : ReportCreatorUI(list, QByteArray("RaportCreator : " + settingsPath.toUtf8()).constData(), false),
      settingsPath(settingsPath),
      list(list) {}

RaportCreator::~RaportCreator() = default;

int RaportCreator::exec() {
    if (!initParamList()) return -1;
    progressBar->hide();
    return ReportCreatorUI::exec();
}

void RaportCreator::done(int result) {
    if (!exporting) ReportCreatorUI::done(result);
}

void RaportCreator::progressCallback(void* context) { static_cast<RaportCreator*>(context)->stepProgress(); }

void RaportCreator::stepProgress() { setProgress(progress + 1); }

void RaportCreator::onClose() { done(-1); }

bool RaportCreator::initParamList() {
    auto db = std::make_unique<UniParamsDbSQLite>();
    db->SetConnectionInfo(StringC(settingsPath.toUtf8().constData()), StringC(""), StringC(""));
    const bool attached = pList->setDatabase(db.get(), true);
    settingsDb = std::move(db);

    pList->setUpSettingsList();
    if (attached) pList->reloadData();
    return attached;
}

bool RaportCreator::loadSettings() {
    if (!settingsDb || !settingsDb->Load(0)) return false;
    using Apply = void (*)(RaportCreator&, const UniParamValueC&);
    struct Setting {
        const char* key;
        Apply apply;
    };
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
    if (!usePages) {
        linesPerPage = 0;
        useFormFeed = false;
        printPageNumber = false;
    }
    return true;
}

QString RaportCreator::extension() const { return reportType ? ".txt" : ".csv"; }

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

QString RaportCreator::targetFileName() {
    QString name = fName->text();
    if (name.isEmpty()) name = askFileName();
    if (name.isEmpty()) return name;
    if (name.right(4) != extension()) name += extension();
    // A link is replaced too, also one that points nowhere.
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
    if (exporting) return;
    if (!loadSettings()) {
        progressBar->hide();
        return;
    }
    setBusy(true);
    progressBar->show();
    if (reportType) {
        writeTextTable();
    } else {
        writeCsv();
    }
    progressBar->hide();
    setBusy(false);
}

void RaportCreator::setBusy(bool busy) {
    exporting = busy;
    for (QWidget* widget : std::initializer_list<QWidget*>{pList, fName, ybBrowse, ybExport, ybClose}) {
        widget->setEnabled(!busy);
    }
}

QList<int> RaportCreator::reportColumns() const {
    if (list == nullptr || list->model() == nullptr) return {};
    return ShownColumns(*list->header());
}

int RaportCreator::rowCount() const { return list->model()->rowCount(); }

QString RaportCreator::cellText(int row, int column) const {
    const QAbstractItemModel* model = list->model();
    return model->data(model->index(row, column), Qt::DisplayRole).toString();
}

int RaportCreator::maxTextLength(int column) const {
    int longest = 0;
    const int rows = rowCount();
    for (int row = 0; row < rows; ++row) {
        const QByteArray text = cellText(row, column).toUtf8();
        longest = std::max(longest, TextCharCount(text.constData(), static_cast<int>(text.size())));
    }
    return longest;
}

void RaportCreator::resetProgress(int total) {
    progressBar->reset();
    // A range of 0 would show the busy indicator instead of an empty bar.
    progressBar->setRange(0, std::max(total, 1));
    progress = 0;
    sinceEvents.start();
}

void RaportCreator::setProgress(int value) {
    progress = value;
    if (sinceEvents.elapsed() < kEventIntervalMs && progress < progressBar->maximum()) return;
    progressBar->setValue(progress);
    QCoreApplication::processEvents();
    sinceEvents.restart();
}

bool RaportCreator::writeCsv() {
    resetProgress(0);
    const QString name = targetFileName();
    if (name.isEmpty()) return false;
    const QList<int> columns = reportColumns();
    if (columns.isEmpty()) return false;
    ReportFile file;
    if (!file.open(LocalPath(name), "wb")) {
        showFileError(tr("Error opening file."), tr("APPLICATION ERROR"), name, file.error());
        return false;
    }
    const int rows = rowCount();
    resetProgress(rows);
    CSVWriterC writer;
    writer.setSeparator(csvSeparator);
    writer.setQuote(csvQuote);
    std::vector<QByteArray> texts(columns.size());
    LinkedListC<const char*> fields;
    StringC line;
    bool written = true;
    for (int row = 0; row < rows && written; ++row) {
        // Last column first: the writer reads the list from its newest node.
        for (int i = static_cast<int>(columns.size()) - 1; i >= 0; --i) {
            texts[i] = cellText(row, columns[i]).toUtf8();
            fields.Add(texts[i].constData());
        }
        writer.buildLine(line, fields);
        ClearFields(fields);
        written = file.write(line.CStr(), static_cast<size_t>(line.Length()));
        setProgress(row + 1);
    }
    if (!written || !file.close()) {
        showFileError(tr("Error writing file."), tr("APPLICATION ERROR"), name, file.error());
        return false;
    }
    showSaved();
    return true;
}

void RaportCreator::setupBorders(TextReportFormatterC& formatter) const {
    if (!showBorders) {
        for (int i = 0; i < BORDER_FORM_FEED; ++i) formatter.SetBorder(i, ' ');
    }
    formatter.SetBorder(BORDER_FORM_FEED, useFormFeed);
    formatter.SetBorder(BORDER_PAGE_NUMBERS, printPageNumber);
    formatter.SetBorder(BORDER_HEADER, printHead);
}

bool RaportCreator::writeTextTable() {
    resetProgress(0);
    const QString name = targetFileName();
    if (name.isEmpty()) return false;
    const QList<int> columns = reportColumns();
    if (columns.isEmpty()) return false;

    std::vector<int> longest;
    for (int column : columns) longest.push_back(maxTextLength(column));
    const ReportColumnFit fit = fitReportColumns(longest, maxColumnWidth, minColumnWidth, maxLineWidth);
    ReportTableC table(linesPerPage, maxLineWidth);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        const QByteArray header = list->model()->headerData(columns[i], Qt::Horizontal).toString().toUtf8();
        // Cells keep one blank after their text: a text as wide as its column stays on one line.
        const int width = fit.widths[i] > 0 ? fit.widths[i] + 1 : 0;
        table.AddColumn(REPORT_STRING, header.constData(), REPORT_ALIGN_LEFT, width, 0);
    }
    if (!fit.fits &&
        showBox(QMessageBox::Question, tr("WARNING"),
                tr("It was impossible to optimize column length.\n"
                   "Length of all columns is larger than 'Maximal line width' parameter value.\n"
                   "Probably value of parameter 'Minimal column width' is too big.\n"
                   "Do you want to continue?"),
                QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        return false;
    }

    ReportFile file;
    if (!file.open(LocalPath(name), "w")) {
        showFileError(tr("Error opening file."), tr("ERROR"), name, file.error());
        return false;
    }
    TextReportFormatterC formatter(&table, file.stream(), false);
    setupBorders(formatter);
    const int rows = rowCount();
    resetProgress(2 * rows);
    for (int row = 0; row < rows; ++row) {
        ReportRowC* reportRow = formatter.NewRow();
        int code = reportRow != nullptr ? ERROR_NO : REPORT_INTERNAL_ERROR;
        for (int i = 0; i < static_cast<int>(columns.size()) && code == ERROR_NO; ++i) {
            code = reportRow->SetString(i, cellText(row, columns[i]).toUtf8().constData());
        }
        if (code != ERROR_NO) {
            showReportError(tr("Error parsing data.") + "\r\n", code);
            return false;
        }
        setProgress(row + 1);
    }
    const int code = formatter.WriteRows(&RaportCreator::progressCallback, this);
    if (code != ERROR_NO && !file.check()) {
        showFileError(tr("Error writing file."), tr("APPLICATION ERROR"), name, file.error());
        return false;
    }
    if (code != ERROR_NO) {
        showReportError(tr("Error writing data."), code);
        return false;
    }
    if (!file.close()) {
        showFileError(tr("Error writing file."), tr("APPLICATION ERROR"), name, file.error());
        return false;
    }
    showSaved();
    return true;
}

int RaportCreator::showBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                           QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, caption, text, buttons, this);
    box.setTextFormat(Qt::PlainText);  // paths and codes, never markup
    return box.exec();
}

void RaportCreator::showFileError(const QString& first, const QString& caption, const QString& name, int code) {
    const QString text = first + "\r\n" + tr("File Name: %1").arg(name) + "\r\n" + tr("Error Code:%1").arg(code) +
                         "\r\n" + tr("Message:   %1").arg(QString::fromLocal8Bit(strerror(code)));
    showBox(QMessageBox::Critical, caption, text, QMessageBox::Ok);
}

void RaportCreator::showReportError(const QString& text, int code) {
    showBox(QMessageBox::Critical, tr("RAPORT MODULE ERROR"),
            text + tr("ERROR CODE: (%1) %2 ").arg(QString::number(code), QString::fromLatin1(ReportErrorName(code))),
            QMessageBox::Ok);
}

void RaportCreator::showSaved() {
    showBox(QMessageBox::Information, tr("INFORMATION"), tr("Data saved successfully"), QMessageBox::Ok);
}
