// vcNotify.cc -- notification lists: ordered native and script callees
// called in one protected pass when their owner raises the list.

#include "vcNotify.h"

#include "vcErr.h"
#include "vcoreMsg.h"

#include "vscmCallback.h"
#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmPrint.h"

#include "qxDlist.h"
#include "qxEx.h"
#include "qxMem.h"

/*
 * vcNotifyCreate --
 *     Makes an empty list with one reference.
 */
vcNotify* vcNotifyCreate() {
    vcNotify* list = static_cast<vcNotify*>(qxMemFlAlloc(sizeof(vcNotify), "vcNotify"));
    list->refCount = 1;
    list->flags = 0;
    list->entries = qxDlistCreate();
    return list;
}

// Frees one entry, unrooting its procedure.
static void freeEntry(vcNotifyObject* entry) {
    if (entry->kind == vcNotifyKestrel) vscm_GcRelease(&entry->proc);
    qxMemFlFree(entry, sizeof(vcNotifyObject));
}

/*
 * vcNotifyDestroy --
 *     Drops a reference; the last one frees every entry and the list.
 */
void vcNotifyDestroy(vcNotify* list)   // the list, or null
{
    if (list == nullptr || --list->refCount > 0) return;
    while (!qxDlistEmpty(list->entries)) {
        freeEntry(static_cast<vcNotifyObject*>(qxDlistRemHead(list->entries)));
    }
    qxDlistFreeList(list->entries);
    qxMemFlFree(list, sizeof(vcNotify));
}

static vcNotifyObject* newEntry(vcNotify* list, int32_t kind) {
    vcNotifyObject* entry =
        static_cast<vcNotifyObject*>(qxMemFlAlloc(sizeof(vcNotifyObject), "vcNotifyObject"));
    entry->kind = kind;
    entry->fn = nullptr;
    entry->proc = nullptr;
    entry->data = 0;
    qxDlistAddTail(list->entries, entry);
    return entry;
}

/*
 * vcNotifyAdd --
 *     Appends a native callee; ignored while a pass of the list runs.
 */
void vcNotifyAdd(vcNotify* list,      // the list
                 vcNotifyProc fn,     // called with data, then the arguments
                 qxWord data)         // its data word
{
    if (list->flags & vcNotifyCalling) return;
    vcNotifyObject* entry = newEntry(list, vcNotifyNative);
    entry->fn = fn;
    entry->data = data;
}

/*
 * vcNotifyAddKestrel --
 *     Appends a script procedure; ignored while a pass of the list runs.
 * Side effects:
 *     Message 1011 when the value is no procedure (the list unchanged);
 *     the entry's procedure is a collector root while it is listed.
 */
void vcNotifyAddKestrel(vcNotify* list,    // the list
                        vscmSexp proc)     // the procedure
{
    if (!vscmIsFunction(proc)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_NOTIFY_NOT_PROC,
                       vscmSexpToString(proc));
    }
    if (list->flags & vcNotifyCalling) return;
    vcNotifyObject* entry = newEntry(list, vcNotifyKestrel);
    entry->proc = proc;
    // A procedure takes no data word: it keeps the arity of a script
    // closure there (-3: check at each call).
    entry->data = vscmTypeOf(proc) == vscmTypeClosure ? vscmNargs(proc) : -3;
    vscmGcSave(&entry->proc);
}

/*
 * vcNotifyAddPair --
 *     Files a (function, data word) pair of a module's call-on routine:
 *     qxDummyProc adds nothing, vcNotifyKestrelProc adds the data word as a
 *     script procedure, any other function is a native callee.
 */
void vcNotifyAddPair(vcNotify* list, vcNotifyProc fn, qxWord data) {
    if (qxIsDummyProc(fn)) return;
    if (fn == vcNotifyKestrelProc()) {
        vcNotifyAddKestrel(list, reinterpret_cast<vscmSexp>(data));
        return;
    }
    vcNotifyAdd(list, fn, data);
}

// The arguments of one pass, converted to script values the first time a
// script procedure needs them; the values are collector roots.
typedef struct PassArgs {
    int n;
    qxTypespec* const* types;
    const qxWord* values;
    int converted;
    vscmSexp sexps[VC_NOTIFY_MAX_ARGS];
} PassArgs;

/*
 * callScript --
 *     Calls a script procedure with the pass's arguments as script values;
 *     its result is ignored.  The values are made once per pass (typed
 *     copies, as a call with vscmFuncall makes them); each callee gets a
 *     list of its own.
 */
