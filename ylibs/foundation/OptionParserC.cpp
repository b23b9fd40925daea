/*
 * Parses a command line against registered options, each stored under a long name and, where one
 * is free, a short one. ParseArgs walks the words and ParseWord splits a word into items;
 * FindOption picks the record, and TakeValue stores the value or hands it to a member function of
 * the parser. Options must be registered before ParseArgs runs. A result other than OPTION_OK, or
 * a call to Stop(), ends the walk with argIndex_ left on the word reached.
 */
#include "foundation/OptionParserC.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

const char* SkipBlanks(const char* text) {
    while (*text == ' ') ++text;
    return text;
}

bool IsHexForm(const char* text) { return text[0] == '0' && (text[1] == 'x' || text[1] == 'X'); }

template <typename IsDigit>
bool AllDigits(const char* text, IsDigit isDigit) {
    // Refuses a bare "0x" or a lone sign, which leave no digits to check.
    if (*text == '\0') return false;
    for (; *text != '\0'; ++text) {
        // The cast matters where char is signed: the ctype functions are undefined for negative
        // values other than EOF.
        if (!isDigit(static_cast<unsigned char>(*text))) return false;
    }
    return true;
}

// Value of an integer text that IsInteger accepts, as long long (hex as unsigned 32 bits).
bool ReadInteger(const char* text, long long* value) {
    if (text == nullptr) return false;
    text = SkipBlanks(text);
    // The strto functions set errno on overflow but do not clear it, so an old error would
    // otherwise look like a new one.
    errno = 0;
    if (IsHexForm(text)) {
        if (!AllDigits(text + 2, [](int c) { return isxdigit(c) != 0; })) return false;
        unsigned long long hex = strtoull(text + 2, nullptr, 16);
        if (errno != 0 || hex > UINT_MAX) return false;
        *value = static_cast<long long>(hex);
        return true;
    }
    const char* digits = (*text == '-' || *text == '+') ? text + 1 : text;
    // Checking the digits first refuses trailing text such as "12a", which strtoll would read as
    // 12. It also refuses "-0x10", since a sign rules out the hex form.
    if (!AllDigits(digits, [](int c) { return isdigit(c) != 0; })) return false;
    long long decimal = strtoll(text, nullptr, 10);
    if (errno != 0 || decimal < INT_MIN || decimal > INT_MAX) return false;
    *value = decimal;
    return true;
}

}  // namespace

bool IsInteger(const char* text) {
    long long value;
    return ReadInteger(text, &value);
}

// Gives 0 for text that is no integer, so callers who must tell the two apart ask IsInteger first.
// Hex keeps its 32 bits: "0xFFFFFFFF" is read as 4294967295 and becomes -1.
int ParseInteger(const char* text) {
    long long value = 0;
    if (!ReadInteger(text, &value)) return 0;
    return static_cast<int>(static_cast<unsigned>(value));
}

OptionParserC::OptionParserC(int argc, char** argv) : argc_(argc), argv_(argv) {}

OptionParserC::~OptionParserC() {
    // The parser owns the records that the list points to. Only the values are deleted here, so
    // reading node->next afterwards is still valid.
    for (auto* node = records_.Newest(); node; node = node->next) delete node->value;
}

int OptionParserC::OnPositional(const char* word, int) {
    positionals_.Add(StringC(word));
    return OPTION_OK;
}

void OptionParserC::Stop() { stopped_ = true; }

// Giving the option turns the default round: a default of 0 becomes 1, and a nonzero one becomes
// 0. The destination must outlive parsing, as the record keeps its address.
StringC OptionParserC::AddFlagOption(int* dest, int deflt, const char* name) {
    *dest = deflt;
    return Register(name, deflt == 0 ? OPTION_FLAG_SET : OPTION_FLAG_CLEAR, dest, nullptr, nullptr);
}

// The buffer needs room for kOptionTextMax + 1 characters, the size passed when the value is
// copied. It is not written here, so the caller sets the default.
StringC OptionParserC::AddStringOption(char* dest256, const char* name) {
    return Register(name, OPTION_TEXT, dest256, nullptr, nullptr);
}

StringC OptionParserC::AddIntHandlerOption(IntOptionHandler handler, const char* name) {
    return Register(name, OPTION_INT_HANDLER, nullptr, handler, nullptr);
}

StringC OptionParserC::AddTextHandlerOption(TextOptionHandler handler, const char* name) {
    return Register(name, OPTION_TEXT_HANDLER, nullptr, nullptr, handler);
}

// The long record "-name" matches "--name"; the short record "s" matches "-s".
StringC OptionParserC::Register(const char* name, int kind, void* destination, IntOptionHandler intHandler,
                                TextOptionHandler textHandler) {
    // Collects the forms that were really added: "verbose" with "v" still free gives " --verbose
    // -v". It stays empty when no record could be made.
    StringC display;
    const StringC longName = StringC("-") + name;
    if (AddRecord(longName.CStr(), name, kind, destination, intHandler, textHandler)) display += " -" + longName;
    const StringC shortName = MakeNames(name);
    if (shortName.Length() > 0 && AddRecord(shortName.CStr(), name, kind, destination, intHandler, textHandler)) {
        display += " -" + shortName;
    }
    return display;
}

