#include "LogListView.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "LogListModel.h"
#include "foundation/TextArenaC.h"
#include "sources/LogEntry.h"

namespace {

using Column = LogListViewItem::Column;
using Texts = std::vector<std::string>;

struct Row {
    const char* partner;
    int day;  // of January 2024; 32 is the 1st of February
    const char* event;
    int type;
    const char* file;
};

class LogListViewTest : public ::testing::Test {
protected:
    LogListViewTest() {
        model()->setLabel(Column::Class, 0, "Connection", QIcon());
        model()->setLabel(Column::Class, 1, "Session", QIcon());
        model()->setUnknownLabel(Column::Class, "Unknown");
        startFill();
    }

    LogListModel* model() { return list.rows(); }

    // A copy of the entry in the test's set, which the rows read.
    const LogEntry& keep(const LogEntry& entry) {
        LogEntry* kept = entries->entries.Append();
        *kept = entry;
        return *kept;
    }

    // Empties the list; the rows made from now on are of the test's set.
    void startFill() {
        filling.emplace(model()->startFill(std::make_shared<const EntryGeneration>(EntryGeneration{entries})));
    }

    void addColumns(std::initializer_list<Column> kinds) {
        for (Column kind : kinds) model()->addColumn(QString::number(kind), kind);
    }
    void addRows(std::initializer_list<Row> rows) {
        for (const Row& row : rows) {
            LogEntry entry;
            entry.remote_addr = row.partner;
            entry.event = row.event;
            entry.type = row.type;
            entry.time.Set(2024, 1, 1, 12, 0, 0);
            entry.time.SetTime(entry.time.GetTime() + (row.day - 1) * 86400);
            filling->append(keep(entry), row.file);
        }
        model()->flush();
    }
    Texts column(int position) {
        Texts texts;
        for (int row = 0; row < model()->rowCount(); ++row) texts.push_back(model()->text(row, position).toStdString());
        return texts;
    }
    void select(int row) { list.setCurrentIndex(model()->index(row, 0)); }

    std::shared_ptr<EntrySet> entries = std::make_shared<EntrySet>();  // outlives the list
    LogListView list{nullptr, "log_list"};
    // Every change of a test's rows and columns keeps the model's contract.
    QAbstractItemModelTester tester{model(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    std::optional<LogListModel::Filling> filling;
};

TEST_F(LogListViewTest, CopyJoinsTheSelectedRowsCellsInColumnOrder) {
    addColumns({Column::Number, Column::Partner, Column::Timestamp});
    addRows({{"alpha.site", 31, "", 0, "a.log"}, {"beta.site", 1, "", 0, "a.log"}});
    QGuiApplication::clipboard()->setText("before");
    select(1);
    list.onCopyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "2  ,  beta.site  ,   1-01-2024 12:00.00");
}

TEST_F(LogListViewTest, WithoutASelectionOrTextNothingIsCopied) {
    addColumns({Column::Partner, Column::Event});
    addRows({{"", 1, "", 0, "a.log"}, {"host", 1, "event", 0, "a.log"}});
    QGuiApplication::clipboard()->setText("kept");
    list.show();
    QApplication::setActiveWindow(&list);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    list.setFocus();

    list.onRMenuShow();
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");
    EXPECT_FALSE(list.findChild<QMenu*>("copy_menu")->actions().first()->isEnabled());

    select(0);  // a row whose cells are all empty
    list.onRMenuShow();
    EXPECT_TRUE(list.findChild<QMenu*>("copy_menu")->actions().first()->isEnabled());
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "kept");

    select(1);
    QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "host  ,  event");
}

