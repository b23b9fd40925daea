/*
 * Drives the parameter editor dialog against a real SQLite file that is built anew for each test.
 * editValue() runs modal dialogs and returns only when they are done, so each test first queues
 * its answers in a ModalAnswerer, one for each dialog in the order they open, and then calls
 * Edit(). Results are checked from outside the dialog: Stored() reads a value through a fresh back
 * end, and comparing the file's bytes shows that nothing was written at all. The cases of one test
 * share its database, so a later case sees what an earlier one stored.
 */
#include "viewerlib/UParamEdit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <climits>
#include <functional>

#include "ModalAnswerer.h"
#include "ParamFixture.h"

using namespace paramfixture;
using viewertest::ModalAnswerer;

namespace {

// The sets have to come before the values: Value() looks up the set's id by name, and for a name
// not there yet it would insert no row and raise no error. "alpha" holds a value for Count only.
// When and Day hold the same date, but only When has a range.
std::string Rows() {
    return Param(1, "Count", "Count", "Any number", 0, UNIPARAM_INTEGER, 0) +
           Param(2, "Level", "Level", "Five to fifty", 0, UNIPARAM_INTEGER, 0) + Range(2, "5", "50") +
           Param(3, "Choice", "Choice", "A or B", 0, UNIPARAM_INTEGER, 0) + Enum(3, "A", "10") + Enum(3, "B", "20") +
           Param(4, "Blob", "Blob", "Bytes", 0, UNIPARAM_BINARY, 0) +
           Param(5, "When", "When", "A day", 0, UNIPARAM_DATETIME, 0) +
           Range(5, "2020-01-01 00:00.00", "2037-12-31 23:59.59") +
           Param(6, "Secret", "Secret", "A password", UNIPARAM_IS_PASSWORD, UNIPARAM_STRING, 0) +
           Param(7, "Text", "Text", "Lines", UNIPARAM_IS_MULTILINE, UNIPARAM_STRING, 0) +
           Param(8, "Folder", "Folder", "A folder", UNIPARAM_IS_PATH, UNIPARAM_STRING, 0) +
           Param(9, "Blind", "Blind", "Write only", UNIPARAM_IS_WRITE_ONLY, UNIPARAM_STRING, 0) +
           Param(10, "Code", "Code", "Four to ten characters", 0, UNIPARAM_STRING, 0) + Range(10, "4", "10") +
           Param(11, "Day", "Day", "Any day", 0, UNIPARAM_DATETIME, 0) +
           Set("GLOBAL") + Set("alpha") + Value(1, "GLOBAL", "5") + Value(2, "GLOBAL", "10") +
           Value(3, "GLOBAL", "20") + Value(4, "GLOBAL", "00ff") + Value(5, "GLOBAL", "2024-01-07 02:00.00") +
           Value(6, "GLOBAL", "old") + Value(7, "GLOBAL", "one\r\ntwo") + Value(8, "GLOBAL", "/tmp") +
           Value(9, "GLOBAL", "hidden value") + Value(10, "GLOBAL", "code") +
           Value(11, "GLOBAL", "2024-01-07 02:00.00") + Value(1, "alpha", "1");
}

// Gives two lower-case digits for each byte, with byte i being i * 7 modulo 256: Hex(3) is
// "00070e". The 256 values in a row all differ, so lost or swapped bytes show up.
std::string Hex(int bytes) {
    std::string hex;
    const char* digits = "0123456789abcdef";
    for (int i = 0; i < bytes; ++i) {
        hex += digits[(i * 7 % 256) >> 4];
        hex += digits[(i * 7 % 256) & 15];
    }
    return hex;
}

// The index tells apart widgets of the same name, such as the two password fields. A missing
// widget gives null, because value() returns a default when the index is out of range.
template <typename T>
T* Child(QWidget* dialog, const char* name, int index = 0) {
    return dialog->findChildren<T*>(name).value(index);
}

class UParamEditTest : public ::testing::Test {
protected:
    // MakeDatabase() removes the file of the test before and returns an empty string on success.
    // GetParameter() needs the loaded store.
    void SetUp() override {
        ASSERT_EQ(MakeDatabase(path, Rows()), "");
        db.SetConnectionInfo(path.c_str(), "", "");
        ASSERT_TRUE(db.Load(0));
    }

