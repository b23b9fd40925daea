#include "TextRanks.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t kFirstSlots = 1024;

uint32_t Hash(const char* text, size_t length) {
    uint64_t hash = length * 0x9E3779B97F4A7C15ull;
    size_t at = 0;
    for (; at + 8 <= length; at += 8) {
        uint64_t word;
        std::memcpy(&word, text + at, 8);
        hash = (hash ^ word) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 32;
    }
    uint64_t rest = 0;
    std::memcpy(&rest, text + at, length - at);
    hash = (hash ^ rest) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<uint32_t>(hash >> 32);
}

// A text with 8 of its bytes from the offset being sorted on; packed, as many
// of them are made at once.
struct [[gnu::packed]] TextKey {
    uint64_t chunk;  // big-endian, 0 past the end of the text: compares as strcmp does
    int32_t id;
};

// Texts at least this long in common are left to strcmp: few get so far.
constexpr size_t kChunkedBytes = 64;

// The text runs at least offset bytes.
uint64_t Chunk(const char* text, size_t offset) {
    uint64_t chunk = 0;
    for (int i = 0; i < 8; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[offset + i]);
        chunk = chunk << 8 | c;
        if (c == 0) return chunk << 8 * (7 - i);
    }
    return chunk;
}

// keys[begin, end) agree on their first offset bytes.
struct Run {
    size_t begin, end, offset;
};

void SortRun(std::vector<TextKey>& keys, const Run& run, const std::vector<const char*>& texts,
             std::vector<Run>& more, SortStop& stop) {
    const auto first = keys.begin() + static_cast<ptrdiff_t>(run.begin);
    const auto last = keys.begin() + static_cast<ptrdiff_t>(run.end);
    if (run.offset >= kChunkedBytes) {
        std::sort(first, last, [&](const TextKey& a, const TextKey& b) {
            stop.check();
            return std::strcmp(texts[a.id] + run.offset, texts[b.id] + run.offset) < 0;
        });
        return;
    }
    for (auto key = first; key != last; ++key) key->chunk = Chunk(texts[key->id], run.offset);
    std::sort(first, last, [&stop](const TextKey& a, const TextKey& b) {
        stop.check();
        return a.chunk < b.chunk;
    });
    // Texts that share these 8 bytes too, and go on after them: on to the next 8.
    for (size_t at = run.begin; at < run.end;) {
        size_t next = at + 1;
        while (next < run.end && keys[next].chunk == keys[at].chunk) ++next;
        if (next - at > 1 && (keys[at].chunk & 0xFF) != 0) more.push_back({at, next, run.offset + 8});
        at = next;
    }
}

// Distinct texts in byte order, 8 bytes at a time: the comparisons read the
// keys, and the texts are read once for each 8 bytes that they have in common.
std::vector<TextKey> SortedKeys(const std::vector<const char*>& texts, SortStop& stop) {
    std::vector<TextKey> keys(texts.size());
    for (size_t i = 0; i < keys.size(); ++i) keys[i] = {0, static_cast<int32_t>(i)};
    std::vector<Run> runs{{0, keys.size(), 0}};
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        SortRun(keys, run, texts, runs, stop);
    }
    return keys;
}

}  // namespace

TextRanks::TextRanks() : table(kFirstSlots, Slot{nullptr, 0, -1}) {}

// Each step runs over the whole batch before the next, so that the memory
// reads of one text wait together with those of the others.
void TextRanks::add(const char* const* texts, size_t count, int32_t* ids) {
    std::array<Pending, kBatch> batch;
    for (size_t first = 0; first < count; first += kBatch) {
        const size_t size = std::min(kBatch, count - first);
        for (size_t i = 0; i < size; ++i) batch[i] = prepare(texts[first + i]);
        for (size_t i = 0; i < size; ++i) prefetchText(batch[i]);
        for (size_t i = 0; i < size; ++i) ids[first + i] = batch[i].id >= 0 ? batch[i].id : find(batch[i]);
    }
}

// Hashes the text and asks for its slot, unless its address was met before.
TextRanks::Pending TextRanks::prepare(const char* text) {
    if (text == nullptr) text = "";
    const Seen& last = seen[(reinterpret_cast<uintptr_t>(text) >> 3) % kSeenSlots];
    if (last.text == text) return {text, 0, last.id};
    const uint32_t hash = Hash(text, std::strlen(text));
    __builtin_prefetch(&table[hash & (table.size() - 1)]);
    return {text, hash, -1};
}

// Asks for the text that the slot holds, when it may be the same.
void TextRanks::prefetchText(const Pending& pending) const {
    if (pending.id >= 0) return;
    const Slot& slot = table[pending.hash & (table.size() - 1)];
    if (slot.text != nullptr && slot.hash == pending.hash) __builtin_prefetch(slot.text);
}

int32_t TextRanks::find(const Pending& pending) {
    const size_t mask = table.size() - 1;
    size_t at = pending.hash & mask;
    for (; table[at].text != nullptr; at = (at + 1) & mask) {
        const Slot& slot = table[at];
        if (slot.hash == pending.hash && std::strcmp(slot.text, pending.text) == 0) break;
    }
    Slot& slot = table[at];
    if (slot.text == nullptr) {
        slot = {pending.text, pending.hash, count()};
        texts.push_back(pending.text);
    }
    const int32_t id = slot.id;
    seen[(reinterpret_cast<uintptr_t>(pending.text) >> 3) % kSeenSlots] = {pending.text, id};
    if (texts.size() * 2 > table.size()) grow();
    return id;
}

// Kept at most half full, so that a search ends after few slots.
void TextRanks::grow() {
    std::vector<Slot> old(table.size() * 2, Slot{nullptr, 0, -1});
    old.swap(table);
    const size_t mask = table.size() - 1;
    for (const Slot& slot : old) {
        if (slot.text == nullptr) continue;
        size_t at = slot.hash & mask;
        while (table[at].text != nullptr) at = (at + 1) & mask;
        table[at] = slot;
    }
}

std::vector<int32_t> TextRanks::ranks(SortStop& stop) const {
    const std::vector<TextKey> sorted = SortedKeys(texts, stop);
    std::vector<int32_t> rankOf(sorted.size());
    for (size_t i = 0; i < sorted.size(); ++i) rankOf[sorted[i].id] = static_cast<int32_t>(i);
    return rankOf;
}
