// vscmOverload.cc -- operator overloading: the overload table, the
// lookup that finds the procedure of an operator for two operands, the
// builtin overloads of strings and numbers, and the script function
// "overload".

#include "vscmOverload.h"

#include "kestrelMsg.h"
#include "vscmCallback.h"
#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmMsg.h"
#include "vscmNum.h"
#include "vscmPrim.h"
#include "vscmPrint.h"

#include "qxEx.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxStrBuf.h"
#include "qxSym.h"

#include <cstring>
#include <string>

qxSymTable* vscmOperatorTableV;
static unsigned tableGeneration = 1;   // changes with every change of the table

// Longest printed operand or procedure a message shows.
#define OVERLOAD_TEXT_MAX 512

/*
 * ----------------------------------------------------------------------
 * Keys and values of the table
 * ----------------------------------------------------------------------
 */

// A key: the operator and the two operand typespecs.  Stored keys own a
// copy of the text and a reference to each typespec; lookup keys borrow.
typedef struct OverloadKey {
    const char* op;
    qxTypespec* left;
    qxTypespec* right;
} OverloadKey;

static uint32_t keyHash(const void* key) {
    const OverloadKey* k = static_cast<const OverloadKey*>(key);
    uintptr_t mix = (reinterpret_cast<uintptr_t>(k->left) * 4) ^ reinterpret_cast<uintptr_t>(k->right);
    return qxSymStHash(k->op) + uint32_t(mix ^ (mix >> 32));
}

static int keyEqual(const void* stored, const void* key) {
    const OverloadKey* a = static_cast<const OverloadKey*>(stored);
    const OverloadKey* b = static_cast<const OverloadKey*>(key);
    return a->left == b->left && a->right == b->right && strcmp(a->op, b->op) == 0;
}

static void keyFree(const void* key) {
    OverloadKey* k = static_cast<OverloadKey*>(const_cast<void*>(key));
    qxStrFree(const_cast<char*>(k->op));
    qxTypeTSFree(k->left);
    qxTypeTSFree(k->right);
    qxMemFlFree(k, sizeof(OverloadKey));
}

// A value: a boxed procedure cell whose box is a collector root for as
// long as it is in the table.  The box does not move when the table grows.
static vscmSexp* slotOf(qxWord value) {
    return reinterpret_cast<vscmSexp*>(value);
}

static void slotFree(qxWord value) {
    vscm_GcRelease(slotOf(value));
    qxMemFlFree(slotOf(value), sizeof(vscmSexp));
}

// Destroys the table (shut-down of the interpreter, program exit).
static void overloadTerminate() {
    if (vscmOperatorTableV != nullptr) qxSymDestroy(vscmOperatorTableV, slotFree);
    vscmOperatorTableV = nullptr;
    tableGeneration++;
    vscm_EqualTakesValuesV = 0;
    vscmCheckOverloadProcV = nullptr;
    vscmCheckOverloadBoolProcV = nullptr;
    vscmIndexOverloadProcV = nullptr;
}

/*
 * ----------------------------------------------------------------------
 * Registration
 * ----------------------------------------------------------------------
 */

// The printed form of a value, cut to the length messages show.
static std::string shortText(vscmSexp x) {
    std::string text = vscmSexpToString(x);
    if (text.size() > OVERLOAD_TEXT_MAX) text.resize(OVERLOAD_TEXT_MAX);
    return text;
}

/*
 * vscmRegisterOverload2 --
 *     Makes proc the overload of op for the two operand typespecs.
 * Results:
 *     The procedure it replaces, or nil.
 * Side effects:
 *     The procedure is a collector root while it is in the table.  With
 *     "verbose" on, a replacement writes message 4502 through the
 *     interpreter's output procedure.
 */
