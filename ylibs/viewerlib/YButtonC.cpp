#include "viewerlib/YButtonC.h"

#include <QApplication>
#include <algorithm>
#include <QFontMetrics>

QString YButtonBitmapFolder;

YButtonC::YButtonC(QWidget* parent, const char* name) : QPushButton(parent) {
    setObjectName(QString("YStyle%1").arg(name ? name : ""));
    applyStandardLook();
}

// Every button has the size of the widest label the style was made for.
void YButtonC::applyStandardLook() {
    QFont font("Standard 07_65");
    const int size = QApplication::font().pointSize();
    if (size > 2) font.setPointSize(size - 2);
    QWidget::setFont(font);
    const QFontMetrics metrics(font);
    setFixedSize(metrics.horizontalAdvance("INSERT SEPARATOR") + 9, std::max(metrics.height(), 23));
}

QString YButtonC::expandLineBreaks(const QString& text) { return QString(text).replace("\\n", "\n"); }

void YButtonC::setText(const QString& text) {
    if (!standardSize_) return;
    QPushButton::setText(expandLineBreaks(text.isEmpty() ? pictureName_ : text).toUpper());
}

void YButtonC::setFont(const QFont&) { applyStandardLook(); }

QPixmap YButtonC::loadPicture(const QString& name, const char* suffix) {
    QPixmap picture;
    if (!YButtonBitmapFolder.isEmpty()) picture.load(YButtonBitmapFolder + "/" + name + suffix);
    return picture;
}

void YButtonC::setPictureName(const QString& name) {
    if (name.isEmpty()) return;
    if (standardSize_) {
        pictureName_ = name;
        if (text().isEmpty()) QPushButton::setText(expandLineBreaks(name).toUpper());
    }
    pixOn_ = loadPicture(name, "_on.bmp");
    pixOff_ = loadPicture(name, "_off.bmp");
    pixNa_ = loadPicture(name, "_na.bmp");
    if (pixNa_.isNull()) pixNa_ = pixOff_;
}

void YButtonC::setEnabled() { QWidget::setEnabled(true); }

void YButtonC::setEnabled(bool on) { QWidget::setEnabled(on); }
