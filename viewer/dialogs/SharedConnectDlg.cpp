/*
 * Keeps one dialog in a function-local QPointer. When a parent deletes the dialog the pointer
 * turns null by itself, so the next connectDialog call builds a new one instead of returning a
 * dangling pointer.
 */
#include "dialogs/SharedConnectDlg.h"

#include "dialogs/ConnectDlg.h"

QPointer<ConnectDlg>& SharedConnectDlg::instance() {
    static QPointer<ConnectDlg> dialog;
    return dialog;
}

ConnectDlg* SharedConnectDlg::connectDialog(QWidget* mainWidget) {
    if (!instance()) instance() = new ConnectDlg(mainWidget);
    return instance();
}

void SharedConnectDlg::release() {
    // A dialog with a parent is only forgotten here, because the parent still deletes it.
    if (instance() && !instance()->parent()) delete instance().data();
    instance() = nullptr;
}
