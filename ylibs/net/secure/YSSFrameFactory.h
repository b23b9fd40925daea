#pragma once

#include <memory>

#include "net/secure/YSSFrameC.h"

// An empty frame of the code; null for a code above 15 or without memory.
std::unique_ptr<YSSFrameC> CreateYSSFrame(unsigned code);
