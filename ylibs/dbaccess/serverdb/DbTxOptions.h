#pragma once

#include <cstdint>

// Bits of the transaction flags of a statement.
constexpr int32_t kDbTxAutoCommitOff = 1;  // switch auto-commit off before running
constexpr int32_t kDbTxCommitAtClose = 2;  // commit when the query is closed with commit

// Transaction options: the flags above, and whether the statement wants
// auto-commit on (1) or off (0).
struct DbTxOptionsC {
    int32_t flags;
    int32_t autoCommit;
};

// What a cursor uses when the caller gives none: auto-commit off, commit at close.
constexpr DbTxOptionsC kDbDefaultTxOptions = {kDbTxAutoCommitOff | kDbTxCommitAtClose, 0};
