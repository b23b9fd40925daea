/*
 * Matches a confirmed handle against the oldest waiting one and traces a miss.
 */
#include "net/secure/YSSHandleQueueC.h"

#include "foundation/Trace.h"

bool YSSHandleQueueC::TakeExpected(uint32_t handle, const char* operation) {
    // Read before Get removes an entry: with 3 waiting, the trace reports 2.
    const int left = Count();
    uint32_t expected = 0;
    if (!Get(expected)) {
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "-- Channel error: %s Get failed\n", operation);
        return false;
    }
    if (expected != handle) {
        DebugPrintLevel(0, "-- Channel error: %s for unexpected handle %d. Expected: %d. In queue: %d\n", operation,
                        static_cast<int>(handle), static_cast<int>(expected), left - 1);
        return false;
    }
    return true;
}
