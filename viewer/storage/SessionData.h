#pragma once

#include "foundation/PagedArrayC.h"
#include "foundation/StringC.h"

// A named set of log sources. Lists are walked from the lowest used index up
// and appended after the highest.
class SessionData {
public:
    SessionData() = default;
    SessionData(const SessionData& other);
    SessionData& operator=(const SessionData& other);

    static void append(PagedArrayC<StringC>& list, const StringC& text);

    StringC name;
    PagedArrayC<StringC> fileSources;      // Tavo log-file paths
    PagedArrayC<StringC> eventLogSources;  // "localhost"
    PagedArrayC<StringC> odbcSources;      // "odbc://DSN?user=..&pass=.."
};
