/*
 * Shows modal message boxes built on PlainTextBox and waits for the user to close them.
 */
#include "dialogs/DialogText.h"

#include <QPushButton>

#include "viewerlib/PlainTextBox.h"

namespace dialogtext {

void ShowMessage(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
                 const QString& button) {
    PlainTextBox box(icon, title, text, QMessageBox::NoButton, parent);
    // The box starts with NoButton, so this translated button is its only one.
    box.addButton(button, QMessageBox::AcceptRole);
    box.exec();
}

bool Ask(QWidget* parent, const QString& title, const QString& text) {
    PlainTextBox box(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace dialogtext
