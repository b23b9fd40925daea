#include "ExpandEnvironment.h"

#include <cstdlib>

#include "foundation/YRegex.h"

namespace {

// Group 1: the text before the first reference (no '%' but in "%%" pairs);
// group 3: the variable's name; group 4: the rest.
const char kReference[] = "(?s)^((%%|[^%])*)%([^%]+)%(.*)";
constexpr int kFlags = YREG_NOSUB | YREG_NOTEOL;

StringC Group(PagedArrayC<StringC>& groups, int n) {
    StringC* group = groups.At(n);
    return group != nullptr ? *group : StringC();
}

}  // namespace

StringC ExpandEnvironment(const StringC& text) {
    YRegex reference;
    if (reference.Init(StringC(kReference), kFlags).Code() != yr_Success) return text;
    StringC result("");
    StringC rest = text;
    PagedArrayC<StringC> groups;
    while (rest.Length() > 0) {
        if (reference.Execute(rest, groups).Code() != yr_Success) {
            result += rest;
            break;
        }
        const StringC name = Group(groups, 3);
        const char* value = getenv(name.CStr());
        result += Group(groups, 1);
        result += value != nullptr ? StringC(value) : name;
        rest = Group(groups, 4);
    }
    return result.Replace("%%", "%", true);
}
