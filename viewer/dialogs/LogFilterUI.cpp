/*
 * Builds the form for editing a log filter: criteria with a tick box each, two checkable groups
 * for source and event class, and a row for saved filters. The build functions share one grid and
 * must all run before the texts, tab order and connections are set. Tick boxes enable their fields
 * through signals, so code that fills the form need only set the boxes. The actions are virtual
 * slots with placeholder bodies here, which LogFilterDlg overrides.
 */
#include "dialogs/LogFilterUI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtGlobal>

#include "app/TELApp.h"
#include "dialogs/FormWidgets.h"

namespace {

// The pictures of the event classes, in category order.
constexpr const char* kClassPictures[] = {"iconnection.bmp", "isession.bmp",       "iaction.bmp",
                                          "isecurity.bmp",   "iconfiguration.bmp", "igateway.bmp"};

QCheckBox* MakeCheckBox(QWidget* parent, const char* name) {
    auto* box = new QCheckBox(parent);
    box->setObjectName(name);
    return box;
}

// Starts disabled to agree with its unticked box: toggled is emitted on a change only, so the
// first state has to be set by hand. MakeDisabledDate does the same.
QLineEdit* MakeDisabledLine(QWidget* parent, const char* name) {
    auto* line = new QLineEdit(parent);
    line->setObjectName(name);
    line->setEnabled(false);
    return line;
}

QDateEdit* MakeDisabledDate(QWidget* parent, const char* name) {
    auto* date = new QDateEdit(parent);
    date->setObjectName(name);
    date->setDisplayFormat("dd-MM-yyyy");
    date->setEnabled(false);
    return date;
}

// The height that shows every row of the list without scrolling.
int AllRowsHeight(const QListWidget* list) {
    int rows = 0;
    // Spacing is counted above and below each row. Six rows of 18 pixels with spacing 0 and a
    // frame of 1 give 6 * 18 + 2 = 110.
    for (int row = 0; row < list->count(); ++row) rows += list->sizeHintForRow(row) + 2 * list->spacing();
    return rows + 2 * list->frameWidth();
}

}  // namespace

LogFilterUI::LogFilterUI(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(name ? name : "LogFilterUI");
    setModal(modal);
    setMinimumSize(466, 464);
    // Loaded before buildClassGroup, which turns them into the icons of the list rows.
    for (int i = 0; i < kClassCount; ++i) classIcons[i] = QPixmap(TELApp::resourcePath() + kClassPictures[i]);

    LogFilterUILayout = new QGridLayout(this);
    LogFilterUILayout->setObjectName("LogFilterUILayout");
    groupBox5 = new QGroupBox(this);
    groupBox5->setObjectName("groupBox5");
    auto* grid = new QGridLayout(groupBox5);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    // The four parts divide the grid by fixed rows: criteria take 0 to 5, the source and class
    // groups share 6 and 7 side by side, and the saved filters take 8. Adding a criterion means
    // moving the parts below it.
    buildCriteria(grid);
    buildSourceGroup(grid);
    buildClassGroup(grid);
    buildSavedFilters(grid);
    LogFilterUILayout->addWidget(groupBox5, 0, 0, 1, 4);

    okBtn = MakeButton(this, "okBtn");
    okBtn->setDefault(true);
    cancelBtn = MakeButton(this, "cancelBtn");
    LogFilterUILayout->addItem(Stretch(), 1, 0);
    LogFilterUILayout->addWidget(okBtn, 1, 1);
    LogFilterUILayout->addWidget(cancelBtn, 1, 2);
    LogFilterUILayout->addItem(Stretch(), 1, 3);

    // Uses widgets from all four parts, so it cannot run earlier.
    languageChange();
    // Known once the rows have their texts.
    eventsList->setMinimumHeight(AllRowsHeight(eventsList));
    // Comes after the texts and the list height, both of which count in the size hint.
    resize(QSize(466, 464).expandedTo(minimumSizeHint()));
    // Connected before a derived constructor runs, so the boxes it ticks while loading a filter
    // already enable their fields.
    connectWidgets();
    setTabOrder();
}

