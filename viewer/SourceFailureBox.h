#pragma once

#include <QCoreApplication>

#include "session/LogSession.h"

class QWidget;

// The Yes/No box that a log window shows when one of its sources fails:
// Yes goes on without it, No stops. Its texts are the window's own.
class SourceFailureBox {
    Q_DECLARE_TR_FUNCTIONS(LogMDI)

public:
    // True for Yes.
    static bool ask(QWidget* parent, const LogSession::FailedSource& failed);

private:
    static QString text(const LogSession::FailedSource& failed);
};
