#include "sources/TavoLogFile.h"

#include "foundation/tests/TestFolders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::string_literals;

class TavoLogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }

    std::string Write(const std::string& name, const std::string& content) {
        std::string path = dir_.File(name);
        FILE* f = fopen(path.c_str(), "wb");
        fwrite(content.data(), 1, content.size(), f);
        fclose(f);
        return path;
    }

    static std::vector<const LogEntry*> Entries(LogSource& source) {
        std::vector<const LogEntry*> out;
        const LogEntry* entry = nullptr;
        for (bool more = source.first(&entry); more; more = source.nextMatching(&entry)) out.push_back(entry);
        return out;
    }

    testsupport::TempDir dir_;
};

struct Expected {
    time_t time;
    const char* local;
    const char* remote;
    const char* arg;
    int32_t type;
    int32_t appType;
    const char* english;
    const char* german;
    const char* code;
};

const std::string kLongArg(1465, 'x');

TEST_F(TavoLogFileTest, SampleFileIsReadFieldByFieldInEachLanguage) {
    const std::string runProgram = "Run Program: " + kLongArg + ".";
    const Expected expected[] = {
        {1457942700, "HOSTA", "GUEST1", "GUEST1", 1, 1, "Session started. Guest: GUEST1.",
         "Beginn der Kommunikation. Guest: GUEST1", "HSES+"},
        {1457942700, "HOSTA", "", "", 1, 1, "Session started. Guest: <unknown>.",
         "Beginn der Kommunikation. Guest: <unbekannt>", "HSES+"},
        {1457946000, "HOSTB", "", "%1 arg", -1, 0, "ZZUNKNOWN", "ZZUNKNOWN", "ZZUNKNOWN"},
        {1457942700, "HOSTB", "", "report, final.txt", 2, 2, "File received: report, final.txt.", nullptr,
         "*ACTFILE+"},
        {1457942700, "HOSTB", "host-9", "host-9", 0, 4, "Call Host: host-9", nullptr, "GCONCALL"},
        {-1, "OLDHOST", "", "", 0, 1, "Host started.", "Host gestartet", "HCON+"},
        {0, "HOSTC", "", "", 0, 1, "Host stopped.", nullptr, "HCON-"},
        {1458037800, "HOSTC", "", "5551234", 0, 1, "Callback to number: 5551234.", "Callback (Rückruf): 5551234",
         "HCONCALLB"},
        {1458037860, "HOSTC", "", kLongArg.c_str(), 2, 1, runProgram.c_str(), nullptr, "HACTRUN"},
        {1458037920, "H\xC3\xB6stD", "", "", -1, 0, "STARTHOST", "STARTHOST", "STARTHOST"},
        {1458126000, "HOSTE", "", "", 3, 1, "Password enabled: .", nullptr, "HSECPW+"},
    };
    const std::string path = std::string(SOURCES_TEST_DATA) + "/tavo_sample.log";
    for (int32_t language : {1, LANGUAGE_GERMAN, LANGUAGE_CODE}) {
        SCOPED_TRACE(language);
        TavoLogFile log(path.c_str(), language);
        ASSERT_TRUE(log.Init());
        EXPECT_TRUE(log.Read());
        EXPECT_STREQ(log.lastError().CStr(), "Error parsing log file on line 7. Wrong date format.");
        EXPECT_STREQ(log.name().CStr(), path.c_str());
        const std::vector<const LogEntry*> entries = Entries(log);
        ASSERT_EQ(entries.size(), std::size(expected));
        for (size_t i = 0; i < entries.size(); ++i) {
            SCOPED_TRACE(i);
            const Expected& e = expected[i];
            const LogEntry& got = *entries[i];
            EXPECT_EQ(got.time.GetTime(), e.time);
            EXPECT_STREQ(got.local_addr.CStr(), e.local);
            EXPECT_STREQ(got.remote_addr.CStr(), e.remote);
            EXPECT_STREQ(got.arg.CStr(), e.arg);
            EXPECT_EQ(got.type, e.type);
            EXPECT_EQ(got.app_type, e.appType);
            EXPECT_EQ(got.mode_type, 1);
            if (language == 1) {
                EXPECT_STREQ(got.event.CStr(), e.english);
            } else if (language == LANGUAGE_GERMAN && e.german) {
                EXPECT_STREQ(got.event.CStr(), e.german);
            } else if (language == LANGUAGE_CODE) {
                EXPECT_STREQ(got.event.CStr(), e.code);
            }
        }
    }
}

