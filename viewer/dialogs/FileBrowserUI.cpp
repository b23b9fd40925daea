/*
 * Lets the user type a file name or pick one with a file chooser, and accepts it only when it is
 * not empty. Both ways end in the fileName field, which the caller fills before exec and reads
 * after it. Browsing only fills that field; the dialog closes through OK or Cancel.
 */
#include "dialogs/FileBrowserUI.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

#include "dialogs/DialogText.h"

FileBrowserUI::FileBrowserUI(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(name ? name : "FileBrowserUI");
    setModal(modal);
    setMinimumSize(468, 82);
    FileBrowserUILayout = new QGridLayout(this);
    FileBrowserUILayout->setObjectName("FileBrowserUILayout");
    FileBrowserUILayout->setContentsMargins(11, 11, 11, 11);
    FileBrowserUILayout->setSpacing(6);

    fileName = new QLineEdit(this);
    fileName->setObjectName("fileName");
    broweBtn = new QPushButton(this);
    broweBtn->setObjectName("broweBtn");
    okBtn = new QPushButton(this);
    okBtn->setObjectName("okBtn");
    okBtn->setDefault(true);
    cancelBtn = new QPushButton(this);
    cancelBtn->setObjectName("cancelBtn");
    FileBrowserUILayout->addWidget(fileName, 0, 0, 1, 4);
    FileBrowserUILayout->addWidget(broweBtn, 0, 4);
    // This spacer and the one at the end of the row share the spare width, which keeps OK and
    // Cancel away from the edges.
    FileBrowserUILayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    FileBrowserUILayout->addWidget(okBtn, 1, 1);
    FileBrowserUILayout->addWidget(cancelBtn, 1, 2);
    FileBrowserUILayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 3, 1, 2);

    languageChange();
    // Sized after the texts are set, because the minimum size hint depends on them.
    resize(QSize(468, 82).expandedTo(minimumSizeHint()));
    connect(broweBtn, &QPushButton::clicked, this, &FileBrowserUI::onBrowse);
    connect(okBtn, &QPushButton::clicked, this, &FileBrowserUI::onOK);
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(fileName, broweBtn);
    setTabOrder(broweBtn, okBtn);
    setTabOrder(okBtn, cancelBtn);
}

void FileBrowserUI::languageChange() {
    setWindowTitle(tr("Select File"));
    fileName->setAccessibleName(tr("File Name"));
    broweBtn->setText(tr("&Browse...."));
    // Set after the text, since setText replaces the button's shortcut.
    broweBtn->setShortcut(QKeySequence(tr("Alt+B")));
    okBtn->setText(tr("&OK"));
    okBtn->setShortcut(QKeySequence(tr("Alt+O")));
    cancelBtn->setText(tr("&Cancel"));
    cancelBtn->setShortcut(QKeySequence(tr("Alt+C")));
}

// The chooser's caption, filter and the warning are not translated.
void FileBrowserUI::onBrowse() {
    QFileDialog chooser(this, "Select file", fileName->text(), "*");
    chooser.setObjectName("open file dialog");
    // The chooser accepts only a file that exists; a typed name is not checked for that.
    chooser.setFileMode(QFileDialog::ExistingFile);
    if (chooser.exec() != QDialog::Accepted) return;
    // value(0) gives an empty string for an empty list, and the typed name then stays.
    const QString chosen = chooser.selectedFiles().value(0);
    if (!chosen.isEmpty()) fileName->setText(chosen);
}

// Stands between the button and accept, so an empty name keeps the dialog open after the warning.
void FileBrowserUI::onOK() {
    if (fileName->text().isEmpty()) {
        dialogtext::ShowMessage(QMessageBox::Warning, this, "WARNING", "File name must not be empty", "OK");
        return;
    }
    accept();
}
