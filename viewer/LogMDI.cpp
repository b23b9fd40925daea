#include "LogMDI.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPageRanges>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

#include "LogListModel.h"
#include "LogListView.h"
#include "PrintProgress.h"
#include "PrintedPages.h"
#include "PrintedTable.h"
#include "SourceFailureBox.h"
#include "app/TELApp.h"
#include "app/TelSettings.h"
#include "dialogs/ConnectDlg.h"
#include "dialogs/LogFilterDlg.h"
#include "dialogs/SharedConnectDlg.h"
#include "foundation/HugePageHeap.h"
#include "report/FileErrorBox.h"
#include "report/RaportCreator.h"
#include "report/ReportFile.h"
#include "sources/LogEntry.h"
#include "storage/FiltersDb.h"
#include "storage/SessionData.h"
#include "viewerlib/QtText.h"
#include "viewerlib/ShownColumns.h"

namespace {

constexpr int kCaptionLength = 256;
constexpr int kCaptionSources = 3;  // sources named in the caption; more are counted

const char* const kIconFiles[] = {"iconnection.bmp",    "isession.bmp",  "iaction.bmp",    "isecurity.bmp",
                                  "iconfiguration.bmp", "igateway.bmp",  "itavo_host.bmp", "itavo.bmp",
                                  "itavo_guest.bmp",    "tb_filter.png", "tb_refresh.png", "tb_raport.bmp",
                                  "tb_print.bmp"};
static_assert(sizeof kIconFiles / sizeof kIconFiles[0] == 13, "one file per icon of LogMDI");

// The writer makes of a file the pages the printer would have made: the
// page layout, resolution and page ranges of the printer dialog.
void MakeLike(QPdfWriter& pdf, const QPrinter& printer) {
    pdf.setPdfVersion(printer.pdfVersion());
    pdf.setTitle(printer.docName());
    pdf.setCreator(printer.creator());
    pdf.setResolution(printer.resolution());
    pdf.setPageLayout(printer.pageLayout());
    pdf.setPageRanges(printer.pageRanges());
}

}  // namespace

LogMDI::LogMDI(MainWindowBase* mainWindow, const char* /*name*/, Qt::WindowFlags flags, bool inWorkspace)
    : MDIBase(mainWindow, tr("&Log Entries").toUtf8().constData(), flags, inWorkspace) {
    init();
}

// The list lets go of the entries before they go.
LogMDI::~LogMDI() { deleteSources(); }

void LogMDI::init() {
    settings = TELApp::settings();
    setContextToolBarEnabled(true);
    resize(500, 300);
    setCaption(tr("Log Entries"));
    setAccessibleName(tr("Log Entries"));

    list = new LogListView(this, "log_list");
    setFocusProxy(list);
    list->setAllColumnsShowFocus(true);
    setCentralWidget(list);
    std::fill(std::begin(columnWidths), std::end(columnWidths), 0);

    loadIcons();
    setWindowIcon(QPixmap::fromImage(QImage(TELApp::resourcePath() + "tel_logo_16b.png")));
    setClassTexts();
    setAppTypeTexts();
    createActions();
    logSession.setDropShown([this] { dropShownRows(); });
    // Once the window and its list are gone, the memory of their rows goes back to the system.
    connect(this, &QObject::destroyed, qApp, [] { QTimer::singleShot(0, qApp, &ReturnFreeHeap); });
}

void LogMDI::loadIcons() {
    const QString folder = TELApp::resourcePath();
    // A missing picture leaves an empty one, without a message.
    for (int i = 0; i < IconCount; ++i) icons[i] = QPixmap::fromImage(QImage(folder + kIconFiles[i]));
}

void LogMDI::setClassTexts() {
    LogListModel* rows = list->rows();
    const struct {
        int type;
        const char* text;
        Icon icon;
    } classes[] = {{0, QT_TR_NOOP("Connection"), IconConnection},
                   {1, QT_TR_NOOP("Session"), IconSession},
                   {2, QT_TR_NOOP("Action"), IconAction},
                   {3, QT_TR_NOOP("Security"), IconSecurity},
                   {4, QT_TR_NOOP("Configuration"), IconConfiguration},
                   {5, QT_TR_NOOP("Gateway"), IconGateway}};
    for (const auto& c : classes) rows->setLabel(ColumnKind::Class, c.type, tr(c.text), QIcon(icons[c.icon]));
    rows->setUnknownLabel(ColumnKind::Class, tr("Unknown"));
}

