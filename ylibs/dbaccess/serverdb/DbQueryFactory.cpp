/*
 * Creates the query object for an object code, lets it write the SQL text for the requested
 * action, and discards it again.
 */
#include "dbaccess/serverdb/DbQueryFactory.h"

#include "dbaccess/serverdb/DbEventQueryC.h"
#include "dbaccess/serverdb/DbQueryCodes.h"

#include <memory>
#include <new>

namespace {

std::unique_ptr<DbQueryC> CreateQuery(int32_t objectCode) {
    if (objectCode < 0 || objectCode > kDbLastObject || (objectCode >= 8 && objectCode <= 10)) return nullptr;
    // The event table needs its own class for its conditions. If memory runs out the result is
    // null, and Build then leaves the text empty.
    if (objectCode == kDbObjectTssLog) return std::unique_ptr<DbQueryC>(new (std::nothrow) DbEventQueryC());
    return std::unique_ptr<DbQueryC>(new (std::nothrow) DbQueryC(objectCode));
}

}  // namespace

void DbQueryFactory::Build(int32_t objectCode, int32_t action, int32_t subQuery, const DbValueArrayC& values,
                           StringC& sql) const {
    sql = "";
    std::unique_ptr<DbQueryC> query = CreateQuery(objectCode);
    // Checked before the action, so an object without a query gives an empty text even for an
    // invalid action.
    if (!query) return;
    switch (action) {
        case DB_ACTION_UPDATE: query->UPDATE(subQuery, sql, values); break;
        case DB_ACTION_DELETE: query->DELETE(subQuery, sql, values); break;
        case DB_ACTION_GET: query->GET(subQuery, sql, values); break;
        case DB_ACTION_GETLIST: query->GETLIST(subQuery, sql, values); break;
        default: sql = "UNKNOWN"; break;
    }
}
