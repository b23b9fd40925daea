/*
 * Edits one parameter value in a modal or modeless dialog and writes the result to the parameter
 * database. editValue picks the input widget by the value's kind, fills it and runs the dialog;
 * the widget pointers it leaves set tell the save methods what to read. onOK sends the input
 * through the checks for its kind to a store method, which writes to the named set or, without
 * one, to the current set. Multi-line text can also go through an external program by way of a
 * temporary file, and is then stored at once.
 */
#include "viewerlib/UParamEdit.h"

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QSocketNotifier>
#include <QSpinBox>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "foundation/PathFunctions.h"
#include "params/UniParamsDbC.h"
#include "params/UniParamsError.h"
#include "viewerlib/PlainTextBox.h"
#include "viewerlib/ProcessC.h"
#include "viewerlib/QtText.h"
#include "viewerlib/YButtonC.h"

// One command for all dialogs, in which "%1" stands for the file to edit. While it is empty, the
// multi-line editor gets no Edit button.
QString UParamEdit::editorCommand;

namespace {

bool KorvelStyle() { return QApplication::style()->objectName() == "KorvelStyle"; }

bool IsHexDigit(QChar c) { return c.isDigit() || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Hex digits of any number; binary values have no length limit here.
bool IsHexText(const QString& text) { return std::all_of(text.begin(), text.end(), IsHexDigit); }

// The stored seconds since the epoch are shown in local time.
QDateTime LocalTime(const UniParamValueC& value) {
    return QDateTime::fromSecsSinceEpoch(value.GetDateTime().GetTime());
}

}  // namespace

// Builds the frame that all kinds share; editValue fills the group box later. Grid row 1 stays
// free here, because editMultiline puts its position labels there.
UParamEdit::UParamEdit(QWidget* parent, const char*, bool modal, Qt::WindowFlags flags) : QDialog(parent, flags) {
    setObjectName("Edit Dialog");
    setModal(modal);
    dialogLayout = new QGridLayout(this);
    dialogLayout->setObjectName("dialogLayout");
    dialogLayout->setContentsMargins(11, 11, 11, 11);
    dialogLayout->setSpacing(6);
    btnLayout = new QVBoxLayout();
    btnLayout->setObjectName("btnLayout");
    btnLayout->setSpacing(6);

    okBtn = makeButton("okBtn", tr("&OK"), tr("&ok"));
    cancelBtn = makeButton("cancelBtn", tr("&Cancel"), tr("&cancel"));
    connect(okBtn, &QPushButton::clicked, this, &UParamEdit::onOK);
    connect(cancelBtn, &QPushButton::clicked, this, &UParamEdit::onCancel);
    btnLayout->addWidget(okBtn);
    btnLayout->addWidget(cancelBtn);
    // The stretch keeps OK and Cancel at the top; an Edit button added later lands below it.
    btnLayout->addItem(new QSpacerItem(25, 33, QSizePolicy::Minimum, QSizePolicy::Expanding));

    group = new QGroupBox(this);
    group->setObjectName("group");
    groupLayout = new QGridLayout(group);
    groupLayout->setObjectName("groupLayout");
    groupLayout->setContentsMargins(11, 11, 11, 11);
    groupLayout->setSpacing(6);

    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, &UParamEdit::onHelp);

    // The help text is shown below the dialog by its check box.
    help = new QTextEdit(this);
    help->setObjectName("help");
    help->setReadOnly(true);
    help->setAccessibleName(tr("Help"));
    help->hide();
    showHelp = new QCheckBox(tr("Show &Help"), this);
    showHelp->setObjectName("Show Help");
    connect(showHelp, &QCheckBox::toggled, help, &QWidget::setVisible);

    dialogLayout->addWidget(group, 0, 0);
    dialogLayout->addLayout(btnLayout, 0, 1);
    dialogLayout->addWidget(showHelp, 2, 0);
    dialogLayout->addWidget(help, 3, 0, 1, 2);
    resize(minimumSizeHint().expandedTo(QSize(400, 80)));
}

