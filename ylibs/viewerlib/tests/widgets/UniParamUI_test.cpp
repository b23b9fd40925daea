#include "viewerlib/UniParamUI.h"

#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include "ModalAnswerer.h"
#include "ParamFixture.h"
#include "params/UniParamsError.h"
#include "viewerlib/UPListViewItem.h"

using namespace paramfixture;
using Lines = std::vector<std::string>;

namespace {

// Groups 1 Network and 2 Display; sets GLOBAL, alpha and beta.
std::string BaseRows() {
    return "INSERT INTO param_group VALUES (1, 'net', 'Network', 'Connections');\n"
           "INSERT INTO param_group VALUES (2, 'disp', 'Display', 'Screen');\n"
           "INSERT INTO param_group VALUES (3, 'none', 'Unused', 'Holds nothing');\n" +
           Param(1, "Port", "Port", "Listening port", 0, UNIPARAM_INTEGER, 1) + Range(1, "1", "65535") +
           Param(2, "Host", "Host name", "Server host", 0, UNIPARAM_STRING, 1) +
           Param(3, "Mode", "Mode", "Screen mode", 0, UNIPARAM_INTEGER, 2) + Enum(3, "A", "7") + Enum(3, "B", "7") +
           Enum(3, "C", "8") +
           Param(4, "Secret", "Secret", "Account password", UNIPARAM_IS_PASSWORD, UNIPARAM_STRING, 0) +
           Param(5, "Hidden", "Hidden", "Not listed", UNIPARAM_IS_HIDDEN, UNIPARAM_STRING, 0) +
           Param(6, "Fixed", "Read only", "Cannot change", UNIPARAM_IS_READ_ONLY, UNIPARAM_STRING, 0) +
           Param(7, "Notes", "Notes", "Free text", UNIPARAM_IS_MULTILINE, UNIPARAM_STRING, 2) +
           Param(8, "Key", "Key", "Key bytes", 0, UNIPARAM_BINARY, 0) +
           Param(9, "Since", "Since", "Start", 0, UNIPARAM_DATETIME, 2) + Set("GLOBAL") + Set("alpha") + Set("beta") +
           Value(1, "GLOBAL", "4900") + Value(2, "GLOBAL", "server.example") + Value(3, "GLOBAL", "7") +
           Value(4, "GLOBAL", "hunter2") + Value(5, "GLOBAL", "hidden") + Value(6, "GLOBAL", "fixed") +
           Value(7, "GLOBAL", "one\r\ntwo") + Value(8, "GLOBAL", "00ff10") + Value(9, "GLOBAL", "2024-01-07 02:00.00") +
           Value(1, "alpha", "5000") + Value(3, "alpha", "9") + Value(2, "beta", "beta.example");
}

class UniParamUITest : public ::testing::Test {
protected:
    void SetUp() override { Attach(BaseRows()); }

    // A new database of the rows, attached to a new list with the columns
    // Name, Value and Description.
    void Attach(const std::string& rows) {
        ASSERT_EQ(MakeDatabase(path, rows), "");
        db = std::make_unique<UniParamsDbSQLite>();
        db->SetConnectionInfo(path.c_str(), "", "");
        list = std::make_unique<UniParamUI>(nullptr, "pList");
        for (int kind : {UniParamUI::COL_NAME, UniParamUI::COL_VALUE, UniParamUI::COL_DESCRIPTION})
            list->addColumn(kind);
        ASSERT_TRUE(list->setDatabase(db.get(), true));
    }

    // "kind name = value" per row in view order, children indented.
    Lines Tree() {
        Lines lines;
        for (int i = 0; i < list->topLevelItemCount(); ++i) Dump(list->topLevelItem(i), "", lines);
        return lines;
    }
    static void Dump(QTreeWidgetItem* item, const std::string& indent, Lines& lines) {
        auto* row = static_cast<UPListViewItem*>(item);
        std::string line = indent + std::to_string(row->kind()) + " " + row->text(0).toStdString();
        if (row->kind() == UPListViewItem::KindParameter) line += " = " + row->text(1).toStdString();
        lines.push_back(line);
        for (int i = 0; i < item->childCount(); ++i) Dump(item->child(i), indent + "  ", lines);
    }

    // The parameter row of that name, under the set row of that name when one is given.
    UPListViewItem* Row(const std::string& name, const std::string& set = "") {
        QList<QTreeWidgetItem*> found =
            list->findItems(QString::fromStdString(name), Qt::MatchExactly | Qt::MatchRecursive, 0);
        for (QTreeWidgetItem* item : found) {
            auto* row = static_cast<UPListViewItem*>(item);
            if (row->kind() == UPListViewItem::KindParameter && row->paramSet().toStdString() == set) return row;
        }
        return nullptr;
    }

