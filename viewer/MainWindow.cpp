/*
 * Builds the frame's menus and tool bar, and opens log windows on stored or newly chosen sources.
 * The Source and Window menus are emptied and refilled whenever they open, around fixed actions
 * that the frame owns. A stored session goes from the session database through the password check
 * to a LogMDI on a fiber of its own; a click in the menu and the default session at start share
 * this path. A new source skips the database, and its LogMDI asks for the sources itself. The
 * pictures must be loaded before the menus and the tool bar are built, as both take copies of
 * them.
 */
#include "MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "AboutDlg.h"
#include "JobFibers.h"
#include "LogMDI.h"
#include "app/TELApp.h"
#include "app/TelSettings.h"
#include "app/TelSettingsDlg.h"
#include "dialogs/ConnectDlg.h"
#include "dialogs/DialogText.h"
#include "dialogs/LogFilterDlg.h"
#include "dialogs/SharedConnectDlg.h"
#include "storage/SessionData.h"
#include "storage/SessionsDb.h"
#include "viewerlib/QtText.h"
#include "viewerlib/UriC.h"

namespace {

constexpr int kToolIconSize = 32;

// A missing picture leaves an empty one, without a message.
QPixmap Picture(const char* file) { return QPixmap::fromImage(QImage(TELApp::resourcePath() + file)); }

// Stored names and captions are shown as they are, "&" included.
QString MenuText(QString text) { return text.replace('&', "&&"); }



}  // namespace

MainWindow::MainWindow(QWidget* parent, const char* name, Qt::WindowFlags flags, bool useWorkspace)
    : MainWindowBase(parent, name, flags, useWorkspace) {
    setWindowTitle(tr("Sorvi"));
    // Copies the title just set, so it has to follow setWindowTitle.
    setAccessibleName(windowTitle());
    sessionIcon = Picture("session_norm.png");
    defaultSessionIcon = Picture("session_def.png");
    newSourceIcon = Picture("tb_tavo_log.png");
    createMenus();
    createToolBar();
    fitToScreen();
}

MainWindow::~MainWindow() = default;

void MainWindow::createMenus() {
    sourceMenu = new QMenu(this);
    sourceMenu->setObjectName(tr("&Source"));
    // Refilled at each opening, so the menu shows the sessions stored at that moment, not those
    // known at start.
    connect(sourceMenu, &QMenu::aboutToShow, this, &MainWindow::updateSessionMenu);
    newSourceAction = makeAction(tr("&New source..."), newSourceIcon, Qt::CTRL | Qt::Key_O, &MainWindow::openNewSource);
    // The frame is the parent, not the menu: QMenu::clear deletes the actions a menu owns, and
    // this one has to survive each refill.
    exitAction = new QAction(tr("E&xit"), this);
    connect(exitAction, &QAction::triggered, qApp, &QCoreApplication::quit);

    windowMenu = new QMenu(this);
    windowMenu->setObjectName(tr("&Window"));
    windowActions[0] = new QAction(tr("&Cascade"), this);
    // Qt's own cascade shrinks every window to its size hint, too small to show the list.
    connect(windowActions[0], &QAction::triggered, this, &MainWindowBase::cascadeWindows);
    windowActions[1] = new QAction(tr("&Tile"), this);
    connect(windowActions[1], &QAction::triggered, workspace(), &QMdiArea::tileSubWindows);
    windowActions[2] = new QAction(tr("Cl&ose Window"), this);
    connect(windowActions[2], &QAction::triggered, this, &MainWindowBase::closeActiveWindow);
    windowActions[3] = new QAction(tr("Close A&ll Windows"), this);
    connect(windowActions[3], &QAction::triggered, this, &MainWindowBase::closeAllWindows);
    connect(windowMenu, &QMenu::aboutToShow, this, &MainWindow::updateWindowMenu);

    toolsMenu = new QMenu(this);
    toolsMenu->setObjectName(tr("&Tools"));
    toolsMenu->addAction(
        makeAction(tr("&Settings"), Picture("settings.png"), Qt::Key_F11, &MainWindow::openSettingsDlg));
    toolsMenu->addAction(
        makeAction(tr("Edit &Filters"), Picture("edit_filters.png"), Qt::Key_F3, &MainWindow::openFiltersDlg));
    toolsMenu->addAction(
        makeAction(tr("&Edit Sources"), Picture("edit_session.png"), Qt::Key_F4, &MainWindow::openSessionsDlg));

    helpMenu = new QMenu(this);
    helpMenu->setObjectName(tr("&Help"));
    helpMenu->addAction(makeAction(tr("&About"), QPixmap(), Qt::Key_F1, &MainWindow::openAboutDlg));

    // Filled now as well, so that the shortcuts of the fixed items work before a menu opens.
    updateSessionMenu();
    updateWindowMenu();
    setMenu(0, sourceMenu);
    setMenu(1, toolsMenu);
    setMenu(2, ActiveChildMenu);
    setMenu(3, windowMenu);
    setMenu(4, helpMenu);
    constructMenuBar();
}