void LogFilterUI::buildCriteria(QGridLayout* grid) {
    hostNameEnabled = MakeCheckBox(groupBox5, "hostNameEnabled");
    hostName = MakeDisabledLine(groupBox5, "hostName");
    guestNameEnabled = MakeCheckBox(groupBox5, "guestNameEnabled");
    guestName = MakeDisabledLine(groupBox5, "guestName");
    descriptionEnabled = MakeCheckBox(groupBox5, "descriptionEnabled");
    description = MakeDisabledLine(groupBox5, "description");
    eventsAddedBeforeEnabled = MakeCheckBox(groupBox5, "eventsAddedBeforeEnabled");
    eventsAddedBefore = MakeDisabledDate(groupBox5, "eventsAddedBefore");
    eventsAddedAfterEnabled = MakeCheckBox(groupBox5, "eventsAddedAfterEnabled");
    eventsAddedAfter = MakeDisabledDate(groupBox5, "eventsAddedAfter");
    notOlderThanEnabled = MakeCheckBox(groupBox5, "notOlderThanEnabled");
    notOlderThan = new QSpinBox(groupBox5);
    notOlderThan->setObjectName("notOlderThan");
    // Starting at 1 keeps every entry a real limit, as LogFilterDlg treats only values above 0 as
    // one.
    notOlderThan->setRange(1, 9999);
    notOlderThan->setEnabled(false);
    textLabel1 = new QLabel(groupBox5);
    textLabel1->setObjectName("textLabel1");

    // Five criteria have the same shape, with the box in column 0 and the field across the other
    // three. The day limit is placed apart because its unit label needs column 3.
    QWidget* rows[][2] = {{hostNameEnabled, hostName},
                          {guestNameEnabled, guestName},
                          {descriptionEnabled, description},
                          {eventsAddedBeforeEnabled, eventsAddedBefore},
                          {eventsAddedAfterEnabled, eventsAddedAfter}};
    for (int row = 0; row < 5; ++row) {
        grid->addWidget(rows[row][0], row, 0);
        grid->addWidget(rows[row][1], row, 1, 1, 3);
    }
    grid->addWidget(notOlderThanEnabled, 5, 0);
    grid->addWidget(notOlderThan, 5, 1, 1, 2);
    grid->addWidget(textLabel1, 5, 3);
}

// With the group unchecked its boxes are disabled and the source is not part of the filter.
void LogFilterUI::buildSourceGroup(QGridLayout* grid) {
    sourceGroup = new QGroupBox(groupBox5);
    sourceGroup->setObjectName("sourceGroup");
    sourceGroup->setCheckable(true);
    // Must follow setCheckable, which turns the check mark on.
    sourceGroup->setChecked(false);
    // Also after setCheckable, which gives the group a focus policy of its own that this one
    // replaces.
    sourceGroup->setFocusPolicy(Qt::NoFocus);
    auto* column = new QVBoxLayout(sourceGroup);
    lsTavo = MakeCheckBox(sourceGroup, "lsTavo");
    lsTavoHost = MakeCheckBox(sourceGroup, "lsTavoHost");
    lsTavoGuest = MakeCheckBox(sourceGroup, "lsTavoGuest");
    column->addWidget(lsTavo);
    column->addWidget(lsTavoHost);
    column->addWidget(lsTavoGuest);
    column->addStretch();
    grid->addWidget(sourceGroup, 6, 0, 2, 2);
}

