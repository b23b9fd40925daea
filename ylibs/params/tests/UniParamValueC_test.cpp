/*
 * Pins down which texts and payloads each kind of parameter value accepts and what text it gives
 * back, then how definitions, rows and error names carry such data. A value is built from a text
 * or a payload, reports success through an ok flag, and is read back through getters that answer
 * only for its own kind. The later tests build definitions from these values and check that
 * ranges, enums and texts survive copying, moving and the end of the original.
 */
#include "params/UniParamValueC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "params/UniParamC.h"
#include "params/UniParamRowC.h"
#include "params/UniParamsError.h"

namespace {

// The null payload makes the constructor take the value from the text. Callers mostly preset ok to
// the opposite of what they expect, so a flag that is never written fails the test.
UniParamValueC Parsed(int kind, const char* text, bool* ok) { return UniParamValueC("p", kind, text, nullptr, ok); }

}  // namespace

TEST(UniParamValueC, IntegerTexts) {
    struct Case {
        const char* text;
        bool ok;
        int32_t value;
    };
    // Hexadecimal needs a lower-case 0x and one to eight digits, taken as a 32-bit pattern:
    // 0xffffffff is -1. Decimal is checked against the int32 range, so 2147483648 is refused
    // though the same bits are allowed in hex. A lone minus reads as 0, while a plus sign,
    // surrounding blanks and trailing characters are refused.
    const Case cases[] = {
        {"0x7fffffff", true, 2147483647}, {"0xffffffff", true, -1},    {"0xFFFFFFFF", true, -1},
        {"0x1A", true, 26},               {"-", true, 0},              {"-12", true, -12},
        {"42", true, 42},                 {"007", true, 7},            {"2147483647", true, 2147483647},
        {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0},    {"-2147483649", false, 0},
        {"99999999999999999999", false, 0}, {"0x", false, 0},          {"0x123456789", false, 0},
        {"0X12", false, 0},               {"+5", false, 0},            {" 5", false, 0},
        {"5 ", false, 0},                 {"", false, 0},              {"0xg1", false, 0},
        {"1-2", false, 0},
    };
    for (const auto& c : cases) {
        bool ok = !c.ok;
        UniParamValueC value = Parsed(UNIPARAM_INTEGER, c.text, &ok);
        EXPECT_EQ(ok, c.ok) << "'" << c.text << "'";
        if (c.ok) {
            EXPECT_EQ(value.GetInt(), c.value) << c.text;
        }
    }
    // A null text is no integer, unlike for strings, where it is accepted.
    bool ok = true;
    Parsed(UNIPARAM_INTEGER, nullptr, &ok);
    EXPECT_FALSE(ok);
}

TEST(UniParamValueC, DateTimeTexts) {
    struct Case {
        const char* text;
        bool ok;
    };
    // Fields have fixed widths, and a dot, not a colon, stands before the seconds. A leading blank
    // or tab is skipped but a trailing one is refused. Years run from 1970 to 2037, and the day
    // may go up to 31 in any month.
    const Case cases[] = {
        {"2013-02-31 10:00.00", true},  {" 2013-01-01 00:00.00", true}, {"\t2013-01-01 00:00.00", true},
        {"1970-01-02 00:00.00", true},  {"2037-12-31 23:59.59", true},  {"1969-12-31 23:59.59", false},
        {"2038-01-01 00:00.00", false}, {"2013-1-01 00:00.00", false},  {"2013-01-01 00:00:00", false},
        {"2013-13-01 00:00.00", false}, {"2013-00-01 00:00.00", false}, {"2013-01-32 00:00.00", false},
        {"2013-01-01 24:00.00", false}, {"2013-01-01 00:60.00", false}, {"2013-01-01 00:00.60", false},
        {"2013-01-01 00:00.00 ", false}, {"2013-01-01  00:00.00", false}, {"", false},
    };
    for (const auto& c : cases) {
        bool ok = !c.ok;
        Parsed(UNIPARAM_DATETIME, c.text, &ok);
        EXPECT_EQ(ok, c.ok) << "'" << c.text << "'";
    }
}

