/*
 * Owns the columns of a report and numbers them from 0 in the order they are added. Rows look up a
 * column's type and width by that id, while ColumnIdAt goes by list position.
 */
#include "foundation/ReportTableC.h"

#include <new>

ReportTableC::ReportTableC(int linesPerPage, int lineWidth) : linesPerPage_(linesPerPage), lineWidth_(lineWidth) {}

ReportTableC::~ReportTableC() {
    for (auto* node = columns_.Newest(); node; node = node->next) delete node->value;
}

ReportColumnC* ReportTableC::AddColumn(int type, const char* header, int alignment, int width, int maxLines) {
    auto* column = new (std::nothrow) ReportColumnC(nextId_, type, header, alignment, width, maxLines);
    if (column == nullptr) return nullptr;
    if (!columns_.Add(column)) {
        delete column;
        return nullptr;
    }
    // Advanced only once the column is in the list, so a failed add leaves no gap in the ids.
    ++nextId_;
    return column;
}

ReportColumnC* ReportTableC::Column(int id) const {
    for (auto* node = columns_.Newest(); node; node = node->next) {
        if (node->value->ColumnId() == id) return node->value;
    }
    return nullptr;
}

int ReportTableC::ColumnType(int id) const {
    const ReportColumnC* column = Column(id);
    return column ? column->ColumnType() : REPORT_TYPE_NONE;
}

// With columns 0, 1 and 2, position 0 gives id 2; a negative position gives -1.
int ReportTableC::ColumnIdAt(int pos) const {
    auto* node = columns_.Newest();
    for (int i = 0; i < pos && node; ++i) node = node->next;
    return (pos >= 0 && node) ? node->value->ColumnId() : -1;
}
