#include "params/UniParamsDbSQLite.h"

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <new>

#include "foundation/TimeFunctions.h"
#include "params/SQLiteRowC.h"
#include "params/SQLiteTableC.h"
#include "params/UniParamsSql.h"

using namespace uniparams_sql;

namespace {

const char kNoSets[] = "the database holds no parameter sets";

constexpr int kMaxOpenAttempts = 9;

// Reads pass over each table once: a small page cache lets SQLite reuse its
// buffers instead of taking fresh memory for every page.
const char kReadCachePages[] = "PRAGMA cache_size=64";

// The 32-bit id in a param_id column; rows without one match no parameter.
bool RowParamId(const SQLiteRowC& row, int column, int32_t* id) {
    long long value = 0;
    if (!row.IntegerValue(column, &value) || value != static_cast<int32_t>(value)) return false;
    *id = static_cast<int32_t>(value);
    return true;
}

}  // namespace

UniParamsDbSQLite::UniParamsDbSQLite() : sleep_([](int ms) { SleepMs(static_cast<unsigned>(ms)); }) {}

UniParamsDbSQLite::~UniParamsDbSQLite() { Close(); }

bool UniParamsDbSQLite::OpenOnce(StringC* message) {
    if (db_.Open(database_.CStr(), busyTimeoutMs_)) return true;
    if (message != nullptr) *message = db_.ErrorText();
    return false;
}

// Inside an update every open takes the writing path, so that reads and
// writes of the update share its one transaction.
void UniParamsDbSQLite::OpenForRead(StringC* message) {
    if (db_.IsOpen()) return;
    if (keepOpen_) {
        OpenForWrite(message);
        return;
    }
    srand(static_cast<unsigned>(time(nullptr) + getpid()));
    int sign = 1;
    for (int attempt = 1;; ++attempt) {
        if (OpenOnce(message)) {
            writeMode_ = 0;
            db_.Exec(kReadCachePages);
            if (reading_ && !db_.Exec(kBegin)) {
                if (message != nullptr) *message = db_.ErrorText();
                db_.Close();
            }
            return;
        }
        // Only a locked file is worth waiting for.
        if (attempt >= kMaxOpenAttempts || !db_.LastFailureWasBusy() || !FileExists(database_.CStr())) return;
        sleep_(1000 + sign * (rand() % 500));
        sign = -sign;
    }
}

void UniParamsDbSQLite::OpenForWrite(StringC* message) {
    if (writeMode_ == 1) {
        if (db_.IsOpen()) return;
        if (OpenOnce(message) && keepOpen_) BeginTransaction();
    } else {
        Close();
        OpenOnce(message);
    }
    if (db_.IsOpen()) writeMode_ = 1;
}

void UniParamsDbSQLite::Release() {
    if (!keepOpen_ && !loading_ && !reading_) Close();
}

// The file opens (and the transaction begins) with the first read.
bool UniParamsDbSQLite::BeginRead() {
    if (!keepOpen_) {
        Close();
        reading_ = true;
    }
    return true;
}

bool UniParamsDbSQLite::EndRead() {
    if (!reading_) return true;
    reading_ = false;
    const bool ok = !db_.InTransaction() || db_.Exec(kCommit);
    Close();
    return ok;
}

void UniParamsDbSQLite::Close() { db_.Close(); }

bool UniParamsDbSQLite::BeginUpdate() {
    keepOpen_ = 1;
    Close();
    writeMode_ = 1;
    return true;
}

// A failed commit is reported: the update's writes are then lost.
bool UniParamsDbSQLite::EndUpdate() {
    keepOpen_ = 0;
    bool ok = !db_.InTransaction() || CommitTransaction();
    Close();
    return ok;
}

bool UniParamsDbSQLite::BeginTransaction() {
    if (!db_.IsOpen()) return false;
    if (db_.Exec(kBegin)) return true;
    SetError(UERR_DB_GROUP_READ_ERROR, db_.ErrorText());
    return false;
}

