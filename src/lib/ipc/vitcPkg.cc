// vitcPkg.cc -- the script package "vitc": source contexts, sending,
// calling with a reply procedure, script procedures as message handlers,
// the pending error, and the texts of the message and tool tables as
// constants.

#include "vitcPkg.h"

#include "vipcPkg.h"

#include "vipcErr.h"
#include "vipcMsg.h"
#include "vipcName.h"
#include "vitc.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmPkg.h"
#include "vscmType.h"

#include "qxErrReport.h"
#include "qxEx.h"
#include "qxMem.h"

#include <cstdio>
#include <utility>

vscmSexp vitcPackageV = nullptr;

namespace {

// Handlers as values.
const char* handlerFormat(vitcHandler* h) {
    static char text[256];
    snprintf(text, sizeof text, "Handler for `%s' messages", h->mid);
    return text;
}

vitcHandler* handlerRef(vitcHandler* h) {
    h->refCount++;
    return h;
}

void handlerUnref(vitcHandler* h) {
    if (--h->refCount > 0) return;
    qxStrFree(h->mid);
    vipcCntxDestroy(h->own);
    vipcCntxDestroy(h->src);
    qxMemFlFree(h, sizeof(vitcHandler));
}

const qxTypePtrOps handlerOps = {qxTypeAdapt<handlerFormat>, qxTypeAdapt<handlerRef>,
                                 qxTypeAdapt<handlerUnref>};

const char* const statusNames[] = {"Success", "Failure"};
const qxTypeEnumParams statusParams = {2, statusNames};

}  // namespace

constinit qxTypespec vitcHandlerTS = {"vitcHandlerVT", &qxPointerTB, &handlerOps, 1};
constinit qxTypespec vitcStatusTS = {"vitcStatusVT", &qxEnumTB, &statusParams, 1};

namespace {

enum { StatusSuccess = 0, StatusFailure = 1 };

// A failure of the tool layer as the script's failure: the pending error.
[[noreturn]] void throwPending() {
    qxErr* e = vipcErrGet();
    if (e == nullptr) e = qxErrBuild(nullptr, "vipc", VIPC_NO_REASON);
    qxExThrow(qxExFailed, e);
}

// A text argument that may be nil.
const char* optText(qxWord arg) {
    return reinterpret_cast<const char*>(vscmOptArgTb(reinterpret_cast<vscmSexp>(arg), &qxStringTB));
}

vipcCntx* cntxOf(qxWord w) {
    return reinterpret_cast<vipcCntx*>(w);
}

// A context the cell takes over; none throws.
void cntxResult(vipcCntx* c) {
    if (c == nullptr) throwPending();
    qxTypeReturnDataV = reinterpret_cast<qxWord>(c);
}

void fnSrcCntxCreate(qxWord* a) {
    // The new source context is the caller's: the cell takes it over.
    cntxResult(vitcSrcCntxCreate(optText(a[0]), optText(a[1])));
}

void fnSrcCntxDestroy(qxWord* a) {
    if (vitcSrcCntxDestroy(vipcCntxCopy(cntxOf(a[0]))) != 0) throwPending();
}

void fnToolStartNotify(qxWord* a) {
    if (vitcToolStartNotify(cntxOf(a[0])) != 0) throwPending();
}

void fnGetCntxFid(qxWord*) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vipcCntxCopy(vipcCntxFid));
}

void fnGetCntxAny(qxWord*) {
    // A value of its own (not nil), so that it passes where a context goes.
    qxWord none = 0;
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vscmTypespecCons(vipcCntxVT, &none));
}

void fnCntxCreate(qxWord* a) {
    cntxResult(vitcCntxCreate(int(a[0]), int(a[1]), int(a[2]), reinterpret_cast<const char*>(a[3]),
                              optText(a[4]), optText(a[5]), int(a[6]), int(a[7])));
}

void textOrThrow(const char* text) {
    if (text == nullptr) throwPending();
    qxTypeReturnDataV = reinterpret_cast<qxWord>(qxStrCpy(text));
}

void fnCntxGetTid(qxWord* a) {
    textOrThrow(vitcCntxGetTid(cntxOf(a[0])));
}

void fnCntxGetName(qxWord* a) {
    textOrThrow(vitcCntxGetName(cntxOf(a[0])));
}

void fnErrGet(qxWord*) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vipcErrGet());
}

