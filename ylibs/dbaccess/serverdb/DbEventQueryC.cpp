/*
 * Turns the filter values of an event list request into the where clause of its SQL text. Each
 * filter that is present adds one condition, and the conditions are then joined with "and" behind
 * the text that GETLIST has already set. Text patterns stay as "?" markers for the statement to
 * bind, while times and masks are written into the text itself. The markers must stand in the
 * order of their values' positions, because the statement numbers them in that order.
 */
#include "dbaccess/serverdb/DbEventQueryC.h"

#include "dbaccess/serverdb/DbDateTimeValueC.h"
#include "dbaccess/serverdb/DbQueryCodes.h"
#include "dbaccess/serverdb/DbTextHelpers.h"
#include "foundation/Trace.h"

namespace {

enum PositionE {
    kHost = 1,
    kEventType = 2,
    kCreatedAfter = 3,
    kCreatedBefore = 4,
    kCreatedFrom = 5,
    kDescription = 6,
    kApplicationMask = 7,
    kCategoryMask = 8,
};

// The first character of EventType names the application.
constexpr const char* kApplicationParts[] = {
    " EventType like '*%' ",
    " EventType like 'H%' ",
    " EventType like 'G%' ",
};
// All three application bits (1 + 2 + 4): such a mask excludes nothing, so it adds no condition.
constexpr int kAllApplications = 7;

// Characters 2 on name the category.
constexpr const char* kCategoryParts[] = {
    " EventType like '_CON%' ", " EventType like '_SES%' ", " EventType like '_ACT%' ",
    " EventType like '_SEC%' ", " EventType like '_CFG%' ", " EventType like '_GW%' ",
};
constexpr int kAllCategories = 63;

// A value of another type counts as absent, so its filter is left out. AddTimeCondition relies on
// this type check for its cast.
const DbValueC* Present(const DbValueArrayC& values, int position, int32_t typeCode) {
    if (IsNull(values, position)) return nullptr;
    const DbValueC* value = values.Get(position);
    return value->GetTypeCode() == typeCode ? value : nullptr;
}

// " ( " part " or " part ... ") " for the set bits; none for 0, all or a negative mask.
template <size_t N>
void AddMaskCondition(std::vector<StringC>& conditions, const DbValueC* value, const char* const (&parts)[N],
                      int32_t all) {
    int32_t mask = value != nullptr ? value->Int32() : 0;
    // Mask 5 has bits 0 and 2 set and gives the parts for '*%' and 'G%' joined by "or".
    if (mask <= 0 || mask >= all) return;
    StringC condition(" ( ");
    bool first = true;
    for (size_t bit = 0; bit < N; ++bit) {
        if ((mask & (1 << bit)) == 0) continue;
        if (!first) condition += " or ";
        condition += parts[bit];
        first = false;
    }
    // The parentheses keep the "or" parts together once JoinConditions puts "and" around them.
    conditions.push_back(condition + ") ");
}

// suffix closes what the comparison opened.
void AddTimeCondition(std::vector<StringC>& conditions, const DbValueArrayC& values, int position,
                      const char* comparison, const char* suffix = "") {
    auto* value = static_cast<const DbDateTimeValueC*>(Present(values, position, DB_TYPE_DATETIME));
    if (value != nullptr) conditions.push_back(comparison + TimestampLiteral(value->GetTimestamp()) + suffix);
}

// Only a text is bound at a marker: any other value there would shift the markers.
void AddMarkerCondition(std::vector<StringC>& conditions, const DbValueArrayC& values, int position,
                        const char* condition) {
    if (Present(values, position, DB_TYPE_STRING) != nullptr) conditions.push_back(condition);
}

}  // namespace

DbEventQueryC::DbEventQueryC() : DbQueryC(kDbObjectTssLog) {}

void DbEventQueryC::AppendConditions(int32_t, StringC& sql, const DbValueArrayC& values) {
    std::vector<StringC> conditions;
    // The marker conditions follow positions 1, 2 and 6; moving one would bind its pattern to
    // another column.
    AddMarkerCondition(conditions, values, kHost, " Host like ? ");
    AddMarkerCondition(conditions, values, kEventType, " EventType like ? ");
    AddTimeCondition(conditions, values, kCreatedAfter, " Created > ");
    // A row without a date is earlier than any date: it counts as time 0.
    AddTimeCondition(conditions, values, kCreatedBefore, " ( Created < ", "or Created is null ) ");
    AddTimeCondition(conditions, values, kCreatedFrom, " Created >= ");
    AddMarkerCondition(conditions, values, kDescription, " Description like ? ");
    AddMaskCondition(conditions, Present(values, kApplicationMask, DB_TYPE_INT), kApplicationParts, kAllApplications);
    AddMaskCondition(conditions, Present(values, kCategoryMask, DB_TYPE_INT), kCategoryParts, kAllCategories);
    JoinConditions(sql, conditions, " and  ");
    DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "%s\n", sql.CStr());
}
