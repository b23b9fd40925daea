// The journal source on journal files that systemd-journal-remote builds
// from export text; the registry file names the journal to read.

#include "sources/TavoSysLog.h"

#include "ExpectedEntry.h"
#include "MemoryPlaces.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Trace.h"

namespace {

// The registry key in UseJournal spells this name out a second time, so a change here must be made
// there too.
const char* const kSource = "Tavo Host for NT Service";

using Fields = std::vector<std::pair<std::string, std::string>>;

// Journal export format; a value holding a line feed goes in binary form.
std::string ExportText(const std::vector<Fields>& entries) {
    std::string text;
    // Microseconds since the epoch, the unit of the journal's realtime field.
    uint64_t realtime = 1457942700000000;
    for (const Fields& fields : entries) {
        // Raised before use, so entries lie one second apart, the first at 1457942701000000.
        // Entries with equal fields still differ in their timestamps.
        realtime += 1000000;
        text += "__REALTIME_TIMESTAMP=" + std::to_string(realtime) + "\n__MONOTONIC_TIMESTAMP=" +
                std::to_string(realtime / 1000) + "\n_BOOT_ID=0123456789abcdef0123456789abcdef\n";
        for (const auto& [name, value] : fields) {
            if (value.find('\n') == std::string::npos) {
                text += name + "=" + value + "\n";
                continue;
            }
            // The binary form is the name on its own line, the length as eight bytes with the
            // lowest first, the raw value and a line feed. A length of 300 (0x012C) is written as
            // 2C 01 and six zero bytes.
            uint64_t length = value.size();
            text += name + "\n";
            for (int i = 0; i < 8; ++i) text += static_cast<char>((length >> (8 * i)) & 0xFF);
            text += value + "\n";
        }
        // The empty line ends the entry; without it the next entry's fields would join this one.
        text += "\n";
    }
    return text;
}

// The five-line form of the Tavo host service's messages.
std::string Message(const std::string& host, const std::string& type, const std::string& date,
                    const std::string& lineEnd = "\n", bool finalLineEnd = false) {
    // By default nothing follows the closing bracket. Read is expected to take such an entry from
    // the journal, while ParseEventMessage refuses the same form when called directly.
    return "Tavo Host event 17 on " + host + lineEnd + "The service logged an event." + lineEnd + "Type= " + type +
           lineEnd + "Details follow." + lineEnd + "Logged at <" + date + ">" + (finalLineEnd ? lineEnd : "");
}

// An empty priority leaves the PRIORITY field out altogether. HOSTB's entry is built that way and
// is still expected among the results.
Fields Tavo(std::string message, std::string priority = "6", const char* identifier = kSource) {
    Fields fields{{"SYSLOG_IDENTIFIER", identifier}, {"MESSAGE", std::move(message)}};
    if (!priority.empty()) fields.emplace_back("PRIORITY", priority);
    return fields;
}

// Builds an entry that carries its data in numbered fields and has no MESSAGE. Numbering starts at
// 1, so seven strings become TAVO_STRING_1 to TAVO_STRING_7.
Fields Strings(const std::vector<std::string>& strings) {
    Fields fields{{"SYSLOG_IDENTIFIER", kSource}, {"PRIORITY", "6"}};
    for (size_t i = 0; i < strings.size(); ++i) fields.emplace_back("TAVO_STRING_" + std::to_string(i + 1), strings[i]);
    return fields;
}

// Seconds are fixed at 0 because the date texts in the messages end with the minutes.
time_t Local(int year, int month, int day, int hour, int minute) {
    return DateTimeC().Set(year, month, day, hour, minute, 0);
}

using Expected = ExpectedEntry;

// The tests share one temporary folder and the journals built in it, so a test that damages or
// cuts a journal must work on a copy. The registry file is shared as well, and each UseJournal
// call rewrites it.
class TavoSysLogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tavo-journal-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }

    // The variable belongs to the whole process; left set, it would point the next test at this
    // test's journal.
    void TearDown() override { unsetenv("SORVI_REGISTRY_FILE"); }

    // Built on first use: each journal file takes 8 MB.
    static const std::string& Journal() {
        // Six of the twelve entries must come through, HOSTA to HOSTF. HOSTX marks five that must
        // not: an identifier in the wrong case, priorities 3 and 4, six strings in place of seven,
        // and another program's identifier. The sixth refused entry is the one-line start message.
        static const std::string path = Build("site/tavo", {
            Tavo(Message("HOSTA", "HSES + Arg= <GUEST1>", "20160314 09:05")),
            Tavo(Message("HOSTB", "HCONCALLB Arg= <0123456>", "2016", "\r\n", true), ""),
            Tavo(Message("HOSTX", "HSES + Arg= <CASE>", "20160314 09:05"), "6", "tavo host for nt service"),
            Tavo(Message("HOSTX", "HSES + Arg= <ERROR>", "20160314 09:05"), "3"),
            Tavo(Message("HOSTX", "HSES + Arg= <WARNING>", "20160314 09:05"), "4"),
            Strings({"HSES     +", " HOST C\r\n", "", "GUEST2", "", "", "20160315 10:20"}),
            Strings({"QQQ+", "HOSTD", "", "abc", "", "", "2016"}),
            Strings({"HSES+", "HOSTX", "", "SIX", "", ""}),
            Tavo("Tavo Host for NT Service started."),
            Tavo(Message("HOSTE", "HSES + Arg= <G\xDC" "EST>", "20160316 11:30", "\n", true)),
            Tavo(Message("HOSTF", "*XYZ - Arg= <a>", "20160317 12:45")),
            {{"SYSLOG_IDENTIFIER", "sshd"}, {"MESSAGE", Message("HOSTX", "HSES + Arg= <SSH>", "20160314 09:05")}},
        });
        return path;
    }
    static const std::string& Empty() {
        static const std::string path = Build("empty", {});
        return path;
    }

    // For "site/tavo" the export text goes to tavo.export in the shared folder and the journal to
    // site/tavo.journal, so the site folder holds nothing but the journal. Names with the same
    // last part share the export file, which is rewritten before each conversion.
    static std::string Build(const std::string& name, const std::vector<Fields>& entries) {
        const std::string input = folder_ + "/" + std::filesystem::path(name).filename().string() + ".export";
        const std::string output = folder_ + "/" + name + ".journal";
        std::filesystem::create_directories(std::filesystem::path(output).parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the command reads it.
        std::ofstream(input, std::ios::binary) << ExportText(entries);
        const std::string command = std::string(JOURNAL_REMOTE) + " -o " + output + " " + input + " 2>/dev/null";
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_TRUE(std::filesystem::exists(output)) << "systemd-journal-remote made no " << output;
        return output;
    }

    // A registry file whose site key names the journal ("" for no key).
    void UseJournal(const std::string& path) {
        const std::string registry = folder_ + "/registry.ini";
        // Opening truncates the file, so a key from an earlier call is gone. The text is complete
        // once the stream closes on return, before a source can look at it.
        std::ofstream out(registry);
        if (!path.empty()) {
            out << "[SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Tavo Host for NT Service\\]\n"
                << "EventMessageFile=" << path << "\n";
        }
        setenv("SORVI_REGISTRY_FILE", registry.c_str(), 1);
    }

    static std::string folder_;
};

