#pragma once

#include <cstdarg>
#include <functional>
#include <string_view>

class StringC;

// Module masks with a fixed use; the rest of the 29 modules are named in Trace.cpp.
constexpr unsigned TRACE_MASK_DEFAULT = 0x1;
constexpr unsigned TRACE_MASK_SOCKET = 0x2;
constexpr unsigned TRACE_MASK_TCP = 0x4;
constexpr unsigned TRACE_MASK_OEP = 0x10;
constexpr unsigned TRACE_MASK_CSV = 0x80000;
constexpr unsigned TRACE_MASK_YSS = 0x100000;
constexpr unsigned TRACE_MASK_OAP = 0x200000;
constexpr unsigned TRACE_MASK_YMSG = 0x800000;
constexpr int TRACE_MODULE_COUNT = 29;

// One trace line, built on the caller's stack and written with one call.
class DebugStreamC {
public:
    static constexpr int kMaxText = 4023;

    DebugStreamC(int level, unsigned mask);

    bool IsEnabled() const;
    DebugStreamC& operator<<(int value);
    DebugStreamC& operator<<(unsigned value);
    DebugStreamC& operator<<(const char* text);
    DebugStreamC& operator<<(const StringC& text);
    void Flush();
    const char* Text() const { return text_; }

    static void Enable(int on);

private:
    void Append(const char* text, int length);

    int level_;
    unsigned mask_;
    int length_ = 0;
    char text_[kMaxText + 1];
};

void SetDebugLevelMask(int level, unsigned mask);
void GetDebugLevelMask(int* level, unsigned* mask);
bool IsDebugEnabled();
unsigned DebugModuleMask(const char* name);
// Name of module id 0..28, "" past the end of the table.
const char* DebugModuleName(int id);

void DebugPrintV(int level, unsigned mask, const char* fmt, va_list args);
void DebugPrint(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void DebugPrintLevel(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void DebugPrintLevelMask(int level, unsigned mask, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void YMsgTrace(int level, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void YMsgDecodeTrace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void DebugHexDump(const void* data, int len, const char* title, int perLine, int level, unsigned mask);
bool WarnUnless(bool cond, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Where trace lines go: standard error, or the file named by YTRACE_FILE.
// Tests replace it with a capture; an empty function restores the default.
using TraceWriter = std::function<void(std::string_view line)>;
void SetTraceWriter(TraceWriter writer);

// Optional log sink; neither program installs one.
class LogSinkC {
public:
    using Callback = std::function<void(const char* text)>;
    explicit LogSinkC(Callback callback) : callback_(std::move(callback)) {}
    void SetEnabled(bool on) { enabled_ = on; }
    void Write(const char* text) const {
        if (enabled_ && callback_) callback_(text);
    }

private:
    Callback callback_;
    bool enabled_ = true;
};

void SetLogSink(LogSinkC* sink);
void LogSinkWrite(const char* text, bool withTime);
