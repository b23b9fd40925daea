#pragma once

// Answers the modal dialogs and message boxes that code under test opens with
// exec(), so that such code is driven as it stands. Each modal widget that
// becomes the active one (QApplication::activeModalWidget()) takes the next
// answer in the order they were given; a widget that comes back to the top
// (after a message box over it closed, or after an answer left it open) takes
// the next answer again. What was seen is recorded.
//
//   viewertest::ModalAnswerer answerer;
//   answerer.Next().Fill("edit PT_STRING", "one").Fill("edit PT_STRING", "two").Press("&OK");
//   answerer.Next().Press(QMessageBox::Ok);  // the mismatch warning over the dialog
//   answerer.Next().Press("Cancel");         // the dialog again
//   EXPECT_EQ(dialog.editValue(&db, &value, nullptr), QDialog::Rejected);
//   EXPECT_EQ(answerer.Records()[1].text, "Password and Retyped Password does not match");
//
// A modal widget that finds no answer left is recorded as unexpected, fails
// the test and is rejected, so a test never hangs in exec(). Answers left
// unused when the answerer is destroyed fail the test too.

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>
#include <map>
#include <vector>

class QWidget;

namespace viewertest {

class ModalAnswerer : public QObject {
public:
    // What the answerer saw of one modal widget.
    struct Record {
        QString className;  // the meta-object's class name, "QMessageBox" for a box
        QString objectName;
        QString title;         // the window title
        QString text;          // a message box's text as it reads (no zero width spaces); empty for other widgets
        bool expected = true;  // false when no answer was left for it
    };

    // The steps taken on one modal widget, in the order given.
    class Answer {
    public:
        // The n-th Fill of a name fills the n-th child of that object name:
        // a line edit's or text editor's text (as typed), a spin box's
        // number, a combo box's item by its text, a date-time editor's value
        // in ISO form ("2030-05-06T07:08:09"), a check box ("1" checks it).
        Answer& Fill(const QString& childName, const QString& value);
        // Clicks the button whose text (with or without '&') or object name is `button`.
        Answer& Press(const QString& button);
        Answer& Press(QMessageBox::StandardButton button);
        // QDialog::accept() / reject() (as Escape or the window's close button).
        Answer& Accept();
        Answer& Reject();
        // Any other step, e.g. reading the dialog's state into the test.
        Answer& Do(std::function<void(QWidget* modal)> step);

    private:
        friend class ModalAnswerer;
        using Step = std::function<void(QWidget* modal, std::map<QString, int>& fills)>;
        void Apply(QWidget* modal) const;

        std::vector<Step> steps_;
    };

    ModalAnswerer();
    ~ModalAnswerer() override;

    // The answer for the next modal widget.
    Answer& Next();
    const std::vector<Record>& Records() const { return records_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RequestCheck();
    void Check();
    void Refuse(QWidget* modal);

    std::deque<Answer> answers_;
    std::vector<Record> records_;
    std::vector<QPointer<QWidget>> answering_;  // widgets whose answer is running, innermost last
    bool checkPending_ = false;
};

}  // namespace viewertest
