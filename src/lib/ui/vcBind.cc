// vcBind.cc -- binding tables: input codes to commands, with the count of
// keyboard bindings.

#include "vcBind.h"

#include "vcCmd.h"
#include "vcScript.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmParse.h"
#include "vscmSym.h"
#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmType.h"

#include "qxMem.h"
#include "qxStrBuf.h"

#include <iterator>
#include <string>
#include <utility>
#include <vector>

/*
 * ----------------------------------------------------------------------
 * The typespec
 * ----------------------------------------------------------------------
 */

static int formatOne(qxWord value, const void* key, qxWord buf, qxWord) {
    vcCmd* cmd = reinterpret_cast<vcCmd*>(value);
    const char* name = vcCmdName(cmd);
    std::string* text = reinterpret_cast<std::string*>(buf);
    *text += " " + std::to_string(int(reinterpret_cast<intptr_t>(key))) + "=" +
             (name != nullptr && *name != '\0' ? name : "?");
    return 1;
}

// " %d=%s" for each binding, in table order.
static void bindFormat(vcBind* table, qxTypeEmitProc emit, void* context) {
    if (table == nullptr) return;
    std::string text;
    qxSymLoop(table->table, formatOne, reinterpret_cast<qxWord>(&text), 0);
    emit(context, text.c_str());
}

static const qxTypePtrEmitOps bindOps = {qxTypeAdapt<bindFormat>, qxTypeAdapt<vcBindCopy>,
                                         qxTypeAdapt<vcBindDestroy>, nullptr};

constinit qxTypespec vcBindTS = {"vcBindVT", &qxPointer3TB, &bindOps, 1};

/*
 * ----------------------------------------------------------------------
 * Tables
 * ----------------------------------------------------------------------
 */

/*
 * vcBindCreate --
 *     Makes an empty table; with a name, it is also bound to that script
 *     variable of the environment (the variable holds a reference).
 */
vcBind* vcBindCreate(const char* name,   // variable name, static, or null
                     vscmSexp env)       // where it is bound
{
    vcBind* table = static_cast<vcBind*>(qxMemFlAlloc(sizeof(vcBind), "Binding Table"));
    table->table = qxSymCreate(3, qxSymPtrHash, qxSymPtrCmp, qxSymReturn, qxSymDummy);
    qxSymDynamic(table->table, 2.0, 2.0);
    table->refCount = 1;
    table->kbdCount = 0;
    if (name != nullptr) {
        qxWord word = reinterpret_cast<qxWord>(table);
        vscmRegisterVariable(name, vcBindVT, &word, env);
    }
    return table;
}

vcBind* vcBindCopy(vcBind* table) {
    if (table != nullptr) table->refCount++;
    return table;
}

// A command leaves a table: it loses its key and the table's reference.
static void dropCommand(qxWord value) {
    vcCmd* cmd = reinterpret_cast<vcCmd*>(value);
    vcCmdSetKey(cmd, -1);
    vcCmdFree(cmd);
}

/*
 * vcBindDestroy --
 *     Drops a reference; the last one releases every command (without
 *     touching their keys) and frees the table.
 */
void vcBindDestroy(vcBind* table) {
    if (table == nullptr || --table->refCount > 0) return;
    vscmTypespecDestroy(table, vcBindVT);
    qxSymDestroy(table->table, qxSymAdapt<vcCmdFree>);
    qxMemFlFree(table, sizeof(vcBind));
}

/*
 * vcBind_IsMouseCode --
 *     Reduces a code to its base (Meta removed; from 256 up Control and
 *     Shift removed; a control character turned into its letter) and
 *     tells whether the base is a mouse code: 290-296 or 303-305.
 */
int vcBind_IsMouseCode(int code) {
    int base = code & ~0x200;
    if (base >= 256) {
        base &= ~(0x80 | 0x40);
    } else if (base >= 0 && base < 32) {
        base += 0x40;
    }
    return (base >= 290 && base <= 296) || (base >= 303 && base <= 305);
}

static const void* codeKey(int code) {
    return reinterpret_cast<const void*>(intptr_t(code));
}

/*
 * vcBindSet --
 *     Binds a code to a command or, with null, removes its binding.
 * Side effects:
 *     The table takes a reference to the command, which takes the code as
 *     its key when it has none.  A command replaced or removed loses its
 *     key and the table's reference.  A new keyboard binding (none there
 *     before, the code no mouse code) raises the count.
 */
void vcBindSet(vcBind* table,   // the table
               int code,        // input code
               vcCmd* cmd)      // the command, or null to unbind
{
    qxWord old;
    if (cmd != nullptr) {
        old = qxSymStore(table->table, codeKey(code), reinterpret_cast<qxWord>(vcCmdCopy(cmd)));
        if (vcCmdKey(cmd) == -1) vcCmdSetKey(cmd, code);
        if (old == 0 && !vcBind_IsMouseCode(code)) table->kbdCount++;
    } else {
        old = qxSymRemove(table->table, codeKey(code));
    }
    if (old == reinterpret_cast<qxWord>(cmd)) {
        vcCmdFree(cmd);   // bound again to the same code: it keeps its key
    } else if (old != 0) {
        dropCommand(old);
    }
}

vcCmd* vcBindGet(vcBind* table, int code) {
    return reinterpret_cast<vcCmd*>(qxSymFetch(table->table, codeKey(code)));
}

int vcBindKbdCount(vcBind* table) {
    return int(table->kbdCount);
}

