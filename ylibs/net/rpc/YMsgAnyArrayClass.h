#pragma once

#include <cstdint>

#include "foundation/PagedArrayC.h"
#include "foundation/Trace.h"
#include "foundation/YMsgClass.h"

// Wire code 1: a sparse array of element fields under 16-bit indexes. A u16
// length of what follows, a u16 count, then for each element in increasing
// index order its u16 index and its own encoding; network byte order.
// E is a YMsgClass field type that can be default-constructed.
template <class E>
class YMsgAnyArrayClass : public YMsgClass {
public:
    YMsgAnyArrayClass() = default;
    YMsgAnyArrayClass(const YMsgAnyArrayClass&) = delete;
    YMsgAnyArrayClass& operator=(const YMsgAnyArrayClass&) = delete;

    // Decodes into the elements already held: an entry replaces the element
    // at its index, other indexes stay. len < 0: the array's own length word
    // bounds it (the caller vouches that those bytes are there).
    bool Decode(const void* buf, int len) override;
    uint64_t WideSize() const override;
    int Type() const override { return 1; }

    // Makes this array an element-by-element copy of other.
    bool Assign(const YMsgAnyArrayClass& other);

    // The element at i; with create an empty slot gets a new empty element.
    E* At(int i, bool create = false) { return (i >= 0 && i < kIndexLimit) ? elements_.At(i, create) : nullptr; }
    const E* At(int i) const { return (i >= 0 && i <= HighestUsed()) ? elements_.At(i) : nullptr; }
    bool Remove(int i) { return elements_.Remove(i); }
    int NextUsed(int i) const { return elements_.NextUsed(i); }
    int PrevUsed(int i) const { return elements_.PrevUsed(i); }
    int Count() const { return elements_.Count(); }
    int HighestUsed() const { return elements_.HighestUsed(); }
    void RemoveAll();
    // With replacing on, a decode leaves exactly the indexes the message
    // holds: elements it also holds keep their blocks, so a reused array
    // costs no allocation per message.
    void SetDecodeReplaces(bool replaces) { replaces_ = replaces; }

protected:
    bool Encode(unsigned char* out) const override;

private:
    static constexpr int kHeader = 4;  // length and count
    static constexpr int kIndexLimit = 0x10000;  // indexes are u16

    static unsigned U16(const unsigned char* p) { return static_cast<unsigned>(p[0] << 8 | p[1]); }
    static void PutU16Net(unsigned char* p, unsigned v) {
        p[0] = static_cast<unsigned char>(v >> 8);
        p[1] = static_cast<unsigned char>(v);
    }

    // Removes the used indexes above after and below before.
    void RemoveBetween(int after, int before);

    mutable PagedArrayC<E> elements_;  // At is not const; only read in const members
    bool replaces_ = false;
};

template <class E>
uint64_t YMsgAnyArrayClass<E>::WideSize() const {
    uint64_t size = kHeader;
    for (int i = NextUsed(-1); i >= 0; i = NextUsed(i)) size += 2 + elements_.At(i)->WideSize();
    return size;
}

template <class E>
bool YMsgAnyArrayClass<E>::Encode(unsigned char* out) const {
    YMsgTrace(5, "YMsgAnyArrayClass::Message buffer allocated\n");
    PutU16Net(out, static_cast<unsigned>(WideSize() - 2));
    PutU16Net(out + 2, static_cast<unsigned>(Count()));
    unsigned char* at = out + kHeader;
    for (int i = NextUsed(-1); i >= 0; i = NextUsed(i)) {
        const E* element = elements_.At(i);
        const uint64_t size = element->WideSize();
        if (size > kMaxSize) return false;
        PutU16Net(at, static_cast<unsigned>(i));
        if (size > 0 && !element->EncodeInto(at + 2)) return false;
        at += 2 + size;
    }
    return true;
}

template <class E>
bool YMsgAnyArrayClass<E>::Decode(const void* buf, int len) {
    const unsigned char* p = Bytes(buf, &len);
    const bool bounded = len >= 0;
    if (bounded && len < 2) return Fail(2 - len);
    const int total = static_cast<int>(U16(p)) + 2;
    if (bounded && len < total) return Fail(total - len);
    if (total < kHeader) return Fail(-1);
    const int count = static_cast<int>(U16(p + 2));
    int position = kHeader;
    int previous = -1;
    for (int n = 0; n < count; ++n) {
        const int index = position + 2 <= total ? static_cast<int>(U16(p + position)) : -1;
        // Indexes increase from entry to entry, so that no element is decoded twice.
        E* element = index > previous ? At(index, true) : nullptr;
        if (replaces_ && element != nullptr) RemoveBetween(previous, index);
        if (element == nullptr || !element->Decode(p + position + 2, total - position - 2)) {
            Fail(element != nullptr && element->Status() < 0 ? element->Status() : -1);
            YMsgDecodeTrace("decode failed for %d\n", n);
            return false;
        }
        previous = index;
        position += 2 + static_cast<int>(element->WideSize());
    }
    if (replaces_) RemoveBetween(previous, kIndexLimit);
    // The entries fill the length exactly: a structure around the array goes on after it.
    if (position != total) {
        YMsgDecodeTrace("entries end at %d of %d\n", position, total);
        return Fail(-1);
    }
    return Succeed();
}

template <class E>
void YMsgAnyArrayClass<E>::RemoveAll() {
    for (int i = HighestUsed(); i >= 0; i = HighestUsed()) Remove(i);
}

template <class E>
void YMsgAnyArrayClass<E>::RemoveBetween(int after, int before) {
    for (int i = NextUsed(after); i >= 0 && i < before; i = NextUsed(i)) Remove(i);
}

template <class E>
bool YMsgAnyArrayClass<E>::Assign(const YMsgAnyArrayClass& other) {
    if (&other == this) return true;
    RemoveAll();
    for (int i = other.NextUsed(-1); i >= 0; i = other.NextUsed(i)) {
        const E* source = other.At(i);
        E* copy = At(i, true);
        if (copy == nullptr || !copy->Decode(source->Message(), source->Size())) return false;
    }
    return true;
}
