/*
 * Builds the settings form in code: the list fills the upper row and the close button stands below
 * it. The constructor creates the widgets, then sets their texts through languageChange(), then
 * sizes the window.
 */
#include "app/TelSettingsUI.h"

#include <QGridLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QtGlobal>

#include "viewerlib/UniParamUI.h"

TelSettingsUI::TelSettingsUI(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    setObjectName(name ? name : "TelSettingsUI");
    setModal(modal);
    TelSettingsUILayout = new QGridLayout(this);
    TelSettingsUILayout->setObjectName("TelSettingsUILayout");
    TelSettingsUILayout->setContentsMargins(11, 11, 11, 11);
    TelSettingsUILayout->setSpacing(6);

    paramList = new UniParamUI(this, "paramList");
    TelSettingsUILayout->addWidget(paramList, 0, 0, 1, 3);

    closeBtn = new QPushButton(this);
    closeBtn->setObjectName("closeBtn");
    TelSettingsUILayout->addWidget(closeBtn, 1, 1);
    // Equal expanding spacers in columns 0 and 2 keep the button centred.
    TelSettingsUILayout->addItem(new QSpacerItem(61, 21, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    TelSettingsUILayout->addItem(new QSpacerItem(61, 21, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);

    // Needs closeBtn to exist, and comes before the resize because the minimum size depends on the
    // texts: a hint of 640x300 gives a window of 640x489.
    languageChange();
    resize(QSize(600, 489).expandedTo(minimumSizeHint()));
    connect(closeBtn, &QPushButton::clicked, this, &QWidget::close);
}

void TelSettingsUI::languageChange() {
    setWindowTitle(tr("SORVI Settings"));
    closeBtn->setText(tr("&Close"));
    // Set after the text, because setText() replaces the shortcut with the one from the "&"
    // letter.
    closeBtn->setShortcut(QKeySequence(tr("Alt+C")));
    closeBtn->setAccessibleName(tr("Close"));
}

void TelSettingsUI::onParamChange(const QString&, const QString&) {
    qWarning("TelSettingsUI::onParamChange(): Not implemented yet");
}
