#pragma once

#include "app/TelSettingsUI.h"

// The settings dialog: edits the settings file in the parameter list; the
// settings are read again when the dialog goes.
class TelSettingsDlg : public TelSettingsUI {
    Q_OBJECT

public:
    explicit TelSettingsDlg(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                            Qt::WindowFlags flags = {});
    ~TelSettingsDlg() override;

public slots:
    void onParamChange(const QString& set, const QString& param_name) override;
};
