/*
 * Keeps a row's cells in a list and finds them by column id. Each typed setter allocates a cell
 * and passes it to SetCell, which owns it from then on: the cell ends up in the list or is
 * deleted. Height asks the stored cells how many lines they wrap to. The table is only pointed at,
 * so it must outlive the use of the row.
 */
#include "foundation/ReportRowC.h"

#include <new>

#include "foundation/ReportTableC.h"

ReportRowC::ReportRowC(const ReportTableC* table) : table_(table) {}

ReportRowC::~ReportRowC() {
    for (auto* node = cells_.Newest(); node; node = node->next) delete node->value;
}

int ReportRowC::SetString(int id, const char* text) {
    return SetCell(id, REPORT_STRING, COLUMN_NOT_STRING, new (std::nothrow) ReportCellC(text));
}

int ReportRowC::SetNumber(int id, int value) {
    return SetCell(id, REPORT_NUMBER, COLUMN_NOT_NUMBER, new (std::nothrow) ReportCellC(value));
}

int ReportRowC::SetReal(int id, double value) {
    return SetCell(id, REPORT_REAL, COLUMN_NOT_REAL, new (std::nothrow) ReportCellC(value));
}

int ReportRowC::SetBool(int id, int value) {
    return SetCell(id, REPORT_BOOL, COLUMN_NOT_BOOL, new (std::nothrow) ReportCellC(value != 0));
}

int ReportRowC::SetCell(int id, int type, int mismatch, ReportCellC* cell) {
    if (cell == nullptr) return REPORT_INTERNAL_ERROR;
    // An unknown id has type REPORT_TYPE_NONE, which no setter passes, so it returns the mismatch
    // code as well.
    if (table_ == nullptr || table_->ColumnType(id) != type) {
        delete cell;
        return mismatch;
    }
    cell->SetColumnId(id);
    for (auto* node = cells_.Newest(); node; node = node->next) {
        if (node->value->ColumnId() == id) {
            delete node->value;
            node->value = cell;
            return ERROR_NO;
        }
    }
    if (!cells_.Add(cell)) {
        delete cell;
        return REPORT_INTERNAL_ERROR;
    }
    return ERROR_NO;
}

ReportCellC* ReportRowC::Cell(int id) const {
    for (auto* node = cells_.Newest(); node; node = node->next) {
        if (node->value->ColumnId() == id) return node->value;
    }
    return nullptr;
}

int ReportRowC::Height() const {
    int height = 0;
    for (auto* node = cells_.Newest(); node; node = node->next) {
        // table_ needs no null check here, since SetCell stores no cell without a table.
        const ReportColumnC* column = table_->Column(node->value->ColumnId());
        if (column == nullptr) continue;
        const int lines = node->value->LineCount(column->Width(), column->MaxLines());
        if (lines > height) height = lines;
    }
    return height;
}
