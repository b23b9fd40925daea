#include "params/UniParamRowC.h"

#include "foundation/StringC.h"

UniParamRowC::UniParamRowC(int32_t id, int32_t typeId, const char* codeName, const char* displayName,
                           const char* description, const char* groupCodeName)
    : id(id), typeId(typeId) {
    SafeStrcpy(this->codeName, codeName, sizeof this->codeName);
    SafeStrcpy(this->displayName, displayName, sizeof this->displayName);
    SafeStrcpy(this->description, description, sizeof this->description);
    SafeStrcpy(this->groupCodeName, groupCodeName, sizeof this->groupCodeName);
}
