/*
 * Reads the Tavo host's records out of a systemd journal and turns them into log entries. Init
 * must succeed before Read: it compiles the message pattern and settles which journal is opened.
 * Read then starts the walk, during which CopyRecData filters the records and hands them to one of
 * two parsers, and WalkGoesOn can end it. Both parsers look the event up through FillEvent and
 * take the time from ParseDateTime; the cut flag carries a stop back to Read.
 */
#include "sources/TavoSysLog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/Trace.h"
#include "viewerlib/RegistryC.h"

namespace {

const char* const kSourceName = "Tavo Host for NT Service";
const char* const kModuleKey = "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Tavo Host for NT Service\\";
const char* const kModuleValue = "EventMessageFile";
// Group 1 is the number, 2 the host, 3 the code, 4 its sign or nothing, 5 the argument and 6 the
// date. The code's first character may be anything, so a leading star as in *SECPW stays in group
// 3. The argument needs at least one character between its brackets, while the date may be empty.
const char* const kMessagePattern =
    R"re([^\n]* +([[:digit:]]+) on ([^\n ]+) *\r*\n[^\n]*\r*\n *Type= (.[^ \+\-\*]*) *([\+\-\*]|) *Arg= )re"
    R"re(<([^>]+)>\r*\n[^\n]*\r*\n[^<]*<([^>]*)>\r*\n)re";
constexpr int kStringCount = 7;

void TraceJournal(int level, const char* a, const StringC& b) {
    DebugStreamC line(level, TRACE_MASK_DEFAULT);
    if (!line.IsEnabled()) return;
    line << a << b;
    line.Flush();
}

StringC Group(PagedArrayC<StringC>& groups, int i) {
    const StringC* group = groups.At(i);
    return group != nullptr ? *group : StringC();
}

StringC Without(const StringC& text, const char* characters) {
    StringC out;
    for (const char* p = text.CStr(); *p != '\0'; ++p)
        if (strchr(characters, *p) == nullptr) out += *p;
    return out;
}

}  // namespace

TavoSysLog::TavoSysLog(const char* logName, int32_t language) : LogSource(language), EventLogReaderC(logName) {}

TavoSysLog::~TavoSysLog() = default;

// Shown in the log-file column: in the language of the event texts.
StringC TavoSysLog::name() const { return language == LANGUAGE_GERMAN ? "Systemjournal" : "System Journal"; }

bool TavoSysLog::Init() {
    if (messagePattern.Init(kMessagePattern, 0).Code() != yr_Success) {
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "FATAL ERROR: Regular expression compilation failed\n");
        errorText = SourceError::Id::WrongPattern;
        return false;
    }
    hasModule = RetriveMessageModule();
    // The registry's journal replaces the one given to the constructor; closing comes first so
    // that open below starts on the new name.
    if (hasModule) {
        close();
        logName = modulePath;
    }
    if (open() == nullptr) {
        SetError(SourceError(SourceError::Id::JournalOpenFailed).Because(lastFailure()));
        return false;
    }
    return true;
}

bool TavoSysLog::RetriveMessageModule() {
    RegistryC registry;
    const bool read = registry.getValue(kModuleKey, kModuleValue, modulePath, sizeof modulePath);
    if (!read) modulePath[0] = '\0';
    DebugPrintLevelMask(2, TRACE_MASK_DEFAULT, "Tavo Message module path: %s\n", modulePath);
    return modulePath[0] != '\0';
}

bool TavoSysLog::Read() {
    ClearEntries();
    errorText = {};
    cut = false;
    const int32_t read = readAll();
    if (read == 1) return true;
    if (cut) return false;  // the error says why
    // The entries read before a failure stay.
    const SourceError::Id failed = read == 0 ? SourceError::Id::JournalOpenFailed : SourceError::Id::JournalReadFailed;
    SetError(SourceError(failed).Because(lastFailure()));
    return false;
}

bool TavoSysLog::WalkGoesOn() {
    // Read has to tell a stop from a journal failure, since it must not overwrite the error of a
    // stop with lastFailure.
    cut = !ReadGoesOn();
    return !cut;
}

