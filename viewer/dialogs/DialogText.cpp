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

}  // namespace dialogtext
