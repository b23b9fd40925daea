#pragma once

#include <QMdiSubWindow>

class MDIBase;

// The workspace frame of one MDIBase child. Qt keeps a frame whose widget
// was closed or deleted on its own in the window list, so the child deletes
// its frame; a frame that goes first (closed by the user, or with the
// workspace) takes the child with it and tells it so. The frame's title bar
// shows the child's window icon.
class MDIChildFrame : public QMdiSubWindow {
public:
    explicit MDIChildFrame(MDIBase* child);
    ~MDIChildFrame() override;

    // The child is being deleted and deletes this frame itself.
    void releaseChild() { child_ = nullptr; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    MDIBase* child_;
};
