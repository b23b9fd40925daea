/*
 * Checks a parser that turns the words of argv into flags, texts, integers and handler calls.
 * Registering an option also gives it a short name, the shortest prefix of its name that no
 * earlier option took, so the order of registration matters. TestParser registers one set of
 * options in its constructor, and Parsed builds the arguments, the parser and the result in one
 * step. Parsing runs from word 1 until the words end, Stop is called or an error occurs, and
 * ArgIndex then tells how far it came.
 */
#include "foundation/OptionParserC.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Owns an argument vector; argv[0] is the program name.
struct Args {
    explicit Args(std::vector<std::string> words) : storage(std::move(words)) {
        storage.insert(storage.begin(), "prog");
        // The pointers are taken only after the insert, which moves the strings and would leave
        // earlier pointers invalid. The closing null is not counted by argc, as in main.
        for (auto& word : storage) pointers.push_back(word.data());
        pointers.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(storage.size()); }
    char** argv() { return pointers.data(); }
    std::vector<std::string> storage;
    // These point into storage, so they hold only while storage is unchanged, and a copied Args
    // would still point at the strings of its source.
    std::vector<char*> pointers;
};

class TestParser : public OptionParserC {
public:
    explicit TestParser(Args& args) : OptionParserC(args.argc(), args.argv()) {
        // verbose comes before version and so gets -v, which leaves -ve for version.
        verboseName = AddFlagOption(&verbose, 0, "verbose");
        versionName = AddFlagOption(&version, 0, "version");
        AddFlagOption(&color, 1, "color");
        nameName = AddStringOption(name, "name");
        AddIntHandlerOption(static_cast<IntOptionHandler>(&TestParser::OnLevel), "level");
        AddTextHandlerOption(static_cast<TextOptionHandler>(&TestParser::OnTag), "tag");
    }
    int OnPositional(const char* word, int itemIndex) override {
        positional.push_back(std::string(word) + "@" + std::to_string(itemIndex));
        // A non-zero positionalResult is returned at once, without the base class seeing the word.
        return positionalResult != 0 ? positionalResult : OptionParserC::OnPositional(word, itemIndex);
    }
    int OnLevel(int value, int) {
        level = value;
        return 0;
    }
    int OnTag(const char* value, int itemIndex) {
        tags.push_back(std::string(value) + "@" + std::to_string(itemIndex));
        // The values "stop" and "bad" let a test end the parsing from inside a handler, the first
        // without an error and the second with one.
        if (std::string(value) == "stop") Stop();
        return std::string(value) == "bad" ? OPTION_HANDLER_ERROR : OPTION_OK;
    }

    // The -1 differs from both flag values, so a test can tell a flag set to its default from one
    // left alone. level has no default and stays -1 until OnLevel runs.
    int verbose = -1, version = -1, color = -1, level = -1, positionalResult = 0;
    char name[kOptionTextMax + 1] = "default";
    StringC verboseName, versionName, nameName;
    std::vector<std::string> positional, tags;
};

struct Parsed {
    explicit Parsed(std::vector<std::string> words) : args(std::move(words)), parser(args) { result = parser.ParseArgs(); }
    // The order of the members matters: parser is given pointers into args, so args must be built
    // before it and destroyed after it.
    Args args;
    TestParser parser;
    int result;
};

}  // namespace

TEST(OptionParserTest, ShortNamesFollowRegistrationOrder) {
    Args args({});
    OptionParserC parser(args.argc(), args.argv());
    int flag = 0;
    const char* names[] = {"x", "debug", "data", "daa", "dd"};
    // debug takes -d, so data gets -da; daa finds both taken and needs its whole name, and dd gets
    // -dd. The one-letter x shows no separate short name.
    const char* displays[] = {" --x", " --debug -d", " --data -da", " --daa -daa", " --dd -dd"};
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(parser.AddFlagOption(&flag, 0, names[i]).CStr(), displays[i]);
}

