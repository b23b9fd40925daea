/*
 * Rebuilds a combo box from the used slots of a paged array, then picks the current entry by its
 * text. Both steps compare QString values, so the default name is converted once, before the loop.
 */
#include "dialogs/NamedList.h"

#include <QComboBox>
#include <QIcon>

#include "viewerlib/QtText.h"

namespace namedlist {

void Fill(QComboBox& combo, const PagedArrayC<StringC>& names, const StringC& defaultName, const QPixmap& normalIcon,
          const QPixmap& defaultIcon) {
    combo.clear();
    const QString shownDefault = FromStringC(defaultName);
    // NextUsed steps over unused slots; starting from -1 finds the first used one, and a negative
    // result ends the loop.
    for (int i = names.NextUsed(-1); i >= 0; i = names.NextUsed(i)) {
        const QString name = FromStringC(*names.Get(i));
        combo.addItem(QIcon(name == shownDefault ? defaultIcon : normalIcon), name);
    }
    Select(combo, shownDefault);
}

void Select(QComboBox& combo, const QString& name) {
    const int index = combo.findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // findText gives -1 for an unknown name, and passing that on would leave the combo box with no
    // current entry.
    if (index >= 0) combo.setCurrentIndex(index);
}

}  // namespace namedlist