    // Opens the editor on the stored value as the list does.
    int Edit(const char* name, const char* set = nullptr) {
        // Without a set the value is read from GLOBAL, but the null itself is passed on to
        // editValue(). The call blocks until the dialog ends, so the answers must be queued before
        // it.
        UniParamValueC value;
        EXPECT_TRUE(db.GetParameter(set ? set : "GLOBAL", name, value)) << name;
        UParamEdit dialog(nullptr, "UParamEdit", true, {});
        return dialog.editValue(&db, &value, set);
    }

    std::string path = TestFile("edit.db");
    // The store the dialog writes through. Checks use Stored() instead, so that they see what
    // reached the file and not what this object holds in memory.
    UniParamsDbSQLite db;
};

TEST_F(UParamEditTest, EachKindRoundTripsThroughItsEditor) {
    struct Case {
        const char* name;
        // A list of pairs and not a map, because a password is filled in twice under the same
        // child name, and the order counts.
        std::vector<std::pair<const char*, std::string>> fills;
        std::string stored;
    };
    const std::string bytes300 = Hex(300);
    // The stored form often differs from the typed one: the choice "A" is stored as its value 10,
    // a line feed as "\r\n", and the time 07:08:09 with a point before the seconds.
    const Case cases[] = {
        {"Count", {{"edit PT_INTEGER", "-123456"}}, "-123456"},
        {"Count", {{"edit PT_INTEGER", "2147483647"}}, "2147483647"},
        {"Blob", {{"edit PT_BINARY", bytes300}}, bytes300},
        {"When", {{"edit PT_DATE", "2030-05-06T07:08:09"}}, "2030-05-06 07:08.09"},
        {"Choice", {{"edit PT_INTEGER with enums", "A"}}, "10"},
        {"Secret", {{"edit PT_STRING", "n3w"}, {"edit PT_STRING", "n3w"}}, "n3w"},
        {"Blind", {{"edit PT_STRING", "typed"}}, "typed"},
        {"Text", {{"edit PT_STRING Multiline", "first\nsecond"}}, "first\r\nsecond"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalAnswerer answerer;
        ModalAnswerer::Answer& answer = answerer.Next();
        for (const auto& [child, text] : c.fills) answer.Fill(child, QString::fromStdString(text));
        // Pressed last, because OK ends the dialog and the fields have to be filled by then.
        answer.Press("OK");
        EXPECT_EQ(Edit(c.name), QDialog::Accepted);
        EXPECT_EQ(Stored(path, "GLOBAL", c.name), c.stored);
    }
    // A named set is written in that set only.
    ModalAnswerer answerer;
    answerer.Next().Fill("edit PT_INTEGER", "-7").Press("OK");
    EXPECT_EQ(Edit("Count", "alpha"), QDialog::Accepted);
    EXPECT_EQ(Stored(path, "alpha", "Count"), "-7");
    // This is what the second Count case left in GLOBAL, so writing -7 to "alpha" did not touch
    // it.
    EXPECT_EQ(Stored(path, "GLOBAL", "Count"), "2147483647");
}

TEST_F(UParamEditTest, EditorsOpenWithTheStoredValueAndTheParametersLimits) {
    struct Case {
        const char* name;
        // An ASSERT_ that fails in here leaves only this function, not the test, so the Cancel
        // queued after it can still end the dialog.
        std::function<void(QWidget*)> check;
    };
    const Case cases[] = {
        {"Count",
         [](QWidget* d) {
             auto* spin = Child<QSpinBox>(d, "edit PT_INTEGER");
             ASSERT_NE(spin, nullptr);
             // Count has no range row, so the field allows the whole int range.
             EXPECT_EQ(spin->minimum(), INT_MIN);
             EXPECT_EQ(spin->maximum(), INT_MAX);
             EXPECT_EQ(spin->value(), 5);
         }},
        {"Level",
         [](QWidget* d) {
             auto* spin = Child<QSpinBox>(d, "edit PT_INTEGER");
             ASSERT_NE(spin, nullptr);
             EXPECT_EQ(spin->minimum(), 5);
             EXPECT_EQ(spin->maximum(), 50);
             EXPECT_EQ(spin->value(), 10);
         }},
        {"Choice",
         [](QWidget* d) {
             auto* choice = Child<QComboBox>(d, "edit PT_INTEGER with enums");
             ASSERT_NE(choice, nullptr);
             EXPECT_EQ(choice->count(), 2);
             // The stored value is 20; the list shows the name that belongs to it.
             EXPECT_EQ(choice->currentText(), "B");
         }},
        {"When",
         [](QWidget* d) {
             auto* date = Child<QDateTimeEdit>(d, "edit PT_DATE");
             ASSERT_NE(date, nullptr);
             EXPECT_EQ(date->dateTime().toString(Qt::ISODate), "2024-01-07T02:00:00");
             EXPECT_EQ(date->minimumDate().toString(Qt::ISODate), "2020-01-01");
             EXPECT_EQ(date->maximumDate().toString(Qt::ISODate), "2037-12-31");
         }},
        {"Secret",
         [](QWidget* d) {
             auto* first = Child<QLineEdit>(d, "edit PT_STRING", 0);
             auto* second = Child<QLineEdit>(d, "edit PT_STRING", 1);
             ASSERT_TRUE(first && second);
             // The stored password "old" is never put into the fields.
             EXPECT_EQ(first->text(), "");
             EXPECT_EQ(second->text(), "");
             EXPECT_EQ(first->echoMode(), QLineEdit::Password);
             EXPECT_EQ(second->echoMode(), QLineEdit::Password);
         }},
        {"Text",
         [](QWidget* d) {
             auto* text = Child<QPlainTextEdit>(d, "edit PT_STRING Multiline");
             ASSERT_NE(text, nullptr);
             // Stored as "one\r\ntwo"; the text field works with plain line feeds.
             EXPECT_EQ(text->toPlainText(), "one\ntwo");
             EXPECT_EQ(d->findChild<QPushButton*>("editBtn"), nullptr);  // no external editor set
         }},
        {"Folder", [](QWidget* d) { EXPECT_NE(d->findChild<QPushButton*>(), nullptr); }},
        {"Blind", [](QWidget* d) { EXPECT_EQ(Child<QLineEdit>(d, "edit PT_STRING")->text(), ""); }},
        {"Code", [](QWidget* d) { EXPECT_EQ(Child<QLineEdit>(d, "edit PT_STRING")->maxLength(), 10); }},
        {"Blob", [](QWidget* d) { EXPECT_EQ(Child<QLineEdit>(d, "edit PT_BINARY")->text(), "00ff"); }},
    };
    // Cancel must leave the file as it was, byte for byte, over all the cases together.
    const std::string before = ReadFile(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalAnswerer answerer;
        answerer.Next().Do(c.check).Press("Cancel");
        EXPECT_EQ(Edit(c.name), QDialog::Rejected);
    }
    EXPECT_EQ(ReadFile(path), before);
}

// The store reads dates back in the years 1970 to 2037 only (local time, here
// an hour east of UTC): a date field without a range keeps to them.
TEST_F(UParamEditTest, ADateWithoutRangeKeepsToTheYearsTheStoreReadsBack) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    // A date outside the limits is not refused but moved to the nearer one: 1969-12-31T23:59:59 is
    // stored as 1970-01-01 00:00.00. The last two cases lie within the limits and stay as typed.
    const Case cases[] = {
        {"1969-12-31T23:59:59", "1970-01-01 00:00.00"}, {"2038-01-20T00:00:00", "2037-12-31 23:59.59"},
        {"2100-01-01T00:00:00", "2037-12-31 23:59.59"}, {"1970-01-01T00:00:00", "1970-01-01 00:00.00"},
        {"2030-05-06T07:08:09", "2030-05-06 07:08.09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ModalAnswerer answerer;
        answerer.Next()
            .Do([](QWidget* d) {
                auto* date = Child<QDateTimeEdit>(d, "edit PT_DATE");
                ASSERT_NE(date, nullptr);
                EXPECT_EQ(date->minimumDateTime().toString(Qt::ISODate), "1970-01-01T00:00:00");
                EXPECT_EQ(date->maximumDateTime().toString("yyyy-MM-dd hh:mm:ss"), "2037-12-31 23:59:59");
            })
            .Fill("edit PT_DATE", c.typed)
            .Press("OK");
        EXPECT_EQ(Edit("Day"), QDialog::Accepted);
        // A fresh back end still loads the set and reads its other values.
        EXPECT_EQ(Stored(path, "GLOBAL", "Day"), c.stored);
        EXPECT_EQ(Stored(path, "GLOBAL", "When"), "2024-01-07 02:00.00");
    }
}

TEST_F(UParamEditTest, RefusedInputKeepsTheDialogOpenAndStoresNothing) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> fills;
        const char* message;
    };
    // Each input breaks one rule that is checked on OK: two passwords that differ, an odd number
    // of hex digits (3), and 3 characters where the range asks for at least 4.
    const Case cases[] = {
        {"Secret",
         {{"edit PT_STRING", "one"}, {"edit PT_STRING", "two"}},
         "Password and Retyped Password does not match"},
        {"Blob",
         {{"edit PT_BINARY", "abc"}},
         "Binary value is wrong. It should be hexyfied string. The length should be even"},
        {"Code", {{"edit PT_STRING", "abc"}}, "Too short string. It should consist of min. 4 characters"},
    };
    const std::string before = ReadFile(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModalAnswerer answerer;
        ModalAnswerer::Answer& first = answerer.Next();
        for (const auto& [child, text] : c.fills) first.Fill(child, text);
        first.Press("OK");
        // Three answers for one edit: OK on the bad input, the message box, and then the editor,
        // which is open again and has to be cancelled.
        answerer.Next().Press(QMessageBox::Ok);
        answerer.Next().Press("Cancel");
        EXPECT_EQ(Edit(c.name), QDialog::Rejected);
        ASSERT_EQ(answerer.Records().size(), 3u);
        EXPECT_EQ(answerer.Records()[1].text.toStdString(), c.message);
        EXPECT_EQ(answerer.Records()[2].objectName, "Edit Dialog");
    }
    EXPECT_EQ(ReadFile(path), before);
}

