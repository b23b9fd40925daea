#pragma once

#include <arpa/inet.h>

#include <cstdint>

// Conversions between network and host byte order.
inline uint16_t NetToHost16(uint16_t value) { return ntohs(value); }
inline uint16_t HostToNet16(uint16_t value) { return htons(value); }
inline uint32_t NetToHost32(uint32_t value) { return ntohl(value); }
inline uint32_t HostToNet32(uint32_t value) { return htonl(value); }
