/*
 * A tree of C heap blocks in which adding a child takes constant time and one walk frees
 * everything, handing each payload to an optional callback.
 */
#include "foundation/TreeNode.h"

#include <cstdlib>

TreeNode* TreeNodeNew() { return static_cast<TreeNode*>(std::calloc(1, sizeof(TreeNode))); }

TreeNode* TreeNodeAddChild(TreeNode* parent, void* data) {
    if (!parent) return nullptr;
    TreeNode* node = TreeNodeNew();
    if (!node) return nullptr;
    node->data = data;
    // Pushed at the front, so children list newest first: adding A, then B gives B, A.
    node->next = parent->firstChild;
    parent->firstChild = node;
    return node;
}

TreeNode* TreeNodeFirstChild(const TreeNode* node) { return node ? node->firstChild : nullptr; }

TreeNode* TreeNodeNext(const TreeNode* node) { return node ? node->next : nullptr; }

void TreeNodeFree(TreeNode* node, TreeDataCallback callback) {
    // Siblings in a loop, children by recursion: long sibling chains cost no stack.
    while (node) {
        // Saved first, because node is gone after the free below.
        TreeNode* next = node->next;
        TreeNodeFree(node->firstChild, callback);
        if (callback) callback(node->data);
        std::free(node);
        node = next;
    }
}

void TreeFree(TreeRoot* root, TreeDataCallback callback) {
    if (!root) return;
    TreeNodeFree(root->first, callback);
    std::free(root);
}