TEST_F(TavoLogFileTest, ReadingStopsAtABrokenLineAndKeepsWhatCameBefore) {
    const std::string ok = "20160314,10:00,H,1,2,3,HCON+\n";
    struct Case {
        const char* name;
        std::string content;
        bool result;
        int entries;
        const char* error;
    } cases[] = {
        {"six fields", ok + "20160314,10:00,H,1,2,3\n" + ok, false, 2, "Error parsing log file on line 2."},
        {"date error then six fields", "2016,10:00,H,1,2,3,HCON+\n20160314,10:00,H,1,2,3\n", false, 2,
         "Error parsing log file on line 2."},
        {"blank lines count", "\n\r\n" + ok + "20160314,10:00\n", false, 2, "Error parsing log file on line 4."},
        {"quote to the end swallows field 7", ok + "20160314,10:00,\"H,1,2,3,HCON+\n" + ok, false, 2,
         "Error parsing log file on line 2."},
        {"unfinished last line", ok + "20160314,10:00,H,1", true, 1, ""},
        {"unfinished last quote", ok + "20160314,10:00,H,1,2,3,HCON+,\"arg", true, 2, ""},
        {"finished last line", ok + "20160314,10:00,H,1,2,3,HCON-", true, 2, ""},
        {"empty file", "", true, 0, ""},
        {"byte-order mark only", "\xEF\xBB\xBF", true, 0, ""},
        {"file of NUL bytes", std::string(4096, '\0'), false, 0,
         "Error parsing log file on line 1. The line holds NUL bytes."},
        {"NUL bytes after a line", ok + std::string(10, '\0') + "\n" + ok, false, 1,
         "Error parsing log file on line 2. The line holds NUL bytes."},
        {"NUL before the event code", ok + "20160314,10:00,H,1,2,3\0HCON+\n"s + ok, false, 1,
         "Error parsing log file on line 2. The line holds NUL bytes."},
        {"NUL before the event code of an unfinished last line", ok + "20160314,10:00,H\0"s, false,
         1, "Error parsing log file on line 2. The line holds NUL bytes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TavoLogFile log(Write("case.log", c.content).c_str(), 1);
        EXPECT_EQ(log.Read(), c.result);
        EXPECT_EQ(Entries(log).size(), static_cast<size_t>(c.entries));
        EXPECT_STREQ(log.lastError().CStr(), c.error);
    }
}

// The fields of a line end at a NUL byte as at its end: what comes before
// it is an entry when it holds the event code, and the lines after are read.
TEST_F(TavoLogFileTest, ALineEndsItsFieldsAtANulByte) {
    const std::string content = "20160326,09:00,HOSTA,,,,HCON+\n"
                                "20160326,09:01,HOSTN,,,,HSES+,G2\0after a NUL\n"s
                                "20160326,09:01,HOSTN,,,HSES+,G2\0after a NUL\n"s  // G2 is field 7: the code
                                "20160326,09:02,H\xC3\xA4ST,,,,HCON-\0\xFF\n"s  // UTF-8 before, not after
                                "20160326,09:03,HOSTC,,,,HCON+,\"quoted\0,x\"\n"s
                                "20160326,09:04,HOSTD,,,,HCON+\n";
    TavoLogFile log(Write("nul.log", content).c_str(), 1);
    ASSERT_TRUE(log.Read()) << log.lastError().CStr();
    EXPECT_STREQ(log.lastError().CStr(), "");
    const std::vector<const LogEntry*> e = Entries(log);
    ASSERT_EQ(e.size(), 6u);
    EXPECT_STREQ(e[1]->local_addr.CStr(), "HOSTN");
    EXPECT_STREQ(e[1]->arg.CStr(), "G2");
    EXPECT_STREQ(e[1]->remote_addr.CStr(), "G2");
    EXPECT_STREQ(e[1]->event.CStr(), "Session started. Guest: G2.");
    EXPECT_EQ(e[1]->time.GetTime(), 1458979260);
    EXPECT_STREQ(e[2]->event.CStr(), "G2");
    EXPECT_STREQ(e[2]->arg.CStr(), "");
    EXPECT_STREQ(e[3]->local_addr.CStr(), "H\xC3\xA4ST");
    EXPECT_STREQ(e[3]->event.CStr(), "Host stopped.");
    EXPECT_STREQ(e[4]->arg.CStr(), "");  // the open quote ends at the NUL: its field is lost
    EXPECT_STREQ(e[4]->event.CStr(), "Host started.");
    EXPECT_STREQ(e[5]->local_addr.CStr(), "HOSTD");
}

TEST_F(TavoLogFileTest, ATextThatIsNotUtf8IsReadAsLatin1) {
    TavoLogFile log(Write("latin.log", "20160314,10:00,M\xFCller,1,2,3,HSES+,G\xE4st\n").c_str(), 1);
    ASSERT_TRUE(log.Read());
    const LogEntry* entry = nullptr;
    ASSERT_TRUE(log.first(&entry));
    EXPECT_STREQ(entry->local_addr.CStr(), "M\xC3\xBCller");
    EXPECT_STREQ(entry->event.CStr(), "Session started. Guest: G\xC3\xA4st.");
}

std::string Repeat(const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// A field keeps 31999 characters, however many bytes they take, and never
// half of one.
TEST_F(TavoLogFileTest, LongArgumentsAreCutByCharacters) {
    const std::string head = "20160314,10:00,H,1,2,3,HSES+,";
    const std::string ae = "\xC3\xA4";
    struct Case {
        const char* name;
        std::string line;
        std::string arg;
    } cases[] = {
        {"UTF-8", head + Repeat(ae, 20000), Repeat(ae, 20000)},
        {"ISO 8859-1", head + std::string(20000, '\xE4'), Repeat(ae, 20000)},
        {"beyond the limit", head + "x" + Repeat(ae, 40000), "x" + Repeat(ae, 31998)},
        {"four-byte characters", head + Repeat("\xF0\x9F\x98\x80", 32000), Repeat("\xF0\x9F\x98\x80", 31999)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TavoLogFile log(Write("long.log", c.line + "\n").c_str(), 1);
        ASSERT_TRUE(log.Read()) << log.lastError().CStr();
        const LogEntry* entry = nullptr;
        ASSERT_TRUE(log.first(&entry));
        EXPECT_TRUE(entry->arg == StringC(c.arg.c_str())) << entry->arg.Length() << " bytes";
    }
}

// Reads the file with the address space bounded to what the process holds
// plus 64 MiB; exits 0 when both lines were read as they should be.
void ReadHugeFileInBoundedMemory(const std::string& path) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64 << 20);
    const rlimit bound{limit, limit};
    setrlimit(RLIMIT_AS, &bound);
    TavoLogFile log(path.c_str(), 1);
    const bool read = log.Read();
    const LogEntry* first = nullptr;
    const LogEntry* second = nullptr;
    const bool ok = read && log.EntryCount() == 2 && log.first(&first) && log.nextMatching(&second) &&
                    first->arg == StringC(std::string(31999, 'x').c_str()) && second->local_addr == StringC("H2");
    std::exit(ok ? 0 : 1);
}

// A line without an end is read up to its fields' limits and the rest is
// skipped to the next line end, in little memory: the line is larger than
// the address space left.
TEST_F(TavoLogFileTest, AHugeLineIsCutAndSkippedInBoundedMemory) {
    const std::string path = dir_.File("huge.log");
    {
        std::ofstream out(path, std::ios::binary);
        out << "20160314,10:00,H1,1,2,3,HSES+,";
        const std::string block(1 << 20, 'x');
        for (int i = 0; i < 128; ++i) out << block;
        out << "\n20160314,10:01,H2,1,2,3,HCON+\n";
    }
    EXPECT_EXIT(ReadHugeFileInBoundedMemory(path), ::testing::ExitedWithCode(0), "");
}

TEST_F(TavoLogFileTest, OpenErrorsNameTheCause) {
    TavoLogFile missing(dir_.File("none.log").c_str(), 1);
    EXPECT_FALSE(missing.Init());
    EXPECT_STREQ(missing.lastError().CStr(), "Error initialising Tavo file log. No such file or directory");
    EXPECT_FALSE(missing.Read());

    TavoLogFile folder(dir_.Path().c_str(), 1);
    EXPECT_TRUE(folder.Init());
    EXPECT_FALSE(folder.Read());
    EXPECT_EQ(folder.lastError(), StringC(("Error openig file: \"" + dir_.Path() + "\". Is a directory").c_str()));
    EXPECT_EQ(folder.EntryCount(), 0);
}

// A FIFO would block until a writer comes (here one comes as soon as there
// is a reader, so that a blocking read ends all the same); a device may
// never end.
TEST_F(TavoLogFileTest, OnlyARegularFileIsRead) {
    const std::string fifo = dir_.File("fifo.log");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int fd = -1; fd < 0 && !done; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
            fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);  // fails while no one reads
            if (fd >= 0) close(fd);
        }
    });
    for (const std::string& path : {fifo, std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        TavoLogFile log(path.c_str(), 1);
        EXPECT_TRUE(log.Init());
        EXPECT_FALSE(log.Read());
        EXPECT_EQ(log.lastError(), StringC(("Error openig file: \"" + path + "\". Not a regular file").c_str()));
    }
    done = true;
    writer.join();
}

