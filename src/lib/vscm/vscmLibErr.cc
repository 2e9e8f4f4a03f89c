// vscmLibErr.cc -- the package "qxErr": the error objects, error output
// and reporting, locations, severities and error streams of the
// foundation library, bound for scripts.

#include "vscmLibErr.h"

#include "kestrelMsg.h"
#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmLibUtil.h"
#include "vscmMsg.h"
#include "vscmNum.h"
#include "vscmPkg.h"
#include "vscmPrim.h"

#include "qxErr.h"
#include "qxErrReport.h"
#include "qxStrBuf.h"

#include <cstdio>

// The error of an argument word, never null.
static qxErr* errOf(qxWord word) {
    return reinterpret_cast<qxErr*>(vscm_LibObject(word, qxErrVT));
}

static const char* textOf(qxWord word) {
    return word != 0 ? reinterpret_cast<const char*>(word) : "";
}

// A new managed copy of a text as a string result (nil for none).
static void stringResult(const char* text) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(qxStrCpy(text));
}

/*
 * ----------------------------------------------------------------------
 * Error objects
 * ----------------------------------------------------------------------
 */

// "Create" (location, tool, number, severity, text): the location is nil
// or a string, else 4211.
static void fnCreate(qxWord* args) {
    const char* location = reinterpret_cast<const char*>(
        vscmOptArgTb(reinterpret_cast<vscmSexp>(args[0]), &qxStringTB));
    qxTypeReturnDataV = reinterpret_cast<qxWord>(
        qxErrCreate(location, textOf(args[1]), int(args[2]), int(args[3]), 0, textOf(args[4])));
}

static void fnCreate2(qxWord* args) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(qxErrCreate2(textOf(args[0]), int(args[1]), textOf(args[2])));
}

static qxErr* lastOf(qxErr* chain) {
    while (chain->next != nullptr) chain = chain->next;
    return chain;
}

/*
 * fnAppend --
 *     "Append" (first, second): links the second chain behind the first
 *     and returns the first with a reference of its own.  The chain linked
 *     in gets a reference of its own too, since the second argument's
 *     value keeps its one.  A second chain that already shares an error
 *     with the first is not linked: the link would close a cycle.
 */
static void fnAppend(qxWord* args) {
    qxErr* first = errOf(args[0]);
    qxErr* second = errOf(args[1]);
    if (lastOf(first) != lastOf(second)) qxErrAppend(first, qxErrCopy(second));
    qxTypeReturnDataV = reinterpret_cast<qxWord>(qxErrCopy(first));
}

static void fnAppendText(qxWord* args) {
    qxErrAppendText(errOf(args[0]), textOf(args[1]));
}

static void fnApp(qxWord* args) {
    stringResult(qxErrApp(errOf(args[0])));
}

static void fnText(qxWord* args) {
    stringResult(qxErrText(errOf(args[0])));
}

static void fnLocation(qxWord* args) {
    stringResult(qxErrLocation(errOf(args[0])));
}

static void fnSeverity(qxWord* args) {
    qxTypeReturnDataV = qxErrSeverity(errOf(args[0]));
}

static void fnNum(qxWord* args) {
    qxTypeReturnDataV = qxErrNum(errOf(args[0]));
}

static void fnString(qxWord* args) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(qxErrStringAlloc(errOf(args[0]), int(args[1])));
}

// "CurrentError" (): the error being handled, with a reference of its
// own, or nil.
static void fnCurrentError(qxWord*) {
    if (vscmErrObjectV == nullptr) {
        vscm_LibReturn(nullptr);
        return;
    }
    qxWord word = reinterpret_cast<qxWord>(vscmErrObjectV);
    vscm_LibReturn(vscmTypespecConsCopy(qxErrVT, &word));
}

/*
 * ----------------------------------------------------------------------
 * Walks
 * ----------------------------------------------------------------------
 */

// A walk's procedure and argument (both roots) and its held failure.
typedef struct ErrWalk {
    vscmSexp* proc;
    vscmSexp* arg;              // null: the procedure takes the error alone
    vscmLibPending pending;
} ErrWalk;

/*
 * visit --
 *     Calls the walk's procedure with an error (and the argument).
 * Results:
 *     1 to go on: the procedure answered true; 0 when it answered false,
 *     could not be called, or failed (the failure is held; a value that
 *     is no truth value is 4015).
 */
static int visit(ErrWalk* walk, qxErr* error) {
    int goOn = 0;
    vscm_LibHold(&walk->pending, [&] {
        qxWord e = reinterpret_cast<qxWord>(error);
        int called;
        if (walk->arg != nullptr) {
            qxWord a = reinterpret_cast<qxWord>(*walk->arg);
            called = vscmFuncall2(*walk->proc, nullptr, vscmVT, qxErrVT, &e, vscmVT, &a);
        } else {
            called = vscmFuncall1(*walk->proc, nullptr, vscmVT, qxErrVT, &e);
        }
        if (called) goOn = vscmBool2Int(reinterpret_cast<vscmSexp>(qxTypeReturnDataV));
    });
    return goOn;
}

