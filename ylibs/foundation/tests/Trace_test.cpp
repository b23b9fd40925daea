/*
 * Tests the trace functions and the log sink by putting a writer in place that collects the lines.
 * A message gets out when tracing is enabled, its level is not above the set level and its mask is
 * 0 or shares a bit with the set mask. Writer, switch and mask outlive a single test, so the
 * fixture resets them each time. The log sink is installed separately and has a switch of its own.
 */
#include "foundation/Trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/StringC.h"

namespace {

class TraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetTraceWriter([this](std::string_view line) { lines.emplace_back(line); });
        DebugStreamC::Enable(1);
    }
    // The writer holds this fixture's address and must be gone before the fixture is.
    void TearDown() override {
        DebugStreamC::Enable(0);
        SetDebugLevelMask(0, TRACE_MASK_DEFAULT);
        SetTraceWriter(nullptr);
    }
    std::vector<std::string> lines;
};

}  // namespace

TEST_F(TraceTest, DisabledWritesNothing) {
    DebugStreamC::Enable(0);
    // While tracing is off, even the line that announces a new level and mask is held back.
    SetDebugLevelMask(7, 0xffffffff);
    DebugPrint("x");
    DebugPrintLevelMask(-1, 0, "y");
    DebugHexDump("ab", 2, "t", 16, 0, 0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(TraceTest, LevelAndMaskFilter) {
    SetDebugLevelMask(3, TRACE_MASK_CSV);
    lines.clear();
    struct Case { int level; unsigned mask; bool printed; };
    // The set level is 3 and the set mask is CSV, bit 19 or 0x80000. Mask 0 passes on level alone;
    // 0x80001 passes because one shared bit is enough; level 0 with mask 1 fails because no bit is
    // shared.
    const Case cases[] = {
        {3, 0, true}, {4, 0, false}, {0, 1, false}, {2, TRACE_MASK_CSV, true},
        {-5, 0x80001, true}, {3, TRACE_MASK_YMSG, false},
    };
    for (const auto& c : cases) {
        lines.clear();
        DebugPrintLevelMask(c.level, c.mask, "line");
        EXPECT_EQ(lines.size(), c.printed ? 1u : 0u) << c.level << " " << c.mask;
        EXPECT_EQ(DebugStreamC(c.level, c.mask).IsEnabled(), c.printed);
    }
}

TEST_F(TraceTest, LongLineIsCut) {
    SetDebugLevelMask(0, 1);
    lines.clear();
    std::string message(5000, 'm');
    DebugPrint("%s", message.c_str());
    ASSERT_EQ(lines.size(), 1u);
    // 4020 characters of text plus three dots.
    EXPECT_EQ(lines[0].size(), 4023u);
    EXPECT_EQ(lines[0], std::string(4020, 'm') + "...");

    DebugStreamC full(0, 0);
    // Once the line is cut, further appends change nothing, so the dots stay at the end and appear
    // once.
    full << message.c_str() << "more" << 5;
    EXPECT_EQ(std::string(full.Text()), std::string(4020, 'm') + "...");
}

TEST_F(TraceTest, StreamAppendsNumbersAndStrings) {
    SetDebugLevelMask(0, 1);
    lines.clear();
    DebugStreamC line(0, 0);
    line << "n=" << -3 << " u=" << 7u << " " << StringC("s") << StringC();
    line.Flush();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "n=-3 u=7 s");
}

TEST_F(TraceTest, ModuleMasks) {
    EXPECT_EQ(DebugModuleMask("no-such-module"), 0u);
    EXPECT_EQ(DebugModuleMask(DebugModuleName(28)), 0x10000000u);
    EXPECT_EQ(DebugModuleMask(DebugModuleName(19)), TRACE_MASK_CSV);
    EXPECT_STREQ(DebugModuleName(29), "");
    const std::pair<const char*, unsigned> fixed[] = {
        {"socket", TRACE_MASK_SOCKET}, {"tcp", TRACE_MASK_TCP}, {"oep", TRACE_MASK_OEP}, {"csv", TRACE_MASK_CSV},
        {"yss", TRACE_MASK_YSS},       {"oap", TRACE_MASK_OAP}, {"ymsg", TRACE_MASK_YMSG},
    };
    for (const auto& [name, mask] : fixed) EXPECT_EQ(DebugModuleMask(name), mask) << name;
    for (int id = 0; id < TRACE_MODULE_COUNT; ++id) EXPECT_EQ(DebugModuleMask(DebugModuleName(id)), 1u << id);
}

TEST_F(TraceTest, SetLevelMaskAnnounces) {
    SetDebugLevelMask(5, 0x3);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "DEBUG LEVEL/MASK : 5, 0x3\n");
    int level = 0;
    unsigned mask = 0;
    GetDebugLevelMask(&level, &mask);
    EXPECT_EQ(level, 5);
    EXPECT_EQ(mask, 0x3u);
}

TEST_F(TraceTest, HexDumpAndWarn) {
    SetDebugLevelMask(0, 1);
    lines.clear();
    const unsigned char bytes[] = {0x01, 0xAB, 0xFF};
    // A row holds 2 bytes here, so the break comes after AB.
    DebugHexDump(bytes, 3, "T:", 2, 0, 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "T:01 AB \r\nFF ");
    lines.clear();
    EXPECT_TRUE(WarnUnless(true, "never"));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(WarnUnless(false, "warned %d", 1));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "warned 1");
}

TEST(LogSink, WritesOnlyWhileInstalledAndEnabled) {
    std::vector<std::string> written;
    LogSinkC sink([&](const char* text) { written.emplace_back(text); });
    LogSinkWrite("before", false);
    SetLogSink(&sink);
    LogSinkWrite("plain", false);
    LogSinkWrite("stamped", true);
    sink.SetEnabled(false);
    LogSinkWrite("muted", false);
    // The sink is a local object, so it is taken out before it goes.
    SetLogSink(nullptr);
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], "plain");
    EXPECT_GT(written[1].size(), std::string(": stamped").size());
    // The stamp varies, so just the last 9 characters are compared.
    EXPECT_EQ(written[1].substr(written[1].size() - 9), ": stamped");
}
