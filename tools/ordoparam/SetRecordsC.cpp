#include "SetRecordsC.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <numeric>

namespace {

// Records written in pieces of this size stay few and in the cache.
constexpr size_t kWriteBytes = size_t{1} << 16;
// The longest name whose place the listing order is followed for, 32 bytes
// a position; a longer one counts as out of order and is sorted.
constexpr size_t kFollowedNameBytes = 4096;

// Names of one range of the sort share their first `depth` bytes; `ended`:
// they have no more, they are one name.
struct NameRange {
    size_t begin;
    size_t end;
    size_t depth;
    bool ended;
};

// Sorts the range's names by their byte at its depth, stably: a name that
// ends there first, then the bytes in the order in which they first came.
// Pushes the parts onto todo, the last first. counts is all zero before and after.
void SplitRange(const std::vector<const char*>& names, const NameRange& range, std::vector<uint32_t>& order,
                std::vector<uint32_t>& scratch, size_t (&counts)[256], std::vector<NameRange>& todo) {
    unsigned char bytes[256];  // the bytes met, in the order they came
    int kinds = 0;
    for (size_t i = range.begin; i < range.end; ++i) {
        const auto byte = static_cast<unsigned char>(names[order[i]][range.depth]);
        if (counts[byte]++ == 0) bytes[kinds++] = byte;
    }
    if (kinds == 1 && bytes[0] != 0) {
        counts[bytes[0]] = 0;
        todo.push_back(NameRange{range.begin, range.end, range.depth + 1, false});
        return;
    }
    if (counts[0] != 0) {
        // The name that ends here goes first, as a key before the longer ones.
        std::memmove(bytes + 1, bytes, static_cast<size_t>(std::find(bytes, bytes + kinds, 0) - bytes));
        bytes[0] = 0;
    }
    size_t next[256];
    size_t at = range.begin;
    for (int k = 0; k < kinds; ++k) {
        next[bytes[k]] = at;
        at += counts[bytes[k]];
    }
    for (size_t i = range.begin; i < range.end; ++i) {
        scratch[next[static_cast<unsigned char>(names[order[i]][range.depth])]++] = order[i];
    }
    std::copy(scratch.begin() + range.begin, scratch.begin() + range.end, order.begin() + range.begin);
    for (int k = kinds - 1; k >= 0; --k) {
        const unsigned char byte = bytes[k];
        todo.push_back(NameRange{next[byte] - counts[byte], next[byte], range.depth + 1, byte == 0});
        counts[byte] = 0;
    }
}

// Calls emit with the index of each name in the listing order of a name
// tree that took the names in the order given: a name before the longer
// ones that start with it, and names that differ first at one position in
// the order in which their byte first came there. Each name once, as the
// index of its last coming. Throws std::bad_alloc.
template <typename Emit>
void ForEachInListingOrder(const std::vector<const char*>& names, const Emit& emit) {
    std::vector<uint32_t> order(names.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<uint32_t> scratch(names.size());
    size_t counts[256] = {};
    std::vector<NameRange> todo;
    if (!names.empty()) todo.push_back(NameRange{0, names.size(), 0, false});
    while (!todo.empty()) {
        const NameRange range = todo.back();
        todo.pop_back();
        if (range.ended || range.end - range.begin == 1) {
            emit(order[range.end - 1]);
        } else {
            SplitRange(names, range, order, scratch, counts, todo);
        }
    }
}

}  // namespace

void SetRecordsC::Begin() {
    Drop();
    failure_ = Failure::none;
    mark_ = out_.Mark();
}

bool SetRecordsC::EndValue(const char* codeName) {
    // No definition has an empty code name, so such a value wrote no record.
    if (*codeName == '\0') return true;
    try {
        if (inOrder_ && !ComesLast(codeName)) inOrder_ = false;
        lastName_ = names_.size();
        names_.append(codeName).push_back('\0');
        ends_.push_back(Size());
        if (mark_ >= 0 && text_.size() >= kWriteBytes) {
            if (!out_.Write(text_.data(), text_.size())) return Fail(Failure::output);
            written_ += text_.size();
            text_.clear();
        } else if (mark_ < 0 && !inOrder_) {
            kept_.Append(text_);
            text_.clear();
        }
        return true;
    } catch (const std::bad_alloc&) {
        return Fail(Failure::memory);
    }
}

// Names listed in the order they came share their starts in runs. Where
// the name first differs from the last one, a name that ends there comes
// before it (as does the same name again), and so does one whose byte there
// was met before under the same start: that byte's branch is the older one.
// A byte new there makes the newest branch, listed last.
bool SetRecordsC::ComesLast(const char* codeName) {
    const size_t length = strlen(codeName);
    if (length > kFollowedNameBytes) return false;
    size_t at = 0;
    if (!ends_.empty()) {
        const char* last = names_.c_str() + lastName_;
        while (codeName[at] != '\0' && codeName[at] == last[at]) ++at;
        if (codeName[at] == '\0') return false;
        if (last[at] != '\0') {
            const auto byte = static_cast<unsigned char>(codeName[at]);
            if (branches_[at].test(byte)) return false;
            branches_[at].set(byte);
            ++at;
        }
    }
    // Further on, the name is the first of its start.
    if (branches_.size() < length) branches_.resize(length);
    for (; at < length; ++at) {
        branches_[at].reset();
        branches_[at].set(static_cast<unsigned char>(codeName[at]));
    }
    return true;
}

bool SetRecordsC::End() {
    bool written = false;
    try {
        written = inOrder_ ? out_.Write(text_.data(), text_.size()) : WriteSorted();
    } catch (const std::bad_alloc&) {
        Drop();
        return Fail(Failure::memory);
    }
    Drop();
    return written || Fail(Failure::output);
}

bool SetRecordsC::WriteSorted() {
    // What the set's read needed is free again for the records it wrote.
    if (written_ > 0 && !out_.TakeBack(mark_, written_, kept_)) return false;
    kept_.Append(text_);
    std::vector<const char*> names;
    names.reserve(ends_.size());
    for (size_t at = 0; at < names_.size(); at += strlen(names_.c_str() + at) + 1) names.push_back(&names_[at]);
    std::string piece;
    bool written = true;
    ForEachInListingOrder(names, [&](uint32_t index) {
        if (!written) return;
        kept_.AppendTo(piece, index == 0 ? 0 : ends_[index - 1], ends_[index]);
        if (piece.size() >= kWriteBytes) {
            written = out_.Write(piece.data(), piece.size());
            piece.clear();
        }
    });
    return written && out_.Write(piece.data(), piece.size());
}

bool SetRecordsC::Fail(Failure failure) {
    failure_ = failure;
    return false;
}

void SetRecordsC::Drop() {
    mark_ = -1;
    written_ = 0;
    text_.clear();
    kept_.Clear();
    names_.clear();
    ends_.clear();
    lastName_ = 0;
    inOrder_ = true;
}