TEST_F(TavoLogFileTest, ReadAgainReplacesTheEntries) {
    const std::string line = "20160314,10:00,H,1,2,3,HCON+\n";
    std::string path = Write("grow.log", line);
    TavoLogFile log(path.c_str(), 1);
    ASSERT_TRUE(log.Read());
    EXPECT_EQ(log.EntryCount(), 1);
    Write("grow.log", line + line + line);
    ASSERT_TRUE(log.Read());
    EXPECT_EQ(Entries(log).size(), 3u);
}

// Texts that repeat are kept once for all entries; a copy of an entry owns
// its texts and outlives the source.
TEST_F(TavoLogFileTest, RepeatedTextsAreKeptOnceAndCopiesOutliveTheSource) {
    std::string path = Write("shared.log",
                             "20160314,10:00,HOST1,1,2,3,HCON+\n"
                             "20160314,10:01,HOST1,1,2,3,HCON+\n"
                             "20160314,10:02,HOST2,1,2,3,ZZUNKNOWN,x\n"
                             "20160314,10:03,HOST2,1,2,3,ZZUNKNOWN,y\n"
                             "20160314,10:04,HOST1,1,2,3,GCONCALL,host-7\n");
    LogEntry copy;
    {
        TavoLogFile log(path.c_str(), 1);
        ASSERT_TRUE(log.Read());
        const std::vector<const LogEntry*> e = Entries(log);
        ASSERT_EQ(e.size(), 5u);
        EXPECT_EQ(e[0]->local_addr.CStr(), e[1]->local_addr.CStr());
        EXPECT_EQ(e[0]->local_addr.CStr(), e[4]->local_addr.CStr());
        EXPECT_EQ(e[0]->event.CStr(), e[1]->event.CStr());
        EXPECT_EQ(e[2]->event.CStr(), e[3]->event.CStr());
        EXPECT_STREQ(e[3]->event.CStr(), "ZZUNKNOWN");
        EXPECT_STREQ(e[3]->arg.CStr(), "y");
        EXPECT_STREQ(e[4]->remote_addr.CStr(), "host-7");
        EXPECT_EQ(e[4]->remote_addr.CStr(), e[4]->arg.CStr());
        copy = *e[4];
        LogEntry changed = *e[0];
        changed.local_addr.ToUpper();
        changed.local_addr += "x";
        EXPECT_STREQ(e[1]->local_addr.CStr(), "HOST1");
        ASSERT_TRUE(log.Read());  // a second read over the first one's entries
        EXPECT_STREQ(Entries(log)[4]->arg.CStr(), "host-7");
    }
    EXPECT_STREQ(copy.local_addr.CStr(), "HOST1");
    EXPECT_STREQ(copy.remote_addr.CStr(), "host-7");
    EXPECT_STREQ(copy.arg.CStr(), "host-7");
    EXPECT_STREQ(copy.event.CStr(), "Call Host: host-7");
}

