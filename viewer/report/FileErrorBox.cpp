#include "report/FileErrorBox.h"

#include <cstring>

#include "viewerlib/PlainTextBox.h"

void FileErrorBox::show(QWidget* parent, const QString& caption, const QString& first, const QString& name,
                        int code) {
    const QString text = first + "\r\n" + tr("File Name: %1").arg(name) + "\r\n" + tr("Error Code:%1").arg(code) +
                         "\r\n" + tr("Message:   %1").arg(QString::fromLocal8Bit(strerror(code)));
    PlainTextBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.exec();
}
