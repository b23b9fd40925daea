#pragma once

#include <cstdint>

// One parameter row as a back end reads it; the back end fills the flags.
class UniParamRowC {
public:
    UniParamRowC(int32_t id, int32_t typeId, const char* codeName, const char* displayName, const char* description,
                 const char* groupCodeName);

    int32_t id;
    char codeName[128];
    char displayName[128];
    char description[2048];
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
    char groupCodeName[128];
};
