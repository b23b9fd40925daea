// The order in which a session's sources are read, what an ODBC text is
// read as, and where a No stops the reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/SourceReader.h"
#include "storage/SessionData.h"

namespace {

using Calls = std::vector<std::string>;

// Records each add; says No at the call numbered stopAt (from 1, 0 for never).
class RecordingReader : public SourceReader {
public:
    explicit RecordingReader(size_t stopAt = 0) : stopAt(stopAt) {}

    bool addFileSource(const StringC& path) override { return add("file " + std::string(path.CStr())); }
    bool addOdbcSource(const StringC& name, const StringC& user, const StringC& password) override {
        return add("odbc " + std::string(name.CStr()) + " " + user.CStr() + " " + password.CStr());
    }
    bool addSysLogSource(const StringC& text) override { return add("journal " + std::string(text.CStr())); }
    bool prepareStorage() override { return add("storage"); }

    Calls calls;

private:
    // The call is recorded before it is answered, so the refused call is itself in calls. With
    // stopAt 2 the second add returns false and calls holds two entries; with 0 the size, at least
    // 1 here, cannot match.
    bool add(const std::string& call) {
        calls.push_back(call);
        return calls.size() != stopAt;
    }
    size_t stopAt;
};

// Two sources of each kind, so that a reader taking too many or too few of a kind shows in the
// calls. The first ODBC text has an escaped "&" in its password: p%26w has to arrive as p&w and
// not end at the "&".
SessionData Mixed() {
    SessionData session;
    SessionData::append(session.fileSources, "/logs/a.log");
    SessionData::append(session.fileSources, "/logs/b.log");
    SessionData::append(session.odbcSources, "odbc://events?user=reader&pass=p%26w");
    SessionData::append(session.odbcSources, "odbc://second?user=x&pass=y");
    SessionData::append(session.eventLogSources, "localhost");
    SessionData::append(session.eventLogSources, "otherhost");
    return session;
}

TEST(SourceReaderTest, FilesThenTheFirstDatabaseThenTheFirstEventLog) {
    RecordingReader reader;
    EXPECT_TRUE(reader.addSessionSources(Mixed()));
    // No "storage" is among the expected calls, so addSessionSources must not call prepareStorage
    // either.
    EXPECT_EQ(reader.calls,
              (Calls{"file /logs/a.log", "file /logs/b.log", "odbc events reader p&w", "journal localhost"}));
}

TEST(SourceReaderTest, ANoStopsTheReadingThere) {
    const Calls all = {"file /logs/a.log", "file /logs/b.log", "odbc events reader p&w", "journal localhost"};
    for (size_t stopAt = 1; stopAt <= all.size(); ++stopAt) {
        RecordingReader reader(stopAt);
        EXPECT_FALSE(reader.addSessionSources(Mixed())) << stopAt;
        // The calls must be the beginning of the full list, the refused one included: stopAt 3
        // leaves both files and the ODBC call, but no journal.
        EXPECT_EQ(reader.calls, Calls(all.begin(), all.begin() + stopAt)) << stopAt;
    }
}

}  // namespace
