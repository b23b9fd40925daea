/*
 * Builds the form on which a user chooses a directory, a filter and a date limit, above a list of
 * configuration parameters. The constructor creates the widgets and layouts first, then sets the
 * texts through languageChange, sizes the window, and connects the buttons last. The form holds no
 * data of its own: a derived class such as FileGroupDlg reads and fills the public widgets and
 * overrides the slots that the buttons call.
 */
#include "dialogs/FileGroupUI.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtGlobal>

#include "dialogs/FormWidgets.h"
#include "viewerlib/UniParamUI.h"

namespace {

// The settings file keeps the days as 32-bit times, which end in January 2038.
const QDate kFirstDay(1970, 1, 2);
// Both limits leave room for time zones, as days are stored as their local midnight. The 32-bit
// range ends early on 19 January 2038 UTC, so midnight of the 18th fits everywhere; midnight of 2
// January 1970 is above zero even 14 hours ahead of UTC, and so is not taken for an unset time.
const QDate kLastDay(2038, 1, 18);

QLineEdit* MakeLine(QWidget* parent, const char* name, int length) {
    auto* line = new QLineEdit(parent);
    line->setObjectName(name);
    // The limit also applies to text set from code, not just to typing.
    line->setMaxLength(length);
    return line;
}

QDateEdit* MakeDate(QWidget* parent, const char* name) {
    auto* date = new QDateEdit(parent);
    date->setObjectName(name);
    date->setDisplayFormat("dd-MM-yyyy");
    date->setDateRange(kFirstDay, kLastDay);
    return date;
}

}  // namespace

// The order matters: buildSelection adds to FileGroupUILayout, and languageChange and setTabOrder
// use widgets from every part of the form.
FileGroupUI::FileGroupUI(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(name ? name : "FileGroupUI");
    setModal(modal);
    setMinimumSize(441, 364);
    FileGroupUILayout = new QGridLayout(this);
    FileGroupUILayout->setObjectName("FileGroupUILayout");
    buildSelection();

    groupBox3 = new QGroupBox(this);
    groupBox3->setObjectName("groupBox3");
    auto* inside = new QVBoxLayout(groupBox3);
    pList = new UniParamUI(groupBox3, "pList");
    inside->addWidget(pList);
    FileGroupUILayout->addWidget(groupBox3, 1, 0, 1, 4);

    okBtn = MakeButton(this, "okBtn");
    cancelBtn = MakeButton(this, "cancelBtn");
    // Equal expanding spacers in the outer columns, 0 and 3, keep the two buttons centred when the
    // window grows.
    FileGroupUILayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 0);
    FileGroupUILayout->addWidget(okBtn, 2, 1);
    FileGroupUILayout->addWidget(cancelBtn, 2, 2);
    FileGroupUILayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 3);

    // Texts come before the resize, because minimumSizeHint depends on them.
    languageChange();
    resize(QSize(441, 364).expandedTo(minimumSizeHint()));
    // onBrowse and accept are virtual, so these connections reach the overrides of a derived class
    // although they name the base.
    connect(browseBtn, &QPushButton::clicked, this, &FileGroupUI::onBrowse);
    connect(okBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder();
}

void FileGroupUI::buildSelection() {
    groupBox2 = new QGroupBox(this);
    groupBox2->setObjectName("groupBox2");
    auto* grid = new QGridLayout(groupBox2);
    textLabel1 = MakeLabel(groupBox2, "textLabel1");
    directory = MakeLine(groupBox2, "directory", 254);
    browseBtn = MakeButton(groupBox2, "browseBtn");
    textLabel2 = MakeLabel(groupBox2, "textLabel2");
    filter = MakeLine(groupBox2, "filter", 200);
    grid->addWidget(textLabel1, 0, 0);
    grid->addWidget(directory, 0, 1);
    grid->addWidget(browseBtn, 0, 2);
    grid->addWidget(textLabel2, 1, 0);
    grid->addWidget(filter, 1, 1, 1, 2);
    buildDateGroup(grid);
    FileGroupUILayout->addWidget(groupBox2, 0, 0, 1, 4);
}

