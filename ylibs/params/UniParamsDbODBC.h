#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "foundation/StringC.h"
#include "params/UniParamsCacheC.h"
#include "params/UniParamsDbC.h"
#include "params/UniParamsRowBufferC.h"

class ODBCConnectionC;
class ODBCEnvironmentC;
class ODBCStatementC;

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
    bool BeginRead() override;
    bool EndRead() override;

private:
    struct StatementDeleter {
        void operator()(ODBCStatementC* statement) const;
    };
    using StatementPtr = std::unique_ptr<ODBCStatementC, StatementDeleter>;
    using Texts = std::initializer_list<const char*>;

    bool Connect();
    bool Reconnect();
    StatementPtr Execute(const StringC& sql, Texts texts, int code);
    StatementPtr ExecuteReconnecting(const StringC& sql, Texts texts, int code, const char* operation);
    int ReadRows(ODBCStatementC& statement, UniParamsRowBufferC& row, int code, const std::function<bool()>& each);
    int FirstId(ODBCStatementC& statement, int code, int32_t* id);
    bool FillCaches();
    bool ReadParams();
    bool WriteValue(const StringC& setName, UniParamValueC& stored, const void* payload);
    bool DeleteSetRows(UniParamSetC* set);
    bool DeleteValueRow(UniParamSetC* set, const StringC& codeName);
    // A transaction of its own, or a savepoint inside the running one.
    bool BeginStep(bool* nested);
    bool EndStep(bool nested, bool ok);
    void Rollback();

    std::unique_ptr<ODBCEnvironmentC> environment_;
    ODBCConnectionC* connection_ = nullptr;
    UniParamsCacheC cache_;
    bool inTransaction_ = false;
};
