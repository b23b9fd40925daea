#include "foundation/TextArenaC.h"

#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "foundation/StringBlock.h"

using string_block::kHeader;

namespace {

// Blocks grow eightfold from the first size up to the largest, which is
// large enough for huge pages: a large read faults in one page per 2 MB, not
// 512, and reaches them after a few small blocks; a small log keeps a small block.
constexpr size_t kFirstBlockSize = size_t{64} << 10;
constexpr size_t kGrowth = 8;
constexpr size_t kBlockSize = size_t{4} << 20;
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kObjectAlign = 8;

}  // namespace

TextArenaC::~TextArenaC() {
    for (const Block& block : blocks_) FreeBlock(block);
}

void TextArenaC::FreeBlock(const Block& block) { munmap(block.data, block.size); }

bool TextArenaC::NewBlock(size_t atLeast) {
    const size_t next = blocks_.empty() ? kFirstBlockSize : std::min(blocks_.back().size * kGrowth, kBlockSize);
    const size_t size = atLeast <= next ? next : (atLeast + kHugePage - 1) / kHugePage * kHugePage;
    void* data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (data == MAP_FAILED) return false;
    madvise(data, size, MADV_HUGEPAGE);  // a hint: without it the block still works
    try {
        blocks_.push_back(Block{static_cast<char*>(data), size});
    } catch (...) {
        munmap(data, size);
        return false;
    }
    blockBytes_ += size;
    next_ = static_cast<char*>(data);
    end_ = next_ + size;
    return true;
}

// Padding that puts next_ + offset at a multiple of align (a power of two).
size_t TextArenaC::Padding(size_t align, size_t offset) const {
    return (align - (reinterpret_cast<uintptr_t>(next_) + offset) % align) % align;
}

// Room for bytes whose byte at offset lies at a multiple of align; null
// without memory.
char* TextArenaC::Take(size_t bytes, size_t align, size_t offset) {
    if (next_ == nullptr || static_cast<size_t>(end_ - next_) < Padding(align, offset) + bytes) {
        if (!NewBlock(bytes + align)) return nullptr;
    }
    char* room = next_ + Padding(align, offset);
    next_ = room + bytes;
    return room;
}

void* TextArenaC::Allocate(size_t bytes) { return Take(bytes, kObjectAlign, 0); }

ArenaTextC TextArenaC::Add(const char* text, int length) {
    if (length < 0) return ArenaTextC();
    char* room = Room(static_cast<size_t>(length));
    if (room != nullptr) memcpy(room, text, static_cast<size_t>(length));
    return ArenaTextC(room);
}

ArenaTextC TextArenaC::Joined(const std::vector<std::string_view>& parts, std::string_view glue) {
    size_t length = parts.empty() ? 0 : glue.size() * (parts.size() - 1);
    for (std::string_view part : parts) length += part.size();
    char* const text = Room(length);
    char* room = text;
    for (size_t i = 0; room != nullptr && i < parts.size(); ++i) {
        if (i > 0) room = static_cast<char*>(memcpy(room, glue.data(), glue.size())) + glue.size();
        room = static_cast<char*>(memcpy(room, parts[i].data(), parts[i].size())) + parts[i].size();
    }
    return ArenaTextC(text);
}

// Room for a text of length bytes in a block of StringC's layout, its NUL
// written; null without memory.
char* TextArenaC::Room(size_t length) {
    if (length >= INT_MAX) return nullptr;
    char* room = Take(kHeader + length + 1, string_block::kArenaTextAlign, kHeader);
    if (room == nullptr) return nullptr;
    char* text = room + kHeader;
    string_block::CapacityOf(text) = static_cast<uint32_t>(length) + 1;
    text[length] = '\0';
    return text;
}

ArenaTextC TextArenaC::Shared(const char* text, int length) {
    if (length < 0) return ArenaTextC();
    if (char* known = shared_.Find(text, length)) return ArenaTextC(known);
    const ArenaTextC added = Add(text, length);
    if (added.text_ != nullptr) shared_.Insert(added.text_, length, added.text_);
    return added;
}

ArenaTextC TextArenaC::Alias(const StringC& kept) { return ArenaTextC(kept.text_); }

void TextArenaC::Clear() {
    shared_.Clear();
    for (const Block& block : blocks_) FreeBlock(block);
    blocks_.clear();
    next_ = end_ = nullptr;
    blockBytes_ = 0;
}
