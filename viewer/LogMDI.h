#pragma once

#include <QPixmap>
#include <memory>

#include "LogListViewItem.h"
#include "foundation/PagedArrayC.h"
#include "sources/LogSource.h"
#include "viewerlib/MDIBase.h"

class EntryStorage;
class LogFilter;
class LogListView;
class QAction;
class SessionData;
class TelSettings;

// The MDI child that shows the entries of one session: it owns the session's
// sources, the storage that merges and filters them, its filter and the list.
class LogMDI : public MDIBase {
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
    // Refills the list from the storage.
    void display(bool keepWidths);
    // Keeps the first 256 characters.
    void setCaption(const QString& text);
    LogListView* logList() const { return list; }

public slots:
    void init();
    void onRefresh();
    void onFilter();
    void onReport();
    void onPrint();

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

    bool rebuildSources(const SessionData& session);
    void deleteSources();
    bool readSources(const SessionData& session);
    bool addFileSource(const QString& path);
    bool addOdbcSource(const QString& dataSource, const QString& user, const QString& password);
    bool addSysLogSource(const QString& text);
    // Init and Read; true when both succeed and the source was kept.
    bool keepSource(std::unique_ptr<LogSource>& source);
    // The Yes/No box after a failed source; true for Yes.
    bool askToGoOn(const QString& text);
    int language() const;
    bool prepareStorage();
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

    int columnWidths[kColumnKinds] = {};
    PagedArrayC<LogSource> sources;
    std::unique_ptr<EntryStorage> storage;
    LogListView* list = nullptr;
    QPixmap icons[IconCount];
    QAction* refreshAction = nullptr;
    QAction* filterAction = nullptr;
    QAction* reportAction = nullptr;
    QAction* printAction = nullptr;
    std::unique_ptr<LogFilter> filter;
    TelSettings* settings = nullptr;
    int columnIndex[kColumnKinds] = {};
};