bool UniParamsDbSQLite::CommitTransaction() {
    if (!db_.IsOpen()) return false;
    if (db_.Exec(kCommit)) return true;
    SetError(UERR_DB_GROUP_READ_ERROR, db_.ErrorText());
    return false;
}

bool UniParamsDbSQLite::Load(int mode) {
    if (loaded_) return true;
    loadMode_ = mode;
    StringC message;
    OpenForRead(&message);
    if (!db_.IsOpen()) {
        SetError(UERR_DB_OPEN_ERROR, message);
        Release();
        return false;
    }
    // One open file and one read transaction for the whole load.
    loading_ = true;
    const bool ownTransaction = !db_.InTransaction() && db_.Exec(kBegin);
    LoadGroups();
    CacheDefinitions();
    bool ok = LoadParams() && ReadSets(nullptr);
    DropDefinitions();
    if (ownTransaction) db_.Exec(kCommit);
    loading_ = false;
    Release();
    if (ok) loaded_ = 1;
    return ok;
}

// Two scans in all instead of two per parameter. Should either fail, the
// per-parameter statements run instead.
void UniParamsDbSQLite::CacheDefinitions() {
    definitionsCached_ = CacheRanges() && CacheEnums();
    if (!definitionsCached_) DropDefinitions();
}

// A row whose param_id is no integer matches no parameter, as in the
// per-parameter statements.
bool UniParamsDbSQLite::CacheRanges() {
    return db_.ForEachRow(kSelectAllRanges, [this](const SQLiteRowC& row) {
        int32_t id = 0;
        if (!RowParamId(row, 0, &id)) return true;
        RangeRows& range = ranges_[id];
        if (++range.rows == 1) {
            range.minimum = row.Text(1);
            range.maximum = row.Text(2);
        }
        return true;
    });
}

bool UniParamsDbSQLite::CacheEnums() {
    return db_.ForEachRow(kSelectAllEnums, [this](const SQLiteRowC& row) {
        int32_t id = 0;
        if (RowParamId(row, 2, &id)) enums_[id].push_back({row.Text(0), row.Text(1)});
        return true;
    });
}

void UniParamsDbSQLite::DropDefinitions() {
    definitionsCached_ = false;
    ranges_.clear();
    enums_.clear();
}

void UniParamsDbSQLite::LoadGroups() {
    SQLiteTableC table;
    if (!db_.GetTable(kSelectGroups, &table)) {
        SetError(UERR_DB_GROUP_READ_ERROR, db_.ErrorText());
        return;
    }
    for (int row = 0; row < table.Rows(); ++row) {
        auto* group = new (std::nothrow)
            UniParamGroupC(table.Int(row, 0), table.Text(row, 1), table.Text(row, 2), table.Text(row, 3));
        if (group != nullptr) groups_.Insert(table.Text(row, 1), group);
    }
}

bool UniParamsDbSQLite::LoadParams() {
    StringC message;
    OpenForRead(&message);
    if (!db_.IsOpen()) {
        SetError(UERR_DB_OPEN_ERROR, message);
        return false;
    }
    // The first refused row ends the reading.
    bool added = true;
    const bool read = db_.ForEachRow(kSelectParams, [&](const SQLiteRowC& row) {
        added = AddParam(UniParamRowC::FromRow(row));
        return added;
    });
    if (!read) SetError(UERR_DB_ERROR, db_.ErrorText());
    Release();
    return read && added;
}

bool UniParamsDbSQLite::ReadSets(NameList* list) {
    StringC message;
    OpenForRead(&message);
    if (!db_.IsOpen()) {
        SetError(UERR_DB_OPEN_ERROR, message);
        return false;
    }
    SQLiteTableC table;
    bool ok = db_.GetTable(kSelectSets, &table);
    if (!ok) {
        SetError(UERR_DB_SETS_READ_ERROR, db_.ErrorText());
    } else if (table.Rows() == 0) {
        SetError(UERR_DB_SETS_READ_ERROR, kNoSets);
        ok = false;
    }
    for (int row = 0; ok && row < table.Rows(); ++row) {
        // Every row is handed on; the last one's result counts.
        bool last = RegisterSet(list, table.Int(row, 0), table.Text(row, 1));
        if (row == table.Rows() - 1) ok = last;
    }
    Release();
    return ok;
}