vscmSexp vscmRegisterOverload2(const char* op,         // operator text, copied
                               vscmSexp proc,          // procedure cell
                               qxTypespec* left,       // left operand typespec
                               qxTypespec* right)      // right operand typespec
{
    if (vscmOperatorTableV == nullptr) {
        qxExThrow2(qxExPreCond, VSCM_MSG_FILE, qxErrSevError, "vscmRegisterOverload2: no overload table");
    }
    OverloadKey probe = {op, left, right};
    qxWord found = qxSymFetch(vscmOperatorTableV, &probe);
    if (found != 0) {
        vscmSexp* slot = slotOf(found);
        vscmSexp old = *slot;
        vscm_GcRelease(slot);
        if (vscmGetPrefVal("verbose") == 1) {
            std::string before = shortText(old);
            vscm_Note(KESTREL_OVERLOAD_REPLACED, before.c_str(), shortText(proc).c_str());
        }
        *slot = proc;
        vscmGcSave(slot);
        tableGeneration++;   // the last answers keep how to call the procedure
        return old;
    }
    OverloadKey* key = static_cast<OverloadKey*>(qxMemFlAlloc(sizeof(OverloadKey), "Overload hash entry"));
    key->op = qxStrCpy(op);
    key->left = qxTypeTSCopy(left);
    key->right = qxTypeTSCopy(right);
    vscmSexp* slot = static_cast<vscmSexp*>(qxMemFlAlloc(sizeof(vscmSexp), "Overload procedure"));
    *slot = proc;
    vscmGcSave(slot);
    qxSymStore(vscmOperatorTableV, key, reinterpret_cast<qxWord>(slot));
    tableGeneration++;
    bool takesValues = (left != nullptr && left->base == &vscmTB) || (right != nullptr && right->base == &vscmTB);
    if (takesValues && strcmp(op, "==") == 0) vscm_EqualTakesValuesV = 1;
    return nullptr;
}

/*
 * vscmRegisterOverload --
 *     Registers a callback cell for the typespecs of its first two
 *     arguments.
 * Results:
 *     The procedure it replaces, or nil.
 */
vscmSexp vscmRegisterOverload(const char* op, vscmSexp callback) {
    const vscmCallbackRec* record = vscmGetCallback(callback);
    if (record->nargs < 2) {
        qxExThrow2(qxExPreCond, VSCM_MSG_FILE, qxErrSevError, "vscmRegisterOverload: fewer than 2 arguments");
    }
    return vscmRegisterOverload2(op, callback, record->args[0], record->args[1]);
}

/*
 * ----------------------------------------------------------------------
 * Lookup and application
 * ----------------------------------------------------------------------
 */

static inline qxTypespec* operandType(vscmSexp x) {
    int type = vscmTypeOf(x);
    return type == vscmTypeTypespec ? static_cast<qxTypespec*>(x->a.ptr) : vscmPrimTypes[type];
}

qxTypespec* vscmOperandType(vscmSexp x) {
    return operandType(x);
}

static bool isTextBase(const qxTypeBase* base) {
    return base == &qxStringTB || base == &qxFileTB;
}

// An entry's typespec stands for an operand's when they share a type base.
static bool sameBase(const qxTypespec* entry, const qxTypespec* operand) {
    const qxTypeBase* a = entry->base;
    const qxTypeBase* b = operand->base;
    if (a == nullptr || b == nullptr) return entry == operand;
    return a == b || (isTextBase(a) && isTextBase(b));
}

// The same, where an entry of vscmVT stands for any operand.
static bool sameBaseOrAny(const qxTypespec* entry, const qxTypespec* operand) {
    return entry == vscmVT || sameBase(entry, operand);
}

// The search of one walk over the table.
typedef struct OverloadSearch {
    const OverloadKey* want;
    bool (*match)(const qxTypespec* entry, const qxTypespec* operand);
    qxWord found;
} OverloadSearch;

static int searchEntry(qxWord value, const void* key, qxWord arg, qxWord) {
    OverloadSearch* s = reinterpret_cast<OverloadSearch*>(arg);
    const OverloadKey* k = static_cast<const OverloadKey*>(key);
    if (strcmp(k->op, s->want->op) != 0) return 1;
    if (!s->match(k->left, s->want->left) || !s->match(k->right, s->want->right)) return 1;
    s->found = value;
    return 0;
}

/*
 * findOverload --
 *     The procedure slot of op for two operands: the exact entry, else the
 *     first entry of the operator whose typespecs share the operands' type
 *     bases, else the first whose vscmVT sides take any operand.
 * Results:
 *     The slot, or null when no overload applies.
 */
