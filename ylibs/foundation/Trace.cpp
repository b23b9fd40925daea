/*
 * Filters, formats and emits trace lines. The printf-style functions format through DebugPrintV,
 * which, like DebugHexDump, tests level and mask before doing any work, then fills a DebugStreamC
 * whose Flush hands the line to WriteLine. From there it goes to the installed writer or, without
 * one, to a descriptor chosen at first use. The lock covers only the writer; the switch, level,
 * mask and sink are plain process-wide variables. LogSinkWrite is a separate path that ignores the
 * filter.
 */
#include "foundation/Trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "foundation/DateTimeC.h"
#include "foundation/StringC.h"

namespace {

int g_enabled = 0;
int g_level = 0;
unsigned g_mask = TRACE_MASK_DEFAULT;
LogSinkC* g_sink = nullptr;

const char* const kModuleNames[TRACE_MODULE_COUNT + 1] = {
    "default", "socket",  "tcp",    "sync",     "oep",    "thread",   "string",  "channel",
    "packet",  "cbsc",    "odbc",   "serverdb", "params", "sqlite",   "tool",    "ouap",
    "yrpc",    "cipher",  "state",  "csv",      "yss",    "oap",      "hash",    "ymsg",
    "options", "regex",   "viewer", "report",   "misc",   ""};

// A function-local static, like the writer below, is built at first use, so static constructors
// elsewhere can already trace.
std::mutex& WriterLock() {
    static std::mutex lock;
    return lock;
}

TraceWriter& Writer() {
    static TraceWriter writer;
    return writer;
}

int OutputFd() {
    // The environment is read once, so changing the variable after the first line has no effect. A
    // file that cannot be opened falls back to standard error.
    static const int fd = [] {
        const char* path = getenv("YTRACE_FILE");
        if (path == nullptr || *path == '\0') return STDERR_FILENO;
        int file = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        return file < 0 ? STDERR_FILENO : file;
    }();
    return fd;
}

void WriteLine(const char* text, size_t length) {
    {
        // Held while the writer runs, so its calls never overlap. A writer must not emit trace
        // lines or call SetTraceWriter itself, because std::mutex is not recursive.
        std::lock_guard<std::mutex> guard(WriterLock());
        if (Writer()) {
            Writer()(std::string_view(text, length));
            return;
        }
    }
    // One write per line, so lines of different threads never interleave.
    ssize_t ignored = write(OutputFd(), text, length);
    (void)ignored;
}

// A mask of 0 belongs to no module and skips the module test. With g_level 4, a line of level 4
// passes and one of level 5 does not.
bool Passes(int level, unsigned mask) {
    if (!g_enabled) return false;
    if (mask != 0 && (mask & g_mask) == 0) return false;
    return level <= g_level;
}

}  // namespace

DebugStreamC::DebugStreamC(int level, unsigned mask) : level_(level), mask_(mask) { text_[0] = '\0'; }

bool DebugStreamC::IsEnabled() const { return Passes(level_, mask_); }

void DebugStreamC::Append(const char* text, int length) {
    if (!IsEnabled() || length_ >= kMaxText) return;
    // A piece that would fill the room exactly counts as too long. With 4020 bytes held, room is
    // 3: two more bytes are appended whole, while three or more end the text in "..." and make
    // later appends return at once.
    int room = kMaxText - length_;
    if (length < room) {
        memcpy(text_ + length_, text, length);
        length_ += length;
    } else {
        memcpy(text_ + length_, text, room);
        length_ = kMaxText;
        memcpy(text_ + kMaxText - 3, "...", 3);
    }
    text_[length_] = '\0';
}

DebugStreamC& DebugStreamC::operator<<(int value) {
    char buffer[16];
    Append(buffer, snprintf(buffer, sizeof buffer, "%d", value));
    return *this;
}

DebugStreamC& DebugStreamC::operator<<(unsigned value) {
    char buffer[16];
    Append(buffer, snprintf(buffer, sizeof buffer, "%u", value));
    return *this;
}

DebugStreamC& DebugStreamC::operator<<(const char* text) {
    if (text != nullptr) Append(text, static_cast<int>(strlen(text)));
    return *this;
}

DebugStreamC& DebugStreamC::operator<<(const StringC& text) {
    if (!text.IsNull()) Append(text.CStr(), text.Length());
    return *this;
}

void DebugStreamC::Flush() {
    if (IsEnabled()) WriteLine(text_, length_);
}

void DebugStreamC::Enable(int on) { g_enabled = on; }

