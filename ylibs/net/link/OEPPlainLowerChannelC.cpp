#include "net/link/OEPPlainLowerChannelC.h"

// Counted before the flag is read, and WantRoom sets the flag before it reads
// the count: a confirmation after a refused send is never lost.
void OEPPlainLowerChannelC::PostDataConf(uint32_t handle) {
    confirmations_.fetch_add(1);
    if (roomWanted_.load()) ChannelClass::PostDataConf(handle);
}

void OEPPlainLowerChannelC::WantRoom(uint64_t mark) {
    roomWanted_.store(true);
    if (confirmations_.load() != mark) ChannelClass::PostDataConf(0);
}
