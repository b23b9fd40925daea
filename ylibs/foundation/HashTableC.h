#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/StringC.h"
#include "foundation/Trace.h"

// Bob Jenkins' 1996 lookup2 hash of len bytes.
uint32_t Lookup2Hash(const void* key, unsigned len, uint32_t initval);

// Byte-string keys to values, chained over 2^k buckets; doubles when the
// count exceeds the bucket count. Insert, Find and Remove set a current node.
template <typename V>
class HashTableC {
public:
    explicit HashTableC(int k);
    ~HashTableC();
    HashTableC(const HashTableC&) = delete;
    HashTableC& operator=(const HashTableC&) = delete;

    // Drops every entry and starts again with 2^k empty buckets.
    void Init(int k);

    // False when the key is present (that entry becomes current, its value
    // stays) or when no memory could be had for the entry.
    bool Insert(const void* key, unsigned len, const V& value);
    bool Insert(const StringC& key, const V& value) { return Insert(key.CStr(), key.Length(), value); }
    // A copy of the value, or an empty value when absent.
    V Find(const void* key, unsigned len);
    // A null key removes the current node.
    bool Remove(const void* key, unsigned len);

    int Count() const { return count_; }
    int BucketCount() const { return static_cast<int>(mask_ + 1); }

    // Calls f(value) for every entry, bucket by bucket, each chain from its head.
    template <typename F>
    void ForEach(F f) const {
        for (uint32_t b = 0; buckets_ != nullptr && b <= mask_; ++b) {
            for (const Node* node = buckets_[b]; node != nullptr; node = node->next) f(node->value);
        }
    }

private:
    struct Node {
        unsigned char* key;
        unsigned length;
        V value;
        uint32_t hash;
        Node* next;
    };

    static Node** NewBuckets(int k);
    void DropAll();
    Node* Search(uint32_t hash, const void* key, unsigned len) const;
    void Grow();
    void Unlink(int bucket, Node* node);
    void MoveCurrentAfter(int bucket, Node* next);
    static void FreeNode(Node* node);

    Node** buckets_ = nullptr;
    int k_ = 0;
    uint32_t mask_ = 0;
    int count_ = 0;
    int currentBucket_ = 0;
    Node* current_ = nullptr;
};

template <typename V>
typename HashTableC<V>::Node** HashTableC<V>::NewBuckets(int k) {
    return static_cast<Node**>(calloc(size_t{1} << k, sizeof(Node*)));
}

template <typename V>
HashTableC<V>::HashTableC(int k) {
    WarnUnless(k != 17,
               "HashTableC:: Initial size of hash table is set to 17.\n"
               "             it is very bad idea, because it takes 500KB\n"
               "             memory for empty table. Use 101 or 3 or any other\n"
               "             instead\n");
    Init(k);
}

template <typename V>
HashTableC<V>::~HashTableC() {
    DropAll();
}

template <typename V>
void HashTableC<V>::DropAll() {
    for (uint32_t b = 0; buckets_ != nullptr && b <= mask_; ++b) {
        while (Node* node = buckets_[b]) {
            buckets_[b] = node->next;
            FreeNode(node);
        }
    }
    free(buckets_);
    buckets_ = nullptr;
    count_ = 0;
    currentBucket_ = 0;
    current_ = nullptr;
    k_ = 0;
    mask_ = 0;
}

template <typename V>
void HashTableC<V>::Init(int k) {
    DropAll();
    k_ = k < 0 ? 0 : (k > 30 ? 30 : k);
    mask_ = (1u << k_) - 1;
    buckets_ = NewBuckets(k_);
    if (buckets_ == nullptr) {  // keep a usable one-bucket table
        k_ = 0;
        mask_ = 0;
        buckets_ = NewBuckets(0);
    }
}

template <typename V>
void HashTableC<V>::FreeNode(Node* node) {
    free(node->key);
    delete node;
}