bool UniParamsDbSQLite::ReadSetValues(UniParamSetC* set) {
    bool added = true;
    const bool read = db_.ForEachRowPrintf(
        [&](const SQLiteRowC& row) {
            added = AddSetValue(set, row.Text(1), row.Int(2), row.Text(3));
            return added;
        },
        kSelectSetValues, set->GetId());
    if (!read) SetError(UERR_DB_ERROR, db_.ErrorText());
    return read && added;
}

bool UniParamsDbSQLite::ReadParamValue(UniParamSetC* set, StringC codeName, UniParamValueC* value) {
    OpenForRead(nullptr);
    if (!db_.IsOpen()) return false;
    SQLiteTableC table;
    bool found = false;
    if (!db_.GetTablePrintf(&table, kSelectValue, set->GetId(), codeName.CStr())) {
        SetError(UERR_DB_ERROR, db_.ErrorText());
    } else if (table.Rows() > 0) {
        *value = MakeValue(codeName, table.Int(0, 2), table.Text(0, 3));
        found = value->GetKind() != UNIPARAM_NONE;
    }
    Release();
    return found;
}

bool UniParamsDbSQLite::ReadSingleSet(StringC name) {
    StringC message;
    OpenForRead(&message);
    if (!db_.IsOpen()) {
        SetError(UERR_DB_OPEN_ERROR, message);
        return false;
    }
    SQLiteTableC table;
    bool ok = false;
    if (!db_.GetTablePrintf(&table, kSelectSetId, name.CStr())) {
        SetError(UERR_DB_SETS_READ_ERROR, db_.ErrorText());
    } else if (table.Rows() > 0) {
        auto* set = new (std::nothrow) UniParamSetC(name, table.Int(0, 0));
        ReplaceSingleSet(set);
        ok = set != nullptr && ReadSetValues(set);
        // A set that was not read whole is not kept.
        if (!ok) ReplaceSingleSet(nullptr);
    }
    Release();
    return ok;
}

bool UniParamsDbSQLite::GetSetId(StringC name, int32_t* id) {
    OpenForRead(nullptr);
    if (!db_.IsOpen()) return false;
    SQLiteTableC table;
    bool found = false;
    if (!db_.GetTablePrintf(&table, kSelectSetId, name.CStr())) {
        SetError(UERR_DB_GROUP_READ_ERROR, db_.ErrorText());
    } else if (table.Rows() > 0) {
        *id = table.Int(0, 0);
        found = true;
    }
    Release();
    return found;
}

bool UniParamsDbSQLite::ReadRange(StringC, int32_t paramId, StringC* minimum, StringC* maximum) {
    if (!definitionsCached_) return ReadRangeRow(paramId, minimum, maximum);
    auto range = ranges_.find(paramId);
    if (range == ranges_.end() || range->second.rows != 1) return false;
    *minimum = range->second.minimum;
    *maximum = range->second.maximum;
    return true;
}

bool UniParamsDbSQLite::ReadRangeRow(int32_t paramId, StringC* minimum, StringC* maximum) {
    SQLiteTableC table;
    if (!db_.GetTablePrintf(&table, kSelectRange, paramId) || table.Rows() != 1) return false;
    *minimum = table.Text(0, 0);
    *maximum = table.Text(0, 1);
    return true;
}

UniParamEnumC* UniParamsDbSQLite::ReadEnums(StringC codeName, int kind, int32_t paramId, int* count) {
    *count = 0;
    if (!definitionsCached_) {
        EnumRows rows;
        return ReadEnumRows(paramId, &rows) ? MakeEnums(codeName, kind, rows, count) : nullptr;
    }
    auto rows = enums_.find(paramId);
    return rows == enums_.end() ? nullptr : MakeEnums(codeName, kind, rows->second, count);
}

bool UniParamsDbSQLite::ReadEnumRows(int32_t paramId, EnumRows* rows) {
    SQLiteTableC table;
    if (!db_.IsOpen() || !db_.GetTablePrintf(&table, kSelectEnums, paramId)) return false;
    for (int row = 0; row < table.Rows(); ++row) rows->push_back({table.Text(row, 0), table.Text(row, 1)});
    return true;
}