std::string TavoSysLogTest::folder_;

TEST_F(TavoSysLogTest, ReadsTheServiceEntriesOfTheSiteJournal) {
    UseJournal(Journal());
    TavoSysLog source("Application", 1);
    ASSERT_TRUE(source.Init()) << source.lastError().CStr();
    ASSERT_TRUE(source.Read());
    EXPECT_STREQ(source.name().CStr(), "System Journal");
    // The temporary source lives until the end of the full expression, so the pointer from CStr
    // stays valid for the comparison.
    EXPECT_STREQ(TavoSysLog("Application", LANGUAGE_GERMAN).name().CStr(), "Systemjournal");
    // The host " HOST C\r\n" comes out as HOSTC, and the byte DC in HOSTE's guest as the UTF-8
    // pair C3 9C. The unknown type QQQ+ gives -1 and an event text of the code followed by the
    // argument. HOSTB and HOSTD carry the date "2016", which doesn't parse, and are expected with
    // time 0.
    const Expected expected[] = {
        {"HOSTA", "Session started. Guest: GUEST1.", "GUEST1", "GUEST1", 1, 1, Local(2016, 3, 14, 9, 5)},
        {"HOSTB", "Callback to number: 0123456.", "0123456", "", 0, 1, 0},
        {"HOSTC", "Session started. Guest: GUEST2.", "GUEST2", "GUEST2", 1, 1, Local(2016, 3, 15, 10, 20)},
        {"HOSTD", "QQQ+abc", "abc", "", -1, 0, 0},
        {"HOSTE", "Session started. Guest: G\xC3\x9C" "EST.", "G\xC3\x9C" "EST", "G\xC3\x9C" "EST", 1, 1,
         Local(2016, 3, 16, 11, 30)},
        {"HOSTF", "*XYZ-", "a", "", -1, 2, Local(2016, 3, 17, 12, 45)},
    };
    const std::vector<LogEntry> entries = Entries(source);
    // Fatal on a mismatch, because the loop below uses the index of entries for expected too.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].local);
        ExpectEntry(entries[i], expected[i]);
    }

    ASSERT_TRUE(source.Read());  // a second read opens the journal again
    // Six again and not twelve: a read replaces the entries of the one before.
    EXPECT_EQ(source.EntryCount(), 6);
}

