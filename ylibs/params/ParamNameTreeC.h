#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "foundation/TreeNode.h"

struct ParamNameNode;

// Character tree (trie) from a text key to an owned payload, one tree node
// per character. Listing order: a key comes before the longer keys that start
// with it; keys that branch at one position come in the order their branch
// was first made. Inserting a key again replaces (and destroys) its payload.
// The nodes are carved from blocks owned by the tree, so that walking a tree
// touches few cache lines and destroying it frees few blocks.
class ParamNameTreeBaseC {
public:
    using Visitor = std::function<void(const char* key, void* payload)>;

    explicit ParamNameTreeBaseC(void (*destroy)(void*)) : destroy_(destroy) {}
    ~ParamNameTreeBaseC();
    ParamNameTreeBaseC(const ParamNameTreeBaseC&) = delete;
    ParamNameTreeBaseC& operator=(const ParamNameTreeBaseC&) = delete;

    // Takes the payload; false (payload destroyed) for an empty key or no memory.
    bool Insert(const char* key, void* payload);
    // The payload of the key, or null; an empty key finds nothing.
    void* Find(const char* key) const;
    // Calls visit for every key in listing order.
    void ForEach(const Visitor& visit) const;
    // Destroys every payload and node.
    void Clear();

private:
    // A new node for character c with its record, or null for no memory.
    ParamNameNode* NewNode(char c);

    TreeNode root_{};  // holds no data; its children start the keys
    std::vector<ParamNameNode*> blocks_;
    size_t blockSize_ = 0;  // nodes in the newest block
    size_t blockUsed_ = 0;  // of which in use
    void (*destroy_)(void*);
};

template <typename T>
class ParamNameTreeC {
public:
    ParamNameTreeC() : base_([](void* payload) { delete static_cast<T*>(payload); }) {}

    bool Insert(const char* key, T* payload) { return base_.Insert(key, payload); }
    T* Find(const char* key) const { return static_cast<T*>(base_.Find(key)); }
    template <typename F>
    void ForEach(F&& visit) const {
        base_.ForEach([&visit](const char* key, void* payload) { visit(key, static_cast<T*>(payload)); });
    }
    void Clear() { base_.Clear(); }

private:
    ParamNameTreeBaseC base_;
};
