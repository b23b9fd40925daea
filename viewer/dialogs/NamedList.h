#pragma once

#include <QPixmap>
#include <QString>

#include "foundation/PagedArrayC.h"
#include "foundation/StringC.h"

class QComboBox;

// A combo box of stored names (sessions, filters) in which the default
// name has an icon of its own.
namespace namedlist {

// Replaces the entries with the names and makes the default one current.
void Fill(QComboBox& combo, const PagedArrayC<StringC>& names, const StringC& defaultName, const QPixmap& normalIcon,
          const QPixmap& defaultIcon);
// Makes the entry of exactly this name current; without one nothing changes.
void Select(QComboBox& combo, const QString& name);

}  // namespace namedlist
