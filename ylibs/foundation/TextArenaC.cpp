#include "foundation/TextArenaC.h"

#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t kHeader = sizeof(uint32_t);
// Blocks grow eightfold from the first size up to the largest, which is
// large enough for huge pages: a large read faults in one page per 2 MB, not
// 512, and reaches them after a few small blocks; a small log keeps a small block.
constexpr size_t kFirstBlockSize = size_t{64} << 10;
constexpr size_t kGrowth = 8;
constexpr size_t kBlockSize = size_t{4} << 20;
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kObjectAlign = 8;
constexpr size_t kTextAlign = 8;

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

StringC TextArenaC::Add(const char* text, int length) {
    StringC result;
    if (length < 0) return result;
    char* room = Room(static_cast<size_t>(length), &result);
    if (room != nullptr) memcpy(room, text, static_cast<size_t>(length));
    return result;
}

StringC TextArenaC::Joined(const std::vector<std::string_view>& parts, std::string_view glue) {
    StringC result;
    size_t length = parts.empty() ? 0 : glue.size() * (parts.size() - 1);
    for (std::string_view part : parts) length += part.size();
    char* room = Room(length, &result);
    for (size_t i = 0; room != nullptr && i < parts.size(); ++i) {
        if (i > 0) room = static_cast<char*>(memcpy(room, glue.data(), glue.size())) + glue.size();
        room = static_cast<char*>(memcpy(room, parts[i].data(), parts[i].size())) + parts[i].size();
    }
    return result;
}

// Room for a text of length bytes, its NUL written; out then reads it. Null,
// out unchanged, without memory.
char* TextArenaC::Room(size_t length, StringC* out) {
    if (length >= INT_MAX) return nullptr;
    // The text at a multiple of 8 tells StringC it is borrowed: its own blocks
    // start 4 bytes past what malloc returns.
    char* room = Take(kHeader + length + 1, kTextAlign, kHeader);
    if (room == nullptr) return nullptr;
    const uint32_t capacity = static_cast<uint32_t>(length) + 1;
    memcpy(room, &capacity, kHeader);
    room[kHeader + length] = '\0';
    out->text_ = room + kHeader;
    return room + kHeader;
}

StringC TextArenaC::Shared(const char* text, int length) {
    StringC result;
    if (length < 0) return result;
    if (char* known = shared_.Find(text, length)) {
        result.text_ = known;
        return result;
    }
    result = Add(text, length);
    if (!result.IsNull()) shared_.Insert(result.text_, length, result.text_);
    return result;
}

StringC TextArenaC::Alias(const StringC& kept) {
    if (!kept.Borrowed()) return kept;
    StringC result;
    result.text_ = kept.text_;
    return result;
}

void TextArenaC::Clear() {
    shared_.Clear();
    for (const Block& block : blocks_) FreeBlock(block);
    blocks_.clear();
    next_ = end_ = nullptr;
    blockBytes_ = 0;
}
