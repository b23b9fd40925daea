#include "params/UniParamC.h"

#include <utility>

#include "foundation/TextArenaC.h"

// A code name kept in a text arena is shown without a copy.
UniParamC::UniParamC(StringC codeName, StringC groupCodeName, int kind, StringC displayName, StringC description,
                     uint32_t attributes, UniParamValueC minimum, UniParamValueC maximum, int enumCount,
                     const UniParamEnumC* enums)
    : kind_(kind),
      attributes_(attributes),
      codeName_(std::move(codeName)),
      groupCodeName_(std::move(groupCodeName)),
      displayName_(displayName.Length() > 0 ? std::move(displayName) : TextArenaC::Alias(codeName_)),
      description_(std::move(description)) {
    const bool listed = enums != nullptr && enumCount > 0;
    const bool ranged = minimum.GetKind() != UNIPARAM_NONE || maximum.GetKind() != UNIPARAM_NONE;
    if (!listed && !ranged) return;
    limits_ = std::make_unique<Limits>();
    if (IsNamedNumber(minimum) && IsNamedNumber(maximum)) {
        limits_->numbers = true;
        limits_->ends[0] = minimum.GetInt();
        limits_->ends[1] = maximum.GetInt();
    } else if (ranged) {
        limits_->values.reserve(2);
        limits_->values.push_back(std::move(minimum));
        limits_->values.push_back(std::move(maximum));
    }
    if (listed) limits_->enums.assign(enums, enums + enumCount);
}

bool UniParamC::IsNamedNumber(const UniParamValueC& value) const {
    return value.GetKind() == UNIPARAM_INTEGER && value.GetName() == codeName_;
}

UniParamValueC UniParamC::RangeEnd(int end) const {
    if (!limits_) return UniParamValueC();
    if (!limits_->values.empty()) return limits_->values[end];
    if (!limits_->numbers) return UniParamValueC();
    return UniParamValueC(codeName_, UNIPARAM_INTEGER, nullptr, &limits_->ends[end]);
}

UniParamC::UniParamC(const UniParamC& other)
    : kind_(other.kind_),
      attributes_(other.attributes_),
      codeName_(other.codeName_),
      groupCodeName_(other.groupCodeName_),
      displayName_(other.displayName_),
      description_(other.description_),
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