// Entries whose value does not parse in the kind are left out.
UniParamEnumC* UniParamsDbSQLite::MakeEnums(const StringC& codeName, int kind, const EnumRows& rows, int* count) {
    if (rows.empty()) return nullptr;
    auto* enums = new (std::nothrow) UniParamEnumC[rows.size()];
    if (enums == nullptr) return nullptr;
    for (const EnumRow& row : rows) {
        bool parsed = false;
        UniParamValueC value(codeName, kind, row.value.CStr(), nullptr, &parsed);
        if (parsed) enums[(*count)++] = UniParamEnumC(row.name, value);
    }
    return enums;
}

bool UniParamsDbSQLite::WriteParamValue(StringC setName, UniParamValueC& stored, const void* payload) {
    StringC message;
    OpenForWrite(&message);
    if (!db_.IsOpen()) {
        SetError(UERR_DB_OPEN_ERROR, message);
        return false;
    }
    bool ok = WriteValue(setName, stored, payload);
    Release();
    return ok;
}

bool UniParamsDbSQLite::WriteValue(const StringC& setName, UniParamValueC& stored, const void* payload) {
    SQLiteTableC table;
    if (!db_.GetTablePrintf(&table, kSelectValueId, stored.GetName().CStr(), setName.CStr())) {
        SetError(UERR_DB_WRITE_ERROR, db_.ErrorText());
        return false;
    }
    if (table.Rows() != 1) {
        SetError(UERR_PARAM_DOES_NOT_EXIST);
        return false;
    }
    int valueId = table.Int(0, 0);
    bool built = false;
    UniParamValueC value(stored.GetName(), stored.GetKind(), nullptr, payload, &built);
    if (!built) {
        SetError(UERR_BAD_FORMAT);
        return false;
    }
    if (!CheckValue(value.GetName(), value)) {
        SetError(UERR_OUT_OF_RANGE);
        return false;
    }
    StringC text = value.GetText();
    if (EncodeStoredValue(value.GetName(), &text, value.GetKind(), nullptr) == UNIPARAM_NONE) {
        SetError(UERR_CRYPT_ERROR);
        return false;
    }
    if (!db_.GetTablePrintf(&table, kUpdateValue, text.CStr(), valueId)) {
        SetError(UERR_DB_WRITE_ERROR, db_.ErrorText());
        return false;
    }
    stored = value;
    return true;
}

bool UniParamsDbSQLite::InsertParamValue(int32_t setId, UniParamValueC* value, StringC text) {
    StringC message;
    OpenForWrite(&message);
    if (!db_.IsOpen()) {
        SetError(UERR_DB_OPEN_ERROR, message);
        return false;
    }
    bool ok = InsertValue(setId, value, text);
    Release();
    return ok;
}

bool UniParamsDbSQLite::InsertValue(int32_t setId, UniParamValueC* value, StringC text) {
    SQLiteTableC table;
    if (!db_.GetTablePrintf(&table, kSelectParamId, value->GetName().CStr())) {
        SetError(UERR_DB_PARAM_READ_ERROR, db_.ErrorText());
        return false;
    }
    if (table.Rows() == 0) {
        SetError(UERR_PARAM_DOES_NOT_EXIST);
        return false;
    }
    int paramId = table.Int(0, 0);
    if (EncodeStoredValue(value->GetName(), &text, value->GetKind(), nullptr) == UNIPARAM_NONE) {
        SetError(UERR_PARAM_DOES_NOT_EXIST);
        return false;
    }
    if (!db_.GetTablePrintf(&table, kInsertValue, paramId, text.CStr(), setId)) {
        SetError(UERR_DB_WRITE_ERROR, db_.ErrorText());
        return false;
    }
    return true;
}

