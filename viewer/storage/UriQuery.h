#pragma once

#include <functional>

#include "foundation/StringC.h"

// The query items of a URI text, read in place: the part after the first '?'
// up to a '#', items split at '&', the key before an item's first '='. Values
// stay as they are written (percent-encoded or not).
class UriQuery {
public:
    // Gets a value, gives its replacement; false stops with a failure.
    using Change = std::function<bool(const StringC& value, StringC& replacement)>;

    // The text with the value of every item named key changed; items without
    // '=' have no value and stay. False when a change failed.
    static bool replaceValues(const StringC& uri, const char* key, const Change& change, StringC& out);
};