// Lines of one minute share its value; a new date, minute or zone is read anew.
TEST_F(TavoLogFileTest, EachLineGetsTheTimeOfItsOwnDateAndMinute) {
    const std::string path = Write("minutes.log",
                                   "20160314,10:00:01,H,1,2,3,HCON+\n"
                                   "20160314,10:00:59,H,1,2,3,HCON+\n"
                                   "20160315,10:00:00,H,1,2,3,HCON+\n"
                                   "20160315,10:01,H,1,2,3,HCON+\n"
                                   "2016031x,10:01,H,1,2,3,HCON+\n"  // the day "1x" reads as 1
                                   "20160301,10:01,H,1,2,3,HCON+\n"
                                   "20160314,10:00,H,1,2,3,HCON+\n");  // the next read starts with this minute
    const time_t berlin[] = {1457946000, 1457946000, 1458032400, 1458032460, 1456822860, 1456822860, 1457946000};
    TavoLogFile log(path.c_str(), 1);
    for (const char* zone : {"Europe/Berlin", "UTC"}) {
        SCOPED_TRACE(zone);
        setenv("TZ", zone, 1);
        ASSERT_TRUE(log.Read()) << log.lastError().CStr();
        const std::vector<const LogEntry*> entries = Entries(log);
        ASSERT_EQ(entries.size(), std::size(berlin));
        const time_t shift = strcmp(zone, "UTC") == 0 ? 3600 : 0;
        for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i]->time.GetTime(), berlin[i] + shift) << i;
    }
}

