/*
 * Hands out call states through shared pointers whose deleter, Give, brings each state back to one
 * process-wide pool. Take prefers a spare and allocates otherwise. The lock covers just the spare
 * array and its count, so allocating, resetting and deleting happen outside it.
 */
#include "net/rpc/YRPCCursorPoolC.h"

#include <new>

#include "net/rpc/YRPCCommandCursorC_instance.h"

// Never destroyed: a cursor may still go after the static objects.
YRPCCursorPoolC& YRPCCursorPoolC::Get() {
    static YRPCCursorPoolC* const pool = new YRPCCursorPoolC;
    return *pool;
}

std::shared_ptr<YRPCCommandCursorC_instance> YRPCCursorPoolC::Take() {
    YRPCCursorPoolC& pool = Get();
    YRPCCommandCursorC_instance* state = nullptr;
    {
        std::lock_guard<std::mutex> guard(pool.lock_);
        if (pool.spareCount_ > 0) state = pool.spare_[--pool.spareCount_];
    }
    if (state == nullptr) state = new (std::nothrow) YRPCCommandCursorC_instance;
    if (state == nullptr) return nullptr;
    try {
        // If the control block cannot be allocated, shared_ptr itself calls Give on the state
        // before it throws.
        return std::shared_ptr<YRPCCommandCursorC_instance>(state, &YRPCCursorPoolC::Give);
    } catch (const std::bad_alloc&) {
        return nullptr;  // the state was given back
    }
}

void YRPCCursorPoolC::Give(YRPCCommandCursorC_instance* state) {
    // Reset before the state is listed, since another thread may take it at once.
    state->Reset();
    YRPCCursorPoolC& pool = Get();
    {
        std::lock_guard<std::mutex> guard(pool.lock_);
        if (pool.spareCount_ < kMaxSpare) {
            pool.spare_[pool.spareCount_++] = state;
            return;
        }
    }
    delete state;
}
