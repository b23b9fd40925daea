#pragma once

#include "dbaccess/serverdb/DbValueArrayC.h"
#include "foundation/StringC.h"

#include <cstdint>

// One query of the server-database layer: its object, action and variant,
// its SQL text, its input and output values, and the text of its last failure.
class DbStatementBaseC {
public:
    DbStatementBaseC(int32_t objectCode, int32_t action, int32_t subQuery, int32_t reserved);
    virtual ~DbStatementBaseC();
    DbStatementBaseC(const DbStatementBaseC&) = delete;
    DbStatementBaseC& operator=(const DbStatementBaseC&) = delete;

    virtual int32_t GetErrorCode() const = 0;
    // 0 "OK", 1 "LAST ERROR", any other "Unknown error".
    virtual const char* ErrorText(int32_t code) const;
    // Stores the text as the statement's SQL.
    virtual void PrepareSql(const char* sql);
    virtual bool Begin() = 0;
    virtual bool Execute(bool countRows) = 0;
    virtual bool OpenResult() = 0;
    virtual bool Fetch() = 0;
    // Ends the transaction without commit.
    virtual bool Cancel();
    virtual bool EndTransaction(bool commit) = 0;
    virtual int32_t GetRowCount() const { return rowCount_; }
    // The output list of the selected set.
    virtual DbValueArrayC& GetOutputs();
    // Object and action are both usable (not 255).
    virtual bool IsValid() const;

    // Takes the value (when it returns true) into the selected set: inputs
    // for direction 0, outputs otherwise.
    bool AddValue(DbValueC* value);
    // Selects set 1..count.
    bool SelectSet(int32_t set);
    // Delete the values of the selected set.
    void ClearInputs();
    void ClearOutputs();
    // The selected set holds at least one input or output.
    bool HasValues() const;

    const StringC& GetSql() const { return sql_; }
    // Text of the last failure; empty when there was none.
    const StringC& GetErrorText() const { return errorText_; }

protected:
    DbValueArrayC& Inputs() { return inputLists_[currentSet_ - 1]; }
    DbValueArrayC& Outputs() { return outputLists_[currentSet_ - 1]; }

    static constexpr int32_t kSetCount = 1;

    int32_t objectCode_;
    int32_t action_;
    int32_t subQuery_;
    int32_t reserved_;  // kept for the caller, never read
    StringC sql_;
    DbValueArrayC inputLists_[kSetCount];
    DbValueArrayC outputLists_[kSetCount];
    int32_t currentSet_ = 1;
    int32_t rowCount_ = 0;
    StringC errorText_;
};
