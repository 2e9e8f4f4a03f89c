// vscmSym.h -- interned symbols and the symbol builtins.
//
// A name is one symbol cell for the whole run: the symbol table maps name
// strings to symbol cells, which live in the static heap.  A symbol holds
// its name in word A and its global value in word B; it is unbound while
// the global value is the unbound marker.

#pragma once

#include "vscmCell.h"
#include "vscmStr.h"

// The symbol table: name -> symbol cell; a missing name fetches as null.
extern qxSymTable* vscmSymTableV;

void vscm_SymTableInit();
void vscm_SymTableDestroy();

vscmSexp vscmStaticStringToSymbol(const char* name);
vscmSexp vscmStringToSymbol(const char* name);
const char* vscmSymbolToString(vscmSexp symbol);

// The unbound marker, or nil before vscmSymInit has made it.
vscmSexp vscmUnboundMarker();

// True when the value is a symbol (type code 3; TRUE and FALSE are not).
inline bool vscmIsSymbol(vscmSexp x) {
    return vscmTypeOf(x) == vscmTypeSymbol;
}

// A symbol's global value and whether it is unbound.
inline vscmSexp vscmSymbolValue(vscmSexp symbol) {
    vscm_StrRead(symbol);
    return symbol->b.sexp;
}
inline bool vscmIsUnbound(vscmSexp symbol) {
    return symbol->b.sexp == vscmUnboundMarker();
}

void vscmSymInit();
