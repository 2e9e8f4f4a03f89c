// qxSym.h -- chained hash tables: the program's one associative container.

#pragma once

#include "qxlib.h"

// The string hash: each byte as a signed 8-bit value, shifted left by its
// index modulo 8, summed in unsigned 32-bit arithmetic; null hashes to 0.
uint32_t qxSymStHash(const char* key);
