/*
 * Runs the CSV and text table writers over tables held in memory, or over one whose texts are made
 * on request, and compares what reaches the disk. A text table takes two calls in order:
 * fitTextReport() measures the columns, and writeTextReport() needs its result. The writers take
 * an open ReportFile and a progress function, which is called as rows pass and stops the work by
 * returning false. The fixture gives each test a folder of its own, and its helpers share one path
 * and one step counter.
 */
#include "report/ReportWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/ReportTypes.h"
#include "foundation/tests/Sanitizers.h"
#include "report/ReportFile.h"
#include "report/ReportTable.h"

namespace {

namespace fs = std::filesystem;
using Rows = std::vector<std::vector<std::string>>;

bool GoOn() { return true; }

// A figure of /proc/self/status, in bytes.
uint64_t StatusBytes(const std::string& key) {
    // The key carries its colon. In a line such as "VmRSS:    2048 kB" stoull skips the blanks and
    // stops at the unit, so the result is 2048 * 1024 = 2097152. A key that is not found gives 0.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::stoull(line.substr(key.size())) * 1024;
    return 0;
}

// A table held in memory. Cells are indexed unchecked, so each row needs as many texts as there
// are headers.
class ListTable : public ReportTable {
public:
    ListTable(std::vector<std::string> headers, Rows rows) : headers_(std::move(headers)), rows_(std::move(rows)) {}

    int columnCount() const override { return static_cast<int>(headers_.size()); }
    int rowCount() const override { return static_cast<int>(rows_.size()); }
    std::string header(int column) const override { return headers_[column]; }
    std::string text(int row, int column) const override { return rows_[row][column]; }

private:
    std::vector<std::string> headers_;
    Rows rows_;
};

// Texts made as they are asked for, as a list's model makes them: the table
// itself holds none.
class MadeTable : public ReportTable {
public:
    explicit MadeTable(int rows) : rows_(rows) {}

    int columnCount() const override { return 4; }
    int rowCount() const override { return rows_; }
    std::string header(int column) const override { return "Spalte " + std::to_string(column); }
    std::string text(int row, int column) const override {
        // The third column holds characters of two bytes. The last one is empty for rows 0, 3, 6
        // and so on, where row % 3 is 0.
        switch (column) {
            case 0:
                return std::to_string(row + 1);
            case 1:
                return "HOST" + std::to_string(row % 200);
            case 2:
                return "Grüße aus Sitzung " + std::to_string(row);
            default:
                return row % 3 ? "/var/log/tavo/host-1.log" : "";
        }
    }

private:
    int rows_;
};

class ReportWriterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the running test, so different tests do not meet in it; what a
        // broken run left there is cleared first.
        folder = fs::temp_directory_path() /
                 ("report_writer_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        path = (folder / "report").string();
    }
    // Clears the folder and not path, which a test may point elsewhere, as the one that writes to
    // /dev/full does.
    void TearDown() override { fs::remove_all(folder); }

    std::string Read() const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The file is closed before it is read back, since the new bytes stand under the path only
    // once close() has succeeded. The steps add to the shared counter, which a caller resets if it
    // wants the count of one run.
    std::string Csv(const ListTable& table, const CsvReportFormat& format) {
        ReportFile file;
        EXPECT_TRUE(file.open(QString::fromStdString(path)));
        EXPECT_TRUE(writeCsvReport(table, format, file, Counting()));
        EXPECT_TRUE(file.close());
        return Read();
    }
    std::string Text(const ListTable& table, const TextReportFormat& format) {
        ReportFile file;
        EXPECT_TRUE(file.open(QString::fromStdString(path)));
        // The fit is dereferenced unchecked: it comes back empty after a stop, and Counting() does
        // not stop.
        const TextReportResult result =
            writeTextReport(table, format, *fitTextReport(table, format, Counting()), file, Counting());
        EXPECT_EQ(result.code, ERROR_NO);
        EXPECT_TRUE(file.close());
        return Read();
    }

    // Counts each row passed over and goes on.
    ReportProgress Counting() {
        return [this] {
            ++steps;
            return true;
        };
    }

