#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/LinkedListC.h"
#include "foundation/ReportRowC.h"
#include "foundation/StringC.h"

class ReportTableC;

// Page-number positions a formatter is asked for at the top and bottom of each page.
enum ReportPagePosition {
    PAGE_TOP_LEFT = 0,
    PAGE_TOP_CENTER = 1,
    PAGE_TOP_RIGHT = 2,
    PAGE_BOTTOM_LEFT = 3,
    PAGE_BOTTOM_CENTER = 4,
    PAGE_BOTTOM_RIGHT = 5,
};

// Called with its context once before each row is printed.
using ReportRowCallback = void (*)(void* context);

// Renders the rows of a report table page by page to a FILE* or into a string.
class ReportFormatterC {
public:
    ReportFormatterC(const ReportTableC* table, FILE* out, bool intoString);
    virtual ~ReportFormatterC();

    ReportFormatterC(const ReportFormatterC&) = delete;
    ReportFormatterC& operator=(const ReportFormatterC&) = delete;

    // Values for the columns from position first on, in creation order:
    // int for number and bool, const char* for string, double for real.
    int AddRow(int first, ...);
    void Print(const char* fmt, ...) __attribute__((format(printf, 2, 3)));
    // Renders every row; out receives the text when formatting into a string.
    void Format(StringC& out);
    // An empty row for the table, printed after the rows added before it;
    // null when out of memory.
    ReportRowC* NewRow();
    // Format, calling callback (when not null) with context before each row.
    // 0, or REPORT_INTERNAL_ERROR when the text ran out of memory.
    int FormatRows(ReportRowCallback callback, void* context, StringC& out);
    // FormatRows, then, when formatting into a string, writes that text to the
    // FILE* (if any). REPORT_INTERNAL_ERROR when writing to the file failed.
    int WriteRows(ReportRowCallback callback, void* context);
    // The rows one at a time, for a caller that does not keep them all:
    // StartRows begins the first page, PrintNextRow prints a row as the rows
    // of FormatRows are printed, breaking the page before it when it is full.
    void StartRows();
    void PrintNextRow(ReportRowC* row);

protected:
    virtual void PrintRow(ReportRowC* row) = 0;
    virtual void PrintHeader(const ReportTableC* table) = 0;
    virtual void EndPage() = 0;
    virtual void NewLine();
    // Lines taken by the page number at that position; prints only when print is set.
    virtual int PageNumber(int page, int position, bool print);

    const ReportTableC* Table() const { return table_; }
    int LinePosition() const { return lineCounter_; }
    void SetLinePosition(int line) { lineCounter_ = line; }
    int PageCounter() const { return pageCounter_; }

private:
    int Decorations(int firstPosition, bool print);

    LinkedListC<ReportRowC*> rows_;
    const ReportTableC* table_;
    FILE* out_;
    std::vector<char> buffer_;
    std::string output_;  // grows geometrically: a report of a million rows is one text
    bool outputLost_ = false;  // memory ran out while formatting into the string
    bool intoString_;
    int lineCounter_ = 0;
    int pageCounter_ = 0;
};
