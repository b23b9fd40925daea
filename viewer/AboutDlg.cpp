#include "AboutDlg.h"

#include <QLabel>

// No meta-object of its own: the texts belong to the form's context.
AboutDlg::AboutDlg(QWidget* parent) : AboutUI(parent) {
    versionLabel->setText(AboutUI::tr("Version: ") + "3.0.0.2 ");
    copyrightLabel->setText(AboutUI::tr("Copyright (C) 2003-2026 The Sorvi developers"));
}
