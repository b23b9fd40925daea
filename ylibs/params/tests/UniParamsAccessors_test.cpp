/*
 * Runs the same accessor tests once per load mode, so that values held in memory and values read
 * from the file behave alike. The fixture writes the example database, collects trace lines in a
 * list and loads the back end under test. Writes are then checked both through that back end and
 * through a fresh one on the same file, which exposes a stale memory copy as well as a lost write.
 * Refusals are also checked by comparing the table's rows and the trace.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ParamsTestDb.h"
#include "foundation/Trace.h"

using namespace paramstest;
using Strings = std::vector<std::string>;

// Reads and writes of single values by name on the example database, in the
// viewer's load mode (0) and in the modes that hold the values in memory.

namespace {

DateTimeC Date(int year, int month, int day, int hour, int minute, int second) {
    DateTimeC date;
    date.Set(year, month, day, hour, minute, second);
    return date;
}

BinaryBufferC Bytes(std::initializer_list<unsigned char> bytes) {
    return BinaryBufferC(std::data(bytes), static_cast<unsigned>(bytes.size()));
}

// "kind:text" of a value.
std::string Show(const UniParamValueC& value) {
    // The kind is part of the text, so 5000 stored as a string ("1:5000") does not pass for the
    // integer "0:5000".
    return std::to_string(value.GetKind()) + ":" + value.GetText().CStr();
}

// The test parameter is the load mode that SetUp hands to Load.
class AccessorsTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        // Without its encrypted value (no key here), reading a set traces nothing.
        ASSERT_EQ(RunSql(path, ExampleSql() + "DELETE FROM param_value WHERE param_id=11;"), "");
        // The writer captures the fixture, so TearDown has to remove it before the fixture is
        // destroyed.
        SetTraceWriter([this](std::string_view line) { lines.emplace_back(line); });
        DebugStreamC::Enable(1);
        SetDebugLevelMask(1, TRACE_MASK_DEFAULT);
        // Cleared before Load and not after it, so a test that expects no lines at all covers
        // loading too.
        lines.clear();
        ASSERT_TRUE(db.Load(GetParam())) << db.GetErrorText().CStr();
    }
    void TearDown() override {
        DebugStreamC::Enable(0);
        SetTraceWriter(nullptr);
    }

    // What a fresh back end on the same file reads, "-" when it reads nothing.
    std::string Fresh(const char* set, const char* name) {
        // Mode 0 is used whatever mode the test runs in. A failing read here also traces into
        // lines, so lines must be compared before such a call.
        TestDb fresh(path);
        UniParamValueC value;
        if (!fresh.Load(0) || !fresh.GetParameter(set, name, value)) return "-";
        return Show(value);
    }
    std::string Read(const char* set, const char* name) {
        UniParamValueC value;
        return db.GetParameter(set, name, value) ? Show(value) : "-";
    }
    Strings Rows() {
        // The ids are included, so a value that landed in another set's row shows up, as does an
        // added or removed row.
        return Query(path, "SELECT value_id,param_id,param_set_id,param_value FROM param_value ORDER BY value_id");
    }

    // The order of these members matters: path is made from dir and db from path. Destruction runs
    // backwards, so db is gone before the folder is. The database file itself is created later, in
    // SetUp.
    TempDir dir;
    std::string path = dir.File("params.db");
    TestDb db{path};
    Strings lines;
};

// The suffix makes test names such as Mode0, so a failure tells its load mode.
std::string ModeName(const ::testing::TestParamInfo<int>& info) { return "Mode" + std::to_string(info.param); }

INSTANTIATE_TEST_SUITE_P(LoadModes, AccessorsTest, ::testing::Values(0, 2, 3), ModeName);

}  // namespace

TEST_P(AccessorsTest, EachKindIsWrittenInANamedSetAndInTheCurrentSet) {
    struct Case {
        const char* name;
        std::function<bool(UniParamsDbC&)> setNamed;
        std::string named;
        std::function<bool(UniParamsDbC&)> setCurrent;
        std::string current;
    };
    // The two values of a case differ, so a second write that did not arrive cannot hide behind
    // the first. The apostrophes test quoting, 65535 is the highest port allowed, and the second
    // date is the last second a date text can hold.
    const Case cases[] = {
        {"ListenPort", [](UniParamsDbC& d) { return d.SetIntegerParameter("GLOBAL", "ListenPort", 5000); }, "0:5000",
         [](UniParamsDbC& d) { return d.SetCurrentIntegerParameter("ListenPort", 65535); }, "0:65535"},
        {"ServerName", [](UniParamsDbC& d) { return d.SetStringParameter("GLOBAL", "ServerName", "O'Hara's"); },
         "1:O'Hara's", [](UniParamsDbC& d) { return d.SetCurrentStringParameter("ServerName", "x"); }, "1:x"},
        {"MaintenanceStart",
         [](UniParamsDbC& d) { return d.SetDateParameter("GLOBAL", "MaintenanceStart", Date(2025, 3, 4, 5, 6, 7)); },
         "2:2025-03-04 05:06.07",
         [](UniParamsDbC& d) { return d.SetCurrentDateParameter("MaintenanceStart", Date(2037, 12, 31, 23, 59, 59)); },
         "2:2037-12-31 23:59.59"},
        {"CertFingerprint",
         [](UniParamsDbC& d) { return d.SetBinaryParameter("GLOBAL", "CertFingerprint", Bytes({0x00, 0xab, 0xff})); },
         "3:00abff", [](UniParamsDbC& d) { return d.SetCurrentBinaryParameter("CertFingerprint", Bytes({0x01})); },
         "3:01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.setNamed(db)) << db.GetErrorText().CStr();
        EXPECT_EQ(Read("GLOBAL", c.name), c.named);
        EXPECT_EQ(Fresh("GLOBAL", c.name), c.named);

        ASSERT_TRUE(c.setCurrent(db)) << db.GetErrorText().CStr();
        UniParamValueC value;
        ASSERT_TRUE(db.GetCurrentParameter(c.name, value));
        EXPECT_EQ(Show(value), c.current);
        EXPECT_STREQ(value.GetName().CStr(), c.name);
        EXPECT_EQ(Show(db.GetCurrentParameterValue(c.name)), c.current);
        // GLOBAL is the current set after loading, so a write to the current set must be found
        // there in the file.
        EXPECT_EQ(Fresh("GLOBAL", c.name), c.current);
    }
    // Neither loading nor the successful reads and writes may leave a trace line.
    EXPECT_EQ(lines, Strings{});
}

// The viewer moves between sets: each write reaches its own set's row.
TEST_P(AccessorsTest, WritesToSeveralSetsInTurnReachTheirOwnRows) {
    // The sets alternate on purpose: a set remembered from the previous call would send the next
    // write to the wrong row. The last write goes to the current set, which must still be GLOBAL
    // after the visits to the sites.
    EXPECT_TRUE(db.SetIntegerParameter("SiteNorth", "MaxSessions", 300));
    EXPECT_TRUE(db.SetIntegerParameter("GLOBAL", "MaxSessions", 200));
    EXPECT_TRUE(db.SetStringParameter("SiteNorth", "ServerName", "North 2"));
    EXPECT_TRUE(db.SetStringParameter("SiteSouth", "ServerName", "South 2"));
    EXPECT_TRUE(db.SetCurrentStringParameter("ServerName", "Global 2"));

    const struct {
        const char* set;
        const char* name;
        const char* expected;
    } reads[] = {
        {"SiteNorth", "MaxSessions", "0:300"},  {"GLOBAL", "MaxSessions", "0:200"},
        {"SiteNorth", "ServerName", "1:North 2"}, {"SiteSouth", "ServerName", "1:South 2"},
        {"GLOBAL", "ServerName", "1:Global 2"},   {"SiteSouth", "ListenPort", "0:4901"},
    };
    // Reading starts only after all writes, so a later write that overwrote another set's value is
    // noticed. ListenPort of SiteSouth was never written and must keep 4901.
    for (const auto& r : reads) {
        EXPECT_EQ(Read(r.set, r.name), r.expected) << r.set << " " << r.name;
        EXPECT_EQ(Fresh(r.set, r.name), r.expected) << r.set << " " << r.name;
    }
}

// A refused write changes neither the file nor the value in memory, and
// the setters never trace.
TEST_P(AccessorsTest, RefusedWritesChangeNothing) {
    struct Case {
        const char* what;
        std::function<bool(UniParamsDbC&)> write;
        const char* set;
        const char* name;
        // Where the target of the write does not exist, the case names an existing value to read
        // instead. A "-" means that the value must still be missing afterwards.
        const char* unchanged;
    };
    DateTimeC unset;
    unset.SetTime(-1);
    const Case cases[] = {
        {"unknown set",
         [](UniParamsDbC& d) {
             // Each call runs only if the ones before it were refused, so a single success makes
             // the whole expression true and fails the case.
             return d.SetIntegerParameter("NoSuchSet", "ListenPort", 1) ||
                    d.SetStringParameter("NoSuchSet", "ServerName", "x") ||
                    d.SetDateParameter("NoSuchSet", "MaintenanceStart", Date(2025, 1, 1, 0, 0, 0)) ||
                    d.SetBinaryParameter("NoSuchSet", "CertFingerprint", Bytes({1}));
         },
         "GLOBAL", "ListenPort", "0:4900"},
        {"string to an integer", [](UniParamsDbC& d) { return d.SetStringParameter("GLOBAL", "ListenPort", "5000"); },
         "GLOBAL", "ListenPort", "0:4900"},
        {"integer to a string", [](UniParamsDbC& d) { return d.SetCurrentIntegerParameter("ServerName", 7); },
         "GLOBAL", "ServerName", "1:Ordo Server"},
        {"binary to a date",
         [](UniParamsDbC& d) { return d.SetBinaryParameter("GLOBAL", "MaintenanceStart", Bytes({1, 2})); }, "GLOBAL",
         "MaintenanceStart", "2:2024-01-07 02:00.00"},
        {"date to binary",
         [](UniParamsDbC& d) { return d.SetDateParameter("GLOBAL", "CertFingerprint", Date(2025, 1, 1, 0, 0, 0)); },
         "GLOBAL", "CertFingerprint", "3:3c9a1f0e7b42d8566a0f9e13c2b7d4e0a1958f62"},
        {"string to binary", [](UniParamsDbC& d) { return d.SetStringParameter("GLOBAL", "CertFingerprint", "00"); },
         "GLOBAL", "CertFingerprint", "3:3c9a1f0e7b42d8566a0f9e13c2b7d4e0a1958f62"},
        {"unset date", [&](UniParamsDbC& d) { return d.SetCurrentDateParameter("MaintenanceStart", unset); },
         "GLOBAL", "MaintenanceStart", "2:2024-01-07 02:00.00"},
        {"no value in the set", [](UniParamsDbC& d) { return d.SetIntegerParameter("SiteNorth", "ListenPort", 1); },
         "SiteNorth", "ListenPort", "-"},
        {"unknown parameter", [](UniParamsDbC& d) { return d.SetCurrentIntegerParameter("NoSuchParam", 1); },
         "GLOBAL", "ListenPort", "0:4900"},
        {"empty name", [](UniParamsDbC& d) { return d.SetCurrentStringParameter("", "x"); }, "GLOBAL",
         "ServerName", "1:Ordo Server"},
        {"out of range", [](UniParamsDbC& d) { return d.SetCurrentIntegerParameter("ListenPort", 65536); }, "GLOBAL",
         "ListenPort", "0:4900"},
        {"not an enumerated value", [](UniParamsDbC& d) { return d.SetIntegerParameter("SiteNorth", "LogLevel", 9); },
         "SiteNorth", "LogLevel", "0:3"},
    };
    // Taken once and compared after each case. SiteNorth has no ListenPort row, so this also
    // proves that a setter updates an existing value and does not insert one.
    const Strings before = Rows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The read at the end of the previous round may have traced a miss. Clearing here leaves
        // only what the setter itself writes.
        lines.clear();
        EXPECT_FALSE(c.write(db));
        EXPECT_EQ(lines, Strings{});
        EXPECT_EQ(Rows(), before);
        EXPECT_EQ(Read(c.set, c.name), c.unchanged);
    }
}

// An unset time is refused before the set or the file is looked at.
TEST_P(AccessorsTest, UnsetDateLeavesTheLastErrorAlone) {
    DateTimeC unset;
    unset.SetTime(-1);
    // A known error and its text are planted first. Looking up the unknown set or touching the
    // file could replace them, so their survival shows that the date was checked earlier.
    db.PresetError(UERR_SET_NOT_FOUND);
    EXPECT_FALSE(db.SetDateParameter("GLOBAL", "MaintenanceStart", unset));
    EXPECT_FALSE(db.SetDateParameter("NoSuchSet", "MaintenanceStart", unset));
    EXPECT_EQ(db.LastError(), UERR_SET_NOT_FOUND);
    EXPECT_STREQ(db.GetErrorText().CStr(), "preset");
}

TEST_P(AccessorsTest, FailedReadsTraceWhy) {
    // The message tells where the lookup failed: among the values in memory or in the read from
    // the file. An unknown set gives the same message in all modes.
    const bool inMemory = GetParam() & UNIPARAMS_LOAD_SET_VALUES;
    const std::string notFound = inMemory ? "ERROR: UniParamsDbC::GetParameter(GLOBAL): Values.Find failed\n"
                                          : "ERROR: UniParamsDbC::GetParameter(GLOBAL): ReadParamValue failed\n";
    // "ListenPor" lacks the last letter of an existing name, so a match on a prefix would be
    // caught.
    const struct {
        const char* set;
        const char* name;
        std::string trace;
    } cases[] = {
        {"NoSuchSet", "ListenPort", "ERROR: UniParamsDbC::GetParameter(NoSuchSet): Set is NULL\n"},
        {"", "ListenPort", "ERROR: UniParamsDbC::GetParameter(): Set is NULL\n"},
        {"GLOBAL", "NoSuchParam", notFound},
        {"GLOBAL", "", notFound},
        {"GLOBAL", "ListenPor", notFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.set) + "/" + c.name);
        lines.clear();
        // The output starts as the integer 5 and must still be that after the failure; callers can
        // keep a default in it.
        UniParamValueC out(StringC("keep"), UNIPARAM_INTEGER, "5", nullptr);
        EXPECT_FALSE(db.GetParameter(c.set, c.name, out));
        EXPECT_EQ(Show(out), "0:5");
        EXPECT_EQ(lines, Strings{c.trace});
    }

    // The back end's failure is traced at level 1 only.
    SetDebugLevelMask(0, TRACE_MASK_DEFAULT);
    lines.clear();
    UniParamValueC out;
    EXPECT_FALSE(db.GetCurrentParameter("NoSuchParam", out));
    // With the level lowered to 0, the miss in memory is still reported while the one from the
    // file is silent. The line names GLOBAL although the call gave no set.
    EXPECT_EQ(lines, inMemory ? Strings{notFound} : Strings{});
}

TEST_P(AccessorsTest, CurrentValueOfAnUnknownNameIsTheEmptyValue) {
    // The last name differs from ListenPort only in case, so names are matched exactly.
    for (const char* name : {"NoSuchParam", "", "listenport"}) {
        UniParamValueC value = db.GetCurrentParameterValue(name);
        EXPECT_EQ(value.GetKind(), UNIPARAM_NONE) << name;
        EXPECT_EQ(value.GetName().Length(), 0) << name;
        EXPECT_EQ(value.GetText().Length(), 0) << name;
    }
    UniParamValueC known = db.GetCurrentParameterValue("ListenPort");
    EXPECT_EQ(Show(known), "0:4900");
    EXPECT_STREQ(known.GetName().CStr(), "ListenPort");
}

TEST_P(AccessorsTest, DeletedValueCountsAsMissing) {
    ASSERT_TRUE(db.DeleteParamValue("GLOBAL", "LogLevel")) << db.GetErrorText().CStr();
    // Dropping whatever the deletion traced leaves only the lines of the read below.
    lines.clear();
    UniParamValueC out;
    EXPECT_FALSE(db.GetParameter("GLOBAL", "LogLevel", out));
    // Only the read from the file has a failure to report.
    if (GetParam() & UNIPARAMS_LOAD_SET_VALUES) {
        EXPECT_EQ(lines, Strings{});
    } else {
        EXPECT_EQ(lines, Strings{"ERROR: UniParamsDbC::GetParameter(GLOBAL): ReadParamValue failed\n"});
    }
    EXPECT_EQ(db.GetCurrentParameterValue("LogLevel").GetKind(), UNIPARAM_NONE);
    // Setting a deleted value fails and does not bring it back; the fresh read below confirms that
    // for the file.
    EXPECT_FALSE(db.SetIntegerParameter("GLOBAL", "LogLevel", 1));
    EXPECT_FALSE(db.SetCurrentIntegerParameter("LogLevel", 1));
    EXPECT_EQ(Fresh("GLOBAL", "LogLevel"), "-");
    // The same name in another set is untouched.
    EXPECT_EQ(Read("SiteNorth", "LogLevel"), "0:3");
}

TEST_P(AccessorsTest, GroupDisplayName) {
    // Codes match exactly: different case, a shortened code, a longer one and an empty one all
    // give an empty text and no failure.
    const struct {
        const char* code;
        const char* display;
    } cases[] = {
        {"network", "Network"}, {"security", "Security"}, {"Network", ""}, {"net", ""}, {"networks", ""}, {"", ""},
    };
    for (const auto& c : cases) EXPECT_STREQ(db.GetGroupDisplayName(c.code).CStr(), c.display) << c.code;

    // Before Load there are no groups to search, and the answer is the same empty text as for an
    // unknown code.
    TestDb unloaded(path);
    EXPECT_STREQ(unloaded.GetGroupDisplayName("network").CStr(), "");
}
