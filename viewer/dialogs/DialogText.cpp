#include "dialogs/DialogText.h"

#include <QPushButton>

#include "viewerlib/BoxText.h"

namespace dialogtext {

void ShowMessage(QMessageBox::Icon icon, QWidget* parent, const QString& title, const QString& text,
                 const QString& button) {
    QMessageBox box(icon, title, BoxText(text), QMessageBox::NoButton, parent);
    box.setTextFormat(Qt::PlainText);
    box.addButton(button, QMessageBox::AcceptRole);
    box.exec();
}

bool Ask(QWidget* parent, const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Question, title, BoxText(text), QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace dialogtext
