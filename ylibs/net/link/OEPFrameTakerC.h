#pragma once

#include <cstdint>

#include "foundation/StringC.h"

// Cuts the OEP byte stream back into frames. Feed it bytes with Put until it
// reports a complete frame, take the frame with GetLastFrame, then Reset.
class OEPFrameTakerC {
public:
    static constexpr int kBufferSize = 12288;
    // The log keeps at most this many characters (the newest ones).
    static constexpr int kMaxLog = 4096;
    // Bytes of a frame that a log text or trace shows at most.
    static constexpr int kDumpBytes = 16;

    OEPFrameTakerC();
    ~OEPFrameTakerC();
    OEPFrameTakerC(const OEPFrameTakerC&) = delete;
    OEPFrameTakerC& operator=(const OEPFrameTakerC&) = delete;

    // Takes bytes until one frame is complete; *used tells how many were taken.
    bool Put(const uint8_t* data, int n, int* used);
    // Copies the complete frame when it fits *length bytes; sets *length.
    bool GetLastFrame(uint8_t* out, int* length);
    void Reset();
    // The overflow flag; reading it clears it.
    bool HasError();
    // Below version 3 a CLOSE_REQ is 2 bytes long.
    void SetPeerVersion(uint32_t version);
    // A DATA announcing a longer payload is an error as soon as its header is in.
    void SetMaxData(int maxData) { maxData_ = maxData; }
    StringC GetLog() const { return log_; }
    int Fill() const { return fill_; }

private:
    int FrameLength() const;
    int VariableLength() const;
    void StartFrame(const uint8_t* data, int i, int n);
    int TakeVariablePart(const uint8_t* data, int n);
    void AppendLog(const StringC& text);
    void SetError();

    int fixedLength_[7] = {4, 4, 3, 5, 3, 26, 1};
    uint8_t* buffer_;
    int fill_ = 0;
    bool complete_ = false;
    bool error_ = false;
    int variableLength_ = 0;  // 0 while not known
    int currentCode_ = 16;
    int maxData_ = 0xFFFF;  // no limit beyond the buffer until the link sets one
    StringC log_;
};

// Hex text of the first bytes of a frame, at most OEPFrameTakerC::kDumpBytes, then "..".
StringC OEPDumpText(const uint8_t* data, int length);
