#include "report/FileErrorBox.h"

#include <QCoreApplication>
#include <QDir>
#include <cstring>

#include "report/ReportFile.h"
#include "viewerlib/PlainTextBox.h"

QString FileErrorBox::failedPart(FileFailure failure) {
    switch (failure) {
    case FileFailure::TemporaryFolder:
        return QCoreApplication::translate("RaportCreator",
                                           "The folder of the file takes no new file, so the new bytes go to the "
                                           "temporary folder %1 first. That folder failed.")
            .arg(QDir::tempPath());
    case FileFailure::NoRoom:
        return QCoreApplication::translate("RaportCreator",
                                           "The disk has no room for the new file. The file was not changed.");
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
    case FileFailure::File:
        break;
    }
    return {};
}

QString FileErrorBox::oldBytes(const ReportFile& file) {
    if (!file.keptOld().isEmpty())
        return QCoreApplication::translate("RaportCreator", "The old file is kept as %1.").arg(file.keptOld());
    if (file.oldBytesPutBack()) return QCoreApplication::translate("RaportCreator", "The old bytes were put back.");
    return {};
}

void FileErrorBox::show(QWidget* parent, const QString& caption, const QString& first, const QString& name,
                        ReportFile& file) {
    file.discard();
    const int code = file.error();
    QStringList lines{first, QCoreApplication::translate("RaportCreator", "File Name: %1").arg(name)};
    const QString part = failedPart(file.failure());
    if (!part.isEmpty()) lines << part;
    lines << QCoreApplication::translate("RaportCreator", "Error Code:%1").arg(code)
          << QCoreApplication::translate("RaportCreator", "Message:   %1").arg(QString::fromLocal8Bit(strerror(code)));
    const QString old = oldBytes(file);
    if (!old.isEmpty()) lines << old;
    PlainTextBox box(QMessageBox::Critical, caption, lines.join("\r\n"), QMessageBox::Ok, parent);
    box.exec();
}

void FileErrorBox::showReplacedDespiteStop(QWidget* parent, const QString& name) {
    PlainTextBox box(QMessageBox::Information, QCoreApplication::translate("RaportCreator", "INFORMATION"),
                     QCoreApplication::translate("RaportCreator",
                                                 "The stop came while %1 was being written over: that was finished, "
                                                 "and the file holds the new data.")
                         .arg(name),
                     QMessageBox::Ok, parent);
    box.exec();
}
