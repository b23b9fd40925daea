#include "params/UniParamC.h"

#include <utility>

#include "foundation/TextArenaC.h"

// A code name kept in a text arena is shown without a copy.
UniParamC::UniParamC(StringC codeName, StringC groupCodeName, int kind, StringC displayName, StringC description,
                     uint32_t attributes, UniParamValueC minimum, UniParamValueC maximum, int enumCount,
                     const UniParamEnumC* enums)
    : kind_(kind),
      codeName_(std::move(codeName)),
      groupCodeName_(std::move(groupCodeName)),
      displayName_(displayName.Length() > 0 ? std::move(displayName) : TextArenaC::Alias(codeName_)),
      description_(std::move(description)),
      attributes_(attributes) {
    const bool listed = enums != nullptr && enumCount > 0;
    if (!listed && minimum.GetKind() == UNIPARAM_NONE && maximum.GetKind() == UNIPARAM_NONE) return;
    limits_ = std::make_unique<Limits>(Limits{std::move(minimum), std::move(maximum), {}});
    if (listed) limits_->enums.assign(enums, enums + enumCount);
}

UniParamC::UniParamC(const UniParamC& other)
    : kind_(other.kind_),
      codeName_(other.codeName_),
      groupCodeName_(other.groupCodeName_),
      displayName_(other.displayName_),
      description_(other.description_),
      attributes_(other.attributes_),
      limits_(other.limits_ ? std::make_unique<Limits>(*other.limits_) : nullptr) {}

UniParamC& UniParamC::operator=(const UniParamC& other) {
    if (this != &other) *this = UniParamC(other);
    return *this;
}

int UniParamC::GetEnums(const UniParamEnumC** enums) const {
    if (!limits_ || limits_->enums.empty()) return 0;
    if (enums != nullptr) *enums = limits_->enums.data();
    return static_cast<int>(limits_->enums.size());
}
