#pragma once

#include <QString>

class QWidget;

// The box that tells a failure of a report's or a print's file: the line
// that says what failed, then the file's name, the error number and the C
// library's text for it. Its texts are the report creator's.
class FileErrorBox {
public:
    static void show(QWidget* parent, const QString& caption, const QString& first, const QString& name, int code);
};