static void callScript(vcNotifyObject* entry, PassArgs* args) {
    vscmSexp proc = entry->proc;
    if (vscmTypeOf(proc) == vscmTypeCallback) {
        vscmFuncall(proc, nullptr, qxVoidVT, args->n, args->types, args->values);
        return;
    }
    if (entry->data != -2 && entry->data != args->n) vscmCheckNargs(proc, args->n);   // throws
    if (!args->converted) {
        for (int i = 0; i < args->n; i++) {
            qxWord word = args->values[i];
            args->sexps[i] = vscmTypespecConsCopy(args->types[i], &word);
        }
        args->converted = 1;
    }
    vscmSexp list = nullptr;
    for (int i = args->n - 1; i >= 0; i--) list = vscmCons(args->sexps[i], list);
    vscmApply(proc, list);
}

/*
 * callAll --
 *     Calls the entries from head to tail: a native function with its data
 *     word and the plain value words, a procedure with script values.  The
 *     walk keeps its own place: no entry can be added or removed while the
 *     pass flag is set.
 */
static void callAll(vcNotify* list, int n, qxTypespec* const* types, const qxWord* values) {
    qxWord v[VC_NOTIFY_MAX_ARGS] = {0, 0, 0};
    for (int i = 0; i < n; i++) v[i] = values[i];
    PassArgs args = {n, types, values, 0, {nullptr, nullptr, nullptr}};
    vscmGcGuard g0(&args.sexps[0]), g1(&args.sexps[1]), g2(&args.sexps[2]);
    qxDlistCell* end = &list->entries->tail;
    for (qxDlistCell* cell = list->entries->head.next; cell != end; cell = cell->next) {
        vcNotifyObject* entry = static_cast<vcNotifyObject*>(cell->element);
        if (entry->kind == vcNotifyNative) {
            entry->fn(entry->data, v[0], v[1], v[2]);
        } else {
            callScript(entry, &args);
        }
    }
}

/*
 * vcNotifyCall --
 *     One pass of calls with n typed arguments (0 to 3).
 * Results:
 *     1.
 * Side effects:
 *     A pass already running on this list makes this call return at once.
 *     An ordinary failure in a callee is reported and ends the pass; any
 *     other exception ends it and is thrown on.  The list is freed at the
 *     end of the pass when a callee dropped its last other reference.
 */
int vcNotifyCall(vcNotify* list,                // the list
                 int n,                         // argument count, 0 to 3
                 qxTypespec* const* types,      // their typespecs
                 const qxWord* values)          // their value words
{
    if (list->flags & vcNotifyCalling) return 1;
    if (n < 0) n = 0;
    if (n > VC_NOTIFY_MAX_ARGS) n = VC_NOTIFY_MAX_ARGS;
    list->flags |= vcNotifyCalling;
    list->refCount++;
    long tag = 0;
    qxErr* error = nullptr;
    qxExTry(qxExAll, [&] {
        qxExTry(qxExFailed, [&] { callAll(list, n, types, values); }, [] {
            qxErr* failure = qxExErrV;
            qxExTagV = 0;
            vcErrReport(nullptr, nullptr, failure);   // clears the pending error
        });
    }, [&] {
        tag = qxExTagV;
        error = qxExErrV;
        qxExErrV = nullptr;
    });
    list->flags &= uint8_t(~vcNotifyCalling);
    vcNotifyDestroy(list);
    if (tag != 0) qxExThrow(tag, error);
    return 1;
}

int vcNotifyCall0(vcNotify* list) {
    return vcNotifyCall(list, 0, nullptr, nullptr);
}

int vcNotifyCall1(vcNotify* list, qxTypespec* t1, qxWord* v1) {
    return vcNotifyCall(list, 1, &t1, v1);
}

int vcNotifyCall2(vcNotify* list, qxTypespec* t1, qxWord* v1, qxTypespec* t2, qxWord* v2) {
    qxTypespec* types[2] = {t1, t2};
    qxWord values[2] = {*v1, *v2};
    return vcNotifyCall(list, 2, types, values);
}

int vcNotifyCall3(vcNotify* list, qxTypespec* t1, qxWord* v1, qxTypespec* t2, qxWord* v2,
                  qxTypespec* t3, qxWord* v3) {
    qxTypespec* types[3] = {t1, t2, t3};
    qxWord values[3] = {*v1, *v2, *v3};
    return vcNotifyCall(list, 3, types, values);
}

/*
 * vcNotifyMoveAll --
 *     Moves every entry of one list to the tail of another, leaving the
 *     source empty.  Nothing moves while a pass runs on either list.
 */
void vcNotifyMoveAll(vcNotify* to,      // destination
                     vcNotify* from)    // source
{
    if (to == from || ((to->flags | from->flags) & vcNotifyCalling)) return;
    qxDlistMoveAll(to->entries, from->entries);
}