// Under the program's own style a YButtonC showing the picture name.
QPushButton* UParamEdit::makeButton(const char* name, const QString& text, const QString& pictureName) {
    // Only one of the two texts is used: pictureName under the program's own style, text under any
    // other. The dialog owns the button in both cases.
    QPushButton* button = nullptr;
    if (KorvelStyle()) {
        auto* styled = new YButtonC(this, name);
        styled->setPictureName(pictureName);
        button = styled;
    } else {
        button = new QPushButton(text, this);
        button->setObjectName(name);
    }
    button->setFixedSize(80, 25);
    return button;
}

// Both pointers are kept and used until the dialog ends, so db and value must outlive this call.
// Each call adds a new label and editor to the same grid cells, so one dialog serves one call.
int UParamEdit::editValue(UniParamsDbC* db, UniParamValueC* value, const char* set) {
    // A null set stays a null QString, which the store methods take as the current set; an empty
    // name is not null and counts as a named set.
    set_ = set ? QString::fromUtf8(set) : QString();
    value_ = value;
    db_ = db;
    // Without a database or a value of a known kind the dialog still opens, but with an empty
    // group box, and OK then finds nothing to save.
    if (db_ != nullptr && value_ != nullptr && value_->GetKind() != UNIPARAM_NONE) {
        db_->FindParam(value_->GetName(), param_);
        const QString name = General(param_.GetDisplayName());
        auto* label = new QLabel(name, group);
        label->setObjectName(name);
        // Plain text keeps a '<' in a name from being read as markup; the conversion of the
        // description below does the same for the What's This help.
        label->setTextFormat(Qt::PlainText);
        setWindowTitle(name);
        switch (value_->GetKind()) {
        case UNIPARAM_INTEGER:
            editInteger();
            break;
        case UNIPARAM_STRING:
            editString();
            break;
        case UNIPARAM_DATETIME:
            editDate();
            break;
        case UNIPARAM_BINARY:
            editBinary();
            break;
        }
        const QString description = General(param_.GetDescription());
        label->setWhatsThis(Qt::convertFromPlainText(description));
        help->setPlainText(description);
        groupLayout->addWidget(label, 0, 0);
        // No editor exists when the kind matched no case above.
        if (editor != nullptr) {
            editor->setWhatsThis(Qt::convertFromPlainText(description));
            editor->setAccessibleName(name);
            groupLayout->addWidget(editor, 1, 0);
            editor->setFocus();
        }
        if (retype != nullptr) groupLayout->addWidget(retype, 2, 0);
        if (browseBtn != nullptr) groupLayout->addWidget(browseBtn, 1, 1);
    }
    const QFont courier("Courier", 10, QFont::Normal);
    if (editor != nullptr) editor->setFont(courier);
    if (retype != nullptr) retype->setFont(courier);
    return exec();
}

// For integer parameters this is the least value; for strings and binary values the save methods
// use it as the least length. False means that no integer minimum is stated, and *minimum is then
// left alone.
bool UParamEdit::integerMinimum(int* minimum) const {
    const UniParamValueC value = param_.GetMinValue();
    if (value.GetKind() != UNIPARAM_INTEGER) return false;
    *minimum = value.GetInt();
    return true;
}

