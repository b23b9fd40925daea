/*
 * Draws a report table as plain text, with borders, separators and page ends driven by one array
 * of int settings. Rows and header share one line printer, which is handed a callable that picks
 * the cell for a column. Finished lines end through NewLine, so the base class is told of each.
 */
#include "foundation/TextReportFormatterC.h"

#include <cstring>

#include "foundation/ReportTableC.h"

TextReportFormatterC::TextReportFormatterC(const ReportTableC* table, FILE* out, bool intoString)
    : ReportFormatterC(table, out, intoString) {
    SetDefaultBorders();
}

void TextReportFormatterC::SetDefaultBorders() {
    // In the order of TextReportBorder: nine corners and junctions, the two line characters, the
    // separator, then the switches, with form feed off and page numbers and header on.
    static const int kDefaults[BORDER_SETTING_COUNT] = {
        '|', '|', '+', '+', '+', '+', '+', '+', '+', '-', '=', '|', 0, 1, 1,
    };
    for (int i = 0; i < BORDER_SETTING_COUNT; ++i) borders_[i] = kDefaults[i];
}

void TextReportFormatterC::SetBorder(int index, int value) {
    if (index >= 0 && index < BORDER_SETTING_COUNT) borders_[index] = value;
}

int TextReportFormatterC::Border(int index) const {
    return (index >= 0 && index < BORDER_SETTING_COUNT) ? borders_[index] : 0;
}

void TextReportFormatterC::BorderLine(int position, bool doubleLine) {
    const char lineChar = static_cast<char>(borders_[doubleLine ? BORDER_DOUBLE_LINE : BORDER_SINGLE_LINE]);
    // Leaves before NewLine, so a line that is not drawn takes no room on the page.
    if (lineChar == 0) return;
    // Each position owns three entries in the order left, right, junction: LINE_BOTTOM (2) starts
    // at index 6.
    const int* ends = &borders_[position * 3];
    StringC line;
    line += static_cast<char>(ends[0]);
    const ReportTableC* table = Table();
    for (int id = 0; id < table->ColumnCount(); ++id) {
        if (id > 0) line += static_cast<char>(ends[2]);
        const ReportColumnC* column = table->Column(id);
        for (int i = 0; column && i < column->Width(); ++i) line += lineChar;
    }
    line += static_cast<char>(ends[1]);
    Print("%s", line.CStr());
    NewLine();
}

void TextReportFormatterC::FormatCell(ReportCellC* cell, const ReportColumnC* column, int line) {
    const int width = column->Width();
    // A limit of 0 or less means no limit. A missing cell or a line past the limit still prints as
    // blanks, which keeps the columns aligned.
    const bool shown = cell && (column->MaxLines() <= 0 || line < column->MaxLines());
    const char* text = shown ? cell->Line(line, width).CStr() : "";
    // Padded by characters, not bytes, so UTF-8 text lines up with ASCII.
    const int chars = TextCharCount(text, static_cast<int>(strlen(text)));
    // Width 10 with a text of 3 characters in 4 bytes gives 7 blanks; a text wider than the column
    // gets none and is not cut here.
    const int pad = chars < width ? width - chars : 0;
    if (column->IsLeftAligned()) {
        Print("%c%s%*s", borders_[BORDER_COLUMN_SEPARATOR], text, pad, "");
    } else {
        Print("%c%*s%s", borders_[BORDER_COLUMN_SEPARATOR], pad, "", text);
    }
}

template <typename CellOf>
void TextReportFormatterC::PrintLines(int height, CellOf cellOf) {
    const ReportTableC* table = Table();
    for (int line = 0; line < height; ++line) {
        for (int id = 0; id < table->ColumnCount(); ++id) {
            const ReportColumnC* column = table->Column(id);
            if (column) FormatCell(cellOf(id), column, line);
        }
        // Each cell prints only the separator on its left, so this one closes the line.
        Print("%c", borders_[BORDER_COLUMN_SEPARATOR]);
        NewLine();
    }
}

void TextReportFormatterC::PrintRow(ReportRowC* row) {
    PrintLines(row->Height(), [row](int id) { return row->Cell(id); });
    BorderLine(LINE_BOTTOM, false);
}

void TextReportFormatterC::PrintHeader(const ReportTableC* table) {
    if (borders_[BORDER_HEADER]) {
        BorderLine(LINE_TOP, false);
        SetLinePosition(0);
        // The header is as tall as its tallest column heading.
        int height = 0;
        for (int id = 0; id < table->ColumnCount(); ++id) {
            ReportColumnC* column = table->Column(id);
            const int lines = column ? column->LineCount(column->Width(), column->MaxLines()) : 0;
            if (lines > height) height = lines;
        }
        // The column itself serves as the cell that holds its heading.
        PrintLines(height, [table](int id) -> ReportCellC* { return table->Column(id); });
    }
    // Drawn even when the header is switched off.
    BorderLine(LINE_BOTTOM, true);
}

void TextReportFormatterC::EndPage() {
    if (borders_[BORDER_FORM_FEED]) {
        Print("\f");
        return;
    }
    // With 60 lines per page, line breaks go out until the position reaches 59; the loop relies on
    // NewLine to advance it.
    const int last = Table()->LinesPerPage() - 1;
    while (LinePosition() < last) NewLine();
}

void TextReportFormatterC::NewLine() {
    Print("\n");
    ReportFormatterC::NewLine();
}

// Returns the lines taken, 1 or 0, whatever print says, so the room can be measured without
// output.
int TextReportFormatterC::PageNumber(int page, int position, bool print) {
    if (position != PAGE_TOP_LEFT || !borders_[BORDER_PAGE_NUMBERS]) return 0;
    if (print) {
        Print("Page %d", page);
        NewLine();
    }
    return 1;
}
