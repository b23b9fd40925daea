#pragma once

#include "dbaccess/serverdb/DbValueArrayC.h"
#include "foundation/StringC.h"

#include <cstdint>
#include <vector>

// The query object of one object code: picks the SQL text of an action's
// variant (sub-query) from the text table, "UNKNOWN" when there is none.
// List queries then append their conditions.
class DbQueryC {
public:
    explicit DbQueryC(int32_t objectCode) : objectCode_(objectCode) {}
    // Appends the conditions of the present values; this one appends none.
    virtual void AppendConditions(int32_t subQuery, StringC& sql, const DbValueArrayC& values);
    virtual ~DbQueryC() = default;
    virtual void UPDATE(int32_t subQuery, StringC& sql, const DbValueArrayC& values);
    virtual void DELETE(int32_t subQuery, StringC& sql, const DbValueArrayC& values);
    virtual void GET(int32_t subQuery, StringC& sql, const DbValueArrayC& values);
    virtual void GETLIST(int32_t subQuery, StringC& sql, const DbValueArrayC& values);

protected:
    // " where " before the first condition, andText before each further one.
    static void JoinConditions(StringC& sql, const std::vector<StringC>& conditions, const char* andText);

private:
    // False when it set "UNKNOWN".
    bool SetText(int32_t action, int32_t subQuery, StringC& sql) const;

    int32_t objectCode_;
};
