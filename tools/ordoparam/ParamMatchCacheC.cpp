#include "ParamMatchCacheC.h"

#include <new>

namespace {

constexpr size_t kFirstSlots = 1024;
constexpr uintptr_t kMatched = 1;

uintptr_t KeyOf(const UniParamC* param) { return reinterpret_cast<uintptr_t>(param); }

}  // namespace

// The first slot comes from the address above its alignment, folded with
// its high bits: definitions made one after another take neighbouring slots,
// so a walk in that order reads the table in order. Then the slots are
// probed one after another.
size_t ParamMatchCacheC::SlotOf(const UniParamC* param) const {
    const size_t mask = slots_.size() - 1;
    const uintptr_t key = KeyOf(param);
    size_t slot = static_cast<size_t>((key >> 4) ^ (key >> 26)) & mask;
    while (slots_[slot] != 0 && (slots_[slot] & ~kMatched) != KeyOf(param)) slot = (slot + 1) & mask;
    return slot;
}

int ParamMatchCacheC::Find(const UniParamC* param) const {
    if (slots_.empty()) return -1;
    const uintptr_t slot = slots_[SlotOf(param)];
    return slot == 0 ? -1 : static_cast<int>(slot & kMatched);
}

void ParamMatchCacheC::Insert(const UniParamC* param, bool matched) {
    if (2 * (used_ + 1) > slots_.size() && !Grow()) return;
    uintptr_t& slot = slots_[SlotOf(param)];
    if (slot == 0) ++used_;
    slot = KeyOf(param) | (matched ? kMatched : 0);
}

bool ParamMatchCacheC::Grow() {
    std::vector<uintptr_t> kept;
    try {
        kept.assign(slots_.empty() ? kFirstSlots : 2 * slots_.size(), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    kept.swap(slots_);  // the larger table in place, the old slots to move over
    for (const uintptr_t key : kept) {
        if (key != 0) slots_[SlotOf(reinterpret_cast<const UniParamC*>(key & ~kMatched))] = key;
    }
    return true;
}
