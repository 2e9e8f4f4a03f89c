// qxBenchTrees.h -- trees of cells written the way the parser builds them,
// for the benchmarks that run the evaluator without the parser:
//
//     V({K(vscmPrimIf), V({S("lt"), S("n"), N(2)}), S("n"), N(0)})
//
// is the form (if (lt n 2) n 0): V makes a form (a vector), K a special
// form's key cell, S a symbol, N a flonum.

#pragma once

#include "vscmCell.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include <initializer_list>

inline vscmSexp S(const char* name) {
    return vscmStringToSymbol(name);
}

inline vscmSexp K(int slot) {
    return vscmPrimV[slot];
}

inline vscmSexp N(double d) {
    return vscmFlocons(d);
}

inline vscmSexp V(std::initializer_list<vscmSexp> elements) {
    vscmSexp list = nullptr;
    for (auto it = elements.end(); it != elements.begin();) list = vscmCons(*--it, list);
    return vscmVectorCons(static_cast<int>(elements.size()), list, 1);
}
