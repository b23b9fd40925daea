/*
 * Builds the boxes for a file that could not be written, or that was finished although a stop
 * came. The failure box grows line by line: the file is discarded, its error state is read once,
 * and two helpers add a line each where they have something to tell. The test for a kept copy of
 * the old bytes then decides how the box waits: by a plain exec(), or in a loop of its own that is
 * counted, so that other code can ask whether such a box is open.
 */
#include "report/FileErrorBox.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "report/KeptOldBytes.h"
#include "report/ReportFile.h"
#include "report/StagedCopy.h"
#include "viewerlib/PlainTextBox.h"

namespace {

// Boxes that tell of a file left part written, while they wait.
int brokenFileBoxes = 0;

// A box's exec() returns at once once the program has been told to quit,
// while a job still runs beneath the main loop (Exit during a copy): this
// box waits for its answer all the same.
void WaitForAnswer(QMessageBox& box) {
    // Set before show(), since Qt applies a changed modality only when the window is next shown;
    // show() alone would leave the other windows open to input.
    box.setWindowModality(Qt::ApplicationModal);
    // show() returns at once, so the loop below does the waiting: it sleeps until events come and
    // ends when an answer hides the box.
    box.show();
    while (box.isVisible()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace

// Gives a whole sentence, or nothing where the file itself failed, so that show() can add it as it
// is. The translation context is the report creator's here too; under another one the texts would
// not be found.
QString FileErrorBox::failedPart(FileFailure failure, int code) {
    switch (failure) {
    case FileFailure::TemporaryFolder: {
        const QString folder = StagedCopy::temporaryFolder();
        // ENOENT alone does not prove that the folder is gone, so the folder is looked up as well;
        // if it exists, the general text below is used.
        if (code == ENOENT && !QFileInfo::exists(folder))
            return QCoreApplication::translate("RaportCreator",
                                               "The folder of the file takes no new file, so the new bytes go to "
                                               "the temporary folder %1 first. That folder does not exist.")
                .arg(folder);
        return QCoreApplication::translate("RaportCreator",
                                           "The folder of the file takes no new file, so the new bytes go to the "
                                           "temporary folder %1 first. That folder failed.")
            .arg(folder);
    }
    // The folder's path is held as bytes; decodeName() turns it into text the way Qt reads file
    // names.
    case FileFailure::KeptFolder:
        return QCoreApplication::translate("RaportCreator",
                                           "The folder of the file takes no new file, so the file is written over "
                                           "in place, and its old bytes are kept in %1 first. That folder failed.")
            .arg(QFile::decodeName(KeptOldBytes::folder().c_str()));
    case FileFailure::NoRoom:
        return QCoreApplication::translate("RaportCreator",
                                           "The disk has no room for the new file. The file was not changed.");
    case FileFailure::TooLarge:
        return QCoreApplication::translate("RaportCreator",
                                           "The new file would be larger than a limit allows (the file system's "
                                           "largest file, or the size limit of the process). The file was not "
                                           "changed.");
    case FileFailure::Unreadable:
        return QCoreApplication::translate("RaportCreator",
                                           "The folder of the file takes no new file, so the file is written over "
                                           "in place, which it must allow to be read as well as written.");
    case FileFailure::ForeignLink:
        return QCoreApplication::translate("RaportCreator",
                                           "The name leads through a symbolic link that neither you nor the "
                                           "folder's owner owns, in a sticky folder that others may write: such a "
                                           "link is not followed. Nothing was written.");
    case FileFailure::ForeignFile:
        return QCoreApplication::translate("RaportCreator",
                                           "The file belongs to neither you nor the folder's owner, in a sticky "
                                           "folder that others may write: such a file is not replaced. Nothing was "
                                           "written.");
    // Leads to the empty text: the box's first line and the file name already say what failed.
    case FileFailure::File:
        break;
    }
    return {};
}

// A kept copy is asked for first, as it means that the file may still be part written. With
// neither a copy nor old bytes put back, the text is empty and the box has no such line.
QString FileErrorBox::oldBytes(const ReportFile& file) {
    if (!file.keptOld().isEmpty())
        return QCoreApplication::translate("RaportCreator",
                                           "The old file is kept as %1. The file may be part written: the next "
                                           "start offers to put the old bytes back.")
            .arg(file.keptOld());
    if (file.oldBytesPutBack()) return QCoreApplication::translate("RaportCreator", "The old bytes were put back.");
    return {};
}

void FileErrorBox::show(QWidget* parent, const QString& caption, const QString& first, const QString& name,
                        ReportFile& file) {
    // All that the lines below ask of the file, the error and the kept copy included, is its state
    // after this call.
    file.discard();
    // One number feeds the three texts, so they cannot disagree: on Linux 28 gives "Error Code:28"
    // and "Message:   No space left on device".
    const int code = file.error();
    QStringList lines{first, QCoreApplication::translate("RaportCreator", "File Name: %1").arg(name)};
    const QString part = failedPart(file.failure(), code);
    if (!part.isEmpty()) lines << part;
    lines << QCoreApplication::translate("RaportCreator", "Error Code:%1").arg(code)
          << QCoreApplication::translate("RaportCreator", "Message:   %1").arg(QString::fromLocal8Bit(strerror(code)));
    const QString old = oldBytes(file);
    if (!old.isEmpty()) lines << old;
    PlainTextBox box(QMessageBox::Critical, caption, lines.join("\r\n"), QMessageBox::Ok, parent);
    // Without a kept copy nothing is left for the user to settle, so a plain exec() will do, even
    // if a quit cuts it short.
    if (file.keptOld().isEmpty()) {
        box.exec();
        return;
    }
    // A count and not a flag, because the events handled while this box waits may open another: it
    // goes 1, 2, 1, and brokenFileShown() stays true until the outer box is answered too.
    ++brokenFileBoxes;
    WaitForAnswer(box);
    --brokenFileBoxes;
}

bool FileErrorBox::brokenFileShown() { return brokenFileBoxes > 0; }

// Only informs, so it uses exec() and is not counted among the boxes that must be answered.
void FileErrorBox::showReplacedDespiteStop(QWidget* parent, const QString& name) {
    PlainTextBox box(QMessageBox::Information, QCoreApplication::translate("RaportCreator", "INFORMATION"),
                     QCoreApplication::translate("RaportCreator",
                                                 "The stop came while %1 was being written over: that was finished, "
                                                 "and the file holds the new data.")
                         .arg(name),
                     QMessageBox::Ok, parent);
    box.exec();
}
