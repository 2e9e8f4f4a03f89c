// qxExit.cc -- exit handlers and the program's orderly end.

#include "qxExit.h"

#include "qxDlist.h"
#include "qxList.h"
#include "qxMem.h"
#include "qxStrBuf.h"
#include "qxSym.h"

#include <cstdlib>
#include <cstring>

/*
 * Handlers are recorded only in a checking run (QX_MEMDBG or QX_PURIFY
 * set), whose point is to end with nothing allocated; otherwise the
 * process simply ends and registering costs nothing.  Handlers run in the
 * order of their functions' order numbers, smaller first, 0 for functions
 * without one.
 */

// Any handler function, converted back to its own type before a call.
typedef void (*ExitAnyProc)();

enum { EXIT_TAKES_ARG = 0x80 };

// A handler: the function, its argument and whether it takes it.  Two
// keys are the same handler when function and argument are equal.
typedef struct ExitKey {
    ExitAnyProc fn;
    qxWord arg;
    unsigned char flags;    // EXIT_TAKES_ARG: call fn(arg), else fn()
} ExitKey;

// A node of the run list: a copy of the handler key and its order.
typedef struct ExitNode {
    qxListNode link;        // first, for the list primitives
    ExitKey key;
    int order;
} ExitNode;

#define EXIT_HANDLER_SLOTS 401
#define EXIT_ORDER_SLOTS 29

static int exitChecking = -1;       // -1 undecided, 0 no, 1 checking run
static qxSymTable* exitHandlers;    // ExitKey -> 0
static qxSymTable* exitOrders;      // function -> order

/*
 * ----------------------------------------------------------------------
 * Key functions of the two tables
 * ----------------------------------------------------------------------
 */

static const ExitKey* exitKeyOf(const void* key) {
    return static_cast<const ExitKey*>(key);
}

/*
 * exitKeyHash --
 *     Function plus argument, summed in a word and folded to 32 bits.
 */
static uint32_t exitKeyHash(const void* key) {
    const ExitKey* k = exitKeyOf(key);
    uintptr_t sum = reinterpret_cast<uintptr_t>(k->fn) + uintptr_t(k->arg);
    if constexpr (sizeof(uintptr_t) > 4) sum ^= sum >> 32;
    return uint32_t(sum);
}

static int exitKeyCmp(const void* stored, const void* key) {
    return exitKeyOf(stored)->fn == exitKeyOf(key)->fn &&
           exitKeyOf(stored)->arg == exitKeyOf(key)->arg;
}

static const void* exitKeyCopy(const void* key) {
    void* copy = qxMemMalloc(sizeof(ExitKey), "qxExitHandler");
    memcpy(copy, key, sizeof(ExitKey));
    return copy;
}

// Keys of both tables are heap copies.
static void exitKeyFree(const void* key) {
    qxMemFree(const_cast<void*>(key));
}

// Order keys: a box holding the function.
typedef struct ExitOrderKey {
    ExitAnyProc fn;
} ExitOrderKey;

static uint32_t exitOrderHash(const void* key) {
    ExitAnyProc fn = static_cast<const ExitOrderKey*>(key)->fn;
    return qxSymPtrHash(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(fn)));
}

static int exitOrderCmp(const void* stored, const void* key) {
    return static_cast<const ExitOrderKey*>(stored)->fn ==
           static_cast<const ExitOrderKey*>(key)->fn;
}

static const void* exitOrderCopy(const void* key) {
    void* copy = qxMemMalloc(sizeof(ExitOrderKey), "qxOnExitSetOrder");
    memcpy(copy, key, sizeof(ExitOrderKey));
    return copy;
}

/*
 * ----------------------------------------------------------------------
 * Registering
 * ----------------------------------------------------------------------
 */

/*
 * exitRecording --
 *     True in a checking run, decided at the first call.
 */
static bool exitRecording() {
    if (exitChecking < 0) {
        exitChecking = getenv("QX_MEMDBG") != nullptr || getenv("QX_PURIFY") != nullptr;
    }
    return exitChecking == 1;
}

static void exitAdd(ExitAnyProc fn, qxWord arg, unsigned char flags) {
    if (!exitRecording()) return;
    if (exitHandlers == nullptr) {
        qxSymTable* t = qxSymCreate(EXIT_HANDLER_SLOTS, exitKeyHash, exitKeyCmp, exitKeyCopy,
                                    exitKeyFree);
        qxSymDynamic(t, 2.0, 2.0);
        // Making the table may have registered a handler (a module's first
        // allocation) and with it a table of its own: keep that one.
        if (exitHandlers == nullptr) {
            exitHandlers = t;
        } else {
            qxSymDestroy(t, qxSymDummy);
        }
    }
    ExitKey key = {fn, arg, flags};
    qxSymStore(exitHandlers, &key, 0);
}

static void exitRemove(ExitAnyProc fn, qxWord arg) {
    if (!exitRecording() || exitHandlers == nullptr) return;
    ExitKey key = {fn, arg, 0};
    qxSymRemove(exitHandlers, &key);
}

/*
 * qxOnExitAdd --
 *     Registers fn(arg) to run at the end of a checking run; the same
 *     function and argument again replaces the earlier entry.
 */
void qxOnExitAdd(qxExitProc fn, qxWord arg) {
    exitAdd(reinterpret_cast<ExitAnyProc>(fn), arg, EXIT_TAKES_ARG);
}