void fnSend(qxWord* a) {
    int dtype;
    qxWord data;
    vipcKsSendData(reinterpret_cast<vscmSexp>(a[3]), &dtype, &data);
    int rc = vitcSend(reinterpret_cast<const char*>(a[0]), cntxOf(a[1]), cntxOf(a[2]), 0, dtype,
                      data, int(a[4]));
    qxTypeReturnDataV = rc == 0 ? StatusSuccess : StatusFailure;
}

void fnCall(qxWord* a) {
    vipcKsFuncArg* w = vipcKsFuncArgCreate(reinterpret_cast<vscmSexp>(a[4]), nullptr);
    vipcMsg* reply = nullptr;
    qxExTry(qxExAll, [&] {
        reply = vitcCall(reinterpret_cast<const char*>(a[0]), cntxOf(a[1]), cntxOf(a[2]), 0,
                         DTypeSTR, a[3], vitcKsFuncCall, reinterpret_cast<qxWord>(w), int(a[5]));
    }, [&] {
        vipcKsFuncArgDestroy(w);
        qxExThrow(qxExTagV, qxExErrV);
    });
    vipcKsFuncArgDestroy(w);
    // The reply is the caller's: the cell takes it over.
    qxWord word = reinterpret_cast<qxWord>(reply);
    qxTypeReturnDataV =
        reinterpret_cast<qxWord>(reply != nullptr ? vscmTypespecCons(vipcMsgVT, &word) : nullptr);
}

void fnRegister(qxWord* a) {
    const char* mid = reinterpret_cast<const char*>(a[0]);
    vipcKsFuncArg* w = vipcKsFuncArgCreate(reinterpret_cast<vscmSexp>(a[3]), nullptr);
    // The tool layer keeps the contexts it is given: the wrapper owns them.
    w->own = vipcCntxCopy(cntxOf(a[1]));
    w->src = vipcCntxCopy(cntxOf(a[2]));
    if (vitcRegister(mid, w->own, w->src, vitcKsFuncCall, reinterpret_cast<qxWord>(w)) != 0) {
        vipcKsFuncArgDestroy(w);
        throwPending();
    }
    auto* h = static_cast<vitcHandler*>(qxMemFlAlloc(sizeof(vitcHandler), "ITC Kestrelang Message Handler"));
    *h = vitcHandler{qxStrCpy(mid), vipcCntxCopy(cntxOf(a[1])), vipcCntxCopy(cntxOf(a[2])), 1, w, 0};
    qxTypeReturnDataV = reinterpret_cast<qxWord>(h);
}

// The dispatch entry of a registration made here.
vipcDsptch* entryOf(vipcKsFuncArg* w) {
    for (vipcDsptch* d = vipcDsptchLst; d != nullptr; d = d->next) {
        if (d->hndlr != nullptr && d->hndlr->data == reinterpret_cast<qxWord>(w) &&
            d->hndlr->fn == reinterpret_cast<vipcHndlrProc>(reinterpret_cast<void (*)()>(vitcKsFuncCall))) {
            return d;
        }
    }
    return nullptr;
}

void fnUnregister(qxWord* a) {
    auto* h = reinterpret_cast<vitcHandler*>(a[0]);
    if (h == nullptr || (h->flags & vitcHandlerUNREGISTERED) != 0) {
        vipcErrAdd(VIPC_UNREG_TWICE, 0);
        throwPending();
    }
    h->flags |= vitcHandlerUNREGISTERED;
    vipcKsFuncArg* w = h->wrapper;
    h->wrapper = nullptr;
    // The tool layer removes the first entry equal to the handler's; when
    // another registration of the same message and contexts stands before
    // this one, the two exchange their handlers and contexts first, so that
    // the entry removed is the one this wrapper belongs to.
    vipcDsptch* mine = entryOf(w);
    vipcDsptch* first = vipcDsptchFind(h->mid, h->own, h->src, nullptr, vipcDsptchLst);
    if (mine != nullptr && first != nullptr && first != mine) {
        std::swap(mine->hndlr, first->hndlr);
        std::swap(mine->own, first->own);
        std::swap(mine->src, first->src);
    }
    int rc = vitcUnregister(h->mid, h->own, h->src);
    // After: the removed entry's contexts are the wrapper's.
    vipcKsFuncArgDestroy(w);
    if (rc != 0) throwPending();
}

void bindText(const char* name, const char* text, vscmSexp package) {
    qxWord value = reinterpret_cast<qxWord>(text);
    vscmRegisterVariable(name, qxStringVT, &value, package);
}