TEST_F(TavoLogFileTest, ParseDateTimeCutsFixedColumns) {
    struct Case {
        const char* date;
        const char* time;
        bool ok;
        time_t value;
    } cases[] = {
        {"20160314", "09:05:33", true, 1457942700},
        {"20160314", "0905", true, 1457942700},
        {"20160714", "09:05", true, 1468479900},  // summer time read in winter or not: same rule
        {"201603", "09:05", false, 42},
        {"20160314", "09", false, 42},
        {"18990101", "00:00", true, -1},
    };
    TavoLogFile log("unused", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        DateTimeC out;
        out.SetValue(42);
        EXPECT_EQ(log.ParseDateTime(c.date, c.time, &out), c.ok);
        EXPECT_EQ(out.GetTime(), c.value);
    }
}

// A log through every change of offset of a year, as the zone's clock
// showed it, and the time each line must be read as.
struct ClockLog {
    std::string text;
    std::vector<time_t> times;

    void Add(time_t shown, time_t instant) {
        struct tm parts = {};
        gmtime_r(&shown, &parts);
        char line[64];
        strftime(line, sizeof line, "%Y%m%d,%H:%M,HOST,1,2,3,HCON+\n", &parts);
        text += line;
        times.push_back(instant);
    }
};

time_t OffsetAt(time_t t) {
    struct tm parts = {};
    localtime_r(&t, &parts);
    return timegm(&parts) - t;
}

// In the zone TZ names: a line every 10 minutes from 3 hours before each
// change to 3 hours after it, so a repeated hour is written twice; where the
// clock skipped time, a line in the middle of the gap, which must be read
// as the time a gap later.
ClockLog ClockLogOf(int year) {
    ClockLog log;
    struct tm start = {};
    start.tm_year = year - 1900;
    start.tm_mday = 1;
    const time_t from = timegm(&start) - 86400;
    for (time_t hour = from + 3600; hour < from + 367 * 86400; hour += 3600) {
        const time_t before = OffsetAt(hour - 3600);
        if (OffsetAt(hour) == before) continue;
        time_t change = hour - 3600;
        while (OffsetAt(change) == before) change += 60;
        const time_t after = OffsetAt(change);
        for (time_t t = change - 3 * 3600; t < change + 3 * 3600; t += 600) {
            if (t == change && after > before) {
                const time_t inGap = change + before + (after - before) / 120 * 60;
                log.Add(inGap, inGap - before);
            }
            log.Add(t + OffsetAt(t), t);
        }
    }
    return log;
}

struct ZoneYear {
    const char* zone;
    int year;
};

// Half-hour and 45-minute offsets and changes, summer time below standard
// time, a change of offset without summer time, and a zone without files.
const ZoneYear kZoneYears[] = {
    {"Europe/Berlin", 2016},     {"America/New_York", 2016}, {"Australia/Lord_Howe", 2016},
    {"Asia/Kathmandu", 1986},    {"Pacific/Chatham", 2016},  {"America/St_Johns", 2016},
    {"Africa/Casablanca", 2019}, {"Europe/Dublin", 2016},    {"EST5EDT,M3.2.0,M11.1.0", 2016},
};

void UseZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
}

std::vector<time_t> TimesOf(const std::string& path) {
    TavoLogFile log(path.c_str(), 1);
    EXPECT_TRUE(log.Read()) << path << ": " << log.lastError().CStr();
    std::vector<time_t> times;
    const LogEntry* entry = nullptr;
    for (bool more = log.first(&entry); more; more = log.nextMatching(&entry)) times.push_back(entry->time.GetTime());
    return times;
}

