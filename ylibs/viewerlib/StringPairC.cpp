/*
 * Copies both texts into the pair through its constructor.
 */
#include "viewerlib/StringPairC.h"

StringPairC::StringPairC(const StringC& first, const StringC& second) : first_(first), second_(second) {}
