/*
 * Builds a small modal-capable dialog with one name field and OK and Cancel buttons. It checks
 * nothing itself: the caller runs exec, reads filterName when the result is Accepted, and judges
 * the name, as LogFilterDlg does when saving under a new name.
 */
#include "dialogs/FilterNameUI.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Names are stored in fields of this size.
constexpr int kNameLength = 16;

}  // namespace

FilterNameUI::FilterNameUI(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(name ? name : "FilterNameUI");
    setModal(modal);
    setMinimumSize(409, 92);
    FilterNameUILayout = new QGridLayout(this);
    FilterNameUILayout->setObjectName("FilterNameUILayout");

    groupBox1 = new QGroupBox(this);
    groupBox1->setObjectName("groupBox1");
    auto* inside = new QVBoxLayout(groupBox1);
    filterName = new QLineEdit(groupBox1);
    filterName->setObjectName("filterName");
    filterName->setMaxLength(kNameLength);
    inside->addWidget(filterName);
    FilterNameUILayout->addWidget(groupBox1, 0, 0, 1, 2);

    pushButton6 = new QPushButton(this);
    pushButton6->setObjectName("pushButton6");
    // Makes Enter in the name field accept the dialog.
    pushButton6->setDefault(true);
    pushButton7 = new QPushButton(this);
    pushButton7->setObjectName("pushButton7");
    FilterNameUILayout->addWidget(pushButton6, 1, 0);
    FilterNameUILayout->addWidget(pushButton7, 1, 1);

    // Needs all the widgets, and comes before the resize so that the size hint counts the texts.
    languageChange();
    resize(QSize(409, 92).expandedTo(minimumSizeHint()));
    connect(pushButton6, &QPushButton::clicked, this, &QDialog::accept);
    connect(pushButton7, &QPushButton::clicked, this, &QDialog::reject);
}

void FilterNameUI::languageChange() {
    setWindowTitle(tr("Filter Name"));
    groupBox1->setTitle(tr("Filter Name"));
    filterName->setAccessibleName(tr("Name"));
    pushButton6->setText(tr("&OK"));
    // Set after the text, since setText replaces the shortcut with the one its & marks.
    pushButton6->setShortcut(QKeySequence(tr("Alt+O")));
    pushButton7->setText(tr("&Cancel"));
    pushButton7->setShortcut(QKeySequence(tr("Alt+C")));
}
