/*
 * Drives the settings dialog as a user would and checks the language notice and the moment at
 * which changed settings take effect. Pick queues the answer for the value editor, then Edit opens
 * it with the Return key; the queue must be filled first because the editor is modal and keeps
 * Edit waiting. The fixture starts the application before it builds the dialog.
 */
#include "app/TelSettingsDlg.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTest>
#include <QTreeWidgetItemIterator>
#include <filesystem>
#include <memory>

#include "ModalAnswerer.h"
#include "TelTestMain.h"
#include "app/TELApp.h"
#include "app/TELAppPaths.h"
#include "app/TelSettings.h"
#include "viewerlib/UPListViewItem.h"
#include "viewerlib/UniParamUI.h"

namespace {

class TelSettingsDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        TELAppPaths::setDefaultFolders({SORVI_DEFAULTS_DIR});
        std::filesystem::remove_all(TELAppPaths::userDataFolder());
        teltest::App().init();
        dialog = std::make_unique<TelSettingsDlg>();
        dialog->show();
    }
    void TearDown() override { TELAppPaths::setDefaultFolders({}); }

    // Opens the value editor of a parameter; the answerer picks the value.
    void Edit(const char* param) {
        UPListViewItem* row = nullptr;
        for (QTreeWidgetItemIterator it(dialog->paramList); *it; ++it) {
            auto* item = dynamic_cast<UPListViewItem*>(*it);
            // The cast gives null for rows of another type, so those are passed over.
            if (item && item->paramName() == param) row = item;
        }
        ASSERT_NE(row, nullptr) << param;
        dialog->paramList->setCurrentItem(row);
        QTest::keyClick(dialog->paramList->viewport(), Qt::Key_Return);
    }

    static void Pick(viewertest::ModalAnswerer& answerer, const char* name) {
        answerer.Next().Fill("edit PT_INTEGER with enums", name).Press("OK");
    }

    // Held by pointer so that a test can destroy the dialog early and see what its end causes.
    std::unique_ptr<TelSettingsDlg> dialog;
};

TEST_F(TelSettingsDlgTest, ALanguageChangeIsAnnouncedAndAnotherChangeIsNot) {
    {
        viewertest::ModalAnswerer answerer;
        Pick(answerer, "No");
        Edit("SHOW_CLASS_COLUMN");
        ASSERT_EQ(answerer.Records().size(), 1u);  // the editor alone
    }
    // A new answerer starts with no records, so the editor is record 0 and the notice record 1.
    viewertest::ModalAnswerer answerer;
    Pick(answerer, "German");
    answerer.Next().Press(QMessageBox::Ok);
    Edit("CHOOSE_LANGUAGE");
    ASSERT_EQ(answerer.Records().size(), 2u);
    EXPECT_EQ(answerer.Records()[1].title, "Information");
    EXPECT_EQ(answerer.Records()[1].text, "Language will be changed after next application start");
}

TEST_F(TelSettingsDlgTest, ClosingTheDialogReadsTheSettingsAgain) {
    EXPECT_EQ(dialog->windowTitle(), "SORVI Settings");
    EXPECT_EQ(dialog->paramList->columnCount(), 3);
    ASSERT_TRUE(TELApp::settings()->showEventColumn());
    {
        viewertest::ModalAnswerer answerer;
        Pick(answerer, "No");
        Edit("SHOW_EVENT_COLUMN");
    }
    EXPECT_TRUE(TELApp::settings()->showEventColumn());  // read again only when the dialog goes
    dialog.reset();
    EXPECT_FALSE(TELApp::settings()->showEventColumn());
    // A separate object reads the file itself, which shows that the edit was stored and not just
    // held in memory.
    TelSettings fresh;
    fresh.readConfiguration();
    EXPECT_FALSE(fresh.showEventColumn());
}

}  // namespace
