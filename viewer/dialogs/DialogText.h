#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The dialogs' message boxes.
namespace dialogtext {

// A box with one button; its text is data and shown as plain text.
void ShowMessage(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
                 const QString& button);

}  // namespace dialogtext
