#pragma once

#include <QMessageBox>
#include <QString>

#include "foundation/StringC.h"

class QWidget;

// Texts between the dialogs and the storage classes, and the dialogs' boxes.
namespace dialogtext {

QString FromStringC(const StringC& text);
StringC ToStringC(const QString& text);
// A box with one button; its text is data and shown as plain text.
void ShowMessage(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
                 const QString& button);

}  // namespace dialogtext