// Each zone's log, read after every other zone's log (in that zone) and
// after its own lines in reverse, gives the clock's times each time.
TEST_F(TavoLogFileTest, TimesAroundChangesOfOffsetAreTheClocksWhateverWasReadBefore) {
    std::vector<std::string> paths;
    std::vector<std::string> reversed;
    std::vector<std::vector<time_t>> expected;
    for (const ZoneYear& z : kZoneYears) {
        UseZone(z.zone);
        const ClockLog log = ClockLogOf(z.year);
        ASSERT_GT(log.times.size(), 30u) << z.zone;  // at least one change
        const std::string name = std::to_string(paths.size());
        paths.push_back(Write(name + ".log", log.text));
        std::vector<std::string> lines;
        std::istringstream in(log.text);
        for (std::string line; std::getline(in, line);) lines.insert(lines.begin(), line + "\n");
        std::string backwards;
        for (const std::string& line : lines) backwards += line;
        reversed.push_back(Write(name + "-reversed.log", backwards));
        expected.push_back(log.times);
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        for (size_t earlier = 0; earlier < paths.size(); ++earlier) {
            SCOPED_TRACE(std::string(kZoneYears[i].zone) + " after the log of " + kZoneYears[earlier].zone);
            UseZone(kZoneYears[earlier].zone);
            TimesOf(earlier == i ? reversed[i] : paths[earlier]);
            UseZone(kZoneYears[i].zone);
            EXPECT_EQ(TimesOf(paths[i]), expected[i]);
        }
    }
}

// Exits 0 when the zone's log, read first in the process, gives the clock's times.
void ReadFirstInTheProcess(const ZoneYear& z) {
    bool same = false;
    {
        testsupport::TempDir dir;
        UseZone(z.zone);
        const ClockLog log = ClockLogOf(z.year);
        const std::string path = dir.File("clock.log");
        std::ofstream(path, std::ios::binary) << log.text;
        same = TimesOf(path) == log.times;
    }
    std::exit(same ? 0 : 1);
}

TEST_F(TavoLogFileTest, TimesAroundChangesOfOffsetAreTheClocksInAFreshProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // the child starts anew, not as a copy of this process
    for (const ZoneYear& z : kZoneYears) EXPECT_EXIT(ReadFirstInTheProcess(z), ::testing::ExitedWithCode(0), "") << z.zone;
    GTEST_FLAG_SET(death_test_style, "fast");
}

// The C library's mktime chooses between the two instants of a repeated time,
// or where a skipped one goes, by the offset of its previous call.
TEST_F(TavoLogFileTest, RepeatedAndSkippedTimesDoNotFollowWhatTheProcessDidBefore) {
    struct Case {
        const char* zone;
        const char* lines;
        time_t last;
    } cases[] = {
        {"Europe/Berlin", "20081020,12:00,H,1,2,3,HCON+\n20081026,02:42,H,1,2,3,HCON+\n", 1224981720},
        {"Asia/Kathmandu", "19860101,00:09,H,1,2,3,HCON+\n", 504902340},  // read as 00:24
    };
    const char* earlier[] = {"20080715,12:00,H,1,2,3,HCON+\n20081026,02:10,H,1,2,3,HCON+\n",
                             "20080115,12:00,H,1,2,3,HCON+\n20081026,04:10,H,1,2,3,HCON+\n"};
    for (const Case& c : cases) {
        UseZone(c.zone);
        const std::string path = Write("issue.log", c.lines);
        for (const char* before : earlier) {
            SCOPED_TRACE(std::string(c.zone) + " after " + before);
            TimesOf(Write("earlier.log", before));
            EXPECT_EQ(TimesOf(path).back(), c.last);
        }
    }
}

// A line read the slow way (a blank in its time; " 2:10" reads as 02:00)
// steps back inside the repeated hour like any other: the usual line after
// it takes the second instant too, not the first it had before.
TEST_F(TavoLogFileTest, ALineReadTheSlowWayStepsBackLikeAnyOther) {
    UseZone("Europe/Berlin");
    const std::string path = Write("slow.log",
                                   "20081026,02:42,H,1,2,3,HCON+\n20081026, 2:10,H,1,2,3,HCON+\n"
                                   "20081026,02:42,H,1,2,3,HCON+\n");
    EXPECT_EQ(TimesOf(path), (std::vector<time_t>{1224981720, 1224982800, 1224985320}));
}

}  // namespace
