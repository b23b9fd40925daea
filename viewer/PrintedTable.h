#pragma once

#include <QList>
#include <QString>

class QAbstractItemModel;

// A list as the rows of the HTML table it is printed as: the display texts of
// the model's rows in its row order, for the given columns in the given
// order. Texts are escaped: "<" or "&" in a log text prints as it stands.
class PrintedTable {
public:
    PrintedTable(const QAbstractItemModel& model, const QList<int>& columns);

    int rowCount() const;
    int columnCount() const { return static_cast<int>(columns.size()); }
    // The header row: the columns' header texts.
    QString headerRow() const;
    // One row of the list, as its table row.
    QString row(int row) const;
    // The rows as one table.
    static QString table(const QString& rows) { return "<TABLE>" + rows + "</TABLE>"; }

private:
    const QAbstractItemModel& model;
    QList<int> columns;
};
