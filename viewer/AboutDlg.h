#pragma once

#include "AboutUI.h"

// The About dialog: the form with the program's version and copyright notice.
class AboutDlg : public AboutUI {
public:
    explicit AboutDlg(QWidget* parent = nullptr);
};
