/*
 * Checks how PluginC reads and writes parameters by name. Sample publishes its own members as
 * entries, Empty publishes none, and the fixture captures the traces so that tests can count them.
 * Failures are judged by the return value, the untouched output and the traced lines together.
 */
#include "net/rpc/PluginC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Trace.h"
#include "net/transport/tests/TraceCapture.h"

namespace {

// A plug-in that publishes a few parameters of its own.
class Sample : public PluginC {
public:
    int32_t level = 0;
    int64_t total = 0;
    // Room for seven characters and the terminating zero.
    char label[8] = {};
    int64_t big = 1234567890123;
    const char* title = "sample";

    // The entries hold addresses of this object's members, so they are good only while it lives.
    Sample() {
        PublishWritable("level", &level, sizeof level);
        PublishWritable("total", &total, sizeof total);
        PublishWritable("label", label, sizeof label);
        PublishWritable("sink", nullptr, 0);
        PublishReadable("big", PARAM_INT64_AT, reinterpret_cast<uintptr_t>(&big));
        // The entry points at the pointer title, not at its characters.
        PublishReadable("title", PARAM_STRING_AT, reinterpret_cast<uintptr_t>(&title));
        // Here the entry carries the value 17 itself, not an address.
        PublishReadable("count", PARAM_INT32, 17);
    }
    const char* GetName() override { return "Sample"; }
};

class Empty : public PluginC {
public:
    const char* GetName() override { return "Empty"; }
};

class PluginTest : public ::testing::Test {
protected:
    std::vector<std::string> Lines() { return trace_.Lines(); }

    // Each test gets a fresh fixture, so its line counts start from nothing.
    nettest::TraceCapture trace_{0, 0};
};

TEST_F(PluginTest, EveryAccessOfAnEmptyPluginFailsWithItsTrace) {
    Empty plugin;
    // Distinct starting values show that a failed read writes nothing.
    int32_t i32 = 5;
    int64_t i64 = 6;
    const char* text = "keep";
    EXPECT_FALSE(plugin.SetInt32("a", 1));
    EXPECT_FALSE(plugin.SetInt64("a", 1));
    EXPECT_FALSE(plugin.SetString("a", "x"));
    EXPECT_FALSE(plugin.GetInt32("a", &i32));
    EXPECT_FALSE(plugin.GetInt64("a", &i64));
    EXPECT_FALSE(plugin.GetString("a", &text));
    EXPECT_EQ(i32, 5);
    EXPECT_EQ(i64, 6);
    EXPECT_STREQ(text, "keep");
    ASSERT_EQ(Lines().size(), 6u);
    for (int i = 0; i < 3; ++i) EXPECT_NE(Lines()[i].find("PluginC: param a not set"), std::string::npos) << Lines()[i];
    for (int i = 3; i < 6; ++i) EXPECT_NE(Lines()[i].find("PluginC: param a not get"), std::string::npos) << Lines()[i];
}

TEST_F(PluginTest, WritersStoreWhereTheEntrySays) {
    Sample plugin;
    EXPECT_TRUE(plugin.SetInt32("level", -7));
    // 1LL << 40 does not fit in 32 bits, so a shortened store would show.
    EXPECT_TRUE(plugin.SetInt64("total", 1LL << 40));
    EXPECT_TRUE(plugin.SetString("label", "seven!!"));
    EXPECT_EQ(plugin.level, -7);
    EXPECT_EQ(plugin.total, 1LL << 40);
    EXPECT_STREQ(plugin.label, "seven!!");
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(plugin.SetInt32("sink", 1)) << "a null address is traced and still succeeds";
    EXPECT_EQ(Lines().size(), 1u);
}

// The entry's room bounds every write: nothing is cut or written past it.
TEST_F(PluginTest, WritesThatDoNotFitAreRefused) {
    Sample plugin;
    // Eight characters and the zero need 9 bytes, one more than label has.
    EXPECT_FALSE(plugin.SetString("label", "eight!!!"));
    EXPECT_STREQ(plugin.label, "");
    // A 64-bit value needs 8 bytes, and level offers 4.
    EXPECT_FALSE(plugin.SetInt64("level", 1));
    EXPECT_EQ(plugin.level, 0);
}

TEST_F(PluginTest, ReadersOfTheRightTypeAndOfAnother) {
    Sample plugin;
    int32_t i32 = 0;
    int64_t i64 = 0;
    const char* text = nullptr;
    EXPECT_TRUE(plugin.GetInt32("count", &i32));
    EXPECT_TRUE(plugin.GetInt64("big", &i64));
    EXPECT_TRUE(plugin.GetString("title", &text));
    EXPECT_EQ(i32, 17);
    EXPECT_EQ(i64, 1234567890123);
    EXPECT_STREQ(text, "sample");
    EXPECT_TRUE(Lines().empty());

    // A value that no entry holds, so that any store would be noticed.
    i32 = 99;
    EXPECT_TRUE(plugin.GetInt32("big", &i32)) << "another type reports true";
    EXPECT_EQ(i32, 99) << "and leaves the output alone";
    EXPECT_EQ(Lines().size(), 1u);
}

TEST_F(PluginTest, NamesCompareByteForByte) {
    Sample plugin;
    int32_t i32 = 0;
    // In turn a different case, a mere prefix and a longer name; none may match "count".
    EXPECT_FALSE(plugin.GetInt32("Count", &i32));
    EXPECT_FALSE(plugin.GetInt32("coun", &i32));
    EXPECT_FALSE(plugin.GetInt32("counts", &i32));
    EXPECT_FALSE(plugin.SetInt32("Level", 1));
}

}  // namespace
