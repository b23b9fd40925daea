#include "report/ReportWriter.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/CSVWriterC.h"
#include "foundation/LinkedListC.h"
#include "foundation/ReportTableC.h"
#include "foundation/ReportTypes.h"
#include "foundation/StringC.h"
#include "foundation/TextReportFormatterC.h"
#include "report/ReportFile.h"
#include "report/ReportTable.h"

namespace {

void ClearFields(LinkedListC<const char*>& fields) {
    // Oldest first, so that the nodes are kept for the next row.
    while (fields.RemoveOldest()) {
    }
}

int LongestText(const ReportTable& table, int column) {
    int longest = 0;
    const int rows = table.rowCount();
    for (int row = 0; row < rows; ++row) {
        const std::string text = table.text(row, column);
        longest = std::max(longest, TextCharCount(text.c_str(), static_cast<int>(text.size())));
    }
    return longest;
}

void SetUpBorders(TextReportFormatterC& formatter, const TextReportFormat& format) {
    if (!format.borders) {
        for (int i = 0; i < BORDER_FORM_FEED; ++i) formatter.SetBorder(i, ' ');
    }
    formatter.SetBorder(BORDER_FORM_FEED, format.formFeed);
    formatter.SetBorder(BORDER_PAGE_NUMBERS, format.pageNumbers);
    formatter.SetBorder(BORDER_HEADER, format.head);
}

void Step(void* progress) { (*static_cast<ReportProgress*>(progress))(); }

int FillRows(TextReportFormatterC& formatter, const ReportTable& table, const ReportProgress& progress) {
    const int rows = table.rowCount();
    const int columns = table.columnCount();
    for (int row = 0; row < rows; ++row) {
        ReportRowC* reportRow = formatter.NewRow();
        if (reportRow == nullptr) return REPORT_INTERNAL_ERROR;
        for (int column = 0; column < columns; ++column) {
            const int code = reportRow->SetString(column, table.text(row, column).c_str());
            if (code != ERROR_NO) return code;
        }
        progress();
    }
    return ERROR_NO;
}

}  // namespace

bool writeCsvReport(const ReportTable& table, const CsvReportFormat& format, ReportFile& file,
                    const ReportProgress& progress) {
    CSVWriterC writer;
    writer.setSeparator(format.separator);
    writer.setQuote(format.quote);
    const int columns = table.columnCount();
    std::vector<std::string> texts(columns);
    LinkedListC<const char*> fields;
    StringC line;
    const int rows = table.rowCount();
    for (int row = 0; row < rows; ++row) {
        // Last column first: the writer reads the list from its newest node.
        for (int column = columns - 1; column >= 0; --column) {
            texts[column] = table.text(row, column);
            fields.Add(texts[column].c_str());
        }
        writer.buildLine(line, fields);
        ClearFields(fields);
        if (!file.write(line.CStr(), static_cast<size_t>(line.Length()))) return false;
        progress();
    }
    return true;
}

ReportColumnFit fitTextReport(const ReportTable& table, const TextReportFormat& format) {
    std::vector<int> longest;
    for (int column = 0; column < table.columnCount(); ++column) longest.push_back(LongestText(table, column));
    return fitReportColumns(longest, format.maxColumnWidth, format.minColumnWidth, format.maxLineWidth);
}

TextReportResult writeTextReport(const ReportTable& table, const TextReportFormat& format,
                                 const ReportColumnFit& fit, ReportFile& file, const ReportProgress& progress) {
    ReportTableC layout(format.linesPerPage, format.maxLineWidth);
    for (int column = 0; column < table.columnCount(); ++column) {
        // Cells keep one blank after their text: a text as wide as its column stays on one line.
        const int width = fit.widths[column] > 0 ? fit.widths[column] + 1 : 0;
        layout.AddColumn(REPORT_STRING, table.header(column).c_str(), REPORT_ALIGN_LEFT, width, 0);
    }
    TextReportFormatterC formatter(&layout, file.stream(), false);
    SetUpBorders(formatter, format);
    const int filled = FillRows(formatter, table, progress);
    if (filled != ERROR_NO) return {filled, true};
    ReportProgress step = progress;
    return {formatter.WriteRows(&Step, &step), false};
}
