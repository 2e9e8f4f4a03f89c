// vscmEvalTestUtil.cc -- the interpreter of the evaluator tests.

#include "vscmEvalTestUtil.h"

namespace {

// Num turns any non-flonum into -999, so t_add of a string and 2 gives -997 instead of failing.
vscmSexp tAdd(vscmSexp a, vscmSexp b) {
    return vscmFlocons(Num(a) + Num(b));
}

vscmSexp tSub(vscmSexp a, vscmSexp b) {
    return vscmFlocons(Num(a) - Num(b));
}

vscmSexp tMul(vscmSexp a, vscmSexp b) {
    return vscmFlocons(Num(a) * Num(b));
}

// The result is a boolean cell, not a flonum, so it can serve directly as an if test.
vscmSexp tLt(vscmSexp a, vscmSexp b) {
    return vscmBool(Num(a) < Num(b));
}

vscmSexp tDepth() {
    return vscmFlocons(vscmEvalDepthV);
}

}  // namespace

void vscmEvalTestStart() {
    vscm_GcPrefSet("block_size", 64);
    vscm_GcPrefSet("blocks", 4);
    vscmCoreInit();
    vscmGcInit();
    vscmEvalInit();
    vscmSymInit();
    // Each builtin is bound to its name with the subr type that matches its arity; tests fetch
    // these cells through F.
    vscmInitSubr("t_add", vscmTypeSubr2, vscmFnOf(tAdd));
    vscmInitSubr("t_sub", vscmTypeSubr2, vscmFnOf(tSub));
    vscmInitSubr("t_mul", vscmTypeSubr2, vscmFnOf(tMul));
    vscmInitSubr("t_lt", vscmTypeSubr2, vscmFnOf(tLt));
    vscmInitSubr("t_depth", vscmTypeSubr0, vscmFnOf(tDepth));
    vscmMemEndStatic();
}