/*
 * The answers of the lookups (a comparison of a value with nil asks for
 * "==" of two unrelated types at every step; indexing a table asks for "["
 * of the same two types at every step), by operator and operand typespecs
 * and their bases, valid while the table is unchanged: a small
 * direct-mapped cache, asked before the table itself.
 */
typedef struct SearchCache {
    unsigned generation;        // table generation of the answer; 0: empty
    char op[8];
    const qxTypespec* left;
    const qxTypespec* right;
    const qxTypeBase* leftBase;
    const qxTypeBase* rightBase;
    qxWord found;               // the slot's word, or 0 for none
} SearchCache;
static SearchCache searchCache[64];

static inline SearchCache* cacheEntry(const char* op, const qxTypespec* left, const qxTypespec* right) {
    uintptr_t h = (reinterpret_cast<uintptr_t>(left) >> 4) ^ (reinterpret_cast<uintptr_t>(right) >> 2) ^
                  static_cast<unsigned char>(op[0]);
    return &searchCache[h % 64];
}

// True when a kept operator (shorter than its field) is the text.  The
// operators asked at every step have one or two characters.
static inline bool sameShortText(const char* kept, const char* text) {
    if (kept[0] != text[0]) return false;
    if (text[0] == '\0') return true;
    if (kept[1] != text[1]) return false;
    if (text[1] == '\0') return true;
    for (size_t i = 2; i < sizeof searchCache[0].op; i++) {
        if (kept[i] != text[i]) return false;
        if (text[i] == '\0') return true;
    }
    return false;
}

static inline const qxTypeBase* baseOf(const qxTypespec* ts) {
    return ts != nullptr ? ts->base : nullptr;
}

static vscmSexp* findOverload(const char* op, vscmSexp left, vscmSexp right) {
    if (vscmOperatorTableV == nullptr) return nullptr;
    OverloadKey want = {op, operandType(left), operandType(right)};
    SearchCache* c = cacheEntry(op, want.left, want.right);
    if (c->left == want.left && c->right == want.right && c->generation == tableGeneration &&
        sameShortText(c->op, op) && c->leftBase == baseOf(want.left) && c->rightBase == baseOf(want.right)) {
        return c->found != 0 ? slotOf(c->found) : nullptr;
    }
    if (strnlen(op, sizeof c->op) == sizeof c->op) c = nullptr;   // too long to keep
    OverloadSearch search = {&want, sameBase, qxSymFetch(vscmOperatorTableV, &want)};
    if (search.found == 0) qxSymLoop(vscmOperatorTableV, searchEntry, reinterpret_cast<qxWord>(&search), 0);
    if (search.found == 0) {
        search.match = sameBaseOrAny;
        qxSymLoop(vscmOperatorTableV, searchEntry, reinterpret_cast<qxWord>(&search), 0);
    }
    if (c != nullptr) {
        c->generation = tableGeneration;
        strcpy(c->op, op);
        c->left = want.left;
        c->right = want.right;
        c->leftBase = baseOf(want.left);
        c->rightBase = baseOf(want.right);
        c->found = search.found;
    }
    return search.found != 0 ? slotOf(search.found) : nullptr;
}

// The function of a native procedure that takes and gives script values
// as they are (the table overloads of indexing), called with two or three
// values: the typed call would convert nothing.  Null for any other.
static vscmCallbackProc directOf(vscmSexp proc, bool third) {
    if (vscmTypeOf(proc) != vscmTypeCallback) return nullptr;
    const vscmCallbackRec* r = static_cast<const vscmCallbackRec*>(proc->b.ptr);
    if (r->nargs == (third ? 3 : 2) && r->result == vscmVT && r->args[0] == vscmVT && r->args[1] == vscmVT &&
        (!third || r->args[2] == vscmVT)) {
        return r->fn;
    }
    return nullptr;
}

static inline vscmSexp callDirect(vscmCallbackProc fn, vscmSexp a, vscmSexp b, vscmSexp c) {
    qxWord words[3] = {reinterpret_cast<qxWord>(a), reinterpret_cast<qxWord>(b), reinterpret_cast<qxWord>(c)};
    fn(words);
    return reinterpret_cast<vscmSexp>(qxTypeReturnDataV);
}

