#pragma once

#include <cstdint>

// The OAP objects and their methods: one list for the client and the test
// server, so that the two cannot drift apart.
namespace oap {

inline constexpr uint8_t kAuthenticationObject = 0;
inline constexpr uint8_t kAuthenticate = 0;

inline constexpr uint8_t kTransactionObject = 1;
inline constexpr uint8_t kCreateTransaction = 1;
inline constexpr uint8_t kRemoveTransaction = 5;

inline constexpr uint8_t kDatabaseObject = 3;
enum DatabaseMethod : uint8_t { kSetAutoCommit = 0, kCommit = 1, kExecute = 2, kFetch = 3, kClose = 4 };

}  // namespace oap
