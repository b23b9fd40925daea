#include "ExpandEnvironment.h"

#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Where a reference may start: the first '%' at or after at that is not one
// of a "%%" pair counted from at; the text's end when there is none.
size_t LonePercent(std::string_view text, size_t at) {
    while (at < text.size()) {
        if (text[at] != '%') {
            ++at;
        } else if (at + 1 < text.size() && text[at + 1] == '%') {
            at += 2;
        } else {
            return at;
        }
    }
    return at;
}

// Every "%%" becomes one '%', scanning left to right.
std::string CollapsePairs(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        result += text[i];
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
    }
    return result;
}

}  // namespace

// One pass: a reference is a lone '%', a name without '%', and the next '%';
// the "%%" pairs of the whole result, values included, are collapsed last.
StringC ExpandEnvironment(const StringC& text) {
    const std::string_view in(text.CStr(), static_cast<size_t>(text.Length()));
    std::string result;
    result.reserve(in.size());
    size_t at = 0;
    while (at < in.size()) {
        const size_t open = LonePercent(in, at);
        const size_t close = open + 1 < in.size() ? in.find('%', open + 1) : std::string_view::npos;
        if (close == std::string_view::npos) {
            result.append(in.substr(at));
            break;
        }
        const std::string name(in.substr(open + 1, close - open - 1));
        const char* value = getenv(name.c_str());
        result.append(in.substr(at, open - at));
        result.append(value != nullptr ? value : name.c_str());
        at = close + 1;
    }
    return StringC(CollapsePairs(result).c_str());
}