    fs::path folder;
    std::string path;
    int steps = 0;
};

TEST_F(ReportWriterTest, CsvWritesEachRowInTheTablesColumnOrderQuotedAsAsked) {
    const ListTable table({"Number", "Event"}, {{"1", "plain"}, {"2", "a;b \"c\""}, {"3", "Grüße\nzwei"}});
    struct Case {
        CsvReportFormat format;
        std::string expected;
    };
    // The header names are not in the expected bytes. A text is quoted when it holds the
    // separator, the quote or a line break, and a quote inside it is doubled. So the second event
    // is quoted for its double quotes in the first case, and for its semicolon in the second,
    // where the double quotes stay as they are.
    const Case cases[] = {
        {{',', '"'}, "1,plain\r\n2,\"a;b \"\"c\"\"\"\r\n3,\"Grüße\nzwei\"\r\n"},
        {{';', '\''}, "1;plain\r\n2;'a;b \"c\"'\r\n3;'Grüße\nzwei'\r\n"},
    };
    for (const Case& c : cases) {
        steps = 0;
        EXPECT_EQ(Csv(table, c.format), c.expected) << c.format.separator;
        EXPECT_EQ(steps, 3);
    }
    EXPECT_EQ(Csv(ListTable({"Number"}, {}), {}), "");
}

TEST_F(ReportWriterTest, TheTextTablePadsByCharactersUnderItsHeader) {
    const ListTable table({"Host", "Event"}, {{"ä", "up"}, {"beta", "<b>down</b>"}});
    TextReportFormat format;
    // Without pages and page numbers the output is the table alone. The first column takes 4
    // characters for "beta" and a blank, so 5 dashes; the second takes 11 for the text with markup
    // and a blank, so 12.
    format.linesPerPage = 0;
    format.pageNumbers = false;
    // "ä" is two bytes and one character.
    EXPECT_EQ(Text(table, format),
              "|-----+------------|\n"
              "|Host |Event       |\n"
              "+=====+============+\n"
              "|ä    |up          |\n"
              "+-----+------------+\n"
              "|beta |<b>down</b> |\n"
              "+-----+------------+\n");
    EXPECT_EQ(steps, 6);  // each row measured, laid out and written

    format.borders = false;
    EXPECT_EQ(Text(table, format).find('|'), std::string::npos);
}

TEST_F(ReportWriterTest, ColumnsFitTheirLongestTextInCharactersAndTheLine) {
    const ListTable table({"A", "B"}, {{"Grüße", "x"}, {"ab", ""}});
    TextReportFormat format;
    ReportColumnFit fit = *fitTextReport(table, format, GoOn);
    // "Grüße" has seven bytes but five characters, and characters count.
    EXPECT_EQ(fit.widths, (std::vector<int>{5, 1}));
    EXPECT_TRUE(fit.fits);
    // Two columns of at least 5 characters cannot go into a line of 4.
    format.maxLineWidth = 4;
    format.minColumnWidth = 5;
    fit = *fitTextReport(table, format, GoOn);
    EXPECT_FALSE(fit.fits);
}

