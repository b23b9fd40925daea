#pragma once

#include <QList>

#include "report/ReportTable.h"

class QAbstractItemModel;

// The display texts of a model's rows, in the model's row order, for the
// given columns in the given order.
class ModelReportTable : public ReportTable {
public:
    ModelReportTable(const QAbstractItemModel& model, const QList<int>& columns);

    int columnCount() const override;
    int rowCount() const override;
    std::string header(int column) const override;
    std::string text(int row, int column) const override;

private:
    const QAbstractItemModel& model_;
    QList<int> columns_;
};
