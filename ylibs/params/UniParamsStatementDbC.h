#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "params/UniParamsCacheC.h"
#include "params/UniParamsDbC.h"
#include "params/UniParamsRowBufferC.h"
#include "params/UniParamsSqlArgC.h"
#include "params/UniParamsUpdateStepC.h"

// The storage operations every back end shares, written once over the
// statement interface each of them implements (SQLite file, ODBC, remote).
// A failure has one code whichever back end meets it; the back end's message
// is the error text. The range, enumeration and set tables come from caches
// that LoadTables fills; a back end that reads them otherwise overrides
// Load, ReadRange, ReadEnums and ReadSets.
class UniParamsStatementDbC : public UniParamsDbC, protected UniParamsTransactionsC {
public:
    bool AddSet(StringC name) override;
    bool DeleteParamValue(StringC setName, StringC codeName) override;
    bool DeleteSet(StringC name) override;
    bool WriteParamValue(StringC setName, UniParamValueC& stored, const void* payload) override;
    bool ReadGroups() override;
    bool ReadSetValues(UniParamSetC* set) override;
    bool ReadParamValue(UniParamSetC* set, StringC codeName, UniParamValueC* value) override;
    bool ReadSingleSet(StringC name) override;
    bool ReadRange(std::string_view codeName, int32_t paramId, StringC* minimum, StringC* maximum) override;
    UniParamEnumC* ReadEnums(std::string_view codeName, int kind, int32_t paramId, int* count) override;
    bool GetSetId(StringC name, int32_t* id) override;
    bool InsertParamValue(int32_t setId, UniParamValueC* value, StringC text) override;
    bool ReadSets(NameList* list) override;

protected:
    using Args = std::initializer_list<UniParamsSqlArgC>;
    // A lookup that a back end may repeat once on a new connection.
    enum class Lookup { once, mayReconnect };
    enum class Access { read, write };

    // The statement interface. Failures keep the back end's message in
    // errorText_; the caller sets the code.
    // Whether statements can run now.
    virtual bool IsOpen() const = 0;
    // One storage operation starts (Enter) and ends (Leave): a back end that
    // opens its database per operation does so here. False when the database
    // cannot be used: an open that fails, or no open database, is
    // UERR_DB_OPEN_ERROR.
    virtual bool Enter(Access access);
    virtual void Leave() {}
    // Runs a statement that returns no rows.
    virtual bool Run(const char* format, Args args) = 0;
    // Runs a query and hands each row, in row, to each until it returns
    // false: the rows read, or -1 when the statement or a fetch failed.
    virtual int Query(const char* format, Args args, UniParamsRowBufferC& row, const std::function<bool()>& each,
                      Lookup lookup) = 0;
    // Q16 as the back end sends it.
    virtual const char* DeleteValueSql() const;
    // The id of the set just inserted under name.
    virtual bool LastSetId(const StringC& name, int32_t* id);

    // The caches, the groups, the definitions and the sets, each failure
    // with its code; true marks the model loaded.
    bool LoadTables();
    // Drops what an earlier load cached.
    void ClearCaches() { cache_.Clear(); }

private:
    // Enter .. Leave for the scope of one operation.
    class Operation {
    public:
        Operation(UniParamsStatementDbC& db, Access access) : db_(db), entered_(db.Enter(access)) {}
        ~Operation() {
            if (entered_) db_.Leave();
        }
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;
        bool Entered() const { return entered_; }

    private:
        UniParamsStatementDbC& db_;
        const bool entered_;
    };

    // -1 on failure, 0 without a row, else 1 with the first row's integer.
    int FirstId(const char* format, Args args, int32_t* id, Lookup lookup = Lookup::once);
    bool FillCaches();
    bool ReadParams();
    // UERR_DB_OPEN_ERROR for an operation without an open database; false.
    bool NotOpen();
    // The set's id (Q8); no such set is UERR_SET_NOT_FOUND, a failed lookup
    // UERR_DB_SETS_READ_ERROR.
    bool FindSetId(const StringC& name, int32_t* id);
    UniParamSetC* DeleteInStep(const StringC& setName, const std::function<bool(const UniParamSetC*)>& deleteRows);
    bool DeleteSetRows(const UniParamSetC* set);
    bool DeleteValueRow(const UniParamSetC* set, const StringC& codeName);

    UniParamsCacheC cache_;
};
