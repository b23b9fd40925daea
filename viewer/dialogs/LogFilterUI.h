/*
 * Declares the form of the log filter dialog as a base class. The widgets are public pointers, so
 * code that holds a dialog reads and sets the criteria through them directly. The private
 * functions split the construction: four place a part of the form in a grid they are given, the
 * other two take no arguments.
 */
#pragma once

#include <QDialog>
#include <QPixmap>

// Forward declarations are enough for the pointer members; code that calls into one of these
// widgets has to include its Qt header itself.
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// The filter editor's form: the criteria, the saved-filter row and OK/Cancel.
class LogFilterUI : public QDialog {
    Q_OBJECT

public:
    explicit LogFilterUI(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags flags = {});

    QGroupBox* groupBox5;
    QCheckBox* hostNameEnabled;
    QLineEdit* hostName;
    QCheckBox* guestNameEnabled;
    QLineEdit* guestName;
    QCheckBox* descriptionEnabled;
    QLineEdit* description;
    QCheckBox* eventsAddedBeforeEnabled;
    QDateEdit* eventsAddedBefore;
    QCheckBox* eventsAddedAfterEnabled;
    QDateEdit* eventsAddedAfter;
    QCheckBox* notOlderThanEnabled;
    QSpinBox* notOlderThan;
    QLabel* textLabel1;
    QGroupBox* sourceGroup;
    QCheckBox* lsTavo;
    QCheckBox* lsTavoHost;
    QCheckBox* lsTavoGuest;
    QGroupBox* buttonGroup1;
    QListWidget* eventsList;
    QGroupBox* groupBox3;
    QComboBox* filterCombo;
    QPushButton* saveBtn;
    QPushButton* deleteBtn;
    QPushButton* setDefaultBtn;
    QPushButton* okBtn;
    QPushButton* cancelBtn;

public slots:
    // The slots are virtual, so a signal connected to one of them here runs the override of a
    // derived class.
    virtual void onOK();
    virtual void onFilterChanged();
    virtual void onSaveFilter();
    virtual void onDeleteFilter();
    virtual void onSetAsDefaultFilter();

protected slots:
    virtual void languageChange();

protected:
    // Bounds classIcons below, whose valid indexes are therefore 0 to 5.
    static constexpr int kClassCount = 6;
    QPixmap classIcons[kClassCount];
    QGridLayout* LogFilterUILayout;

private:
    void buildCriteria(QGridLayout* grid);
    void buildSourceGroup(QGridLayout* grid);
    void buildClassGroup(QGridLayout* grid);
    void buildSavedFilters(QGridLayout* grid);
    void connectWidgets();
    // Hides the static QWidget::setTabOrder(first, second) within this class, so a call to that
    // one needs the QWidget:: qualifier.
    void setTabOrder();
};
