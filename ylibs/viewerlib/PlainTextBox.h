#pragma once

#include <QMessageBox>

// A message box whose text is never markup (paths, codes, error texts), cut
// by BoxText to what a screen can show. A long run without blanks gets
// invisible places to wrap (zero width spaces), so that it stays inside the box.
class PlainTextBox : public QMessageBox {
public:
    PlainTextBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons = NoButton,
                 QWidget* parent = nullptr);
};
