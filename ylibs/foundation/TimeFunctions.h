#pragma once

#include <cstdint>
#include <ctime>

// Suspends the calling thread for ms milliseconds.
void SleepMs(unsigned ms);
// The current calendar time, also stored through t when t is not null.
time_t TimeNow(time_t* t);
bool FileExists(const char* path);
// Low 32 bits of the system time in 100 ns units since 1601, taken at the first call.
uint32_t CachedFileTimeLow();
