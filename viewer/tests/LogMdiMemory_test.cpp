#include <QMessageBox>
#include <fstream>
#include <functional>
#include <sstream>

#include "LogMDI.h"
#include "LogMdiFixture.h"
#include "ModalAnswerer.h"
#include "foundation/HugePageHeap.h"
#include "foundation/tests/Sanitizers.h"
#include "params/UniParamsDbSQLite.h"

namespace {

using logmditest::LogMdiTest;

long StatusKilobytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    return -1;
}

long ResidentKilobytes() { return StatusKilobytes("VmRSS:"); }

// The program's heap, whose freed blocks stay with the process until they
// are given back.
class LogMdiMemoryTest : public LogMdiTest {
protected:
    static void SetUpTestSuite() {
        LogMdiTest::SetUpTestSuite();
        UseOneHeap();
    }
    void SetUp() override {
        if (kSanitizerHeap) GTEST_SKIP() << "the sanitizer's allocator has a heap of its own";
        LogMdiTest::SetUp();
    }

    LogMDI* OpenLines(int count) {
        std::ostringstream lines;
        for (int i = 0; i < count; ++i)
            lines << "20240105,10:" << i / 10 % 50 + 10 << ":00,HOST" << i % 1000 << ",1,2,3,HCON+\n";
        return Open(Files({Write("large.log", lines.str())}));
    }

    void Report(LogMDI* window) {
        {
            UniParamsDbSQLite settings;
            settings.SetConnectionInfo(TELApp::exportSettingsPath().toUtf8().constData(), "", "");
            ASSERT_TRUE(settings.Load(0));
            ASSERT_TRUE(settings.SetCurrentIntegerParameter("REPORT_TYPE", 0));
        }
        viewertest::ModalAnswerer answerer;
        answerer.Next().Fill("fName", QString::fromStdString(folder + "/report.csv")).Press("ybExport");
        answerer.Next().Press(QMessageBox::Ok);
        answerer.Next().Press("ybClose");
        window->onReport();
        EXPECT_EQ(answerer.Records().size(), 3u);
    }

    void Print(LogMDI* window) {
        viewertest::ModalAnswerer answerer;
        answerer.Next()
            .Fill("printers", "Print to File (PDF)")
            .Fill("filename", QString::fromStdString(folder + "/print.pdf"))
            .Accept();
        window->onPrint();
        EXPECT_EQ(answerer.Records().size(), 1u);
    }
};

// What a command freed goes back to the system when it ends: nothing much is
// left for a trim to give back.
TEST_F(LogMdiMemoryTest, WhatARefreshSortReportOrPrintFreedGoesBack) {
    const struct {
        const char* command;
        int lines;  // printing lays out every row, so it gets fewer
        std::function<void(LogMDI*)> run;
    } cases[] = {
        {"refresh", 300000, [](LogMDI* window) { window->onRefresh(); }},
        {"sort", 300000, [](LogMDI* window) { window->logList()->sortByColumn(2, Qt::DescendingOrder); }},
        {"report", 300000, [this](LogMDI* window) { Report(window); }},
        {"print", 3000, [this](LogMDI* window) { Print(window); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        LogMDI* window = OpenLines(c.lines);
        ASSERT_NE(window, nullptr);
        ReturnFreeHeap();  // what the open freed is no part of the command's
        c.run(window);
        EXPECT_EQ(window->logList()->rows()->rowCount(), c.lines);
        const long after = ResidentKilobytes();
        ReturnFreeHeap();
        const long kept = after - ResidentKilobytes();
        EXPECT_LT(kept, 2048) << "kB kept after the " << c.command;
        delete window;
    }
}

// A print lays out a bounded number of rows at a time: a long list takes no
// more memory than a short one would.
TEST_F(LogMdiMemoryTest, APrintOfALongListTakesBoundedMemory) {
    LogMDI* window = OpenLines(8000);
    ASSERT_NE(window, nullptr);
    ReturnFreeHeap();
    const long before = ResidentKilobytes();
    // From here on the peak is the size now.
    ASSERT_TRUE(static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5" << std::flush));
    Print(window);
    const long grown = StatusKilobytes("VmHWM:") - before;
    EXPECT_LT(grown, 40 * 1024) << "kB grown while printing 8000 rows";
    delete window;
}

}  // namespace