// Calls the overload's procedure in the global environment with two or
// three script values; its value is a script value.
static vscmSexp applyOverload(vscmSexp* slot, vscmSexp a, vscmSexp b, vscmSexp c, bool third) {
    if (vscmCallbackProc fn = directOf(*slot, third)) return callDirect(fn, a, b, c);
    qxWord wa = reinterpret_cast<qxWord>(a), wb = reinterpret_cast<qxWord>(b), wc = reinterpret_cast<qxWord>(c);
    if (third) {
        vscmFuncall3(*slot, nullptr, vscmVT, vscmVT, &wa, vscmVT, &wb, vscmVT, &wc);
    } else {
        vscmFuncall2(*slot, nullptr, vscmVT, vscmVT, &wa, vscmVT, &wb);
    }
    return reinterpret_cast<vscmSexp>(qxTypeReturnDataV);
}

/*
 * The last answer of each operator a script asks at every step: "[" and
 * "]" of indexing, "==" of a comparison with a value of another kind (such
 * as nil).  One program point mostly asks with the same operand typespecs
 * again, so a hit is a few compares, then the procedure (or its native
 * function) is called.  Valid while the table is unchanged, as the search
 * cache.
 */
typedef struct LastAnswer {
    unsigned generation;        // table generation of the answer; 0: none
    const qxTypespec* left;
    const qxTypespec* right;
    const qxTypeBase* leftBase;
    const qxTypeBase* rightBase;
    vscmSexp* slot;             // null: no overload applies
    vscmCallbackProc direct;    // the procedure's function to call at once, or null
    vscmIndexQuickProc quick;   // its quick form (indexing only), or null
} LastAnswer;
static LastAnswer lastFetch, lastStore;
// "==" is asked with another pair at each comparison of a script: a few
// answers, by the operand typespecs.
static LastAnswer lastEqual[4];

static inline LastAnswer* equalEntry(vscmSexp left, vscmSexp right) {
    uintptr_t h = (reinterpret_cast<uintptr_t>(operandType(left)) >> 4) ^
                  (reinterpret_cast<uintptr_t>(operandType(right)) >> 6);
    return &lastEqual[h % 4];
}

/*
 * The quick forms of native indexing overloads, by the callback function
 * they stand for.  The functions are the program's own, so the pairs stay
 * valid across restarts of the interpreter.
 */
static struct {
    vscmCallbackProc fn;
    vscmIndexQuickProc quick;
} quickForms[8];
static int quickCount;

void vscmRegisterIndexQuick(vscmCallbackProc fn, vscmIndexQuickProc quick) {
    int i = 0;
    while (i < quickCount && quickForms[i].fn != fn) i++;
    if (i == quickCount) {
        if (quickCount == int(sizeof quickForms / sizeof quickForms[0])) {
            qxExThrow2(qxExPreCond, VSCM_MSG_FILE, qxErrSevError, "vscmRegisterIndexQuick: too many quick forms");
        }
        quickCount++;
    }
    quickForms[i] = {fn, quick};
    tableGeneration++;   // the last answers keep the quick form
}

static vscmIndexQuickProc quickOf(vscmCallbackProc direct) {
    for (int i = 0; direct != nullptr && i < quickCount; i++) {
        if (quickForms[i].fn == direct) return quickForms[i].quick;
    }
    return nullptr;
}

// True when the answer kept in c is for these operands.
__attribute__((always_inline)) static inline bool answerHolds(const LastAnswer* c, vscmSexp left, vscmSexp right) {
    const qxTypespec* l = operandType(left);
    const qxTypespec* r = operandType(right);
    return c->left == l && c->right == r && c->generation == tableGeneration && c->leftBase == baseOf(l) &&
           c->rightBase == baseOf(r);
}

__attribute__((always_inline)) static inline const LastAnswer* lastAnswer(LastAnswer* c, const char* op, vscmSexp left,
                                                                          vscmSexp right, bool third) {
    if (__builtin_expect(answerHolds(c, left, right), 1)) return c;
    const qxTypespec* l = operandType(left);
    const qxTypespec* r = operandType(right);
    vscmSexp* slot = findOverload(op, left, right);
    vscmCallbackProc direct = slot != nullptr ? directOf(*slot, third) : nullptr;
    *c = {tableGeneration, l, r, baseOf(l), baseOf(r), slot, direct, quickOf(direct)};
    return c;
}

