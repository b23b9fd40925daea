#pragma once

#include <cstdint>

// Options of one end of a secure channel. A channel holds its own block and
// the peer's, which the peer's option frames fill.
class YSSParametersC {
public:
    static constexpr int kBufferSize = 1536;
    static constexpr int kKeySize = 16;

    YSSParametersC() = default;

    // One byte of flags as the option frames carry it (bit set = flag 0 for bits 0..4).
    void SetParametersWord(uint8_t word);
    uint8_t GetParametersWord() const;
    // Key := MD5 of the bytes; false, unchanged, for no bytes.
    bool SetKeyFromData(const uint8_t* data, uint32_t length);
    // 1 when the two blocks can work together, else 0.
    static uint32_t IsCompatible(const YSSParametersC& local, const YSSParametersC& remote);

    uint32_t EncryptData = 1;        // stream ciphers on the data path
    uint32_t AllowsOption = 0;       // accepts the negotiated option
    uint32_t RequiresOption = 0;     // insists on it
    uint32_t CrossFlagA = 1;         // must equal the peer's CrossFlagB
    uint32_t CrossFlagB = 1;         // must equal the peer's CrossFlagA
    uint8_t ModeByte = 0;            // 1: raw stream after the handshake
    uint32_t MaxDataSize = 8192;     // largest received piece handed up at once
    uint32_t PeerMaxDataSize = 0;    // the peer's MaxDataSize
    uint32_t ConnectTimeoutSeconds = 3;
    uint32_t ConnectLimit = 20;      // connect time-outs before the attempt fails
    uint32_t PhaseTimeoutSeconds = 30;
    uint32_t ReceiveBufferSize = 16384;
    uint32_t RSAKeyBits = 2048;
    uint32_t SeedTolerance = 0;      // seconds an init string may be old; 0: not checked
    uint8_t FlushOnConnect = 1;
    uint8_t HighSecurity = 1;        // 1: enciphered bytes replace the clear ones
    uint8_t FirstBuffer[kBufferSize] = {};
    uint8_t SecondBuffer[kBufferSize] = {};
    uint8_t Key[kKeySize] = {};      // key of the frame checksums and init strings
};
