/*
 * Maps a position in the text to a block and an offset: position p lies in block p / kBlockBytes
 * at p % kBlockBytes.
 */
#include "TextBlocksC.h"

#include <algorithm>
#include <cstring>
#include <memory>

void TextBlocksC::Append(const char* data, size_t length) {
    while (length > 0) {
        const size_t block = size_ / kBlockBytes;
        // Reached when the blocks are exactly full: at size 65536, block 1 is added.
        if (block == blocks_.size()) blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockBytes));
        const size_t at = size_ % kBlockBytes;
        const size_t taken = std::min(length, kBlockBytes - at);
        memcpy(blocks_[block].get() + at, data, taken);
        size_ += taken;
        data += taken;
        length -= taken;
    }
}

void TextBlocksC::AppendTo(std::string& out, size_t begin, size_t end) const {
    while (begin < end) {
        // From 65530 to 65540, 6 bytes come from block 0, then 4 from block 1.
        const size_t at = begin % kBlockBytes;
        const size_t taken = std::min(end - begin, kBlockBytes - at);
        out.append(blocks_[begin / kBlockBytes].get() + at, taken);
        begin += taken;
    }
}

void TextBlocksC::Clear() {
    blocks_.clear();
    size_ = 0;
}