const vscmCallbackRec vitcCallbacks[] = {
    {fnSrcCntxCreate, "SrcCntxCreate", vipcCntxVT, 2, {vscmVT, vscmVT}},
    {fnSrcCntxDestroy, "SrcCntxDestroy", qxVoidVT, 1, {vipcCntxVT}},
    {fnGetCntxFid, "GetCntxFid", vipcCntxVT, 0, {}},
    {fnGetCntxAny, "GetCntxAny", vscmVT, 0, {}},
    {fnSend, "Send", vitcStatusVT, 5, {qxStringVT, vipcCntxVT, vipcCntxVT, vscmVT, qxIntVT}},
    {fnCall, "Call", vscmVT, 6, {qxStringVT, vipcCntxVT, vipcCntxVT, qxStringVT, vscmVT, qxIntVT}},
    {fnRegister, "Register", vitcHandlerVT, 4, {qxStringVT, vipcCntxVT, vipcCntxVT, vscmVT}},
    {fnUnregister, "Unregister", qxVoidVT, 1, {vitcHandlerVT}},
    {fnCntxCreate, "CntxCreate", vipcCntxVT, 8,
     {qxIntVT, qxIntVT, qxIntVT, qxStringVT, vscmVT, vscmVT, qxIntVT, qxIntVT}},
    {fnCntxGetTid, "CntxGetTid", qxStringVT, 1, {vipcCntxVT}},
    {fnCntxGetName, "CntxGetName", qxStringVT, 1, {vipcCntxVT}},
    {fnToolStartNotify, "ToolStartNotify", qxVoidVT, 1, {vipcCntxVT}},
    {fnErrGet, "ErrGet", qxErrVT, 0, {}},
};

}  // namespace

/*
 * vitcKsFuncCall --
 *     The handler of registrations and calls of the package: calls the
 *     script procedure with the message id, the two contexts and the data
 *     typed by its type.  A failure is reported and the dispatch goes on;
 *     a procedure name without a binding is reported (1323) once per
 *     message.
 */
void vitcKsFuncCall(const char* mid, vipcCntx* src, vipcCntx* match, int, int dtype, qxWord data,
                    qxWord wrapper) {
    auto* w = reinterpret_cast<vipcKsFuncArg*>(wrapper);
    if (w == nullptr) return;
    // Rooted for the whole call, even when the procedure unregisters itself.
    vscmSexp proc = w->proc;
    vscmGcSave(&proc);
    qxTypespec* dataType = vipcKsDataType(dtype);
    qxTypespec* types[4] = {qxStringVT, vipcCntxVT, vipcCntxVT, dataType};
    qxWord words[4] = {qxWord(mid), qxWord(src), qxWord(match), dataType == vscmVT ? 0 : data};
    if (vipcKsCall(proc, 4, types, words) == 0) {
        qxErrOutBuild(nullptr, nullptr, "vipc", VIPC_KS_UNBOUND, mid, vipcCntxToStr(src));
    }
    vscmGcUnsave(&proc);
}

void vitcRegisterCallbacks(vscmSexp package) {
    // The collector moves cells: the rooted variable, not the argument.
    vitcPackageV = package;
    vscmGcSave(&vitcPackageV);
    vscmRegisterType(vipcCntxVT, vitcPackageV);
    vscmRegisterType(vipcMsgVT, vitcPackageV);
    for (size_t i = 0; i < vipcPkgMsgConstN; i++) {
        bindText(vipcPkgMsgConstV[i].name, vipcMsgStrV[vipcPkgMsgConstV[i].value], vitcPackageV);
    }
    bindText("NameDFLT", "vitcNameDFLT", vitcPackageV);
    bindText("NameANY", "*", vitcPackageV);
    bindText("TidANY", "*", vitcPackageV);
    bindText("TidDFLT", "vitcTidDFLT", vitcPackageV);
    for (size_t i = 0; i < vipcPkgTidConstN; i++) {
        bindText(vipcPkgTidConstV[i].name, vipcTidStrV[vipcPkgTidConstV[i].value], vitcPackageV);
    }
    bindText("TidDRC", vipcTidStrV[35], vitcPackageV);
    vscmRegisterType(vitcStatusVT, nullptr);
    vscmParseLine("Success := vitcStatus.Success; Failure := vitcStatus.Failure;", vitcPackageV);
    vscmSexp flags = vscmRegisterPackage("vitcFlg");
    vscmGcGuard guard(&flags);
    qxWord multi = FlgMULTI, direct = FlgDIRECT;
    vscmRegisterVariable("Multi", qxIntVT, &multi, flags);
    vscmRegisterVariable("Direct", qxIntVT, &direct, flags);
    for (const vscmCallbackRec& row : vitcCallbacks) vscmRegisterCallback(vitcPackageV, &row);
}
