// The log window with language 2 and the catalogues built beside the program.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QMenu>
#include <QTranslator>

#include "LogMdiFixture.h"
#include "ModalAnswerer.h"
#include "params/tests/ParamsTestDb.h"

namespace {

using logmditest::LogMdiTest;
using logmditest::Texts;

class LogMdiGermanTest : public LogMdiTest {
protected:
    static void SetUpTestSuite() {
        teltest::App().init();
        Set("CHOOSE_LANGUAGE", 2);
        teltest::App().init();
    }
    static void TearDownTestSuite() {
        Set("CHOOSE_LANGUAGE", 1);
        teltest::App().init();
    }
};

TEST_F(LogMdiGermanTest, MenusHeadersAndBoxesAreGerman) {
    const std::string missing = folder + "/fehlt.log";
    Texts buttons;
    viewertest::ModalAnswerer answerer;
    answerer.Next()
        .Do([&](QWidget* box) {
            for (QAbstractButton* button : box->findChildren<QAbstractButton*>())
                buttons.push_back(button->text().toStdString());
        })
        .Press(QMessageBox::Yes);
    LogMDI* window = Open(Files({missing}));
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].title, "FEHLER");
    EXPECT_TRUE(answerer.Records()[0].text.startsWith(
        QString::fromStdString("Beim Lesen der Tavo-Protokollquelle " + missing + " ist ein Fehler aufgetreten.")))
        << answerer.Records()[0].text.toStdString();
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (Texts{"&Ja", "&Nein"}));

    EXPECT_EQ(window->windowTitle().toStdString(), "Protokolleinträge ; " + missing);
    Texts menu;
    for (QAction* action : window->contextPopupMenu()->actions()) menu.push_back(action->text().toStdString());
    EXPECT_EQ(menu, (Texts{"&Filter", "&Aktualisieren", "&Bericht erstellen", "&Drucken"}));
    EXPECT_EQ(Headers(window), (Texts{"Nummer", "Partner", "Zeitstempel", "Quelle", "Ereignis", "Protokollquelle",
                                      "Klasse", "Protokolldatei"}));
    delete window;
}

TEST_F(LogMdiGermanTest, TheNoColumnsBoxIsGerman) {
    for (const char* key : logmditest::kColumnKeys) Set(key, 0);
    viewertest::ModalAnswerer answerer;
    answerer.Next().Press("Ok");
    EXPECT_EQ(Open(Files({})), nullptr);
    ASSERT_EQ(answerer.Records().size(), 1u);
    EXPECT_EQ(answerer.Records()[0].text, "Es sind keine Spalten sichtbar. Ändern Sie Ihre Konfiguration.");
}

// The parameter list shows the names, descriptions and choices that the
// shipped parameter files hold, through the general translation context.
TEST(ParameterTexts, EveryTextOfTheShippedParameterFilesIsGerman) {
    QTranslator catalogue;
    ASSERT_TRUE(catalogue.load(QCoreApplication::applicationDirPath() + "/sorvi_de.qm"));
    const char* const queries[] = {
        "SELECT param_display_name FROM parameter", "SELECT description FROM parameter",
        "SELECT group_display_name FROM param_group", "SELECT enum_name FROM param_enum"};
    int checked = 0;
    for (const char* file : {"sorviconfig.dat", "tfilegroup.dat", "export_settings.dat"}) {
        const std::string path = TELApp::defaultFilePath(file).toStdString();
        for (const char* query : queries) {
            for (const std::string& text : paramstest::Query(path, query)) {
                if (text == "NULL" || QString::fromStdString(text).trimmed().isEmpty()) continue;
                EXPECT_FALSE(catalogue.translate("QObject", text.c_str()).isEmpty()) << file << ": " << text;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 50);
}

}  // namespace
