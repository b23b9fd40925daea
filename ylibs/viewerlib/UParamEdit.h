#pragma once

#include <QDialog>
#include <QString>

#include "params/UniParamC.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTextEdit;
class QVBoxLayout;
class UniParamValueC;
class UniParamsDbC;

// The modal dialog in which one stored parameter value is changed. It builds
// the editor that fits the value's kind and the parameter's attribute bits;
// OK checks the input and writes it into the value's set (a null set name:
// the database's current set), and a refused input keeps the dialog open.
class UParamEdit : public QDialog {
    Q_OBJECT

public:
    // Command line of an external text editor, "%1" standing for the file.
    // Empty (as nothing in the viewer sets it): no Edit button.
    static QString editorCommand;

    // The object name is always "Edit Dialog".
    UParamEdit(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags);

    // Fills the dialog for one value and runs it; Accepted once OK stored it.
    // The caller keeps the database and the value.
    int editValue(UniParamsDbC* db, UniParamValueC* value, const char* set);

public slots:
    virtual void onOK();
    virtual void onCancel();
    virtual void OnShowDirPath();
    virtual void OnShowFilePath();
    // Keeps the hexadecimal field to hex digits.
    virtual void onBinaryValChanged(const QString& text);
    virtual void onMultLineCursorPosChanged(int line, int column);
    virtual void inMultLineTextChanged();
    virtual void onHelp();
    virtual void editInteger();
    virtual void editString();
    virtual void editMultiline();
    virtual void editBinary();
    virtual void editDate();
    // The save slots return the store's result; keepOpen is true when they
    // refused the input and told the user so.
    virtual bool saveInteger(bool& keepOpen);
    virtual bool saveString(bool& keepOpen);
    // Multi-line text is stored by saveString.
    virtual bool saveMultiline();
    virtual bool saveBinary(bool& keepOpen);
    virtual bool saveDate();
    virtual bool runExternalEditor();
    virtual bool checkBinaryVal();

private:
    QPushButton* makeButton(const char* name, const QString& text, const QString& pictureName);
    bool writeOnly() const { return (param_.GetAttributes() & UNIPARAM_IS_WRITE_ONLY) != 0; }
    bool integerMinimum(int* minimum) const;
    int warn(QWidget* parent, const QString& title, const QString& text, const QString& button = QString());
    void showStoreError();
    QString storeErrorText() const;
    bool runEditorOn(const QString& path, QString* error);
    bool storeInteger(int32_t value);
    bool storeString(const QString& text);
    bool storeBinary(const BinaryBufferC& bytes);
    bool storeDate(time_t time);
    static QString toStoredLineBreaks(QString text);

    QPushButton* okBtn = nullptr;
    QPushButton* cancelBtn = nullptr;
    QPushButton* browseBtn = nullptr;
    QPushButton* editBtn = nullptr;
    QGroupBox* group = nullptr;
    QGridLayout* dialogLayout = nullptr;
    QGridLayout* groupLayout = nullptr;
    QVBoxLayout* btnLayout = nullptr;
    QWidget* editor = nullptr;  // the one of the typed editors below that was built
    QLineEdit* retype = nullptr;
    QSpinBox* spin = nullptr;
    QComboBox* choice = nullptr;
    QLineEdit* line = nullptr;
    QPlainTextEdit* multi = nullptr;
    QDateTimeEdit* date = nullptr;
    QLabel* lineLabel = nullptr;
    QLabel* columnLabel = nullptr;
    QLabel* lengthLabel = nullptr;
    QTextEdit* help = nullptr;
    QCheckBox* showHelp = nullptr;
    UniParamC param_;
    UniParamValueC* value_ = nullptr;
    UniParamsDbC* db_ = nullptr;
    QString set_;
};
