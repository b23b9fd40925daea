#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/StringC.h"
#include "net/link/OEPOptionsC.h"

class CBSC;
class OEPLinkC;
class TCPConnectionClass;
class WinSockClass;
class YSSChannelClass;

// The stack under a remote session, built in one place for both ends: the
// TCP connection, the YSS secure channel when the link options ask for it,
// and the OEP link over them. The link gets its secure channel from this
// object, which keeps a pointer to it for its error text.
class RemoteStackC {
public:
    // One progress line, without its line end.
    using Progress = std::function<void(const char* line)>;
    // A secure channel for the key with its parameters and own RSA key set;
    // null when it cannot be made.
    using SecureMaker = std::function<YSSChannelClass*(uintptr_t key)>;

    // Secure channels get the link's parameters and a fresh key pair each.
    RemoteStackC();
    // The link goes first, the socket library last.
    ~RemoteStackC();
    RemoteStackC(const RemoteStackC&) = delete;
    RemoteStackC& operator=(const RemoteStackC&) = delete;

    void SetProgress(Progress progress) { progress_ = std::move(progress); }
    void SetSecureMaker(SecureMaker maker) { secureMaker_ = std::move(maker); }

    // The client end: connects to "address,port" and brings the link up in
    // the active role, each of the two waits bounded by waitMs. False with
    // the error text set.
    bool Connect(const StringC& address, const OEPOptionsC& options, uint32_t waitMs);
    // The server end: the link in the passive role on an accepted connection;
    // its owner starts it.
    void Adopt(std::unique_ptr<TCPConnectionClass> tcp, uintptr_t linkKey, const OEPOptionsC& options);
    // An accepted connection kept without a link (a server that stays silent).
    void Hold(std::unique_ptr<TCPConnectionClass> tcp);

    // Null until Connect or Adopt built them.
    OEPLinkC* Link() const { return link_.get(); }
    TCPConnectionClass* Connection() const { return tcp_.get(); }
    // The link's secure channel (the link owns it); null without YSS.
    YSSChannelClass* SecureChannel() const { return secure_; }
    StringC GetErrorText() const { return errorText_; }

private:
    void BuildLink(uintptr_t linkKey, const OEPOptionsC& options);
    void Report(const char* line) const;
    bool Fail(const StringC& text);

    std::unique_ptr<WinSockClass> winSock_;  // the client end's own socket library
    std::unique_ptr<TCPConnectionClass> tcp_;
    std::unique_ptr<CBSC> tcpConnector_;  // the client end's; it takes the connection's events to the end
    std::unique_ptr<OEPLinkC> link_;
    YSSChannelClass* secure_ = nullptr;
    SecureMaker secureMaker_;
    Progress progress_;
    StringC errorText_;
};
