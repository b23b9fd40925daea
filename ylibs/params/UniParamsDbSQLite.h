#pragma once

#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/TextArenaC.h"
#include "params/SQLiteDbC.h"
#include "params/UniParamsStatementDbC.h"

// Back end on an SQLite 3 database file. The file is opened for each unit of
// work and closed again, except inside BeginUpdate .. EndUpdate, where it
// stays open in one transaction. Load reads the tables itself; the other
// storage operations are UniParamsStatementDbC's, and this class runs their
// statements.
class UniParamsDbSQLite : public UniParamsStatementDbC {
public:
    using SleepFunction = std::function<void(int ms)>;

    static constexpr int kBusyTimeoutMs = 1000;

    UniParamsDbSQLite();
    ~UniParamsDbSQLite() override;

    bool Load(int mode) override;
    bool BeginUpdate() override;
    bool EndUpdate() override;
    void Close() override;
    bool ReadRange(std::string_view codeName, int32_t paramId, StringC* minimum, StringC* maximum) override;
    UniParamEnumC* ReadEnums(std::string_view codeName, int kind, int32_t paramId, int* count) override;
    void OpenForWrite(StringC* message) override;
    void OpenForRead(StringC* message) override;
    void Release() override;
    bool BeginTransaction() override;
    bool CommitTransaction() override;
    bool ReadSets(NameList* list) override;
    bool BeginRead() override;
    bool EndRead() override;

    // How OpenForRead waits between its attempts on a locked file, and the
    // busy time-out of every open (tests shorten both).
    void SetSleepFunction(SleepFunction sleep) { sleep_ = std::move(sleep); }
    void SetBusyTimeout(int ms) { busyTimeoutMs_ = ms; }

protected:
    bool IsOpen() const override { return db_.IsOpen(); }
    // Opens the file for the operation (it stays open inside an update or a read).
    bool Enter(Access access) override;
    void Leave() override;
    bool Run(const char* format, Args args) override;
    int Query(const char* format, Args args, UniParamsRowBufferC& row, const std::function<bool()>& each,
              Lookup lookup) override;
    // The row id of the insert.
    bool LastSetId(const StringC& name, int32_t* id) override;
    // The statements of a write step: inside an update, a savepoint.
    bool InTransaction() override;
    bool Begin() override;
    bool Commit() override;
    void Rollback() override;
    bool Savepoint() override;
    bool ReleaseSavepoint() override;
    void RollbackToSavepoint() override;

private:
    bool OpenOnce(StringC* message);
    // Grows the small read cache of a streamed set when most of the rows
    // read since *misses was taken missed it; takes *misses anew. Whether
    // it grew the cache.
    bool GrowCacheOnMisses(long long* misses);
    void LoadGroups();
    bool LoadParams();

    // Ranges and enumerations of every parameter, read once by Load. A
    // range's texts lie in rangeTexts_.
    struct RangeRow {
        int32_t id;
        const char* minimum;
        const char* maximum;
    };
    static bool ById(const RangeRow& a, const RangeRow& b) { return a.id < b.id; }
    struct EnumRow {
        StringC name;
        StringC value;
    };
    using EnumRows = std::vector<EnumRow>;
    void CacheDefinitions();
    bool CacheRanges();
    bool CacheEnums();
    void DropDefinitions();
    bool ReadRangeRow(int32_t paramId, StringC* minimum, StringC* maximum);
    bool ReadEnumRows(int32_t paramId, EnumRows* rows);
    static UniParamEnumC* MakeEnums(std::string_view codeName, int kind, const EnumRows& rows, int* count);

    SQLiteDbC db_;
    SleepFunction sleep_;
    int busyTimeoutMs_ = kBusyTimeoutMs;
    bool loading_ = false;  // Load keeps the file open for all its statements
    bool reading_ = false;  // BeginRead .. EndRead: one open file, one read transaction
    bool smallCache_ = false;  // the file is open for reading with the small page cache
    bool definitionsCached_ = false;
    // Every range row, by parameter id once read; their texts, most of
    // them the same few bounds, kept once each.
    std::vector<RangeRow> ranges_;
    TextArenaC rangeTexts_;
    std::unordered_map<int32_t, EnumRows> enums_;
};
