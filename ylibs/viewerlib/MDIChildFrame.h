#pragma once

#include <QMdiSubWindow>

class MDIBase;

// The workspace frame of one MDIBase child. Qt keeps a frame whose widget
// was closed or deleted on its own in the window list, so the child deletes
// its frame; a frame that goes first (closed by the user, or with the
// workspace) takes the child with it and tells it so.
class MDIChildFrame : public QMdiSubWindow {
public:
    explicit MDIChildFrame(MDIBase* child);
    ~MDIChildFrame() override;

    // The child is being deleted and deletes this frame itself.
    void releaseChild() { child_ = nullptr; }

private:
    MDIBase* child_;
};
