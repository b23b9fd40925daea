#pragma once

#include <cstdint>
#include <string_view>

// One parameter row as a back end reads it; the back end fills the flags.
// The texts are views of the back end's row, whole whatever their length:
// they stay valid while the row is handed on.
class UniParamRowC {
public:
    // A null text is empty.
    UniParamRowC(int32_t id, int32_t typeId, const char* codeName, const char* displayName, const char* description,
                 const char* groupCodeName);

    // A row of the parameter statement, from any row type whose Int and Text
    // read a column numbered from 0.
    template <typename Row>
    static UniParamRowC FromRow(const Row& row);

    int32_t id;
    std::string_view codeName;
    std::string_view displayName;
    std::string_view description;
    int32_t allowMultipleEnumValues = 0;
    int32_t isAdvanced = 0;
    int32_t isArray = 0;
    int32_t isReadOnly = 0;
    int32_t isWriteOnly = 0;
    int32_t isHidden = 0;
    int32_t isPassword = 0;
    int32_t isPath = 0;
    int32_t isEncrypted = 0;
    int32_t isMultiline = 0;
    int32_t typeId;
    std::string_view groupCodeName;
};

template <typename Row>
UniParamRowC UniParamRowC::FromRow(const Row& row) {
    UniParamRowC param(row.Int(0), row.Int(14), row.Text(1), row.Text(2), row.Text(3), row.Text(15));
    param.allowMultipleEnumValues = row.Int(4);
    param.isAdvanced = row.Int(5);
    param.isArray = row.Int(6);
    param.isReadOnly = row.Int(7);
    param.isWriteOnly = row.Int(8);
    param.isHidden = row.Int(9);
    param.isPassword = row.Int(10);
    param.isPath = row.Int(11);
    param.isMultiline = row.Int(12);
    param.isEncrypted = row.Int(13);
    return param;
}