QAction* MainWindow::makeAction(const QString& text, const QPixmap& icon, const QKeySequence& key,
                                void (MainWindow::*slot)()) {
    // The shortcut works only once the action has been added to a widget, so the caller must put
    // the result into a menu.
    auto* action = new QAction(QIcon(icon), text, this);
    action->setShortcut(key);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void MainWindow::createToolBar() {
    mainToolBar->setIconSize(QSize(kToolIconSize, kToolIconSize));
    mainToolBar->addWidget(makeToolButton(tr("Open new source"), newSourceIcon, &MainWindow::openNewSource));
    mainToolBar->addWidget(makeToolButton(tr("Settings"), Picture("settings.png"), &MainWindow::openSettingsDlg));
    mainToolBar->addWidget(
        makeToolButton(tr("Edit Sessions"), Picture("edit_session.png"), &MainWindow::openSessionsDlg));
}

QToolButton* MainWindow::makeToolButton(const QString& label, const QPixmap& icon, void (MainWindow::*slot)()) {
    // The buttons are separate from the menu's actions and call the slots directly; disabling an
    // action would leave its button enabled.
    auto* button = new QToolButton(mainToolBar);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(kToolIconSize, kToolIconSize));
    button->setText(label);
    button->setToolTip(label);
    button->setAutoRaise(false);
    connect(button, &QToolButton::clicked, this, slot);
    return button;
}

// Two thirds of the screen, so that log windows, sized from it, show their columns.
void MainWindow::fitToScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    // The order of the limits matters: the minimum of 800 x 600 comes first, then the screen caps
    // it. A free area of 1920 x 1040 gives 1280 x 693; one of 1024 x 768 gives 683 x 512, raised
    // to 800 x 600; one only 560 high keeps the height at 560.
    const QSize size = (area.size() * 2 / 3).expandedTo(QSize(800, 600)).boundedTo(area.size());
    resize(size);
    // Centred within the free area, whose corner is added because a task bar at the top or left
    // moves it away from 0, 0. In the 1920 x 1040 case the offset is 320, 173.
    move(area.topLeft() + QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2));
}

void MainWindow::updateSessionMenu() {
    // Deletes the session items of the last fill together with their connections; the two fixed
    // actions stay alive and are added again.
    sourceMenu->clear();
    sourceMenu->addAction(newSourceAction);
    addSessionItems();
    sourceMenu->addSeparator();
    sourceMenu->addAction(exitAction);
}

// Each item carries its session's name, so that only session items open sessions.
void MainWindow::addSessionItems() {
    SessionsDb* db = TELApp::sessionsDb();
    // Without a database the menu still offers New source and Exit.
    if (db == nullptr) return;
    StringC defaultName;
    const bool hasDefault = db->getDefaultSessionName(defaultName);
    PagedArrayC<StringC> names;
    const bool listed = db->listSessions(names);
    sourceMenu->addSeparator();
    // Shown in the menu itself: a box would stand in the way of the menu.
    if (!listed) {
        const QString text = tr("Sessions cannot be listed: %1").arg(FromStringC(db->lastError()));
        sourceMenu->addAction(MenuText(text))->setEnabled(false);
    }
    // Runs after a failed listing too, so names gathered before the failure are still offered
    // below the message. NextUsed steps over unused places and ends with a negative index.
    for (int i = names.NextUsed(-1); i >= 0; i = names.NextUsed(i)) {
        const StringC& name = *names.Get(i);
        const bool isDefault = hasDefault && name == defaultName;
        QAction* item =
            sourceMenu->addAction(QIcon(isDefault ? defaultSessionIcon : sessionIcon), MenuText(FromStringC(name)));
        // The lookup needs the raw name: a session "R&D" has the item text "R&&D", which would not
        // be found in the database.
        item->setData(FromStringC(name));
        connect(item, &QAction::triggered, this, [this, item] { openSession(item->data().toString()); });
    }
}

void MainWindow::openSession(const QString& name) {
    SessionsDb* db = TELApp::sessionsDb();
    if (db == nullptr) return;
    SessionData session;
    // Read at the click, not when the menu was filled, so a session that can no longer be read
    // ends in the error message.
    if (db->getSession(ToStringC(name), session)) {
        openLogWindow(askForPasswords(name, session));
    } else {
        dialogtext::ShowMessage(QMessageBox::Critical, this, tr("ERROR"), FromStringC(db->lastError()), tr("OK"));
    }
}

