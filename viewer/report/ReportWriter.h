#pragma once

#include <functional>
#include <optional>

#include "report/ReportColumnFit.h"

class ReportFile;
class ReportTable;

// Called once for each row passed over (a text table counts each row three
// times: as its widths are measured, as it is laid out and as it is
// written); false stops the report.
using ReportProgress = std::function<bool()>;

struct CsvReportFormat {
    char separator = ',';
    char quote = '"';
};

// Writes every row of the table as one CSV line, without a header line;
// false when a write failed (file.error() tells why) or progress stopped it.
bool writeCsvReport(const ReportTable& table, const CsvReportFormat& format, ReportFile& file,
                    const ReportProgress& progress);

struct TextReportFormat {
    int maxColumnWidth = 200;
    int minColumnWidth = 3;
    int maxLineWidth = 2000;
    int linesPerPage = 60;  // 0: one page
    bool pageNumbers = true;
    bool borders = true;
    bool formFeed = false;
    bool head = true;
};

// The widths of the table's columns, fitted to their longest texts in
// characters and to the line, in one pass over the rows; none when progress
// stopped it.
std::optional<ReportColumnFit> fitTextReport(const ReportTable& table, const TextReportFormat& format,
                                             const ReportProgress& progress);

// The result of a text table: the report module's code (ERROR_NO when all
// was written) and whether it failed laying out a row rather than writing,
// or was stopped by progress.
struct TextReportResult {
    int code = 0;
    bool inRow = false;
    bool stopped = false;
};

// Writes the table as a bordered text table with the fitted widths, one row
// at a time: it keeps no more than one row's cells. A failed write of the
// file shows also in file.check().
TextReportResult writeTextReport(const ReportTable& table, const TextReportFormat& format,
                                 const ReportColumnFit& fit, ReportFile& file, const ReportProgress& progress);