void UParamEdit::editInteger() {
    const UniParamEnumC* enums = nullptr;
    const int count = param_.GetEnums(&enums);
    if (count > 0) {
        choice = new QComboBox(group);
        choice->setObjectName("edit PT_INTEGER with enums");
        for (int i = 0; i < count; ++i) {
            // The number travels as the item's data, which saveInteger reads back, so the shown
            // name can be translated freely.
            choice->addItem(General(enums[i].name), enums[i].value.GetInt());
            // If no entry equals the stored value, or writeOnly() holds, the box stays on its
            // first entry.
            if (!writeOnly() && enums[i].value.GetInt() == value_->GetInt()) choice->setCurrentIndex(i);
        }
        editor = choice;
        return;
    }
    // Without a range every 32-bit value is allowed (a spin box allows 0..99 by itself).
    spin = new QSpinBox(group);
    spin->setObjectName("edit PT_INTEGER");
    spin->setRange(INT_MIN, INT_MAX);
    int minimum = 0;
    if (integerMinimum(&minimum)) spin->setMinimum(minimum);
    const UniParamValueC maximum = param_.GetMaxValue();
    if (maximum.GetKind() == UNIPARAM_INTEGER) spin->setMaximum(maximum.GetInt());
    // The value comes after the range because a spin box clamps it: under the default range a
    // stored 500 would become 99.
    if (!writeOnly()) spin->setValue(value_->GetInt());
    editor = spin;
}

// Chooses between three forms: a multi-line box, a single line with a Browse button for paths, and
// a masked line with a second one to retype. The multi-line attribute wins over the others.
void UParamEdit::editString() {
    const unsigned attributes = param_.GetAttributes();
    if (attributes & UNIPARAM_IS_MULTILINE) {
        editMultiline();
        return;
    }
    if (attributes & UNIPARAM_IS_PATH) {
        if (KorvelStyle()) {
            auto* styled = new YButtonC(group, nullptr);
            styled->setPictureName(tr("Browse"));
            browseBtn = styled;
        } else {
            browseBtn = new QPushButton(tr("&Browse"), group);
        }
        connect(browseBtn, &QPushButton::clicked, this, &UParamEdit::OnShowDirPath);
    }
    line = new QLineEdit(group);
    line->setObjectName("edit PT_STRING");
    editor = line;
    if (attributes & UNIPARAM_IS_PASSWORD) {
        line->setEchoMode(QLineEdit::Password);
        retype = new QLineEdit(group);
        retype->setObjectName("edit PT_STRING");
        retype->setAccessibleName(tr("Retyped Password"));
        retype->setEchoMode(QLineEdit::Password);
        // Leaving here keeps the stored password out of the field, so both lines start empty.
        return;
    }
    const UniParamValueC maximum = param_.GetMaxValue();
    // The maximum of a string is a length: with 8 the line takes no more than 8 characters.
    if (maximum.GetKind() == UNIPARAM_INTEGER) line->setMaxLength(maximum.GetInt());
    if (!writeOnly()) line->setText(FromStringC(value_->GetText()));
}

