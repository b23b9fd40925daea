#pragma once

#include "dbaccess/odbc/ODBCColumnC.h"
#include "dbaccess/odbc/ODBCStatementC.h"
#include "dbaccess/odbc/ODBCTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

// Statement prepared once, with typed input parameters bound by position
// (from 1). Bound values must stay in place until Execute, which releases
// the bindings: every execution binds anew.
class ODBCPreparedStatementC : public ODBCStatementC {
public:
    // withCursor: describe the result columns at once (GetResultSet).
    ODBCPreparedStatementC(const ODBCConnectionC& connection, const char* sql, bool withCursor);
    ~ODBCPreparedStatementC() override;

    bool Execute() override;

    int16_t GetParamCount() const { return paramCount_; }
    // Descriptor of parameter 1..count; null outside or when it could not be made.
    const ODBCColumnC* GetParam(int index) const;

    bool BindLong(int index, int32_t* value);
    bool BindString(int index, const char* text);
    bool BindBinary(int index, const void* data, ODBCLenT length);
    bool BindTimestamp(int index, ODBCTimestampC* value);
    bool BindNull(int index);

protected:
    // SQL_PARAM_INPUT, SQL_PARAM_OUTPUT, SQL_PARAM_INPUT_OUTPUT.
    static constexpr int kInput = 1;
    static constexpr int kInputOutput = 2;
    static constexpr int kOutput = 4;
    // Indicator the timestamp binds hand to the driver ("YYYY-MM-DD hh:mm:ss").
    static constexpr ODBCLenT kTimestampLength = 19;

    // Sets the parameter's indicator and binds value with the driver's
    // description of the parameter; error 40 for an index without descriptor.
    bool BindParameter(int index, int ioType, int16_t cType, void* value, ODBCLenT bufferLength,
                       ODBCLenT indicator);
    bool ResetParams();

private:
    void Init(bool withCursor);
    bool Prepare();
    bool NumParams();
    bool DescribeParams();

    int16_t paramCount_ = 0;
    std::vector<std::unique_ptr<ODBCColumnC>> params_;
};