// The text is rebuilt from the stored time, so the leading blank is gone. February 2013 has 28
// days, so the 31st lies three days past its end and comes back as 3 March.
TEST(UniParamValueC, DateTimeTextRoundTripAndNormalisation) {
    bool ok = false;
    EXPECT_EQ(std::string(Parsed(UNIPARAM_DATETIME, " 2013-05-06 07:08.09", &ok).GetText().CStr()),
              "2013-05-06 07:08.09");
    EXPECT_TRUE(ok);
    // The day is not checked against the month; the calendar rolls it over.
    EXPECT_EQ(std::string(Parsed(UNIPARAM_DATETIME, "2013-02-31 10:00.00", &ok).GetText().CStr()),
              "2013-03-03 10:00.00");
}

// A payload is taken only when its text form would be read back.
TEST(UniParamValueC, DateTimePayloadsOutsideTheReadableYearsAreRefused) {
    struct Case {
        int year, month, day, hour, minute, second;
        bool ok;
    };
    // The limit is the end of 2037, although a signed 32-bit time would reach into 19 January
    // 2038. The cases for 1 and 20 January 2038 lie on both sides of that overflow point, and both
    // must be refused.
    const Case cases[] = {
        {1970, 1, 1, 0, 0, 0, true},       {2037, 12, 31, 23, 59, 59, true}, {2013, 5, 6, 7, 8, 9, true},
        {1969, 12, 31, 23, 59, 59, false}, {2038, 1, 1, 0, 0, 0, false},     {2038, 1, 20, 0, 0, 0, false},
        {2100, 1, 1, 0, 0, 0, false},      {1900, 1, 1, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        DateTimeC date;
        date.Set(c.year, c.month, c.day, c.hour, c.minute, c.second);
        bool ok = !c.ok;
        UniParamValueC value("p", UNIPARAM_DATETIME, nullptr, &date, &ok);
        EXPECT_EQ(ok, c.ok) << c.year << "-" << c.month << "-" << c.day;
        if (c.ok) {
            bool parsed = false;
            // The text of an accepted payload goes through the parser again, which ties the limits
            // of the two ways in together.
            Parsed(UNIPARAM_DATETIME, value.GetText().CStr(), &parsed);
            EXPECT_TRUE(parsed) << value.GetText().CStr();
        }
    }
    DateTimeC invalid;
    // A time of -1 marks a date as not set; a payload holding it is refused like a year out of
    // range.
    invalid.SetTime(-1);
    bool ok = true;
    UniParamValueC fromPayload("p", UNIPARAM_DATETIME, nullptr, &invalid, &ok);
    EXPECT_FALSE(ok);
}

TEST(UniParamValueC, BinaryTexts) {
    bool ok = false;
    // Two hex digits make one byte, in either case; the text form is written in lower case.
    UniParamValueC value = Parsed(UNIPARAM_BINARY, "0A0b", &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(value.GetBinary().Length(), 2u);
    EXPECT_EQ(value.GetBinary().Data()[0], 0x0a);
    EXPECT_EQ(value.GetBinary().Data()[1], 0x0b);
    EXPECT_STREQ(value.GetText().CStr(), "0a0b");

    // An empty text is a valid binary value of length 0, whereas integers and dates refuse it.
    value = Parsed(UNIPARAM_BINARY, "", &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(value.GetBinary().Length(), 0u);
    EXPECT_STREQ(value.GetText().CStr(), "");

    // In turn: an odd number of digits, no hex digits at all, one bad digit in a pair, and a blank
    // between pairs.
    for (const char* bad : {"abc", "zz", "0g", "0A 0B"}) {
        ok = true;
        Parsed(UNIPARAM_BINARY, bad, &ok);
        EXPECT_FALSE(ok) << bad;
    }
}

TEST(UniParamValueC, StringsAndKindNone) {
    bool ok = false;
    UniParamValueC value = Parsed(UNIPARAM_STRING, "any text, 'quoted'", &ok);
    EXPECT_TRUE(ok);
    EXPECT_STREQ(value.GetText().CStr(), "any text, 'quoted'");
    Parsed(UNIPARAM_STRING, nullptr, &ok);
    EXPECT_TRUE(ok);

    // The usable kinds are 0 to 3, so 4 and -1 lie just outside them. Such a value must still be
    // readable: no payload and an empty text, even though a text was given.
    for (int kind : {static_cast<int>(UNIPARAM_NONE), 4, -1}) {
        ok = true;
        UniParamValueC none = Parsed(kind, "1", &ok);
        EXPECT_FALSE(ok) << kind;
        EXPECT_EQ(none.GetPayload(), nullptr);
        EXPECT_STREQ(none.GetText().CStr(), "");
    }
    UniParamValueC empty;
    EXPECT_EQ(empty.GetKind(), UNIPARAM_NONE);
    EXPECT_STREQ(empty.GetName().CStr(), "");
}

TEST(UniParamValueC, SettersOnlyForTheirKind) {
    bool ok = false;
    UniParamValueC text = Parsed(UNIPARAM_STRING, "abc", &ok);
    // A setter for another kind is ignored without an error and does not convert, so the string
    // stays "abc". GetInt on a string likewise gives 0.
    text.SetInt(5);
    EXPECT_STREQ(text.GetText().CStr(), "abc");
    EXPECT_EQ(text.GetInt(), 0);
    text.SetString("xyz");
    EXPECT_STREQ(text.GetText().CStr(), "xyz");

    UniParamValueC number = Parsed(UNIPARAM_INTEGER, "1", &ok);
    number.SetString("9");
    number.SetBinary(BinaryBufferC("\x01", 1));
    EXPECT_EQ(number.GetInt(), 1);
    number.SetInt(-7);
    EXPECT_STREQ(number.GetText().CStr(), "-7");
    // The getters of other kinds give neutral values, a time of 0 and an empty buffer, not the
    // integer's bytes.
    EXPECT_EQ(number.GetDateTime().GetTime(), 0);
    EXPECT_EQ(number.GetBinary().Length(), 0u);
}

TEST(UniParamValueC, PayloadConstructionCopyAndParse) {
    int32_t five = 5;
    bool ok = false;
    // A payload takes precedence over the text: "ignored" would not parse as an integer, yet ok is
    // true.
    UniParamValueC number("n", UNIPARAM_INTEGER, "ignored", &five, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(number.GetInt(), 5);
    // For an integer, the payload pointer leads to an int32_t, so callers have to cast according
    // to the kind.
    EXPECT_EQ(*static_cast<const int32_t*>(number.GetPayload()), 5);

    number.MarkDeleted();
    UniParamValueC copy(number);
    // The deletion mark belongs to one object and is not copied.
    EXPECT_FALSE(copy.IsDeleted());
    EXPECT_STREQ(copy.GetName().CStr(), "n");
    UniParamValueC assigned;
    // The target is marked as well, so the assignment must clear its own mark and not just skip
    // the source's.
    assigned.MarkDeleted();
    assigned = number;
    EXPECT_FALSE(assigned.IsDeleted());
    EXPECT_EQ(assigned.GetKind(), UNIPARAM_INTEGER);

    // Parse goes by the kind the value already has, so the text is read as an integer: 0x10 is 16.
    EXPECT_TRUE(copy.Parse("0x10"));
    EXPECT_EQ(copy.GetInt(), 16);
    EXPECT_FALSE(copy.Parse("x"));
    EXPECT_EQ(number.GetInt(), 5);  // copies do not share their payload
}

// One value refilled row after row must read as a value made afresh from
// each row, whatever kind the row before it had.
TEST(UniParamValueC, RefillReadsAsAFreshValue) {
    struct Case {
        const char* name;
        int kind;
        const char* text;
    };
    // The order is deliberate: a long name and text come before short ones, an empty text before a
    // date, and a failing integer before a binary value. Leftovers of the previous row would show
    // in the next comparison.
    const Case rows[] = {
        {"LongerName", UNIPARAM_STRING, "a text longer than the next one"},
        {"s", UNIPARAM_STRING, "short"},
        {"n", UNIPARAM_INTEGER, "007"},
        {"t", UNIPARAM_STRING, ""},
        {"d", UNIPARAM_DATETIME, "2024-01-07 02:00.00"},
        {"bad", UNIPARAM_INTEGER, "12x"},
        {"b", UNIPARAM_BINARY, "0A0b"},
        {"after", UNIPARAM_STRING, "it's"},
        {"none", UNIPARAM_NONE, "x"},
    };
    // The ok flag may be left out. The value starts with content and a deletion mark, so even the
    // first refill has something to clear.
    UniParamValueC refilled("old", UNIPARAM_STRING, "kept before", nullptr);
    refilled.MarkDeleted();
    for (const Case& row : rows) {
        bool freshOk = false;
        const UniParamValueC fresh(row.name, row.kind, row.text, nullptr, &freshOk);
        // The fresh value serves as the reference, so a text that fails, such as "12x", must leave
        // the same kind and text in both.
        EXPECT_EQ(refilled.Refill(row.name, row.kind, row.text), freshOk) << row.name;
        EXPECT_EQ(refilled.GetKind(), fresh.GetKind()) << row.name;
        EXPECT_STREQ(refilled.GetName().CStr(), row.name);
        EXPECT_STREQ(refilled.GetText().CStr(), fresh.GetText().CStr()) << row.name;
        EXPECT_FALSE(refilled.IsDeleted()) << row.name;
    }
}

// A range gives back the values it was made from, however it is kept;
// a copy of the definition gives the same.
TEST(UniParamC, RangeEndsComeBackAsGiven) {
    struct Case {
        const char* label;
        UniParamValueC minimum;
        UniParamValueC maximum;
        // The kinds show as 0 for integers, 2 for dates and 255 for no value. An absent end has an
        // empty name and text, which leaves just "255" and the two blanks between the fields.
        const char* expected;  // "kind name text" of each end
    };
    const Case cases[] = {
        {"numbers", UniParamValueC("p", UNIPARAM_INTEGER, "-5", nullptr),
         UniParamValueC("p", UNIPARAM_INTEGER, "0x10", nullptr), "0 p -5 | 0 p 16"},
        {"other name", UniParamValueC("q", UNIPARAM_INTEGER, "1", nullptr),
         UniParamValueC("p", UNIPARAM_INTEGER, "2", nullptr), "0 q 1 | 0 p 2"},
        {"times", UniParamValueC("p", UNIPARAM_DATETIME, "2020-01-01 00:00.00", nullptr),
         UniParamValueC("p", UNIPARAM_DATETIME, "2030-12-31 23:59.59", nullptr),
         "2 p 2020-01-01 00:00.00 | 2 p 2030-12-31 23:59.59"},
        {"one end", UniParamValueC("p", UNIPARAM_INTEGER, "3", nullptr), UniParamValueC(), "0 p 3 | 255  "},
        {"none", UniParamValueC(), UniParamValueC(), "255   | 255  "},
    };
    const auto describe = [](const UniParamC& param) {
        std::string text;
        for (const UniParamValueC& end : {param.GetMinValue(), param.GetMaxValue()}) {
            if (!text.empty()) text += " | ";
            text += std::to_string(end.GetKind()) + " " + end.GetName().CStr() + " " + end.GetText().CStr();
        }
        return text;
    };
    for (const Case& c : cases) {
        // The definition's kind is integer in all cases, even the one with dates, and its name is
        // "p" even where an end is named "q". The ends keep their own kind and name.
        const UniParamC param("p", "g", UNIPARAM_INTEGER, "", "", 0, c.minimum, c.maximum, 0, nullptr);
        EXPECT_EQ(describe(param), c.expected) << c.label;
        const UniParamC copy(param);
        EXPECT_EQ(describe(copy), c.expected) << c.label;
    }
}

TEST(UniParamC, DisplayNameFallsBackAndEnumsAreCopied) {
    UniParamEnumC* entries = new UniParamEnumC[2];
    bool ok = false;
    entries[0] = UniParamEnumC("one", UniParamValueC("p", UNIPARAM_INTEGER, "1", nullptr, &ok));
    entries[1] = UniParamEnumC("five", UniParamValueC("p", UNIPARAM_INTEGER, "5", nullptr, &ok));
    UniParamC param("p", "g", UNIPARAM_INTEGER, "", "d", UNIPARAM_IS_HIDDEN, UniParamValueC(), UniParamValueC(),
                    2, entries);
    // The caller keeps ownership of the array. It is freed before the reads below, so the
    // definition must hold copies of the entries.
    delete[] entries;
    EXPECT_STREQ(param.GetDisplayName(), "p");
    EXPECT_EQ(param.GetAttributes(), static_cast<uint32_t>(UNIPARAM_IS_HIDDEN));
    const UniParamEnumC* copied = nullptr;
    // GetEnums returns the count and points the argument at the definition's own entries; with no
    // entries it gives 0 and nullptr.
    ASSERT_EQ(param.GetEnums(&copied), 2);
    EXPECT_STREQ(copied[1].name.CStr(), "five");
    EXPECT_EQ(copied[1].value.GetInt(), 5);

    UniParamC named("p", "g", UNIPARAM_STRING, "Shown", "", 0, UniParamValueC(), UniParamValueC(), 0, nullptr);
    EXPECT_STREQ(named.GetDisplayName(), "Shown");
    const UniParamEnumC* none = nullptr;
    EXPECT_EQ(named.GetEnums(&none), 0);
    EXPECT_EQ(none, nullptr);
}

// The four texts, whatever they hold, come back as given from the
// definition and from every copy, which keeps its own after the original goes.
TEST(UniParamC, TextsComeBackAsGivenAndCopiesKeepTheirOwn) {
    const std::string longText(5000, 'l');
    struct Case {
        const char* code;
        const char* group;
        std::string display;
        std::string description;
        // The last case points into longText, which therefore has to outlive the table.
        const char* shown;
    };
    // An empty display name falls back to the code name. The bytes in the third case are not valid
    // UTF-8 and must pass through unchanged.
    const Case cases[] = {
        {"Port", "network", "Listen port", "TCP port", "Listen port"},
        {"p", "", "", "", "p"},
        {"\xC3\xA4\xFF", "g\x01", "\xFF\xFE", longText, "\xFF\xFE"},
        {"x", "g", longText, "", longText.c_str()},
    };
    const auto texts = [](const UniParamC& param) {
        return std::string(param.GetCodeName()) + "|" + param.GetGroupCodeName() + "|" + param.GetDisplayName() + "|" +
               param.GetDescription();
    };
    for (const Case& c : cases) {
        const std::string expected = std::string(c.code) + "|" + c.group + "|" + c.shown + "|" + c.description;
        auto original = std::make_unique<UniParamC>(c.code, c.group, UNIPARAM_STRING, c.display, c.description, 0,
                                                    UniParamValueC(), UniParamValueC(), 0, nullptr);
        EXPECT_EQ(texts(*original), expected);
        const UniParamC copy(*original);
        UniParamC assigned;
        // A default definition has four empty texts, of which only the three separators remain.
        EXPECT_EQ(texts(assigned), "|||");
        assigned = *original;
        // Different addresses prove that the copy has its own buffer; equal contents alone would
        // not.
        EXPECT_NE(copy.GetCodeName(), original->GetCodeName());
        UniParamC moved(std::move(*original));
        // The original goes before the comparisons, so a copy, assigned or moved object that still
        // pointed into it would be caught.
        original.reset();
        EXPECT_EQ(texts(copy), expected);
        EXPECT_EQ(texts(assigned), expected);
        EXPECT_EQ(texts(moved), expected);
    }
}

TEST(UniParamRowC, NullTextsAreEmptyAndLongTextsAreWhole) {
    std::string longText(3000, 'x');
    // The arguments are id, type, code name, display name, description and group. The constructor
    // is given no hidden flag, so isHidden must start at 0.
    UniParamRowC row(7, 1, longText.c_str(), nullptr, longText.c_str(), "grp");
    EXPECT_EQ(row.codeName, longText);
    EXPECT_EQ(row.displayName, "");
    EXPECT_EQ(row.description, longText);
    EXPECT_EQ(row.groupCodeName, "grp");
    EXPECT_EQ(row.id, 7);
    EXPECT_EQ(row.typeId, 1);
    EXPECT_EQ(row.isHidden, 0);
}

TEST(UniParamsError, Names) {
    EXPECT_STREQ(UniParamsErrorName(UERR_NONE), "UERR_NONE");
    EXPECT_STREQ(UniParamsErrorName(UERR_DB_OPEN_ERROR), "UERR_DB_OPEN_ERROR");
    EXPECT_STREQ(UniParamsErrorName(UERR_PARAM_DOES_NOT_EXIST), "UERR_PARAM_DOES_NOT_EXIST");
    EXPECT_STREQ(UniParamsErrorName(UERR_CRYPT_ERROR), "UERR_CRYPT_ERROR");
    // Numbers without a name, negative ones included, give a fixed text and never a null pointer.
    EXPECT_STREQ(UniParamsErrorName(14), "UERR_UNKNOWN");
    EXPECT_STREQ(UniParamsErrorName(-1), "UERR_UNKNOWN");
}