TEST_F(UParamEditTest, HexFieldDropsStrayCharacters) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    // Everything from the first stray character on is dropped, not just that character: "zz12"
    // leaves nothing, although 12 is valid hex. Upper and lower case stay as typed.
    const Case cases[] = {{"0a1g", "0a1"}, {"zz12", ""}, {"x0y1", ""}, {"C0fE", "C0fE"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QString kept;
        ModalAnswerer answerer;
        answerer.Next()
            .Fill("edit PT_BINARY", c.typed)
            .Do([&kept](QWidget* d) { kept = Child<QLineEdit>(d, "edit PT_BINARY")->text(); })
            .Press("Cancel");
        Edit("Blob");
        EXPECT_EQ(kept, c.kept);
    }
}

// The stored text has "\r\n" and the field shows "\n". That difference alone must not count as a
// change, so OK closes the dialog without touching the file.
TEST_F(UParamEditTest, UnchangedMultiLineTextIsNotWritten) {
    const std::string before = ReadFile(path);
    ModalAnswerer answerer;
    answerer.Next().Press("OK");
    EXPECT_EQ(Edit("Text"), QDialog::Accepted);
    EXPECT_EQ(ReadFile(path), before);
}

TEST_F(UParamEditTest, AFailedStoreShowsTheDatabaseErrorAndStaysOpen) {
    UniParamValueC value;
    // The value is read from GLOBAL and then stored to a set that does not exist, which makes the
    // store fail. Edit() cannot do this, as it reads and writes with the same set name.
    ASSERT_TRUE(db.GetParameter("GLOBAL", "Count", value));
    ModalAnswerer answerer;
    answerer.Next().Fill("edit PT_INTEGER", "3").Press("OK");
    answerer.Next().Press(QMessageBox::Ok);
    answerer.Next().Press("Cancel");
    UParamEdit dialog(nullptr, "UParamEdit", true, {});
    EXPECT_EQ(dialog.editValue(&db, &value, "no such set"), QDialog::Rejected);
    ASSERT_EQ(answerer.Records().size(), 3u);
    EXPECT_EQ(answerer.Records()[1].title, "ERROR");
    EXPECT_TRUE(answerer.Records()[1].text.startsWith(
        "There was an error during setting parameter.\r\nParameter will not be changed.\r\nDATABASE ERROR CODE: UERR_"))
        << answerer.Records()[1].text.toStdString();
    EXPECT_EQ(Stored(path, "GLOBAL", "Count"), "5");
}

