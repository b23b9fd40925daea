#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include "net/client/OapSqlText.h"
#include "params/UniParamsCacheC.h"
#include "params/UniParamsDbC.h"
#include "params/UniParamsRowBufferC.h"

class OapDBEnvironment;
class OrdoOapUniparamAPI;

// Back end on the parameter database held by the server: the fixed
// statements travel as text through one API object of the server's database
// environment, and come back as rows in bound buffers. Load reads the range,
// enumeration and set tables into caches, as the ODBC back end does.
// A statement whose rows end early or that does not close counts as failed.
class UniParamsDbOAP : public UniParamsDbC {
public:
    UniParamsDbOAP() = default;
    ~UniParamsDbOAP() override;

    // The environment stays its owner's; an API object made on an earlier one is dropped.
    void SetEnvironment(OapDBEnvironment* environment);

    bool Load(int mode) override;
    bool BeginUpdate() override { return BeginTransaction(); }
    bool EndUpdate() override { return CommitTransaction(); }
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
    using Args = std::initializer_list<OapSqlArgC>;

    void DropApi();
    // A new API object of the environment, connected, with auto-commit on.
    bool OpenApi();
    // Sends one statement; false with the API's message as error text.
    bool Run(const char* format, Args args);
    // Runs a query and hands each row to each until it returns false: the rows
    // read, or -1 when the statement, a fetch or the closing failed.
    int Query(const char* format, Args args, UniParamsRowBufferC& row, const std::function<bool()>& each);
    // A write statement, closed after it succeeded.
    bool Write(const char* format, Args args);
    // -1 on failure, 0 without a row, else 1 with the first row's integer.
    int FirstId(const char* format, Args args, int32_t* id);
    bool FillCaches();
    bool ReadParams();
    // The set's id (Q8); a failed lookup is UERR_DB_SETS_READ_ERROR.
    bool FindSetId(const StringC& name, int32_t* id);
    bool DeleteSetRows(const UniParamSetC* set);
    bool DeleteValueRow(const UniParamSetC* set, const StringC& codeName);
    // The transaction of DeleteSet and DeleteParamValue: committed after
    // success, else rolled back, so that no failed step is stored.
    bool BeginStep();
    bool EndStep(bool ok);

    OrdoOapUniparamAPI* api_ = nullptr;
    OapDBEnvironment* environment_ = nullptr;
    UniParamsCacheC cache_;
    bool inTransaction_ = false;
    bool stepNested_ = false;
};
