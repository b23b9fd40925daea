/*
 * Keeps definitions in one deque and finds them by code name in two ways. While names arrive in
 * ascending byte order, Insert just appends and lookups halve the sorted deque. The first name out
 * of order makes Index build hash slots, which serve from then on. Definitions are not removed, so
 * an index stored in slots_ or in a caller's *next stays right.
 */
#include "params/ParamDefinitionsC.h"

#include <algorithm>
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
    const char* codeName = param.GetCodeName();
    if (*codeName == '\0') return false;
    if (!indexed_) {
        // A name after the last one is new and keeps the order.
        if (params_.empty() || strcmp(params_.back().GetCodeName(), codeName) < 0) {
            return Append(std::move(param));
        }
        if (!Index()) return false;
    }
    // Growing comes before the slot is picked, since Index replaces slots_. With 64 slots 32
    // definitions fit; for the 33rd, 66 > 64 and the slots double to 128.
    if ((params_.size() + 1) * 2 > slots_.size() && !Index()) return false;
    uint32_t& slot = slots_[SlotOf(codeName, HashOf(codeName))];
    if (slot != 0) {
        params_[slot - 1] = std::move(param);
        return true;
    }
    if (!Append(std::move(param))) return false;
    // The new definition is the last, so the size is its index plus one.
    slot = static_cast<uint32_t>(params_.size());
    return true;
}

bool ParamDefinitionsC::Append(UniParamC&& param) {
    try {
        params_.push_back(std::move(param));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Slots for one more definition than there are, at most half of them used.
bool ParamDefinitionsC::Index() {
    size_t size = kFirstSlots;
    while (size < 2 * (params_.size() + 1)) size *= 2;
    // Allocated aside, so that a failure leaves the old slots and the current way of searching in
    // use.
    std::vector<uint32_t> slots;
    try {
        slots.assign(size, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    slots_.swap(slots);
    for (size_t i = 0; i < params_.size(); ++i) {
        const char* codeName = params_[i].GetCodeName();
        slots_[SlotOf(codeName, HashOf(codeName))] = static_cast<uint32_t>(i + 1);
    }
    indexed_ = true;
    return true;
}

const UniParamC* ParamDefinitionsC::Find(const char* codeName) const {
    const uint32_t entry = EntryOf(codeName);
    return entry != 0 ? &params_[entry - 1] : nullptr;
}

// With *next at 5 the last hit was index 4: index 5 is tried first, then index 3, which sets *next
// to 4. A name not found leaves *next alone.
const UniParamC* ParamDefinitionsC::Find(const char* codeName, size_t* next) {
    if (codeName == nullptr) return nullptr;
    if (Holds(*next, codeName)) return &params_[(*next)++];
    // Names in the reverse order: the definition before the one found last.
    if (*next >= 2 && Holds(*next - 2, codeName)) return &params_[--*next - 1];
    // A name before the one found last: the names come out of order, and
    // halving would cost a cache miss or two at every step for each.
    if (!indexed_ && *next > 0 && *next <= params_.size() &&
        strcmp(codeName, params_[*next - 1].GetCodeName()) < 0) {
        // The result can be ignored: without memory for slots, EntryOf goes on halving.
        Index();
    }
    const uint32_t entry = EntryOf(codeName);
    if (entry == 0) return nullptr;
    *next = entry;
    return &params_[entry - 1];
}

uint32_t ParamDefinitionsC::EntryOf(const char* codeName) const {
    if (codeName == nullptr || *codeName == '\0') return 0;
    if (!indexed_) return SortedEntryOf(codeName);
    return slots_[SlotOf(codeName, HashOf(codeName))];
}

uint32_t ParamDefinitionsC::SortedEntryOf(const char* codeName) const {
    const auto at = std::lower_bound(params_.begin(), params_.end(), codeName, [](const UniParamC& param, const char* name) {
        return strcmp(param.GetCodeName(), name) < 0;
    });
    if (at == params_.end() || strcmp(at->GetCodeName(), codeName) != 0) return 0;
    return static_cast<uint32_t>(at - params_.begin() + 1);
}

bool ParamDefinitionsC::Holds(size_t at, const char* codeName) const {
    return at < params_.size() && strcmp(params_[at].GetCodeName(), codeName) == 0;
}

size_t ParamDefinitionsC::SlotOf(const char* codeName, uint32_t hash) const {
    // The mask wraps the probe, from slot 63 to 0 with 64 slots. Index must have run before; the
    // search ends because at least half the slots are free.
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const uint32_t entry = slots_[i];
        if (entry == 0 || Holds(entry - 1, codeName)) return i;
    }
}
