/*
 * Declares a small dialog whose public fileName field carries the name in and out; its buttons are
 * connected in the constructor.
 */
#pragma once

#include <QDialog>

class QGridLayout;
class QLineEdit;
class QPushButton;

// Asks for one file name, typed or chosen.
class FileBrowserUI : public QDialog {
    Q_OBJECT

public:
    explicit FileBrowserUI(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                           Qt::WindowFlags flags = {});

    QLineEdit* fileName;
    QPushButton* broweBtn;
    QPushButton* okBtn;
    QPushButton* cancelBtn;

public slots:
    // Changes only the field and leaves the dialog open.
    virtual void onBrowse();
    virtual void onOK();

protected slots:
    virtual void languageChange();

protected:
    QGridLayout* FileBrowserUILayout;
};
