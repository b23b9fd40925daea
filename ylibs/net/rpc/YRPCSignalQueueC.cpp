#include "net/rpc/YRPCSignalQueueC.h"

void YRPCSignalQueueC::Signal() {
    if (enabled_) Put(0);
}

// Never destroyed, so that threads still running at exit may pass it.
YRPCSignalQueueC& DefaultSignalQueue = *new YRPCSignalQueueC(false);
