#include "report/FileErrorBox.h"

#include <QCoreApplication>
#include <cstring>

#include "viewerlib/PlainTextBox.h"

void FileErrorBox::show(QWidget* parent, const QString& caption, const QString& first, const QString& name,
                        int code) {
    const QString text = first + "\r\n" + QCoreApplication::translate("RaportCreator", "File Name: %1").arg(name) +
                         "\r\n" + QCoreApplication::translate("RaportCreator", "Error Code:%1").arg(code) + "\r\n" +
                         QCoreApplication::translate("RaportCreator", "Message:   %1")
                             .arg(QString::fromLocal8Bit(strerror(code)));
    PlainTextBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.exec();
}
