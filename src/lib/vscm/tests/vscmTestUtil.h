// vscmTestUtil.h -- fixture and helpers of the interpreter's cell-layer tests.

#pragma once

#include "vscmCell.h"
#include "vscmGc.h"
#include "vscmHeap.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxEx.h"
#include "qxType.h"

#include <gtest/gtest.h>

#include <initializer_list>

// Brings the cell layer up with blocks of the given size and the given
// free blocks, the way interpreter start-up does.
inline void vscmTestStart(int blockSize = 16, int blocks = 4) {
    vscm_GcPrefSet("block_size", blockSize);
    vscm_GcPrefSet("blocks", blocks);
    vscmCoreInit();
    vscmGcInit();
    vscmSymInit();
    vscmMemEndStatic();
}

// Every test of the layer starts a fresh interpreter and shuts it down.
class vscm : public ::testing::Test {
protected:
    void SetUp() override { vscmTestStart(); }
    void TearDown() override { vscmTerminate(); }
};

// The message number of the ordinary failure that fn throws, or 0 when it
// throws none; the tag must be qxExFailed.
template <class Fn>
int vscmTestErr(Fn&& fn) {
    int number = 0;
    qxExTry(qxExAll, [&] { fn(); }, [&] {
        EXPECT_EQ(qxExTagV, qxExFailed);
        number = qxExErrV != nullptr ? qxExErrV->number : -1;
        qxExDispose();
    });
    return number;
}

// A proper list of flonums.
inline vscmSexp vscmTestList(std::initializer_list<double> values) {
    vscmSexp list = nullptr;
    for (auto it = values.end(); it != values.begin();) list = vscmCons(vscmFlocons(*--it), list);
    return list;
}

// The flonums of a list, as a vector of doubles (-1 for a non-flonum).
inline std::vector<double> vscmTestValues(vscmSexp list) {
    std::vector<double> out;
    for (; vscmTypeOf(list) == vscmTypeCons; list = list->b.sexp) {
        vscmSexp x = list->a.sexp;
        out.push_back(vscmTypeOf(x) == vscmTypeFlonum ? x->a.num : -1);
    }
    return out;
}

/*
 * A typespec whose datum is a counted allocation: cells of it count the
 * data their finalisation releases.
 */
extern int vscmTestFreed;
extern qxTypespec vscmTestCountTS;
#define vscmTestCountVT (&vscmTestCountTS)

// A cell of vscmTestCountVT with a fresh datum.
vscmSexp vscmTestCounted();