bool UniParamsDbSQLite::AddSet(StringC name) {
    StringC message;
    OpenForWrite(&message);
    if (!db_.IsOpen()) {
        SetError(UERR_DB_OPEN_ERROR, message);
        return false;
    }
    SQLiteTableC table;
    bool ok = db_.GetTablePrintf(&table, kInsertSet, name.CStr());
    if (!ok) {
        SetError(UERR_DB_WRITE_ERROR, db_.ErrorText());
    } else if (loadMode_ & UNIPARAMS_LOAD_ALL_SETS) {
        auto* set = new (std::nothrow) UniParamSetC(name, static_cast<int32_t>(db_.LastInsertRowId()));
        if (set != nullptr) sets_.Insert(name.CStr(), set);
    }
    Release();
    return ok;
}

bool UniParamsDbSQLite::DeleteSet(StringC name) {
    UniParamSetC* set = FindSet(name);
    if (set == nullptr) {
        SetError(UERR_SET_NOT_FOUND);
        return false;
    }
    StringC message;
    OpenForWrite(&message);
    if (!db_.IsOpen()) {
        SetError(UERR_DB_OPEN_ERROR, message);
        return false;
    }
    bool nested = false;
    bool ok = BeginStep(&nested);
    if (ok) ok = EndStep(nested, DeleteSetRows(set));
    if (ok) set->MarkDeleted();
    Release();
    return ok;
}

// The set's row goes before its values.
bool UniParamsDbSQLite::DeleteSetRows(UniParamSetC* set) {
    SQLiteTableC table;
    if (db_.GetTablePrintf(&table, kDeleteSet, set->GetId()) &&
        db_.GetTablePrintf(&table, kDeleteSetValues, set->GetId())) {
        return true;
    }
    SetError(UERR_DB_WRITE_ERROR, db_.ErrorText());
    return false;
}

bool UniParamsDbSQLite::DeleteParamValue(StringC setName, StringC codeName) {
    UniParamSetC* set = FindSet(setName);
    if (set == nullptr) {
        SetError(UERR_SET_NOT_FOUND);
        return false;
    }
    StringC message;
    OpenForWrite(&message);
    if (!db_.IsOpen()) {
        SetError(UERR_DB_OPEN_ERROR, message);
        return false;
    }
    bool nested = false;
    bool ok = BeginStep(&nested);
    if (ok) ok = EndStep(nested, DeleteValueRow(set, codeName));
    if (ok) {
        // The set in memory holds its values in every load mode.
        UniParamValueC* value = set->Values().Find(codeName.CStr());
        if (value != nullptr) value->MarkDeleted();
    }
    Release();
    return ok;
}

bool UniParamsDbSQLite::DeleteValueRow(UniParamSetC* set, const StringC& codeName) {
    SQLiteTableC table;
    if (!db_.GetTablePrintf(&table, kSelectParamId, codeName.CStr())) {
        SetError(UERR_PARAM_DOES_NOT_EXIST, db_.ErrorText());
        return false;
    }
    if (table.Rows() == 0) {
        SetError(UERR_PARAM_DOES_NOT_EXIST);
        return false;
    }
    int paramId = table.Int(0, 0);
    if (!db_.GetTablePrintf(&table, kDeleteValue, set->GetId(), paramId)) {
        SetError(UERR_DB_WRITE_ERROR, db_.ErrorText());
        return false;
    }
    return true;
}

bool UniParamsDbSQLite::BeginStep(bool* nested) {
    *nested = db_.InTransaction();
    if (!*nested) return BeginTransaction();
    if (db_.Exec("SAVEPOINT uniparams_step")) return true;
    SetError(UERR_DB_GROUP_READ_ERROR, db_.ErrorText());
    return false;
}

// Commits (or releases the savepoint) after success, rolls back after a failure.
bool UniParamsDbSQLite::EndStep(bool nested, bool ok) {
    if (!ok) {
        db_.Exec(nested ? "ROLLBACK TO uniparams_step; RELEASE uniparams_step" : "ROLLBACK");
        return false;
    }
    if (!nested) return CommitTransaction();
    if (db_.Exec("RELEASE uniparams_step")) return true;
    SetError(UERR_DB_WRITE_ERROR, db_.ErrorText());
    return false;
}