TEST_F(TavoSysLogTest, JournalNamedByItsFolder) {
    // The folder holds this one journal alone, so the count must equal that of naming the file
    // itself.
    UseJournal(std::filesystem::path(Journal()).parent_path());
    TavoSysLog source("Application", 1);
    ASSERT_TRUE(source.Init()) << source.lastError().CStr();
    ASSERT_TRUE(source.Read());
    EXPECT_EQ(source.EntryCount(), 6);
}

TEST_F(TavoSysLogTest, EmptyJournal) {
    UseJournal(Empty());
    TavoSysLog source("Application", 1);
    ASSERT_TRUE(source.Init());
    ASSERT_TRUE(source.Read());
    const LogEntry* entry = nullptr;
    EXPECT_FALSE(source.first(&entry));
    EXPECT_EQ(entry, nullptr);
}

// Spoils the type of the file's n-th entry object: the journal library then
// passes over that entry without a word.
void DamageEntry(const std::string& path, int n) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    // A failed read leaves the value at 0, which the walk below takes as its end.
    auto number = [&file](uint64_t offset) {  // little-endian, as the host
        uint64_t value = 0;
        file.seekg(static_cast<std::streamoff>(offset));
        file.read(reinterpret_cast<char*>(&value), sizeof value);
        return value;
    };
    // The journal file header holds the offset of the last object at byte 136 and the header's own
    // size at byte 88, which is where the first object starts.
    const uint64_t tail = number(136);
    for (uint64_t offset = number(88); offset <= tail;) {
        // An object begins with its type byte; its size is the 64-bit number eight bytes in.
        const uint64_t size = number(offset + 8);
        file.seekg(static_cast<std::streamoff>(offset));
        // A size of zero would keep the offset where it is and loop forever.
        if (size == 0) break;
        // Type 3 is an entry object. The count goes down on entry objects only, so n = 0 picks the
        // first and n = 1 the second.
        if (file.get() == 3 && n-- == 0) {
            // The get has moved past the type byte, and a file stream also needs a seek between
            // reading and writing.
            file.seekp(static_cast<std::streamoff>(offset));
            file.put('\x55');
            return;
        }
        // Objects start at multiples of eight: a size of 65 moves the offset by 72.
        offset += (size + 7) / 8 * 8;
    }
    ADD_FAILURE() << "no entry object to spoil in " << path;
}

