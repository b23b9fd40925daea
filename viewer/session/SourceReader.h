#pragma once

#include "foundation/StringC.h"

class SessionData;

// Reads the sources of a session in their order: each file, then the first
// ODBC source, then the first event-log source; a session's further ODBC
// and event-log texts are not read. Each add answers whether to go on.
// LogSession::open calls these, so that a window can take part in each step.
class SourceReader {
public:
    virtual ~SourceReader() = default;

    virtual bool addFileSource(const StringC& path) = 0;
    virtual bool addOdbcSource(const StringC& name, const StringC& user, const StringC& password) = 0;
    virtual bool addSysLogSource(const StringC& text) = 0;
    // A storage over the sources read; false leaves none.
    virtual bool prepareStorage() = 0;

    // False once an add said not to go on; the later sources are not tried.
    bool addSessionSources(const SessionData& session);
};