[[noreturn]] static void noOverload(const char* op, vscmSexp left, vscmSexp right) {
    std::string text = shortText(left);
    vscmErr(left, KESTREL_NO_OVERLOAD, op, text.c_str(), vscm_Text(right));
}

/*
 * vscmCheckOverload --
 *     Applies the overload of op to two values.
 * Results:
 *     The overload's value.
 * Side effects:
 *     Message 4501, located at the left value, when none applies; what
 *     the procedure does (a script procedure may run).
 */
vscmSexp vscmCheckOverload(const char* op, vscmSexp left, vscmSexp right) {
    vscmSexp* slot = findOverload(op, left, right);
    if (slot == nullptr) noOverload(op, left, right);
    return applyOverload(slot, left, right, nullptr, false);
}

// The same with a third value for the procedure (the store of indexing).
vscmSexp vscmCheckOverload2(const char* op, vscmSexp left, vscmSexp right, vscmSexp third) {
    vscmSexp* slot = findOverload(op, left, right);
    if (slot == nullptr) noOverload(op, left, right);
    return applyOverload(slot, left, right, third, true);
}

// The same, answering FALSE when no overload applies.
vscmSexp vscmCheckOverloadBool(const char* op, vscmSexp left, vscmSexp right) {
    vscmSexp* slot;
    if (op[0] == '=' && op[1] == '=' && op[2] == '\0') {
        const LastAnswer* c = lastAnswer(equalEntry(left, right), op, left, right, false);
        if (c->direct != nullptr) return callDirect(c->direct, left, right, nullptr);
        slot = c->slot;
    } else {
        slot = findOverload(op, left, right);
    }
    if (slot == nullptr) return vscmFalse();
    return applyOverload(slot, left, right, nullptr, false);
}

// The evaluator's indexing when the last answer does not hold or has no
// quick form.
__attribute__((noinline)) static vscmSexp indexAsk(const char* op, vscmSexp object, vscmSexp index,
                                                   vscmSexp value) {
    bool store = op[0] == ']' && op[1] == '\0';
    const LastAnswer* c = store                                  ? lastAnswer(&lastStore, op, object, index, true)
                          : op[0] == '[' && op[1] == '\0'       ? lastAnswer(&lastFetch, op, object, index, false)
                                                                 : nullptr;
    if (c == nullptr) return vscmCheckOverload(op, object, index);
    if (c->quick != nullptr) return c->quick(object, index, value);
    if (c->direct != nullptr) return callDirect(c->direct, object, index, value);
    if (c->slot == nullptr) noOverload(op, object, index);
    return applyOverload(c->slot, object, index, value, store);
}

// The evaluator's indexing: "[" fetches, "]" stores the value.  The
// overload of the last answer is called at once in its quick form.
static vscmSexp indexOverload(const char* op, vscmSexp object, vscmSexp index, vscmSexp value) {
    LastAnswer* c = op[0] == '[' ? &lastFetch : op[0] == ']' ? &lastStore : nullptr;
    if (c != nullptr && op[1] == '\0' && answerHolds(c, object, index) && c->quick != nullptr) {
        return c->quick(object, index, value);
    }
    return indexAsk(op, object, index, value);
}

/*
 * ----------------------------------------------------------------------
 * Builtin overloads
 * ----------------------------------------------------------------------
 */

/*
 * vscmStrAdd --
 *     Concatenation: a new managed string of exactly both lengths.  A null
 *     text counts as empty.
 */
char* vscmStrAdd(const char* left, const char* right) {
    size_t a = left != nullptr ? strlen(left) : 0;
    size_t b = right != nullptr ? strlen(right) : 0;
    char* s = qxStrAlloc(a + b + 1);
    if (a > 0) memcpy(s, left, a);
    if (b > 0) memcpy(s + a, right, b);
    s[a + b] = '\0';
    return s;
}

int vscmFloatIntEqu(double left, long right) {
    return left == double(right);
}

int vscmIntFloatEqu(long left, double right) {
    return double(left) == right;
}

