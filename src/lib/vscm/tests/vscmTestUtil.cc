// vscmTestUtil.cc -- the counting typespec of the cell-layer tests.

#include "vscmTestUtil.h"

#include "qxMem.h"

// Raised once for each datum that countFree releases; nothing in this file resets it.
int vscmTestFreed;

// Finalisation of a counted cell: it records the release and then frees the block that
// vscmTestCounted allocated.
static void countFree(qxWord value, const void*) {
    vscmTestFreed++;
    qxMemFree(reinterpret_cast<void*>(value));
}

static void countFormat(const qxWord*, const void*, qxTypeEmitProc emit, void* context) {
    emit(context, "counted");
}

static const qxTypeBase countTB = {qxTypeKindOwned, qxNullTypedataProc, countFormat, countFree,
                                   qxTypeReturnArg, qxTypeFreeTsNothing};
qxTypespec vscmTestCountTS = {"vscmTestCountVT", &countTB, nullptr, 1};

vscmSexp vscmTestCounted() {
    // A 16-byte block gives countFree a real allocation to free.
    void* datum = qxMemMalloc(16, "vscmTestCounted");
    return vscm_TypespecMake(vscmTestCountVT, reinterpret_cast<qxWord>(datum));
}