// Each column kind sorts by its own rule wherever it stands.
TEST_F(LogListViewTest, ColumnsSortByTheirKindInBothDirections) {
    addColumns({Column::Timestamp, Column::Partner, Column::Class, Column::LogFile, Column::Number});
    // Made in this order: numbers 1 to 12.
    addRows({{"9", 32, "", 1, "b.log"},
             {"10", 31, "", 0, "a.log"},
             {"x", 2, "", 7, "c.log"},
             {"8", 3, "", 1, "a.log"},
             {"9", 4, "", 0, "b.log"},
             {"6", 5, "", 1, "a.log"},
             {"5", 6, "", 0, "a.log"},
             {"4", 7, "", 1, "a.log"},
             {"3", 8, "", 0, "a.log"},
             {"2", 9, "", 1, "a.log"},
             {"1", 10, "", 0, "a.log"},
             {"0", 11, "", 1, "a.log"}});
    struct Case {
        int position;
        Qt::SortOrder order;
        int shown;  // the column whose texts are compared
        Texts expected;
    };
    const Case cases[] = {
        {4, Qt::AscendingOrder, 4, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}},
        {4, Qt::DescendingOrder, 4, {"12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1"}},
        // Texts by character codes, even when they hold numbers; equal ones keep their order.
        {1, Qt::AscendingOrder, 4, {"12", "11", "2", "10", "9", "8", "7", "6", "4", "1", "5", "3"}},
        {1, Qt::DescendingOrder, 4, {"3", "1", "5", "4", "6", "7", "8", "9", "10", "2", "11", "12"}},
        // The 31st of January before the 1st of February, although its text is greater.
        {0, Qt::AscendingOrder, 4, {"3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "2", "1"}},
        {0, Qt::DescendingOrder, 4, {"1", "2", "12", "11", "10", "9", "8", "7", "6", "5", "4", "3"}},
        {2,
         Qt::AscendingOrder,
         2,
         {"Connection", "Connection", "Connection", "Connection", "Connection", "Session", "Session", "Session",
          "Session", "Session", "Session", "Unknown"}},
        {3, Qt::DescendingOrder, 4, {"3", "1", "5", "2", "4", "6", "7", "8", "9", "10", "11", "12"}},
    };
    for (const Case& c : cases) {
        list.sortByColumn(c.position, c.order);
        EXPECT_EQ(column(c.shown), c.expected) << "column " << c.position << " order " << c.order;
        list.sortByColumn(4, Qt::AscendingOrder);
    }
}

// Event texts sort byte by byte as strcmp does, however long the part rows
// share; equal texts keep the order of their rows in both directions.
TEST_F(LogListViewTest, EventTextsSortByteByByteHoweverLongTheirCommonStart) {
    addColumns({Column::Number, Column::Event});
    const std::string common(70, 'c');
    const std::vector<std::string> events = {
        "Session started. Guest: GUEST20.",
        "Session started. Guest: GUEST2",
        common + "b",
        "\xC3\x84nderung",  // a byte above 0x7F sorts after every ASCII letter
        "Session started. Guest: GUEST20.",
        "",
        common + "a",
        "Session started. Guest: GUEST100.",
        "Session started.",
        common,
        "Zugang",
        "Session started. Guest: GUEST20.",
    };
    for (const std::string& event : events) {
        LogEntry entry;
        entry.event = event.c_str();
        filling->append(keep(entry), "a.log");
    }
    LogEntry withoutText;
    filling->append(keep(withoutText), "a.log");
    model()->flush();

    std::vector<std::pair<std::string, std::string>> rows;  // event, number
    for (size_t i = 0; i < events.size(); ++i) rows.emplace_back(events[i], std::to_string(i + 1));
    rows.emplace_back("", std::to_string(events.size() + 1));
    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        auto expected = rows;
        std::stable_sort(expected.begin(), expected.end(), [order](const auto& a, const auto& b) {
            const int result = std::strcmp(a.first.c_str(), b.first.c_str());
            return order == Qt::AscendingOrder ? result < 0 : result > 0;
        });
        Texts numbers;
        for (const auto& row : expected) numbers.push_back(row.second);
        list.sortByColumn(1, order);
        EXPECT_EQ(column(0), numbers) << "order " << order;
        list.sortByColumn(0, Qt::AscendingOrder);
    }
}

// Thousands of texts, many of them equal at other addresses and some at the
// same address, sort as strcmp orders them; equal ones keep their order.
TEST_F(LogListViewTest, ManyTextsSortAsStrcmpDoes) {
    addColumns({Column::Number, Column::Event});
    std::mt19937 random(11);
    std::vector<const LogEntry*> made;
    for (int i = 0; i < 5000; ++i) {
        LogEntry* entry = entries->entries.Append();
        if (i % 7 == 3) {
            entry->event = TextArenaC::Alias(made.back()->event);  // the same text at the same address
        } else if (i % 5 != 4) {
            const std::string text = "Session " + std::to_string(random() % 3000) + " started";
            entry->event = entries->texts.Add(text.c_str(), static_cast<int>(text.size()));
        }
        filling->append(*entry, "a.log");
        made.push_back(entry);
    }
    model()->flush();

    for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        std::vector<size_t> expected(made.size());
        std::iota(expected.begin(), expected.end(), 0);
        std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
            const int result = std::strcmp(made[a]->event.CStr(), made[b]->event.CStr());
            return order == Qt::AscendingOrder ? result < 0 : result > 0;
        });
        Texts numbers;
        for (size_t row : expected) numbers.push_back(std::to_string(row + 1));
        list.sortByColumn(1, order);
        EXPECT_EQ(column(0), numbers) << "order " << order;
    }
}