void UParamEdit::editMultiline() {
    if (!editorCommand.isEmpty()) {
        editBtn = makeButton("editBtn", tr("&Edit"), tr("&Edit"));
        btnLayout->addWidget(editBtn);
        connect(editBtn, &QPushButton::clicked, this, &UParamEdit::runExternalEditor);
    }
    multi = new QPlainTextEdit(group);
    multi->setObjectName("edit PT_STRING Multiline");
    editor = multi;

    auto* positionRow = new QHBoxLayout();
    lineLabel = new QLabel(tr("line"), this);
    columnLabel = new QLabel(tr("column"), this);
    lengthLabel = new QLabel(tr("length"), this);
    positionRow->addWidget(lineLabel);
    positionRow->addWidget(columnLabel);
    positionRow->addWidget(lengthLabel);
    positionRow->addItem(new QSpacerItem(400, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    dialogLayout->addLayout(positionRow, 1, 0);
    resize(640, 480);

    // The signals are connected before the text is set, so that loading it already updates the
    // labels.
    connect(multi, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        const QTextCursor cursor = multi->textCursor();
        onMultLineCursorPosChanged(cursor.blockNumber(), cursor.positionInBlock());
    });
    connect(multi, &QPlainTextEdit::textChanged, this, &UParamEdit::inMultLineTextChanged);
    // The labels keep their plain words until the user moves the cursor or types.
    if (writeOnly()) return;
    // Setting the text leaves the document unmodified, which saveString relies on to tell whether
    // the user changed anything.
    multi->setPlainText(FromStringC(value_->GetText()));
    onMultLineCursorPosChanged(0, 0);
}

void UParamEdit::onMultLineCursorPosChanged(int line, int column) {
    lineLabel->setText(tr("Line: %1").arg(line).leftJustified(10));
    columnLabel->setText(tr("Column: %1").arg(column).leftJustified(12));
    inMultLineTextChanged();
}

void UParamEdit::inMultLineTextChanged() {
    // A line break counts as one character here but is stored as two: "a" and "b" on two lines
    // show length 3 and are stored as 4.
    lengthLabel->setText(tr("Length: %1").arg(multi->toPlainText().length()).leftJustified(12));
}

void UParamEdit::editBinary() {
    line = new QLineEdit(group);
    line->setObjectName("edit PT_BINARY");
    // Connected before the text is set, so a stored value passes the same filter as typed input.
    connect(line, &QLineEdit::textChanged, this, &UParamEdit::onBinaryValChanged);
    const UniParamValueC maximum = param_.GetMaxValue();
    // The maximum counts hex digits, not bytes: 16 allows 8 bytes. Without one, INT_MAX lifts the
    // line edit's own default limit of 32767.
    line->setMaxLength(maximum.GetKind() == UNIPARAM_INTEGER ? maximum.GetInt() : INT_MAX);
    if (!writeOnly()) line->setText(FromStringC(value_->GetText()));
    editor = line;
}

// Single stray characters are dropped; a pasted text with two or more is
// dropped altogether.
void UParamEdit::onBinaryValChanged(const QString& text) {
    if (text.isEmpty() || IsHexText(text)) return;
    QString cleaned;
    int strays = 0;
    for (QChar c : text) {
        if (IsHexDigit(c)) {
            cleaned += c;
        } else if (++strays == 2) {
            cleaned.clear();
            break;
        }
    }
    // This fires textChanged again, but the cleaned text is empty or all hex, so the second call
    // returns at once. "12g4" becomes "124", while "1g2h" becomes empty.
    line->setText(cleaned);
}

void UParamEdit::editDate() {
    date = new QDateTimeEdit(group);
    date->setObjectName("edit PT_DATE");
    date->setDisplayFormat("yyyy-MM-dd hh:mm.ss");
    const UniParamValueC minimum = param_.GetMinValue();
    const UniParamValueC maximum = param_.GetMaxValue();
    // Without a range of its own the field keeps to the years the store can read back.
    date->setMinimumDate(minimum.GetKind() == UNIPARAM_DATETIME ? LocalTime(minimum).date()
                                                                : QDate(UniParamValueC::kFirstDateYear, 1, 1));
    date->setMaximumDate(maximum.GetKind() == UNIPARAM_DATETIME ? LocalTime(maximum).date()
                                                                : QDate(UniParamValueC::kLastDateYear, 12, 31));
    // Set after the limits, so a stored time outside them is pulled into the range.
    if (!writeOnly()) date->setDateTime(LocalTime(*value_));
    editor = date;
}

void UParamEdit::OnShowDirPath() {
    // The dialog opens at the path already in the line. The choice only replaces that text; it is
    // stored when OK is pressed, and cancelling leaves the line as it was.
    QFileDialog chooser(this, tr("Select directory"), line->text());
    chooser.setObjectName("Uniparam DirPath Dialog");
    chooser.setFileMode(QFileDialog::Directory);
    chooser.setOption(QFileDialog::ShowDirsOnly);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    const QString chosen = chooser.selectedFiles().first();
    if (!chosen.isEmpty()) line->setText(chosen);
}

void UParamEdit::OnShowFilePath() {
    QFileDialog chooser(this, QString(), line->text());
    chooser.setObjectName("Uniparam FilePath Dialog");
    chooser.setFileMode(QFileDialog::ExistingFile);
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return;
    const QString chosen = chooser.selectedFiles().first();
    if (!chosen.isEmpty()) line->setText(chosen);
}

void UParamEdit::onHelp() {}

void UParamEdit::onCancel() { reject(); }

// Each save method reports two things: its result says whether the value was stored, and keepOpen
// says that the input was refused. Only a stored value closes the dialog.
void UParamEdit::onOK() {
    bool keepOpen = true;
    bool stored = false;
    switch (value_ ? value_->GetKind() : UNIPARAM_NONE) {
    case UNIPARAM_INTEGER:
        stored = saveInteger(keepOpen);
        break;
    case UNIPARAM_STRING:
        stored = saveString(keepOpen);
        break;
    case UNIPARAM_BINARY:
        stored = saveBinary(keepOpen);
        break;
    // The date field holds input to its limits by itself, so there is no refusal to report.
    case UNIPARAM_DATETIME:
        stored = saveDate();
        keepOpen = false;
        break;
    default:
        keepOpen = false;
        break;
    }
    // The save method has already told the user what is wrong, so no store error follows.
    if (keepOpen) return;
    if (stored) {
        accept();
        return;
    }
    // The dialog stays open after the message, so the input can be corrected or cancelled.
    showStoreError();
}

QString UParamEdit::storeErrorText() const {
    // Without a database the text carries UERR_NONE and an empty message.
    const int code = db_ ? db_->LastError() : UERR_NONE;
    const QString message = db_ ? FromStringC(db_->GetErrorText()) : QString();
    return tr("There was an error during setting parameter.") + "\r\n" + tr("Parameter will not be changed.") + "\r\n" +
           tr("DATABASE ERROR CODE: %1").arg(UniParamsErrorName(code)) + "\r\n" +
           tr("DATABASE MESSAGE: %1").arg(message) + "\r\n";
}

void UParamEdit::showStoreError() {
    PlainTextBox box(QMessageBox::Critical, tr("ERROR"), storeErrorText(), QMessageBox::Ok);
    box.exec();
}

// A warning box with one OK button, whose text may be given.
int UParamEdit::warn(QWidget* parent, const QString& title, const QString& text, const QString& button) {
    PlainTextBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    if (!button.isEmpty()) box.button(QMessageBox::Ok)->setText(button);
    return box.exec();
}

// A null set_ means the current set, and the other store methods choose in the same way. value_
// only supplies the parameter's name; the caller's object is not updated.
bool UParamEdit::storeInteger(int32_t value) {
    const StringC name = value_->GetName();
    return set_.isNull() ? db_->SetCurrentIntegerParameter(name, value)
                         : db_->SetIntegerParameter(ToStringC(set_), name, value);
}

bool UParamEdit::storeString(const QString& text) {
    const StringC name = value_->GetName();
    return set_.isNull() ? db_->SetCurrentStringParameter(name, ToStringC(text))
                         : db_->SetStringParameter(ToStringC(set_), name, ToStringC(text));
}

bool UParamEdit::storeBinary(const BinaryBufferC& bytes) {
    const StringC name = value_->GetName();
    return set_.isNull() ? db_->SetCurrentBinaryParameter(name, bytes)
                         : db_->SetBinaryParameter(ToStringC(set_), name, bytes);
}

// The time is wrapped in a DateTimeC because the database methods take that type.
bool UParamEdit::storeDate(time_t time) {
    DateTimeC value;
    value.SetTime(time);
    const StringC name = value_->GetName();
    return set_.isNull() ? db_->SetCurrentDateParameter(name, value)
                         : db_->SetDateParameter(ToStringC(set_), name, value);
}

// Only a stated minimum is checked: without one every 32-bit value is allowed.
bool UParamEdit::saveInteger(bool& keepOpen) {
    keepOpen = false;
    // An entry from the list is stored without a range check, since the parameter itself offered
    // it.
    if (choice != nullptr) return storeInteger(choice->currentData().toInt());
    // Neither widget exists when editValue built no editor; onOK then shows the store error.
    if (spin == nullptr) return false;
    int minimum = 0;
    if (integerMinimum(&minimum) && spin->value() < minimum) {
        warn(this, tr("Warning"), tr("Parameter has to be greater or equal %1.").arg(minimum), tr("&OK"));
        keepOpen = true;
        return false;
    }
    return storeInteger(spin->value());
}

// The first step turns each "\n" into "\r\n", and the second repairs breaks that already had a
// "\r": "a\r\nb" becomes "a\r\r\nb" and then "a\r\nb" again, so converting twice does no harm.
QString UParamEdit::toStoredLineBreaks(QString text) { return text.replace("\n", "\r\n").replace("\r\r", "\r"); }

bool UParamEdit::saveString(bool& keepOpen) {
    keepOpen = false;
    if (multi != nullptr) {
        // Unchanged text counts as stored, so OK closes the dialog without writing to the
        // database.
        if (!multi->document()->isModified()) return true;
        return storeString(toStoredLineBreaks(multi->toPlainText()));
    }
    if (line == nullptr) return false;
    // Compared before the length check, so a mismatch is reported first. Two empty lines match and
    // go on to that check.
    if (retype != nullptr && line->text() != retype->text()) {
        warn(nullptr, tr("Warning"), tr("Password and Retyped Password does not match"));
        keepOpen = true;
        return false;
    }
    int minimum = 0;
    // The minimum is a length here: with 4, "abc" is refused and "abcd" is stored.
    if (integerMinimum(&minimum) && line->text().length() < minimum) {
        warn(nullptr, tr("Warning"), tr("Too short string. It should consist of min. %1 characters").arg(minimum));
        keepOpen = true;
        return false;
    }
    return storeString(line->text());
}

bool UParamEdit::saveMultiline() { return false; }

bool UParamEdit::checkBinaryVal() {
    const QString text = line->text();
    // An empty value is valid and needs no digits.
    if (text.isEmpty()) return true;
    QString problem;
    if (!IsHexText(text)) {
        problem = tr("Binary value is wrong. It should be hexyfied string");
    } else if (text.length() % 2 != 0) {
        problem = tr("Binary value is wrong. It should be hexyfied string. The length should be even");
    } else {
        return true;
    }
    warn(this, tr("ERROR"), problem, tr("OK"));
    line->setFocus();
    return false;
}

bool UParamEdit::saveBinary(bool& keepOpen) {
    // Refusal is the default until both checks have passed; only a failure of the store itself is
    // then left for onOK to report.
    keepOpen = true;
    if (line == nullptr || !checkBinaryVal()) return false;
    BinaryBufferC bytes;
    // The conversion follows checkBinaryVal, so it gets an even number of hex digits or nothing.
    BinaryBufferC::FromHex(bytes, line->text().toLatin1().constData());
    int minimum = 0;
    // As with the maximum, hex digits are counted: a minimum of 4 asks for 2 bytes.
    if (integerMinimum(&minimum) && line->text().length() < minimum) {
        warn(nullptr, tr("Warning"), tr("Too short string. It should consist of min. %1 characters").arg(minimum));
        return false;
    }
    keepOpen = false;
    return storeBinary(bytes);
}

// A typed time that repeats or is skipped follows the viewer's own rule, not
// the C library's guess.
bool UParamEdit::saveDate() {
    if (date == nullptr) return false;
    const QDate day = date->date();
    const QTime time = date->time();
    DateTimeC value;
    // Set receives the local calendar fields and returns the time that is stored.
    return storeDate(value.Set(day.year(), day.month(), day.day(), time.hour(), time.minute(), time.second()));
}

// Only the multi-line editor has an Edit button.
bool UParamEdit::runExternalEditor() {
    if (multi == nullptr || value_ == nullptr) return false;
    // The wait for the editor still delivers clicks, so an enabled button could start a second
    // editor meanwhile. runEditorOn enables it again once it has shown the edited text.
    if (editBtn != nullptr) editBtn->setEnabled(false);
    QString error;
    bool result = false;
    if (editorCommand.isEmpty()) {
        error = tr("No external editor specified");
    } else {
        const StringC path = TempFileName("uniparam");
        result = runEditorOn(FromStringC(path), &error);
        // The temporary file is removed whether the edit succeeded or not.
        if (path.Length() > 0) unlink(path.CStr());
    }
    if (!result) {
        PlainTextBox box(QMessageBox::Critical, "ERROR", error, QMessageBox::Ok);
        box.exec();
    }
    return result;
}

// Runs the editor on the value's text in the file and stores what it left.
bool UParamEdit::runEditorOn(const QString& path, QString* error) {
    // The command is split before the path goes in, so a path with blanks stays one argument: "ed
    // -w %1" with "/tmp/a b" gives three words, not four.
    QStringList words = QProcess::splitCommand(editorCommand);
    for (QString& word : words) word.replace("%1", path);
    // This joined form is only for the error message; the program gets the separate words.
    const QString commandLine = QString(editorCommand).replace("%1", path);
    QFile file(path);
    if (path.isEmpty() || words.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = tr("Can't open temporary file for writing.") + "\r\n" + tr("Filename: %1").arg(path);
        return false;
    }
    file.write(value_->GetText().CStr());
    // Closing flushes the text to disk before the editor opens the file.
    file.close();

    // takeFirst also removes the program from the list, so the loop below passes on only its
    // arguments.
    ProcessC process(0, words.takeFirst().toUtf8().constData());
    std::vector<std::string> arguments;
    for (const QString& word : words) arguments.push_back(word.toStdString());
    // Watching must be on, because the watcher thread sets the event that ends the wait below.
    if (!process.Run(arguments, nullptr, nullptr, nullptr, true)) {
        *error = tr("Can't run external editor process.") + "\r\n" +
                 tr("System error code: %1")
                     .arg(QString::fromStdString(ProcessC::GetErrorText(process.GetLastErrorCode()))) +
                 "\r\n" + tr("Execution string: %2").arg(commandLine);
        return false;
    }
    // The GUI stays alive while the editor runs; its end sets the process's event.
    QEventLoop waiting;
    QSocketNotifier ended(process.GetHandle(), QSocketNotifier::Read);
    connect(&ended, &QSocketNotifier::activated, &waiting, &QEventLoop::quit);
    // Closing the dialog ends the wait too. The text then in the file is still stored, and the
    // ProcessC destructor kills an editor that is still running when this method returns.
    connect(this, &QDialog::finished, &waiting, &QEventLoop::quit);
    if (process.Wait(0) != 3 && isVisible()) waiting.exec();

    if (isVisible()) {
        if (!file.open(QIODevice::ReadOnly)) {
            *error = tr("Can't open temporary file for reading") + "\r\n";
            return false;
        }
        // This replaces what was typed in the box and leaves it unmodified, so a following OK
        // closes the dialog without storing again.
        multi->setPlainText(QString::fromUtf8(file.readAll()));
        file.close();
        if (editBtn != nullptr) editBtn->setEnabled(true);
    }
    // The file is read a second time for storing, which also happens when the dialog is no longer
    // visible.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = tr("Can't open temporary file for reading.") + "\r\n" + tr("Filename: %1").arg(path);
        return false;
    }
    const QString text = toStoredLineBreaks(QString::fromUtf8(file.readAll()));
    // The text is stored here without waiting for OK, so a later Cancel does not take it back.
    if (!storeString(text)) {
        *error = storeErrorText();
        return false;
    }
    return true;
}