// Whatever keeps the journal from being read whole is told, and the entries
// read before it stay.
TEST_F(TavoSysLogTest, AJournalThatCannotBeReadWholeSaysWhy) {
    namespace fs = std::filesystem;
    const std::string whole = Journal();
    const std::string cut = folder_ + "/cut.journal", spoilt = folder_ + "/spoilt.journal";
    fs::copy_file(whole, cut, fs::copy_options::overwrite_existing);
    // Keeps the start of the file and drops the objects its header still refers to.
    fs::resize_file(cut, 4096);
    fs::copy_file(whole, spoilt, fs::copy_options::overwrite_existing);
    // Spoils the first entry, HOSTA's. That leaves 11 of 12 readable and 5 of the 6 expected ones.
    DamageEntry(spoilt, 0);
    const std::string mixed = folder_ + "/mixed", copies = folder_ + "/copies";
    for (const std::string& dir : {mixed, copies}) fs::create_directories(dir);
    fs::copy_file(whole, mixed + "/a.journal", fs::copy_options::overwrite_existing);
    fs::copy_file(cut, mixed + "/b.journal", fs::copy_options::overwrite_existing);
    fs::copy_file(whole, copies + "/a.journal", fs::copy_options::overwrite_existing);
    fs::copy_file(whole, copies + "/b.journal", fs::copy_options::overwrite_existing);
    const std::string missing = folder_ + "/missing.journal";
    struct Case {
        std::string path;
        bool init, read;
        std::string error;
        int entries;
    } cases[] = {
        {missing, false, false, "Error openig System Event Log. \"" + missing + "\": No such file or directory", 0},
        {cut, false, false, "Error openig System Event Log. The journal file \"" + cut + "\" is truncated or damaged.", 0},
        {mixed, false, false,
         "Error openig System Event Log. The journal file \"" + mixed + "/b.journal\" is truncated or damaged.", 0},
        {spoilt, true, false,
         "Error reading System Event Log. The journal \"" + spoilt + "\" holds 12 entries; 11 of them could be read.", 5},
        {copies, true, true, "", 6},  // a copy of a file holds the same entries, read once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        UseJournal(c.path);
        TavoSysLog source("Application", 1);
        EXPECT_EQ(source.Init(), c.init);
        // Read is called only where Init is expected to succeed; in the other cases the error text
        // must come from Init.
        if (c.init) {
            EXPECT_EQ(source.Read(), c.read);
        }
        // The comparison is with a std::string, so it goes by content. The case of the copies
        // expects an empty text: a successful read leaves no error.
        EXPECT_EQ(source.lastError().CStr(), c.error);
        EXPECT_EQ(source.EntryCount(), c.entries);
    }
}

// Read again after the file was cut, as Refresh does.
TEST_F(TavoSysLogTest, AJournalCutAfterAReadSaysSoAtTheNext) {
    const std::string path = folder_ + "/shrinking.journal";
    std::filesystem::copy_file(Journal(), path, std::filesystem::copy_options::overwrite_existing);
    UseJournal(path);
    TavoSysLog source("Application", 1);
    ASSERT_TRUE(source.Init());
    ASSERT_TRUE(source.Read());
    EXPECT_EQ(source.EntryCount(), 6);
    // Init isn't repeated after the cut, so it is Read itself that must notice the damage.
    std::filesystem::resize_file(path, 100000);
    EXPECT_FALSE(source.Read());
    EXPECT_EQ(source.lastError().CStr(),
              "Error openig System Event Log. The journal file \"" + path + "\" is truncated or damaged.");
    // The six entries of the earlier read must not linger when the journal can't be opened again.
    EXPECT_EQ(source.EntryCount(), 0);
}

