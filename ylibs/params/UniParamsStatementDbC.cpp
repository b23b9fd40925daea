/*
 * Carries out storage operations by running fixed SQL through the statement methods a back end
 * supplies. An operation enters the database for its scope, turns names into ids with small
 * lookups, and then reads or changes rows by those ids. LoadTables has to run before ReadRange,
 * ReadEnums and ReadSets, which here answer from the caches it fills. A failed statement leaves
 * its message in errorText_ while the code goes to lastError_, and writes touch the objects in
 * memory only after their SQL has succeeded.
 */
#include "params/UniParamsStatementDbC.h"

#include <new>

#include "params/UniParamsSql.h"

using namespace uniparams_sql;

const char* UniParamsStatementDbC::DeleteValueSql() const { return kDeleteValue; }

// The default opens nothing: it suits a back end whose connection is already open, and otherwise
// fails with the open error.
bool UniParamsStatementDbC::Enter(Access) { return IsOpen() || NotOpen(); }

bool UniParamsStatementDbC::NotOpen() {
    SetError(UERR_DB_OPEN_ERROR, "the database is not open");
    return false;
}

// The default finds the new row by its name again, at the cost of one more query.
bool UniParamsStatementDbC::LastSetId(const StringC& name, int32_t* id) { return FindSetId(name, id); }

int UniParamsStatementDbC::FirstId(const char* format, Args args, int32_t* id, Lookup lookup) {
    UniParamsRowBufferC row = UniParamsRowBufferC::Id();
    // Returning false after the first row stops the query, so rows is 1 even if more rows match.
    // Without a row, *id keeps the caller's value.
    const int rows = Query(format, args, row, [] { return false; }, lookup);
    if (rows > 0) *id = row.Int(0);
    return rows < 0 ? -1 : rows;
}

// The caches come first because ReadSets walks the set cache. The first failing step ends the
// load, and its code here replaces the one the step left: a ReadGroups that cannot enter reports
// the group error, not the open error. What earlier steps added stays, but loaded_ is not set.
bool UniParamsStatementDbC::LoadTables() {
    if (!FillCaches()) {
        lastError_ = UERR_DB_ERROR;
        return false;
    }
    if (!ReadGroups()) {
        lastError_ = UERR_DB_GROUP_READ_ERROR;
        return false;
    }
    if (!ReadParams()) {
        lastError_ = UERR_DB_PARAM_READ_ERROR;
        return false;
    }
    if (!ReadSets(nullptr)) {
        lastError_ = UERR_DB_SETS_READ_ERROR;
        return false;
    }
    loaded_ = 1;
    return true;
}

bool UniParamsStatementDbC::FillCaches() {
    // Lends the cache this back end's Query, so that one cache class can serve different back
    // ends. The cache's statements run without arguments.
    return cache_.Fill(
        [this](const char* sql, UniParamsRowBufferC& row, const std::function<bool()>& each) {
            return Query(sql, {}, row, each, Lookup::once);
        },
        &errorText_);
}

bool UniParamsStatementDbC::ReadGroups() {
    const Operation operation(*this, Access::read);
    if (!operation.Entered()) return false;
    UniParamsRowBufferC row = UniParamsRowBufferC::Groups();
    const int rows = Query(kSelectGroups, {}, row,
                           [&] {
                               UniParamGroupC* group = row.NewGroup();
                               if (group != nullptr) groups_.Insert(group->GetCodeName().CStr(), group);
                               return true;
                           },
                           Lookup::once);
    if (rows < 0) lastError_ = UERR_DB_GROUP_READ_ERROR;
    return rows >= 0;
}

bool UniParamsStatementDbC::ReadParams() {
    UniParamsRowBufferC row = UniParamsRowBufferC::Params();
    bool ok = true;
    // The assignment keeps AddParam's result: a refused parameter stops the query, yet rows is
    // still positive then, so ok has to be tested as well.
    const int rows = Query(kSelectParams, {}, row, [&] { return ok = AddParam(row.Param()); }, Lookup::once);
    return rows >= 0 && ok;
}

// From the set cache, in its walk order.
bool UniParamsStatementDbC::ReadSets(NameList* list) {
    return cache_.VisitSets([&](int32_t id, const StringC& name) { return RegisterSet(list, id, name); });
}

bool UniParamsStatementDbC::ReadSetValues(UniParamSetC* set) {
    // Unlike ReadParamValue, this enters no operation of its own. It relies on the caller's, as in
    // ReadSingleSet, or on a database that is already open.
    if (!IsOpen()) return NotOpen();
    UniParamsRowBufferC row = UniParamsRowBufferC::Values();
    bool ok = true;
    const int rows =
        Query(kSelectSetValues, {set->GetId()}, row,
              [&] { return ok = AddSetValue(set, row.CodeName(), row.TypeId(), row.StoredText()); }, Lookup::once);
    if (rows < 0) lastError_ = UERR_DB_GROUP_READ_ERROR;
    return rows >= 0 && ok;
}