static int visitLink(qxErr* error, qxWord walk, qxWord) {
    return visit(reinterpret_cast<ErrWalk*>(walk), error);
}

/*
 * fnLoop --
 *     "Loop" (error, procedure, argument): calls the procedure with each
 *     error of the chain and the argument until it answers false.
 * Results:
 *     TRUE when every error was visited, else FALSE.
 * Side effects:
 *     The chain is held by a reference of its own during the walk, the
 *     procedure and the argument are roots; a failure goes on after the
 *     walk.
 */
static void fnLoop(qxWord* args) {
    qxErr* chain = qxErrCopy(errOf(args[0]));
    vscmGcVar proc(reinterpret_cast<vscmSexp>(args[1]));
    vscmGcVar arg(reinterpret_cast<vscmSexp>(args[2]));
    ErrWalk walk = {&proc.v, &arg.v, {0, nullptr, 0}};
    int all = qxErrLoop2(chain, visitLink, reinterpret_cast<qxWord>(&walk), 0);
    qxErrDestroy(chain);
    vscm_LibRethrow(&walk.pending);
    vscm_LibAnswer(all);
}

// Hands one chain of an error file to the procedure; the chain is ours.
static int readChain(qxErr* chain, qxWord walk) {
    int goOn = visit(reinterpret_cast<ErrWalk*>(walk), chain);
    qxErrDestroy(chain);
    return goOn;
}

/*
 * fnReadFile --
 *     "ReadFile" (file name, procedure): calls the procedure with each
 *     error chain of an error log file until it answers false.
 * Results:
 *     TRUE when the whole file was read, else FALSE.
 * Side effects:
 *     Message 5501 (the name, "r"), located at the procedure, when the
 *     file does not open.  The file is closed on every path.
 */
static void fnReadFile(qxWord* args) {
    vscmGcVar proc(reinterpret_cast<vscmSexp>(args[1]));
    FILE* file = fopen(textOf(args[0]), "r");
    if (file == nullptr) vscmErr(proc, KESTREL_FILE_OPEN, textOf(args[0]), "r");
    ErrWalk walk = {&proc.v, nullptr, {0, nullptr, 0}};
    int whole = 0;
    qxExTry(qxExAll, [&] { whole = qxErrReadErrorFile(file, readChain, reinterpret_cast<qxWord>(&walk)); }, [&] {
        fclose(file);
        qxExThrow(qxExTagV, qxExErrV);
    });
    fclose(file);
    vscm_LibRethrow(&walk.pending);
    vscm_LibAnswer(whole);
}

/*
 * ----------------------------------------------------------------------
 * Output and reporting
 * ----------------------------------------------------------------------
 */

// The stream of an argument: nil, or a typed value of qxErrStreamVT;
// 4014 for a value that is not typed, 4023 for one of another type.
static qxErrStream* streamArg(qxWord word) {
    vscmSexp x = reinterpret_cast<vscmSexp>(word);
    if (x == nullptr) return nullptr;
    if (vscmTypeOf(x) != vscmTypeTypespec) vscmErr(x, KESTREL_NOT_TYPESPEC_CELL, vscm_Text(x));
    if (x->a.ptr != qxErrStreamVT) vscmErr(x, KESTREL_NOT_ERR_STREAM, vscm_Text(x));
    return reinterpret_cast<qxErrStream*>(x->b.word);
}

static void fnOut(qxWord* args) {
    qxErrStream* stream = streamArg(args[0]);
    qxErrOut(stream, qxErrCopy(errOf(args[1])));
}

static void fnReport(qxWord* args) {
    qxErrStream* stream = streamArg(args[0]);
    qxErrReport(stream, qxErrCopy(errOf(args[1])));
}

static void fnOut2(qxWord* args) {
    qxErrOut2(textOf(args[0]), int(args[1]), textOf(args[2]));
}

static void fnOut3(qxWord* args) {
    qxErrOut3(textOf(args[0]), textOf(args[1]), int(args[2]), textOf(args[3]));
}

static void fnReport2(qxWord* args) {
    qxErrReport2(textOf(args[0]), int(args[1]), textOf(args[2]));
}

static void fnLocationLine(qxWord* args) {
    stringResult(qxErrLocationLine(textOf(args[0]), int(args[1])));
}

static void fnLocationFile(qxWord* args) {
    stringResult(qxErrLocationFile(textOf(args[0])));
}

static void fnLocationMessage(qxWord* args) {
    stringResult(qxErrLocationMessage(textOf(args[0]), int(args[1]), int(args[2])));
}

static void fnLocationRoutine(qxWord* args) {
    stringResult(qxErrLocationRoutine(textOf(args[0])));
}

/*
 * ----------------------------------------------------------------------
 * Streams and severities
 * ----------------------------------------------------------------------
 */