bool IsDebugEnabled() { return g_enabled != 0; }

void SetDebugLevelMask(int level, unsigned mask) {
    g_level = level;
    g_mask = mask;
    // Goes straight to WriteLine, past the filter, so the change is reported even when the new
    // level or mask would suppress it.
    if (g_enabled) {
        char line[64];
        int length = snprintf(line, sizeof line, "DEBUG LEVEL/MASK : %d, 0x%x\n", level, mask);
        WriteLine(line, length);
    }
}

void GetDebugLevelMask(int* level, unsigned* mask) {
    if (level) *level = g_level;
    if (mask) *mask = g_mask;
}

unsigned DebugModuleMask(const char* name) {
    if (name == nullptr) return 0;
    for (int id = 0; id < TRACE_MODULE_COUNT; ++id) {
        // The table index is the bit number: "socket" at index 1 gives 0x2, equal to
        // TRACE_MASK_SOCKET. Table order and mask constants must therefore stay in step.
        if (strcmp(kModuleNames[id], name) == 0) return 1u << id;
    }
    return 0;
}

const char* DebugModuleName(int id) { return (id >= 0 && id < TRACE_MODULE_COUNT) ? kModuleNames[id] : ""; }

void DebugPrintV(int level, unsigned mask, const char* fmt, va_list args) {
    if (!Passes(level, mask)) return;
    char text[DebugStreamC::kMaxText + 2];
    vsnprintf(text, sizeof text, fmt, args);  // one byte past the limit, so a long line shows "..."
    DebugStreamC line(level, mask);
    line << text;
    line.Flush();
}

// A macro, since va_start must run in the variadic function itself; it relies on the parameter
// being called fmt.
#define Y_FORWARD(level, mask)            \
    va_list args;                         \
    va_start(args, fmt);                  \
    DebugPrintV((level), (mask), fmt, args); \
    va_end(args)

void DebugPrint(const char* fmt, ...) { Y_FORWARD(0, 0); }
void DebugPrintLevel(int level, const char* fmt, ...) { Y_FORWARD(level, 0); }
void DebugPrintLevelMask(int level, unsigned mask, const char* fmt, ...) { Y_FORWARD(level, mask); }
void YMsgTrace(int level, const char* fmt, ...) { Y_FORWARD(level, TRACE_MASK_YMSG); }
void YMsgDecodeTrace(const char* fmt, ...) { Y_FORWARD(0, TRACE_MASK_YMSG); }

#undef Y_FORWARD

void DebugHexDump(const void* data, int len, const char* title, int perLine, int level, unsigned mask) {
    if (!Passes(level, mask) || data == nullptr || len < 0) return;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::string text = title ? title : "";
    // Stops once the text passes the line limit, so a huge len costs little and Append still sees
    // an overlong text to mark. With perLine 16 a break follows bytes 16, 32 and so on; 0 gives no
    // breaks.
    for (int i = 0; i < len && static_cast<int>(text.size()) <= DebugStreamC::kMaxText; ++i) {
        char hex[4];
        snprintf(hex, sizeof hex, "%02X ", bytes[i]);
        text += hex;
        if (perLine > 0 && (i + 1) % perLine == 0) text += "\r\n";
    }
    DebugStreamC line(level, mask);
    line << text.c_str();
    line.Flush();
}

bool WarnUnless(bool cond, const char* fmt, ...) {
    if (cond) return true;
    va_list args;
    va_start(args, fmt);
    va_list copy;
    // Formatting uses up a va_list, so the second output needs its own copy, taken before the
    // first.
    va_copy(copy, args);
    DebugPrintV(0, 0, fmt, args);
    vfprintf(stderr, fmt, copy);
    va_end(copy);
    va_end(args);
    return false;
}

void SetTraceWriter(TraceWriter writer) {
    // Waits for a line in delivery, so the old writer is no longer running or called once this
    // returns.
    std::lock_guard<std::mutex> guard(WriterLock());
    Writer() = std::move(writer);
}

// Keeps only the pointer: the sink must outlive its installation, and null removes it.
void SetLogSink(LogSinkC* sink) { g_sink = sink; }

void LogSinkWrite(const char* text, bool withTime) {
    if (g_sink == nullptr || text == nullptr) return;
    std::string line;
    if (withTime) {
        DateTimeC now;
        now.SetNow();
        // Without a stamp the text is still written, just with no prefix.
        if (const char* stamp = now.ToString()) line = std::string(stamp) + ": ";
    }
    line += text;
    g_sink->Write(line.c_str());
}
