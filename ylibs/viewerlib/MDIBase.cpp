/*
 * Builds a child window with its popup and tool bar, places it in a workspace frame or in the
 * central box, and takes it all down again. The constructor picks the place through ParentOf;
 * later calls show, hide or move what it made. The tool bar and the frame can go before the child,
 * so their pointers may be null by then.
 */
#include "viewerlib/MDIBase.h"

#include <QFrame>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <algorithm>

#include "viewerlib/MDIChildFrame.h"
#include "viewerlib/MainWindowBase.h"

namespace {

// Null means the child gets a frame in the workspace. A main window without one puts the child
// into its central box whatever was asked.
QWidget* ParentOf(MainWindowBase* mainWindow, bool inWorkspace) {
    return (inWorkspace && mainWindow->workspace()) ? nullptr : mainWindow->centralBox();
}

}  // namespace

MDIBase::MDIBase(MainWindowBase* mainWindow, const char* name, Qt::WindowFlags flags, bool inWorkspace)
    : QMainWindow(ParentOf(mainWindow, inWorkspace), flags) {
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);

    popup = new QMenu(this);
    popup->setObjectName(name);
    connect(popup, &QMenu::aboutToShow, this, &MDIBase::onPopupMenuShow);

    toolBar = new QToolBar(mainWindow);
    toolBar->setObjectName(QString(name) + "_context_toolbar");
    toolBar->setAccessibleName(toolBar->objectName());
    mainWindow->addToolBar(toolBar);

    if (parentWidget() != nullptr) {
        parentWidget()->layout()->addWidget(this);
    } else {
        frame_ = new MDIChildFrame(this);
        mainWindow->workspace()->addSubWindow(frame_);
    }
}

MDIBase::~MDIBase() {
    delete toolBar;
    if (frame_ != nullptr) {
        MDIChildFrame* frame = frame_;
        // Both links are cut before the frame is deleted: the frame must not write back into this
        // object, and setParent(nullptr) takes the child out of it, as a widget deletes its
        // children.
        frame_ = nullptr;
        frame->releaseChild();
        setParent(nullptr);
        delete frame;
    }
}

QMenu* MDIBase::contextPopupMenu() const { return popupEnabled ? popup : nullptr; }

QToolBar* MDIBase::contextToolBar() const { return toolBarEnabled ? toolBar.data() : nullptr; }

void MDIBase::setContextToolBarEnabled(bool on) {
    toolBarEnabled = on;
    if (toolBar) toolBar->setVisible(on);
}

void MDIBase::keepInsideWorkspace() {
    if (frame_ == nullptr || frame_->mdiArea() == nullptr) return;
    const QRect area = frame_->mdiArea()->viewport()->rect();
    // The size is cut first, so that clamp never gets an upper bound below the lower one. In an
    // area 800 wide, a frame 300 wide at x 700 moves to 500.
    QRect placed(frame_->pos(), frame_->size().boundedTo(area.size()));
    placed.moveTo(std::clamp(placed.x(), area.left(), area.right() + 1 - placed.width()),
                  std::clamp(placed.y(), area.top(), area.bottom() + 1 - placed.height()));
    frame_->setGeometry(placed);
}

void MDIBase::hideToolBar() {
    if (toolBar) toolBar->hide();
}

void MDIBase::showToolBar() {
    if (toolBar && toolBarEnabled) toolBar->show();
}

void MDIBase::toogleToolBar() {
    if (toolBar) toolBar->setVisible(toolBarEnabled && !toolBar->isVisible());
}

void MDIBase::toogleToolBar(bool on) {
    if (toolBar) toolBar->setVisible(toolBarEnabled && on && !toolBar->isVisible());
}

void MDIBase::showStatusBar() { statusBar()->show(); }

void MDIBase::hideStatusBar() { statusBar()->hide(); }

void MDIBase::toogleStatusBar() { statusBar()->setVisible(!statusBar()->isVisible()); }

void MDIBase::toogleStatusBar(bool on) { statusBar()->setVisible(on); }

void MDIBase::onPopupMenuShow() {}

void MDIBase::onToolBarShow() {}
