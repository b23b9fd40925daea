/*
 * Lets the report writers read a Qt item model as a table, asking the model for each text when it
 * is needed.
 */
#include "report/ModelReportTable.h"

#include <QAbstractItemModel>

// The model must outlive the table. With columns 4 and 1, column 0 here is the model's 4.
ModelReportTable::ModelReportTable(const QAbstractItemModel& model, const QList<int>& columns)
    : model_(model), columns_(columns) {}

int ModelReportTable::columnCount() const { return static_cast<int>(columns_.size()); }

int ModelReportTable::rowCount() const { return model_.rowCount(); }

std::string ModelReportTable::header(int column) const {
    return model_.headerData(columns_[column], Qt::Horizontal).toString().toStdString();
}

std::string ModelReportTable::text(int row, int column) const {
    return model_.data(model_.index(row, columns_[column]), Qt::DisplayRole).toString().toStdString();
}
