/*
 * Brings about a report that can be neither written nor restored, then checks the text of the
 * error box and what lies on the disk while it is up. The folder refuses new files, so ReportFile
 * has to write in place, and the report is made immutable before close(). The failed ReportFile is
 * then handed to FileErrorBox::show(), which takes the error number and the place of the old bytes
 * from it.
 */
#include "report/FileErrorBox.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "ModalAnswerer.h"
#include "TelTestMain.h"
#include "report/ReportFile.h"
#include "report/tests/RefusingFolder.h"

namespace {

namespace fs = std::filesystem;
using viewertest::ModalAnswerer;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> Names(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// A file written in place whose old bytes could not be put back: the box
// says where they are kept, and the staged bytes are gone before it shows.
TEST(FileErrorBoxTest, TellsWhereTheOldBytesAreKeptWhenTheyCouldNotBePutBack) {
    if (geteuid() != 0) GTEST_SKIP() << "only root may make a file immutable";
    const std::string folder = teltest::TestFolder() + "/refusing";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string report = folder + "/report.csv";
    std::ofstream(report) << "old";
    const std::string temporary = QDir::tempPath().toStdString();
    // The temporary folder may hold files of others, so the later listing is compared with this
    // one.
    const std::set<std::string> temporaryBefore = Names(temporary);
    std::string kept;
    {
        const RefusingFolder refusing(folder);
        if (!refusing.refuses()) GTEST_SKIP() << "no folder that refuses new files can be made here";
        ReportFile file;
        ASSERT_TRUE(file.open(QString::fromStdString(report)));
        ASSERT_TRUE(file.write("new bytes", 9));
        // Neither the new bytes nor the old go in any more.
        ASSERT_TRUE(SetImmutable(report, true));
        EXPECT_FALSE(file.close());
        // The flag must go again, or the report could not be removed at the end. The error of
        // close() stays in the ReportFile.
        SetImmutable(report, false);
        EXPECT_EQ(file.error(), EPERM);
        kept = file.keptOld().toStdString();
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(ReadFile(kept), "old");

        std::set<std::string> temporaryShown;
        ModalAnswerer answerer;
        // The folder is listed while the box is up: the staged bytes must be gone by then, not
        // only once it is closed.
        answerer.Next().Do([&](QWidget*) { temporaryShown = Names(temporary); }).Press(QMessageBox::Ok);
        FileErrorBox::show(nullptr, "APPLICATION ERROR", "Error writing file.", QString::fromStdString(report), file);
        ASSERT_EQ(answerer.Records().size(), 1u);
        EXPECT_EQ(answerer.Records()[0].text.toStdString(),
                  "Error writing file.\r\nFile Name: " + report +
                      "\r\nError Code:1\r\nMessage:   Operation not permitted" + "\r\nThe old file is kept as " +
                      kept + ".");
        // One name more than before is right, that of the kept copy; a staged file left behind
        // would be a second.
        std::set<std::string> expected = temporaryBefore;
        expected.insert(fs::path(kept).filename().string());
        EXPECT_EQ(temporaryShown, expected);
    }
    EXPECT_EQ(ReadFile(report), "old");
    // The kept copy lies in the temporary folder, so removing the test's own folder does not take
    // it along.
    fs::remove(kept);
    fs::remove_all(folder);
}

}  // namespace
