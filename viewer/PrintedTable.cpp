/*
 * Renders rows of an item model as HTML table rows. Each call reads the display texts from the
 * model again and keeps none of them; the model is held by reference, so it must outlive this
 * object and its copies.
 */
#include "PrintedTable.h"

#include <QAbstractItemModel>

PrintedTable::PrintedTable(const QAbstractItemModel& model, const QList<int>& columns)
    : model(model), columns(columns) {}

int PrintedTable::rowCount() const { return model.rowCount(); }

QString PrintedTable::headerRow() const {
    QString html = QStringLiteral("<TR>");
    for (int column : columns)
        html += "<TD>" + model.headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().toHtmlEscaped() + "</TD>";
    return html + "</TR>";
}

QString PrintedTable::row(int row) const {
    QString html = QStringLiteral("<TR>");
    for (int column : columns)
        html += "<TD>" + model.data(model.index(row, column), Qt::DisplayRole).toString().toHtmlEscaped() + "</TD>";
    return html + "\n</TR>";
}
