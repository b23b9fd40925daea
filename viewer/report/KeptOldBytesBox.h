#pragma once

#include <QCoreApplication>

#include "report/KeptOldBytes.h"

class QWidget;

// At the start, a box for each file that an earlier run left part written
// (a kill, a crash or a power cut during a copy over it, or a copy given
// up): it names the file and where its old bytes are kept, and lets the
// user put them back or delete the copy; Later, or Escape, keeps it for the
// next start. Nothing is put back or removed without the user's word.
class KeptOldBytesBox {
    Q_DECLARE_TR_FUNCTIONS(KeptOldBytesBox)

public:
    static void offerAll(QWidget* parent);

private:
    static void offer(QWidget* parent, const KeptOldBytes::Left& left);
    static void putBack(QWidget* parent, const KeptOldBytes::Left& left);
    static void remove(QWidget* parent, const KeptOldBytes::Left& left);
    static void showFailure(QWidget* parent, const QString& first, const QString& copy, int code);
};