TEST(OptionParserTest, LongestRegisteredPrefixWins) {
    // Both -v and -ve begin this word. The longer one has to win, or verbose would be set instead
    // of version.
    Parsed run({"-ve"});
    EXPECT_STREQ(run.parser.verboseName.CStr(), " --verbose -v");
    EXPECT_STREQ(run.parser.versionName.CStr(), " --version -ve");
    EXPECT_EQ(run.result, OPTION_OK);
    EXPECT_EQ(run.parser.version, 1);
    EXPECT_EQ(run.parser.verbose, 0);

    Parsed full({"--verbose"});
    EXPECT_EQ(full.parser.verbose, 1);
    EXPECT_EQ(full.parser.version, 0);

    // A long name cannot be shortened freely: --verb is no registered name, so parsing ends at
    // word 2.
    Parsed abbreviated({"--verbose", "--verb", "-v"});
    EXPECT_EQ(abbreviated.result, OPTION_UNKNOWN);
    EXPECT_EQ(abbreviated.parser.ArgIndex(), 2);
}

TEST(OptionParserTest, FlagsAndTextValues) {
    Parsed run({"--color", "-v", "--verbose", "--name", "first", "-nsecond", " -c"});
    EXPECT_EQ(run.result, OPTION_OK);
    EXPECT_EQ(run.parser.color, 0);  // registered with default 1: the option clears it
    EXPECT_EQ(run.parser.verbose, 1);
    EXPECT_STREQ(run.parser.name, "second");
    EXPECT_EQ(run.parser.ArgIndex(), run.args.argc());
}

TEST(OptionParserTest, IntegerValues) {
    struct Case {
        std::vector<std::string> words;
        int result;
        int level;
    };
    // A value may stand in the next word or directly behind the name, but "=" is no separator:
    // "--level=5" leaves "=5", which is no integer. With no value at all the handler is not called
    // and the result is still OPTION_OK.
    const Case cases[] = {
        {{"--level", "5"}, OPTION_OK, 5},       {{"--level5"}, OPTION_OK, 5},
        {{"-l5"}, OPTION_OK, 5},                {{"--level=5"}, OPTION_NOT_INTEGER, -1},
        {{"--level", "0x1f"}, OPTION_OK, 31},   {{"--level", "1a"}, OPTION_NOT_INTEGER, -1},
        {{"--level", " -7"}, OPTION_OK, -7},    {{"--level"}, OPTION_OK, -1},
    };
    for (const auto& c : cases) {
        Parsed run(c.words);
        EXPECT_EQ(run.result, c.result) << c.words[0];
        EXPECT_EQ(run.parser.level, c.level) << c.words[0];
    }
}

TEST(OptionParserTest, IsIntegerAcceptsOnlyWhatParseIntegerReads) {
    struct Case {
        const char* text;
        bool accepted;
        int value;
    };
    // Hexadecimal texts may fill all 32 bits, so 0xffffffff reads as -1, while 0x100000000 needs a
    // 33rd. Decimal ones must fit a signed int: 2147483648 is one too many. The value in a refused
    // row is not checked.
    const Case cases[] = {
        {"12", true, 12},           {"  12", true, 12},        {"-3", true, -3},
        {"+4", true, 4},            {"0x1f", true, 31},        {"0X1F", true, 31},
        {"0xffffffff", true, -1},   {"-2147483648", true, INT32_MIN},
        {"", false, 0},             {"   ", false, 0},         {"+", false, 0},
        {"-", false, 0},            {"0x", false, 0},          {"5x10", false, 0},
        {"x5", false, 0},           {"-0x5", false, 0},        {"1a", false, 0},
        {"12 ", false, 0},          {"2147483648", false, 0},  {"0x100000000", false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsInteger(c.text), c.accepted) << '"' << c.text << '"';
        if (c.accepted) {
            EXPECT_EQ(ParseInteger(c.text), c.value) << c.text;
        }
    }
    EXPECT_FALSE(IsInteger(nullptr));
}

