/*
 * Walks a session's three source lists in turn and passes their texts to the virtual adds,
 * carrying one go-on flag through.
 */
#include "SourceReader.h"

#include "storage/SessionData.h"
#include "viewerlib/UriC.h"

// The ODBC text is a URI: the data source name is its host.
bool SourceReader::addSessionSources(const SessionData& session) {
    bool ok = true;
    const PagedArrayC<StringC>& files = session.fileSources;
    for (int i = files.NextUsed(-1); ok && i >= 0; i = files.NextUsed(i)) ok = addFileSource(*files.Get(i));
    // Negative when the list is empty: the kind is skipped and ok stays, so a session without
    // sources answers true.
    const int odbc = session.odbcSources.NextUsed(-1);
    if (ok && odbc >= 0) {
        const UriC uri(*session.odbcSources.Get(odbc));
        ok = addOdbcSource(uri.host(), uri.queryItem("user"), uri.queryItem("pass"));
    }
    const int eventLog = session.eventLogSources.NextUsed(-1);
    if (ok && eventLog >= 0) ok = addSysLogSource(*session.eventLogSources.Get(eventLog));
    return ok;
}
