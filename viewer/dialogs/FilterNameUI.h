#pragma once

#include <QDialog>

class QGridLayout;
class QGroupBox;
class QLineEdit;
class QPushButton;

// Asks for the name of a filter or, retitled, of a session.
class FilterNameUI : public QDialog {
    Q_OBJECT

public:
    explicit FilterNameUI(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                          Qt::WindowFlags flags = {});

    QGroupBox* groupBox1;
    QLineEdit* filterName;
    QPushButton* pushButton6;
    QPushButton* pushButton7;

protected slots:
    virtual void languageChange();

protected:
    QGridLayout* FilterNameUILayout;
};