// Enough entries for the read to check from inside: a machine with no memory
// left stops it as a journal too large would, and a stop asked for ends it.
TEST_F(TavoSysLogTest, AReadStopsWhenMemoryRunsShortOrWhenAsked) {
    std::vector<Fields> entries(5000, Tavo(Message("HOSTA", "HSES + Arg= <GUEST1>", "20160314 09:05")));
    UseJournal(Build("large/tavo", entries));
    TavoSysLog source("Application", 1);
    ASSERT_TRUE(source.Init());
    ASSERT_TRUE(source.Read());
    EXPECT_EQ(source.EntryCount(), 5000);

    // The same source has just read all 5000 entries, so the failure can come only from the memory
    // places set here.
    source.setMemoryPlaces(memorytest::NothingLeft(folder_));
    EXPECT_FALSE(source.Read());
    EXPECT_EQ(std::string(source.lastError().CStr()),
              "The log \"" + std::string(source.name().CStr()) + "\" does not fit in memory.");
    EXPECT_EQ(source.EntryCount(), 0);
    // Running short of memory must not be reported as a stop that was asked for.
    EXPECT_FALSE(source.ReadStopped());

    // Puts the default places back first, so that the next failure is due to the callback alone.
    source.setMemoryPlaces({});
    source.setKeepReading([] { return false; });
    EXPECT_FALSE(source.Read());
    EXPECT_TRUE(source.ReadStopped());
    // How far the read gets before it asks the callback is left open; it just must not reach the
    // end.
    EXPECT_LT(source.EntryCount(), 5000);
}

TEST_F(TavoSysLogTest, LocalJournalWithoutSiteKey) {
    UseJournal("");
    TavoSysLog source("Application", 1);
    // Without the key this lookup fails, yet Init must succeed on the machine's own journal. What
    // that holds is unknown, so no entry count is checked.
    EXPECT_FALSE(source.RetriveMessageModule());
    EXPECT_TRUE(source.Init()) << source.lastError().CStr();
    EXPECT_TRUE(source.Read());
}

