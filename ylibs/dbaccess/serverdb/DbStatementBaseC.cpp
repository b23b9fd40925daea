/*
 * Holds what statements share: the codes, the SQL text and the value lists of the selected set.
 * AddValue sorts values into inputs and outputs, which derived statements later bind.
 */
#include "dbaccess/serverdb/DbStatementBaseC.h"

#include "dbaccess/serverdb/DbQueryCodes.h"

DbStatementBaseC::DbStatementBaseC(int32_t objectCode, int32_t action, int32_t subQuery, int32_t reserved)
    : objectCode_(objectCode), action_(action), subQuery_(subQuery), reserved_(reserved) {}

DbStatementBaseC::~DbStatementBaseC() = default;

const char* DbStatementBaseC::ErrorText(int32_t code) const {
    if (code == 0) return "OK";
    return code == 1 ? "LAST ERROR" : "Unknown error";
}

// The pointer must not be null-checked elsewhere: it is passed on as it comes.
void DbStatementBaseC::PrepareSql(const char* sql) { sql_ = sql; }

bool DbStatementBaseC::Cancel() { return EndTransaction(false); }

DbValueArrayC& DbStatementBaseC::GetOutputs() { return Outputs(); }

bool DbStatementBaseC::IsValid() const { return objectCode_ != kDbInvalidCode && action_ != kDbInvalidCode; }

bool DbStatementBaseC::AddValue(DbValueC* value) {
    // On false the value was not taken and still belongs to the caller.
    if (value == nullptr) return false;
    return value->GetDirection() == DB_INPUT ? Inputs().Add(value) : Outputs().Add(value);
}

bool DbStatementBaseC::SelectSet(int32_t set) {
    // Sets count from 1 while the lists count from 0. A refused number leaves the former set
    // selected.
    if (set < 1 || set > kSetCount) return false;
    currentSet_ = set;
    return true;
}

void DbStatementBaseC::ClearInputs() { Inputs().Clear(); }

void DbStatementBaseC::ClearOutputs() { Outputs().Clear(); }

bool DbStatementBaseC::HasValues() const {
    return inputLists_[currentSet_ - 1].Count() > 0 || outputLists_[currentSet_ - 1].Count() > 0;
}
