// vscmLibSym.h -- hash tables for scripts: the package "qxSym".
//
// Two kinds of table serve scripts.  A table object (qxSymTableVT) keys
// script values by the value hash and vscmEqv; keys that hash by their
// cell's address are rehashed after every collection, since the collector
// moves cells.  A string table is a table cell (type code 17) keyed by
// copies of texts: a string key is its text, any other key its printed
// form.  Both index with t[key] and t[key] = value.

#pragma once

#include "vscmCell.h"

#include "qxSym.h"
#include "qxType.h"

// A table object.
typedef struct vscmSymTab {
    qxSymTable* table;          // keys and values are script values, not owned
    int refCount;
} vscmSymTab;

extern qxTypespec qxSymTableTS;
#define qxSymTableVT (&qxSymTableTS)

// The value hash of the script function Hash.
uint32_t vscmSexpHash(vscmSexp x);

// Limits on what scripts ask of a table: slots from 1 to 1048576, load
// factors from 0.5 to 64 and growth factors from 1.5 to 8.
#define VSCM_SYM_MAX_SLOTS (1u << 20)

// Creates the package "qxSym", the collector hook of table objects and
// the overloads of "[" and "]" (part of vscmLibInit).
void vscm_LibSymInit();
