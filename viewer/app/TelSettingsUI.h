#pragma once

#include <QDialog>

class QGridLayout;
class QPushButton;
class UniParamUI;

// The settings form: the parameter list of the settings file and a close button.
class TelSettingsUI : public QDialog {
    Q_OBJECT

public:
    explicit TelSettingsUI(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                           Qt::WindowFlags flags = {});

    UniParamUI* paramList;
    QPushButton* closeBtn;

public slots:
    virtual void onParamChange(const QString& set, const QString& param_name);

protected:
    virtual void languageChange();

    QGridLayout* TelSettingsUILayout;
};
