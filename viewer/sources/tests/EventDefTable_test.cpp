/*
 * Pins the content and layout of EventDefTable, which gives each event code its category, argument
 * kind and English and German text. Some tests walk the EVENT_DEF_COUNT rows for rules that hold
 * throughout, others compare counts, row order and chosen rows with fixed values, so adding,
 * moving or rewording a row can call for a change here too.
 */
#include "sources/EventDefTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

bool HasPlaceholder(const char* text) { return std::strstr(text, "%1") != nullptr; }

// True when text is valid UTF-8 holding only code points up to U+00FF.
bool IsLatin1Utf8(const std::string& text) {
    // Only the lead bytes C2 and C3 encode U+0080 to U+00FF: ü is C3 BC, which is U+00FC. A lead
    // byte at the very end lacks its second byte and fails; ++i steps over the second byte so that
    // it is not taken for a lead byte.
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) continue;
        if ((c != 0xC2 && c != 0xC3) || i + 1 == text.size()) return false;
        const auto next = static_cast<unsigned char>(text[++i]);
        if ((next & 0xC0) != 0x80) return false;
    }
    return true;
}

// Compares whole codes, with case and blanks. The search stops before the terminating row, whose
// null code strcmp must not be given.
const EventDef* Find(const char* code) {
    for (int i = 0; i < EVENT_DEF_COUNT; ++i)
        if (std::strcmp(EventDefTable[i].code, code) == 0) return &EventDefTable[i];
    return nullptr;
}

TEST(EventDefTable, RowsThenTerminatingRow) {
    for (int i = 0; i < EVENT_DEF_COUNT; ++i) {
        const EventDef& row = EventDefTable[i];
        SCOPED_TRACE(i);
        ASSERT_NE(row.code, nullptr);
        ASSERT_NE(row.englishText, nullptr);
        ASSERT_NE(row.germanText, nullptr);
        EXPECT_STRNE(row.code, "");
        EXPECT_STRNE(row.englishText, "");
        EXPECT_STRNE(row.germanText, "");
        EXPECT_GE(row.category, 0);
        EXPECT_LE(row.category, 5);
        EXPECT_GE(row.argKind, 0);
        EXPECT_LE(row.argKind, 2);
    }
    // The array holds one row more than EVENT_DEF_COUNT, so code that walks it without the count
    // can stop at the null code.
    const EventDef& end = EventDefTable[EVENT_DEF_COUNT];
    EXPECT_EQ(end.category, 5);
    EXPECT_EQ(end.argKind, 2);
    EXPECT_EQ(end.code, nullptr);
    EXPECT_EQ(end.englishText, nullptr);
    EXPECT_EQ(end.germanText, nullptr);
}

TEST(EventDefTable, RowsPerCategory) {
    std::map<int, int> counts;
    for (int i = 0; i < EVENT_DEF_COUNT; ++i) ++counts[EventDefTable[i].category];
    // The counts add up to 315 rows. A category outside 0 to 5 would add a key to the map and fail
    // the comparison as well.
    const std::map<int, int> expected{{0, 32}, {1, 48}, {2, 66}, {3, 56}, {4, 78}, {5, 35}};
    EXPECT_EQ(counts, expected);
}

// Host rows by category, the gateway rows, then the Guest rows by category and
// the two maintenance password rows.
TEST(EventDefTable, GuestRowsFollowGatewayRows) {
    // The search needs no bound of its own, as the terminating row also has category 5.
    int firstGateway = 0;
    while (EventDefTable[firstGateway].category != 5) ++firstGateway;
    const int afterGateway = firstGateway + 35;
    for (int i = firstGateway; i < afterGateway; ++i) EXPECT_EQ(EventDefTable[i].category, 5) << i;
    for (int i = 1; i < firstGateway; ++i)
        EXPECT_LE(EventDefTable[i - 1].category, EventDefTable[i].category) << i;
    // Starts one row later, since the first Guest row has a lower category than the gateway row
    // before it. The order holds up to the end because the last two rows are of category 4, the
    // highest outside the gateway block.
    for (int i = afterGateway + 1; i < EVENT_DEF_COUNT; ++i)
        EXPECT_LE(EventDefTable[i - 1].category, EventDefTable[i].category) << i;
    EXPECT_STREQ(EventDefTable[afterGateway].code, "GCONCALL");
    EXPECT_STREQ(EventDefTable[EVENT_DEF_COUNT - 2].code, "HCFGACCTR+");
    EXPECT_STREQ(EventDefTable[EVENT_DEF_COUNT - 1].code, "HCFGACCTR-");
}

TEST(EventDefTable, CodesAreUnique) {
    std::set<std::string> codes;
    for (int i = 0; i < EVENT_DEF_COUNT; ++i)
        EXPECT_TRUE(codes.insert(EventDefTable[i].code).second) << '"' << EventDefTable[i].code << '"';
}

TEST(EventDefTable, CodesWithBlanksAreTenLong) {
    // Other codes with blanks fill exactly ten characters: CONN LOST has nine and ends with one
    // more blank. These five have their own lengths.
    const std::map<std::string, size_t> exceptions{
        {"HGW ACCESS+", 11}, {"HGW CALLB", 9}, {"HGW PW*", 7}, {"HGW PW-", 7}, {"HGW PW+", 7}};
    int withBlank = 0;
    for (int i = 0; i < EVENT_DEF_COUNT; ++i) {
        const std::string code = EventDefTable[i].code;
        if (code.find(' ') == std::string::npos) continue;
        ++withBlank;
        const auto it = exceptions.find(code);
        EXPECT_EQ(code.size(), it == exceptions.end() ? 10u : it->second) << '"' << code << '"';
    }
    // Keeps the length check from passing merely because hardly any code had a blank.
    EXPECT_GT(withBlank, 100);
    for (const auto& [code, length] : exceptions) EXPECT_NE(Find(code.c_str()), nullptr) << code;
}

