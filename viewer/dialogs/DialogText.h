#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The dialogs' message boxes.
namespace dialogtext {

// A box with one button; its text is data, shown as plain text and cut to
// what a screen can show.
void ShowMessage(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
                 const QString& button);

// A question with Yes and No, No the default; true for Yes.
bool Ask(QWidget* parent, const QString& title, const QString& text);

}  // namespace dialogtext
