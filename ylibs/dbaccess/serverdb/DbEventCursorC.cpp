/*
 * Lists events by turning a request's filters into eight input values, adding six result columns,
 * and making a record of each fetched row. BindGetList runs once per query and hands the values to
 * the statement in a fixed order. ReadRow runs after each successful fetch and finds columns by
 * their position among the outputs, so the ColumnE numbers and the order of the output values have
 * to change together.
 */
#include "dbaccess/serverdb/DbEventCursorC.h"

#include "dbaccess/serverdb/DbDateTimeValueC.h"
#include "dbaccess/serverdb/DbIntValueC.h"
#include "dbaccess/serverdb/DbLongValueC.h"
#include "dbaccess/serverdb/DbNullValueC.h"
#include "dbaccess/serverdb/DbQueryCodes.h"
#include "dbaccess/serverdb/DbStringValueC.h"
#include "dbaccess/serverdb/DbTextHelpers.h"
#include "foundation/TextDecoding.h"

#include <cstring>
#include <new>
#include <optional>

namespace {

// Result columns in the output list.
enum ColumnE { kIdColumn = 1, kCreatedColumn, kEventTypeColumn, kSerialNoColumn, kHostColumn, kDescriptionColumn };

// Eight inputs and six result columns.
constexpr size_t kValueCount = 14;

// A missing filter still yields a value, a null one, so the inputs after it keep their positions.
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

// The characters kept of a text column, decoded as the whole value asks.
std::optional<StringC> KeptText(const DbValueArrayC& outputs, int column) {
    const char* text = TextOrNull(outputs, column);
    if (text == nullptr) return std::nullopt;
    // The whole length goes in although at most 500 characters are kept, because a single byte
    // late in the text can change how all of it is decoded.
    return TextHeadFromBytes(text, static_cast<int>(strlen(text)), DbEventCursorC::kTextCapacity);
}

// The pointer lives only as long as the optional, which is why ReadRow holds its texts in locals
// while it builds the record.
const char* TextOf(const std::optional<StringC>& text) { return text ? text->CStr() : nullptr; }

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
        // With the room reserved, emplace_back does not have to grow the list, which could throw
        // and leak the value just created.
        values.reserve(kValueCount);
        DateTimeC ageLimit = DaysAgo(kept->GetMaxAgeDays());
        values.emplace_back(PatternValue(kept->GetHost()));
        values.emplace_back(PatternValue(kept->GetEventType()));
        values.emplace_back(TimeValue(kept->GetCreatedAfter()));
        values.emplace_back(TimeValue(kept->GetCreatedBefore()));
        // A maximum age of -1 means no age filter, so the limit computed above goes unused and a
        // null value takes its place.
        values.emplace_back(TimeValue(kept->GetMaxAgeDays() != -1 ? &ageLimit : nullptr));
        values.emplace_back(PatternValue(kept->GetDescriptionPattern()));
        values.emplace_back(new DbIntValueC(kept->GetApplicationMask()));
        values.emplace_back(new DbIntValueC(kept->GetCategoryMask()));
        // The outputs start here, in ColumnE order: this is column 1, and the next DbLongValueC is
        // column 4.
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

// Created arrives as the database's text and is read as local time; the
// other texts are kept as the viewer shows them.
bool DbEventCursorC::ReadRow(const DbValueArrayC& outputs, int32_t handle, DbResultC&) {
    if (handle != DB_ACTION_GETLIST) return false;
    const char* createdText = TextOrNull(outputs, kCreatedColumn);
    DateTimeC created = TimeFromDbText(createdText);
    const std::optional<StringC> eventType = KeptText(outputs, kEventTypeColumn);
    const std::optional<StringC> host = KeptText(outputs, kHostColumn);
    const std::optional<StringC> description = KeptText(outputs, kDescriptionColumn);
    // An absent number becomes -1, and an absent Created is passed as null instead of the time
    // converted from no text.
    auto* row = new (std::nothrow)
        DbRequestBaseC(NumberOr(outputs, kIdColumn, -1), createdText != nullptr ? &created : nullptr, TextOf(eventType),
                       NumberOr(outputs, kSerialNoColumn, -1), TextOf(host), TextOf(description));
    // AppendRow deletes a record it refuses, so nothing is freed here; NextRow notices the missing
    // row by the count.
    return row != nullptr && AppendRow(handle, row);
}
