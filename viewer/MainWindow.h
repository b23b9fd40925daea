#pragma once

#include <QPixmap>

#include "viewerlib/MainWindowBase.h"

class QAction;
class QMenu;
class QToolButton;
class SessionData;

// The viewer's frame: its workspace holds the log windows; the Source menu
// offers the stored sessions, the Tools and Help menus the dialogs, and the
// Window menu the open log windows.
class MainWindow : public MainWindowBase {
    Q_OBJECT

public:
    MainWindow(QWidget* parent, const char* name, Qt::WindowFlags flags, bool useWorkspace);
    ~MainWindow() override;

public slots:
    void updateWindowMenu();
    void updateSessionMenu();
    // Opens a log window on the stored session of that name.
    void openSession(const QString& name);
    void openNewSource();
    void openAboutDlg();
    void openSettingsDlg();
    void openFiltersDlg();
    void openSessionsDlg();
    // Shows the window; once the event loop runs, the default session opens
    // when the settings ask for it, so that Exit and closing are heard during its read.
    void show();

protected:
    // Stops every read and fill, so that the program ends at once.
    void closeEvent(QCloseEvent* event) override;

private:
    void openDefaultSession();
    void createMenus();
    void createToolBar();
    QAction* makeAction(const QString& text, const QPixmap& icon, const QKeySequence& key, void (MainWindow::*slot)());
    QToolButton* makeToolButton(const QString& label, const QPixmap& icon, void (MainWindow::*slot)());
    void addSessionItems();
    // A new log window on the session; one that fails to start is deleted.
    void openLogWindow(const SessionData& session);
    // Asks in the session dialog for the passwords of the session that
    // cannot be read and stores what the user types; the sources whose
    // password is still unknown are left out.
    SessionData askForPasswords(const QString& name, const SessionData& session);
    void fitToScreen();

    QMenu* sourceMenu = nullptr;
    QMenu* windowMenu = nullptr;
    QMenu* helpMenu = nullptr;
    QMenu* toolsMenu = nullptr;
    QPixmap newSourceIcon;
    QPixmap sessionIcon;
    QPixmap defaultSessionIcon;
    QAction* newSourceAction = nullptr;
    QAction* exitAction = nullptr;
    QAction* windowActions[4] = {};
};
