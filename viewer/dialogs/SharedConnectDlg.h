#pragma once

#include <QPointer>

class ConnectDlg;
class QWidget;

// The one session dialog that log windows share. Created on the first call
// with the given main widget as its parent, which deletes it.
class SharedConnectDlg {
public:
    static ConnectDlg* connectDialog(QWidget* mainWidget);
    // Deletes a dialog that has no parent; call before the application goes.
    static void release();

private:
    static QPointer<ConnectDlg>& instance();
};
