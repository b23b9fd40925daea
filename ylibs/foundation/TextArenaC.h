#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "foundation/StringC.h"
#include "foundation/TextIndexC.h"

// A text as a TextArenaC hands it out. A StringC assigned it reads the text
// in the arena without a copy, until Clear or the arena's end; only the
// fields of the objects that live in the arena beside it (LogEntry's) take
// one so. The null text by default.
class ArenaTextC {
public:
    ArenaTextC() = default;

    bool IsNull() const { return text_ == nullptr; }
    // The text itself, to read while the arena keeps it; "" for the null text.
    const char* CStr() const { return text_ != nullptr ? text_ : ""; }

private:
    friend class StringC;
    friend class TextArenaC;

    explicit ArenaTextC(char* text) : text_(text) {}

    char* text_ = nullptr;
};

// Texts kept in large blocks, for many strings that live and die together,
// and room for the objects that hold them.
class TextArenaC {
public:
    TextArenaC() = default;
    TextArenaC(const TextArenaC&) = delete;
    TextArenaC& operator=(const TextArenaC&) = delete;
    ~TextArenaC();

    // A new copy of length bytes of text; the null text when no memory could
    // be had.
    ArenaTextC Add(const char* text, int length);
    // The same for a text that repeats: equal texts share one copy.
    ArenaTextC Shared(const char* text, int length);
    // A new text of the parts with the glue between each two.
    ArenaTextC Joined(const std::vector<std::string_view>& parts, std::string_view glue);
    // Room for an object of bytes, at a multiple of 8 (enough for pointers and
    // 64-bit numbers, not for wider types); null without memory. The arena
    // never runs the destructor of what is placed there.
    void* Allocate(size_t bytes);
    // The text of a string an arena's text was handed to, to hand it to
    // another without a copy; a string assigned the text of any other string
    // takes a copy.
    static ArenaTextC Alias(const StringC& kept);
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
    char* Room(size_t length);
    bool NewBlock(size_t atLeast);
    static void FreeBlock(const Block& block);

    std::vector<Block> blocks_;
    char* next_ = nullptr;
    char* end_ = nullptr;
    size_t blockBytes_ = 0;
    TextIndexC<char*> shared_;  // keyed by the texts themselves
};