static int duplicateOne(qxWord value, const void* key, qxWord copy, qxWord) {
    vcBindSet(reinterpret_cast<vcBind*>(copy), int(reinterpret_cast<intptr_t>(key)),
              reinterpret_cast<vcCmd*>(value));
    return 1;
}

/*
 * vcBindDuplicate --
 *     A new table holding every binding of the given one, each bound anew
 *     (so keys and the count are set as for new bindings).
 */
vcBind* vcBindDuplicate(vcBind* table) {
    vcBind* copy = vcBindCreate(nullptr, nullptr);
    qxSymLoop(table->table, duplicateOne, reinterpret_cast<qxWord>(copy), 0);
    return copy;
}

/*
 * vcBindClear --
 *     Removes every binding (each command losing its key and the table's
 *     reference); the count becomes 0.
 */
void vcBindClear(vcBind* table) {
    qxSymClear(table->table, dropCommand);
    table->kbdCount = 0;
}

/*
 * ----------------------------------------------------------------------
 * The script package "vcBind"
 * ----------------------------------------------------------------------
 */

static vcBind* bCreate() { return vcBindCreate(nullptr, nullptr); }

// Codes that scripts may bind: the characters, whose bytes 128..255 the
// keyboard delivers as -128..-1, and every code up to 1023.  A code outside
// is refused as out of range.
static const qxTypeIntParams codeRange = {-128L, 1023L};
static constinit qxTypespec codeTS = {"vcBindCodeVT", &qxIntTB, &codeRange, 1};
static qxTypespec* const codeVT = &codeTS;

static void bSet(vcBind* table, long code, vscmSexp cmd) {
    vcBindSet(table, int(code), reinterpret_cast<vcCmd*>(vscmOptArg(cmd, vcCmdVT)));
}

static vscmSexp bGet(vcBind* table, long code) {
    vcCmd* cmd = vcBindGet(table, int(code));
    if (cmd == nullptr) return nullptr;
    qxWord word = reinterpret_cast<qxWord>(cmd);
    return vscmTypespecConsCopy(vcCmdVT, &word);
}

static vcBind* bDuplicate(vcBind* table) { return vcBindDuplicate(table); }

typedef std::vector<std::pair<int, vcCmd*>> BindingList;

static int collectOne(qxWord value, const void* key, qxWord list, qxWord) {
    reinterpret_cast<BindingList*>(list)->emplace_back(int(reinterpret_cast<intptr_t>(key)),
                                                       vcCmdCopy(reinterpret_cast<vcCmd*>(value)));
    return 1;
}

/*
 * bLoop --
 *     Calls the procedure with (command, code) for every binding.  The
 *     walk goes over a copy of the bindings, each command held, so that
 *     the procedure may change the table; the procedure is a collector
 *     root meanwhile, and its failure ends the walk and passes on.
 */
static void bLoop(vscmSexp proc, vcBind* table) {
    vscmGcGuard guard(&proc);
    BindingList list;
    qxSymLoop(table->table, collectOne, reinterpret_cast<qxWord>(&list), 0);
    size_t i = 0;
    try {
        for (; i < list.size(); i++) {
            qxWord cmd = reinterpret_cast<qxWord>(list[i].second);
            int key = list[i].first;
            qxWord code = qxWord(key);
            // A character cell holds 0..1023; the signed bytes go as integers.
            vscmFuncall2(proc, nullptr, qxVoidVT, vcCmdVT, &cmd, key < 0 ? qxIntVT : qxCharVT, &code);
            vcCmdFree(list[i].second);
        }
    } catch (...) {
        for (; i < list.size(); i++) vcCmdFree(list[i].second);
        throw;
    }
}

static const vscmCallbackRec bindCallbacks[] = {
    {vcScriptFn<bCreate>, "Create", vcBindVT, 0, {}},
    {vcScriptFn<bSet>, "set", qxVoidVT, 3, {vcBindVT, codeVT, vscmVT}},
    {vcScriptFn<vcBindClear>, "Clear", qxVoidVT, 1, {vcBindVT}},
    {vcScriptFn<bLoop>, "Loop", qxVoidVT, 2, {vscmVT, vcBindVT}},
    {vcScriptFn<bGet>, "Get", vscmVT, 2, {vcBindVT, codeVT}},
    {vcScriptFn<bDuplicate>, "Duplicate", vcBindVT, 1, {vcBindVT}},
};

/*
 * vcBindInit --
 *     Registers the script package "vcBind": its functions, the typespec
 *     of binding tables, the older names "create", "clear" and "get", and
 *     "Set", which also takes a command-line text and makes it a command
 *     of the window facility.
 */
void vcBindInit() {
    vscmGcVar package(vscmRegisterPackage("vcBind"));
    vscmSexp cells[std::size(bindCallbacks)];
    for (size_t i = 0; i < std::size(bindCallbacks); i++) {
        cells[i] = vscmRegisterCallback(package.v, &bindCallbacks[i]);
    }
    vscmRegisterType(vcBindVT, package.v);
    vscmDefvar(vscmStaticStringToSymbol("create"), cells[0], package.v);
    vscmDefvar(vscmStaticStringToSymbol("clear"), cells[2], package.v);
    vscmDefvar(vscmStaticStringToSymbol("get"), cells[4], package.v);
    vscmParseLine("function Set(b, k, c) set (b, k, istype (c, qxStringVT) ? "
                  "vcZb.StringCmd (vcWin.fac, c) : c);",
                  package.v);
}
