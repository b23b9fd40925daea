#include "dbaccess/serverdb/DbEventCursorC.h"

#include "dbaccess/serverdb/DbDateTimeValueC.h"
#include "dbaccess/serverdb/DbIntValueC.h"
#include "dbaccess/serverdb/DbLongValueC.h"
#include "dbaccess/serverdb/DbNullValueC.h"
#include "dbaccess/serverdb/DbQueryCodes.h"
#include "dbaccess/serverdb/DbStringValueC.h"
#include "dbaccess/serverdb/DbTextHelpers.h"

#include <new>

namespace {

// Result columns in the output list.
enum ColumnE { kId = 1, kCreated, kEventType, kSerialNo, kHost, kDescription };

// Eight inputs and six result columns.
constexpr size_t kValueCount = 14;

DbValueC* PatternValue(const char* pattern) {
    if (pattern == nullptr) return new DbNullValueC();
    return new DbStringValueC(LikePattern(pattern).CStr());
}

DbValueC* TimeValue(const DateTimeC* time) {
    if (time == nullptr) return new DbNullValueC();
    return new DbDateTimeValueC(*time);
}

const DbValueC* Present(const DbValueArrayC& outputs, int column) {
    const DbValueC* value = outputs.Get(column);
    return value != nullptr && !value->IsNullValue() ? value : nullptr;
}

const char* TextOrNull(const DbValueArrayC& outputs, int column) {
    const DbValueC* value = Present(outputs, column);
    return value != nullptr ? value->Text() : nullptr;
}

int32_t NumberOr(const DbValueArrayC& outputs, int column, int32_t absent) {
    const DbValueC* value = Present(outputs, column);
    return value != nullptr ? value->Int32() : absent;
}

}  // namespace

DbEventCursorC::DbEventCursorC(DbConnectionC* connection) : DbCursorC(connection, kDbObjectTssLog) {}

DbEventCursorC::~DbEventCursorC() = default;

bool DbEventCursorC::BindGetList(DbResultC& result, const DbRequestC& request) {
    const DbRequestC* kept = KeepRequest(result, request);
    if (kept == nullptr || kept->GetSubQuery() != 0) return false;
    ValueList values;
    try {
        values.reserve(kValueCount);
        DateTimeC ageLimit = DaysAgo(kept->GetMaxAgeDays());
        values.emplace_back(PatternValue(kept->GetHost()));
        values.emplace_back(PatternValue(kept->GetEventType()));
        values.emplace_back(TimeValue(kept->GetCreatedAfter()));
        values.emplace_back(TimeValue(kept->GetCreatedBefore()));
        values.emplace_back(TimeValue(kept->GetMaxAgeDays() != -1 ? &ageLimit : nullptr));
        values.emplace_back(PatternValue(kept->GetDescriptionPattern()));
        values.emplace_back(new DbIntValueC(kept->GetApplicationMask()));
        values.emplace_back(new DbIntValueC(kept->GetCategoryMask()));
        values.emplace_back(new DbLongValueC(DB_OUTPUT));
        values.emplace_back(new DbStringValueC(kTextBytes, DB_OUTPUT));
        values.emplace_back(new DbStringValueC(kTextBytes, DB_OUTPUT));
        values.emplace_back(new DbLongValueC(DB_OUTPUT));
        values.emplace_back(new DbStringValueC(kTextBytes, DB_OUTPUT));
        values.emplace_back(new DbStringValueC(kTextBytes, DB_OUTPUT));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return SetValues(result, values);
}

// Created arrives as the database's text and is read as local time.
bool DbEventCursorC::ReadRow(const DbValueArrayC& outputs, int32_t handle, DbResultC&) {
    if (handle != DB_ACTION_GETLIST) return false;
    const char* createdText = TextOrNull(outputs, kCreated);
    DateTimeC created = TimeFromDbText(createdText);
    auto* row = new (std::nothrow) DbRequestBaseC(
        NumberOr(outputs, kId, -1), createdText != nullptr ? &created : nullptr, TextOrNull(outputs, kEventType),
        NumberOr(outputs, kSerialNo, -1), TextOrNull(outputs, kHost), TextOrNull(outputs, kDescription));
    return row != nullptr && AppendRow(handle, row);
}
