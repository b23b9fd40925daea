/*
 * Finds the fixed SQL text for an object code, action and sub-query. A table gives each object and
 * action a range of entries in the list of SQL texts, and the sub-query counts from the start of
 * that range. The four action methods go through SetText, which leaves "UNKNOWN" when there is no
 * such entry. GETLIST alone goes on to AppendConditions, where a derived query object adds its
 * where clause with JoinConditions.
 */
#include "dbaccess/serverdb/DbQueryC.h"

#include "dbaccess/serverdb/DbQueryCodes.h"
#include "dbaccess/serverdb/DbSqlTexts.h"

namespace {

// Entries of the text table for sub-queries 0, 1, ... of an action.
struct TextRangeC {
    // Both ends belong to the range, so {68, 70} holds three variants.
    int16_t first;
    int16_t last;
};

// SetText recognises a missing action by the negative first entry.
constexpr TextRangeC kNone = {-1, -1};

// Per object code: UPDATE, DELETE, GET, GETLIST. Objects 8, 9 and 10 have no
// query object.
constexpr TextRangeC kTextRanges[kDbLastObject + 1][4] = {
    /*  0 COUNTER */ {kNone, kNone, {19, 49}, kNone},
    /*  1 LOG */ {{109, 109}, {110, 110}, {111, 112}, {113, 114}},
    /*  2 HOST_PROFILE */ {{71, 81}, {82, 89}, {90, 98}, {99, 108}},
    /*  3 HOST */ {{55, 61}, {62, 65}, {66, 67}, {68, 70}},
    /*  4 ACCESS_TYPE */ {kNone, kNone, {0, 0}, {1, 5}},
    /*  5 SEC_ELEM */ {{245, 246}, {247, 247}, {248, 249}, {250, 251}},
    /*  6 SEC_PROFILE */ {{156, 157}, {158, 158}, {159, 159}, {160, 160}},
    /*  7 USER */ {{226, 232}, {233, 233}, {234, 236}, {237, 237}},
    /*  8 USER_VIEW */ {kNone, kNone, kNone, kNone},
    /*  9 USER_QUERY */ {kNone, kNone, kNone, kNone},
    /* 10 USER_REPORT */ {kNone, kNone, kNone, kNone},
    /* 11 PSWD_HISTORY */ {{131, 131}, {132, 132}, {133, 133}, {134, 134}},
    /* 12 SESSION */ {{166, 177}, {178, 188}, {192, 194}, {189, 191}},
    /* 13 SESSION_FILM */ {{195, 199}, {200, 200}, {206, 207}, {201, 205}},
    /* 14 SYS_TICKET */ {{218, 218}, {219, 219}, kNone, kNone},
    /* 15 BACKUP_METHOD */ {{12, 13}, {14, 14}, {15, 16}, {17, 18}},
    /* 16 TAPE */ {{220, 222}, {223, 223}, {224, 224}, {225, 225}},
    /* 17 BACKUP */ {{7, 10}, {11, 11}, kNone, {6, 6}},
    /* 18 SYS_MAPPING */ {{209, 211}, {212, 213}, {214, 215}, {216, 217}},
    /* 19 TSS_HOST */ {kNone, kNone, {123, 123}, {124, 124}},
    /* 20 TSS_GUEST */ {kNone, kNone, {121, 121}, {122, 122}},
    /* 21 TSS_GROUP */ {kNone, kNone, {117, 118}, {119, 120}},
    /* 22 TSS_ROLE */ {kNone, kNone, {128, 128}, {129, 129}},
    /* 23 TSS_RIGHT */ {kNone, kNone, {126, 126}, {127, 127}},
    /* 24 TSS_CONN */ {kNone, {116, 116}, kNone, {115, 115}},
    /* 25 TSS_SEC_LOG */ {kNone, kNone, kNone, {130, 130}},
    /* 26 TSS_LOG */ {kNone, kNone, kNone, {125, 125}},
    /* 27 SCRIPT */ {{140, 146}, {147, 147}, {148, 150}, {151, 151}},
    /* 28 SERVER */ {{161, 162}, {163, 163}, {164, 164}, {165, 165}},
    /* 29 FILM_CONTENTS */ {kNone, kNone, {50, 50}, kNone},
    /* 30 VERSION_INFO */ {{259, 259}, kNone, kNone, kNone},
    /* 31 HAC_AGENT */ {{51, 51}, {52, 52}, {53, 53}, {54, 54}},
    /* 32 ACCESS_SLOT */ {{260, 262}, {263, 263}, {264, 266}, {266, 266}},
};

}  // namespace

void DbQueryC::AppendConditions(int32_t, StringC&, const DbValueArrayC&) {}

// UPDATE, DELETE and GET leave the values alone; the statement binds them to the finished text.
void DbQueryC::UPDATE(int32_t subQuery, StringC& sql, const DbValueArrayC&) {
    SetText(DB_ACTION_UPDATE, subQuery, sql);
}

void DbQueryC::DELETE(int32_t subQuery, StringC& sql, const DbValueArrayC&) {
    SetText(DB_ACTION_DELETE, subQuery, sql);
}

void DbQueryC::GET(int32_t subQuery, StringC& sql, const DbValueArrayC&) { SetText(DB_ACTION_GET, subQuery, sql); }

void DbQueryC::GETLIST(int32_t subQuery, StringC& sql, const DbValueArrayC& values) {
    // No conditions after "UNKNOWN": the text fails at the driver as it is.
    if (SetText(DB_ACTION_GETLIST, subQuery, sql)) AppendConditions(subQuery, sql, values);
}

bool DbQueryC::SetText(int32_t action, int32_t subQuery, StringC& sql) const {
    // Set before the checks, so that each early return leaves this text behind.
    sql = "UNKNOWN";
    if (objectCode_ < 0 || objectCode_ > kDbLastObject) return false;
    // The action indexes the row unchecked and must be 1 to 4; the four callers pass just these
    // constants.
    const TextRangeC& range = kTextRanges[objectCode_][action - DB_ACTION_UPDATE];
    // For GETLIST of object 3 the range is 68 to 70: sub-query 2 gives entry 70, and sub-query 3
    // is refused because it exceeds 70 - 68.
    if (range.first < 0 || subQuery < 0 || subQuery > range.last - range.first) return false;
    const char* text = DbSqlText(range.first + subQuery);
    // An empty entry inside a range counts as a missing variant too.
    if (text == nullptr || *text == '\0') return false;
    sql = text;
    return true;
}

// Conditions A and B become " where A and B"; an empty list leaves the text as it was.
void DbQueryC::JoinConditions(StringC& sql, const std::vector<StringC>& conditions, const char* andText) {
    for (size_t i = 0; i < conditions.size(); ++i) {
        sql += i == 0 ? " where " : andText;
        sql += conditions[i];
    }
}