TEST(EventDefTable, GermanTextMatchesEnglishText) {
    // In these two rows only the German text takes the argument: GW GU CHG has no placeholder in
    // English but ends with %1 in German.
    const std::set<std::string> extraPlaceholder{"HGW GUEST*", "GW GU CHG "};
    std::map<std::string, std::string> germanOf;
    for (int i = 0; i < EVENT_DEF_COUNT; ++i) {
        const EventDef& row = EventDefTable[i];
        SCOPED_TRACE(row.code);
        const bool extra = extraPlaceholder.count(row.code) > 0;
        EXPECT_EQ(HasPlaceholder(row.germanText), HasPlaceholder(row.englishText) || extra);
        if (extra) {
            EXPECT_FALSE(HasPlaceholder(row.englishText));
        }
        EXPECT_TRUE(IsLatin1Utf8(row.germanText)) << row.germanText;
        // emplace keeps the first German text for an English one, and later rows with the same
        // English must agree with it: HCON+ and START HOST share both texts. English texts that
        // differ in a full stop are separate keys.
        const auto [it, added] = germanOf.emplace(row.englishText, row.germanText);
        if (!added) {
            EXPECT_EQ(it->second, row.germanText) << row.englishText;
        }
    }
}

// Texts are compared byte for byte, so a changed blank or full stop fails: *SECPW! has a full stop
// after %1 in English, while *SECPW with three blanks before the ! has none.
TEST(EventDefTable, KnownRows) {
    const EventDef cases[] = {
        {0, 0, "HCON+", "Host started.", "Host gestartet"},
        {0, 0, "START HOST", "Host started.", "Host gestartet"},
        {0, 0, "HCON     +", "Host started.", "Host gestartet"},
        {0, 2, "HCONCALLB", "Callback to number: %1.", "Callback (Rückruf): %1"},
        {0, 1, "CONN LOST ", "Connection lost: %1", "Verbindung unterbrochen: %1"},
        {1, 1, "HSES+", "Session started. Guest: %1.", "Beginn der Kommunikation. Guest: %1"},
        {1, 1, "HSESFXFER+", "File transfer started. Guest: %1.", "Daten-Transfer wurde gestarted. Guest: %1"},
        {1, 1, "HSESRM-", "Remote Management stopped. Guest: %1.", "Remote Management gestoppt. Guest: %1."},
        {1, 1, "GSESRM+", "Remote Management started. Host: %1", "Remote Management gestratet. Host: %1"},
        {1, 1, "GSESRM-", "Remote Management stopped. Host: %1", "Remote Management gestopt: Host: %1"},
        {2, 1, "HACTKBDMS-", "Keyboard and mouse assigned. Guest: %1", "Tastatur und Maus zugewiesen. Guest: %1"},
        {2, 1, "HACTKBDMS+", "Keyboard and mouse revoked. Guest: %1", "Tastatur und Maus getrennt. Guest %1"},
        {2, 1, "*ACTCLPB+", "Received clipboard.", "Zwischenablage empfangen"},
        {3, 1, "HESCGUEST+", "Guest: %1 added to role.", "Guest: %1 zur Rolle hinzugefügt"},
        {3, 1, "*SECPW!", "Password rejected: %1.", "Passwort abgelehnt: %1"},
        {3, 1, "*SECPW   !", "Password rejected: %1", "Passwort abgelehnt: %1"},
        {3, 2, "*SECCA", "Confirm access denied. %1", "Zugriffsbestätigung verweigert. %1"},
        {4, 2, "*CFGLLOC-", "Local logging stopped:  %1.", "Lokale Protokollierung ausgeschaltet %1"},
        {4, 2, "HCFGOALIV*", "Option change: Send keep alive %1.",
         "Optionsänderung: Nachricht 'Aufrechterhalten' senden %1"},
        {4, 2, "HCFGOPUBN*", "Option change: Public Host name %1.", "Optionsänderung: Öffentlicher Host %1"},
        {4, 0, "HCFGACCTR+", "Maintenance password for confirm access enabled",
         "Wartungspasswort fur Zugriffsbestatigung aktiviert"},
        {5, 0, "HGW ACCESS+", "Gateway access allowed", "Gateway-Zugriff erlaubt"},
        {5, 0, "GW GU CHG ", "Gateway Guest changed.", "Gateway - Guest geändert: %1"},
        {5, 0, "HGW SSGID*", "Gateway TSS GID changed", "GID des Gateway TSS geändert"},
        {5, 2, "*SECGWPW !", "Gateway password rejected: %1.", "Gateway-Passwort abgelehnt: %1"},
    };
    for (const EventDef& expected : cases) {
        SCOPED_TRACE(expected.code);
        const EventDef* row = Find(expected.code);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->category, expected.category);
        EXPECT_EQ(row->argKind, expected.argKind);
        EXPECT_STREQ(row->englishText, expected.englishText);
        EXPECT_STREQ(row->germanText, expected.germanText);
    }
    EXPECT_EQ(Find("hcon+"), nullptr);
    EXPECT_EQ(Find("HCON+ "), nullptr);
}

}  // namespace
