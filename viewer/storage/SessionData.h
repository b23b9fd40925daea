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

    // The same sources at the same places, and the same kept passwords; the
    // names are not compared.
    bool sameSources(const SessionData& other) const;
    bool hasUnreadablePassword() const { return unreadablePasswords.Count() > 0; }
    // Leaves out the ODBC sources whose password could not be read.
    void dropUnreadableSources();

    StringC name;
    PagedArrayC<StringC> fileSources;      // Tavo log-file paths
    PagedArrayC<StringC> eventLogSources;  // "localhost"
    PagedArrayC<StringC> odbcSources;      // "odbc://DSN?user=..&pass=.."
    // The stored, protected password of an ODBC source that could not be read
    // (its key file lost or damaged), at the source's index in odbcSources,
    // whose "pass" is then empty. A source saved with an empty password keeps
    // this stored value.
    PagedArrayC<StringC> unreadablePasswords;
};
