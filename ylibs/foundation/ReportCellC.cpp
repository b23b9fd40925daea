#include "foundation/ReportCellC.h"

#include <cstdio>

namespace {

const StringC kEmptyLine;

// First CR or LF after the first position; the earlier of the two, so no line keeps a line end.
int FindLineEnd(const char* piece, int length) {
    for (int p = 1; p < length; ++p) {
        if (piece[p] == '\r' || piece[p] == '\n') return p;
    }
    return -1;
}

int FindBlankBackwards(const char* piece, int length) {
    for (int p = length - 1; p >= 1; --p) {
        if (piece[p] == ' ' || piece[p] == '\t') return p;
    }
    return -1;
}

}  // namespace

ReportCellC::ReportCellC(const char* text) : type_(REPORT_STRING), text_(text) {}

ReportCellC::ReportCellC(int number) : type_(REPORT_NUMBER), value_(number) {}

ReportCellC::ReportCellC(double real) : type_(REPORT_REAL), value_(real) {}

ReportCellC::ReportCellC(bool value) : type_(REPORT_BOOL), value_(value ? 1 : 0) {}

StringC ReportCellC::ToString() const {
    char buffer[64];
    switch (type_) {
        case REPORT_STRING:
            return text_;
        case REPORT_REAL:
            snprintf(buffer, sizeof buffer, "%f", value_);
            return StringC(buffer);
        default:
            snprintf(buffer, sizeof buffer, "%d", static_cast<int>(value_));
            return StringC(buffer);
    }
}

// Cuts the next line of at most maxLength characters from the text not yet consumed.
bool ReportCellC::CutLine(const StringC& text, int maxLength, StringC& line) {
    const char* rest = text.CStr() + consumed_;
    int restLength = text.Length() - consumed_;
    // A line end at the first position would give an empty line, which ends the cell: skip it.
    while (restLength > 0 && (*rest == '\r' || *rest == '\n')) {
        ++rest;
        --restLength;
        ++consumed_;
    }
    if (restLength <= 0) return false;
    // Lengths count characters; a line is never cut inside a UTF-8 sequence.
    const int maxBytes = TextCharOffset(rest, restLength, maxLength);
    const bool tooLong = maxBytes < restLength;
    const int pieceLength = tooLong ? TextCharOffset(rest, restLength, maxLength + 1) : restLength;
    int end = FindLineEnd(rest, pieceLength);
    if (end < 0 && tooLong) end = FindBlankBackwards(rest, pieceLength);
    if (end >= 0) {
        line = StringC(rest, 0, end);
        consumed_ += end + 1;
        return true;
    }
    const int take = tooLong ? (maxLength > 0 ? maxBytes : TextCharOffset(rest, restLength, 1)) : restLength;
    line = StringC(rest, 0, take);
    consumed_ += take;
    return true;
}

const StringC& ReportCellC::Line(int n, int width) {
    if (n < 0) return kEmptyLine;
    if (lines_.HighestUsed() < n) {
        const StringC text = ToString();
        StringC line;
        while (lines_.HighestUsed() < n) {
            if (!CutLine(text, width - 1, line)) return kEmptyLine;
            StringC* slot = lines_.At(lines_.HighestUsed() + 1, true);
            if (slot == nullptr) return kEmptyLine;
            *slot = line;
        }
    }
    return *lines_.At(n);
}

int ReportCellC::LineCount(int width, int maxLines) {
    int count = 0;
    while ((maxLines <= 0 || count < maxLines) && Line(count, width).Length() > 0) ++count;
    return count;
}
