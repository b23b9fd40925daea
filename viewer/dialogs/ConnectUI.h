/*
 * Declares the form on which ConnectDlg builds: the widgets are public, and the actions are
 * virtual slots for a subclass to override. The constructor creates all widgets through the
 * private build methods, so the pointers are valid as soon as it returns. Qt's parent ownership
 * deletes the widgets with the dialog.
 */
#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QVBoxLayout;

// The session and source form: Tavo log files, the system log, one ODBC
// source and the saved sessions.
class ConnectUI : public QDialog {
    Q_OBJECT

public:
    explicit ConnectUI(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                       Qt::WindowFlags flags = {});

    QGroupBox* tavoGroup;
    QTreeWidget* fileList;
    QPushButton* addFBtn;
    QPushButton* removeFBtn;
    QPushButton* removeAllBtn;
    QPushButton* editFBtn;
    QPushButton* tFileGroupBtn;
    QCheckBox* useSysLog;
    QGroupBox* odbcSourceEnabled;
    QLabel* textLabel1;
    QLineEdit* odbcUser;
    QLabel* textLabel2;
    QLineEdit* odbcPass;
    QLabel* textLabel3;
    QComboBox* odbcSource;
    QGroupBox* sessionGroup;
    QComboBox* sessionList;
    QPushButton* saveBtn;
    QPushButton* deleteBtn;
    QPushButton* setAsDefaultBtn;
    QPushButton* okBtn;
    QPushButton* exitBtn;

public slots:
    // An override needs no connection of its own when the constructor has already connected the
    // slot.
    virtual void onAddFile();
    virtual void onRemoveFile();
    virtual void onEditFile();
    virtual void onAddOHostSource();
    virtual void tavoListChanged();
    virtual void onRemoveOHostSource();
    virtual void onEditOHostSource();
    virtual void oHosListChanged();
    virtual void onTavoAddGroup();
    virtual void onHostAddGroup();
    virtual void onTavoRemoveAll();
    virtual void onHostRemoveAll();
    virtual void onDeleteSession();
    virtual void onSetAsDefault();
    virtual void onSessionListChanged();
    virtual void updateStatusBar();

protected slots:
    virtual void languageChange();

protected:
    // Open to subclasses, so that they can add widgets around the grid.
    QVBoxLayout* ConnectUILayout;
    QGridLayout* layout2;

private:
    void buildTavoGroup();
    // Takes the grid of the source group, so it runs from within buildTavoGroup.
    void buildOdbcGroup(QGridLayout* grid);
    void buildSessionGroup();
    void connectWidgets();
    void setTabOrder();
};