TEST_F(UParamEditTest, BrowseReplacesThePathOnlyWhenAFolderIsChosen) {
    const QString chosen = QString::fromStdString(viewertest::TestFolder() + "/appdata");
    // Cancelled comes first: it expects the original "/tmp", which the second round overwrites.
    for (bool choose : {false, true}) {
        SCOPED_TRACE(choose ? "chosen" : "cancelled");
        ModalAnswerer answerer;
        // Browse opens the folder dialog from within this answer. The next answer deals with it,
        // and only then is OK pressed in the editor.
        answerer.Next().Press("Browse").Press("OK");
        answerer.Next().Do([&](QWidget* modal) {
            auto* chooser = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(chooser->objectName(), "Uniparam DirPath Dialog");
            chooser->setDirectory(chosen);
            // Called by name because QFileDialog declares accept() as protected.
            QMetaObject::invokeMethod(chooser, choose ? "accept" : "reject");
        });
        EXPECT_EQ(Edit("Folder"), QDialog::Accepted);
        EXPECT_EQ(QString::fromStdString(Stored(path, "GLOBAL", "Folder")), choose ? chosen : "/tmp");
    }
}

TEST_F(UParamEditTest, ExternalEditorChangesAreStoredAndItsFileRemoved) {
    struct Case {
        const char* command;
        const char* stored;
        const char* box;  // the start of the error box's text, or null
    };
    // The failing command runs first and must leave the text alone, so that sed still finds "two"
    // to replace. The %1 is where the command takes the name of the file to edit.
    const Case cases[] = {
        {"/no/such/editor %1", "one\r\ntwo", "Can't run external editor process.\r\nSystem error code: No such file"},
        {"sed -i s/two/zwei/ %1", "one\r\nzwei", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // A static setting shared by all dialogs. It is cleared again after the edit, since
        // another test expects no edit button when no command is set.
        UParamEdit::editorCommand = c.command;
        QString shown;
        ModalAnswerer answerer;
        answerer.Next().Press("Edit").Do(
            [&shown](QWidget* d) { shown = Child<QPlainTextEdit>(d, "edit PT_STRING Multiline")->toPlainText(); });
        // Only the command that cannot start brings up an error box. An answer queued for a box
        // that does not open would be taken by the editor instead.
        if (c.box) answerer.Next().Press(QMessageBox::Ok);
        answerer.Next().Press("Cancel");
        // Rejected, yet sed's change is in the database: text from the external editor is stored
        // at once and does not wait for OK.
        EXPECT_EQ(Edit("Text"), QDialog::Rejected);
        UParamEdit::editorCommand.clear();

        EXPECT_EQ(Stored(path, "GLOBAL", "Text"), c.stored);
        if (c.box) {
            ASSERT_EQ(answerer.Records().size(), 3u);
            EXPECT_TRUE(answerer.Records()[1].text.startsWith(c.box)) << answerer.Records()[1].text.toStdString();
        } else {
            EXPECT_EQ(shown, "one\nzwei");
        }
        // The temporary file has to be gone in both cases, also when the editor never started.
        EXPECT_TRUE(QDir(qEnvironmentVariable("TMPDIR")).entryList({"uniparam*"}).isEmpty());
    }
}

}  // namespace