void LogMDI::setAppTypeTexts() {
    LogListModel* rows = list->rows();
    rows->setLabel(ColumnKind::LogSource, APP_TYPE_HOST, tr("Tavo Host"), QIcon(icons[IconTavoHost]));
    rows->setLabel(ColumnKind::LogSource, APP_TYPE_TAVO, tr("Tavo"), QIcon(icons[IconTavo]));
    rows->setLabel(ColumnKind::LogSource, APP_TYPE_GUEST, tr("Tavo Guest"), QIcon(icons[IconTavoGuest]));
    rows->setUnknownLabel(ColumnKind::LogSource, tr("Unknown"));
}

QAction* LogMDI::makeAction(Icon icon, const QString& text, int key, void (LogMDI::*slot)()) {
    auto* action = new QAction(QIcon(icons[icon]), text, this);
    action->setShortcut(QKeySequence(key));
    // Only the window that holds the focus answers its keys.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void LogMDI::createActions() {
    refreshAction = makeAction(IconRefresh, tr("&Refresh"), Qt::Key_F5, &LogMDI::onRefresh);
    filterAction = makeAction(IconFilter, tr("&Filter"), Qt::Key_F6, &LogMDI::onFilter);
    reportAction = makeAction(IconReport, tr("&Create Report"), Qt::Key_F7, &LogMDI::onReport);
    printAction = makeAction(IconPrint, tr("&Print"), Qt::Key_F8, &LogMDI::onPrint);
    if (QMenu* menu = contextPopupMenu()) menu->addActions({filterAction, refreshAction, reportAction, printAction});
    runner.attach(*list, {refreshAction, filterAction, reportAction, printAction});
    connect(list, &LogListView::sortRequested, this, &LogMDI::onSortRequested);
}

void LogMDI::setMemoryPlaces(const SystemMemory::Places& places) {
    logSession.setMemoryPlaces(places);
    runner.setMemoryPlaces(places);
}

void LogMDI::setCaption(const QString& text) { setWindowTitle(text.left(kCaptionLength)); }

bool LogMDI::setSession(const SessionData* session) {
    LogFilter filter;
    if (settings && settings->autoloadDefaultFilter() && TELApp::filtersDb())
        TELApp::filtersDb()->getDefaultFilter(filter);
    filter.applyDates();
    logSession.setFilter(filter);
    bool ok = true;
    if (setupColumns(false) == 0) {
        QMessageBox box(QMessageBox::Critical, tr("ERROR"),
                        tr("There are no columns visible. Change your configuration."), QMessageBox::NoButton, this);
        box.addButton(tr("Ok"), QMessageBox::AcceptRole);
        box.exec();
        ok = false;
    }
    if (ok && session != nullptr) ok = runner.run([this, session] { return showSession(*session); });
    if (!ok || session == nullptr) {
        hide();
        // The tool bar lives in the main window, which would otherwise keep it.
        hideToolBar();
        return false;
    }
    return true;
}

// Shown before the read, at about the size it will have and with its
// commands, so that its caption tells which source reads and the user can
// close it.
bool LogMDI::showSession(const SessionData& session) {
    buildToolBar();
    show();
    fitToMainWindow(list->header()->length());
    if (!rebuildSources(session)) return false;
    list->blockUpdates();
    if (!display(false)) return false;
    const int columnsWidth = widenColumns();
    list->unblockUpdates();
    fitToMainWindow(columnsWidth);
    return true;
}

void LogMDI::closeEvent(QCloseEvent* event) {
    if (!runner.holdClose(*event)) MDIBase::closeEvent(event);
}

int LogMDI::widenColumns() {
    QHeaderView* header = list->header();
    int sum = 0;
    for (int column = 0; column < header->count(); ++column) {
        list->resizeColumnToContents(column);
        header->resizeSection(column, header->sectionSize(column) + 10);
        sum += header->sectionSize(column);
    }
    return sum;
}

void LogMDI::fitToMainWindow(int columnsWidth) {
    QWidget* main = window();
    if (columnsWidth == 0 || main == this) return;
    const QSize size(std::min(main->width() - 20, columnsWidth + 20), static_cast<int>(main->height() * 0.75));
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (frame) {
        frame->resize(size);
        // The workspace placed the frame at its first size; the new one may reach past its edge.
        keepInsideWorkspace();
    } else {
        resize(size);
    }
}

