#include "viewerlib/PlainTextBox.h"

#include "viewerlib/BoxText.h"

PlainTextBox::PlainTextBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                           QWidget* parent)
    : QMessageBox(icon, title, BoxText(text), buttons, parent) {
    setTextFormat(Qt::PlainText);
}
