#pragma once

#include <memory>
#include <vector>

#include "foundation/TextArenaC.h"
#include "sources/EntryList.h"

// The entries of one read with the blocks they and their texts lie in. Each
// read fills a fresh set; whoever holds a set keeps its entries readable, so
// rows made from an older read stay valid while a newer one runs.
class EntrySet {
public:
    EntrySet() = default;
    EntrySet(const EntrySet&) = delete;
    EntrySet& operator=(const EntrySet&) = delete;

    TextArenaC texts;  // before the entries, which live in it
    EntryList entries{texts};
};

// The sets a walk's entries come from: held, every entry the walk handed out
// stays, whatever its source or storage does next.
using EntryGeneration = std::vector<std::shared_ptr<const EntrySet>>;
