#pragma once

#include <QMainWindow>
#include <QPointer>

class QAction;
class QFrame;
class QMdiArea;
class QMenu;
class QMenuBar;
class QToolBar;

// Base of the application's main window: a central box holding the MDI
// workspace, a menu bar built from sixteen numbered menu positions, and the
// main tool bar. One position may stand for the context popup of the active
// child (ActiveChildMenu); the active child's context tool bar is the only
// other tool bar shown.
class MainWindowBase : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int kMenuPositions = 16;
    // Registered in place of a popup: the context popup of the active child.
    static QMenu* const ActiveChildMenu;

    MainWindowBase(QWidget* parent, const char* name, Qt::WindowFlags flags, bool useWorkspace);
    ~MainWindowBase() override;

    // Takes effect at the next constructMenuBar(); null clears the position,
    // a position outside 0..15 is ignored.
    void setMenu(int position, QMenu* popup);
    QMdiArea* workspace() const { return mdiWorkspace; }
    QFrame* centralBox() const { return box; }
    // The current sub-window's widget, or activeChild without a workspace.
    QWidget* activeMdiChild() const;
    // Cascades the workspace windows at the sizes they have, each shrunk only
    // as far as it must to stay inside the visible workspace.
    void cascadeWindows();

    using QMainWindow::activateWindow;

public slots:
    virtual void constructMenuBar();
    virtual void manageToolBar();
    virtual void closeAllWindows();
    virtual void closeActiveWindow();
    virtual void activateWindow(int index);

protected:
    QMenu* menus[kMenuPositions] = {};
    QPointer<QAction> menuIds[kMenuPositions];  // the entries the last build inserted
    bool useWorkspace;
    QWidget* activeChild = nullptr;
    QMdiArea* mdiWorkspace = nullptr;
    QMenuBar* mainMenuBar = nullptr;
    QToolBar* mainToolBar = nullptr;
    QFrame* box = nullptr;

private:
    QMenu* activeChildPopup() const;
};
