/*
 * Collects the rows of a report and renders them, oldest first, into a string or straight to a
 * stream. AddRow and NewRow fill a list that the formatter owns; Format and WriteRows both run
 * FormatRows over it, which resets the page state, prints the header and then each row, breaking
 * pages by the line counter. Print chooses the destination for the text. Rows stay in the list
 * after a run, so they can be formatted again.
 */
#include "foundation/ReportFormatterC.h"

#include <cstdarg>
#include <exception>
#include <new>

#include "foundation/ReportTableC.h"

ReportFormatterC::ReportFormatterC(const ReportTableC* table, FILE* out, bool intoString)
    : table_(table), out_(out), buffer_(1024), intoString_(intoString) {}

ReportFormatterC::~ReportFormatterC() {
    for (auto* node = rows_.Newest(); node; node = node->next) delete node->value;
}

// Reads one argument for each column from first to the last, in the type the column dictates: int
// for number and bool, const char* for string, double for real. With 5 columns and first 2, the
// caller must pass three values, for ids 2, 3 and 4; a wrong type or a missing value is undefined
// behaviour.
int ReportFormatterC::AddRow(int first, ...) {
    const int count = table_ ? table_->ColumnCount() : 0;
    if (first < 0 || first >= count) return PARAM_TYPE_UNDEFINED;
    auto* row = new (std::nothrow) ReportRowC(table_);
    if (row == nullptr) return REPORT_INTERNAL_ERROR;
    va_list args;
    va_start(args, first);
    int result = ERROR_NO;
    for (int id = first; id < count && result == ERROR_NO; ++id) {
        switch (table_->ColumnType(id)) {
            case REPORT_NUMBER:
                result = row->SetNumber(id, va_arg(args, int));
                break;
            case REPORT_BOOL:
                result = row->SetBool(id, va_arg(args, int));
                break;
            case REPORT_STRING:
                result = row->SetString(id, va_arg(args, const char*));
                break;
            case REPORT_REAL:
                result = row->SetReal(id, va_arg(args, double));
                break;
            default:
                result = PARAM_TYPE_UNDEFINED;
                break;
        }
    }
    va_end(args);
    if (result == ERROR_NO && !rows_.Add(row)) result = REPORT_INTERNAL_ERROR;
    // A row that failed never entered the list, so the destructor would not free it.
    if (result != ERROR_NO) delete row;
    return result;
}

void ReportFormatterC::Print(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    if (intoString_) {
        try {
            for (;;) {
                va_list copy;
                // vsnprintf uses up the list it is given, so each try needs a fresh copy. A text
                // of 3000 bytes takes three tries, with the buffer at 1024, 2048 and 4096.
                va_copy(copy, args);
                const int length = vsnprintf(buffer_.data(), buffer_.size(), fmt, copy);
                va_end(copy);
                if (length < 0) break;
                if (static_cast<size_t>(length) < buffer_.size()) {
                    output_.append(buffer_.data());  // up to a NUL, as a C string would take it
                    break;
                }
                buffer_.resize(buffer_.size() * 2);
            }
        } catch (const std::exception&) {
            // Only noted here, since Print returns nothing; FormatRows turns it into an error at
            // the end.
            outputLost_ = true;
        }
    } else if (out_ != nullptr) {
        vfprintf(out_, fmt, args);
    }
    va_end(args);
}

void ReportFormatterC::NewLine() { ++lineCounter_; }

int ReportFormatterC::PageNumber(int, int, bool) { return 0; }

// Asks for the three page-number positions from firstPosition on; returns the lines taken.
int ReportFormatterC::Decorations(int firstPosition, bool print) {
    int lines = 0;
    for (int position = firstPosition; position < firstPosition + 3; ++position) {
        lines += PageNumber(pageCounter_, position, print);
    }
    return lines;
}

void ReportFormatterC::Format(StringC& out) { FormatRows(nullptr, nullptr, out); }

ReportRowC* ReportFormatterC::NewRow() {
    auto* row = new (std::nothrow) ReportRowC(table_);
    if (row != nullptr && !rows_.Add(row)) {
        delete row;
        row = nullptr;
    }
    return row;
}

int ReportFormatterC::WriteRows(ReportRowCallback callback, void* context) {
    StringC text;
    const int result = FormatRows(callback, context, text);
    if (result != ERROR_NO || out_ == nullptr) return result;
    // Without intoString_, Print has already written to the stream, and only the flush is left.
    if (intoString_) {
        const size_t length = static_cast<size_t>(text.Length());
        if (fwrite(text.CStr(), 1, length, out_) != length) return REPORT_INTERNAL_ERROR;
    }
    // A full disk shows only when the buffered tail goes out.
    if (fflush(out_) != 0 || ferror(out_)) return REPORT_INTERNAL_ERROR;
    return ERROR_NO;
}

int ReportFormatterC::FormatRows(ReportRowCallback callback, void* context, StringC& out) {
    StartRows();
    for (auto* node = rows_.Oldest(); node; node = node->newer) {
        if (callback != nullptr) callback(context);
        PrintNextRow(node->value);
    }
    out = output_.c_str();
    // A differing length means out does not hold the whole text.
    if (intoString_ && (outputLost_ || out.Length() != static_cast<int>(output_.size()))) return REPORT_INTERNAL_ERROR;
    return ERROR_NO;
}

void ReportFormatterC::StartRows() {
    pageCounter_ = 1;
    lineCounter_ = 0;
    output_.clear();
    outputLost_ = false;
    Decorations(PAGE_TOP_LEFT, true);
    PrintHeader(table_);
}

void ReportFormatterC::PrintNextRow(ReportRowC* row) {
    const int linesPerPage = table_ ? table_->LinesPerPage() : 0;
    if (linesPerPage > 0) {
        const int height = row->Height();
        // Decorations only counts the footer's lines here. With 60 lines per page, a row of height
        // 2 and a footer of 1, the limit is 60 - 2 - 1 - 1 = 56: the row moves to a new page once
        // 56 lines are used.
        if (linesPerPage - height - Decorations(PAGE_BOTTOM_LEFT, false) - 1 <= lineCounter_) {
            ++pageCounter_;
            Decorations(PAGE_BOTTOM_LEFT, true);
            EndPage();
            Decorations(PAGE_TOP_LEFT, true);
            lineCounter_ = 0;
            PrintHeader(table_);
        }
    }
    PrintRow(row);
}
