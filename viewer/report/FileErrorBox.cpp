#include "report/FileErrorBox.h"

#include <QCoreApplication>
#include <cstring>

#include "report/ReportFile.h"
#include "viewerlib/PlainTextBox.h"

void FileErrorBox::show(QWidget* parent, const QString& caption, const QString& first, const QString& name,
                        ReportFile& file) {
    file.discard();
    const int code = file.error();
    QString text = first + "\r\n" + QCoreApplication::translate("RaportCreator", "File Name: %1").arg(name) +
                   "\r\n" + QCoreApplication::translate("RaportCreator", "Error Code:%1").arg(code) + "\r\n" +
                   QCoreApplication::translate("RaportCreator", "Message:   %1")
                       .arg(QString::fromLocal8Bit(strerror(code)));
    if (!file.keptOld().isEmpty())
        text += "\r\n" +
                QCoreApplication::translate("RaportCreator", "The old file is kept as %1.").arg(file.keptOld());
    PlainTextBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.exec();
}