template <typename V>
typename HashTableC<V>::Node* HashTableC<V>::Search(uint32_t hash, const void* key, unsigned len) const {
    for (Node* node = buckets_[hash & mask_]; node != nullptr; node = node->next) {
        if (node->hash == hash && node->length == len && (len == 0 || memcmp(node->key, key, len) == 0)) return node;
    }
    return nullptr;
}

template <typename V>
bool HashTableC<V>::Insert(const void* key, unsigned len, const V& value) {
    if (buckets_ == nullptr || (key == nullptr && len > 0)) return false;
    uint32_t hash = Lookup2Hash(key, len, 0);
    if (Node* existing = Search(hash, key, len)) {
        current_ = existing;
        currentBucket_ = static_cast<int>(hash & mask_);
        return false;
    }
    auto* copy = static_cast<unsigned char*>(malloc(len > 0 ? len : 1));
    Node* node = copy ? new (std::nothrow) Node{copy, len, value, hash, nullptr} : nullptr;
    if (node == nullptr) {
        free(copy);
        return false;
    }
    if (len > 0) memcpy(copy, key, len);
    if (++count_ > BucketCount()) Grow();
    int bucket = static_cast<int>(hash & mask_);
    node->next = buckets_[bucket];
    buckets_[bucket] = node;
    current_ = node;
    currentBucket_ = bucket;
    return true;
}

// Old buckets from last to first, each chain in order, pushed onto the front
// of their new bucket: this order decides the later walk through Remove(null).
template <typename V>
void HashTableC<V>::Grow() {
    Node** grown = NewBuckets(k_ + 1);
    if (grown == nullptr) return;  // keep the smaller table; chains just get longer
    uint32_t newMask = (mask_ << 1) | 1u;
    for (int b = static_cast<int>(mask_); b >= 0; --b) {
        Node* node = buckets_[b];
        while (node != nullptr) {
            Node* next = node->next;
            Node*& head = grown[node->hash & newMask];
            node->next = head;
            head = node;
            node = next;
        }
    }
    free(buckets_);
    buckets_ = grown;
    ++k_;
    mask_ = newMask;
    if (current_ != nullptr) currentBucket_ = static_cast<int>(current_->hash & mask_);
}

template <typename V>
V HashTableC<V>::Find(const void* key, unsigned len) {
    if (buckets_ == nullptr || (key == nullptr && len > 0)) return V();
    uint32_t hash = Lookup2Hash(key, len, 0);
    Node* node = Search(hash, key, len);
    if (node == nullptr) return V();
    current_ = node;
    currentBucket_ = static_cast<int>(hash & mask_);
    return node->value;
}

template <typename V>
bool HashTableC<V>::Remove(const void* key, unsigned len) {
    if (buckets_ == nullptr) return false;
    if (key == nullptr) {
        if (current_ == nullptr) return false;
        Unlink(currentBucket_, current_);
        return true;
    }
    uint32_t hash = Lookup2Hash(key, len, 0);
    Node* node = Search(hash, key, len);
    if (node == nullptr) return false;
    Unlink(static_cast<int>(hash & mask_), node);
    return true;
}

template <typename V>
void HashTableC<V>::Unlink(int bucket, Node* node) {
    Node** link = &buckets_[bucket];
    while (*link != node) link = &(*link)->next;
    *link = node->next;
    --count_;
    MoveCurrentAfter(bucket, node->next);
    FreeNode(node);
}

// The successor in the chain, else the first node of the next non-empty
// bucket, wrapping round to bucket 0; none when the table is empty.
template <typename V>
void HashTableC<V>::MoveCurrentAfter(int bucket, Node* next) {
    currentBucket_ = bucket;
    current_ = next;
    if (next != nullptr || count_ == 0) return;
    int buckets = BucketCount();
    for (int step = 1; step <= buckets; ++step) {
        int b = (bucket + step) % buckets;
        if (buckets_[b] != nullptr) {
            currentBucket_ = b;
            current_ = buckets_[b];
            return;
        }
    }
}
