#include "params/ParamNameTreeC.h"

#include <cstdint>
#include <new>
#include <string>

namespace {

// Data of every node below the root.
struct NameRecord {
    char character;
    int32_t terminal;
    void* payload;
};

NameRecord* RecordOf(const TreeNode* node) { return static_cast<NameRecord*>(node->data); }

TreeNode* FindChild(const TreeNode* parent, char c) {
    for (TreeNode* child = TreeNodeFirstChild(parent); child; child = TreeNodeNext(child)) {
        if (RecordOf(child)->character == c) return child;
    }
    return nullptr;
}

void FreeRecord(void* data) { delete static_cast<NameRecord*>(data); }

// Siblings are chained newest first: the older ones (and their subtrees) go first.
void Walk(const TreeNode* node, std::string& key, const ParamNameTreeBaseC::Visitor& visit) {
    if (node == nullptr) return;
    Walk(TreeNodeNext(node), key, visit);
    const NameRecord* record = RecordOf(node);
    key.push_back(record->character);
    if (record->terminal && record->payload) visit(key.c_str(), record->payload);
    Walk(TreeNodeFirstChild(node), key, visit);
    key.pop_back();
}

void DestroyPayloads(const TreeNode* node, void (*destroy)(void*)) {
    for (; node; node = TreeNodeNext(node)) {
        NameRecord* record = RecordOf(node);
        if (record->payload) destroy(record->payload);
        record->payload = nullptr;
        DestroyPayloads(TreeNodeFirstChild(node), destroy);
    }
}

}  // namespace

ParamNameTreeBaseC::~ParamNameTreeBaseC() { Clear(); }

bool ParamNameTreeBaseC::Insert(const char* key, void* payload) {
    if (root_ == nullptr) root_ = TreeNodeNew();
    if (key == nullptr || *key == '\0' || root_ == nullptr) {
        if (payload) destroy_(payload);
        return false;
    }
    TreeNode* node = root_;
    for (const char* p = key; *p != '\0'; ++p) {
        TreeNode* child = FindChild(node, *p);
        if (child == nullptr) {
            auto* record = new (std::nothrow) NameRecord{*p, 0, nullptr};
            child = record ? TreeNodeAddChild(node, record) : nullptr;
            if (child == nullptr) {
                delete record;
                if (payload) destroy_(payload);
                return false;
            }
        }
        node = child;
    }
    NameRecord* record = RecordOf(node);
    if (record->payload && record->payload != payload) destroy_(record->payload);
    record->terminal = 1;
    record->payload = payload;
    return true;
}

void* ParamNameTreeBaseC::Find(const char* key) const {
    if (root_ == nullptr || key == nullptr || *key == '\0') return nullptr;
    const TreeNode* node = root_;
    for (const char* p = key; *p != '\0' && node; ++p) node = FindChild(node, *p);
    if (node == nullptr) return nullptr;
    const NameRecord* record = RecordOf(node);
    return record->terminal ? record->payload : nullptr;
}

void ParamNameTreeBaseC::ForEach(const Visitor& visit) const {
    if (root_ == nullptr) return;
    std::string key;
    Walk(TreeNodeFirstChild(root_), key, visit);
}

void ParamNameTreeBaseC::Clear() {
    if (root_ == nullptr) return;
    DestroyPayloads(TreeNodeFirstChild(root_), destroy_);
    TreeNodeFree(root_, FreeRecord);
    root_ = nullptr;
}
