/*
 * Tests a tree whose nodes lead to a first child and a next sibling, and the order in which
 * freeing visits them. The data pointers are string literals, so the free callback here records
 * names or is null, and releases nothing.
 */
#include "foundation/TreeNode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string>* g_freed = nullptr;

// g_freed must point to a live vector while a tree is freed with this callback.
void Record(void* data) { g_freed->push_back(static_cast<const char*>(data)); }

}  // namespace

TEST(TreeNode, LastAddedChildComesFirst) {
    TreeNode* parent = TreeNodeNew();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(TreeNodeFirstChild(parent), nullptr);
    TreeNode* first = TreeNodeAddChild(parent, const_cast<char*>("first"));
    TreeNode* second = TreeNodeAddChild(parent, const_cast<char*>("second"));
    EXPECT_EQ(TreeNodeFirstChild(parent), second);
    EXPECT_EQ(TreeNodeNext(second), first);
    EXPECT_EQ(TreeNodeNext(first), nullptr);
    EXPECT_EQ(TreeNodeAddChild(nullptr, nullptr), nullptr);
    EXPECT_EQ(TreeNodeFirstChild(nullptr), nullptr);
    EXPECT_EQ(TreeNodeNext(nullptr), nullptr);
    TreeNodeFree(parent, nullptr);
}

TEST(TreeNode, FreeVisitsEveryNodeDepthFirst) {
    std::vector<std::string> freed;
    g_freed = &freed;
    auto* root = static_cast<TreeRoot*>(std::calloc(1, sizeof(TreeRoot)));
    root->first = TreeNodeNew();
    root->first->data = const_cast<char*>("top");
    TreeNode* group = TreeNodeAddChild(root->first, const_cast<char*>("group"));
    TreeNodeAddChild(group, const_cast<char*>("leaf"));
    TreeNodeAddChild(root->first, const_cast<char*>("sibling"));
    TreeFree(root, Record);
    // Children go before their parent and the newest sibling first: sibling was added last, leaf
    // precedes its parent group, and top ends the list.
    EXPECT_EQ(freed, (std::vector<std::string>{"sibling", "leaf", "group", "top"}));
    TreeFree(nullptr, Record);
    g_freed = nullptr;
}

TEST(TreeNode, LongSiblingChainIsFreed) {
    TreeNode* parent = TreeNodeNew();
    // Freeing by recursion from sibling to sibling would go 200000 calls deep.
    for (int i = 0; i < 200000; ++i) ASSERT_NE(TreeNodeAddChild(parent, nullptr), nullptr);
    TreeNodeFree(parent, nullptr);
}
