#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <mutex>

class YRPCCommandCursorC_instance;

// Call states that no cursor holds any more, kept ready for the next calls:
// a state and its event descriptor are made only when none is spare.
class YRPCCursorPoolC {
public:
    // A fresh, unattached state; null when no memory could be had.
    static std::shared_ptr<YRPCCommandCursorC_instance> Take();

private:
    static constexpr size_t kMaxSpare = 64;

    YRPCCursorPoolC() = default;
    ~YRPCCursorPoolC() = default;
    static YRPCCursorPoolC& Get();
    // The state's last holder has gone: reset and kept, or deleted when
    // enough are spare.
    static void Give(YRPCCommandCursorC_instance* state);

    std::mutex lock_;
    std::array<YRPCCommandCursorC_instance*, kMaxSpare> spare_{};  // under lock_
    size_t spareCount_ = 0;
};
