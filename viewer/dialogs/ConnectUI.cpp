/*
 * Builds the form's widgets, lays them out in one grid, gives them their texts and connects their
 * signals to virtual slots. The constructor runs these steps in a fixed order: the groups create
 * the widgets that the later steps use, the texts come before the sizing, and the connections come
 * last but for the tab order. The slots here only log a warning; a subclass such as ConnectDlg
 * overrides those it needs, and the connections then reach its versions. Loading and saving
 * sessions is left to that subclass.
 */
#include "dialogs/ConnectUI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtGlobal>

#include "dialogs/FormWidgets.h"

namespace {

// The ODBC user and password fields hold at most this many characters.
constexpr int kOdbcFieldLength = 32;

}  // namespace

// A null name falls back to "ConnectUI"; ConnectDlg passes its own.
ConnectUI::ConnectUI(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags) : QDialog(parent, flags) {
    setObjectName(name ? name : "ConnectUI");
    setModal(modal);
    setMinimumSize(518, 442);
    // The outer layout holds the grid as its first entry, so a widget that a subclass adds, such
    // as ConnectDlg's status bar, lands below the whole form.
    ConnectUILayout = new QVBoxLayout(this);
    ConnectUILayout->setObjectName("ConnectUILayout");
    layout2 = new QGridLayout();
    layout2->setObjectName("layout2");
    ConnectUILayout->addLayout(layout2);

    buildTavoGroup();
    buildSessionGroup();
    okBtn = MakeButton(this, "okBtn");
    // The default button is the one that Enter presses in a dialog.
    okBtn->setDefault(true);
    exitBtn = MakeButton(this, "exitBtn");
    // The grid has four columns: the stretches in 0 and 3 flank OK and Exit in 1 and 2. The source
    // group takes row 0 and the session group row 2, each across all four.
    layout2->addItem(Stretch(), 3, 0);
    layout2->addWidget(okBtn, 3, 1);
    layout2->addWidget(exitBtn, 3, 2);
    layout2->addItem(Stretch(), 3, 3);

    // During construction this virtual call runs ConnectUI's own version, not one from a subclass.
    languageChange();
    // The texts are set by now, so the minimum size hint accounts for them, and longer
    // translations can open the dialog larger than 518 by 442.
    resize(QSize(518, 442).expandedTo(minimumSizeHint()));
    // Connecting waits until the widgets have their first state. Unticking odbcSourceEnabled while
    // building emits toggled, and at that stage the call would reach the warning version of
    // updateStatusBar.
    connectWidgets();
    setTabOrder();
}

// Creates tavoGroup first because the other widgets here, and those of buildOdbcGroup, take it as
// their parent.
void ConnectUI::buildTavoGroup() {
    tavoGroup = new QGroupBox(this);
    tavoGroup->setObjectName("tavoGroup");
    auto* grid = new QGridLayout(tavoGroup);
    grid->setContentsMargins(11, 11, 11, 11);
    grid->setSpacing(6);
    fileList = new QTreeWidget(tavoGroup);
    fileList->setObjectName("fileList");
    fileList->setColumnCount(1);
    fileList->setRootIsDecorated(false);
    // The list covers rows 0 to 5 of columns 0 and 1, next to the buttons in column 2.
    grid->addWidget(fileList, 0, 0, 6, 2);

    addFBtn = MakeButton(tavoGroup, "addFBtn");
    removeFBtn = MakeButton(tavoGroup, "removeFBtn");
    // Remove and Edit work on a selected file, and the list starts without one.
    // ConnectDlg::tavoListChanged enables them when the selection changes.
    removeFBtn->setEnabled(false);
    removeAllBtn = MakeButton(tavoGroup, "removeAllBtn");
    editFBtn = MakeButton(tavoGroup, "editFBtn");
    editFBtn->setEnabled(false);
    tFileGroupBtn = MakeButton(tavoGroup, "tFileGroupBtn");
    QPushButton* column[] = {addFBtn, removeFBtn, removeAllBtn, editFBtn, tFileGroupBtn};
    for (int row = 0; row < 5; ++row) grid->addWidget(column[row], row, 2);
    // The expanding spacer in row 5 takes the spare height, which keeps the five buttons together
    // at the top.
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 5, 2);

    useSysLog = new QCheckBox(tavoGroup);
    useSysLog->setObjectName("useSysLog");
    grid->addWidget(useSysLog, 6, 0);
    buildOdbcGroup(grid);
    layout2->addWidget(tavoGroup, 0, 0, 1, 4);
}

