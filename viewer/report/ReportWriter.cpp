#include "report/ReportWriter.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/CSVWriterC.h"
#include "foundation/LinkedListC.h"
#include "foundation/ReportRowC.h"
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

// The longest text of each column in characters; false when progress stopped it.
bool LongestTexts(const ReportTable& table, const ReportProgress& progress, std::vector<int>& longest) {
    const int rows = table.rowCount();
    const int columns = table.columnCount();
    longest.assign(columns, 0);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const std::string text = table.text(row, column);
            longest[column] = std::max(longest[column], TextCharCount(text.c_str(), static_cast<int>(text.size())));
        }
        if (!progress()) return false;
    }
    return true;
}

void SetUpBorders(TextReportFormatterC& formatter, const TextReportFormat& format) {
    if (!format.borders) {
        for (int i = 0; i < BORDER_FORM_FEED; ++i) formatter.SetBorder(i, ' ');
    }
    formatter.SetBorder(BORDER_FORM_FEED, format.formFeed);
    formatter.SetBorder(BORDER_PAGE_NUMBERS, format.pageNumbers);
    formatter.SetBorder(BORDER_HEADER, format.head);
}

// Each row is laid out, printed and let go before the next: the table needs
// no more memory for a million rows than for one.
TextReportResult PrintRows(TextReportFormatterC& formatter, const ReportTableC& layout, const ReportTable& table,
                           FILE* out, const ReportProgress& progress) {
    formatter.StartRows();
    const int rows = table.rowCount();
    const int columns = table.columnCount();
    for (int row = 0; row < rows; ++row) {
        ReportRowC cells(&layout);
        for (int column = 0; column < columns; ++column) {
            const int code = cells.SetString(column, table.text(row, column).c_str());
            if (code != ERROR_NO) return {code, true};
        }
        if (!progress()) return {ERROR_NO, false, true};
        formatter.PrintNextRow(&cells);
        // A full disk ends the report here rather than after the last row.
        if (ferror(out)) return {REPORT_INTERNAL_ERROR, false};
        if (!progress()) return {ERROR_NO, false, true};
    }
    return {};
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
        if (!file.write(line.CStr(), static_cast<size_t>(line.Length())) || !progress()) return false;
    }
    return true;
}

std::optional<ReportColumnFit> fitTextReport(const ReportTable& table, const TextReportFormat& format,
                                             const ReportProgress& progress) {
    std::vector<int> longest;
    if (!LongestTexts(table, progress, longest)) return std::nullopt;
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
    const TextReportResult printed = PrintRows(formatter, layout, table, file.stream(), progress);
    if (printed.code != ERROR_NO || printed.stopped) return printed;
    // A full disk shows only when the buffered tail goes out.
    return {file.check() ? ERROR_NO : REPORT_INTERNAL_ERROR, false};
}
