#pragma once

#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>

// Widgets the dialogs' forms build, named so that code and tests find them.
inline QPushButton* MakeButton(QWidget* parent, const char* name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    return button;
}

inline QLabel* MakeLabel(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

// A stretch that pushes a row's widgets apart.
inline QSpacerItem* Stretch() { return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum); }