// Works on a copy and returns it unchanged when no password is unreadable. Callers must have
// checked that the database is there, and must call this right after getSession, because the
// message below quotes the database's last error.
SessionData MainWindow::askForPasswords(const QString& name, const SessionData& session) {
    SessionData result = session;
    if (!session.hasUnreadablePassword()) return result;
    SessionsDb* db = TELApp::sessionsDb();
    // An index in unreadablePasswords is also the place of the source in odbcSources. Only the
    // first such source is named, even when several are affected.
    const UriC source(*session.odbcSources.Get(session.unreadablePasswords.NextUsed(-1)));
    dialogtext::ShowMessage(QMessageBox::Warning, this, tr("Password"),
                            tr("The stored password of the ODBC source %1 cannot be read: %2\nPlease enter it again.")
                                .arg(FromStringC(source.host()), FromStringC(db->lastError())),
                            tr("OK"));
    ConnectDlg* dialog = SharedConnectDlg::connectDialog(this);
    dialog->showSession(name);
    SessionData typed;
    if (dialog->execSession(typed)) {
        // Stored only into the session asked for, never into one the user switched to.
        if (dialog->sessionList->currentText() == name) dialog->saveSession(name, typed);
        // Taken even when the user switched to another session in the dialog: the log window then
        // opens on what was chosen there.
        result = typed;
    }
    // After a cancel this still leaves the stored session's other sources, so the window opens on
    // those rather than not at all.
    result.dropUnreadableSources();
    return result;
}

// A window opens on a fiber of its own: its read waits beside the others'.
void MainWindow::openLogWindow(const SessionData& session) {
    // The session is captured by copy, since the caller's object may be gone while the fiber still
    // waits in its read.
    JobFibers::Start([this, session] {
        auto* window = new LogMDI(this, nullptr, {}, true);
        if (!window->setSession(&session)) delete window;
    });
}

void MainWindow::openNewSource() {
    JobFibers::Start([this] {
        auto* window = new LogMDI(this, tr("&Log Entries").toUtf8().constData(), {}, true);
        // A cancelled choice and a failed start both return false, and both delete the window.
        if (!window->chooseSources()) delete window;
    });
}

void MainWindow::updateWindowMenu() {
    windowMenu->clear();
    for (QAction* action : windowActions) windowMenu->addAction(action);
    windowMenu->addSeparator();
    const auto frames = workspace()->subWindowList();
    // The item keeps the window's position in the list, not a pointer to it. The refill at each
    // opening brings positions and windows back in step after one was opened or closed.
    for (int index = 0; index < frames.size(); ++index) {
        QAction* item = windowMenu->addAction(MenuText(frames[index]->windowTitle()));
        item->setCheckable(true);
        item->setChecked(frames[index] == workspace()->currentSubWindow());
        connect(item, &QAction::triggered, this, [this, index] { activateWindow(index); });
    }
}

void MainWindow::openAboutDlg() {
    AboutDlg dialog(this);
    dialog.exec();
}

// No parent, as the settings have always been edited; the settings are read again when it goes.
void MainWindow::openSettingsDlg() {
    TelSettingsDlg dialog;
    dialog.exec();
}

void MainWindow::openFiltersDlg() {
    LogFilterDlg dialog(this);
    // No log list stands behind the dialog here to take a chosen filter, so only the cancel button
    // remains, relabelled as Close.
    dialog.okBtn->hide();
    dialog.cancelBtn->setText(tr("&Close"));
    dialog.exec();
}

// A dialog of its own: the shared one belongs to the log windows.
void MainWindow::openSessionsDlg() {
    ConnectDlg dialog(this);
    dialog.okBtn->hide();
    dialog.exitBtn->setText(tr("&Close"));
    // The result is ignored: sessions are edited here, and no log window opens from it.
    dialog.exec();
}

// Hides QWidget::show, which is not virtual: a call through a QWidget pointer, or setVisible,
// shows the frame without opening the default session. Each call queues one opening.
void MainWindow::show() {
    QMainWindow::show();
    QTimer::singleShot(0, this, &MainWindow::openDefaultSession);
}

void MainWindow::openDefaultSession() {
    TelSettings* settings = TELApp::settings();
    SessionsDb* db = TELApp::sessionsDb();
    if (settings == nullptr || db == nullptr || !settings->autoloadDefaultSession()) return;
    StringC name;
    SessionData session;
    // The name has to be filled before getSession uses it, which the order of && ensures. A
    // missing or unreadable default session opens nothing and shows no message, unlike a session
    // picked from the menu.
    if (db->getDefaultSessionName(name) && db->getSession(name, session))
        openLogWindow(askForPasswords(FromStringC(name), session));
}

// Exit comes here too: the application closes its windows before it quits.
// A log window that reads refuses for now and closes once its read stopped.
void MainWindow::closeEvent(QCloseEvent* event) {
    // Comes before the base class handles the event, so that the log windows have already been
    // asked to stop and close by then.
    closeAllWindows();
    MainWindowBase::closeEvent(event);
}
