#pragma once

#include <QDialog>

class QFrame;
class QGridLayout;
class QLabel;
class QPushButton;

// The About form: the program's picture, the copyright and version lines and OK.
class AboutUI : public QDialog {
    Q_OBJECT

public:
    explicit AboutUI(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                     Qt::WindowFlags flags = {});

    QFrame* frame5;
    QLabel* pixmapLabel1;
    QLabel* copyrightLabel;
    QLabel* versionLabel;
    QPushButton* pushButton1;

public slots:
    virtual void onOK();

protected slots:
    virtual void languageChange();

protected:
    QGridLayout* AboutUILayout;
    QGridLayout* frame5Layout;
};
