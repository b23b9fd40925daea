/*
 * Runs regular expressions through the POSIX interface of PCRE2. Init compiles a pattern in place
 * of the earlier one, Matches answers yes or no, and Execute also cuts the text of each group out
 * of the subject. Execute works in the object's own match table and error buffer, so one object
 * cannot serve two Execute calls at the same time.
 */
#include "foundation/YRegex.h"

#include <pcre2posix.h>

#include <new>

struct YRegex::Compiled {
    regex_t re;
    regmatch_t match[kMaxGroups];
};

namespace {

// Compile flags by meaning; matching-time options and NOSUB are left out.
int CompileFlags(int flags) {
    static const struct { int ours; int library; } kMap[] = {
        {YREG_ICASE, REG_ICASE},       {YREG_NEWLINE, REG_NEWLINE}, {YREG_DOTALL, REG_DOTALL},
        {YREG_UTF8, REG_UTF},          {YREG_UNGREEDY, REG_UNGREEDY}, {YREG_UCP, REG_UCP},
    };
    int library = 0;
    for (const auto& m : kMap) {
        if (flags & m.ours) library |= m.library;
    }
    return library;
}

}  // namespace

YRegex::~YRegex() { FreeCompiled(); }

void YRegex::FreeCompiled() {
    if (compiled_ == nullptr) return;
    regfree(&compiled_->re);
    delete compiled_;
    compiled_ = nullptr;
}

RegexResultC YRegex::Init(const StringC& pattern, int flags) {
    emptyGroup_ = "";
    FreeCompiled();
    // Cleared before anything can fail; otherwise MatchesAnyText would still answer for the old
    // pattern after a failed Init.
    anyText_ = false;
    auto* compiled = new (std::nothrow) Compiled();
    if (compiled == nullptr) return RegexResultC(yr_InternalError, "YRegex::Init");
    int rc = regcomp(&compiled->re, pattern.CStr(), CompileFlags(flags));
    if (rc != 0) {
        // Must come before the delete, because regerror is handed the regex_t inside compiled.
        regerror(rc, &compiled->re, error_, sizeof error_);
        delete compiled;  // nothing to regfree after a failed compile
        return RegexResultC(yr_CompilationError, "YRegex::Init", error_);
    }
    compiled_ = compiled;
    // Text that is not valid UTF-8 fails a UTF-8 pattern, whatever it is.
    anyText_ = (pattern.Length() == 0 || pattern == ".*") && !(flags & YREG_UTF8);
    return RegexResultC(yr_Success);
}

bool YRegex::Matches(const StringC& text) {
    if (compiled_ == nullptr) return false;
    return anyText_ || regexec(&compiled_->re, text.CStr(), 0, nullptr, 0) == 0;
}

RegexResultC YRegex::Execute(const StringC& text, PagedArrayC<StringC>& groups) {
    if (compiled_ == nullptr) return RegexResultC(yr_NotInitialized, "YRegex::Execute");
    int rc = regexec(&compiled_->re, text.CStr(), kMaxGroups, compiled_->match, 0);
    if (rc != 0) {
        regerror(rc, &compiled_->re, error_, sizeof error_);
        return RegexResultC(yr_DoesNotMatch, "YRegex::Execute", error_);
    }
    // Old elements go only once the match has succeeded, which is what leaves groups untouched
    // without one.
    for (int i = groups.PrevUsed(-1); i >= 0; i = groups.PrevUsed(-1)) groups.Remove(i);
    // Groups above the last one that took part are dropped, while gaps below it stay: (a)|(b) on
    // "b" gives highest 2, with group 1 unmatched.
    int highest = kMaxGroups - 1;
    while (highest > 0 && compiled_->match[highest].rm_so == -1) --highest;
    for (int i = 0; i <= highest; ++i) {
        StringC* group = groups.At(i, true);
        if (group == nullptr) return RegexResultC(yr_InternalError, "YRegex::Execute");
        // Offsets count from the start of text and rm_eo lies one past the end: 2 and 5 give
        // Mid(2, 3).
        const regmatch_t& m = compiled_->match[i];
        if (m.rm_so == -1) {
            *group = unmatchedGroup_;
        } else if (m.rm_so == m.rm_eo) {
            *group = emptyGroup_;
        } else {
            *group = text.Mid(m.rm_so, m.rm_eo - m.rm_so);
        }
    }
    return RegexResultC(yr_Success);
}
