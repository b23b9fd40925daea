/*
 * Builds the report form in code and leaves its actions to derived classes. The constructor
 * creates the widgets from top to bottom in a grid of four columns, has languageChange() give them
 * their texts, then sizes the window and connects the buttons. The clicks reach virtual slots,
 * which here only log a warning. The dialog is the parent of the widgets and deletes them with
 * itself.
 */
#include "report/ReportCreatorUI.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpacerItem>
#include <QtGlobal>

#include "viewerlib/UniParamUI.h"

ReportCreatorUI::ReportCreatorUI(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(name ? name : "ReportCreatorUI");
    setModal(modal);
    ReportCreatorUILayout = new QGridLayout(this);
    ReportCreatorUILayout->setObjectName("ReportCreatorUILayout");
    ReportCreatorUILayout->setContentsMargins(11, 11, 11, 11);
    ReportCreatorUILayout->setSpacing(6);

    pList = new UniParamUI(this, "pList");
    ReportCreatorUILayout->addWidget(pList, 0, 0, 1, 4);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName("progressBar");
    progressBar->setValue(0);
    progressBar->setAlignment(Qt::AlignCenter);
    ReportCreatorUILayout->addWidget(progressBar, 1, 0, 1, 4);

    // Made without a parent: addLayout() below hands it to the grid, which then owns it.
    layout2 = new QHBoxLayout();
    layout2->setObjectName("layout2");
    layout2->setContentsMargins(0, 0, 0, 0);
    layout2->setSpacing(6);
    textLabel5 = new QLabel(this);
    textLabel5->setObjectName("textLabel5");
    layout2->addWidget(textLabel5);
    fName = new QLineEdit(this);
    fName->setObjectName("fName");
    layout2->addWidget(fName);
    textLabel5->setBuddy(fName);
    ybBrowse = new QPushButton(this);
    ybBrowse->setObjectName("ybBrowse");
    layout2->addWidget(ybBrowse);
    ReportCreatorUILayout->addLayout(layout2, 2, 0, 1, 4);

    // This spacer and its twin in column 3 take the spare width equally, which keeps Export and
    // Close together in the middle.
    ReportCreatorUILayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 0);
    ybExport = new QPushButton(this);
    ybExport->setObjectName("ybExport");
    ReportCreatorUILayout->addWidget(ybExport, 3, 1);
    ybClose = new QPushButton(this);
    ybClose->setObjectName("ybClose");
    ReportCreatorUILayout->addWidget(ybClose, 3, 2);
    ReportCreatorUILayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 3);

    // Needs every widget to exist already, and comes before resize() because the texts count in
    // the minimum size. Called from a constructor, it runs this class's version, not an override.
    languageChange();
    // The larger value wins in each direction: a hint of 600 by 200 gives 600 by 318.
    resize(QSize(553, 318).expandedTo(minimumSizeHint()));

    // The slots are virtual, so a click runs the derived class's override although the base method
    // is named here.
    connect(ybBrowse, &QPushButton::clicked, this, &ReportCreatorUI::onBrowse);
    connect(ybExport, &QPushButton::clicked, this, &ReportCreatorUI::onExport);
    connect(ybClose, &QPushButton::clicked, this, &ReportCreatorUI::onClose);
}

void ReportCreatorUI::languageChange() {
    setWindowTitle(tr("Report Creator"));
    textLabel5->setText(tr("File Name:"));
    fName->setAccessibleName(tr("File Name"));
    pList->setAccessibleName(tr("Report settings"));
    progressBar->setAccessibleName(tr("Progress"));
    // On each button the text goes first, because setText() replaces the shortcut with the one
    // from its ampersand.
    ybBrowse->setText(tr("&Browse..."));
    ybBrowse->setShortcut(QKeySequence(tr("Alt+B")));
    ybExport->setText(tr("&Export"));
    ybExport->setShortcut(QKeySequence(tr("Alt+E")));
    ybClose->setText(tr("&Close"));
    ybClose->setShortcut(QKeySequence(tr("Alt+C")));
}

void ReportCreatorUI::onBrowse() { qWarning("ReportCreatorUI::onBrowse(): Not implemented yet"); }

void ReportCreatorUI::onExport() { qWarning("ReportCreatorUI::onExport(): Not implemented yet"); }

void ReportCreatorUI::onClose() { qWarning("ReportCreatorUI::onClose(): Not implemented yet"); }
