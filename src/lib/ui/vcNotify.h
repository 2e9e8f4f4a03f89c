// vcNotify.h -- notification lists: the framework's one mechanism for
// callbacks.
//
// A list holds entries of a native function with a data word or of a
// Kestrelang procedure, called in order with the same typed arguments when
// the owner raises the list.  A native function receives its data word
// first, then the plain value words of the arguments (0 for those not
// given); a procedure receives the arguments converted to script values.
// An ordinary failure inside a callee is reported (vcErrReport) and ends
// that pass; other exceptions end the pass and reach the raiser.
//
// A pass protects the list: a callee that raises the same list again is
// skipped, entries added while a pass runs are dropped, and a callee may
// drop the owner's reference (the list is freed when the pass ends).
//
// Callback pairs: where a module takes a (function, data word) pair,
// qxDummyProc as the function means no callback and vcNotifyKestrelProc
// (the address of vcNotifyAddKestrel) means that the data word is a script
// procedure; vcNotifyAddPair files such a pair.

#pragma once

#include "vscmCell.h"

#include "qxType.h"
#include "qxlib.h"

#include <cstdint>

struct qxDlistList;

// The most arguments a list passes.
#define VC_NOTIFY_MAX_ARGS 3

// A native callee: its data word, then up to three argument words.
typedef void (*vcNotifyProc)(qxWord data, qxWord v1, qxWord v2, qxWord v3);

// Flags of a list.
enum { vcNotifyCalling = 0x80 };   // a pass is in progress

// Kinds of entry.
enum { vcNotifyNative = 0, vcNotifyKestrel = 1 };

// A list.
typedef struct vcNotify {
    uint32_t refCount;              // 1 at creation
    uint8_t flags;                  // vcNotifyCalling
    struct qxDlistList* entries;    // vcNotifyObject records, in call order
} vcNotify;

// An entry.
typedef struct vcNotifyObject {
    int32_t kind;                   // vcNotifyNative or vcNotifyKestrel
    vcNotifyProc fn;                // the native function
    vscmSexp proc;                  // the script procedure: a collector root while listed
    qxWord data;                    // passed first to a native function; a
                                    //   closure's argument count (-2: any)
} vcNotifyObject;

vcNotify* vcNotifyCreate();
void vcNotifyDestroy(vcNotify* list);
void vcNotifyAdd(vcNotify* list, vcNotifyProc fn, qxWord data);
void vcNotifyAddKestrel(vcNotify* list, vscmSexp proc);
void vcNotifyAddPair(vcNotify* list, vcNotifyProc fn, qxWord data);
int vcNotifyCall(vcNotify* list, int n, qxTypespec* const* types, const qxWord* values);
int vcNotifyCall0(vcNotify* list);
int vcNotifyCall1(vcNotify* list, qxTypespec* t1, qxWord* v1);
int vcNotifyCall2(vcNotify* list, qxTypespec* t1, qxWord* v1, qxTypespec* t2, qxWord* v2);
int vcNotifyCall3(vcNotify* list, qxTypespec* t1, qxWord* v1, qxTypespec* t2, qxWord* v2,
                  qxTypespec* t3, qxWord* v3);
void vcNotifyMoveAll(vcNotify* to, vcNotify* from);

// The function of a callback pair that marks its data word as a script
// procedure.
inline vcNotifyProc vcNotifyKestrelProc() {
    return reinterpret_cast<vcNotifyProc>(reinterpret_cast<void (*)()>(&vcNotifyAddKestrel));
}
