#pragma once

#include <QPixmap>
#include <functional>
#include <memory>

#include "LogJobRunner.h"
#include "LogListViewItem.h"
#include "session/LogSession.h"
#include "session/SourceReader.h"
#include "viewerlib/MDIBase.h"

class LogFilterDlg;
class LogListView;
class PrintProgress;
class QAction;
class QPagedPaintDevice;
class QPrinter;
class QPainter;
class ReportFile;
class SessionData;
class TelSettings;

// The MDI child that shows the entries of one session: the session's sources,
// storage and filter live in its LogSession; the window keeps the list.
class LogMDI : public MDIBase, private SourceReader {
    Q_OBJECT

public:
    using ColumnKind = LogListViewItem::Column;
    static constexpr int kColumnKinds = LogListViewItem::ColumnCount;

    // The name argument is not used: the window takes its name from its caption.
    LogMDI(MainWindowBase* mainWindow, const char* name, Qt::WindowFlags flags, bool inWorkspace);
    ~LogMDI() override;

    // Reads the session and shows it; false leaves the window hidden for
    // its owner to delete.
    bool setSession(const SessionData* session);
    // Sources chosen in the shared session dialog; false when cancelled or
    // when the window could not start.
    bool chooseSources();
    // The session filled by the shared session dialog, or null when cancelled.
    static SessionData* execConnectDlg(SessionData& session);
    // Refills the list from the storage; a database source whose rows could
    // not be read is asked about: Yes leaves it out, No stops (false).
    bool display(bool keepWidths);
    // Keeps the first 256 characters.
    void setCaption(const QString& text);
    LogListView* logList() const { return list; }
    // Where the window's reads and other jobs read the memory left; the
    // kernel's files by default.
    void setMemoryPlaces(const SystemMemory::Places& places);

    // The list as one HTML table: the header row, then every row in list
    // order, the columns in the order the user sees; texts escaped.
    QString listToHtml() const;
    // True when the printer's page ranges hold the page; no range means all pages.
    static bool pageInRange(int page, const QPagedPaintDevice& printer);
    // 2 cm in device pixels at the resolution, truncated.
    static int printMargin(int dotsPerInch);

public slots:
    void init();
    void onRefresh();
    void onFilter();
    void onReport();
    void onPrint();

protected:
    // While a job runs, closing stops it and the window closes after it
    // (LogJobRunner).
    void closeEvent(QCloseEvent* event) override;

private:
    enum Icon {
        IconConnection,
        IconSession,
        IconAction,
        IconSecurity,
        IconConfiguration,
        IconGateway,
        IconTavoHost,
        IconTavo,
        IconTavoGuest,
        IconFilter,
        IconRefresh,
        IconReport,
        IconPrint,
        IconCount
    };

    // Runs the job beside the other windows' jobs and returns at once.
    void startJob(std::function<bool()> job);
    // Reads and lists the session in the shown window; false on No or a stop.
    bool showSession(const SessionData& session);
    bool refreshList();
    // A sort of the list asked for by a click on its header.
    void onSortRequested(int column, Qt::SortOrder order);
    bool sortList(int column, Qt::SortOrder order);
    // The filter dialog, then the fill through the filter chosen.
    bool filterList();
    // The report dialog over the list.
    bool reportList();
    // The printer dialog, then the print of the list.
    bool printList();
    // The print as a PDF into the file of that name; a failure is told.
    void printToFile(const QPrinter& printer, const QString& name);
    // Empties the list, so that a read that needs its memory reads on.
    void dropShownRows();
    bool rebuildSources(const SessionData& session);
    void deleteSources();
    bool readSources(const SessionData& session);
    bool addFileSource(const StringC& path) override;
    bool addOdbcSource(const StringC& name, const StringC& user, const StringC& password) override;
    bool addSysLogSource(const StringC& text) override;
    // A storage over the sources read; a failure is told.
    bool prepareStorage() override;
    // The caption's sources after the base caption; finished once all started.
    void showSourcesInCaption(const QString& base, bool finished);
    void tellStorageFailed();
    LogSession::Options sessionOptions() const;
    int setupColumns(bool keepWidths);
    void restoreColumnWidths();
    void setClassTexts();
    void setAppTypeTexts();
    void loadIcons();
    void createActions();
    void buildToolBar();
    QAction* makeAction(Icon icon, const QString& text, int key, void (LogMDI::*slot)());
    void addToolButton(QAction* action, const QString& label, const QString& tip, const char* objectName);
    int widenColumns();
    void fitToMainWindow(int columnsWidth);
    // Prints onto a printer, or onto a PDF writer into the file, which it
    // closes; false when the file failed (a stop leaves it as it was).
    bool printOn(QPagedPaintDevice& printer, ReportFile* file);
    // Prints onto a printer or a PDF writer; false when goesOn stopped it.
    bool printPages(QPainter& painter, QPagedPaintDevice& printer, PrintProgress& progress,
                    const std::function<bool()>& goesOn);

    int columnWidths[kColumnKinds] = {};
    LogSession logSession;
    LogListView* list = nullptr;
    QPixmap icons[IconCount];
    QAction* refreshAction = nullptr;
    QAction* filterAction = nullptr;
    QAction* reportAction = nullptr;
    QAction* printAction = nullptr;
    LogFilterDlg* filterDlg = nullptr;  // made on first use; a child of the window
    TelSettings* settings = nullptr;
    int columnIndex[kColumnKinds] = {};
    LogJobRunner runner{logSession};
};
