#pragma once

#include "foundation/PagedArrayC.h"
#include "foundation/RegexResultC.h"
#include "foundation/StringC.h"

// Flags of YRegex::Init, valued as the POSIX interface of the regex library
// defines them. Only those that shape the compiled pattern take effect.
constexpr int YREG_ICASE = 0x0001;     // caseless
constexpr int YREG_NEWLINE = 0x0002;   // ^ and $ also match at line breaks
constexpr int YREG_NOTBOL = 0x0004;    // a matching-time option: no effect on Init
constexpr int YREG_NOTEOL = 0x0008;    // a matching-time option: no effect on Init
constexpr int YREG_DOTALL = 0x0010;    // . also matches a line break
constexpr int YREG_NOSUB = 0x0020;     // no effect: capture groups are always reported
constexpr int YREG_UTF8 = 0x0040;      // pattern and texts are UTF-8
constexpr int YREG_UNGREEDY = 0x0200;  // quantifiers are lazy unless followed by ?
constexpr int YREG_UCP = 0x0400;       // \d, \w and the like use Unicode properties

// One compiled regular expression; a match hands back the text of every capture group.
class YRegex {
public:
    static constexpr int kMaxGroups = 16;

    YRegex() = default;
    ~YRegex();
    YRegex(const YRegex&) = delete;
    YRegex& operator=(const YRegex&) = delete;

    // Compiles pattern (a null string compiles ""); after a failure Execute
    // reports yr_NotInitialized until a later Init succeeds.
    RegexResultC Init(const StringC& pattern, int flags);
    // On a match groups holds elements 0 .. highest group that took part:
    // the group's text, "" for an empty match, the null string for a group
    // that took no part. Without a match the array is left as it was.
    RegexResultC Execute(const StringC& text, PagedArrayC<StringC>& groups);
    // Whether Execute would match, without working the groups out; false
    // before a successful Init. A pattern that matches any text is not run.
    bool Matches(const StringC& text);
    // Whether the pattern matches every text, so that a caller need not ask.
    bool MatchesAnyText() const { return anyText_; }

private:
    struct Compiled;

    void FreeCompiled();

    Compiled* compiled_ = nullptr;
    bool anyText_ = false;  // "" or ".*", which match at the start of every text
    StringC emptyGroup_;
    StringC unmatchedGroup_;
    char error_[128] = {};
};
