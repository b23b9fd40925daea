#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "foundation/StringC.h"
#include "foundation/TextIndexC.h"

// Texts kept in large blocks, for many strings that live and die together,
// and room for the objects that hold them.
// A StringC handed out reads its text here without owning it: it stays valid
// until Clear or the arena's end, and a copy of it owns a copy of the text.
class TextArenaC {
public:
    TextArenaC() = default;
    TextArenaC(const TextArenaC&) = delete;
    TextArenaC& operator=(const TextArenaC&) = delete;
    ~TextArenaC();

    // A string over a new copy of length bytes of text; the null string when
    // no memory could be had.
    StringC Add(const char* text, int length);
    // The same for a text that repeats: equal texts share one copy.
    StringC Shared(const char* text, int length);
    // A new text of the parts with the glue between each two.
    StringC Joined(const std::vector<std::string_view>& parts, std::string_view glue);
    // Room for an object of bytes, at a multiple of 8 (enough for pointers and
    // 64-bit numbers, not for wider types); null without memory. The arena
    // never runs the destructor of what is placed there.
    void* Allocate(size_t bytes);
    // Another string over the text of a string an arena handed out, without a
    // copy; a copy for any other string.
    static StringC Alias(const StringC& kept);
    // Forgets every text; strings handed out must be gone or no longer read.
    void Clear();

    // Bytes taken from the system for the blocks.
    size_t BlockBytes() const { return blockBytes_; }

private:
    struct Block {
        char* data;
        size_t size;
    };

    size_t Padding(size_t align, size_t offset) const;
    char* Take(size_t bytes, size_t align, size_t offset);
    char* Room(size_t length, StringC* out);
    bool NewBlock(size_t atLeast);
    static void FreeBlock(const Block& block);

    std::vector<Block> blocks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
    size_t blockBytes_ = 0;
    TextIndexC<char*> shared_;  // keyed by the texts themselves
};
