// vcBind.h -- binding tables: input codes to commands.
//
// A table holds one reference per bound command and counts its keyboard
// bindings (codes whose base is no mouse code), so that region lookup can
// tell regions that take keys from those that only take the mouse.  A
// command bound while it has no key takes the code as its key; a command
// unbound or replaced loses its key.  The count grows with each new
// keyboard binding and only Clear lowers it.

#pragma once

#include "vscmCell.h"

#include "qxSym.h"
#include "qxType.h"

#include <cstdint>

struct vcCmd;

typedef struct vcBind {
    qxSymTable* table;      // code -> vcCmd* (one reference each)
    uint32_t refCount;      // 1 at creation
    uint32_t kbdCount;      // keyboard bindings made
} vcBind;

extern qxTypespec vcBindTS;
#define vcBindVT (&vcBindTS)

vcBind* vcBindCreate(const char* name, vscmSexp env);
vcBind* vcBindCopy(vcBind* table);
void vcBindDestroy(vcBind* table);
void vcBindSet(vcBind* table, int code, struct vcCmd* cmd);
struct vcCmd* vcBindGet(vcBind* table, int code);
int vcBindKbdCount(vcBind* table);
vcBind* vcBindDuplicate(vcBind* table);
void vcBindClear(vcBind* table);

// True when the code, stripped of its modifiers, is a mouse code.
int vcBind_IsMouseCode(int code);
void vcBindInit();
