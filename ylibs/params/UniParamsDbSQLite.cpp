#include "params/UniParamsDbSQLite.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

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
// Values stored out of their parameters' order look the parameters up all
// over the table, and the small cache misses at nearly every row: then it
// grows to hold many of the table's pages, where a set streamed keeps none
// of its values in memory. Checked every kMissProbeRows rows; once the set
// is read, the cache is small again and its memory free for what follows.
const char kLookupCachePages[] = "PRAGMA cache_size=-4000";
constexpr int kMissProbeRows = 1024;

// The 32-bit id in a param_id column; rows without one match no parameter.
bool RowParamId(const SQLiteRowC& row, int column, int32_t* id) {
    long long value = 0;
    if (!row.IntegerValue(column, &value) || value != static_cast<int32_t>(value)) return false;
    *id = static_cast<int32_t>(value);
    return true;
}

// Calls call with the statement's values as SQLite's printf-like calls take
// them (%d an int, %q a text); the fixed statements take at most three. The
// call's result, or false when the values match no statement.
template <typename Call>
bool WithValues(std::initializer_list<UniParamsSqlArgC> args, const Call& call) {
    std::string kinds;
    std::string texts[3];
    int ids[3] = {0, 0, 0};
    int i = 0;
    for (const UniParamsSqlArgC& arg : args) {
        if (i == 3) return false;
        kinds += arg.isText ? 'q' : 'd';
        if (arg.isText) texts[i] = std::string(arg.text);
        ids[i] = arg.id;
        ++i;
    }
    const char* t[3] = {texts[0].c_str(), texts[1].c_str(), texts[2].c_str()};
    if (kinds == "d") return call(ids[0]);
    if (kinds == "q") return call(t[0]);
    if (kinds == "dq") return call(ids[0], t[1]);
    if (kinds == "qq") return call(t[0], t[1]);
    if (kinds == "qd") return call(t[0], ids[1]);
    if (kinds == "dd") return call(ids[0], ids[1]);
    if (kinds == "dqd") return call(ids[0], t[1], ids[2]);
    return false;
}

// One column of an SQLite row into a row buffer, its type asked once:
// integers as integers, everything else as text.
bool FillColumn(const SQLiteRowC& from, int column, UniParamsRowBufferC& row) {
    if (row.TextSize(column) == 0) {
        int number = 0;
        if (from.Int(column, &number)) {
            row.SetNumber(column, number);
        } else {
            row.SetNull(column);
        }
        return true;
    }
    const char* text = from.Value(column);
    if (text != nullptr) return row.SetText(column, text);
    row.SetNull(column);
    return true;
}

bool FillRow(const SQLiteRowC& from, UniParamsRowBufferC& row) {
    for (int column = 0; column < row.Columns(); ++column) {
        if (!FillColumn(from, column, row)) return false;
    }
    return true;
}

bool FillRow(const SQLiteTableC& table, int at, UniParamsRowBufferC& row) {
    for (int column = 0; column < row.Columns(); ++column) {
        if (table.Value(at, column) == nullptr) {
            row.SetNull(column);
        } else if (row.TextSize(column) == 0) {
            row.SetNumber(column, table.Int(at, column));
        } else if (!row.SetText(column, table.Text(at, column))) {
            return false;
        }
    }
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
            smallCache_ = db_.Exec(kReadCachePages);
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

void UniParamsDbSQLite::Close() {
    db_.Close();
    smallCache_ = false;
}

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
    SetError(UERR_DB_WRITE_ERROR, db_.ErrorText());
    return false;
}

