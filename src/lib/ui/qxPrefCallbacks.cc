// qxPrefCallbacks.cc -- the script package "qxPref": preference databases
// created, queried and set from Kestrelang, command-line options parsed
// into them and ini files written; and the collector roots of script
// values kept as options.

#include "qxPrefCallbacks.h"

#include "vcScript.h"
#include "vcoreMsg.h"

#include "vscmCallback.h"
#include "vscmChar.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmNum.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmStr.h"
#include "vscmSym.h"

#include "qxEx.h"
#include "qxIni.h"
#include "qxMem.h"
#include "qxPref.h"
#include "qxStrBuf.h"

#include <vector>

/*
 * ----------------------------------------------------------------------
 * Script values kept as options
 * ----------------------------------------------------------------------
 */

// An option of vscmVT is made: its two value words become roots.
static void protect(qxWord* defValue, qxWord* curValue) {
    vscmGcSave(reinterpret_cast<vscmSexp*>(defValue));
    vscmGcSave(reinterpret_cast<vscmSexp*>(curValue));
}

// ... and freed: the two roots go.
static void unprotect(qxWord* defValue, qxWord* curValue) {
    vscm_GcRelease(reinterpret_cast<vscmSexp*>(defValue));
    vscm_GcRelease(reinterpret_cast<vscmSexp*>(curValue));
}

/*
 * ----------------------------------------------------------------------
 * Helpers
 * ----------------------------------------------------------------------
 */

static void freeOwned(qxTypespec* ts, qxWord value) {
    const qxTypeBase* base = ts->base;
    if (base == nullptr || base->kind != qxTypeKindOwned || value == 0) return;
    if (base->freeValue != nullptr) base->freeValue(value, ts->params);
}

/*
 * withValue --
 *     Converts a script value to a typespec and hands the native value to
 *     fn; a value of an allocated kind is freed afterwards, whatever fn
 *     does (the database keeps copies of its own).
 */
template <class Fn>
static void withValue(qxTypespec* ts, vscmSexp value, Fn&& fn) {
    qxWord native = vscmSexpToTypespecData(ts, value);
    qxExTry(qxExAll, [&] { fn(&native); }, [&] {
        freeOwned(ts, native);
        qxExThrow(qxExTagV, qxExErrV);
    });
    freeOwned(ts, native);
}

// A copy of an option's value as a script value of its typespec.
static vscmSexp typedCopy(qxTypespec* ts, qxWord value) {
    return vscmTypespecConsCopy(ts, &value);
}

/*
 * ----------------------------------------------------------------------
 * The functions
 * ----------------------------------------------------------------------
 */

static qxPrefDB* prefCreate(const char* name) {
    return qxPrefCreate(name);
}

static void prefAdd(qxPrefDB* db, const char* name, qxTypespec* ts, const char* help,
                    vscmSexp defValue) {
    withValue(ts, defValue, [&](qxWord* v) { qxPrefAdd(db, name, ts, help, v); });
}

static vscmSexp prefReplace(qxPrefDB* db, const char* name, qxTypespec* ts, const char* help,
                            vscmSexp defValue) {
    int result = 0;
    withValue(ts, defValue, [&](qxWord* v) { result = qxPrefReplace(db, name, ts, help, v); });
    return vscmBool(result);
}

static void prefSetShorthand(const char* tool) {
    qxPrefSetShorthand(tool);
}

static void prefAlphabetize(qxPrefDB* db) {
    qxPrefAlphabetize(db);
}

static vscmSexp prefVal(qxPrefDB* db, const char* name) {
    return typedCopy(qxPrefTypespec(db, name), qxPrefVal(db, name));
}

static qxTypespec* prefTypespec(qxPrefDB* db, const char* name) {
    return qxTypeTSCopy(qxPrefTypespec(db, name));
}

static vscmSexp prefDefault(qxPrefDB* db, const char* name) {
    return typedCopy(qxPrefTypespec(db, name), qxPrefDefault(db, name));
}

static vscmSexp prefChanged(qxPrefDB* db, const char* name) {
    return vscmBool(qxPrefChanged(db, name));
}

static void prefSetval(qxPrefDB* db, const char* name, vscmSexp value) {
    withValue(qxPrefTypespec(db, name), value, [&](qxWord* v) { qxPrefSetval(db, name, v); });
}

static void prefRevert(qxPrefDB* db, const char* name) {
    qxPrefRevert(db, name);
}

int (*qxPrefParseTypedP)(const char* tool, vscmSexp args);

/*
 * prefParse --
 *     "Parse" (tool, arguments): the arguments are a symbol (or an address)
 *     whose value is a list of strings.  The list gets an empty string in
 *     front in the place of the program name, is parsed as a command line,
 *     and the variable is left holding the words not taken, in order.
 *     Given the shell ("zb"), the shell's own arguments are parsed for the
 *     tool, and its "args" bound anew to the words left.
 */
static void prefParse(const char* tool, vscmSexp args) {
    if (vscmTypeOf(args) == vscmTypeTypespec && qxPrefParseTypedP != nullptr &&
        qxPrefParseTypedP(tool, args)) {
        return;
    }
    bool symbol = vscmIsSymbol(args);
    vscmGcVar words(symbol ? vscmSymbolValue(args) : vscmValue(args));
    words = vscmCons(vscmStrcons(""), words);
    if (symbol) {
        vscmSetvar(args, words, nullptr);
    } else {
        vscmSetValue(args, words);
    }
    int argc = 0;
    char** argv = vscmSexpToStringArray(words, &argc);
    std::vector<char*> all(argv, argv + argc);   // the parse drops taken words from argv
    auto release = [&] {
        for (char* word : all) qxStrFree(word);
        qxMemFree(argv);
    };
    qxExTry(qxExAll, [&] { qxPrefParse(nullptr, &argc, argv); }, [&] {
        release();
        qxExThrow(qxExTagV, qxExErrV);
    });
    vscmGcVar left(nullptr);
    for (int i = argc - 1; i >= 1; i--) left = vscmCons(vscmStrcons(argv[i]), left);
    release();
    if (symbol) {
        vscmSetvar(args, left, nullptr);
    } else {
        vscmSetValue(args, left);
    }
}

