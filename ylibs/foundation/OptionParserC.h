#pragma once

#include "foundation/LinkedListC.h"
#include "foundation/StringC.h"

// Results of OptionParserC::ParseArgs.
enum OptionParseResult {
    OPTION_OK = 0,
    OPTION_POSITIONAL = 1,      // a word that is not an option (from derived OnPositional)
    OPTION_NOT_INTEGER = 2,
    OPTION_NO_ARGUMENTS = 3,
    OPTION_UNKNOWN = 4,
    OPTION_HANDLER_ERROR = 5,
    OPTION_VALUE_TOO_LONG = 6,  // a value longer than kOptionTextMax is refused, never cut
};

// Kinds of option records.
enum OptionKind {
    OPTION_FLAG_SET = 0,
    OPTION_TEXT = 2,
    OPTION_INT_HANDLER = 5,
    OPTION_TEXT_HANDLER = 6,
    OPTION_FLAG_CLEAR = 8,
};

constexpr int kOptionTextMax = 255;

// Option values: blanks, then an optional sign and decimal digits, or "0x" and hex digits.
bool IsInteger(const char* text);
int ParseInteger(const char* text);

class OptionParserC;
using IntOptionHandler = int (OptionParserC::*)(int value, int itemIndex);
using TextOptionHandler = int (OptionParserC::*)(const char* value, int itemIndex);

// Reads an argument vector against options registered under long and generated short names.
class OptionParserC {
public:
    OptionParserC(int argc, char** argv);
    virtual ~OptionParserC();

    OptionParserC(const OptionParserC&) = delete;
    OptionParserC& operator=(const OptionParserC&) = delete;

    virtual int OnPositional(const char* word, int itemIndex);
    virtual void Stop();

    // Each returns the display form of the names, e.g. " --help -h".
    StringC AddFlagOption(int* dest, int deflt, const char* name);
    StringC AddStringOption(char* dest256, const char* name);
    StringC AddIntHandlerOption(IntOptionHandler handler, const char* name);
    StringC AddTextHandlerOption(TextOptionHandler handler, const char* name);

    int ParseArgs();
    // Index of the argument word at which parsing ended.
    int ArgIndex() const { return argIndex_; }
    // Name of the option of the last item taken, without dashes ("" before any).
    const char* LastOptionName() const { return lastOption_.CStr(); }
    const LinkedListC<StringC>& Positionals() const { return positionals_; }

private:
    struct Record {
        char name[kOptionTextMax + 1];
        int kind;
        void* destination;
        IntOptionHandler intHandler;
        TextOptionHandler textHandler;
        StringC option;
    };

    StringC Register(const char* name, int kind, void* destination, IntOptionHandler intHandler,
                     TextOptionHandler textHandler);
    bool AddRecord(const char* recordName, const char* option, int kind, void* destination,
                   IntOptionHandler intHandler, TextOptionHandler textHandler);
    StringC MakeNames(const char* name);
    const Record* FindOption(const char* text) const;
    int ParseWord();
    int TakeValue(const Record* record, const char* value);

    LinkedListC<StringC> shortNames_;
    LinkedListC<Record*> records_;
    int argc_;
    char** argv_;
    int charIndex_ = 0;
    int itemCounter_ = 0;
    bool stopped_ = false;
    int argIndex_ = 0;
    StringC lastOption_;
    LinkedListC<StringC> positionals_;
};
