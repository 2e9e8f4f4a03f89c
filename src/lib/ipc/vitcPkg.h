// vitcPkg.h -- the script package "vitc": the tool layer with message and
// tool ids as texts, its constants, the status enumeration and the package
// of send flags "vitcFlg".

#pragma once

#include "vscmCell.h"
#include "vipcCntx.h"

#include "qxType.h"

#include <cstdint>

// The package, a collector root once registered.
extern vscmSexp vitcPackageV;

// A handler that a script registered: what vitc.Register returns and
// vitc.Unregister takes.  Counted: a script value holds one reference.
typedef struct vitcHandler {
    char* mid;              // own copy of the message id
    vipcCntx* own;          // own copies of the registration's contexts
    vipcCntx* src;
    int32_t refCount;
    struct vipcKsFuncArg* wrapper;   // null once unregistered
    uint8_t flags;          // vitcHandlerUNREGISTERED
} vitcHandler;

enum { vitcHandlerUNREGISTERED = 0x80 };

// Handlers ("Handler for `MID' messages") and the enumeration "vitcStatus"
// (Success 0, Failure 1).
extern qxTypespec vitcHandlerTS, vitcStatusTS;
#define vitcHandlerVT (&vitcHandlerTS)
#define vitcStatusVT (&vitcStatusTS)

// Fills the package: typespecs, constants, "vitcFlg" and the functions.
void vitcRegisterCallbacks(vscmSexp package);

// The handler of the package's registrations and calls; wrapper: the
// procedure wrapper made for them.
void vitcKsFuncCall(const char* mid, vipcCntx* src, vipcCntx* match, int length, int dtype,
                    qxWord data, qxWord wrapper);
