#pragma once

#include <atomic>
#include <cstdint>

#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"
#include "foundation/MultBasicSemClass.h"
#include "foundation/PollWait.h"
#include "foundation/ThreadClass.h"
#include "net/transport/CommunicationBaseClass.h"

// Blocking front of an asynchronous transport: each call queues the
// transport's operation and waits for the COMM_ event that ends it. Its
// thread waits on the transport's event (key k) and its stop event (k+1).
class CBSC : public ThreadClass {
public:
    // key: the key the transport was constructed with. The transport is not owned.
    CBSC(CommunicationBaseClass* transport, uintptr_t key);
    ~CBSC() override;

    void Run() override;

    virtual bool Connect(const char* address);
    virtual bool Listen();
    // The transport's Accept, at once.
    virtual bool Accept(CommunicationBaseClass** newConnection, uintptr_t key);
    virtual bool Disconnect();
    virtual bool Reject(uint32_t reason);
    virtual bool Close();
    virtual bool SetOptions(const void* options);
    virtual bool GetOptions(void* options);
    virtual bool IsConnected();

    // Longest wait of a blocking call in ms (INFINITE, the default, waits for
    // the outcome however long it takes); a call that times out returns false.
    void SetWaitTimeout(int ms) { waitTimeout_ = ms; }

private:
    static constexpr int kBackOffMs = 100;
    template <typename F>
    bool Call(uint32_t operation, F start);
    void HandleCommEvent();
    void BackOff();

    CommunicationBaseClass* transport_;
    bool result_ = false;
    uint32_t pending_ = 0;
    EventClass done_;
    CriticalSectionClass lock_;
    MultBasicSemClass waitSet_;
    uintptr_t key_;
    EventClass stop_;
    uintptr_t stopKey_;
    bool started_ = false;
    std::atomic<uint32_t> running_{1};
    std::atomic<uint8_t> connected_{0};
    std::atomic<int> waitTimeout_{INFINITE};
};
