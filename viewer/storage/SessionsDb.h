#pragma once

#include <cstdint>

#include "foundation/PagedArrayC.h"
#include "storage/PasswordCipher.h"
#include "storage/SessionData.h"
#include "storage/ViewerDb.h"

// The user's saved sessions ("sessionsdb.db"), one of them the default. The
// "pass" values of ODBC source URIs are kept protected in the file and come
// back in clear in memory only.
class SessionsDb : public ViewerDb {
public:
    explicit SessionsDb(const StringC& keyFile = PasswordCipher::defaultKeyFile());

    // Appends the names, ascending, after the list's highest used index.
    bool listSessions(PagedArrayC<StringC>& names);
    // -1 when the query failed, 0 when there is no such session.
    int32_t getSessionId(const StringC& name);
    // Appends the session's sources to the lists of data; data.name stays.
    // An ODBC password that cannot be read (the key file lost or damaged)
    // comes back empty, its stored value in data.unreadablePasswords and the
    // reason in lastError(); the rest of the session is read all the same.
    bool getSession(const StringC& name, SessionData& data);
    bool addSession(const StringC& name, const SessionData& data);
    // Replaces the session's sources.
    bool updateSession(const StringC& name, const SessionData& data);
    bool deleteSession(const StringC& name);
    bool setDefaultSession(const StringC& name);
    bool getDefaultSessionName(StringC& name);
    bool getDefaultSession(SessionData& data);

private:
    // A replaced or legacy clear password leaves no copy in free pages.
    bool prepareConnection() override;
    bool readSources(const char* format, int32_t id, PagedArrayC<StringC>& list);
    bool readOdbcSources(int32_t id, SessionData& data);
    bool insertSources(int32_t id, const SessionData& data);
    bool insertList(const char* format, int32_t id, const PagedArrayC<StringC>& list);
    bool insertOdbcSources(int32_t id, const SessionData& data);
    bool deleteSources(int32_t id);
    // An empty password of a source with a kept stored one is stored as that.
    bool protectPasswords(const StringC& uri, const StringC* kept, StringC& stored);
    bool revealPasswords(const StringC& stored, StringC& uri);
    bool failWithCipherError();

    PasswordCipher cipher;
};
