/*
 * Fills definition containers and looks code names up, with names that arrive in sorted order and
 * names that do not. The pointer a lookup returns is an identity here: it has to survive thousands
 * of later insertions and even the replacement of its own definition. Lookups may also carry a
 * position, which a hit moves to just behind the definition found and a miss leaves alone.
 */
#include "params/ParamDefinitionsC.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

UniParamC Definition(const char* codeName, const char* displayName = "") {
    return UniParamC(codeName, "group", UNIPARAM_STRING, displayName, "", 0, UniParamValueC(), UniParamValueC(), 0,
                     nullptr);
}

// Names in ascending byte order, then in an order that leaves it at the tenth.
std::vector<std::string> Names(bool ascending) {
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i) {
        char name[16];
        // The padded form sorts as it counts. The plain form does not: "Param10" is added after
        // "Param9" but sorts before "Param2".
        snprintf(name, sizeof name, ascending ? "Param%04d" : "Param%d", i);
        names.emplace_back(name);
    }
    return names;
}

}  // namespace

TEST(ParamDefinitionsC, FindsEveryCodeNameAcrossGrowthAndNothingElse) {
    for (const bool ascending : {true, false}) {
        ParamDefinitionsC definitions;
        const std::vector<std::string> names = Names(ascending);
        std::vector<const UniParamC*> added;
        for (const std::string& name : names) {
            ASSERT_TRUE(definitions.Insert(Definition(name.c_str())));
            // The address is taken right after the insertion, so the second loop notices a
            // definition that a later insertion moved.
            added.push_back(definitions.Find(name.c_str()));
        }
        // Definitions stay where they were put while others are added.
        for (size_t i = 0; i < names.size(); ++i) {
            const UniParamC* param = definitions.Find(names[i].c_str());
            ASSERT_NE(param, nullptr) << names[i];
            EXPECT_EQ(param, added[i]);
            EXPECT_EQ(param->GetCodeName(), names[i]);
        }
        // Near misses: a prefix of the stored names, the number after the last, one digit too
        // many, another case, a trailing space, and names sorting before and after the whole set.
        for (const char* missing : {"Param", "Param5000", "Param00000", "param1", "Param1 ", "A", "Z", ""}) {
            EXPECT_EQ(definitions.Find(missing), nullptr) << missing << (ascending ? " ascending" : "");
        }
        EXPECT_EQ(definitions.Find(nullptr), nullptr);
    }
}

TEST(ParamDefinitionsC, ANewDefinitionOfACodeNameTakesThePlaceOfTheOld) {
    // The other name before, or after the first: the names in order or not.
    for (const char* other : {"Host", "Zone"}) {
        ParamDefinitionsC definitions;
        ASSERT_TRUE(definitions.Insert(Definition("Port", "old")));
        ASSERT_TRUE(definitions.Insert(Definition(other)));
        // This pointer is fetched before the replacement, so reading "new" through it below proves
        // that the definition was overwritten in place.
        const UniParamC* kept = definitions.Find("Port");
        ASSERT_TRUE(definitions.Insert(Definition("Port", "new")));
        ASSERT_EQ(definitions.Find("Port"), kept) << other;
        EXPECT_STREQ(kept->GetDisplayName(), "new");
        EXPECT_NE(definitions.Find(other), nullptr);
        size_t next = 0;
        EXPECT_EQ(definitions.Find("Port", &next), kept);
        // "Port" was added first and keeps position 0 when replaced, so the position behind it is
        // 1, even beside "Host", which sorts before it.
        EXPECT_EQ(next, 1u);
    }
}

TEST(ParamDefinitionsC, RefusesAnEmptyCodeName) {
    ParamDefinitionsC definitions;
    EXPECT_FALSE(definitions.Insert(Definition("")));
    EXPECT_EQ(definitions.Find(""), nullptr);
}

TEST(ParamDefinitionsC, AFindInAddingOrderOrItsReverseMovesOnAndOneOutOfOrderStillFinds) {
    ParamDefinitionsC definitions;
    for (const char* name : {"A", "B", "C", "D"}) ASSERT_TRUE(definitions.Insert(Definition(name)));
    // One position is carried through the whole table, so the order of the cases matters. "D"
    // after "B" skips "C" and gives 4, the unknown "X" leaves 4, and "B" then goes back to 2.
    size_t next = 0;
    const struct {
        const char* name;
        bool found;
        size_t next;
    } kCases[] = {
        {"A", true, 1}, {"B", true, 2}, {"D", true, 4}, {"X", false, 4}, {"B", true, 2},
        {"C", true, 3}, {"B", true, 2}, {"A", true, 1}, {"", false, 1},
    };
    for (const auto& c : kCases) {
        const UniParamC* param = definitions.Find(c.name, &next);
        EXPECT_EQ(param != nullptr, c.found) << c.name;
        if (param != nullptr) {
            EXPECT_STREQ(param->GetCodeName(), c.name);
        }
        EXPECT_EQ(next, c.next) << c.name;
    }
    // Names asked for out of order indexed the definitions: adding goes on.
    ASSERT_TRUE(definitions.Insert(Definition("E")));
    // "0" sorts before "A", so this insertion breaks the ascending order the names had so far.
    ASSERT_TRUE(definitions.Insert(Definition("0")));
    for (const char* name : {"0", "A", "B", "C", "D", "E"}) EXPECT_STREQ(definitions.Find(name)->GetCodeName(), name);
}
