#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "foundation/HashTableC.h"
#include "foundation/LinkedListC.h"
#include "foundation/StringC.h"
#include "params/UniParamsDbC.h"

class ODBCConnectionC;
class ODBCEnvironmentC;
class ODBCStatementC;

// Cached param_range row; `cached` tells a found record from an absent one.
struct ParamRangeEntryC {
    int32_t paramId = 0;
    StringC minText;
    StringC maxText;
    bool cached = false;
};

// Cached param_enum row.
struct ParamEnumEntryC {
    int32_t paramId = 0;
    StringC name;
    StringC valueText;
};

// Cached param_value_set row.
struct ValueSetEntryC {
    int32_t setId = 0;
    StringC name;
};

// Back end on an ODBC data source (database name = data source name). Load
// connects once and reads the range, enumeration and set tables into caches;
// every other read and write runs one statement, its texts bound as
// parameters. BeginUpdate .. EndUpdate is one transaction.
class UniParamsDbODBC : public UniParamsDbC {
public:
    UniParamsDbODBC();
    ~UniParamsDbODBC() override;

    bool Load(int mode) override;
    bool BeginUpdate() override;
    bool EndUpdate() override;
    bool AddSet(StringC name) override;
    bool DeleteParamValue(StringC setName, StringC codeName) override;
    bool DeleteSet(StringC name) override;
    bool WriteParamValue(StringC setName, UniParamValueC& stored, const void* payload) override;
    bool ReadGroups() override;
    bool ReadSetValues(UniParamSetC* set) override;
    bool ReadParamValue(UniParamSetC* set, StringC codeName, UniParamValueC* value) override;
    bool ReadSingleSet(StringC name) override;
    bool ReadRange(StringC codeName, int32_t paramId, StringC* minimum, StringC* maximum) override;
    UniParamEnumC* ReadEnums(StringC codeName, int kind, int32_t paramId, int* count) override;
    bool GetSetId(StringC name, int32_t* id) override;
    bool InsertParamValue(int32_t setId, UniParamValueC* value, StringC text) override;
    bool BeginTransaction() override;
    bool CommitTransaction() override;
    bool ReadSets(NameList* list) override;

private:
    struct StatementDeleter {
        void operator()(ODBCStatementC* statement) const;
    };
    using StatementPtr = std::unique_ptr<ODBCStatementC, StatementDeleter>;
    using Texts = std::initializer_list<const char*>;
    class RowBuffer;

    bool Connect();
    bool Reconnect();
    StatementPtr Execute(const StringC& sql, Texts texts, int code);
    StatementPtr ExecuteReconnecting(const StringC& sql, Texts texts, int code, const char* operation);
    int ReadRows(ODBCStatementC& statement, RowBuffer& row, int code, const std::function<bool()>& each);
    int FirstId(ODBCStatementC& statement, int code, int32_t* id);
    bool FillCaches();
    bool ReadRanges();
    bool ReadEnumRows();
    bool ReadSetRows();
    bool ReadParams();
    bool WriteValue(const StringC& setName, UniParamValueC& stored, const void* payload);
    bool DeleteSetRows(UniParamSetC* set);
    bool DeleteValueRow(UniParamSetC* set, const StringC& codeName);
    // A transaction of its own, or a savepoint inside the running one.
    bool BeginStep(bool* nested);
    bool EndStep(bool nested, bool ok);
    void Rollback();
    void ClearCaches();

    std::unique_ptr<ODBCEnvironmentC> environment_;
    ODBCConnectionC* connection_ = nullptr;
    std::unique_ptr<HashTableC<ParamRangeEntryC>> ranges_;
    LinkedListC<ParamEnumEntryC> enums_;
    std::unique_ptr<HashTableC<ValueSetEntryC>> setCache_;
    // Set ids in the order their rows were cached.
    bool inTransaction_ = false;
};