// The text table of a large list is written as it is laid out: the process
// grows by far less than the file it writes.
TEST_F(ReportWriterTest, ATextReportNeedsLessMemoryThanItsFile) {
    if (kSanitizerHeap) GTEST_SKIP() << "the sanitizer's allocator keeps what is freed";
    const MadeTable table(100000);
    const TextReportFormat format;
    const ReportColumnFit fit = *fitTextReport(table, format, GoOn);
    ReportFile file;
    ASSERT_TRUE(file.open(QString::fromStdString(path)));
    // The columns were measured before this, so the growth found below is that of the writing
    // pass.
    const uint64_t before = StatusBytes("VmRSS:");
    // From here on the peak is the size now.
    ASSERT_TRUE(static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5" << std::flush));
    EXPECT_EQ(writeTextReport(table, format, fit, file, GoOn).code, ERROR_NO);
    const uint64_t peak = StatusBytes("VmHWM:");
    ASSERT_TRUE(file.close());
    const uint64_t written = fs::file_size(path);
    EXPECT_GT(written, 10u << 20);
    // min() keeps the unsigned difference from wrapping when the peak lies below the first figure:
    // with 50 before and a peak of 40 it gives 40 - 40 = 0.
    EXPECT_LT(peak - std::min(peak, before), written) << "bytes grown, for a file of " << written;
}

TEST_F(ReportWriterTest, AFailedWriteIsToldWithItsErrorNumber) {
    // Writing to this device fails with ENOSPC, as on a full disk.
    path = "/dev/full";
    std::vector<std::vector<std::string>> rows(20000, {std::string(100, 'x')});
    const ListTable table({"Text"}, rows);

    ReportFile csv;
    ASSERT_TRUE(csv.open(QString::fromStdString(path)));
    const bool written = writeCsvReport(table, {}, csv, GoOn);
    // The error may come up while rows are written or only at close(), so either call may be the
    // one that fails; after a failed write close() is skipped.
    EXPECT_FALSE(written && csv.close());
    EXPECT_EQ(csv.error(), ENOSPC);

    ReportFile text;
    ASSERT_TRUE(text.open(QString::fromStdString(path)));
    const TextReportFormat format;
    const TextReportResult result = writeTextReport(table, format, *fitTextReport(table, format, GoOn), text, GoOn);
    EXPECT_FALSE(result.inRow);
    EXPECT_NE(result.code, ERROR_NO);
    EXPECT_FALSE(text.check());
    EXPECT_EQ(text.error(), ENOSPC);
}

// A file that replaces its name goes to the disk while waiting is asked,
// also once before; a stop leaves the name as it was and nothing beside it.
TEST_F(ReportWriterTest, ClosingAsksWhileTheFileGoesToTheDiskAndAStopKeepsTheName) {
    std::ofstream(path) << "old";
    // The stop comes first: its turn must still find "old", which the second turn then replaces.
    for (const bool goOn : {false, true}) {
        SCOPED_TRACE(goOn);
        ReportFile file;
        ASSERT_TRUE(file.open(QString::fromStdString(path)));
        ASSERT_TRUE(file.write("new", 3));
        int asked = 0;
        const ReportFile::Waiting waiting = [&] {
            ++asked;
            return goOn;
        };
        EXPECT_EQ(file.close(waiting), goOn);
        EXPECT_GE(asked, 1);
        EXPECT_EQ(file.error(), goOn ? 0 : ECANCELED);
        EXPECT_EQ(Read(), goOn ? "new" : "old");
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
}

// A stop from the progress ends each pass at once: the widths, the CSV
// lines and the text table.
TEST_F(ReportWriterTest, AStopFromTheProgressEndsEachPass) {
    const MadeTable table(1000);
    int steps = 0;
    // The tenth call returns false, so a count of exactly 10 afterwards proves that the pass did
    // not ask again after the stop.
    const ReportProgress stopAtTen = [&] { return ++steps < 10; };
    const TextReportFormat format;
    EXPECT_FALSE(fitTextReport(table, format, stopAtTen));
    EXPECT_EQ(steps, 10);

    steps = 0;
    ReportFile csv;
    ASSERT_TRUE(csv.open(QString::fromStdString(path)));
    EXPECT_FALSE(writeCsvReport(table, {}, csv, stopAtTen));
    EXPECT_EQ(steps, 10);
    // A stop is not an error of the file, so the error number stays 0.
    EXPECT_EQ(csv.error(), 0);

    steps = 0;
    ReportFile text;
    ASSERT_TRUE(text.open(QString::fromStdString(path)));
    // The fit runs with GoOn, so the ten steps counted belong to the writing pass.
    const TextReportResult result = writeTextReport(table, format, *fitTextReport(table, format, GoOn), text, stopAtTen);
    EXPECT_TRUE(result.stopped);
    EXPECT_EQ(result.code, ERROR_NO);
    EXPECT_EQ(steps, 10);
}

}  // namespace
