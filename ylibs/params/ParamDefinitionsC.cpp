#include "params/ParamDefinitionsC.h"

#include <cstring>
#include <new>

#include "foundation/TextIndexC.h"

namespace {

constexpr size_t kFirstSlots = 64;

uint32_t HashOf(const char* codeName) {
    return TextIndexC<const UniParamC*>::Hash(codeName, static_cast<int>(strlen(codeName)));
}

}  // namespace

bool ParamDefinitionsC::Insert(UniParamC&& param) {
    const char* codeName = param.GetCodeName().CStr();
    if (*codeName == '\0') return false;
    if ((params_.size() + 1) * 2 > slots_.size() && !Grow()) return false;
    const uint32_t hash = HashOf(codeName);
    Slot& slot = slots_[SlotOf(codeName, hash)];
    if (slot.entry != 0) {
        params_[slot.entry - 1] = std::move(param);
        return true;
    }
    try {
        params_.push_back(std::move(param));
    } catch (const std::bad_alloc&) {
        return false;
    }
    slot = Slot{hash, static_cast<uint32_t>(params_.size())};
    return true;
}

const UniParamC* ParamDefinitionsC::Find(const char* codeName) const {
    const uint32_t entry = EntryOf(codeName);
    return entry != 0 ? &params_[entry - 1] : nullptr;
}

const UniParamC* ParamDefinitionsC::Find(const char* codeName, size_t* next) const {
    if (codeName != nullptr && Holds(*next, codeName)) return &params_[(*next)++];
    const uint32_t entry = EntryOf(codeName);
    if (entry == 0) return nullptr;
    *next = entry;
    return &params_[entry - 1];
}

uint32_t ParamDefinitionsC::EntryOf(const char* codeName) const {
    if (codeName == nullptr || *codeName == '\0' || slots_.empty()) return 0;
    return slots_[SlotOf(codeName, HashOf(codeName))].entry;
}

bool ParamDefinitionsC::Holds(size_t at, const char* codeName) const {
    return at < params_.size() && strcmp(params_[at].GetCodeName().CStr(), codeName) == 0;
}

size_t ParamDefinitionsC::SlotOf(const char* codeName, uint32_t hash) const {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (slot.entry == 0) return i;
        if (slot.hash == hash && Holds(slot.entry - 1, codeName)) return i;
    }
}

bool ParamDefinitionsC::Grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    try {
        slots_.resize(old.empty() ? kFirstSlots : 2 * old.size(), Slot{0, 0});
    } catch (const std::bad_alloc&) {
        slots_.swap(old);
        return false;
    }
    const size_t mask = slots_.size() - 1;
    for (const Slot& slot : old) {
        if (slot.entry == 0) continue;
        size_t i = slot.hash & mask;
        while (slots_[i].entry != 0) i = (i + 1) & mask;
        slots_[i] = slot;
    }
    return true;
}
