/*
 * Checks TextArenaC, which keeps texts and raw objects in blocks of its own, together with StringC
 * objects that read those texts in place. Add, Shared, Joined and Alias hand out an ArenaTextC,
 * and a StringC made from one borrows the bytes instead of copying them. Comparing CStr pointers
 * tells borrowing from copying, and calling Clear and then reading shows whether a string has come
 * to own its text. A string that still borrows must not be read after Clear.
 */
#include "foundation/TextArenaC.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <vector>

TEST(TextArenaC, KeepsTextsAndSharesEqualOnes) {
    TextArenaC arena;
    // The length picks "host-1" out of the longer text, and the arena's copy gets a terminator of
    // its own. Add stores a new copy even for equal texts, so the two pointers differ.
    const StringC a(arena.Add("host-1,rest", 6));
    const StringC b(arena.Add("host-1", 6));
    EXPECT_STREQ(a.CStr(), "host-1");
    EXPECT_NE(a.CStr(), b.CStr());
    const StringC empty(arena.Add("", 0));
    EXPECT_FALSE(empty.IsNull());
    EXPECT_STREQ(empty.CStr(), "");
    // A default ArenaTextC stands for null, unlike the stored empty text above.
    EXPECT_TRUE(StringC(ArenaTextC()).IsNull());

    const StringC first(arena.Shared("HOST7.site", 10));
    // Just the first 10 characters are compared, so the ",x" behind them does not prevent sharing.
    const StringC second(arena.Shared("HOST7.site,x", 10));
    const StringC other(arena.Shared("HOST8.site", 10));
    EXPECT_EQ(first.CStr(), second.CStr());
    EXPECT_NE(first.CStr(), other.CStr());
    EXPECT_EQ(StringC(TextArenaC::Alias(first)).CStr(), first.CStr());
}

TEST(TextArenaC, JoinsPartsWithTheGlueBetweenEachTwo) {
    // Glue goes between parts, one fewer than there are parts, so empty parts at the ends still
    // matter: "", " and ", "" with "x" gives "x and x". No parts at all give an empty text, not a
    // null one.
    struct Case {
        std::vector<std::string_view> parts;
        std::string_view glue;
        const char* joined;
    } cases[] = {
        {{"Guest: ", "."}, "G1", "Guest: G1."},
        {{"", " and ", ""}, "x", "x and x"},
        {{"no placeholder"}, "x", "no placeholder"},
        {{"", ""}, "", ""},
        {{}, "x", ""},
    };
    TextArenaC arena;
    for (const Case& c : cases) {
        const StringC joined(arena.Joined(c.parts, c.glue));
        EXPECT_FALSE(joined.IsNull());
        EXPECT_STREQ(joined.CStr(), c.joined);
        // The text takes exactly its length and the null, with no spare room.
        EXPECT_EQ(joined.Capacity(), strlen(c.joined) + 1);
    }
}

// An object that lives in the arena beside its texts, as a log entry does.
struct Entry {
    StringC text;
};

// Only the field the arena's text was handed to reads it: every string made
// from that field, by copy or by move, owns its text and outlives the arena.
TEST(TextArenaC, StringsMadeFromABorrowingFieldOwnTheirText) {
    // Copy and move, by construction and by assignment. A move has to copy as well, since taking
    // over the pointer would tie the new string to the arena.
    const std::function<StringC(Entry&)> ways[] = {
        [](Entry& entry) { return StringC(entry.text); },
        [](Entry& entry) { return StringC(std::move(entry.text)); },
        [](Entry& entry) {
            StringC assigned("before");
            assigned = entry.text;
            return assigned;
        },
        [](Entry& entry) {
            StringC assigned("before");
            assigned = std::move(entry.text);
            return assigned;
        },
    };
    for (const auto& way : ways) {
        TextArenaC arena;
        // The entry lives in arena memory, so it is not deleted, and it must not be touched once
        // Clear has given that memory back.
        auto* entry = new (arena.Allocate(sizeof(Entry))) Entry;
        entry->text = arena.Add("argument", 8);
        const char* borrowed = entry->text.CStr();
        StringC made = way(*entry);
        EXPECT_NE(made.CStr(), borrowed);
        arena.Clear();
        EXPECT_EQ(arena.BlockBytes(), 0u);
        EXPECT_STREQ(made.CStr(), "argument");
        // Appending needs a block that the string may write to and grow.
        made += "!";
        EXPECT_STREQ(made.CStr(), "argument!");
    }
    // Handed on without a copy: the string over another's arena text; a copy
    // of a text of a string's own.
    TextArenaC arena;
    Entry entry;
    entry.text = arena.Shared("HOST7", 5);
    StringC same;
    // Alias passes the arena's bytes on, so both strings now depend on the arena staying filled.
    same = TextArenaC::Alias(entry.text);
    EXPECT_EQ(same.CStr(), entry.text.CStr());
    const StringC owned("mine");
    // An owned text could go away with its string, so here Alias leads to a copy.
    same = TextArenaC::Alias(owned);
    EXPECT_NE(same.CStr(), owned.CStr());
    EXPECT_STREQ(same.CStr(), "mine");
}

