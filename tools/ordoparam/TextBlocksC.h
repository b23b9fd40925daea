#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// A long text kept in blocks of a fixed size: it grows without moving what
// it holds, so that it never stands twice in memory while it grows.
class TextBlocksC {
public:
    static constexpr size_t kBlockBytes = size_t{1} << 16;

    TextBlocksC() = default;
    TextBlocksC(const TextBlocksC&) = delete;
    TextBlocksC& operator=(const TextBlocksC&) = delete;

    size_t Size() const { return size_; }
    // Throws std::bad_alloc.
    void Append(const char* data, size_t length);
    void Append(const std::string& text) { Append(text.data(), text.size()); }
    // Appends the bytes from begin to end to out. Throws std::bad_alloc.
    void AppendTo(std::string& out, size_t begin, size_t end) const;
    // Empties it and frees its blocks.
    void Clear();

private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    size_t size_ = 0;
};
