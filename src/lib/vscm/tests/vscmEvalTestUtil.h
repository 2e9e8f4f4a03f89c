// vscmEvalTestUtil.h -- an interpreter with its evaluators for the tests,
// and trees of cells written the way the parser builds them.
//
//     V({K(vscmPrimIf), V({F("t_lt"), S("n"), N(2)}), S("n"), N(0)})
//
// is the form (if (t_lt n 2) n 0): V makes a form (a vector), K a special
// form's key cell, F a builtin's cell, S a symbol, N a flonum.

#pragma once

#include "vscmTestUtil.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmEval.h"
#include "vscmEvalRec.h"
#include "vscmMsg.h"

#include "qxErr.h"
#include "qxStrBuf.h"

#include <initializer_list>
#include <string>

// Brings up the cell layer, the evaluators and the test builtins on
// flonums "t_add", "t_sub", "t_mul", "t_lt" and "t_depth" (the native
// recursion depth).
void vscmEvalTestStart();

class vscmEvalTest : public ::testing::Test {
protected:
    void SetUp() override { vscmEvalTestStart(); }
    void TearDown() override { vscmTerminate(); }
};

inline vscmSexp S(const char* name) {
    return vscmStringToSymbol(name);
}

inline vscmSexp N(double value) {
    return vscmFlocons(value);
}

inline vscmSexp K(int slot) {
    return vscmPrimV[slot];
}

// The cell a builtin's name is bound to.
inline vscmSexp F(const char* name) {
    return vscmSymbolValue(vscmStringToSymbol(name));
}

// A form of the given elements.
inline vscmSexp V(std::initializer_list<vscmSexp> elements) {
    vscmSexp list = nullptr;
    for (auto it = elements.end(); it != elements.begin();) list = vscmCons(*--it, list);
    return vscmVectorCons(static_cast<int>(elements.size()), list, 1);
}

// A new string cell.
inline vscmSexp Str(const char* text) {
    return vscm_TypespecMake(qxStringVT, reinterpret_cast<qxWord>(qxStrCpy(text)));
}

// (:= name (lambda (params) body)).
inline vscmSexp Defun(const char* name, std::initializer_list<vscmSexp> params, vscmSexp body) {
    return V({K(vscmPrimDefine), S(name), V({K(vscmPrimLambda), V(params), body})});
}

// (catch return body): the body of a procedure that uses return.
inline vscmSexp WithReturn(vscmSexp body) {
    return V({K(vscmPrimCatch), K(vscmPrimReturn), body});
}

// The double of a flonum, or -999 for anything else.
inline double Num(vscmSexp x) {
    return vscmTypeOf(x) == vscmTypeFlonum ? x->a.num : -999;
}

// The failure an evaluation raises: its number, location and text (the
// number 0 when it succeeds).
struct vscmEvalFailure {
    int number = 0;
    long tag = 0;
    std::string location;
    std::string text;
};

template <class Fn>
vscmEvalFailure vscmEvalCatch(Fn&& fn) {
    vscmEvalFailure f;
    qxExTry(qxExAll, [&] { fn(); }, [&] {
        f.tag = qxExTagV;
        f.number = qxExErrV != nullptr ? qxExErrV->number : -1;
        if (qxExErrV != nullptr && qxExErrV->location != nullptr) f.location = qxExErrV->location;
        if (qxExErrV != nullptr && qxExErrV->text != nullptr) f.text = qxExErrV->text;
        qxExDispose();
    });
    return f;
}

// The message number with which vscmEval of the tree fails (tag 0x2), or 0.
inline int vscmEvalErr(vscmSexp tree) {
    return vscmTestErr([&] { vscmEval(tree, nullptr); });
}
