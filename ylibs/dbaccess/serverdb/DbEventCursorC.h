#pragma once

#include "dbaccess/serverdb/DbCursorC.h"

// The cursor of object 26, the security server's event table RZEVNT
// (ID, Created, EventType, SerialNo, Host, Description). Only list requests
// (sub-query 0) are supported.
class DbEventCursorC : public DbCursorC {
public:
    // Characters kept of each text column. The whole value decides how its
    // bytes are read: as UTF-8 when it all is UTF-8, else each byte as
    // ISO 8859-1; the record holds the kept characters in UTF-8.
    static constexpr int32_t kTextCapacity = 500;
    // Bytes bound for each text column: room for kTextCapacity characters of
    // UTF-8. A longer value is read again whole before it is decoded.
    static constexpr int32_t kTextBytes = 4 * kTextCapacity;

    explicit DbEventCursorC(DbConnectionC* connection);
    ~DbEventCursorC() override;

protected:
    bool BindGetList(DbResultC& result, const DbRequestC& request) override;
    bool ReadRow(const DbValueArrayC& outputs, int32_t handle, DbResultC& result) override;
};