/*
 * qxOnExitAdd2 --
 *     Registers fn() to run at the end of a checking run.  It is the same
 *     handler as fn with argument 0: the later registration decides
 *     whether the argument is passed.
 */
void qxOnExitAdd2(qxExitProc0 fn) {
    exitAdd(reinterpret_cast<ExitAnyProc>(fn), 0, 0);
}

void qxOnExitRemove(qxExitProc fn, qxWord arg) {
    exitRemove(reinterpret_cast<ExitAnyProc>(fn), arg);
}

void qxOnExitRemove2(qxExitProc0 fn) {
    exitRemove(reinterpret_cast<ExitAnyProc>(fn), 0);
}

static void exitSetOrder(ExitAnyProc fn, int order) {
    if (exitOrders == nullptr) {
        exitOrders = qxSymCreate(EXIT_ORDER_SLOTS, exitOrderHash, exitOrderCmp, exitOrderCopy,
                                 exitKeyFree);
    }
    ExitOrderKey key = {fn};
    qxSymStore(exitOrders, &key, qxWord(order));
}

/*
 * qxOnExitSetOrder --
 *     Gives every handler whose function is fn the order number order;
 *     smaller numbers run earlier, functions without one run as 0.
 */
void qxOnExitSetOrder(qxExitProc fn, int order) {
    exitSetOrder(reinterpret_cast<ExitAnyProc>(fn), order);
}

void qxOnExitSetOrder(qxExitProc0 fn, int order) {
    exitSetOrder(reinterpret_cast<ExitAnyProc>(fn), order);
}

/*
 * ----------------------------------------------------------------------
 * Running
 * ----------------------------------------------------------------------
 */

static void exitForgetOrders() {
    qxSymDestroy(exitOrders, qxSymDummy);
    exitOrders = nullptr;
}

static int exitOrderOf(ExitAnyProc fn) {
    if (exitOrders == nullptr) return 0;
    ExitOrderKey key = {fn};
    return int(qxSymFetch(exitOrders, &key));
}

// Puts one node per handler at the front of the run list.
static int exitCollect(qxWord, const void* key, qxWord list, qxWord) {
    ExitNode* node = static_cast<ExitNode*>(qxMemMalloc(sizeof(ExitNode), "ExitHandlerList"));
    node->key = *exitKeyOf(key);
    node->order = exitOrderOf(node->key.fn);
    node->link.next = *reinterpret_cast<qxListNode**>(list);
    *reinterpret_cast<qxListNode**>(list) = &node->link;
    return 1;
}

static int exitByOrder(void* a, void* b) {
    int oa = static_cast<ExitNode*>(a)->order, ob = static_cast<ExitNode*>(b)->order;
    return (oa > ob) - (oa < ob);
}

/*
 * exitRunRound --
 *     Runs every handler registered now, in ascending order.  The handler
 *     table is emptied into a run list of its own and forgotten before the
 *     first handler runs, so a handler that registers or removes handlers
 *     does not disturb the round.
 */
static void exitRunRound() {
    qxSymTable* table = exitHandlers;
    exitHandlers = nullptr;
    qxListNode* list = nullptr;
    qxSymLoop(table, exitCollect, reinterpret_cast<qxWord>(&list), 0);
    qxSymDestroy(table, qxSymDummy);
    list = static_cast<qxListNode*>(qxListSsort(list, exitByOrder));
    while (list != nullptr) {
        ExitNode* node = reinterpret_cast<ExitNode*>(list);
        list = list->next;
        ExitKey key = node->key;
        qxMemFree(node);
        if (key.flags & EXIT_TAKES_ARG) {
            reinterpret_cast<qxExitProc>(key.fn)(key.arg);
        } else {
            reinterpret_cast<qxExitProc0>(key.fn)();
        }
    }
}

// Rounds run at most: a handler that registers itself again each time
// must not keep the program from ending.
#define EXIT_MAX_ROUNDS 8

/*
 * exitRunHandlers --
 *     Runs and clears every handler.
 * Side effects:
 *     The order of qxMemFree becomes 90.  Handlers registered while the
 *     handlers run (a module that makes its cache while another is freed)
 *     run in a further round.  The order table is forgotten at the end.
 */
static void exitRunHandlers() {
    qxOnExitSetOrder(qxExitAdapt<qxMemFree>, 90);
    for (int round = 0; exitHandlers != nullptr && round < EXIT_MAX_ROUNDS; round++) {
        exitRunRound();
    }
    exitForgetOrders();
}

/*
 * qxOnExitCall --
 *     Runs and clears all handlers now, without ending the program.
 */
void qxOnExitCall() {
    exitRunHandlers();
}

/*
 * qxExit --
 *     Ends the program with status: runs the handlers, ends the string
 *     allocator, purges the list pools, prints the debug allocator's
 *     reports (nothing unless it is on) and exits.
 */
void qxExit(int status) {
    exitRunHandlers();
    qxStrTerminate();
    qxDlistPurge();
    // A string allocator first used by its own termination orders its
    // handlers: nothing of that may be left for the reports.
    exitForgetOrders();
    qxMemPrintUsage(qxDummyProcAs<qxPrintProc>());
    qxMem_DbgPrintStrings();
    qxMem_DbgTestMemory();
    exit(status);
}

void qxGoodbye() {
    qxExit(0);
}
