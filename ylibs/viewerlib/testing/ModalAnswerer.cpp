#include "ModalAnswerer.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <algorithm>

namespace viewertest {

namespace {

QString Describe(QWidget* modal) {
    return QString("%1 \"%2\"").arg(modal->metaObject()->className(), modal->windowTitle());
}

// Sets a value as a user would, so that the widget's change signals and
// modified flags follow.
bool FillWidget(QWidget* child, const QString& value) {
    if (auto* line = qobject_cast<QLineEdit*>(child)) {
        line->setText(value);
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(child)) {
        plain->selectAll();
        plain->insertPlainText(value);
    } else if (auto* rich = qobject_cast<QTextEdit*>(child)) {
        rich->selectAll();
        rich->insertPlainText(value);
    } else if (auto* spin = qobject_cast<QSpinBox*>(child)) {
        spin->setValue(value.toInt());
    } else if (auto* combo = qobject_cast<QComboBox*>(child)) {
        const int index = combo->findText(value);
        if (index < 0) return false;
        combo->setCurrentIndex(index);
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(child)) {
        date->setDateTime(QDateTime::fromString(value, Qt::ISODate));
    } else if (auto* check = qobject_cast<QAbstractButton*>(child); check && check->isCheckable()) {
        check->setChecked(value == "1");
    } else {
        return false;
    }
    return true;
}

QAbstractButton* FindButton(QWidget* modal, const QString& button) {
    const auto buttons = modal->findChildren<QAbstractButton*>();
    for (QAbstractButton* candidate : buttons) {
        const QString text = candidate->text();
        if (text == button || QString(text).remove('&') == button || candidate->objectName() == button) {
            return candidate;
        }
    }
    return nullptr;
}

}  // namespace

ModalAnswerer::Answer& ModalAnswerer::Answer::Fill(const QString& childName, const QString& value) {
    steps_.push_back([childName, value](QWidget* modal, std::map<QString, int>& fills) {
        const auto children = modal->findChildren<QWidget*>(childName);
        const int index = fills[childName]++;
        if (index >= children.size()) {
            ADD_FAILURE() << Describe(modal).toStdString() << " has no child #" << index << " named \""
                          << childName.toStdString() << "\"";
        } else if (!FillWidget(children[index], value)) {
            ADD_FAILURE() << "cannot fill \"" << childName.toStdString() << "\" with \"" << value.toStdString() << "\"";
        }
    });
    return *this;
}

ModalAnswerer::Answer& ModalAnswerer::Answer::Press(const QString& button) {
    steps_.push_back([button](QWidget* modal, std::map<QString, int>&) {
        if (QAbstractButton* found = FindButton(modal, button)) {
            found->click();
            return;
        }
        ADD_FAILURE() << Describe(modal).toStdString() << " has no button \"" << button.toStdString() << "\"";
    });
    return *this;
}

ModalAnswerer::Answer& ModalAnswerer::Answer::Press(QMessageBox::StandardButton button) {
    steps_.push_back([button](QWidget* modal, std::map<QString, int>&) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QAbstractButton* found = box ? box->button(button) : nullptr;
        if (found == nullptr) {
            ADD_FAILURE() << Describe(modal).toStdString() << " is no message box with the button " << button;
            return;
        }
        found->click();
    });
    return *this;
}

ModalAnswerer::Answer& ModalAnswerer::Answer::Accept() {
    steps_.push_back([](QWidget* modal, std::map<QString, int>&) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->accept();
    });
    return *this;
}

ModalAnswerer::Answer& ModalAnswerer::Answer::Reject() {
    steps_.push_back([](QWidget* modal, std::map<QString, int>&) {
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    return *this;
}

ModalAnswerer::Answer& ModalAnswerer::Answer::Do(std::function<void(QWidget* modal)> step) {
    steps_.push_back([step](QWidget* modal, std::map<QString, int>&) { step(modal); });
    return *this;
}

void ModalAnswerer::Answer::Apply(QWidget* modal) const {
    QPointer<QWidget> alive(modal);
    std::map<QString, int> fills;
    for (const Step& step : steps_) {
        if (alive.isNull()) return;  // a step closed and deleted it
        step(alive, fills);
    }
}

ModalAnswerer::ModalAnswerer() { qApp->installEventFilter(this); }

ModalAnswerer::~ModalAnswerer() {
    qApp->removeEventFilter(this);
    if (!answers_.empty()) ADD_FAILURE() << answers_.size() << " answer(s) for modal widgets never used";
}

ModalAnswerer::Answer& ModalAnswerer::Next() {
    answers_.emplace_back();
    return answers_.back();
}

bool ModalAnswerer::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->isWindow() && widget->isModal()) RequestCheck();
    }
    return false;
}

// Runs once the event loop of the widget's exec() is running.
void ModalAnswerer::RequestCheck() {
    if (checkPending_) return;
    checkPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { Check(); }, Qt::QueuedConnection);
}

void ModalAnswerer::Check() {
    checkPending_ = false;
    QPointer<QWidget> modal = QApplication::activeModalWidget();
    if (modal.isNull() || !modal->isVisible()) return;
    if (std::find(answering_.begin(), answering_.end(), modal) != answering_.end()) return;

    Record record{modal->metaObject()->className(), modal->objectName(), modal->windowTitle(), QString(), true};
    // As it reads: without the zero width spaces where a long run may wrap.
    if (auto* box = qobject_cast<QMessageBox*>(modal)) record.text = QString(box->text()).remove(QChar(0x200B));
    record.expected = !answers_.empty();
    records_.push_back(record);
    if (!record.expected) {
        Refuse(modal);
        return;
    }
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    answering_.push_back(modal);
    answer.Apply(modal);
    answering_.pop_back();
    // Still on top after its answer: it takes the next one.
    if (!modal.isNull() && modal == QApplication::activeModalWidget() && modal->isVisible()) RequestCheck();
}

void ModalAnswerer::Refuse(QWidget* modal) {
    ADD_FAILURE() << "no answer left for the modal widget " << Describe(modal).toStdString();
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        dialog->reject();
    } else {
        modal->close();
    }
}

}  // namespace viewertest
