#include "net/link/OEPLowerChannel.h"

#include <mutex>
#include <new>

#include "net/link/OEPOptionsC.h"
#include "net/transport/ChannelClass.h"

namespace {

constexpr uint32_t kLowerChannelSize = 28672;

std::mutex& OpsLock() {
    static std::mutex lock;
    return lock;
}

OEPSecureChannelOpsC& Ops() {
    static OEPSecureChannelOpsC ops;
    return ops;
}

OEPSecureChannelOpsC CurrentOps() {
    std::lock_guard<std::mutex> guard(OpsLock());
    return Ops();
}

}  // namespace

void SetOEPSecureChannelOps(const OEPSecureChannelOpsC& ops) {
    std::lock_guard<std::mutex> guard(OpsLock());
    Ops() = ops;
}

ChannelBaseClass* CreateOEPLowerChannel(const OEPOptionsC& options, uintptr_t key) {
    if (!options.secure) return new (std::nothrow) ChannelClass(key, options.lowerChannelMode, kLowerChannelSize);
    const OEPSecureChannelOpsC ops = CurrentOps();
    return ops.create ? ops.create(key) : nullptr;
}

bool OEPSecureTakeResult(ChannelBaseClass* channel, uint32_t* result) {
    const OEPSecureChannelOpsC ops = CurrentOps();
    return channel && ops.takeResult && ops.takeResult(channel, result);
}

uint32_t OEPSecureLastError(ChannelBaseClass* channel) {
    const OEPSecureChannelOpsC ops = CurrentOps();
    return channel && ops.lastError ? ops.lastError(channel) : 0;
}
