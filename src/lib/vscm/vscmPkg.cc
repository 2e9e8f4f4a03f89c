// vscmPkg.cc -- packages and sub-packages, and the move of exported names
// between the table frames of a package under construction.

#include "vscmPkg.h"

#include "kestrelMsg.h"
#include "vscmEnv.h"
#include "vscmMsg.h"
#include "vscmSym.h"

#include "qxSym.h"

/*
 * vscmRegisterPackage --
 *     Makes a package: an environment of one table frame, bound as the
 *     global value of its name (a static string, interned without copying).
 * Results:
 *     The package environment.
 */
vscmSexp vscmRegisterPackage(const char* name) {
    vscmSexp symbol = vscmStaticStringToSymbol(name);
    vscmSexp env = vscmCons(vscmCons(vscmSymTableCons(), nullptr), nullptr);
    symbol->b.sexp = env;
    return env;
}

/*
 * vscmRegisterSubPackage --
 *     Makes a sub-package of a package: an empty variable frame in front of
 *     the parent's environment, bound to its name in the parent.
 * Results:
 *     The sub-package environment.
 */
vscmSexp vscmRegisterSubPackage(const char* name,      // static string
                                vscmSexp parent)       // the parent package's environment
{
    vscmSexp env = vscmCons(vscmCons(nullptr, nullptr), parent);
    vscmDefvar(vscmStaticStringToSymbol(name), env, parent);
    return env;
}

// Moves symbol's entry of table from into table to.
static void moveEntry(vscmSexp symbol, vscmSexp from, vscmSexp to) {
    qxWord pair = qxSymFetch(vscmTableOf(from), symbol);
    if (pair == 0) vscmErr(symbol, KESTREL_EXPORT_UNDEFINED, vscm_Text(symbol));
    qxSymRemove(vscmTableOf(from), symbol);
    qxSymStore(vscmTableOf(to), symbol, pair);
    vscm_EnvBindingsChanged();
}

/*
 * vscmSymTableMove --
 *     Moves the entry of each listed symbol from one table cell into
 *     another: the exports of a package body.
 * Side effects:
 *     Message 4304 for a symbol without an entry in the first table; the
 *     symbols before it have moved.
 */
void vscmSymTableMove(vscmSexp symbols,     // vector (or list) of symbols
                      vscmSexp from,        // table cell
                      vscmSexp to)          // table cell
{
    if (vscmTypeOf(symbols) == vscmTypeVector) {
        for (int i = 0; i < vscmVectorLength(symbols); i++) moveEntry(vscmVectorElems(symbols)[i], from, to);
        return;
    }
    for (; vscmTypeOf(symbols) == vscmTypeCons; symbols = symbols->b.sexp) moveEntry(symbols->a.sexp, from, to);
}