bool LogMDI::rebuildSources(const SessionData& session) {
    deleteSources();
    return readSources(session);
}

// The rows let their entries go here too, so their memory is back before
// other sources read.
void LogMDI::deleteSources() {
    list->rows()->clear();
    logSession.close();
}

bool LogMDI::readSources(const SessionData& session) {
    const QString base = windowTitle();
    runner.showProgress([this, base] { showSourcesInCaption(base, false); });
    const bool goOn = logSession.open(
        session, sessionOptions(),
        [this](const LogSession::FailedSource& failed) { return SourceFailureBox::ask(this, failed); }, *this);
    runner.showProgress();  // a database source reads again in the fill
    showSourcesInCaption(base, true);
    return goOn;
}

bool LogMDI::addFileSource(const StringC& path) { return logSession.addFileSource(path); }

bool LogMDI::addOdbcSource(const StringC& name, const StringC& user, const StringC& password) {
    return logSession.addOdbcSource(name, user, password);
}

bool LogMDI::addSysLogSource(const StringC& text) { return logSession.addSysLogSource(text); }

// A storage stopped by a close says nothing.
bool LogMDI::prepareStorage() {
    if (logSession.prepareStorage()) return true;
    if (!logSession.stopped()) tellStorageFailed();
    return false;
}

void LogMDI::showSourcesInCaption(const QString& base, bool finished) {
    const std::vector<LogSession::FailedSource>& started = logSession.started();
    if (finished && started.size() > kCaptionSources) {
        setCaption(base + tr(" Read %1 sources.").arg(started.size()));
        return;
    }
    QString caption = base;
    for (size_t i = 0; i < started.size() && i < kCaptionSources; ++i) {
        const LogSession::FailedSource& source = started[i];
        const QString name = FromStringC(source.name);
        caption += source.kind == LogSession::Kind::Journal ? tr(" ; Event Log") + " " + name
                                                            : QString(" ; %1").arg(name);
    }
    setCaption(caption);
}

void LogMDI::tellStorageFailed() {
    QMessageBox::critical(this, tr("ERROR"), tr("Internal Application Error."), QMessageBox::Ok);
}

LogSession::Options LogMDI::sessionOptions() const {
    LogSession::Options options;
    if (settings) {
        options.language = settings->language();
        options.sqliteStorage = settings->useSQLiteStorage();
    }
    return options;
}

// Commands that would start another fill wait while this one runs, and
// closing stops it; a stopped or refused fill is not shown: its window
// closes. A fill that stopped for memory leaves the list empty.
bool LogMDI::display(bool keepWidths) {
    QHeaderView* header = list->header();
    // The user's sort survives the new columns.
    const int sortColumn = header->sortIndicatorSection();
    const Qt::SortOrder sortOrder = header->sortIndicatorOrder();
    if (!runner.fill(sortColumn, sortOrder, [this, keepWidths] { setupColumns(keepWidths); })) {
        if (!runner.outOfMemory()) return false;
        dropShownRows();
        QMessageBox::critical(this, tr("ERROR"), tr("The list does not fit in memory and was emptied."));
        return true;
    }
    if (keepWidths) restoreColumnWidths();
    ReturnFreeHeap();  // the room of the layouts, the old rows of a refresh
    if (logSession.storageFailed()) tellStorageFailed();
    return true;
}

int LogMDI::setupColumns(bool keepWidths) {
    LogListModel* rows = list->rows();
    QHeaderView* header = list->header();
    for (int position = 0; position < rows->columnCount() && position < kColumnKinds; ++position)
        columnWidths[position] = header->sectionSize(position);
    rows->removeColumns();
    const struct {
        const char* header;
        bool (TelSettings::*shown)() const;
    } kinds[kColumnKinds] = {{QT_TR_NOOP("Number"), &TelSettings::showNoColumn},
                             {QT_TR_NOOP("Partner"), &TelSettings::showPartnerColumn},
                             {QT_TR_NOOP("Timestamp"), &TelSettings::showTimeColumn},
                             {QT_TR_NOOP("Source"), &TelSettings::showSourceColumn},
                             {QT_TR_NOOP("Event"), &TelSettings::showEventColumn},
                             {QT_TR_NOOP("Log Source"), &TelSettings::showLogSourceColumn},
                             {QT_TR_NOOP("Class"), &TelSettings::showClassColumn},
                             {QT_TR_NOOP("Log File"), &TelSettings::showLogFileColumn}};
    int added = 0;
    for (int kind = 0; kind < kColumnKinds; ++kind) {
        columnIndex[kind] = -1;
        if (settings && !(settings->*kinds[kind].shown)()) continue;
        columnIndex[kind] = rows->addColumn(tr(kinds[kind].header), static_cast<ColumnKind>(kind));
        ++added;
    }
    if (keepWidths) restoreColumnWidths();
    return added;
}

