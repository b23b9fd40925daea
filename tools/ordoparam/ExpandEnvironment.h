#pragma once

#include "foundation/StringC.h"

// Replaces every %name% in text by the value of the environment variable
// name, or by name itself when it is not set; "%%" stands for one '%'.
StringC ExpandEnvironment(const StringC& text);
