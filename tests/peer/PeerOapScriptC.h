#pragma once

// How the test server's database service on link port 11 answers.
struct PeerOapScriptC {
    bool refusePort = false;   // never listens on port 11
    int authAnswer = -1;       // -1: 0 for this link's session words, else 3; otherwise this code
    bool authSilent = false;   // never answers the authentication
    int dropAfterRows = -1;    // drops the connection once this many rows were sent (-1: never)
    bool refuseTransactions = false;  // refuses to switch auto-commit off
};
