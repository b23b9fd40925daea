#include "LogMDI.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QImage>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPageRanges>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <limits>

#include "LogListModel.h"
#include "LogListView.h"
#include "SourceErrorText.h"
#include "app/TELApp.h"
#include "app/TelSettings.h"
#include "dialogs/ConnectDlg.h"
#include "dialogs/LogFilterDlg.h"
#include "dialogs/SharedConnectDlg.h"
#include "foundation/HugePageHeap.h"
#include "report/RaportCreator.h"
#include "sources/LogEntry.h"
#include "storage/FiltersDb.h"
#include "storage/SessionData.h"
#include "viewerlib/BoxText.h"
#include "viewerlib/QtText.h"
#include "viewerlib/ShownColumns.h"

namespace {

constexpr int kCaptionLength = 256;
constexpr int kCaptionSources = 3;  // sources named in the caption; more are counted
// Device pixels between the bottom of a page's body and the top of its number.
constexpr int kPageNumberGap = 10;

const char* const kIconFiles[] = {"iconnection.bmp",    "isession.bmp",  "iaction.bmp",    "isecurity.bmp",
                                  "iconfiguration.bmp", "igateway.bmp",  "itavo_host.bmp", "itavo.bmp",
                                  "itavo_guest.bmp",    "tb_filter.png", "tb_refresh.png", "tb_raport.bmp",
                                  "tb_print.bmp"};
static_assert(sizeof kIconFiles / sizeof kIconFiles[0] == 13, "one file per icon of LogMDI");

// Fills each "%1" of the text with the next value, in order; a value is
// never scanned for markers itself.
QString FillByPosition(const QString& text, std::initializer_list<QString> values) {
    QString result;
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = text.indexOf(QLatin1String("%1"), from);
        if (at < 0) break;
        result += text.mid(from, at - from) + value;
        from = at + 2;
    }
    return result + text.mid(from);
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
    if (ok && session != nullptr) {
        setBusy(true);
        ok = showSession(*session);
        setBusy(false);
    }
    if (!ok || session == nullptr || closeWanted) {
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

void LogMDI::setBusy(bool on) {
    busy = on;
    for (QAction* action : {refreshAction, filterAction, reportAction, printAction}) action->setEnabled(!on);
}

void LogMDI::takeInput() { QCoreApplication::processEvents(); }

void LogMDI::closeEvent(QCloseEvent* event) {
    if (!busy) {
        MDIBase::closeEvent(event);
        return;
    }
    closeWanted = true;
    logSession.requestStop();
    event->ignore();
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
    logSession.setProgress([this, base] {
        showSourcesInCaption(base, false);
        takeInput();
    });
    logSession.start(sessionOptions(),
                     [this](const LogSession::FailedSource& failed) { return askToGoOn(failed); });
    const bool goOn = addSessionSources(session);
    logSession.setProgress(&LogMDI::takeInput);  // a database source reads again in the fill
    showSourcesInCaption(base, true);
    // A stopped window closes: merging what was read would only hold up its end.
    if (!logSession.stopped()) prepareStorage();
    return goOn && !logSession.stopped();
}

bool LogMDI::addFileSource(const StringC& path) { return logSession.addFileSource(path); }

bool LogMDI::addOdbcSource(const StringC& name, const StringC& user, const StringC& password) {
    return logSession.addOdbcSource(name, user, password);
}

bool LogMDI::addSysLogSource(const StringC& text) { return logSession.addSysLogSource(text); }

bool LogMDI::prepareStorage() {
    if (logSession.prepareStorage()) return true;
    tellStorageFailed();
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

bool LogMDI::askToGoOn(const LogSession::FailedSource& failed) {
    QMessageBox box(QMessageBox::Critical, tr("ERROR"), failureText(failed), QMessageBox::Yes | QMessageBox::No,
                    this);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes;
}

QString LogMDI::failureText(const LogSession::FailedSource& failed) const {
    // Cut before the error is matched: a path may be megabytes long.
    const QString name = BoxText(FromStringC(failed.name));
    const QString error = SourceErrorText(BoxText(FromStringC(failed.error)));
    switch (failed.kind) {
    case LogSession::Kind::File:
        return FillByPosition(
            tr("There was an errors during reading Tavo log source: %1.\r\n Error: %1\r\n Do you want to continue?"),
            {name, error});
    case LogSession::Kind::Odbc:
        if (failed.connecting) {
            return tr("Error connecting to database. Datasource: %1, user: %2 .\nError: %3\n Do you want to "
                      "continue?")
                .arg(name, BoxText(FromStringC(failed.user)), error);
        }
        return tr("There was an errors during reading Ordo Host log source:%1 .\r\nError: %2\r\n Do you want to "
                  "continue?")
            .arg(name, error);
    case LogSession::Kind::Journal:
        break;
    }
    return tr("There was an errors during reading System Event Log source.\r\n Error: %1\r\n Do you want to continue?")
        .arg(error);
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

// The window takes input after each slice; commands that would start
// another fill wait (setBusy), and closing stops this one.
bool LogMDI::display(bool keepWidths) {
    LogListModel* rows = list->rows();
    QHeaderView* header = list->header();
    // The user's sort survives the new columns.
    const int sortColumn = header->sortIndicatorSection();
    const Qt::SortOrder sortOrder = header->sortIndicatorOrder();
    rows->clear();
    list->setSortingEnabled(false);
    setupColumns(keepWidths);
    sortBeforeFill(sortColumn >= 0 && sortColumn < rows->columnCount() ? sortColumn : 0, sortOrder);
    const int most = logSession.entryCount();
    time_t lastTime = std::numeric_limits<time_t>::min();
    bool timesAscending = true;
    const bool goOn = logSession.forEachEntry(
        [&](const LogEntry& entry, const StringC& sourceName) {
            timesAscending = timesAscending && entry.time.GetTime() >= lastTime;
            lastTime = entry.time.GetTime();
            rows->append(entry, sourceName);
        },
        [this, rows, most] {
            if (rows->pendingRows() >= flushStep(rows->rowCount(), most))
                showPendingRows();
            else
                takeInput();
        },
        [&](std::shared_ptr<const EntryGeneration> entries) {
            rows->clear(std::move(entries));
            rows->reserve(logSession.entryCount());
            lastTime = std::numeric_limits<time_t>::min();
            timesAscending = true;
        });
    // A stopped or refused fill is not shown: its window closes.
    if (!goOn) return false;
    showPendingRows();
    sortAfterFill(timesAscending);
    if (keepWidths) restoreColumnWidths();
    ReturnFreeHeap();  // the room of the layouts, the old rows of a refresh
    if (logSession.storageFailed()) tellStorageFailed();
    return goOn;
}

// The view lays out every row again when rows are added: the list doubles at
// each showing while it is small, so a large fill is laid out a few times;
// later steps are an eighth of the rows to come, so the last layouts need
// little new memory.
int LogMDI::flushStep(int shown, int most) {
    return std::min(shown, std::max(most / kFlushParts, 1));
}

// Input is taken on both sides of the layout, so a wait is never a slice and
// a layout together.
void LogMDI::showPendingRows() {
    takeInput();
    list->showPendingRows();
    takeInput();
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

void LogMDI::sortBeforeFill(int column, Qt::SortOrder order) {
    list->header()->setSortIndicator(column, order);
    list->setSortingEnabled(true);
    list->header()->setSectionsClickable(false);
}

// Rows are numbered in the order they come, which is time order as long as
// no time went back: the sort of a million rows is then spared.
void LogMDI::sortAfterFill(bool timesAscending) {
    QHeaderView* header = list->header();
    header->setSectionsClickable(true);
    const int column = header->sortIndicatorSection();
    if (column < 0 || column >= list->rows()->columnCount()) return;
    const ColumnKind kind = list->rows()->columnKind(column);
    const bool inOrder = header->sortIndicatorOrder() == Qt::AscendingOrder &&
                         (kind == ColumnKind::Number || (kind == ColumnKind::Timestamp && timesAscending));
    if (!inOrder) list->sortByColumn(column, header->sortIndicatorOrder());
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

// No to a source that cannot be read again closes the window, as it keeps
// one from opening; without a storage the list keeps its rows.
void LogMDI::onRefresh() {
    if (busy) return;
    setBusy(true);
    logSession.setProgress(&LogMDI::takeInput);
    const bool keep = refreshList();
    setBusy(false);
    if (!keep || closeWanted) close();
}

// The list shows its rows until the new ones come; they keep the entries
// of the last read meanwhile.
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

void LogMDI::onFilter() {
    if (busy) return;
    if (!filterDlg) filterDlg = new LogFilterDlg(this);
    if (filterDlg->exec() != QDialog::Accepted) return;
    logSession.setFilter(filterDlg->currentFilter());
    setBusy(true);
    const bool keep = display(true);
    setBusy(false);
    if (!keep || closeWanted) close();
}

void LogMDI::onReport() {
    if (busy) return;
    RaportCreator creator(list, TELApp::exportSettingsPath());  // gone when it returns
    creator.exec();
}

void LogMDI::onPrint() {
    if (busy) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted) return;
    QPainter painter;
    if (!painter.begin(&printer)) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    printPages(painter, printer);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QApplication::restoreOverrideCursor();
    painter.end();
    ReturnFreeHeap();  // the pages laid out for printing
}

void LogMDI::printPages(QPainter& painter, QPrinter& printer) {
    const int margin = printMargin(printer.logicalDpiY());
    const QRect body(margin, margin, printer.width() - 2 * margin, printer.height() - 2 * margin);
    QTextDocument document;
    layOutForPrinter(document, printer, body.size());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    const QFontMetrics metrics = painter.fontMetrics();
    const int pages = document.pageCount();
    int printed = 0;
    for (int page = 1; page <= pages; ++page) {
        if (!pageInRange(page, printer)) continue;
        // A range that starts later leaves no empty sheet before it.
        if (printed++ > 0) printer.newPage();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        context.clip = QRectF(0, (page - 1) * body.height(), body.width(), body.height());
        painter.save();
        painter.translate(body.left(), body.top() - context.clip.top());
        painter.setClipRect(context.clip);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        const QString number = QString::number(page);
        painter.drawText(body.right() - metrics.horizontalAdvance(number),
                         body.bottom() + metrics.ascent() + kPageNumberGap, number);
    }
}

void LogMDI::layOutForPrinter(QTextDocument& document, QPrinter& printer, const QSize& body) const {
    document.setDefaultFont(list->font());
    document.documentLayout()->setPaintDevice(&printer);
    // Paged before the table goes in, so that it is never laid out unpaged;
    // a row that would cross a page break starts the next page.
    document.setPageSize(body);
    document.setHtml(listToHtml());
}

QString LogMDI::listToHtml() const {
    const LogListModel* rows = list->rows();
    // The user may have dragged the columns into another order.
    const QList<int> columns = ShownColumns(*list->header());
    // Log texts are data: "<" or "&" in them prints as it stands.
    QString html = QStringLiteral("<TABLE><TR>");
    for (int column : columns)
        html += "<TD>" + rows->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toHtmlEscaped() + "</TD>";
    html += "</TR>";
    for (int row = 0; row < rows->rowCount(); ++row) {
        html += "<TR>";
        for (int column : columns) html += "<TD>" + rows->text(row, column).toHtmlEscaped() + "</TD>";
        html += "\n</TR>";
    }
    return html + "</TABLE>";
}

bool LogMDI::pageInRange(int page, const QPrinter& printer) {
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
