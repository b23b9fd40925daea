#pragma once

#include "dbaccess/serverdb/DbQueryC.h"

// Object 26, the security server's event table RZEVNT. Its list query reads
// input positions 1 host, 2 event type, 3 created after, 4 created before,
// 5 created from, 6 description, 7 application mask, 8 category mask.
class DbEventQueryC : public DbQueryC {
public:
    DbEventQueryC();

    void AppendConditions(int32_t subQuery, StringC& sql, const DbValueArrayC& values) override;
};