// The rows keep what their entries live in: they read it after every other
// holder let it go, and let it go themselves at the next clear.
TEST_F(LogListViewTest, RowsKeepTheirEntriesUntilTheNextClear) {
    addColumns({Column::Partner, Column::Source, Column::Event});
    auto set = std::make_shared<EntrySet>();
    LogEntry* first = set->entries.Append();
    first->remote_addr = set->texts.Add("partner", 7);
    first->local_addr = "host";  // a block of the entry's own
    first->event = set->texts.Add("first", 5);
    set->entries.Append()->event = "second";
    LogListModel::Filling fill = model()->startFill(std::make_shared<const EntryGeneration>(EntryGeneration{set}));
    for (int i = 0; i < 2; ++i) fill.append(*set->entries.At(i), "a.log");
    model()->flush();
    const std::weak_ptr<EntrySet> held = set;
    set.reset();
    ASSERT_FALSE(held.expired());
    EXPECT_EQ(column(0), (Texts{"partner", ""}));
    EXPECT_EQ(column(1), (Texts{"host", ""}));
    EXPECT_EQ(column(2), (Texts{"first", "second"}));
    model()->clear();
    EXPECT_TRUE(held.expired());
}

// A sort the list already has is not run again, until rows or labels change.
TEST_F(LogListViewTest, NewRowsOrLabelsAreSortedByTheNextSort) {
    addColumns({Column::Partner, Column::Class});
    addRows({{"b", 1, "", 0, "a.log"}, {"a", 1, "", 1, "a.log"}});
    list.sortByColumn(0, Qt::AscendingOrder);
    addRows({{"0", 1, "", 1, "a.log"}});
    list.sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(column(0), (Texts{"0", "a", "b"}));

    list.sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(column(0), (Texts{"b", "0", "a"}));  // "Connection" before "Session"
    model()->setLabel(Column::Class, 0, "Verbindung", QIcon());
    list.sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(column(0), (Texts{"0", "a", "b"}));
}

TEST_F(LogListViewTest, TheSelectionFollowsItsRowThroughASort) {
    addColumns({Column::Number, Column::Partner});
    addRows({{"b", 1, "", 0, "a.log"}, {"c", 1, "", 0, "a.log"}, {"a", 1, "", 0, "a.log"}});
    select(0);
    list.sortByColumn(1, Qt::AscendingOrder);
    ASSERT_EQ(list.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(model()->text(list.selectionModel()->selectedRows().first().row(), 1), "b");
}

TEST_F(LogListViewTest, ColumnsAndRowsComeAndGoWithinTheModelsContract) {
    addColumns({Column::Number, Column::Partner, Column::Class});
    addRows({{"b", 1, "", 0, "a.log"}, {"a", 2, "", 5, "b.log"}});
    list.sortByColumn(1, Qt::DescendingOrder);
    model()->removeColumns();
    EXPECT_EQ(model()->columnCount(), 0);
    addColumns({Column::Event});
    EXPECT_EQ(model()->rowCount(), 2);
    model()->clear();
    EXPECT_EQ(model()->rowCount(), 0);
    model()->flush();  // nothing pending
    EXPECT_EQ(model()->rowCount(), 0);
}

TEST_F(LogListViewTest, RowsShowOnlyAfterFlushAndANewFillStartsTheNumbersAgain) {
    addColumns({Column::Number});
    LogEntry entry;
    filling->append(keep(entry), "a.log");
    EXPECT_EQ(model()->rowCount(), 0);
    model()->flush();
    EXPECT_EQ(column(0), (Texts{"1"}));
    LogListModel::Filling earlier = *filling;
    startFill();
    earlier.append(keep(entry), "a.log");  // of the entries the list let go: no row
    model()->flush();
    EXPECT_EQ(model()->rowCount(), 0);
    addRows({{"", 1, "", 0, "a.log"}});
    EXPECT_EQ(column(0), (Texts{"1"}));
}

}  // namespace