bool UniParamsStatementDbC::ReadParamValue(UniParamSetC* set, StringC codeName, UniParamValueC* value) {
    const Operation operation(*this, Access::read);
    if (!operation.Entered()) return false;
    UniParamsRowBufferC row = UniParamsRowBufferC::Values();
    // One row is enough, and it stays in the buffer after Query returns. The lookup may be
    // repeated on a new connection because nothing has been added to the model yet; a query that
    // adds objects row by row could hand over the same rows twice.
    const int rows = Query(kSelectValue, {set->GetId(), codeName}, row, [] { return false; }, Lookup::mayReconnect);
    if (rows < 0) {
        lastError_ = UERR_DB_PARAM_READ_ERROR;
        return false;
    }
    if (rows == 0) {
        SetError(UERR_PARAM_DOES_NOT_EXIST);
        return false;
    }
    *value = MakeValue(codeName, row.TypeId(), row.StoredText());
    return value->GetKind() != UNIPARAM_NONE;
}

bool UniParamsStatementDbC::ReadSingleSet(StringC name) {
    const Operation operation(*this, Access::read);
    if (!operation.Entered()) return false;
    int32_t id = 0;
    // A failed lookup returns before ReplaceSingleSet, so the set held until now stays.
    if (!FindSetId(name, &id)) return false;
    auto* set = new (std::nothrow) UniParamSetC(name, id);
    ReplaceSingleSet(set);
    if (set == nullptr) {
        // Not a set that does not exist: the code says so.
        SetError(UERR_DB_ERROR, "out of memory");
        return false;
    }
    const bool ok = ReadSetValues(set);
    if (!ok) ReplaceSingleSet(nullptr);  // a set that was not read whole is not kept
    return ok;
}

bool UniParamsStatementDbC::GetSetId(StringC name, int32_t* id) {
    const Operation operation(*this, Access::read);
    return operation.Entered() && FindSetId(name, id);
}

// A set that is not there says so with its own code, so that no failure,
// whatever code it left, can pass for it.
bool UniParamsStatementDbC::FindSetId(const StringC& name, int32_t* id) {
    const int found = FirstId(kSelectSetId, {name}, id, Lookup::mayReconnect);
    if (found == 0) SetError(UERR_SET_NOT_FOUND);
    // Only the code is assigned, which keeps the message the failed query left in errorText_.
    if (found < 0) lastError_ = UERR_DB_SETS_READ_ERROR;
    return found > 0;
}

bool UniParamsStatementDbC::ReadRange(std::string_view, int32_t paramId, StringC* minimum, StringC* maximum) {
    return cache_.FindRange(paramId, minimum, maximum);
}

UniParamEnumC* UniParamsStatementDbC::ReadEnums(std::string_view codeName, int kind, int32_t paramId, int* count) {
    return cache_.MakeEnums(codeName, kind, paramId, count);
}

// Updates an existing value row; a parameter without a row in this set is an error, not an insert.
// The new value is built from the payload, checked, encoded and written in that order, and each
// step returns early on failure.
bool UniParamsStatementDbC::WriteParamValue(StringC setName, UniParamValueC& stored, const void* payload) {
    const Operation operation(*this, Access::write);
    if (!operation.Entered()) return false;
    const StringC codeName = stored.GetName();
    int32_t valueId = 0;
    const int found = FirstId(kSelectValueId, {codeName, setName}, &valueId);
    if (found <= 0) {
        // Each failure leaves a code of its own; a failed statement keeps its text.
        if (found == 0) errorText_ = StringC();
        lastError_ = found < 0 ? UERR_DB_PARAM_READ_ERROR : UERR_PARAM_DOES_NOT_EXIST;
        return false;
    }
    bool built = false;
    UniParamValueC value(codeName, stored.GetKind(), nullptr, payload, &built);
    if (!built) {
        SetError(UERR_BAD_FORMAT);
        return false;
    }
    // The check has to see the plain value, since EncodeStoredValue may rewrite the text that goes
    // to the database.
    if (!CheckValue(codeName, value)) {
        SetError(UERR_OUT_OF_RANGE);
        return false;
    }
    StringC text = value.GetText();
    if (EncodeStoredValue(codeName, &text, value.GetKind(), nullptr) == UNIPARAM_NONE) {
        SetError(UERR_CRYPT_ERROR);
        return false;
    }
    if (!Run(kUpdateValue, {text, valueId})) {
        lastError_ = UERR_DB_WRITE_ERROR;
        return false;
    }
    // Assigned last, so that a failure above leaves the value in memory as it was.
    stored = value;
    return true;
}

