#pragma once

// Plain C tree: first-child and next-sibling links on zeroed heap blocks.
struct TreeNode {
    TreeNode* firstChild;
    TreeNode* next;
    void* data;
};

// Holder of a tree; its first word is the first node. Allocated with malloc/calloc.
struct TreeRoot {
    TreeNode* first;
};

using TreeDataCallback = void (*)(void* data);

// A zeroed node, or null.
TreeNode* TreeNodeNew();
// The new node becomes the parent's first child; null for a null parent or no memory.
TreeNode* TreeNodeAddChild(TreeNode* parent, void* data);
TreeNode* TreeNodeFirstChild(const TreeNode* node);
TreeNode* TreeNodeNext(const TreeNode* node);
// Frees the node with its children and later siblings, calling callback(data) for each.
void TreeNodeFree(TreeNode* node, TreeDataCallback callback);
// Frees the tree and its holder; a null root is accepted.
void TreeFree(TreeRoot* root, TreeDataCallback callback);
