// vipcPkg.h -- the script package "vipc" of the inter-tool layer.

#pragma once

#include "vscmCell.h"
#include "vipcCntx.h"

#include "qxType.h"

// Channels as script values: "Ipc channel", counted references as copy and
// free (vipcChanCopy, vipcChanDestroy).
extern qxTypespec vipcChanTS;
#define vipcChanVT (&vipcChanTS)

// The package, a collector root once registered.
extern vscmSexp vipcPackageV;

// Fills the package: its typespecs, constants and functions.
void vipcRegisterCallbacks(vscmSexp package);

// A script procedure and its private data as the data word of a handler;
// both are collector roots while the wrapper lives.  A registration of
// "vipc" also keeps here the contexts it gave the tool layer, which must
// outlive its dispatch entry.
typedef struct vipcKsFuncArg {
    vscmSexp proc;
    vscmSexp priv;
    vipcCntx* own;
    vipcCntx* src;
    struct vipcKsFuncArg* next;   // links of the live wrappers
    struct vipcKsFuncArg* prev;
} vipcKsFuncArg;

// Every wrapper lives in one list until destroyed: a registration that
// is never ended stays reachable to the end of the run.
vipcKsFuncArg* vipcKsFuncArgCreate(vscmSexp proc, vscmSexp priv);
// Drops both roots, frees the kept contexts and the wrapper; null: nothing.
void vipcKsFuncArgDestroy(vipcKsFuncArg* w);

// The integer constants of the message and tool tables bound by "vipc"
// (in table order); "vitc" binds the same names to the rows' texts.
typedef struct vipcPkgConstant {
    const char* name;
    long value;
} vipcPkgConstant;
extern const vipcPkgConstant vipcPkgMsgConstV[];
extern const size_t vipcPkgMsgConstN;
extern const vipcPkgConstant vipcPkgTidConstV[];
extern const size_t vipcPkgTidConstN;

// The data of a message that a script sends: a text as itself (type 7), a
// context (4), a message (2), any other value as its printed text (7).
void vipcKsSendData(vscmSexp x, int* dtype, qxWord* data);
// The typespec under which a handler passes data of a data type to a
// script: messages, contexts and texts as themselves, others as nil.
qxTypespec* vipcKsDataType(int dtype);
// Calls a handler's procedure; a failure with the ordinary tag is reported
// and cleared.  Returns 0 when proc is a name without a binding.
int vipcKsCall(vscmSexp proc, int n, qxTypespec* const* types, const qxWord* words);

// The handler of the package's registrations and calls; wrapper: the
// procedure wrapper made for them.
void vipcKsFuncCall(int mid, vipcCntx* src, vipcCntx* match, int length, int dtype, qxWord data,
                    qxWord wrapper);
