// vscmOpKey.h -- keys of the operator-overload table: an operator name and
// the typespecs of its two operands.
//
// The key functions are those of a hash table (qxSym.h) keyed by such
// records:
//
//     qxSymCreate(7, vscmOpKeyHash, vscmOpKeyEqual, qxSymReturn, vscmOpKeyFree);

#pragma once

#include "qxlib.h"

#include <cstdint>

typedef struct qxTypespec qxTypespec;

typedef struct vscmOpKey {
    char* name;                 // managed copy of the operator's name
    qxTypespec* left;           // operand typespecs, references held
    qxTypespec* right;
} vscmOpKey;

// A new key (fixed-size free lists, tag "Overload hash entry").
vscmOpKey* vscmOpKeyCreate(const char* name, qxTypespec* left, qxTypespec* right);

uint32_t vscmOpKeyHash(const void* key);
int vscmOpKeyEqual(const void* stored, const void* key);
void vscmOpKeyFree(const void* key);
