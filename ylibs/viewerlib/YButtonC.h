#pragma once

#include <QPixmap>
#include <QPushButton>
#include <QString>

// The folder that button picture names are relative to. Empty unless a
// program sets it; without it no pictures are loaded.
extern QString YButtonBitmapFolder;

// A push button of one fixed size with an upper-case label in a small fixed
// font. It carries four pictures (on, off, not available, mask) as properties
// for an application style that draws them; it draws nothing itself.
class YButtonC : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QPixmap pix_on READ pixOn WRITE setPixOn)
    Q_PROPERTY(QPixmap pix_off READ pixOff WRITE setPixOff)
    Q_PROPERTY(QPixmap pix_na READ pixNa WRITE setPixNa)
    Q_PROPERTY(QPixmap pix_mask READ pixMask WRITE setPixMask)
    Q_PROPERTY(QString picture_name READ pictureName WRITE setPictureName)
    Q_PROPERTY(bool standard_size READ standardSize WRITE setStandardSize)

public:
    // The object name is "YStyle" followed by name (null counts as empty).
    YButtonC(QWidget* parent, const char* name);

    // Only with the standard size: "\n" written as backslash-n breaks the
    // line; an empty text shows the picture name; the label is upper-cased.
    void setText(const QString& text);
    // The font is fixed; this only applies it again.
    void setFont(const QFont& font);
    // Loads <folder>/<name>_on.bmp, _off.bmp and _na.bmp (the off picture
    // when there is no _na); an empty name changes nothing.
    void setPictureName(const QString& name);

    QPixmap pixOn() const { return pixOn_; }
    QPixmap pixOff() const { return pixOff_; }
    QPixmap pixNa() const { return pixNa_; }
    QPixmap pixMask() const { return pixMask_; }
    QString pictureName() const { return pictureName_; }
    bool standardSize() const { return standardSize_; }
    void setPixOn(const QPixmap& picture) { pixOn_ = picture; }
    void setPixOff(const QPixmap& picture) { pixOff_ = picture; }
    void setPixNa(const QPixmap& picture) { pixNa_ = picture; }
    void setPixMask(const QPixmap& picture) { pixMask_ = picture; }
    void setStandardSize(bool on) { standardSize_ = on; }

public slots:
    void setEnabled();
    void setEnabled(bool on);

private:
    void applyStandardLook();
    static QString expandLineBreaks(const QString& text);
    static QPixmap loadPicture(const QString& name, const char* suffix);

    QPixmap pixOn_;
    QPixmap pixOff_;
    QPixmap pixNa_;
    QPixmap pixMask_;
    QString pictureName_;
    bool standardSize_ = true;
};
