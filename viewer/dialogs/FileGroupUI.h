/*
 * Declares a plain form whose widgets are public, so that a derived dialog can read and fill them
 * directly. Qt's parent-child tree owns the widgets, and the raw pointers stay valid as long as
 * the form lives.
 */
#pragma once

#include <QDialog>

class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class UniParamUI;

// The file-group form: directory, filter, date window and the rule's parameters.
class FileGroupUI : public QDialog {
    Q_OBJECT

public:
    explicit FileGroupUI(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags flags = {});

    QGroupBox* groupBox2;
    QLabel* textLabel1;
    QLineEdit* directory;
    QPushButton* browseBtn;
    QLabel* textLabel2;
    QLineEdit* filter;
    QGroupBox* dateGroup;
    QRadioButton* daysEnabled;
    QSpinBox* days;
    QLabel* textLabel4;
    QRadioButton* betweenEnabled;
    QDateEdit* dateFrom;
    QLabel* textLabel5;
    QDateEdit* dateTo;
    QGroupBox* groupBox3;
    UniParamUI* pList;
    QPushButton* okBtn;
    QPushButton* cancelBtn;

public slots:
    // Connected to browseBtn in the constructor; override it to supply the directory.
    virtual void onBrowse();

protected slots:
    // Sets every visible text, so it needs all widgets to exist.
    virtual void languageChange();

protected:
    QGridLayout* FileGroupUILayout;

private:
    void buildSelection();
    void buildDateGroup(QGridLayout* grid);
    void setTabOrder();
};
