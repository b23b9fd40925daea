/*
 * Builds, copies and reads back a parameter definition that packs its four texts into one block
 * and allocates limits only when there is a range or an enumeration. The constructor stores the
 * texts first, then picks the compact or the general form of the range. RangeEnd turns either form
 * back into a value, so callers do not see which one was chosen.
 */
#include "params/UniParamC.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

UniParamC::UniParamC(std::string_view codeName, std::string_view groupCodeName, int kind,
                     std::string_view displayName, std::string_view description, uint32_t attributes,
                     UniParamValueC minimum, UniParamValueC maximum, int enumCount, const UniParamEnumC* enums)
    : kind_(kind), attributes_(attributes) {
    // Must come before the range is examined: IsNamedNumber compares a value's name with the code
    // name stored here.
    KeepTexts({codeName, groupCodeName, displayName, description});
    const bool listed = enums != nullptr && enumCount > 0;
    const bool ranged = minimum.GetKind() != UNIPARAM_NONE || maximum.GetKind() != UNIPARAM_NONE;
    if (!listed && !ranged) return;
    limits_ = std::make_unique<Limits>();
    // Both ends have to qualify; an integer minimum with a maximum of kind none is kept as two
    // values.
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

// Without memory the definition has no texts (its code name is empty).
void UniParamC::KeepTexts(const std::string_view (&texts)[kTexts]) {
    size_t size = 0;
    for (std::string_view text : texts) size += text.size() + 1;
    // Starts are 32-bit offsets, so a larger block could not be addressed.
    if (size > UINT32_MAX) return;
    texts_.reset(new (std::nothrow) char[size]);
    if (!texts_) return;
    uint32_t at = 0;
    for (int i = kCodeName; i < kTexts; ++i) {
        starts_[i] = at;
        memcpy(texts_.get() + at, texts[i].data(), texts[i].size());
        at += static_cast<uint32_t>(texts[i].size());
        texts_[at++] = '\0';
    }
    // With code name "Port", group "Net" and no display name, the starts 0, 5, 9, 10 become 0, 5,
    // 0, 10.
    if (texts[kDisplayName].empty()) starts_[kDisplayName] = starts_[kCodeName];
}

// The end of the text that starts last.
size_t UniParamC::TextBytes() const {
    // The description is written last and its start is not redirected, unlike the display name's.
    // There must be a text block when this is called.
    const uint32_t last = starts_[kDescription];
    return last + strlen(texts_.get() + last) + 1;
}

bool UniParamC::IsNamedNumber(const UniParamValueC& value) const {
    return value.GetKind() == UNIPARAM_INTEGER && value.GetName() == GetCodeName();
}

UniParamValueC UniParamC::RangeEnd(int end) const {
    if (!limits_) return UniParamValueC();
    if (!limits_->values.empty()) return limits_->values[end];
    if (!limits_->numbers) return UniParamValueC();
    // The name was dropped because it equalled the code name, so it can be supplied again from
    // there.
    return UniParamValueC(GetCodeName(), UNIPARAM_INTEGER, nullptr, &limits_->ends[end]);
}

UniParamC::UniParamC(const UniParamC& other)
    : kind_(other.kind_),
      attributes_(other.attributes_),
      limits_(other.limits_ ? std::make_unique<Limits>(*other.limits_) : nullptr) {
    if (!other.texts_) return;
    const size_t size = other.TextBytes();
    texts_.reset(new (std::nothrow) char[size]);
    if (!texts_) return;
    memcpy(texts_.get(), other.texts_.get(), size);
    // Offsets, unlike pointers, hold for the new block unchanged.
    memcpy(starts_, other.starts_, sizeof starts_);
}

UniParamC& UniParamC::operator=(const UniParamC& other) {
    // The copy is finished before the move assignment, so an exception while copying leaves this
    // definition as it was.
    if (this != &other) *this = UniParamC(other);
    return *this;
}

int UniParamC::GetEnums(const UniParamEnumC** enums) const {
    if (!limits_ || limits_->enums.empty()) return 0;
    if (enums != nullptr) *enums = limits_->enums.data();
    return static_cast<int>(limits_->enums.size());
}