static qxErrStream* streamOf(qxWord word) {
    return reinterpret_cast<qxErrStream*>(vscm_LibObject(word, qxErrStreamVT));
}

static void fnStreamCreate(qxWord*) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(qxErrStreamCreate());
}

static void fnStreamCount(qxWord* args) {
    qxTypeReturnDataV = qxErrStreamCount(streamOf(args[0]));
}

static void fnStreamBaddest(qxWord* args) {
    qxTypeReturnDataV = qxErrStreamBaddest(streamOf(args[0]));
}

// "StreamSummary" (stream, &notes, &warnings, &errors, &internals).
static void fnStreamSummary(qxWord* args) {
    int counts[4] = {0, 0, 0, 0};
    qxErrStreamSummary(streamOf(args[0]), &counts[0], &counts[1], &counts[2], &counts[3]);
    for (int i = 0; i < 4; i++) {
        qxWord value = counts[i];
        vscmSetValue(reinterpret_cast<vscmSexp>(args[1 + i]), vscmTypespecCons(qxIntVT, &value));
    }
}

static void fnSeverityToString(qxWord* args) {
    stringResult(qxErrSeverityToString(int(args[0])));
}

static void fnStringToSeverity(qxWord* args) {
    qxTypeReturnDataV = qxErrStringToSeverity(textOf(args[0]));
}

static void fnSeverityToChar(qxWord* args) {
    qxTypeReturnDataV = qxErrSeverityToChar(int(args[0]));
}

static void fnCharToSeverity(qxWord* args) {
    qxTypeReturnDataV = qxErrCharToSeverity(int(args[0]));
}

static const vscmCallbackRec errRecords[] = {
    {fnApp, "App", qxStringVT, 1, {qxErrVT}},
    {fnAppend, "Append", qxErrVT, 2, {qxErrVT, qxErrVT}},
    {fnAppendText, "AppendText", qxVoidVT, 2, {qxErrVT, qxStringVT}},
    {fnCharToSeverity, "CharToSeverity", qxErrSevVT, 1, {qxCharVT}},
    {fnCreate, "Create", qxErrVT, 5, {vscmVT, qxStringVT, qxIntVT, qxErrSevVT, qxStringVT}},
    {fnCreate2, "Create2", qxErrVT, 3, {qxStringVT, qxErrSevVT, qxStringVT}},
    {fnCurrentError, "CurrentError", vscmVT, 0, {}},
    {fnNum, "Num", qxIntVT, 1, {qxErrVT}},
    {fnLocation, "Location", qxStringVT, 1, {qxErrVT}},
    {fnLocationLine, "LocationLine", qxStringVT, 2, {qxStringVT, qxIntVT}},
    {fnLocationFile, "LocationFile", qxStringVT, 1, {qxStringVT}},
    {fnLocationMessage, "LocationMessage", qxStringVT, 3, {qxStringVT, qxIntVT, qxIntVT}},
    {fnLocationRoutine, "LocationRoutine", qxStringVT, 1, {qxStringVT}},
    {fnLoop, "Loop", vscmVT, 3, {qxErrVT, vscmVT, vscmVT}},
    {fnOut, "Out", qxVoidVT, 2, {vscmVT, qxErrVT}},
    {fnOut2, "Out2", qxVoidVT, 3, {qxStringVT, qxErrSevVT, qxStringVT}},
    {fnOut3, "Out3", qxVoidVT, 4, {qxStringVT, qxStringVT, qxErrSevVT, qxStringVT}},
    {fnReadFile, "ReadFile", vscmVT, 2, {qxStringVT, vscmVT}},
    {fnReport, "Report", qxVoidVT, 2, {vscmVT, qxErrVT}},
    {fnReport2, "Report2", qxVoidVT, 3, {qxStringVT, qxErrSevVT, qxStringVT}},
    {fnSeverity, "Severity", qxErrSevVT, 1, {qxErrVT}},
    {fnSeverityToChar, "SeverityToChar", qxCharVT, 1, {qxErrSevVT}},
    {fnSeverityToString, "SeverityToString", qxStringVT, 1, {qxErrSevVT}},
    {fnStreamCreate, "StreamCreate", qxErrStreamVT, 0, {}},
    {fnStreamCount, "StreamCount", qxIntVT, 1, {qxErrStreamVT}},
    {fnStreamBaddest, "StreamBaddest", qxErrSevVT, 1, {qxErrStreamVT}},
    {fnStreamSummary, "StreamSummary", qxVoidVT, 5, {qxErrStreamVT, vscmVT, vscmVT, vscmVT, vscmVT}},
    {fnString, "String", qxStringVT, 2, {qxErrVT, qxErrCntxVT}},
    {fnStringToSeverity, "StringToSeverity", qxErrSevVT, 1, {qxStringVT}},
    {fnText, "Text", qxStringVT, 1, {qxErrVT}},
};

void vscm_LibErrInit() {
    vscmSexp package = vscmRegisterPackage("qxErr");
    for (auto& row : errRecords) vscmRegisterCallback(package, &row);
}