void TavoSysLog::CopyRecData(sd_journal* record) {
    EventLogReaderC::CopyRecData(record);
    if (!(sourceName == kSourceName)) {
        TraceJournal(4, "Source: ", sourceName);
        return;
    }
    if (eventType != JOURNAL_PRIORITY_INFO) {
        DebugPrintLevelMask(4, TRACE_MASK_DEFAULT, "Wrong event type: %u Should be: %u\n",
                            static_cast<unsigned>(eventType), static_cast<unsigned>(JOURNAL_PRIORITY_INFO));
        return;
    }
    // The entry joins the list before it is parsed. A rejected one is taken off again by
    // DropLastEntry, which is right only while no other entry is added in between.
    LogEntry* entry = NewEntry();
    if (entry == nullptr) return;
    bool accepted;
    StringC message;
    if (FieldText(record, "MESSAGE", message)) {
        // The journal drops the final line feed that the five-line form ends with.
        if (message.Length() == 0 || message.CStr()[message.Length() - 1] != '\n') message += '\n';
        TraceJournal(3, "DATA: ", message);
        accepted = ParseEventMessage(message, *entry);
    } else {
        // The strings count from TAVO_STRING_1 and end at the first gap: with 1, 2 and 4 present
        // count is 2, and the record is rejected. Room beyond seven lets a record with eight
        // strings be noticed and rejected too.
        StringC strings[kMaxStrings];
        int count = 0;
        char field[32];
        for (; count < kMaxStrings; ++count) {
            snprintf(field, sizeof field, "TAVO_STRING_%d", count + 1);
            if (!FieldText(record, field, strings[count])) break;
        }
        accepted = ParseEventStrings(strings, count, *entry);
    }
    if (!accepted) DropLastEntry();
}

// HSES+ with the argument PC1 has argKind 1, so PC1 becomes the remote address as well as the
// argument. False does not reject the entry: ApplyUnknownEvent has dealt with it, and a caller may
// still put in its own text.
bool TavoSysLog::FillEvent(const StringC& code, const StringC& arg, LogEntry& entry) {
    entry.arg = KeptText(arg);
    const EventDef* row = nullptr;
    if (!findEvent(code, &row)) {
        ApplyUnknownEvent(code, entry);
        return false;
    }
    ApplyEvent(*row, entry);
    if (row->argKind == 1) entry.remote_addr = SameText(entry.arg);
    entry.event = FilledText(EventText(*row, language), arg.CStr(), arg.Length());
    return true;
}

bool TavoSysLog::ParseEventMessage(const StringC& text, LogEntry& entry) {
    PagedArrayC<StringC> groups;
    if (messagePattern.Execute(text, groups).Code() != yr_Success) return false;
    // The host group runs on over the carriage returns of CR LF line ends.
    StringC host = Group(groups, 2);
    while (host.Length() > 0 && host.CStr()[host.Length() - 1] == '\r') host = host.Left(host.Length() - 1);
    entry.local_addr = SharedText(host);
    FillEvent(Group(groups, 3) + Group(groups, 4), Group(groups, 5), entry);
    entry.mode_type = 1;
    ParseDateTime(Group(groups, 6), entry);
    for (int i = 1; i <= 6; ++i) {
        DebugPrintLevelMask(3, TRACE_MASK_DEFAULT, "Group %d: %s\n", i, Group(groups, i).CStr());
    }
    return true;
}

bool TavoSysLog::ParseEventStrings(const StringC* strings, int count, LogEntry& entry) {
    if (count != kStringCount) return false;
    entry.local_addr = SharedText(Without(strings[1], " \r\n"));
    // Blanks go before the lookup, so HCON and + with five blanks between them are looked up as
    // HCON+. For an unknown code the event text is the first string with its blanks, followed by
    // the argument.
    if (!FillEvent(Without(strings[0], " "), strings[3], entry)) entry.event = strings[0] + strings[3];
    entry.mode_type = 1;
    ParseDateTime(strings[6], entry);
    return true;
}

bool TavoSysLog::ParseDateTime(const StringC& date, LogEntry& entry) {
    DebugPrintLevelMask(4, TRACE_MASK_DEFAULT, "TavoSysLog::ParseDateTime IN: %s\n", date.CStr());
    // Year, month and day fill positions 0 to 7, the hour starts at 9 and the minute at 12;
    // positions 8 and 11 are skipped, so any separator does. A text of eight characters leaves
    // hour and minute empty and returns false.
    const StringC parts[] = {date.Mid(0, 4), date.Mid(4, 2), date.Mid(6, 2), date.Mid(9, 2), date.Mid(12, 2)};
    DebugPrintLevelMask(3, TRACE_MASK_DEFAULT, "Parsed values: %s %s %s %s %s\n", parts[0].CStr(), parts[1].CStr(),
                        parts[2].CStr(), parts[3].CStr(), parts[4].CStr());
    for (const StringC& part : parts)
        if (part.Length() == 0) return false;
    entry.time.SetValue(DateTimeC().Set(atoi(parts[0].CStr()), atoi(parts[1].CStr()), atoi(parts[2].CStr()),
                                        atoi(parts[3].CStr()), atoi(parts[4].CStr()), 0));
    DebugPrintLevelMask(4, TRACE_MASK_DEFAULT, "TavoSysLog::ParseDateTime OUT\n");
    return true;
}
