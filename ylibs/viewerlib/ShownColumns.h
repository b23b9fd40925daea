#pragma once

#include <QList>

class QHeaderView;

// Logical indexes of the columns that the header shows, in the order the
// user sees them (after any drag of a section); hidden columns are left out.
QList<int> ShownColumns(const QHeaderView& header);