// Holds the event classes, of which several can be chosen. The group starts unchecked, meaning no
// choice by class.
void LogFilterUI::buildClassGroup(QGridLayout* grid) {
    buttonGroup1 = new QGroupBox(groupBox5);
    buttonGroup1->setObjectName("buttonGroup1");
    buttonGroup1->setCheckable(true);
    buttonGroup1->setChecked(false);
    buttonGroup1->setFocusPolicy(Qt::NoFocus);
    auto* column = new QVBoxLayout(buttonGroup1);
    eventsList = new QListWidget(buttonGroup1);
    eventsList->setObjectName("eventsList");
    // Each click switches one row on or off and leaves the others alone, so no modifier key is
    // needed to combine classes.
    eventsList->setSelectionMode(QAbstractItemView::MultiSelection);
    // The row number is the event category, which LogFilterDlg relies on in both directions, so
    // the order must not change. Each item adds itself to the list, which then owns it; its text
    // follows in languageChange.
    for (int i = 0; i < kClassCount; ++i) new QListWidgetItem(QIcon(classIcons[i]), QString(), eventsList);
    column->addWidget(eventsList);
    grid->addWidget(buttonGroup1, 6, 2, 2, 2);
}

void LogFilterUI::buildSavedFilters(QGridLayout* grid) {
    groupBox3 = new QGroupBox(groupBox5);
    groupBox3->setObjectName("groupBox3");
    auto* row = new QHBoxLayout(groupBox3);
    filterCombo = new QComboBox(groupBox3);
    filterCombo->setObjectName("filterCombo");
    // Not editable, so the current text is a listed name, or empty when the list is, and can serve
    // as the key for saving and deleting.
    filterCombo->setEditable(false);
    filterCombo->setMinimumWidth(120);
    saveBtn = MakeButton(groupBox3, "saveBtn");
    deleteBtn = MakeButton(groupBox3, "deleteBtn");
    setDefaultBtn = MakeButton(groupBox3, "setDefaultBtn");
    // This stretch and the one at the end of the row share the spare width and keep the widgets
    // centred.
    row->addItem(Stretch());
    row->addWidget(filterCombo);
    row->addWidget(saveBtn);
    row->addWidget(deleteBtn);
    row->addWidget(setDefaultBtn);
    row->addItem(Stretch());
    grid->addWidget(groupBox3, 8, 0, 1, 4);
}

// The slots are virtual, so naming them through this class still reaches the overrides. saveBtn
// has no connection here, since LogFilterDlg gives it a menu.
void LogFilterUI::connectWidgets() {
    connect(buttonGroup1, &QGroupBox::toggled, eventsList, &QWidget::setEnabled);
    connect(descriptionEnabled, &QCheckBox::toggled, description, &QWidget::setEnabled);
    connect(guestNameEnabled, &QCheckBox::toggled, guestName, &QWidget::setEnabled);
    connect(eventsAddedAfterEnabled, &QCheckBox::toggled, eventsAddedAfter, &QWidget::setEnabled);
    connect(eventsAddedBeforeEnabled, &QCheckBox::toggled, eventsAddedBefore, &QWidget::setEnabled);
    connect(hostNameEnabled, &QCheckBox::toggled, hostName, &QWidget::setEnabled);
    connect(notOlderThanEnabled, &QCheckBox::toggled, notOlderThan, &QWidget::setEnabled);
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(okBtn, &QPushButton::clicked, this, &LogFilterUI::onOK);
    // textActivated is emitted when the user picks an entry, not when code fills the list or
    // selects in it, so refilling does not overwrite the fields.
    connect(filterCombo, &QComboBox::textActivated, this, &LogFilterUI::onFilterChanged);
    connect(deleteBtn, &QPushButton::clicked, this, &LogFilterUI::onDeleteFilter);
    connect(setDefaultBtn, &QPushButton::clicked, this, &LogFilterUI::onSetAsDefaultFilter);
}