bool UniParamsDbSQLite::CommitTransaction() {
    if (!db_.IsOpen()) return false;
    if (db_.Exec(kCommit)) return true;
    SetError(UERR_DB_WRITE_ERROR, db_.ErrorText());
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
    bool kept = true;
    const bool read = db_.ForEachRow(kSelectAllRanges, [&](const SQLiteRowC& row) {
        int32_t id = 0;
        if (!RowParamId(row, 0, &id)) return true;
        const ArenaTextC minimum = rangeTexts_.Shared(row.Text(1), static_cast<int>(strlen(row.Text(1))));
        const ArenaTextC maximum = rangeTexts_.Shared(row.Text(2), static_cast<int>(strlen(row.Text(2))));
        kept = !minimum.IsNull() && !maximum.IsNull();
        try {
            if (kept) ranges_.push_back(RangeRow{id, minimum.CStr(), maximum.CStr()});
        } catch (const std::bad_alloc&) {
            kept = false;
        }
        return kept;
    });
    // Rows of one parameter keep their order: the first one's texts count.
    if (!std::is_sorted(ranges_.begin(), ranges_.end(), ById)) std::stable_sort(ranges_.begin(), ranges_.end(), ById);
    return read && kept;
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
    ranges_ = {};
    rangeTexts_.Clear();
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

bool UniParamsDbSQLite::ReadRange(std::string_view, int32_t paramId, StringC* minimum, StringC* maximum) {
    if (!definitionsCached_) return ReadRangeRow(paramId, minimum, maximum);
    const auto [first, last] = std::equal_range(ranges_.begin(), ranges_.end(), RangeRow{paramId, nullptr, nullptr}, ById);
    // A parameter with more than one row has no range.
    if (last - first != 1) return false;
    *minimum = first->minimum;
    *maximum = first->maximum;
    return true;
}

bool UniParamsDbSQLite::ReadRangeRow(int32_t paramId, StringC* minimum, StringC* maximum) {
    SQLiteTableC table;
    if (!db_.GetTablePrintf(&table, kSelectRange, paramId) || table.Rows() != 1) return false;
    *minimum = table.Text(0, 0);
    *maximum = table.Text(0, 1);
    return true;
}

UniParamEnumC* UniParamsDbSQLite::ReadEnums(std::string_view codeName, int kind, int32_t paramId, int* count) {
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
UniParamEnumC* UniParamsDbSQLite::MakeEnums(std::string_view codeName, int kind, const EnumRows& rows, int* count) {
    if (rows.empty()) return nullptr;
    auto* enums = new (std::nothrow) UniParamEnumC[rows.size()];
    if (enums == nullptr) return nullptr;
    const StringC name(codeName);
    for (const EnumRow& row : rows) {
        bool parsed = false;
        UniParamValueC value(name, kind, row.value.CStr(), nullptr, &parsed);
        if (parsed) enums[(*count)++] = UniParamEnumC(row.name, value);
    }
    return enums;
}

bool UniParamsDbSQLite::Enter(Access access) {
    StringC message;
    if (access == Access::write) {
        OpenForWrite(&message);
    } else {
        OpenForRead(&message);
    }
    if (db_.IsOpen()) return true;
    SetError(UERR_DB_OPEN_ERROR, message);
    Release();
    return false;
}

void UniParamsDbSQLite::Leave() { Release(); }

bool UniParamsDbSQLite::Run(const char* format, Args args) {
    SQLiteTableC table;
    const bool ran = args.size() == 0 ? db_.Exec(format) : WithValues(args, [&](auto... values) {
        return db_.GetTablePrintf(&table, format, values...);
    });
    if (!ran) errorText_ = db_.ErrorText();
    return ran;
}

// The values of a set stream row by row; every other statement is a lookup
// of a row or two, run prepared with its values bound (the connection keeps
// it for the next one).
int UniParamsDbSQLite::Query(const char* format, Args args, UniParamsRowBufferC& row,
                             const std::function<bool()>& each, Lookup) {
    int rows = 0;
    bool filled = true;
    bool read = false;
    if (args.size() > 0 && format != kSelectSetValues) {
        SQLiteTableC table;
        read = WithValues(args, [&](auto... values) { return db_.GetTablePrintf(&table, format, values...); });
        for (int at = 0; read && filled && at < table.Rows(); ++at) {
            filled = FillRow(table, at, row);
            if (filled) ++rows;
            if (filled && !each()) break;
        }
    } else {
        long long misses = db_.CacheMisses();
        bool grown = false;
        const SQLiteDbC::RowVisitor visit = [&](const SQLiteRowC& from) {
            filled = FillRow(from, row);
            if (!filled) return false;
            if (++rows % kMissProbeRows == 0 && GrowCacheOnMisses(&misses)) grown = true;
            return each();
        };
        read = args.size() == 0 ? db_.ForEachRow(format, visit) : WithValues(args, [&](auto... values) {
            return db_.ForEachRowPrintf(visit, format, values...);
        });
        if (grown) smallCache_ = db_.Exec(kReadCachePages);
    }
    if (!filled) errorText_ = "out of memory";
    if (!read) errorText_ = db_.ErrorText();
    return read && filled ? rows : -1;
}

bool UniParamsDbSQLite::GrowCacheOnMisses(long long* misses) {
    const long long now = db_.CacheMisses();
    const bool grow = smallCache_ && IsStreaming() && now - *misses > kMissProbeRows / 2;
    if (grow) smallCache_ = !db_.Exec(kLookupCachePages);
    *misses = now;
    return grow && !smallCache_;
}

bool UniParamsDbSQLite::LastSetId(const StringC&, int32_t* id) {
    *id = static_cast<int32_t>(db_.LastInsertRowId());
    return true;
}

bool UniParamsDbSQLite::InTransaction() { return db_.InTransaction(); }
bool UniParamsDbSQLite::Begin() { return BeginTransaction(); }
bool UniParamsDbSQLite::Commit() { return CommitTransaction(); }
void UniParamsDbSQLite::Rollback() { db_.Exec("ROLLBACK"); }

bool UniParamsDbSQLite::Savepoint() {
    if (db_.Exec("SAVEPOINT uniparams_step")) return true;
    SetError(UERR_DB_WRITE_ERROR, db_.ErrorText());
    return false;
}

bool UniParamsDbSQLite::ReleaseSavepoint() {
    if (db_.Exec("RELEASE uniparams_step")) return true;
    SetError(UERR_DB_WRITE_ERROR, db_.ErrorText());
    return false;
}

void UniParamsDbSQLite::RollbackToSavepoint() { db_.Exec("ROLLBACK TO uniparams_step; RELEASE uniparams_step"); }
