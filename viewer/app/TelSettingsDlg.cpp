/*
 * Binds the parameter list to the application's settings database and has the settings read again
 * on destruction, so that edited values reach the settings object's members.
 */
#include "app/TelSettingsDlg.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>

#include "app/TELApp.h"
#include "app/TelSettings.h"
#include "viewerlib/UniParamUI.h"

TelSettingsDlg::TelSettingsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : TelSettingsUI(parent, name, modal, flags) {
    // Keeps Enter, pressed while a value is edited, from triggering the button and closing the
    // dialog.
    closeBtn->setDefault(false);
    closeBtn->setAutoDefault(false);

    paramList->setUpSettingsList();
    paramList->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    paramList->header()->resizeSection(1, 150);

    paramList->setDatabase(TELApp::settingsDatabase(), true);
    paramList->reloadData();
    // Connected after the first fill, so signals sent while loading do not reach the slot.
    connect(paramList, &UniParamUI::paramChanged, this, &TelSettingsDlg::onParamChange);
}

TelSettingsDlg::~TelSettingsDlg() {
    if (TelSettings* settings = TELApp::settings()) settings->readConfiguration();
}

void TelSettingsDlg::onParamChange(const QString&, const QString& param_name) {
    if (param_name != "CHOOSE_LANGUAGE") return;
    QMessageBox::information(this, tr("Information"), tr("Language will be changed after next application start"));
}
