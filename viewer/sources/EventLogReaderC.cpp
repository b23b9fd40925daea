#include "sources/EventLogReaderC.h"

#include <grp.h>
#include <sys/stat.h>
#include <systemd/sd-journal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/Trace.h"
#include "sources/TextDecoding.h"

namespace {

// The groups whose members read every entry of the system journal.
const char* const kJournalGroups[] = {"systemd-journal", "adm"};

bool InGroup(const char* name) {
    const group* entry = getgrnam(name);
    if (entry == nullptr) return false;
    if (getegid() == entry->gr_gid) return true;
    const int count = getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? count : 0);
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
    if (handle != nullptr) return handle;
    const bool ownPath = logName.CStr()[0] == '/';
    sd_journal* journal = nullptr;
    const int rc = ownPath ? OpenPath(&journal, logName.CStr()) : sd_journal_open(&journal, SD_JOURNAL_LOCAL_ONLY);
    if (rc < 0) {
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "EventLogReaderC::open: %s: %s\n",
                            ownPath ? logName.CStr() : "system journal", strerror(-rc));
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
    // The end of the journal and a read error are not told apart.
    while (sd_journal_next(handle) > 0) CopyRecData(handle);
    close();
    return 1;
}

bool EventLogReaderC::FieldText(sd_journal* record, const char* field, StringC& out) {
    const void* data = nullptr;
    size_t length = 0;
    if (sd_journal_get_data(record, field, &data, &length) < 0) return false;
    const size_t prefix = strlen(field) + 1;  // "FIELD="
    if (length < prefix) return false;
    out = TextFromBytes(static_cast<const char*>(data) + prefix, static_cast<int>(length - prefix));
    return true;
}

void EventLogReaderC::CopyRecData(sd_journal* record) {
    sourceName = StringC();
    FieldText(record, "SYSLOG_IDENTIFIER", sourceName);
    StringC priority;
    eventType = FieldText(record, "PRIORITY", priority) ? static_cast<uint16_t>(atoi(priority.CStr()))
                                                        : JOURNAL_PRIORITY_INFO;
}
