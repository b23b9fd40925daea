/*
 * Rebuilds frames from a byte stream that may be split anywhere. Put gathers the fixed part, whose
 * size depends on the frame code, reads from it how many bytes follow, then copies those in
 * blocks. A complete frame or an error stops the intake until the caller has called Reset.
 */
#include "net/link/OEPFrameTakerC.h"

#include <algorithm>
#include <cstring>

#include "foundation/Trace.h"

StringC OEPDumpText(const uint8_t* data, int length) {
    StringC text;
    const int shown = std::min(length, OEPFrameTakerC::kDumpBytes);
    for (int i = 0; i < shown; ++i) text += TempFormat("%02X ", data[i]);
    if (length > shown) text += "..";
    return text;
}

OEPFrameTakerC::OEPFrameTakerC() : buffer_(new uint8_t[kBufferSize]()) { Reset(); }

OEPFrameTakerC::~OEPFrameTakerC() {
    if (fill_ > 0) {
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "Error: frame taker has uprocessed bytes: %d\n", fill_);
        DebugHexDump(buffer_, std::min(fill_, kDumpBytes), "", 64, 0, TRACE_MASK_DEFAULT);
    }
    delete[] buffer_;
}

void OEPFrameTakerC::Reset() {
    // Clears the used bytes alone, so fill_ must still hold the old count here. The log, the
    // length limit and the peer version's setting stay.
    memset(buffer_, 0, fill_);
    fill_ = 0;
    complete_ = false;
    error_ = false;
    variableLength_ = 0;
    currentCode_ = 16;
}

bool OEPFrameTakerC::HasError() {
    const bool error = error_;
    error_ = false;
    return error;
}

void OEPFrameTakerC::SetError() {
    error_ = true;
    DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "OEP framing error!!!\n");
}

void OEPFrameTakerC::SetPeerVersion(uint32_t version) {
    // This lasts for the taker's life: Reset does not bring the 3-byte length back.
    if (version < 3) fixedLength_[2] = 2;
}

int OEPFrameTakerC::FrameLength() const {
    // Code 16 marks a frame that StartFrame ended after its first byte.
    if (currentCode_ > 6) return 1;
    return fixedLength_[currentCode_] + variableLength_;
}

void OEPFrameTakerC::AppendLog(const StringC& text) {
    log_ += text;
    // Cuts to the newest 3072 characters, so that the next cut is some way off.
    if (log_.Length() > kMaxLog) log_ = log_.Right(kMaxLog * 3 / 4);
}

// Length of the part after the fixed one, read once the fixed part is in:
// N of a DATA (bytes 3-4), S of a CONFIG_IND (byte 25), else 0.
int OEPFrameTakerC::VariableLength() const {
    // High byte first: 0x01 0x00 is a payload of 256 bytes.
    if (currentCode_ == 3) return (buffer_[3] << 8) | buffer_[4];
    if (currentCode_ == 5) return buffer_[25];
    return 0;
}

// The first byte of a frame: its low nibble is the frame code.
void OEPFrameTakerC::StartFrame(const uint8_t* data, int i, int n) {
    const int code = data[i] & 0x0F;
    // Codes 6 to 15, KEEPALIVE among them, end after this one byte; the link tells them apart
    // later.
    if (code <= 5) {
        currentCode_ = code;
        return;
    }
    currentCode_ = 16;
    complete_ = true;
    AppendLog(StringC::Format("OEPFrameTakerC::Put: invalid frame code: %x, i=%d, current index: %d, Length: %d\nBuffer: ",
                              data[i], i, fill_, n) +
              OEPDumpText(data, n) + "\n");
}

// Copies as much of the variable part as the input holds; returns the bytes taken.
int OEPFrameTakerC::TakeVariablePart(const uint8_t* data, int n) {
    const int total = fixedLength_[currentCode_] + variableLength_;
    const int take = std::min({total - fill_, n, kBufferSize - fill_});
    memcpy(buffer_ + fill_, data, take);
    fill_ += take;
    if (fill_ == total) complete_ = true;
    return take;
}

bool OEPFrameTakerC::Put(const uint8_t* data, int n, int* used) {
    *used = 0;
    // A complete frame that was not yet Reset takes no more bytes and is reported again.
    if (data == nullptr || n <= 0 || complete_ || error_ || fill_ >= kBufferSize) return complete_;
    int i = 0;
    while (i < n && !complete_ && !error_) {
        // Above 0 means that the fixed part is in and its length was read.
        if (variableLength_ > 0) {
            i += TakeVariablePart(data + i, n - i);
        } else {
            buffer_[fill_] = data[i];
            if (fill_ == 0) StartFrame(data, i, n);
            ++fill_;
            ++i;
            // The test of complete_ comes first: it keeps code 16 from indexing the table of seven
            // lengths.
            if (!complete_ && fill_ == fixedLength_[currentCode_]) {
                variableLength_ = VariableLength();
                complete_ = variableLength_ == 0;
                if (currentCode_ == 3 && variableLength_ > maxData_) {
                    SetError();
                    AppendLog(StringC::Format("OEPFrameTakerC::Put: DATA length %d above %d\n", variableLength_, maxData_));
                }
            }
        }
        // A payload of 12283 bytes makes a frame of 12288 and just fits; one byte more fills the
        // buffer unfinished and ends here.
        if (!complete_ && !error_ && fill_ >= kBufferSize) SetError();
    }
    *used = i;
    return complete_;
}

bool OEPFrameTakerC::GetLastFrame(uint8_t* out, int* length) {
    if (!complete_) return false;
    const int frameLength = FrameLength();
    // *length is the room in out on entry. When it is too small, *length and the frame stay as
    // they are.
    if (frameLength > *length) {
        StringC text = StringC::Format("GetLastFrame: buffer too small. DataLen: %d\n", frameLength);
        if (fill_ > 0) text += " Buffer: " + OEPDumpText(buffer_, fill_);
        AppendLog(text);
        return false;
    }
    memcpy(out, buffer_, frameLength);
    *length = frameLength;
    return true;
}
