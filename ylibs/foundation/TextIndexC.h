#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// Byte-string keys to values, for a lookup on every line of a read: open
// addressing over a power of two of slots, at most half of them used, and
// keys hashed eight bytes at a time. The keys are not copied: each must stay
// readable and unchanged while the index holds it. V{} stands for "absent".
template <typename V>
class TextIndexC {
public:
    // The value under the key, or V{}.
    V Find(const char* key, int length) const {
        if (slots_.empty()) return V{};
        return slots_[SlotOf(key, length, Hash(key, length))].value;
    }

    // Adds the key with its value (not V{}) unless the key is there; false when
    // it was there or no memory could be had.
    bool Insert(const char* key, int length, V value) {
        if ((count_ + 1) * 2 > static_cast<int>(slots_.size()) && !Grow()) return false;
        const uint32_t hash = Hash(key, length);
        Slot& slot = slots_[SlotOf(key, length, hash)];
        if (slot.value != V{}) return false;
        slot = Slot{key, static_cast<uint32_t>(length), hash, value};
        ++count_;
        return true;
    }

    void Clear() {
        slots_.clear();
        count_ = 0;
    }

    int Count() const { return count_; }

    // Multiply-and-fold over eight bytes at a time, the last ones padded with
    // zeros; the length is mixed in, so that padding cannot make two keys equal.
    static uint32_t Hash(const char* key, int length) {
        constexpr uint64_t kFactor = 0x9E3779B97F4A7C15ull;
        uint64_t h = static_cast<uint64_t>(length) * kFactor;
        size_t left = static_cast<size_t>(length);
        for (; left >= 8; left -= 8, key += 8) {
            uint64_t word;
            memcpy(&word, key, 8);
            h = (h ^ word) * kFactor;
            h ^= h >> 29;
        }
        if (left > 0) {
            uint64_t word = 0;
            memcpy(&word, key, left);
            h = (h ^ word) * kFactor;
        }
        h ^= h >> 32;
        return static_cast<uint32_t>(h * kFactor >> 32);
    }

private:
    struct Slot {
        const char* key = nullptr;
        uint32_t length = 0;
        uint32_t hash = 0;
        V value{};
    };

    // The key's slot, or the empty slot where it would go.
    size_t SlotOf(const char* key, int length, uint32_t hash) const {
        const size_t mask = slots_.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.value == V{}) return i;
            if (slot.hash == hash && slot.length == static_cast<uint32_t>(length) &&
                memcmp(slot.key, key, static_cast<size_t>(length)) == 0) {
                return i;
            }
        }
    }

    bool Grow() {
        std::vector<Slot> old;
        old.swap(slots_);
        try {
            slots_.resize(old.empty() ? 16 : old.size() * 2);
        } catch (...) {
            slots_.swap(old);
            return false;
        }
        for (const Slot& slot : old) {
            if (slot.value != V{}) slots_[SlotOf(slot.key, static_cast<int>(slot.length), slot.hash)] = slot;
        }
        return true;
    }

    std::vector<Slot> slots_;
    int count_ = 0;
};