// Widths go by position: after a change of the visible columns a column may
// take the width of the one that stood there before.
void LogMDI::restoreColumnWidths() {
    QHeaderView* header = list->header();
    for (int position : columnIndex) {
        if (position >= 0 && columnWidths[position] != 0) {
            header->setSectionResizeMode(position, QHeaderView::Interactive);
            header->resizeSection(position, columnWidths[position]);
        }
    }
}

// A job that failed or was stopped by a close closes the window.
void LogMDI::startJob(std::function<bool()> job) {
    runner.start(std::move(job), [this](bool done) {
        if (!done) close();
    });
}

// No to a source that cannot be read again closes the window, as it keeps
// one from opening; without a storage the list keeps its rows.
void LogMDI::onRefresh() {
    startJob([this] { return refreshList(); });
}

// The list shows its rows until the new ones come; they keep the entries
// of the last read meanwhile, unless the new read needs their memory.
bool LogMDI::refreshList() {
    if (!logSession.refresh()) return false;
    if (logSession.storageFailed()) {
        tellStorageFailed();
        return true;
    }
    return display(true);
}

bool LogMDI::chooseSources() {
    SessionData session;
    return setSession(execConnectDlg(session));
}

SessionData* LogMDI::execConnectDlg(SessionData& session) {
    ConnectDlg* dialog = SharedConnectDlg::connectDialog(TELApp::mainWidget());
    return dialog->execSession(session) ? &session : nullptr;
}

void LogMDI::dropShownRows() {
    list->rows()->clear();
    ReturnFreeHeap();
}

void LogMDI::onSortRequested(int column, Qt::SortOrder order) {
    startJob([this, column, order] { return sortList(column, order); });
}

// A sort stopped for memory leaves the rows as they were.
bool LogMDI::sortList(int column, Qt::SortOrder order) {
    if (!runner.sort(column, order) && runner.outOfMemory())
        QMessageBox::critical(this, tr("ERROR"), tr("The sort does not fit in memory and was stopped."));
    return true;
}

void LogMDI::onFilter() {
    startJob([this] { return filterList(); });
}

bool LogMDI::filterList() {
    if (!filterDlg) filterDlg = new LogFilterDlg(this);
    if (filterDlg->exec() != QDialog::Accepted) return true;
    logSession.setFilter(filterDlg->currentFilter());
    return display(true);
}

void LogMDI::onReport() {
    startJob([this] { return reportList(); });
}

bool LogMDI::reportList() {
    RaportCreator creator(list, TELApp::exportSettingsPath());  // gone when it returns
    creator.setKeepWriting([this] { return runner.goesOn(); });
    // Once the report's file is gone: no new file holds the disk while the box waits.
    creator.setStopped([this, &creator] {
        if (runner.outOfMemory())
            QMessageBox::critical(&creator, tr("ERROR"), tr("The report does not fit in memory and was stopped."));
    });
    creator.exec();
    return true;
}

void LogMDI::onPrint() {
    startJob([this] { return printList(); });
}

bool LogMDI::printList() {
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return true;
    const QString name = printer.outputFileName();
    if (name.isEmpty()) {
        printOn(printer, nullptr);
        ReturnFreeHeap();  // the pages laid out for printing
    } else {
        printToFile(printer, name);
    }
    if (runner.outOfMemory())
        QMessageBox::critical(this, tr("ERROR"), tr("The print of the list does not fit in memory and was stopped."));
    return true;
}

