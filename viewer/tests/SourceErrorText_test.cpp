// The sources' errors as the window shows them, in English and in German.
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTranslator>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SourceErrorText.h"

namespace {

// A value of its own for each marker of the text, so that each shows where it went.
std::vector<std::string> SampleValues(const char* text) {
    std::vector<std::string> values;
    for (int n = 1; strstr(text, ("%" + std::to_string(n)).c_str()) != nullptr; ++n)
        values.push_back("<value " + std::to_string(n) + ">");
    return values;
}

// The catalogue and the table agree on which texts are German, and each
// German text keeps every value.
TEST(SourceErrorText, EveryTemplateReadsInEnglishAndInGerman) {
    QTranslator catalogue;
    ASSERT_TRUE(catalogue.load(QCoreApplication::applicationDirPath() + "/sorvi_de.qm"));
    const QRegularExpression marker(QStringLiteral("%[1-9]"));
    for (const SourceError::Template& row : SourceError::Templates()) {
        SCOPED_TRACE(row.english);
        const std::vector<std::string> values = SampleValues(row.english);
        const SourceError error(row.id, values);
        const QString english = SourceErrorText(error);
        ASSERT_TRUE(QCoreApplication::installTranslator(&catalogue));
        const QString german = SourceErrorText(error);
        QCoreApplication::removeTranslator(&catalogue);

        EXPECT_EQ(english.toStdString(), error.English().CStr());
        EXPECT_EQ(catalogue.translate("SourceError", row.english).isEmpty(), !row.translated);
        EXPECT_EQ(german != english, row.translated) << german.toStdString();
        for (const QString& text : {english, german}) {
            EXPECT_FALSE(text.isEmpty());
            EXPECT_FALSE(text.contains(marker)) << text.toStdString();
            for (const std::string& value : values)
                EXPECT_TRUE(text.contains(QString::fromStdString(value))) << text.toStdString();
        }
    }
}

}  // namespace
