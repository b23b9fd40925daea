#pragma once

#include <cstdint>
#include <string>

#include "PeerLoginScriptC.h"
#include "PeerOapScriptC.h"
#include "PeerUsersC.h"

// What a test server is: its port, its users, how it answers logins, and
// whether its links run over YSS or never start, and its database service.
struct PeerConfigC {
    uint16_t port = 0;  // 0: an ephemeral port
    PeerUsersC users;
    PeerLoginScriptC script;
    // Links over YSS with the server's own key pair (one per process).
    bool secure = false;
    bool linkSilent = false;  // accepts TCP connections but never starts a link on them
    // The SQLite parameter database that port 11 serves, and how port 11 answers.
    std::string database;
    int busyTimeoutMs = 5000;
    PeerOapScriptC oap;
    // Keeps the bytes of what arrives in the log; a server that nobody asks
    // (ordopeer) keeps nothing and so does not grow with its sessions.
    bool keepLog = true;
};
