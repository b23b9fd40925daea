// The log window with language 2 and the catalogues built beside the program.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QMenu>
#include <QTranslator>
#include <sys/stat.h>

#include <cstdlib>

#include "LogMdiFixture.h"
#include "ModalAnswerer.h"
#include "SourceErrorText.h"
#include "params/tests/ParamsTestDb.h"
#include "sources/TavoLogFile.h"
#include "sources/tests/MemoryPlaces.h"

namespace {

using logmditest::LogMdiTest;
using logmditest::Texts;

// Runs the whole suite in German: the language is switched once before the first test and back
// after the last.
class LogMdiGermanTest : public LogMdiTest {
protected:
    static void SetUpTestSuite() {
        teltest::App().init();
        // Set needs the settings database, which the first init opens; the second init takes up
        // the language just stored.
        Set("CHOOSE_LANGUAGE", 2);
        teltest::App().init();
    }
    static void TearDownTestSuite() {
        // Later suites in the same process expect English texts, so the language is stored as 1
        // again and applied by another init.
        Set("CHOOSE_LANGUAGE", 1);
        teltest::App().init();
    }
    void TearDown() override {
        // UseJournal points this variable at a file in the test folder, which the base class is
        // about to delete.
        unsetenv("SORVI_REGISTRY_FILE");
        LogMdiTest::TearDown();
    }

    // The error of the one Yes/No box that opening the session shows.
    QString ErrorShown(const SessionData& session) {
        viewertest::ModalAnswerer answerer;
        answerer.Next().Press(QMessageBox::Yes);
        // Yes skips the failing source, so Open normally returns a window; deleting a null result
        // does nothing.
        delete Open(session);
        // Returned in place of the error, so a failed comparison shows how many boxes came.
        if (answerer.Records().size() != 1) return "boxes: " + QString::number(answerer.Records().size());
        // The text has three parts divided by line ends: the source, the error, the question.
        // Section 1 is the middle one, with its leading space.
        return answerer.Records()[0].text.section("\r\n", 1, 1);
    }
};

TEST_F(LogMdiGermanTest, MenusHeadersAndBoxesAreGerman) {
    const std::string missing = folder + "/fehlt.log";
    Texts buttons;
    viewertest::ModalAnswerer answerer;
    // The button texts are read while the box is still open, before Yes closes it.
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
    // The order of buttons in a message box depends on the platform's style, so the texts are
    // compared sorted.
    std::sort(buttons.begin(), buttons.end());
    EXPECT_EQ(buttons, (Texts{"&Ja", "&Nein"}));

    // The caption names the sources of the session, including the one that was skipped.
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

// The sources write their errors in English; the German window shows the ones
// it knows in German, and the sources' own older texts as they are.
TEST_F(LogMdiGermanTest, TheErrorsOfTheSourcesAreGerman) {
    // Not a regular file, so it has to be turned down: a plain open for reading would wait until
    // someone opens the pipe for writing.
    const std::string fifo = folder + "/fifo.log";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string zeros = Write("zeros.log", std::string(512, '\0'));
    // The opening words stay as the source wrote them; the reason after the file name is the
    // translated part.
    EXPECT_EQ(ErrorShown(Files({fifo})).toStdString(),
              " Fehler: Error openig file: \"" + fifo + "\". Keine reguläre Datei");
    EXPECT_EQ(ErrorShown(Files({zeros})).toStdString(),
              " Fehler: Fehler beim Lesen der Protokolldatei in Zeile 1. Die Zeile enthält NUL-Bytes.");

    const std::string journal = logmditest::UseJournal(folder);
    // Cutting the file after it was written leaves a journal that can be found but not read whole.
    std::filesystem::resize_file(journal, 4096);
    SessionData events;
    SessionData::append(events.eventLogSources, "localhost");
    EXPECT_EQ(ErrorShown(events).toStdString(),
              " Fehler: Error openig System Event Log. Die Journaldatei „" + journal +
                  "“ ist abgeschnitten oder beschädigt.");

    // Enough lines for the read to check from inside; the path's markers are never filled.
    std::string lines;
    for (int i = 0; i < 5000; ++i) lines += "20240105,10:00:00,HOSTA,1,2,3,HCON+\n";
    // The name holds place markers in reverse order. Were the path filled in first and the result
    // filled again, a later argument would land inside the name.
    const std::string big = Write("big %2 %1.log", lines);
    // Read without a window, so that the memory places and the stop callback can be set on the
    // source itself.
    TavoLogFile tooBig(big.c_str(), LANGUAGE_GERMAN);
    tooBig.setMemoryPlaces(memorytest::NothingLeft(folder));
    ASSERT_TRUE(tooBig.Init());
    EXPECT_FALSE(tooBig.Read());
    EXPECT_EQ(SourceErrorText(tooBig.lastSourceError()).toStdString(),
              "Das Protokoll „" + big + "“ passt nicht in den Speicher.");
    TavoLogFile stopped(big.c_str(), LANGUAGE_GERMAN);
    // Answers no at the first question, so Read ends early and reports the stop as its error.
    stopped.setKeepReading([] { return false; });
    ASSERT_TRUE(stopped.Init());
    EXPECT_FALSE(stopped.Read());
    EXPECT_EQ(SourceErrorText(stopped.lastSourceError()), "Das Lesen wurde abgebrochen.");
}

// The journal's entries name it in the log-file column.
TEST_F(LogMdiGermanTest, TheJournalIsNamedInGerman) {
    logmditest::UseJournal(folder);
    SessionData events;
    SessionData::append(events.eventLogSources, "localhost");
    LogMDI* window = Open(events);
    ASSERT_NE(window, nullptr);
    // UseJournal writes two entries, so the column holds the name twice.
    EXPECT_EQ(Column(window, 7), (Texts{"Systemjournal", "Systemjournal"}));
    delete window;
}

// The parameter list shows the names, descriptions and choices that the
// shipped parameter files hold, through the general translation context.
TEST(ParameterTexts, EveryTextOfTheShippedParameterFilesIsGerman) {
    // Loaded straight from its file, so the test needs neither the fixture nor the language
    // setting.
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
                // Missing and blank texts have nothing to translate and are not counted.
                if (text == "NULL" || QString::fromStdString(text).trimmed().isEmpty()) continue;
                // A translator returns an empty string for a text it does not know, so an empty
                // result names a missing entry.
                EXPECT_FALSE(catalogue.translate("QObject", text.c_str()).isEmpty()) << file << ": " << text;
                ++checked;
            }
        }
    }
    // Keeps the test from passing when the queries return nothing.
    EXPECT_GT(checked, 50);
}

}  // namespace
