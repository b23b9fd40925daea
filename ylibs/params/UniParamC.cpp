#include "params/UniParamC.h"

UniParamC::UniParamC(const StringC& codeName, const StringC& groupCodeName, int kind, const StringC& displayName,
                     const StringC& description, uint32_t attributes, const UniParamValueC& minimum,
                     const UniParamValueC& maximum, int enumCount, const UniParamEnumC* enums)
    : kind_(kind),
      codeName_(codeName),
      groupCodeName_(groupCodeName),
      displayName_(displayName.Length() > 0 ? displayName : codeName),
      description_(description),
      attributes_(attributes),
      minimum_(minimum),
      maximum_(maximum) {
    if (enums != nullptr && enumCount > 0) enums_.assign(enums, enums + enumCount);
}

int UniParamC::GetEnums(const UniParamEnumC** enums) const {
    if (!enums_.empty() && enums != nullptr) *enums = enums_.data();
    return static_cast<int>(enums_.size());
}