// A print into a file is a PDF written through the report's file: it takes
// the name only once complete, a stop leaves the name as it was, and a
// failure is told.
void LogMDI::printToFile(const QPrinter& printer, const QString& name) {
    ReportFile file(this);
    if (!file.open(name)) {
        FileErrorBox::show(this, tr("PRINT ERROR"), tr("Error opening file."), name, file);
        return;
    }
    bool written = false;
    {
        // Gone before the box lets go of the file it writes to.
        QPdfWriter pdf(&file.device());
        MakeLike(pdf, printer);
        written = printOn(pdf, &file);
    }
    ReturnFreeHeap();  // the pages laid out for printing
    // A stop that came while the file was written over in place waited for
    // that copy, whose end is told.
    if (file.stoppedInCopy() && file.error() == 0) {
        FileErrorBox::showReplacedDespiteStop(this, name);
    } else if (!written || file.stoppedInCopy()) {
        FileErrorBox::show(this, tr("PRINT ERROR"), tr("Error writing file."), name, file);
    }
}

// The progress goes with the print, before any box that follows it.
bool LogMDI::printOn(QPagedPaintDevice& printer, ReportFile* file) {
    QPainter painter;
    if (!painter.begin(&printer)) return true;
    PrintProgress progress(this, list->rows()->rowCount());
    bool stopped = false;  // by a close, Exit, memory or Cancel
    const auto goesOn = [&] {
        stopped = stopped || progress.canceled() || !runner.goesOn();
        return !stopped && (file == nullptr || file->error() == 0);
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool printed = printPages(painter, printer, progress, goesOn);
    QApplication::restoreOverrideCursor();
    const bool ended = painter.end();
    // A copy over the old bytes shows its own window: the print's would only offer a Cancel that stops nothing.
    const bool written =
        file == nullptr || (printed && ended && file->close(goesOn, [&progress] { progress.handOver(); }));
    return written || stopped;
}

bool LogMDI::printPages(QPainter& painter, QPagedPaintDevice& printer, PrintProgress& progress,
                        const std::function<bool()>& goesOn) {
    // The user may have dragged the columns into another order.
    PrintedPages pages(printer, printMargin(printer.logicalDpiY()), list->font(),
                       PrintedTable(*list->rows(), ShownColumns(*list->header())));
    pages.setGoesOn([&] {
        if (pages.rowsLaidOut() == 0) progress.measuring(pages.rowsMeasured());
        return goesOn();
    });
    int printed = 0;
    for (int page = 1; pages.layOut(page); ++page) {
        if (!pageInRange(page, printer)) continue;
        progress.printing(page, pages.rowsLaidOut());
        if (!goesOn()) return false;
        // A range that starts later leaves no empty sheet before it.
        if (printed++ > 0) printer.newPage();
        pages.draw(painter, page, palette());
    }
    return !pages.stopped();
}

QString LogMDI::listToHtml() const {
    const PrintedTable table(*list->rows(), ShownColumns(*list->header()));
    QString rows = table.headerRow();
    for (int row = 0; row < table.rowCount(); ++row) rows += table.row(row);
    return PrintedTable::table(rows);
}

bool LogMDI::pageInRange(int page, const QPagedPaintDevice& printer) {
    const QPageRanges ranges = printer.pageRanges();
    return ranges.isEmpty() || ranges.contains(page);
}

// Exact in integers: a floating product loses a pixel at some resolutions (127 dpi).
int LogMDI::printMargin(int dotsPerInch) { return dotsPerInch * 200 / 254; }

void LogMDI::addToolButton(QAction* action, const QString& label, const QString& tip, const char* objectName) {
    QToolBar* bar = contextToolBar();
    if (bar == nullptr) return;
    auto* button = new QToolButton(bar);
    button->setIcon(action->icon());
    button->setIconSize(QSize(32, 32));
    button->setText(label);
    button->setAccessibleName(label);
    button->setToolTip(tip);
    button->setAutoRaise(false);
    if (objectName) button->setObjectName(objectName);
    connect(button, &QToolButton::clicked, action, &QAction::trigger);
    // Disabled with its command while a read or fill runs.
    button->setEnabled(action->isEnabled());
    connect(action, &QAction::enabledChanged, button, &QToolButton::setEnabled);
    bar->addWidget(button);
}

void LogMDI::buildToolBar() {
    addToolButton(refreshAction, tr("Refresh"), tr("Refresh"), "refresh_btn");
    addToolButton(filterAction, tr("Open Filter"), tr("Filter"), "filter_btn");
    addToolButton(reportAction, tr("Create Raport"), tr("Create Report"), nullptr);
    addToolButton(printAction, tr("Print"), tr("Print"), nullptr);
}