void LogFilterUI::setTabOrder() {
    QWidget* order[] = {hostNameEnabled, hostName, guestNameEnabled, guestName, descriptionEnabled, description,
                        eventsAddedBeforeEnabled, eventsAddedBefore, eventsAddedAfterEnabled, eventsAddedAfter,
                        notOlderThanEnabled, notOlderThan, sourceGroup, lsTavo, lsTavoHost, lsTavoGuest,
                        buttonGroup1, eventsList, filterCombo, saveBtn, deleteBtn, setDefaultBtn, okBtn, cancelBtn};
    // The order is built pair by pair from the front. QWidget:: is needed because the member
    // function of the same name hides the inherited one.
    for (size_t i = 1; i < sizeof order / sizeof order[0]; ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

// The only place where the form's texts are set; layout and signals do not depend on them, but the
// list height and window size do.
void LogFilterUI::languageChange() {
    setWindowTitle(tr("Sorvi Filter"));
    groupBox5->setTitle(tr("Filter Parameters"));
    hostNameEnabled->setText(tr("Source"));
    guestNameEnabled->setText(tr("Partner"));
    descriptionEnabled->setText(tr("Event"));
    eventsAddedBeforeEnabled->setText(tr("Events Added Before"));
    eventsAddedAfterEnabled->setText(tr("Events Added After"));
    notOlderThanEnabled->setText(tr("Not Older Than"));
    textLabel1->setText(tr("days"));
    hostName->setAccessibleName(tr("Source"));
    guestName->setAccessibleName(tr("Partner"));
    description->setAccessibleName(tr("Event"));
    eventsAddedBefore->setAccessibleName(tr("Events Added Before"));
    eventsAddedAfter->setAccessibleName(tr("Events Added After"));
    notOlderThan->setAccessibleName(tr("Not Older Than"));
    sourceGroup->setTitle(tr("Log Source"));
    // Named apart: a box inside another box is otherwise read by the outer box's title.
    sourceGroup->setAccessibleName(tr("Log Source"));
    lsTavo->setText(tr("Tavo"));
    lsTavoHost->setText(tr("Tavo Host"));
    lsTavoGuest->setText(tr("Tavo Guest"));
    buttonGroup1->setTitle(tr("Class"));
    buttonGroup1->setAccessibleName(tr("Class"));
    eventsList->setAccessibleName(tr("Class"));
    // In the same order as kClassPictures: row 3, for example, pairs "Security" with
    // isecurity.bmp. A new class needs an entry in both arrays and a larger kClassCount.
    const QString classes[kClassCount] = {tr("Connection"),    tr("Session"), tr("Action"), tr("Security"),
                                          tr("Configuration"), tr("Gateway")};
    for (int i = 0; i < kClassCount; ++i) eventsList->item(i)->setText(classes[i]);
    groupBox3->setTitle(tr("Saved Filters"));
    groupBox3->setAccessibleName(tr("Saved Filters"));
    filterCombo->setAccessibleName(tr("Saved Filters"));
    saveBtn->setText(tr("&Save"));
    // setText has just replaced the shortcut with the one marked by &, so the translated one has
    // to be set afterwards, here and for the buttons below.
    saveBtn->setShortcut(QKeySequence(tr("Alt+S")));
    deleteBtn->setText(tr("&Delete"));
    deleteBtn->setShortcut(QKeySequence(tr("Alt+D")));
    setDefaultBtn->setText(tr("Set &As Default"));
    setDefaultBtn->setShortcut(QKeySequence(tr("Alt+A")));
    okBtn->setText(tr("&OK"));
    okBtn->setShortcut(QKeySequence(tr("Alt+O")));
    cancelBtn->setText(tr("&Cancel"));
    cancelBtn->setShortcut(QKeySequence(tr("Alt+C")));
}

// This and the slots below only log a warning, and run when a derived class leaves them as they
// are.
void LogFilterUI::onOK() { qWarning("LogFilterUI::onOK(): Not implemented yet"); }

void LogFilterUI::onFilterChanged() { qWarning("LogFilterUI::onFilterChanged(): Not implemented yet"); }

void LogFilterUI::onSaveFilter() { qWarning("LogFilterUI::onSaveFilter(): Not implemented yet"); }

void LogFilterUI::onDeleteFilter() { qWarning("LogFilterUI::onDeleteFilter(): Not implemented yet"); }

void LogFilterUI::onSetAsDefaultFilter() { qWarning("LogFilterUI::onSetAsDefaultFilter(): Not implemented yet"); }
