#pragma once

#include <QDialog>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class UniParamUI;

// The report form: the report settings, a progress bar, the file name with
// its Browse button, Export and Close.
class ReportCreatorUI : public QDialog {
    Q_OBJECT

public:
    explicit ReportCreatorUI(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                             Qt::WindowFlags flags = {});

    UniParamUI* pList;
    QProgressBar* progressBar;
    QLabel* textLabel5;
    QLineEdit* fName;
    QPushButton* ybBrowse;
    QPushButton* ybExport;
    QPushButton* ybClose;

public slots:
    virtual void onBrowse();
    virtual void onExport();
    virtual void onClose();

protected:
    QGridLayout* ReportCreatorUILayout;
    QHBoxLayout* layout2;

protected slots:
    virtual void languageChange();
};