// The double of a float value word (a boxed double).
static double floatOf(qxWord word) {
    return word != 0 ? *reinterpret_cast<const double*>(word) : 0.0;
}

static void fnStrAdd(qxWord* args) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(
        vscmStrAdd(reinterpret_cast<const char*>(args[0]), reinterpret_cast<const char*>(args[1])));
}

static void fnStrEqu(qxWord* args) {
    qxTypeReturnDataV = args[0] == args[1];
}

static void fnFloatsEqu(qxWord* args) {
    qxTypeReturnDataV = floatOf(args[0]) == floatOf(args[1]);
}

static void fnFloatIntEqu(qxWord* args) {
    qxTypeReturnDataV = vscmFloatIntEqu(floatOf(args[0]), long(args[1]));
}

static void fnIntFloatEqu(qxWord* args) {
    qxTypeReturnDataV = vscmIntFloatEqu(long(args[0]), floatOf(args[1]));
}

static void fnIntsEqu(qxWord* args) {
    qxTypeReturnDataV = args[0] == args[1];
}

// The overloads of start-up, in the order they are registered.
static const struct {
    const char* op;
    vscmCallbackRec record;
} builtinOverloads[] = {
    {"+", {fnStrAdd, "StrAdd", qxStringVT, 2, {qxStringVT, qxStringVT}}},
    {"==", {fnStrEqu, "StrEqu", qxTrueFalseVT, 2, {qxStringVT, qxStringVT}}},
    {"==", {fnFloatsEqu, "FloatsEqu", qxTrueFalseVT, 2, {qxFloatVT, qxFloatVT}}},
    {"==", {fnFloatIntEqu, "FloatIntEqu", qxTrueFalseVT, 2, {qxFloatVT, qxIntVT}}},
    {"==", {fnIntFloatEqu, "IntFloatEqu", qxTrueFalseVT, 2, {qxIntVT, qxFloatVT}}},
    {"==", {fnIntsEqu, "IntsEqu", qxTrueFalseVT, 2, {qxIntVT, qxIntVT}}},
};

/*
 * fnOverload --
 *     "overload" (operator, procedure, left typespec, right typespec):
 *     registers the procedure.
 * Results:
 *     The replaced procedure, or nil.
 * Side effects:
 *     Message 4009 when the procedure is none, 4025 for a typespec value
 *     that holds no typespec.
 */
static void fnOverload(qxWord* args) {
    vscmSexp proc = reinterpret_cast<vscmSexp>(args[1]);
    vscmNargs(proc);
    qxTypespec* left = reinterpret_cast<qxTypespec*>(args[2]);
    qxTypespec* right = reinterpret_cast<qxTypespec*>(args[3]);
    if (left == nullptr || right == nullptr) vscmErr(nullptr, KESTREL_NOT_TYPE, "nil");
    qxTypeReturnDataV = reinterpret_cast<qxWord>(
        vscmRegisterOverload2(reinterpret_cast<const char*>(args[0]), proc, left, right));
}

static const vscmCallbackRec overloadRecord = {
    fnOverload, "overload", vscmVT, 4, {qxStringVT, vscmVT, qxTypespecVT, qxTypespecVT}};

/*
 * vscmOverloadInit --
 *     Start-up: binds "overload" in the package, makes the table (7 slots,
 *     growing at load 1.0 by 2.0), registers the builtin overloads and
 *     installs the lookups used by the number model and the evaluator.
 */
void vscmOverloadInit(vscmSexp package) {
    static bool exitRegistered;
    vscmAtTerminate(overloadTerminate);
    if (!exitRegistered) qxOnExitAdd2(overloadTerminate);
    exitRegistered = true;
    overloadTerminate();

    vscmRegisterCallback(package, &overloadRecord);
    vscmOperatorTableV = qxSymCreate(7, keyHash, keyEqual, qxSymReturn, keyFree);
    qxSymDynamic(vscmOperatorTableV, 1.0, 2.0);
    for (auto& row : builtinOverloads) vscmRegisterOverload(row.op, vscmRegOverloadCallback(&row.record));
    vscmCheckOverloadProcV = vscmCheckOverload;
    vscmCheckOverloadBoolProcV = vscmCheckOverloadBool;
    vscmIndexOverloadProcV = indexOverload;
}
