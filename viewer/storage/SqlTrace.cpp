/*
 * Writes a statement and its outcome to the debug trace. The statement is traced before it runs
 * and the result after it, so the two lines belong together only in that order.
 */
#include "storage/SqlTrace.h"

#include <cstring>

#include "foundation/StringC.h"
#include "foundation/Trace.h"

namespace {

constexpr int kPiece = 250;

}  // namespace

void TraceSqlQuery(const char* sql) {
    int level = 0;
    GetDebugLevelMask(&level, nullptr);
    if (!IsDebugEnabled() || level < 2) return;
    DebugPrintLevelMask(2, TRACE_MASK_DEFAULT, "SQL QUERY: ");
    const int length = static_cast<int>(strlen(sql));
    for (int at = 0; at < length; at += kPiece) {
        // The precision limits each piece and the last one ends at the terminator: 600 characters
        // give pieces of 250, 250 and 100.
        DebugPrintLevelMask(2, TRACE_MASK_DEFAULT, "%.*s", kPiece, sql + at);
    }
    DebugPrintLevelMask(2, TRACE_MASK_DEFAULT, "...");
}

void TraceSqlResult(bool ok, const StringC& message) {
    if (ok) {
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "SUCCESS.\r\n");
    } else {
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "FAILED. ERROR: %s\r\n", message.CStr());
    }
}
