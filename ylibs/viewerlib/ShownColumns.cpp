/*
 * Walks the header by visual position and maps each to its logical index, skipping hidden
 * sections.
 */
#include "viewerlib/ShownColumns.h"

#include <QHeaderView>

QList<int> ShownColumns(const QHeaderView& header) {
    QList<int> columns;
    for (int visual = 0; visual < header.count(); ++visual) {
        const int column = header.logicalIndex(visual);
        if (!header.isSectionHidden(column)) columns.append(column);
    }
    return columns;
}
