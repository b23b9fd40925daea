/*
 * Walks a systemd journal from its oldest entry on, hands each record to CopyRecData and then
 * judges whether the walk was complete. open takes the local system journal or, for an absolute
 * path, a file or folder whose headers checkFiles reads first, to refuse damaged files and add up
 * the entries they hold. readAll compares that sum with the entries it walked. The reason for a
 * failure is kept in failure, which the next real opening resets.
 */
#include "sources/EventLogReaderC.h"

#include <endian.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/TextDecoding.h"
#include "foundation/Trace.h"

namespace {

// The groups whose members read every entry of the system journal.
const char* const kJournalGroups[] = {"systemd-journal", "adm"};

// The effective group is compared on its own, since getgroups need not list it. An unknown group
// name counts as not being a member.
bool InGroup(const char* name) {
    const group* entry = getgrnam(name);
    if (entry == nullptr) return false;
    if (getegid() == entry->gr_gid) return true;
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? count : 0);
    // The first call only asked for the number; if the list cannot be fetched with that same
    // count, the user is taken as no member.
    if (count > 0 && getgroups(count, groups.data()) == count) {
        for (gid_t gid : groups)
            if (gid == entry->gr_gid) return true;
    }
    return false;
}

// Others are shown only their own entries, without any error from the journal.
void TraceLimitedAccess() {
    if (geteuid() == 0) return;
    for (const char* name : kJournalGroups)
        if (InGroup(name)) return;
    DebugPrintLevelMask(1, TRACE_MASK_DEFAULT,
                        "System journal: the user is in neither group systemd-journal nor adm, "
                        "so only the user's own entries can be read\n");
}

// The start of a journal file's header, far enough for the entry count; its
// numbers are little-endian.
constexpr char kJournalSignature[8] = {'L', 'P', 'K', 'S', 'H', 'H', 'R', 'H'};
// Byte offsets of the header fields used here. The entry count at 152 is the last of them, and its
// 8 bytes make up the 160 that are read.
constexpr size_t kFileIdAt = 24;
constexpr size_t kHeaderSizeAt = 88;
constexpr size_t kArenaSizeAt = 96;
constexpr size_t kEntriesAt = 152;
constexpr size_t kHeaderRead = 160;

uint64_t Little64(const unsigned char* bytes) {
    uint64_t value;
    // Copied rather than read through a cast pointer, because the bytes need not be aligned for a
    // 64-bit number.
    memcpy(&value, bytes, sizeof value);
    return le64toh(value);
}

enum class FileState { Whole, Damaged, Unreadable };

// A file is whole when it is as long as its header says; its id tells a copy
// of a file from another file.
FileState ReadHeader(const std::string& path, std::string* fileId, uint64_t* entries) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path names a FIFO.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return FileState::Unreadable;
    unsigned char header[kHeaderRead];
    struct stat status;
    const ssize_t got = fstat(fd, &status) == 0 ? pread(fd, header, sizeof header, 0) : -1;
    ::close(fd);
    if (got < 0) return FileState::Unreadable;
    // A file shorter than 160 bytes, an empty one too, is damaged rather than unreadable: it could
    // be read, but has no full header.
    if (static_cast<size_t>(got) < sizeof header || memcmp(header, kJournalSignature, sizeof kJournalSignature) != 0)
        return FileState::Damaged;
    const uint64_t headerSize = Little64(header + kHeaderSizeAt);
    const uint64_t arenaSize = Little64(header + kArenaSizeAt);
    // The sum is checked for overflow before it is formed. A header size of 240 with an arena of
    // 1000 needs a file of at least 1240 bytes; a longer one is still whole.
    if (headerSize < kHeaderRead || arenaSize > UINT64_MAX - headerSize ||
        headerSize + arenaSize > static_cast<uint64_t>(status.st_size))
        return FileState::Damaged;
    // The id is 16 raw bytes that may include zeros, so its length is given explicitly.
    fileId->assign(reinterpret_cast<const char*>(header + kFileIdAt), 16);
    *entries = Little64(header + kEntriesAt);
    return FileState::Whole;
}

// The file itself, or the ".journal" files of a folder.
std::vector<std::string> JournalFiles(const char* path) {
    std::error_code error;
    // A path that cannot be examined is no folder either and is returned as a file, so the failure
    // shows when it is opened.
    if (!std::filesystem::is_directory(path, error)) return {path};
    std::vector<std::string> files;
    // A folder that cannot be opened for listing gives no files here; subfolders are not entered.
    for (const auto& item : std::filesystem::directory_iterator(path, error)) {
        if (item.path().extension() == ".journal" && item.is_regular_file(error)) files.push_back(item.path());
    }
    return files;
}