    std::string path = TestFile("list.db");
    std::unique_ptr<UniParamsDbSQLite> db;
    std::unique_ptr<UniParamUI> list;
};

TEST_F(UniParamUITest, EachDisplayModeListsItsRowsInOrder) {
    const Lines setRows = {"2 alpha", "2 beta"};
    const Lines setValues = {
        "2 alpha", "  1 Display", "    0 Mode = Unkonwn enum value", "  1 Network", "    0 Port = 5000",
        "2 beta",  "  1 Network", "    0 Host name = beta.example",
    };
    const Lines globalValues = {
        "1 Display",
        "  0 Mode = A",
        "  0 Notes = <MULTILINE TEXT>",
        "  0 Since = 2024-01-07 02:00.00",
        "1 Network",
        "  0 Host name = server.example",
        "  0 Port = 4900",
        "0 Key = 00ff10",
        "0 Read only = fixed",
        "0 Secret = ",
    };
    Lines full = setValues;
    full.insert(full.end(), globalValues.begin(), globalValues.end());
    Lines shortThenGroups = setRows;
    shortThenGroups.insert(shortThenGroups.end(), globalValues.begin(), globalValues.end());

    struct Case {
        int mode;
        Lines tree;
    };
    const Case cases[] = {
        {UniParamUI::ONE_SET, globalValues},
        {UniParamUI::DISP_SET_SHORT, setRows},
        {UniParamUI::DISP_SET_FULL, setValues},
        {UniParamUI::DISP_GROUP, globalValues},
        {UniParamUI::DISP_SET_FULL | UniParamUI::DISP_GROUP, full},
        {UniParamUI::DISP_SET_SHORT | UniParamUI::DISP_GROUP, shortThenGroups},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        list->setDisplayMode(c.mode);
        list->reloadData();
        EXPECT_EQ(Tree(), c.tree);
    }
}

TEST_F(UniParamUITest, DescendingOrderKeepsSetsBeforeGroupsBeforeParameters) {
    list->setDisplayMode(UniParamUI::DISP_SET_FULL | UniParamUI::DISP_GROUP);
    list->reloadData();
    list->sortByColumn(0, Qt::DescendingOrder);
    EXPECT_EQ(Tree(), (Lines{
                          "2 beta",
                          "  1 Network",
                          "    0 Host name = beta.example",
                          "2 alpha",
                          "  1 Network",
                          "    0 Port = 5000",
                          "  1 Display",
                          "    0 Mode = Unkonwn enum value",
                          "1 Network",
                          "  0 Port = 4900",
                          "  0 Host name = server.example",
                          "1 Display",
                          "  0 Since = 2024-01-07 02:00.00",
                          "  0 Notes = <MULTILINE TEXT>",
                          "  0 Mode = A",
                          "0 Secret = ",
                          "0 Read only = fixed",
                          "0 Key = 00ff10",
                      }));
    list->sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(Tree().front(), "2 alpha");
}

TEST_F(UniParamUITest, AttributeBitsDecideListingValueAndEditing) {
    // "LVE": listed, value shown, editable; '-' for no.
    struct Case {
        unsigned attributes;
        const char* defaults;
        const char* settingsDialog;  // value mask with write-only values shown
    };
    const Case cases[] = {
        {0x000, "LVE", "LVE"},
        {UNIPARAM_IS_ARRAY, "---", "---"},
        {UNIPARAM_IS_READ_ONLY, "LV-", "LV-"},
        {UNIPARAM_IS_ADVANCED, "LVE", "LVE"},
        {UNIPARAM_IS_HIDDEN, "---", "---"},
        {UNIPARAM_IS_ARRAY | UNIPARAM_IS_HIDDEN, "---", "---"},
        {UNIPARAM_IS_PASSWORD, "L-E", "L-E"},
        {UNIPARAM_IS_PATH, "LVE", "LVE"},
        {UNIPARAM_IS_ENCRYPTED, "LV-", "LV-"},
        {UNIPARAM_IS_WRITE_ONLY, "L-E", "LVE"},
        {UNIPARAM_IS_MULTILINE, "LVE", "LVE"},
        {UNIPARAM_IS_HIDDEN | UNIPARAM_IS_ADVANCED, "LVE", "LVE"},
        {UNIPARAM_IS_ENCRYPTED | UNIPARAM_IS_READ_ONLY, "LV-", "LV-"},
        // A read-only parameter is never editable, a password's value never shown.
        {UNIPARAM_IS_READ_ONLY | UNIPARAM_IS_ADVANCED, "LV-", "LV-"},
        {UNIPARAM_IS_PASSWORD | UNIPARAM_IS_ADVANCED, "L-E", "L-E"},
        {UNIPARAM_IS_PASSWORD | UNIPARAM_IS_READ_ONLY, "L--", "L--"},
        {UNIPARAM_IS_PASSWORD | UNIPARAM_IS_PATH, "L-E", "L-E"},
        {UNIPARAM_IS_PASSWORD | UNIPARAM_IS_WRITE_ONLY, "L-E", "L-E"},
    };
    UniParamUI settings(nullptr, "paramList");
    for (auto setter : {&UniParamUI::setParamMask04, &UniParamUI::setParamMask02, &UniParamUI::setParamMask80,
                        &UniParamUI::setParamMask20, &UniParamUI::setValueMask04, &UniParamUI::setValueMask02,
                        &UniParamUI::setValueMask80, &UniParamUI::setValueMask20}) {
        (settings.*setter)(true);
    }
    auto decide = [](UniParamUI& ui, const UniParamC& p) {
        return std::string(ui.canDisplayParam(&p) ? "L" : "-") + (ui.canDisplayValue(&p) ? "V" : "-") +
               (ui.canEditParam(&p) ? "E" : "-");
    };
    for (const Case& c : cases) {
        const UniParamC p("P", "", UNIPARAM_STRING, "P", "", c.attributes, UniParamValueC(), UniParamValueC(), 0,
                          nullptr);
        EXPECT_EQ(decide(*list, p), c.defaults) << "attributes 0x" << std::hex << c.attributes;
        EXPECT_EQ(decide(settings, p), c.settingsDialog) << "attributes 0x" << std::hex << c.attributes;
    }

    // Clearing a mask bit takes effect.
    const UniParamC path("P", "", UNIPARAM_STRING, "P", "", UNIPARAM_IS_PATH, UniParamValueC(), UniParamValueC(), 0,
                         nullptr);
    list->setParamMask20(false);
    list->setValueMask20(false);
    list->setEditMask20(false);
    EXPECT_EQ(decide(*list, path), "---");
}

TEST_F(UniParamUITest, LongTextsAreShortenedAndTheFullTextIsTheToolTip) {
    const std::string word(120, 'x');
    std::string blank95 = std::string(95, 'a') + " " + std::string(24, 'b');
    const std::string description = "A description that runs well past fifty characters in all";
    Attach(Set("GLOBAL") + Param(1, "Word", "Word", "", 0, UNIPARAM_STRING, 0) +
           Param(2, "Blank", "Blank", description, 0, UNIPARAM_STRING, 0) +
           Param(3, "Markup", "Markup", "<b>bold</b> & co", 0, UNIPARAM_STRING, 0) +
           Param(4, "Secret", "Secret", "", UNIPARAM_IS_PASSWORD, UNIPARAM_STRING, 0) + Value(1, "GLOBAL", word) +
           Value(2, "GLOBAL", blank95) + Value(3, "GLOBAL", "<i>x</i>\nnext") + Value(4, "GLOBAL", "hunter2"));
    list->reloadData();

    EXPECT_EQ(Row("Word")->text(1).toStdString(), std::string(100, 'x') + "...");
    EXPECT_EQ(Row("Word")->tip(), "");  // the (empty) description replaced the value
    EXPECT_EQ(Row("Blank")->text(1).toStdString(), std::string(95, 'a') + "...");
    EXPECT_EQ(Row("Blank")->text(2).toStdString(), "A description that runs well past fifty...");
    EXPECT_EQ(Row("Blank")->tip().toStdString(), description);
    EXPECT_EQ(Row("Markup")->text(1).toStdString(), "<i>x</i>\nnext");
    EXPECT_EQ(Row("Secret")->text(1), "");

    EXPECT_EQ(UniParamUI::shortenText(" leading blank only", 5), " lead...");
    EXPECT_EQ(UniParamUI::shortenText("one\ntwo three", 9), "onetwo...");

    // Database text is shown as it stands, never as markup.
    list->resize(600, 400);
    list->show();
    const QRect rect = list->visualItemRect(Row("Markup"));
    QHelpEvent request(QEvent::ToolTip, rect.center(), list->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(list->viewport(), &request);
    EXPECT_EQ(QToolTip::text(), Qt::convertFromPlainText("<b>bold</b> & co"));
    QToolTip::hideText();

    // Without a Description column a value is its own tool tip, except a password's.
    list = std::make_unique<UniParamUI>(nullptr, "values");
    list->addColumn(UniParamUI::COL_NAME);
    list->addColumn(UniParamUI::COL_VALUE);
    list->setDatabase(db.get(), false);
    list->reloadData();
    EXPECT_EQ(Row("Word")->tip().toStdString(), word);
    EXPECT_EQ(Row("Secret")->tip(), "");
}

TEST_F(UniParamUITest, AcceptedEditIsStoredOnceAndACancelledOneChangesNothing) {
    list->setDisplayMode(UniParamUI::DISP_SET_FULL | UniParamUI::DISP_GROUP);
    list->reloadData();
    list->resize(600, 400);
    list->show();
    QSignalSpy changed(list.get(), &UniParamUI::paramChanged);
    UPListViewItem* port = Row("Port", "alpha");
    ASSERT_NE(port, nullptr);
    list->expandAll();
    const QPoint at = list->visualItemRect(port).center();
    const std::string before = ReadFile(path);
    {
        viewertest::ModalAnswerer answerer;
        answerer.Next().Fill("edit PT_INTEGER", "6000").Press("Cancel");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(answerer.Records().size(), 1u);
        EXPECT_EQ(answerer.Records()[0].objectName, "Edit Dialog");
    }
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(port->text(1), "5000");
    {
        viewertest::ModalAnswerer answerer;
        answerer.Next().Fill("edit PT_INTEGER", "6000").Press("OK");
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    }
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed[0][0].toString(), "alpha");
    EXPECT_EQ(changed[0][1].toString(), "Port");
    EXPECT_EQ(port->text(1), "6000");
    EXPECT_EQ(Stored(path, "alpha", "Port"), "6000");
    EXPECT_EQ(Stored(path, "GLOBAL", "Port"), "4900");

    // Return on a row of the current set: no set name.
    list->setCurrentItem(Row("Host name"));
    {
        viewertest::ModalAnswerer answerer;
        answerer.Next().Fill("edit PT_STRING", "other.example").Press("OK");
        QTest::keyClick(list->viewport(), Qt::Key_Return);
    }
    ASSERT_EQ(changed.count(), 2);
    EXPECT_TRUE(changed[1][0].toString().isNull());
    EXPECT_EQ(Stored(path, "GLOBAL", "Host"), "other.example");
}

TEST_F(UniParamUITest, OnlyEditableRowsOpenTheEditor) {
    list->setDisplayMode(UniParamUI::DISP_GROUP);
    list->reloadData();
    QSignalSpy enabled(list.get(), &UniParamUI::editEnabled);
    viewertest::ModalAnswerer answerer;  // with no answer: any dialog fails the test
    for (const char* name : {"Read only", "Network"}) {
        QTreeWidgetItem* row = list->findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 0).value(0);
        ASSERT_NE(row, nullptr) << name;
        list->setCurrentItem(row);
        list->editSelected();
        ASSERT_FALSE(enabled.isEmpty());
        EXPECT_FALSE(enabled.takeLast()[0].toBool()) << name;
    }
    list->setCurrentItem(Row("Secret"));
    EXPECT_TRUE(enabled.takeLast()[0].toBool());
}

