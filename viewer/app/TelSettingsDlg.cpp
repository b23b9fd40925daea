#include "app/TelSettingsDlg.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>

#include "app/TELApp.h"
#include "app/TelSettings.h"
#include "viewerlib/UniParamUI.h"

TelSettingsDlg::TelSettingsDlg(QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : TelSettingsUI(parent, name, modal, flags) {
    closeBtn->setDefault(false);
    closeBtn->setAutoDefault(false);

    paramList->removeColumns();
    paramList->addColumn(UniParamUI::COL_NAME);
    paramList->addColumn(UniParamUI::COL_VALUE);
    paramList->addColumn(UniParamUI::COL_DESCRIPTION);
    paramList->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    paramList->header()->resizeSection(1, 150);
    paramList->header()->setStretchLastSection(true);
    paramList->setDisplayMode(UniParamUI::DISP_SET_FULL | UniParamUI::DISP_GROUP);

    paramList->setParamMask04(true);
    paramList->setParamMask02(true);
    paramList->setParamMask80(true);
    paramList->setParamMask20(true);
    paramList->setValueMask04(true);
    paramList->setValueMask02(true);
    paramList->setValueMask80(true);
    paramList->setValueMask20(true);

    paramList->setDatabase(TELApp::settingsDatabase(), true);
    paramList->reloadData();
    connect(paramList, &UniParamUI::paramChanged, this, &TelSettingsDlg::onParamChange);
}

TelSettingsDlg::~TelSettingsDlg() {
    if (TelSettings* settings = TELApp::settings()) settings->readConfiguration();
}

void TelSettingsDlg::onParamChange(const QString&, const QString& param_name) {
    if (param_name != "CHOOSE_LANGUAGE") return;
    QMessageBox::information(this, tr("Information"), tr("Language will be changed after next application start"));
}
