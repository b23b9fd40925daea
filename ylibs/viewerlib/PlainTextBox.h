#pragma once

#include <QMessageBox>

// A message box whose text is never markup (paths, codes, error texts), cut
// by BoxText to what a screen can show.
class PlainTextBox : public QMessageBox {
public:
    PlainTextBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons = NoButton,
                 QWidget* parent = nullptr);
};