TEST_F(UniParamUITest, DatabaseFailuresAreReportedThroughDbError) {
    std::vector<std::string> errors;
    auto record = [&errors](int code, const char* name, const char* message) {
        errors.push_back(std::to_string(code) + " " + name + " " + message);
    };
    UniParamUI bare(nullptr, "bare");
    QObject::connect(&bare, &UniParamUI::dbError, record);
    bare.reloadData();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "-1 Internal Error Database is not set");

    UniParamsDbSQLite missing;
    missing.SetConnectionInfo(TestFile("absent.db").c_str(), "", "");
    EXPECT_FALSE(bare.setDatabase(&missing, true));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].rfind(std::to_string(missing.LastError()) + " " + UniParamsErrorName(missing.LastError()), 0),
              0u)
        << errors[1];
    EXPECT_NE(missing.LastError(), UERR_NONE);
}

TEST_F(UniParamUITest, ColumnsFollowAddAndRemove) {
    list->reloadData();
    ASSERT_GT(list->topLevelItemCount(), 0);
    list->addColumn(6);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(list->columnCount(), 3);

    list->removeColumns();
    for (int kind : {UniParamUI::COL_NAME, UniParamUI::COL_TYPE, UniParamUI::COL_MIN, UniParamUI::COL_MAX})
        list->addColumn(kind);
    list->setDisplayMode(UniParamUI::DISP_GROUP);
    list->reloadData();
    EXPECT_EQ(list->headerItem()->text(1), "Type");
    UPListViewItem* port = Row("Port");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->text(1), "integer");
    EXPECT_EQ(port->text(2), "1");
    EXPECT_EQ(port->text(3), "65535");
    EXPECT_EQ(Row("Key")->text(1), "binary buffer");
    EXPECT_EQ(Row("Since")->text(1), "date");
    EXPECT_EQ(Row("Host name")->text(2), "");
}

}  // namespace