int OpenPath(sd_journal** journal, const char* path) {
    struct stat status;
    if (stat(path, &status) == 0 && S_ISDIR(status.st_mode)) return sd_journal_open_directory(journal, path, 0);
    const char* paths[] = {path, nullptr};
    return sd_journal_open_files(journal, paths, 0);
}

}  // namespace

EventLogReaderC::EventLogReaderC(const char* logName) : logName(logName) {}

EventLogReaderC::~EventLogReaderC() { close(); }

sd_journal* EventLogReaderC::open() {
    // An open journal is handed back as it stands, with its read position, failure and
    // filedEntries untouched.
    if (handle != nullptr) return handle;
    failure = {};
    filedEntries = 0;
    const bool ownPath = namedByPath();
    sd_journal* journal = nullptr;
    int rc = -EBADMSG;  // a damaged file, as checkFiles tells
    if (!ownPath) {
        rc = sd_journal_open(&journal, SD_JOURNAL_LOCAL_ONLY);
    } else if (checkFiles()) {  // the journal library passes over a damaged file of a folder without a word
        rc = OpenPath(&journal, logName.CStr());
    }
    if (rc < 0) {
        // checkFiles may already have named the damaged file; that reason is kept over the general
        // one made from rc.
        if (failure.IsEmpty()) {
            failure = ownPath ? SourceError(SourceError::Id::JournalPathFailed, {logName.CStr(), strerror(-rc)})
                              : SourceError::Outside(strerror(-rc));
        }
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "EventLogReaderC::open: %s\n", failure.English().CStr());
        return nullptr;
    }
    if (!ownPath) TraceLimitedAccess();
    sd_journal_set_data_threshold(journal, 0);  // whole fields, however long
    handle = journal;
    return handle;
}

void EventLogReaderC::close() {
    if (handle == nullptr) return;
    sd_journal_close(handle);
    handle = nullptr;
}

int32_t EventLogReaderC::readAll() {
    if (open() == nullptr) return 0;
    uint64_t walked = 0;
    int rc = 0;
    bool stopped = false;
    while (!stopped && (rc = sd_journal_next(handle)) > 0) {
        CopyRecData(handle);
        ++walked;
        // Asked after the record was handed over and counted, so a stop loses no record already
        // read.
        stopped = !WalkGoesOn();
    }
    // Closed however the walk ended, so that the next readAll opens the journal anew and starts at
    // its oldest entry.
    close();
    // The journal library passes over entries it cannot read without a word:
    // the headers tell how many there are.
    if (stopped) {
        failure = SourceError::Id::JournalNotToItsEnd;
    } else if (rc < 0) {
        failure = SourceError(SourceError::Id::JournalBroken, {strerror(-rc)});
    } else if (walked < filedEntries) {
        // With 100 entries in the headers and 97 walked, the read fails. The system journal leaves
        // filedEntries at 0 and so cannot come out short, and more entries than counted are no
        // failure.
        failure = SourceError(SourceError::Id::JournalShort,
                              {logName.CStr(), std::to_string(filedEntries), std::to_string(walked)});
    }
    return failure.IsEmpty() ? 1 : -1;
}

bool EventLogReaderC::checkFiles() {
    std::set<std::string> seen;  // a copy of a file holds the same entries
    for (const std::string& file : JournalFiles(logName.CStr())) {
        std::string id;
        uint64_t entries = 0;
        const FileState state = ReadHeader(file, &id, &entries);
        if (state == FileState::Damaged) {
            failure = SourceError(SourceError::Id::JournalDamaged, {file});
            return false;
        }
        // A file of 100 entries, a copy of it and another file of 50 make 150, as the copy's id is
        // already in seen. An unreadable file adds nothing and does not end the check.
        if (state == FileState::Whole && seen.insert(id).second) filedEntries += entries;
    }
    return true;
}

// When it returns false, out keeps its old value; callers must clear it or use the result.
bool EventLogReaderC::FieldText(sd_journal* record, const char* field, StringC& out) {
    const void* data = nullptr;
    size_t length = 0;
    if (sd_journal_get_data(record, field, &data, &length) < 0) return false;
    // The data comes as name, "=" and value, with its length and no terminator to rely on. For
    // "PRIORITY=3" the length is 10 and the prefix 9, which leaves one byte of text.
    const size_t prefix = strlen(field) + 1;  // "FIELD="
    if (length < prefix) return false;
    out = TextFromBytes(static_cast<const char*>(data) + prefix, static_cast<int>(length - prefix));
    return true;
}

void EventLogReaderC::CopyRecData(sd_journal* record) {
    // Cleared first, since FieldText leaves it alone when the field is absent and the previous
    // record's name would carry over.
    sourceName = StringC();
    FieldText(record, "SYSLOG_IDENTIFIER", sourceName);
    StringC priority;
    eventType = FieldText(record, "PRIORITY", priority) ? static_cast<uint16_t>(atoi(priority.CStr()))
                                                        : JOURNAL_PRIORITY_INFO;
}