// Outside the journal's reader groups the journal opens all the same, but
// shows only the user's own entries: the trace says so.
TEST_F(TavoSysLogTest, TracesALimitedViewOfTheSystemJournal) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    // The statement runs in a child process, so the dropped rights, the trace writer and the
    // changed variable don't reach other tests. Groups go first and the user last, since after
    // setuid the process may no longer change its groups. The exit code is 0 only if the rights
    // were dropped, the journal opened and the trace held the sentence.
    EXPECT_EXIT(
        {
            setenv("SORVI_REGISTRY_FILE", "/nonexistent/registry.ini", 1);
            std::string trace;
            SetTraceWriter([&trace](std::string_view line) { trace += line; });
            DebugStreamC::Enable(1);
            SetDebugLevelMask(1, TRACE_MASK_DEFAULT);
            const bool dropped = setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
            TavoSysLog source("Application", 1);
            const bool opened = source.Init();
            const bool said = trace.find("neither group systemd-journal nor adm") != std::string::npos;
            std::exit(dropped && opened && said ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TavoSysLogTest, ParsesMessages) {
    // The texts come from the table below; the empty journal is there only so that Init has
    // something to open.
    UseJournal(Empty());
    struct Case {
        std::string text;
        int32_t language;
        bool accepted;
        Expected expected;
    };
    // The same message is parsed in three languages: 1 gives the English text, 2 the German one
    // and 0 the bare code HSES+. "HSES +" and "HCON+" show that the blank before the sign is
    // optional, and "\r\r\n" is accepted as a line end.
    const Case cases[] = {
        {Message("HOSTA", "HSES + Arg= <GUEST1>", "20160314 09:05", "\n", true), 1, true,
         {"HOSTA", "Session started. Guest: GUEST1.", "GUEST1", "GUEST1", 1, 1, Local(2016, 3, 14, 9, 5)}},
        {Message("HOSTA", "HSES + Arg= <GUEST1>", "20160314 09:05", "\n", true), 2, true,
         {"HOSTA", "Beginn der Kommunikation. Guest: GUEST1", "GUEST1", "GUEST1", 1, 1, Local(2016, 3, 14, 9, 5)}},
        {Message("HOSTA", "HSES + Arg= <GUEST1>", "20160314 09:05", "\n", true), 0, true,
         {"HOSTA", "HSES+", "GUEST1", "GUEST1", 1, 1, Local(2016, 3, 14, 9, 5)}},
        {Message("H", "HCON+ Arg= <x>", "20160314 09:05", "\r\r\n", true), 1, true,
         {"H", "Host started.", "x", "", 0, 1, Local(2016, 3, 14, 9, 5)}},
        // A missing final line end, an empty argument or a one-line message does not match.
        {Message("H", "HCON + Arg= <x>", "2016"), 1, false, {}},
        {Message("H", "HCON + Arg= <>", "2016", "\n", true), 1, false, {}},
        {"Tavo Host event 17 on H\n", 1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TavoSysLog source("Application", c.language);
        ASSERT_TRUE(source.Init());
        LogEntry entry;
        // Fatal on a mismatch, so that the fields of a wrongly refused entry aren't compared.
        ASSERT_EQ(source.ParseEventMessage(c.text.c_str(), entry), c.accepted);
        if (c.accepted) ExpectFields(entry, c.expected);
    }
}

TEST_F(TavoSysLogTest, ParsesInsertionStrings) {
    // Neither Init nor a journal is needed: the strings are handed over directly.
    TavoSysLog source("Application", 1);
    // The type is at index 0, the host at 1, the argument at 3 and the date at 6. Blanks inside
    // the type and the host are dropped, as is the line end, so "  HO ST\r\n" becomes HOST.
    const StringC seven[] = {"HCON     +", "  HO ST\r\n", "", "arg", "", "", "20160314 09:05"};
    LogEntry entry;
    ASSERT_TRUE(source.ParseEventStrings(seven, 7, entry));
    EXPECT_STREQ(entry.local_addr.CStr(), "HOST");
    EXPECT_STREQ(entry.event.CStr(), "Host started.");
    EXPECT_STREQ(entry.arg.CStr(), "arg");
    EXPECT_EQ(entry.type, 0);
    EXPECT_EQ(entry.time.GetTime(), Local(2016, 3, 14, 9, 5));
    LogEntry refused;
    // The same array passed as six strings is refused, though its first six are unchanged.
    EXPECT_FALSE(source.ParseEventStrings(seven, 6, refused));
    const StringC eight[] = {"HCON+", "H", "", "", "", "", "", ""};
    EXPECT_FALSE(source.ParseEventStrings(eight, 8, refused));
}

TEST_F(TavoSysLogTest, ParsesDates) {
    struct Case {
        const char* text;
        bool parsed;
        time_t time;
    };
    // The separators may vary, text may follow and the minute may have one digit. The year 1899
    // counts as parsed but gives the time -1, so a true result alone doesn't promise a usable
    // time.
    const Case cases[] = {
        {"20160314 09:05", true, Local(2016, 3, 14, 9, 5)},
        {"20160314-09.05 and more", true, Local(2016, 3, 14, 9, 5)},
        {"20160314 09:5", true, Local(2016, 3, 14, 9, 5)},
        {"18991231 00:00", true, -1},
        {"2016", false, 7},
        {"20160314 09", false, 7},
        {"", false, 7},
    };
    for (const Case& c : cases) {
        LogEntry entry;
        // A marker that none of the dates yields: finding 7 afterwards shows that a failed parse
        // left the time untouched.
        entry.time.SetValue(7);
        EXPECT_EQ(TavoSysLog::ParseDateTime(c.text, entry), c.parsed) << c.text;
        EXPECT_EQ(entry.time.GetTime(), c.time) << c.text;
    }
}

}  // namespace