bool OptionParserC::AddRecord(const char* recordName, const char* option, int kind, void* destination,
                              IntOptionHandler intHandler, TextOptionHandler textHandler) {
    auto* record = new (std::nothrow) Record{{}, kind, destination, intHandler, textHandler, StringC(option)};
    if (record == nullptr) return false;
    SafeStrcpy(record->name, recordName, sizeof record->name);
    if (!records_.Add(record)) {
        delete record;
        return false;
    }
    return true;
}

// The first free candidate: a prefix of the name, or a prefix plus one later character.
StringC OptionParserC::MakeNames(const char* name) {
    const int length = static_cast<int>(strlen(name));
    // With "s" and "sp" taken, "spin" tries "s", then "sp", then settles on "si". A name of one
    // letter never enters the loop and gets no short form.
    for (int i = 1; i < length; ++i) {
        StringC prefix(name, 0, i);
        if (!shortNames_.Contains(prefix.CStr())) {
            return shortNames_.Add(prefix) ? prefix : StringC();
        }
        for (int j = i; j < length; ++j) {
            StringC candidate = prefix + name[j];
            if (!shortNames_.Contains(candidate.CStr())) {
                return shortNames_.Add(candidate) ? candidate : StringC();
            }
        }
    }
    return StringC();
}

// The record whose name is the longest prefix of text; the newest among equals.
const OptionParserC::Record* OptionParserC::FindOption(const char* text) const {
    const Record* best = nullptr;
    size_t bestLength = 0;
    const size_t textLength = strlen(text);
    for (auto* node = records_.Newest(); node; node = node->next) {
        const size_t length = strlen(node->value->name);
        // Skipping equal lengths keeps the first match, and the walk starts at the newest record.
        // With "s" and "sp" registered, "sp10" matches "sp" and leaves "10" as the value.
        if (length == 0 || length > textLength || length <= bestLength) continue;
        if (strncmp(node->value->name, text, length) == 0) {
            best = node->value;
            bestLength = length;
        }
    }
    return best;
}

int OptionParserC::ParseArgs() {
    positionals_.Clear();
    charIndex_ = 0;
    itemCounter_ = 0;
    stopped_ = false;
    argIndex_ = 0;
    if (argv_ == nullptr || argc_ <= 1 || argv_[1] == nullptr) return OPTION_NO_ARGUMENTS;
    int result = OPTION_OK;
    for (argIndex_ = 1; argIndex_ < argc_ && result == OPTION_OK && !stopped_;) {
        result = ParseWord();
        if (result == OPTION_OK && !stopped_) ++argIndex_;
    }
    // A missing value sets argIndex_ to argc_ and returns OPTION_OK, so the loop steps once more,
    // to argc_ + 1.
    if (argIndex_ > argc_) argIndex_ = argc_;
    return result;
}

// Parses the items of argv[argIndex_]; a value taken from the next word moves argIndex_ onto it.
int OptionParserC::ParseWord() {
    const char* word = argv_[argIndex_];
    for (charIndex_ = 0; word[charIndex_] != '\0' && !stopped_;) {
        if (word[charIndex_] == ' ') {
            ++charIndex_;
            continue;
        }
        if (word[charIndex_] != '-') {
            ++itemCounter_;
            // The handler gets the whole word, leading blanks included, and the rest of the word
            // is not parsed.
            return OnPositional(word, itemCounter_);
        }
        ++charIndex_;
        if (word[charIndex_] == ' ') return OPTION_UNKNOWN;
        const Record* record = FindOption(word + charIndex_);
        if (record == nullptr) return OPTION_UNKNOWN;
        // Options and positionals share this count; a value taken from the next word does not add
        // to it.
        ++itemCounter_;
        lastOption_ = record->option;
        charIndex_ += static_cast<int>(strlen(record->name));
        if (record->kind == OPTION_FLAG_SET || record->kind == OPTION_FLAG_CLEAR) {
            *static_cast<int*>(record->destination) = record->kind == OPTION_FLAG_SET ? 1 : 0;
            // A flag takes no value, so the word may go on with another option: "-v-q" can set two
            // flags.
            continue;
        }
        // Text joined to the name is the value, as in "-n5".
        if (word[charIndex_] != '\0') return TakeValue(record, word + charIndex_);
        if (argIndex_ + 1 >= argc_ || argv_[argIndex_ + 1] == nullptr) {
            argIndex_ = argc_;  // the value is missing: the option has no effect and parsing ends
            return OPTION_OK;
        }
        // The next word is taken even when it starts with '-', so "-n -5" passes -5 instead of
        // looking for an option "5".
        ++argIndex_;
        return TakeValue(record, argv_[argIndex_]);
    }
    return OPTION_OK;
}

int OptionParserC::TakeValue(const Record* record, const char* value) {
    // The limit holds for handler options too, and is checked before anything is stored or called.
    if (strlen(value) > static_cast<size_t>(kOptionTextMax)) return OPTION_VALUE_TOO_LONG;
    switch (record->kind) {
        case OPTION_TEXT:
            SafeStrcpy(static_cast<char*>(record->destination), value, kOptionTextMax + 1);
            return OPTION_OK;
        case OPTION_TEXT_HANDLER:
            return (this->*record->textHandler)(value, itemCounter_);
        case OPTION_INT_HANDLER:
            // Needed because ParseInteger would turn bad text into a plain 0.
            if (!IsInteger(value)) return OPTION_NOT_INTEGER;
            return (this->*record->intHandler)(ParseInteger(value), itemCounter_);
        default:
            return OPTION_OK;
    }
}