// Adds the ODBC fields to the grid of buildTavoGroup, which has to exist already, as has
// tavoGroup.
void ConnectUI::buildOdbcGroup(QGridLayout* grid) {
    odbcSourceEnabled = new QGroupBox(tavoGroup);
    odbcSourceEnabled->setObjectName("odbcSourceEnabled");
    // The tick box of the group is the switch for the ODBC source: Qt disables the fields inside
    // while it is unticked, but their contents stay.
    odbcSourceEnabled->setCheckable(true);
    odbcSourceEnabled->setChecked(false);
    auto* fields = new QGridLayout(odbcSourceEnabled);
    textLabel1 = MakeLabel(odbcSourceEnabled, "textLabel1");
    odbcUser = new QLineEdit(odbcSourceEnabled);
    odbcUser->setObjectName("odbcUser");
    odbcUser->setMaxLength(kOdbcFieldLength);
    textLabel2 = MakeLabel(odbcSourceEnabled, "textLabel2");
    odbcPass = new QLineEdit(odbcSourceEnabled);
    odbcPass->setObjectName("odbcPass");
    odbcPass->setMaxLength(kOdbcFieldLength);
    // The characters show as masks on screen, while text() still returns the password itself.
    odbcPass->setEchoMode(QLineEdit::Password);
    textLabel3 = MakeLabel(odbcSourceEnabled, "textLabel3");
    odbcSource = new QComboBox(odbcSourceEnabled);
    odbcSource->setObjectName("odbcSource");
    // Only listed names can be current, so ConnectDlg adds a stored source that is missing before
    // it selects it.
    odbcSource->setEditable(false);
    fields->addWidget(textLabel1, 0, 0);
    fields->addWidget(odbcUser, 0, 1);
    fields->addWidget(textLabel2, 1, 0);
    fields->addWidget(odbcPass, 1, 1);
    fields->addWidget(textLabel3, 2, 0);
    fields->addWidget(odbcSource, 2, 1);
    grid->addWidget(odbcSourceEnabled, 7, 0, 1, 2);
}

void ConnectUI::buildSessionGroup() {
    sessionGroup = new QGroupBox(this);
    sessionGroup->setObjectName("sessionGroup");
    auto* row = new QHBoxLayout(sessionGroup);
    sessionList = new QComboBox(sessionGroup);
    sessionList->setObjectName("sessionList");
    sessionList->setEditable(false);
    saveBtn = MakeButton(sessionGroup, "saveBtn");
    deleteBtn = MakeButton(sessionGroup, "deleteBtn");
    setAsDefaultBtn = MakeButton(sessionGroup, "setAsDefaultBtn");
    // The stretch factor of 1 gives the spare width to the list; the buttons keep their natural
    // size.
    row->addWidget(sessionList, 1);
    row->addWidget(saveBtn);
    row->addWidget(deleteBtn);
    row->addWidget(setAsDefaultBtn);
    layout2->addWidget(sessionGroup, 2, 0, 1, 4);
}

