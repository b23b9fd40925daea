#pragma once

#include "dbaccess/serverdb/DbCursorC.h"

// The cursor of object 26, the security server's event table RZEVNT
// (ID, Created, EventType, SerialNo, Host, Description). Only list requests
// (sub-query 0) are supported.
class DbEventCursorC : public DbCursorC {
public:
    // Characters a reader keeps of each text column.
    static constexpr int32_t kTextCapacity = 500;
    // Bytes read of each text column: room for kTextCapacity characters of
    // UTF-8. A longer value arrives cut at this length, maybe inside a
    // character; only the reader knows how its bytes are to be decoded, and
    // keeps kTextCapacity characters of what they decode to.
    static constexpr int32_t kTextBytes = 4 * kTextCapacity;

    explicit DbEventCursorC(DbConnectionC* connection);
    ~DbEventCursorC() override;

protected:
    bool BindGetList(DbResultC& result, const DbRequestC& request) override;
    bool ReadRow(const DbValueArrayC& outputs, int32_t handle, DbResultC& result) override;
};