// The group is checkable, so unchecking its title disables everything inside and stands for no
// date limit. The radio buttons share dateGroup as parent, which makes them exclude each other
// without a button group.
void FileGroupUI::buildDateGroup(QGridLayout* grid) {
    dateGroup = new QGroupBox(groupBox2);
    dateGroup->setObjectName("dateGroup");
    dateGroup->setCheckable(true);
    dateGroup->setChecked(true);
    auto* dates = new QGridLayout(dateGroup);
    daysEnabled = new QRadioButton(dateGroup);
    daysEnabled->setObjectName("daysEnabled");
    daysEnabled->setChecked(true);
    days = new QSpinBox(dateGroup);
    days->setObjectName("days");
    // The lower limit of 1 keeps the value apart from 0 and -1, which FileGroupDlg treats as no
    // limit.
    days->setRange(1, 9999);
    textLabel4 = MakeLabel(dateGroup, "textLabel4");
    betweenEnabled = new QRadioButton(dateGroup);
    betweenEnabled->setObjectName("betweenEnabled");
    dateFrom = MakeDate(dateGroup, "dateFrom");
    textLabel5 = MakeLabel(dateGroup, "textLabel5");
    dateTo = MakeDate(dateGroup, "dateTo");
    dates->addWidget(daysEnabled, 0, 0);
    dates->addWidget(days, 0, 1);
    dates->addWidget(textLabel4, 0, 2, 1, 2);
    dates->addWidget(betweenEnabled, 1, 0);
    dates->addWidget(dateFrom, 1, 1);
    dates->addWidget(textLabel5, 1, 2);
    dates->addWidget(dateTo, 1, 3);
    grid->addWidget(dateGroup, 2, 0, 1, 3);
}

void FileGroupUI::setTabOrder() {
    QWidget* order[] = {directory, browseBtn, filter, daysEnabled, days, betweenEnabled, dateFrom, dateTo, okBtn,
                        cancelBtn};
    // Links each widget to the one before it, so ten widgets make nine pairs. The QWidget:: prefix
    // is needed because this class's own setTabOrder hides the inherited one.
    for (size_t i = 1; i < sizeof order / sizeof order[0]; ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void FileGroupUI::languageChange() {
    setWindowTitle(tr("Choose Files"));
    groupBox2->setTitle(tr("File Group Selection"));
    textLabel1->setText(tr("Directory"));
    directory->setAccessibleName(tr("Directory"));
    browseBtn->setText(tr("&Browse"));
    // Must follow setText, which resets the shortcut to the one marked by & in the text. The same
    // holds for the OK and Cancel buttons below.
    browseBtn->setShortcut(QKeySequence(tr("Alt+B")));
    textLabel2->setText(tr("Filter"));
    filter->setAccessibleName(tr("Filter"));
    dateGroup->setTitle(tr("Date Selection"));
    // Named apart: a box inside another box is otherwise read by the outer box's title.
    dateGroup->setAccessibleName(tr("Date Selection"));
    daysEnabled->setText(tr("Not Older Than"));
    days->setAccessibleName(tr("Not Older Than"));
    textLabel4->setText(tr("day(s)"));
    betweenEnabled->setText(tr("Date Between"));
    dateFrom->setAccessibleName(tr("Date Between"));
    textLabel5->setText(tr("and"));
    dateTo->setAccessibleName(tr("and"));
    groupBox3->setTitle(tr("Configuration"));
    pList->setAccessibleName(tr("Configuration"));
    okBtn->setText(tr("&OK"));
    okBtn->setShortcut(QKeySequence(tr("Alt+O")));
    cancelBtn->setText(tr("&Cancel"));
    cancelBtn->setShortcut(QKeySequence(tr("Alt+C")));
}

// Runs only when a derived class does not override the slot; FileGroupDlg does.
void FileGroupUI::onBrowse() { qWarning("FileGroupUI::onBrowse(): Not implemented yet"); }
