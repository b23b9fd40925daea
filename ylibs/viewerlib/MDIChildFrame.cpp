#include "viewerlib/MDIChildFrame.h"

#include <QEvent>

#include "viewerlib/MDIBase.h"

MDIChildFrame::MDIChildFrame(MDIBase* child) : child_(child) {
    setWidget(child);
    setAttribute(Qt::WA_DeleteOnClose);
}

MDIChildFrame::~MDIChildFrame() {
    if (child_ != nullptr) child_->frame_ = nullptr;
}

// Qt passes the child's title to the frame, not its icon.
bool MDIChildFrame::eventFilter(QObject* object, QEvent* event) {
    if (object == widget() && event->type() == QEvent::WindowIconChange) {
        const QIcon icon = widget()->windowIcon();
        // The frame's own change reaches the child again: stop there.
        if (icon.cacheKey() != windowIcon().cacheKey()) setWindowIcon(icon);
    }
    return QMdiSubWindow::eventFilter(object, event);
}