TEST(OptionParserTest, PositionalWords) {
    Parsed run({"one", "-vz", "--tag", "t", "two three"});
    EXPECT_EQ(run.result, OPTION_OK);
    EXPECT_EQ(run.parser.verbose, 1);
    // -v takes no value, so -vz sets verbose and is then also handed on whole as a positional
    // word, with the index already at 3 although it is word 2. A tag is reported with the index of
    // its value, not of its option.
    EXPECT_EQ(run.parser.positional, (std::vector<std::string>{"one@1", "-vz@3", "two three@5"}));
    EXPECT_EQ(run.parser.tags, (std::vector<std::string>{"t@4"}));
    EXPECT_EQ(run.parser.Positionals().Count(), 3);

    Args args({"-v", "word", "--version"});
    TestParser refusing(args);
    refusing.positionalResult = OPTION_POSITIONAL;
    EXPECT_EQ(refusing.ParseArgs(), OPTION_POSITIONAL);
    EXPECT_EQ(refusing.ArgIndex(), 2);
    // The refused word ends the parsing, so --version behind it is not read and keeps its default.
    EXPECT_EQ(refusing.version, 0);
}

TEST(OptionParserTest, ErrorsEndParsing) {
    struct Case {
        std::vector<std::string> words;
        int result;
        int argIndex;
    };
    // argIndex names the offending word, which is the value when that stands in a word of its own:
    // "bad" is word 2.
    const Case cases[] = {
        {{"-v", "- v"}, OPTION_UNKNOWN, 2},
        {{"-"}, OPTION_UNKNOWN, 1},
        {{"--nope", "-v"}, OPTION_UNKNOWN, 1},
        {{"--tag", "bad", "-v"}, OPTION_HANDLER_ERROR, 2},
        {{"--level", "x"}, OPTION_NOT_INTEGER, 2},
    };
    for (const auto& c : cases) {
        Parsed run(c.words);
        EXPECT_EQ(run.result, c.result) << c.words[0];
        EXPECT_EQ(run.parser.ArgIndex(), c.argIndex) << c.words[0];
        // Options before the error keep their effect and those after it are not reached, so
        // verbose is set only where -v comes first.
        EXPECT_EQ(run.parser.verbose, c.words[0] == "-v" ? 1 : 0) << c.words[0];
    }

    Args none({});
    EXPECT_EQ(OptionParserC(none.argc(), none.argv()).ParseArgs(), OPTION_NO_ARGUMENTS);
    EXPECT_EQ(OptionParserC(3, nullptr).ParseArgs(), OPTION_NO_ARGUMENTS);
}

TEST(OptionParserTest, StopEndsBeforeTheNextWord) {
    Parsed run({"--tag", "stop", "-v"});
    EXPECT_EQ(run.result, OPTION_OK);
    EXPECT_EQ(run.parser.verbose, 0);
    // Stop takes effect while its own value, word 2, is current, so the index stays there and -v
    // is not read.
    EXPECT_EQ(run.parser.ArgIndex(), 2);
}

TEST(OptionParserTest, OverlongValuesAreRefusedNotCut) {
    const std::string longest(kOptionTextMax, 'a');
    // The longest value fills name exactly, as the array has one more place for the terminating
    // zero.
    Parsed fits({"--name", longest});
    EXPECT_EQ(fits.result, OPTION_OK);
    EXPECT_EQ(std::string(fits.parser.name), longest);

    // One character too many, given as the next word, attached to a short name, and to an option
    // with a handler.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--name", longest + "b"}, {"-n" + longest + "b"}, {"--tag", longest + "b"}}) {
        Parsed run(words);
        EXPECT_EQ(run.result, OPTION_VALUE_TOO_LONG);
        // The old text must still be whole: the length is checked before anything is written.
        EXPECT_STREQ(run.parser.name, "default");
        EXPECT_TRUE(run.parser.tags.empty());
        // The case of a single word is the attached -n form, which also belongs to name.
        EXPECT_STREQ(run.parser.LastOptionName(), words.size() == 1 || words[0] == "--name" ? "name" : "tag");
    }
}
