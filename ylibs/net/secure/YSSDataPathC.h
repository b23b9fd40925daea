#pragma once

#include <cstdint>
#include <cstdio>

#include "foundation/BinaryBufferC.h"
#include "foundation/EventQueueC.h"
#include "net/secure/StreamCipherC.h"
#include "net/secure/YSSHandleQueueC.h"

class YSSChannelClass;

// Bytes sent and received through a secure channel.
struct YSSTransferCountsC {
    uint32_t sent = 0;
    uint32_t received = 0;
};

// The secure channel's data path: the user's records enciphered with RC4
// and sent (again, when the transport was busy), received pieces deciphered
// and handed to the user, and what arrives before the opening held for it.
class YSSDataPathC {
public:
    struct RecordC {
        uint32_t handle = 0;
        BinaryBufferC data;
    };

    explicit YSSDataPathC(YSSChannelClass& channel) : channel_(channel) {}

    // Both RC4 ciphers keyed with the initial stream key; false when RC4 cannot be keyed.
    bool ResetCiphers(uint32_t initialStreamKey);
    void KeyBothCiphers(const BinaryBufferC& key);
    bool Encrypt(BinaryBufferC& bytes);
    bool Decrypt(BinaryBufferC& bytes);
    // A new run: nothing held, nothing to send again.
    void Reset();
    void DropUserQueue() { userSendQueue_.Clear(); }

    // User operations.
    bool QueueUserRecord(const uint8_t* data, uint32_t length, uint32_t handle);
    bool Receive(uint8_t* buffer, uint32_t* length, uint32_t* handle);
    bool ReceiveResponse(uint32_t handle);

    // Received data.
    void HandleDataPacket(const uint8_t* data, uint32_t length);
    // Raw stream bytes as pieces of at most MaxDataSize.
    void PassThrough(const uint8_t* data, uint32_t length);
    // A piece of the raw stream that came before the opening, as it came.
    void HoldPiece(const uint8_t* data, uint32_t length);
    bool RetryQueued() const { return retryQueue_.Count() > 0; }
    int UserQueueCount() const { return userSendQueue_.Count(); }

    YSSTransferCountsC Counts() const { return counts_; }
    bool OpenSentCapture(const char* path);
    void CloseSentCapture();
    bool OpenReceivedCapture(const char* path);
    void CloseReceivedCapture();

    // Actions.
    void Action_HL_SetExtEvent_ChannelOpened();
    void Action_HL_UserSend();
    void Action_HL_UserSendRetry();

private:
    enum class SendResultE { Accepted, Busy, Failed };

    uint32_t NextExportHandle();
    void DeliverPiece(const uint8_t* data, uint32_t length, uint32_t handle);
    void ExportRecord(RecordC& record);
    SendResultE SendUserRecord(const RecordC& record);
    void UserRecordSent(const RecordC& record);
    void ArmSendRetry();
    bool RunCipher(StreamCipherC& cipher, BinaryBufferC& bytes);
    void Capture(FILE* file, const uint8_t* data, uint32_t length);

    YSSChannelClass& channel_;
    EventQueueC<RecordC> userSendQueue_;
    EventQueueC<RecordC> retryQueue_;
    EventQueueC<RecordC> exportData_;
    YSSHandleQueueC handleList_;  // exported, not yet confirmed by the user
    EventQueueC<RecordC> pending_;      // received before the channel was ready
    StreamCipherC receiveCipher_;
    StreamCipherC sendCipher_;
    uint32_t exportHandle_ = 1;
    YSSTransferCountsC counts_;
    FILE* sentCapture_ = nullptr;
    FILE* receivedCapture_ = nullptr;
};
