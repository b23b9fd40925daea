#pragma once

#include <QString>

#include "report/FileFailure.h"

class QWidget;
class ReportFile;

// The boxes that tell how a report's or a print's file ended, where it did
// not simply succeed. The failure's box: the line that says what failed,
// then the file's name, what beside the file failed, the error number and
// the C library's text for it, and what became of the old bytes of a file
// written in place. The file is let go of first, so that a new file gives
// back its room while the box waits. Their texts are the report creator's.
class FileErrorBox {
public:
    static void show(QWidget* parent, const QString& caption, const QString& first, const QString& name,
                     ReportFile& file);
    // A stop that came while the file was being written over in place: the
    // copy was finished, and the file holds the new bytes.
    static void showReplacedDespiteStop(QWidget* parent, const QString& name);
    // A failure's box that tells of a file left part written waits for its
    // answer: nothing may answer it for the user, Exit included.
    static bool brokenFileShown();

private:
    // What failed beside the file itself, with the error number; empty where the file did.
    static QString failedPart(FileFailure failure, int code);
    // What became of the old bytes of a file written over in place.
    static QString oldBytes(const ReportFile& file);
};
