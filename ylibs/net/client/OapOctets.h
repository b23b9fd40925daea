#pragma once

#include "foundation/YMsgArrayClass.h"

// An octet field that carries the encoding of another field.

// Stores value's encoding in octets; false when value does not encode.
bool StoreEncoding(YMsgArrayClass& octets, const YMsgClass& value);
// Decodes the carried bytes into value; true only when they decode whole.
bool DecodeCarried(const YMsgArrayClass& octets, YMsgClass& value);
