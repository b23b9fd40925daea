#include "sources/EntryList.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Entries across several chunks keep their place and their values; a drop
// at a chunk's start and the appends after it reuse the room.
TEST(EntryList, KeepsEntriesInOrderAcrossChunks) {
    TextArenaC arena;
    EntryList list(arena);
    std::set<LogEntry*> seen;
    for (int i = 0; i < 700; ++i) {
        LogEntry* entry = list.Append();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->type, -1);  // a new entry, not what was there
        entry->type = i;
        entry->arg = std::to_string(i).c_str();  // a block of its own: the destructor must free it
        EXPECT_TRUE(seen.insert(entry).second) << i;
    }
    ASSERT_EQ(list.Count(), 700);
    for (int i = 0; i < 700; ++i) ASSERT_EQ(list.At(i)->type, i);

    LogEntry* at512 = list.At(512);
    while (list.Count() > 512) list.DropLast();
    LogEntry* again = list.Append();
    EXPECT_EQ(again, at512);
    EXPECT_EQ(again->type, -1);
    EXPECT_TRUE(again->arg.IsNull());
    EXPECT_EQ(list.At(511)->type, 511);

    list.Clear();
    arena.Clear();
    EXPECT_EQ(list.Count(), 0);
    list.DropLast();  // nothing to drop
    ASSERT_NE(list.Append(), nullptr);
    EXPECT_EQ(list.Count(), 1);
}

}  // namespace