// A change through a string never writes into the arena: other strings over
// the same text read it as it was.
TEST(TextArenaC, ChangesTakeABlockOfTheirOwn) {
    struct Case {
        const char* name;
        std::function<void(StringC&)> change;
        const char* expected;
    };
    // Each change starts from a borrowed "abc.def". Index 7 is its terminator, so writing there
    // extends the text, and the piece from 4 on is "def".
    const std::vector<Case> cases = {
        {"append", [](StringC& s) { s += "-x"; }, "abc.def-x"},
        {"append itself", [](StringC& s) { s += s; }, "abc.defabc.def"},
        {"assign a piece of itself", [](StringC& s) { s = s.CStr() + 4; }, "def"},
        {"upper case", [](StringC& s) { s.ToUpper(); }, "ABC.DEF"},
        {"reverse", [](StringC& s) { s.Reverse(); }, "fed.cba"},
        {"write a character", [](StringC& s) { *s.At(0) = 'X'; }, "Xbc.def"},
        {"write past the end", [](StringC& s) { *s.At(7) = '!'; }, "abc.def!"},
        {"replace", [](StringC& s) { s.Replace(".", "::", true); }, "abc::def"},
        {"arg", [](StringC& s) { s = "$1"; s.Arg(StringC("v")); }, "v"},
        {"null", [](StringC& s) { s = static_cast<const char*>(nullptr); }, ""},
    };
    for (const Case& c : cases) {
        TextArenaC arena;
        StringC text(arena.Shared("abc.def", 7));
        // Shared gives both strings the same bytes, so a write into the arena would show up in the
        // witness.
        const StringC witness(arena.Shared("abc.def", 7));
        c.change(text);
        EXPECT_STREQ(text.CStr(), c.expected) << c.name;
        EXPECT_STREQ(witness.CStr(), "abc.def") << c.name;
        // From here on text may be read but witness may not, as it still borrows.
        arena.Clear();
        EXPECT_STREQ(text.CStr(), c.expected) << c.name << ": the changed string still reads after Clear";
    }
}

TEST(TextArenaC, FillsManyBlocksAndTakesTextsLargerThanABlock) {
    TextArenaC arena;
    std::vector<StringC> texts;
    texts.reserve(300000);  // no string moves: each keeps reading the arena
    std::vector<void*> objects;
    for (int i = 0; i < 300000; ++i) {
        const std::string text = "entry text " + std::to_string(i);
        // The texts run from 12 to 17 characters, so the free position behind them is often not a
        // multiple of 8 and Allocate has to align the objects itself.
        texts.emplace_back(arena.Add(text.c_str(), static_cast<int>(text.size())));
        objects.push_back(arena.Allocate(88));
        ASSERT_NE(objects.back(), nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(objects.back()) % 8, 0u);
        memset(objects.back(), 0xEE, 88);  // must not run into the texts
    }
    // 9 << 20 is 9437184 bytes, which have to be kept as one unbroken text.
    const std::string large(9 << 20, 'L');
    const StringC big(arena.Add(large.c_str(), static_cast<int>(large.size())));
    EXPECT_EQ(big.Length(), static_cast<int>(large.size()));
    // Read back after all the writing, so a text damaged by a later object or block is found; the
    // assert stops at the first one.
    for (int i = 0; i < 300000; ++i) ASSERT_EQ(texts[i], ("entry text " + std::to_string(i)).c_str()) << i;
    EXPECT_GT(arena.BlockBytes(), large.size());
}
