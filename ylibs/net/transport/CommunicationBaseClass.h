#pragma once

#include <cstdint>

#include "foundation/BasicSemClass.h"
#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"
#include "foundation/LinkedListC.h"
#include "foundation/StringC.h"
#include "foundation/ThreadClass.h"
#include "net/transport/CommEvents.h"

class ChannelBaseClass;

// The interface of every transport: it sends for the channels registered on
// it, hands them what it receives, and reports connection events (COMM_) to
// its owner through its own event (key k). Broadcasts hold the transport's
// lock while they call into the channels, newest registered first.
class CommunicationBaseClass : public ThreadClass {
public:
    static constexpr uint32_t kMaxPacketSize = 4096;

    explicit CommunicationBaseClass(uintptr_t key);
    // Clears the transport of every channel still registered; never deletes them.
    ~CommunicationBaseClass() override;

    // The transport's own event, set while connection events wait.
    virtual BasicSemClass* GetHandle();
    // Options blocks are the subclass's own; the base accepts anything.
    virtual bool SetOptions(const void* options);
    virtual bool GetOptions(void* options);
    // Oldest connection event; false with COMM_NONE when there is none.
    virtual bool GetCommEvent(uint32_t* code, uint8_t* parameter) = 0;
    virtual bool Connect(const char* address) = 0;
    virtual bool Listen() = 0;
    // Takes an incoming call as a new transport with the given key; base: false.
    virtual bool Accept(CommunicationBaseClass** newConnection, uintptr_t key);
    virtual bool Disconnect() = 0;
    virtual bool Close() = 0;
    virtual bool Reject(uint32_t reason);
    // Sets the channel's transport to this, then lists it (newest first).
    virtual bool RegisterChannel(ChannelBaseClass* channel);
    virtual bool AttachUser(ChannelBaseClass* user);
    // Clears the channel's transport, then unlists it; false when not listed.
    virtual bool ReleaseChannel(ChannelBaseClass* channel);
    virtual bool DetachUser(ChannelBaseClass* user);
    virtual void SetDebugLevel(int32_t level);
    virtual StringC GetName();
    // Largest payload of one send call.
    virtual uint32_t GetMaxPacketSize();
    // closed, when given, is set to 0 on entry (the link sets it to 1 when the
    // sending channel is closed).
    virtual int32_t Send(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t extra,
                         ChannelBaseClass* from, uint8_t* closed) = 0;
    virtual int32_t SendCtrl(uint32_t a, uint32_t b, uint32_t c, uint32_t d);
    virtual bool OpenChannel(ChannelBaseClass* channel, const void* openData);
    virtual bool CloseChannel(ChannelBaseClass* channel);
    virtual bool GetChannelInfo(ChannelBaseClass* channel, void* info);
    virtual int32_t EnableRead();
    virtual int32_t EndOfTransfer(uint32_t value);
    virtual int32_t Flush();
    // A receiving channel has taken the data sent with handle.
    virtual int32_t ReceiveResponse(uint32_t handle);
    virtual void BroadcastDataConf(uint32_t handle);
    virtual void BroadcastDataConfToUsers(uint32_t handle);
    // PutData to every channel; the result of the last one served (the oldest
    // registered), 0 when none is registered.
    virtual uint32_t BroadcastData(const uint8_t* data, uint32_t length, uint32_t handle,
                                   uint32_t extra);
    virtual void BroadcastDataToUsers(const uint8_t* data, uint32_t length);
    virtual void BroadcastEOT();

    // The key given to the constructor (the own event's key).
    uintptr_t Key() const { return event_.GetKey(); }

protected:
    // Held by every list operation and broadcast; take it before any channel lock.
    CriticalSectionClass& Lock() { return lock_; }
    EventClass& OwnEvent() { return event_; }
    int ChannelCount();
    // Calls f(channel) for every registered channel, newest first, under the lock.
    template <typename F>
    void ForEachChannel(F f) {
        CriticalSectionGuardC guard(lock_);
        for (auto* node = channels_.Newest(); node; node = node->next) f(node->value);
    }

private:
    template <typename F>
    void ForEachUser(F f) {
        CriticalSectionGuardC guard(lock_);
        for (auto* node = users_.Newest(); node; node = node->next) f(node->value);
    }

    EventClass event_;
    LinkedListC<ChannelBaseClass*> channels_;  // newest first
    LinkedListC<ChannelBaseClass*> users_;     // newest first
    CriticalSectionClass lock_;
};
