#pragma once

#include <QMainWindow>
#include <QPointer>

class MainWindowBase;
class MDIChildFrame;
class QMenu;
class QToolBar;

// Base of every MDI child: a context popup menu, shown in the main window's
// menu bar while the child is active, and a context tool bar docked in the
// main window and shown only while the child is active. Closing the child
// deletes it; its frame in the workspace and its tool bar go with it.
class MDIBase : public QMainWindow {
    Q_OBJECT

public:
    MDIBase(MainWindowBase* mainWindow, const char* name, Qt::WindowFlags flags, bool inWorkspace);
    ~MDIBase() override;

    // Null while disabled.
    QMenu* contextPopupMenu() const;
    QToolBar* contextToolBar() const;
    void setContextToolBarEnabled(bool on);
    // Moves the child's workspace frame wholly into the visible workspace,
    // smaller when it does not fit there.
    void keepInsideWorkspace();

public slots:
    void hideToolBar();
    void showToolBar();
    void toogleToolBar();
    void toogleToolBar(bool on);
    void showStatusBar();
    void hideStatusBar();
    void toogleStatusBar();
    void toogleStatusBar(bool on);
    // Called before the popup opens; subclasses adjust the menu.
    virtual void onPopupMenuShow();
    virtual void onToolBarShow();

protected:
    QMenu* popup = nullptr;
    bool popupEnabled = true;
    QPointer<QToolBar> toolBar;  // a child of the main window, which may go first
    bool toolBarEnabled = true;

private:
    friend class MDIChildFrame;
    MDIChildFrame* frame_ = nullptr;  // null outside the workspace and once the frame is gone
};
