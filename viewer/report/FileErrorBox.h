#pragma once

#include <QString>

class QWidget;
class ReportFile;

// The box that tells a failure of a report's or a print's file: the line
// that says what failed, then the file's name, the error number and the C
// library's text for it, and where the old bytes are kept when they could
// not be put back. The file is let go of first, so that a new file gives
// back its room while the box waits. Its texts are the report creator's.
class FileErrorBox {
public:
    static void show(QWidget* parent, const QString& caption, const QString& first, const QString& name,
                     ReportFile& file);
};