// One walk of a database's options with a script procedure.
typedef struct PrefWalk {
    vscmSexp proc;              // a root for the walk
    long tag;                   // the exception that ended it, or 0
    qxErr* error;
} PrefWalk;

/*
 * walkOne --
 *     Calls the walk's procedure with an option's name, help, typespec,
 *     current and default values and changed flag.  A failure ends the
 *     walk and is kept for the caller.
 */
static int walkOne(qxWord context, qxPrefDB*, const char*, const char* option, const char* help,
                   qxTypespec* ts, qxWord* value, qxWord* defValue, int changed) {
    PrefWalk* walk = reinterpret_cast<PrefWalk*>(context);
    qxExTry(qxExAll, [&] {
        qxTypespec* types[6] = {qxStringVT, qxStringVT, qxTypespecVT, ts, ts, vscmVT};
        qxWord words[6] = {reinterpret_cast<qxWord>(option), reinterpret_cast<qxWord>(help),
                           reinterpret_cast<qxWord>(ts), *value, *defValue,
                           reinterpret_cast<qxWord>(vscmBool(changed))};
        vscmFuncall(walk->proc, nullptr, qxVoidVT, 6, types, words);
    }, [&] {
        walk->tag = qxExTagV;
        walk->error = qxExErrV;
        qxExErrV = nullptr;
    });
    return walk->tag == 0;
}

static void prefWalk(vscmSexp proc, qxPrefDB* db, bool user) {
    if (!vscmIsFunction(proc)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_NOT_PROCEDURE,
                       vscmSexpToString(proc));
    }
    PrefWalk walk = {proc, 0, nullptr};
    vscmGcSave(&walk.proc);
    qxExTry(qxExAll, [&] {
        if (user) {
            qxPrefForEachUserOption(db, walkOne, reinterpret_cast<qxWord>(&walk));
        } else {
            qxPrefForEachOption(db, walkOne, reinterpret_cast<qxWord>(&walk));
        }
    }, [&] {
        if (walk.tag == 0) {
            walk.tag = qxExTagV;
            walk.error = qxExErrV;
            qxExErrV = nullptr;
        }
    });
    vscmGcUnsave(&walk.proc);
    if (walk.tag != 0) qxExThrow(walk.tag, walk.error);
}

static void prefOptions(vscmSexp proc, qxPrefDB* db) {
    prefWalk(proc, db, false);
}

static void prefUserOptions(vscmSexp proc, qxPrefDB* db) {
    prefWalk(proc, db, true);
}

static vscmSexp prefWriteIni(qxPrefDB* db, const char* file, vscmSexp flag) {
    return vscmBool(qxPrefWriteIniFile(db, file, vscmBool2Int(flag)));
}

static const vscmCallbackRec prefCallbacks[] = {
    {vcScriptFn<prefCreate>, "Create", qxPrefVT, 1, {qxStringVT}},
    {vcScriptFn<prefAdd>, "Add", qxVoidVT, 5, {qxPrefVT, qxStringVT, qxTypespecVT, qxStringVT, vscmVT}},
    {vcScriptFn<prefReplace>, "Replace", vscmVT, 5,
     {qxPrefVT, qxStringVT, qxTypespecVT, qxStringVT, vscmVT}},
    {vcScriptFn<prefSetShorthand>, "SetShorthand", qxVoidVT, 1, {qxStringVT}},
    {vcScriptFn<prefAlphabetize>, "Alphabetize", qxVoidVT, 1, {qxPrefVT}},
    {vcScriptFn<prefVal>, "Val", vscmVT, 2, {qxPrefVT, qxStringVT}},
    {vcScriptFn<prefTypespec>, "Typespec", qxTypespecVT, 2, {qxPrefVT, qxStringVT}},
    {vcScriptFn<prefDefault>, "Default", vscmVT, 2, {qxPrefVT, qxStringVT}},
    {vcScriptFn<prefChanged>, "Changed", vscmVT, 2, {qxPrefVT, qxStringVT}},
    {vcScriptFn<prefSetval>, "Setval", qxVoidVT, 3, {qxPrefVT, qxStringVT, vscmVT}},
    {vcScriptFn<prefRevert>, "Revert", qxVoidVT, 2, {qxPrefVT, qxStringVT}},
    {vcScriptFn<prefParse>, "Parse", qxVoidVT, 2, {qxStringVT, vscmVT}},
    {vcScriptFn<prefOptions>, "Options", qxVoidVT, 2, {vscmVT, qxPrefVT}},
    {vcScriptFn<prefUserOptions>, "UserOptions", qxVoidVT, 2, {vscmVT, qxPrefVT}},
    {vcScriptFn<prefWriteIni>, "WriteIni", vscmVT, 3, {qxPrefVT, qxStringVT, vscmVT}},
};

/*
 * qxPrefRegisterCallbacks --
 *     Fills a package (start-up gives "qxPref") with the fifteen functions,
 *     and makes the databases keep script values as collector roots.
 */
void qxPrefRegisterCallbacks(vscmSexp package) {
    vscmGcGuard guard(&package);
    for (const vscmCallbackRec& row : prefCallbacks) vscmRegisterCallback(package, &row);
    qxPrefRegisterSpecialTs(vscmVT, protect, unprotect);
}