// The session list loads a session on a choice only; ConnectDlg connects it.
void ConnectUI::connectWidgets() {
    connect(tavoGroup, &QGroupBox::toggled, this, &ConnectUI::updateStatusBar);
    // Pointers to virtual members are dispatched at the time of the signal, so the overrides in
    // ConnectDlg run although the connections are made here.
    connect(fileList, &QTreeWidget::itemSelectionChanged, this, &ConnectUI::tavoListChanged);
    connect(addFBtn, &QPushButton::clicked, this, &ConnectUI::onAddFile);
    connect(removeFBtn, &QPushButton::clicked, this, &ConnectUI::onRemoveFile);
    connect(removeAllBtn, &QPushButton::clicked, this, &ConnectUI::onTavoRemoveAll);
    connect(editFBtn, &QPushButton::clicked, this, &ConnectUI::onEditFile);
    connect(tFileGroupBtn, &QPushButton::clicked, this, &ConnectUI::onTavoAddGroup);
    connect(useSysLog, &QCheckBox::toggled, this, &ConnectUI::updateStatusBar);
    connect(odbcSourceEnabled, &QGroupBox::toggled, this, &ConnectUI::updateStatusBar);
    connect(deleteBtn, &QPushButton::clicked, this, &ConnectUI::onDeleteSession);
    connect(setAsDefaultBtn, &QPushButton::clicked, this, &ConnectUI::onSetAsDefault);
    // OK and Exit end the dialog with Accepted and Rejected, which ConnectDlg::execSession tells
    // apart.
    connect(okBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(exitBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Chains each widget to the one before it, so the 13 entries make 12 pairs. The order of the array
// is the order of the Tab key, and it visits setAsDefaultBtn before saveBtn although it stands
// last in its row.
void ConnectUI::setTabOrder() {
    QWidget* order[] = {fileList, addFBtn,    removeFBtn,      removeAllBtn, editFBtn,  tFileGroupBtn, useSysLog,
                        sessionList, setAsDefaultBtn, saveBtn, deleteBtn, okBtn, exitBtn};
    // The QWidget:: prefix is needed because this class's own setTabOrder, which takes no
    // arguments, hides the static one.
    for (size_t i = 1; i < sizeof order / sizeof order[0]; ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

// Holds the visible texts in one place and can run again, since it only sets properties. The
// widgets must exist before the first call.
void ConnectUI::languageChange() {
    setWindowTitle(tr("Log Source Configuration"));
    tavoGroup->setTitle(QString());
    fileList->setHeaderLabels({tr("File Name")});
    // The fields and lists carry no text of their own, so the accessible name is what a screen
    // reader can announce.
    fileList->setAccessibleName(tr("File Name"));
    addFBtn->setText(tr("Add"));
    removeFBtn->setText(tr("Remove"));
    removeAllBtn->setText(tr("Remove All"));
    editFBtn->setText(tr("Edit"));
    tFileGroupBtn->setText(tr("Add Group"));
    useSysLog->setText(tr("Read System Journal"));
    odbcSourceEnabled->setTitle(tr("ODBC Log Source"));
    textLabel1->setText(tr("User"));
    odbcUser->setAccessibleName(tr("User"));
    textLabel2->setText(tr("Pass"));
    odbcPass->setAccessibleName(tr("Pass"));
    textLabel3->setText(tr("Source"));
    odbcSource->setAccessibleName(tr("Source"));
    sessionGroup->setTitle(tr("Saved Sessions"));
    sessionList->setAccessibleName(tr("Saved Sessions"));
    saveBtn->setText(tr("&Save"));
    // The shortcut has to follow setText, because Qt replaces a button's shortcut whenever its
    // text is set. This holds for each button below that has one.
    saveBtn->setShortcut(QKeySequence(tr("Alt+S")));
    deleteBtn->setText(tr("Dele&te"));
    deleteBtn->setShortcut(QKeySequence(tr("Alt+T")));
    setAsDefaultBtn->setText(tr("Set As De&fault..."));
    setAsDefaultBtn->setShortcut(QKeySequence(tr("Alt+F")));
    okBtn->setText(tr("&OK"));
    okBtn->setShortcut(QKeySequence(tr("Alt+O")));
    exitBtn->setText(tr("&Exit"));
    exitBtn->setShortcut(QKeySequence(tr("Alt+E")));
}

// Reached only when a subclass leaves the slot as it is; the warning then shows that the button
// has no action.
void ConnectUI::onAddFile() { qWarning("ConnectUI::onAddFile(): Not implemented yet"); }

void ConnectUI::onRemoveFile() { qWarning("ConnectUI::onRemoveFile(): Not implemented yet"); }

void ConnectUI::onEditFile() { qWarning("ConnectUI::onEditFile(): Not implemented yet"); }

void ConnectUI::onAddOHostSource() { qWarning("ConnectUI::onAddOHostSource(): Not implemented yet"); }

// ConnectDlg's version switches the Edit and Remove buttons with the selection.
void ConnectUI::tavoListChanged() { qWarning("ConnectUI::tavoListChanged(): Not implemented yet"); }

void ConnectUI::onRemoveOHostSource() { qWarning("ConnectUI::onRemoveOHostSource(): Not implemented yet"); }

void ConnectUI::onEditOHostSource() { qWarning("ConnectUI::onEditOHostSource(): Not implemented yet"); }

void ConnectUI::oHosListChanged() { qWarning("ConnectUI::oHosListChanged(): Not implemented yet"); }

void ConnectUI::onTavoAddGroup() { qWarning("ConnectUI::onTavoAddGroup(): Not implemented yet"); }

void ConnectUI::onHostAddGroup() { qWarning("ConnectUI::onHostAddGroup(): Not implemented yet"); }

void ConnectUI::onTavoRemoveAll() { qWarning("ConnectUI::onTavoRemoveAll(): Not implemented yet"); }

void ConnectUI::onHostRemoveAll() { qWarning("ConnectUI::onHostRemoveAll(): Not implemented yet"); }

void ConnectUI::onDeleteSession() { qWarning("ConnectUI::onDeleteSession(): Not implemented yet"); }

void ConnectUI::onSetAsDefault() { qWarning("ConnectUI::onSetAsDefault(): Not implemented yet"); }

// No signal is connected to this slot in connectWidgets; ConnectDlg makes that connection and
// overrides the slot to load the session.
void ConnectUI::onSessionListChanged() { qWarning("ConnectUI::onSessionListChanged(): Not implemented yet"); }

// The check boxes call this when they are toggled, and ConnectDlg's version counts the sources
// anew.
void ConnectUI::updateStatusBar() { qWarning("ConnectUI::updateStatusBar(): Not implemented yet"); }
