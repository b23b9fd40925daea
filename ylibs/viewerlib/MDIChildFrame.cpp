#include "viewerlib/MDIChildFrame.h"

#include "viewerlib/MDIBase.h"

MDIChildFrame::MDIChildFrame(MDIBase* child) : child_(child) {
    setWidget(child);
    setAttribute(Qt::WA_DeleteOnClose);
}

MDIChildFrame::~MDIChildFrame() {
    if (child_ != nullptr) child_->frame_ = nullptr;
}
