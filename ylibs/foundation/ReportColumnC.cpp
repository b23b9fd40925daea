/*
 * Sets up a report column, taking a zero width from the header's character count: "Name" gives 4 +
 * 2 = 6.
 */
#include "foundation/ReportColumnC.h"

ReportColumnC::ReportColumnC(int id, int type, const char* header, int alignment, int width, int maxLines)
    : ReportCellC(header), columnType_(type), maxLines_(maxLines), alignment_(alignment) {
    SetColumnId(id);
    const StringC text = ToString();
    width_ = width != 0 ? width : TextCharCount(text.CStr(), text.Length()) + 2;
}
