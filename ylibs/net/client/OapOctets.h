#pragma once

#include "foundation/YMsgArrayClass.h"

// An octet field that carries the encoding of another field; it is stored
// with YMsgArrayClass::SetEncoding.

// Decodes the carried bytes into value; true only when they decode whole.
bool DecodeCarried(const YMsgArrayClass& octets, YMsgClass& value);
// The same for carried bytes read in place.
bool DecodeWhole(const unsigned char* bytes, unsigned length, YMsgClass& value);
