#include "params/ParamDefinitionsC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

UniParamC Definition(const char* codeName, const char* displayName = "") {
    return UniParamC(StringC(codeName), StringC("group"), UNIPARAM_STRING, StringC(displayName), StringC(), 0,
                     UniParamValueC(), UniParamValueC(), 0, nullptr);
}

}  // namespace

TEST(ParamDefinitionsC, FindsEveryCodeNameAcrossGrowthAndNothingElse) {
    ParamDefinitionsC definitions;
    std::vector<const UniParamC*> added;
    for (int i = 0; i < 5000; ++i) {
        const std::string name = "Param" + std::to_string(i);
        ASSERT_TRUE(definitions.Insert(Definition(name.c_str())));
        added.push_back(definitions.Find(name.c_str()));
    }
    // Definitions stay where they were put while others are added.
    for (int i = 0; i < 5000; ++i) {
        const UniParamC* param = definitions.Find(("Param" + std::to_string(i)).c_str());
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(param, added[i]);
        EXPECT_EQ(param->GetCodeName(), StringC(("Param" + std::to_string(i)).c_str()));
    }
    for (const char* missing : {"Param", "Param5000", "param1", "Param1 ", ""}) {
        EXPECT_EQ(definitions.Find(missing), nullptr) << missing;
    }
    EXPECT_EQ(definitions.Find(nullptr), nullptr);
}

TEST(ParamDefinitionsC, ANewDefinitionOfACodeNameTakesThePlaceOfTheOld) {
    ParamDefinitionsC definitions;
    ASSERT_TRUE(definitions.Insert(Definition("Port", "old")));
    ASSERT_TRUE(definitions.Insert(Definition("Host")));
    ASSERT_TRUE(definitions.Insert(Definition("Port", "new")));
    ASSERT_NE(definitions.Find("Port"), nullptr);
    EXPECT_STREQ(definitions.Find("Port")->GetDisplayName().CStr(), "new");
    EXPECT_NE(definitions.Find("Host"), nullptr);
}

TEST(ParamDefinitionsC, RefusesAnEmptyCodeName) {
    ParamDefinitionsC definitions;
    EXPECT_FALSE(definitions.Insert(Definition("")));
    EXPECT_EQ(definitions.Find(""), nullptr);
}

TEST(ParamDefinitionsC, AFindInAddingOrderMovesOnAndOneOutOfOrderStillFinds) {
    ParamDefinitionsC definitions;
    for (const char* name : {"A", "B", "C", "D"}) ASSERT_TRUE(definitions.Insert(Definition(name)));
    size_t next = 0;
    const struct {
        const char* name;
        bool found;
        size_t next;
    } kCases[] = {
        {"A", true, 1}, {"B", true, 2}, {"D", true, 4}, {"X", false, 4}, {"B", true, 2}, {"C", true, 3}, {"", false, 3},
    };
    for (const auto& c : kCases) {
        const UniParamC* param = definitions.Find(c.name, &next);
        EXPECT_EQ(param != nullptr, c.found) << c.name;
        if (param != nullptr) {
            EXPECT_STREQ(param->GetCodeName().CStr(), c.name);
        }
        EXPECT_EQ(next, c.next) << c.name;
    }
}
