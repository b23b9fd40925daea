/*
 * Gathers trace lines in memory for a test to check. The constructor installs a writer that
 * appends to lines_ and then switches tracing on; the destructor switches it off before removing
 * the writer. mutex_ guards lines_, as lines may come from other threads, and readers work on the
 * copy Lines makes.
 */
#pragma once

// Captures the trace lines written while it lives; set it up before the
// threads under test start.

#include <mutex>
#include <string>
#include <vector>

#include "foundation/Trace.h"

namespace nettest {

class TraceCapture {
public:
    explicit TraceCapture(int level = 3, unsigned mask = 0xFFFFFFFFu) {
        SetTraceWriter([this](std::string_view line) {
            std::lock_guard<std::mutex> guard(mutex_);
            lines_.emplace_back(line);
        });
        DebugStreamC::Enable(1);
        SetDebugLevelMask(level, mask);
        Clear();
    }
    ~TraceCapture() {
        SetDebugLevelMask(0, TRACE_MASK_DEFAULT);
        DebugStreamC::Enable(0);
        SetTraceWriter(nullptr);
    }
    // The installed writer holds this object's address, so a copy would receive no lines.
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    std::vector<std::string> Lines() {
        std::lock_guard<std::mutex> guard(mutex_);
        return lines_;
    }
    // The lines as one text.
    std::string Text() {
        std::string text;
        for (const auto& line : Lines()) text += line;
        return text;
    }
    int Count(const std::string& text) {
        int n = 0;
        // Counts whole lines equal to the text, not lines containing it.
        for (const auto& line : Lines()) n += line == text ? 1 : 0;
        return n;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(mutex_);
        lines_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace nettest
