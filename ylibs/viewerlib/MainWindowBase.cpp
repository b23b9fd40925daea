#include "viewerlib/MainWindowBase.h"

#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "viewerlib/MDIBase.h"

// Never dereferenced: it only marks a menu position.
QMenu* const MainWindowBase::ActiveChildMenu = reinterpret_cast<QMenu*>(uintptr_t{0xFFFF});

MainWindowBase::MainWindowBase(QWidget* parent, const char* name, Qt::WindowFlags flags, bool useWorkspace)
    : QMainWindow(parent, flags), useWorkspace(useWorkspace) {
    setObjectName(name);
    box = new QFrame(this);
    box->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(box);

    if (useWorkspace) {
        mdiWorkspace = new QMdiArea(box);
        mdiWorkspace->setObjectName("workspace");
        mdiWorkspace->setAccessibleName("workspace");
        mdiWorkspace->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        mdiWorkspace->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        boxLayout->addWidget(mdiWorkspace);
        connect(mdiWorkspace, &QMdiArea::subWindowActivated, this, &MainWindowBase::constructMenuBar);
        connect(mdiWorkspace, &QMdiArea::subWindowActivated, this, &MainWindowBase::manageToolBar);
    }

    mainMenuBar = menuBar();
    mainToolBar = addToolBar(tr("Main ToolBar"));
    mainToolBar->setObjectName("Main ToolBar");
    mainToolBar->setAccessibleName(mainToolBar->windowTitle());

    // No tool-bar menu on the frame; tool bars stay movable.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAnimated(false);
    mainToolBar->setMovable(true);
}

// The children go while the window's layout still exists: each takes its
// context tool bar out of it.
MainWindowBase::~MainWindowBase() { delete box; }

void MainWindowBase::setMenu(int position, QMenu* popup) {
    if (position < 0 || position >= kMenuPositions) return;
    menus[position] = popup;
}

QWidget* MainWindowBase::activeMdiChild() const {
    if (!useWorkspace) return activeChild;
    QMdiSubWindow* current = mdiWorkspace->currentSubWindow();
    return current ? current->widget() : nullptr;
}

QMenu* MainWindowBase::activeChildPopup() const {
    auto* child = qobject_cast<MDIBase*>(activeMdiChild());
    return child ? child->contextPopupMenu() : nullptr;
}

// Each entry shows its popup's object name, which a subclass sets to the title.
void MainWindowBase::constructMenuBar() {
    for (QPointer<QAction>& entry : menuIds) {
        if (entry) mainMenuBar->removeAction(entry);
        entry = nullptr;
    }
    for (int position = 0; position < kMenuPositions; ++position) {
        QMenu* popup = menus[position] == ActiveChildMenu ? activeChildPopup() : menus[position];
        if (popup == nullptr) continue;
        QAction* entry = mainMenuBar->addMenu(popup);
        entry->setText(popup->objectName());
        menuIds[position] = entry;
    }
}

// Tool bars that are not in a dock area of this window are left alone.
void MainWindowBase::manageToolBar() {
    const auto bars = findChildren<QToolBar*>(Qt::FindDirectChildrenOnly);
    for (QToolBar* bar : bars) {
        if (bar != mainToolBar && toolBarArea(bar) != Qt::NoToolBarArea) bar->hide();
    }
    auto* child = qobject_cast<MDIBase*>(activeMdiChild());
    if (child && child->contextToolBar()) child->contextToolBar()->show();
}

// Bottom to top, so that the window in front stays in front; minimized windows stay where they are.
void MainWindowBase::cascadeWindows() {
    if (mdiWorkspace == nullptr) return;
    const QRect area = mdiWorkspace->viewport()->rect();
    QPoint offset;
    for (QMdiSubWindow* frame : mdiWorkspace->subWindowList(QMdiArea::StackingOrder)) {
        if (frame->isHidden() || frame->isMinimized()) continue;
        if (frame->isMaximized()) frame->showNormal();
        // Past the middle of the workspace a window would be cut too small: start again at the top.
        if (offset.x() > area.width() / 2 || offset.y() > area.height() / 2) offset = QPoint();
        const QSize size = frame->size().boundedTo(area.size() - QSize(offset.x(), offset.y()));
        frame->setGeometry(QRect(area.topLeft() + offset, size));
        frame->raise();
        const int step = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
        offset += QPoint(step, step);
    }
}

void MainWindowBase::closeAllWindows() {
    if (mdiWorkspace == nullptr) return;
    const auto frames = mdiWorkspace->subWindowList();
    QList<QPointer<QMdiSubWindow>> guarded(frames.begin(), frames.end());
    for (const QPointer<QMdiSubWindow>& frame : guarded) {
        if (frame) frame->close();
    }
}

void MainWindowBase::closeActiveWindow() {
    if (mdiWorkspace == nullptr) return;
    if (QMdiSubWindow* current = mdiWorkspace->currentSubWindow()) current->close();
}

void MainWindowBase::activateWindow(int index) {
    if (mdiWorkspace == nullptr) return;
    const auto frames = mdiWorkspace->subWindowList();
    if (index < 0 || index >= frames.size()) return;
    QMdiSubWindow* frame = frames[index];
    frame->showNormal();
    mdiWorkspace->setActiveSubWindow(frame);
    if (frame->widget()) frame->widget()->setFocus();
}