bool UniParamsStatementDbC::InsertParamValue(int32_t setId, UniParamValueC* value, StringC text) {
    const Operation operation(*this, Access::write);
    if (!operation.Entered()) return false;
    const StringC codeName = value->GetName();
    int32_t paramId = 0;
    const int found = FirstId(kSelectParamId, {codeName}, &paramId);
    if (found <= 0) {
        if (found == 0) errorText_ = StringC();
        lastError_ = found < 0 ? UERR_DB_PARAM_READ_ERROR : UERR_PARAM_DOES_NOT_EXIST;
        return false;
    }
    if (EncodeStoredValue(codeName, &text, value->GetKind(), nullptr) == UNIPARAM_NONE) {
        SetError(UERR_PARAM_DOES_NOT_EXIST);
        return false;
    }
    // The arguments follow the order of the placeholders, with the set id last: paramId 12, text 5
    // and setId 3 give VALUES (12,'5',3,'').
    if (Run(kInsertValue, {paramId, text, setId})) return true;
    lastError_ = UERR_DB_WRITE_ERROR;
    return false;
}

bool UniParamsStatementDbC::AddSet(StringC name) {
    const Operation operation(*this, Access::write);
    if (!operation.Entered()) return false;
    if (!Run(kInsertSet, {name})) {
        lastError_ = UERR_DB_WRITE_ERROR;
        return false;
    }
    // The new set is known to be empty: it is held without a read, which
    // would pass over the value table once for every set an import makes.
    int32_t id = 0;
    // The row is already inserted, so a missing id does not fail the call; the set is just not
    // held in memory.
    if (!LastSetId(name, &id)) return true;
    auto* set = new (std::nothrow) UniParamSetC(name, id);
    // Without the all-sets mode one set is held at a time, and the new one takes that place.
    if (!(loadMode_ & UNIPARAMS_LOAD_ALL_SETS)) {
        ReplaceSingleSet(set);
    } else if (set != nullptr && !sets_.Insert(name.CStr(), set)) {
        // A refused insert leaves the set owned here, so it must be freed.
        delete set;
    }
    return true;
}

// The set is found first (reading it is an operation of its own), then its
// rows go in one write step. The set when the step was committed, else null.
UniParamSetC* UniParamsStatementDbC::DeleteInStep(const StringC& setName,
                                                  const std::function<bool(const UniParamSetC*)>& deleteRows) {
    UniParamSetC* set = nullptr;
    if (!FindReadableSet(setName, &set)) return nullptr;
    // Success with a null set means that no such set exists, which is told apart from a failed
    // search.
    if (set == nullptr) {
        SetError(UERR_SET_NOT_FOUND);
        return nullptr;
    }
    const Operation operation(*this, Access::write);
    if (!operation.Entered()) return nullptr;
    // Declared after operation, so it is destroyed first and the step ends while the database is
    // still entered.
    UniParamsUpdateStepC step(*this);
    // The chain stops at the first failure: nothing is deleted unless the step has begun, and
    // nothing is committed unless deleteRows succeeded.
    return step.Begun() && deleteRows(set) && step.Commit() ? set : nullptr;
}

bool UniParamsStatementDbC::DeleteSet(StringC name) {
    UniParamSetC* set = DeleteInStep(name, [this](const UniParamSetC* found) { return DeleteSetRows(found); });
    // Marked only after the commit, so a failed delete leaves the set in memory unmarked.
    if (set != nullptr) set->MarkDeleted();
    return set != nullptr;
}

// The set's row goes before its values.
bool UniParamsStatementDbC::DeleteSetRows(const UniParamSetC* set) {
    // If the second statement fails, the false result keeps DeleteInStep from committing the
    // first.
    if (Run(kDeleteSet, {set->GetId()}) && Run(kDeleteSetValues, {set->GetId()})) return true;
    lastError_ = UERR_DB_WRITE_ERROR;
    return false;
}

bool UniParamsStatementDbC::DeleteParamValue(StringC setName, StringC codeName) {
    UniParamSetC* set =
        DeleteInStep(setName, [&](const UniParamSetC* found) { return DeleteValueRow(found, codeName); });
    if (set == nullptr) return false;
    // The set in memory holds its values in every load mode.
    UniParamValueC* value = set->Values().Find(codeName.CStr());
    // The value may be absent from memory; the row's delete is committed by then, so the call
    // still succeeds.
    if (value != nullptr) value->MarkDeleted();
    return true;
}

bool UniParamsStatementDbC::DeleteValueRow(const UniParamSetC* set, const StringC& codeName) {
    int32_t paramId = 0;
    const int found = FirstId(kSelectParamId, {codeName}, &paramId);
    if (found == 0) SetError(UERR_PARAM_DOES_NOT_EXIST);
    if (found < 0) lastError_ = UERR_DB_WRITE_ERROR;
    if (found <= 0) return false;
    // The set id comes first in either form of the statement: set 3 and parameter 12 give
    // param_set_id=3 and param_id=12. Swapped ids would still be valid SQL but match other rows.
    if (Run(DeleteValueSql(), {set->GetId(), paramId})) return true;
    lastError_ = UERR_DB_WRITE_ERROR;
    return false;
}
