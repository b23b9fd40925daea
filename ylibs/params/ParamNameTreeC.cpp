#include "params/ParamNameTreeC.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

// A tree node and, beside it, the record its data points at.
struct ParamNameNode {
    struct Record {
        char character;
        int32_t terminal;  // 1 when a key ends here
        void* payload;
    };
    TreeNode node;
    Record record;
};

namespace {

using NameRecord = ParamNameNode::Record;

// Blocks stay below the size whose release makes the C library sweep its
// lists of free small blocks.
constexpr size_t kFirstBlock = 16;
constexpr size_t kLargestBlock = 1024;

const NameRecord* RecordOf(const TreeNode* node) { return static_cast<const NameRecord*>(node->data); }

// The links are read directly: this loop is the hot path of every lookup.
TreeNode* FindChild(const TreeNode* parent, char c) {
    for (TreeNode* child = parent->firstChild; child; child = child->next) {
        if (RecordOf(child)->character == c) return child;
    }
    return nullptr;
}

// Siblings are chained newest first: the older ones (and their subtrees) go first.
void Walk(const TreeNode* node, std::string& key, const ParamNameTreeBaseC::Visitor& visit) {
    if (node == nullptr) return;
    Walk(node->next, key, visit);
    const NameRecord* record = RecordOf(node);
    key.push_back(record->character);
    if (record->terminal && record->payload) visit(key.c_str(), record->payload);
    Walk(node->firstChild, key, visit);
    key.pop_back();
}

}  // namespace

ParamNameTreeBaseC::~ParamNameTreeBaseC() { Clear(); }

ParamNameNode* ParamNameTreeBaseC::NewNode(char c) {
    if (blockUsed_ == blockSize_) {
        const size_t size = blockSize_ == 0 ? kFirstBlock : std::min(2 * blockSize_, kLargestBlock);
        auto* block = new (std::nothrow) ParamNameNode[size];
        if (block == nullptr) return nullptr;
        try {
            blocks_.push_back(block);
        } catch (const std::bad_alloc&) {
            delete[] block;
            return nullptr;
        }
        blockSize_ = size;
        blockUsed_ = 0;
    }
    ParamNameNode* fresh = &blocks_.back()[blockUsed_++];
    fresh->record = NameRecord{c, 0, nullptr};
    fresh->node = TreeNode{nullptr, nullptr, &fresh->record};
    return fresh;
}

bool ParamNameTreeBaseC::Insert(const char* key, void* payload) {
    if (key == nullptr || *key == '\0') {
        if (payload) destroy_(payload);
        return false;
    }
    TreeNode* node = &root_;
    for (const char* p = key; *p != '\0'; ++p) {
        TreeNode* child = FindChild(node, *p);
        if (child == nullptr) {
            ParamNameNode* fresh = NewNode(*p);
            if (fresh == nullptr) {
                if (payload) destroy_(payload);
                return false;
            }
            // A new branch becomes the first child.
            child = &fresh->node;
            child->next = node->firstChild;
            node->firstChild = child;
        }
        node = child;
    }
    auto* record = static_cast<NameRecord*>(node->data);
    if (record->payload && record->payload != payload) destroy_(record->payload);
    record->terminal = 1;
    record->payload = payload;
    return true;
}

void* ParamNameTreeBaseC::Find(const char* key) const {
    if (key == nullptr || *key == '\0') return nullptr;
    const TreeNode* node = &root_;
    for (const char* p = key; *p != '\0' && node; ++p) node = FindChild(node, *p);
    if (node == nullptr) return nullptr;
    const NameRecord* record = RecordOf(node);
    return record->terminal ? record->payload : nullptr;
}

void ParamNameTreeBaseC::ForEach(const Visitor& visit) const {
    std::string key;
    Walk(root_.firstChild, key, visit);
}

// Every node of the tree lies in a block: they are visited in block order.
void ParamNameTreeBaseC::Clear() {
    size_t size = kFirstBlock;
    for (size_t b = 0; b < blocks_.size(); ++b) {
        const size_t used = b + 1 == blocks_.size() ? blockUsed_ : size;
        for (size_t i = 0; i < used; ++i) {
            if (blocks_[b][i].record.payload) destroy_(blocks_[b][i].record.payload);
        }
        delete[] blocks_[b];
        size = std::min(2 * size, kLargestBlock);
    }
    blocks_.clear();
    blockSize_ = 0;
    blockUsed_ = 0;
    root_.firstChild = nullptr;
}
