// vscmLibUtil.cc -- script bindings of the foundation library's
// utilities: "Sort", wildcard matching, the file and path library, time
// conversion, the environment, and the package "qxEx".

#include "vscmLibUtil.h"

#include "kestrelMsg.h"
#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmLibErr.h"
#include "vscmLibFile.h"
#include "vscmList.h"
#include "vscmMsg.h"
#include "vscmPkg.h"
#include "vscmStr.h"
#include "vscmSym.h"

#include "qxCvt.h"
#include "qxErrReport.h"
#include "qxStr.h"
#include "qxStrBuf.h"

#include "vsDir.h"
#include "vsEnv.h"
#include "vsFile.h"
#include "vsPath.h"
#include "vsSearch.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

/*
 * ----------------------------------------------------------------------
 * Shared helpers
 * ----------------------------------------------------------------------
 */

void vscm_LibRethrow(vscmLibPending* pending) {
    if (!pending->held) return;
    pending->held = 0;
    qxErr* error = pending->error;
    pending->error = nullptr;
    qxExThrow(pending->tag, error);
}

void vscm_LibCallString(vscmSexp proc, const char* text) {
    qxWord word = reinterpret_cast<qxWord>(text);
    vscmFuncall1(proc, nullptr, qxVoidVT, qxStringVT, &word);
}

qxWord vscm_LibObject(qxWord word, qxTypespec* ts) {
    if (word == 0) vscmErr(nullptr, KESTREL_NO_CONVERSION, "nil", ts->name);
    return word;
}

// The text of a string argument; a null string counts as empty.
static inline const char* textOf(qxWord word) {
    return word != 0 ? reinterpret_cast<const char*>(word) : "";
}

// A new string of a path the library made, or nil when it failed.
static void pathResult(int status, const char* path) {
    vscm_LibReturn(status == vsOk ? vscmStrcons(path) : nullptr);
}

// A typed integer value.
static vscmSexp intValue(qxTypespec* ts, long value) {
    qxWord word = value;
    return vscmTypespecCons(ts, &word);
}

// Sets the variable of an address value to a qxIntVT value.
static void setIntVariable(qxWord address, long value) {
    vscmSetValue(reinterpret_cast<vscmSexp>(address), intValue(qxIntVT, value));
}

/*
 * ----------------------------------------------------------------------
 * Sort
 * ----------------------------------------------------------------------
 */

// The ordering procedure's answer for (a, b): a two-argument builtin is
// called directly, a closure through vscmFuncall2.
static vscmSexp callOrder(vscmSexp proc, vscmSexp a, vscmSexp b) {
    if (vscmTypeOf(proc) == vscmTypeSubr2) return vscmFnAs<vscmSubr2>(proc)(a, b);
    qxWord wa = reinterpret_cast<qxWord>(a), wb = reinterpret_cast<qxWord>(b);
    vscmFuncall2(proc, nullptr, vscmVT, vscmVT, &wa, vscmVT, &wb);
    return reinterpret_cast<vscmSexp>(qxTypeReturnDataV);
}

/*
 * sortPairs --
 *     Merge sort of a proper list by relinking its own pairs.  The first
 *     half keeps the larger half; when merging, the second half's head is
 *     taken only when the procedure answers exactly TRUE for (its head,
 *     the first half's head), so elements the procedure does not order
 *     keep their input order.
 * Results:
 *     The sorted list.
 * Side effects:
 *     The procedure may run scripts and so collect: every cell kept across
 *     a call is a root, and the procedure is read from its rooted
 *     variable.
 */
static vscmSexp sortPairs(vscmSexp list, vscmSexp* proc) {
    if (list == nullptr || list->b.sexp == nullptr) return list;
    vscmSexp slow = list, fast = list;
    for (;;) {
        fast = fast->b.sexp;
        if (fast != nullptr) fast = fast->b.sexp;
        if (fast == nullptr) break;
        slow = slow->b.sexp;
    }
    vscmGcVar first(list);
    vscmGcVar second(slow->b.sexp);
    slow->b.sexp = nullptr;
    second = sortPairs(second, proc);
    first = sortPairs(first, proc);

    vscmGcVar head(nullptr), tail(nullptr);
    while (first.v != nullptr && second.v != nullptr) {
        bool takeSecond = callOrder(*proc, second->a.sexp, first->a.sexp) == vscmTrue();
        vscmSexp taken;
        if (takeSecond) {
            taken = second;
            second = second->b.sexp;
        } else {
            taken = first;
            first = first->b.sexp;
        }
        taken->b.sexp = nullptr;
        if (tail.v == nullptr) {
            head = taken;
        } else {
            vscm_GcWrite(tail);
            tail->b.sexp = taken;
        }
        tail = taken;
    }
    vscm_GcWrite(tail);
    tail->b.sexp = first.v != nullptr ? first.v : second.v;
    return head;
}

// True for nil and for a chain of pairs that ends in nil (not for a
// circular one, which the sort would never finish splitting).
static bool isProperList(vscmSexp x) {
    vscmSexp slow = x;
    for (;;) {
        for (int step = 0; step < 2; step++) {
            if (x == nullptr) return true;
            if (vscmTypeOf(x) != vscmTypeCons) return false;
            x = x->b.sexp;
        }
        slow = slow->b.sexp;
        if (x == slow) return false;
    }
}

/*
 * fnSort --
 *     "Sort" (list, procedure): the list sorted by the procedure, a
 *     two-argument builtin or a closure answering TRUE when its first
 *     argument comes before its second.
 * Side effects:
 *     Message 4005 for a list that is neither nil nor a proper list (a
 *     circular one included), 4017 for another kind of procedure.  The
 *     list's pairs are relinked.
 */
static void fnSort(qxWord* args) {
    vscmGcVar list(reinterpret_cast<vscmSexp>(args[0]));
    vscmGcVar proc(reinterpret_cast<vscmSexp>(args[1]));
    if (!isProperList(list)) vscmErr(list, KESTREL_NOT_PAIR, vscm_Text(list));
    int type = vscmTypeOf(proc);
    if (type != vscmTypeSubr2 && type != vscmTypeClosure) vscmErr(proc, KESTREL_SORT_PROCEDURE, vscm_Text(proc));
    vscm_LibReturn(sortPairs(list, &proc.v));
}

/*
 * ----------------------------------------------------------------------
 * Files and paths
 * ----------------------------------------------------------------------
 */

static void fnStrMat(qxWord* args) {
    vscm_LibAnswer(qxStrMat(textOf(args[0]), textOf(args[1])));
}

static void fnAppend(qxWord* args) {
    vscm_LibAnswer(vsAppend(textOf(args[0]), textOf(args[1])) == vsOk);
}

static void fnCopy(qxWord* args) {
    vscm_LibAnswer(vsCopy(textOf(args[0]), textOf(args[1])) == vsOk);
}

static void fnCreate(qxWord* args) {
    vscm_LibAnswer(vsCreate(textOf(args[0]), int(args[1])) == vsOk);
}

static void fnDelete(qxWord* args) {
    vscm_LibAnswer(vsDelete(textOf(args[0]), int(args[1])) == vsOk);
}

static void fnRename(qxWord* args) {
    vscm_LibAnswer(vsRename(textOf(args[0]), textOf(args[1])) == vsOk);
}

static void fnFtime(qxWord* args) {
    qxTypeReturnDataV = vsFtime(textOf(args[0]));
}

static void fnFGMtime(qxWord* args) {
    qxTypeReturnDataV = vsFGMtime(textOf(args[0]));
}

// "vsInfo" (path): (time size kind), or nil.
static void fnInfo(qxWord* args) {
    long time = 0, size = 0;
    int kind = 0;
    if (vsInfo(textOf(args[0]), &time, &size, &kind) != vsOk) {
        vscm_LibReturn(nullptr);
        return;
    }
    vscmSexp list = vscmCons(intValue(vsAttrVT, kind), nullptr);
    list = vscmCons(intValue(qxIntVT, size), list);
    vscm_LibReturn(vscmCons(intValue(qxIntVT, time), list));
}

// A path loop's procedure, rooted, and the failure it may hold.
typedef struct LibLoop {
    vscmSexp* proc;
    vscmLibPending pending;
} LibLoop;

// Calls the procedure with one matching path; always goes on unless a
// failure is held.
static int loopPath(const char* path, qxWord arg) {
    LibLoop* loop = reinterpret_cast<LibLoop*>(arg);
    return vscm_LibHold(&loop->pending, [&] {
        qxWord word = reinterpret_cast<qxWord>(path);
        vscmFuncall1(*loop->proc, nullptr, vscmVT, qxStringVT, &word);
    });
}

// vsLoop2 with a script procedure per path.
static int runLoop(const char* spec, int kind, vscmSexp proc) {
    vscmGcVar root(proc);
    LibLoop loop = {&root.v, {0, nullptr, 0}};
    int status = vsLoop2(spec, kind, loopPath, reinterpret_cast<qxWord>(&loop));
    vscm_LibRethrow(&loop.pending);
    return status;
}

static void fnLoop(qxWord* args) {
    vscm_LibAnswer(runLoop(textOf(args[0]), int(args[1]), reinterpret_cast<vscmSexp>(args[2])) == vsOk);
}

// "TraverseDir" (procedure, spec, kind): as "vsLoop"; 5508 when the spec
// is bad.  The spec is copied first: the argument's cell may be collected
// while the procedure runs.
static void fnTraverseDir(qxWord* args) {
    vscmGcVar proc(reinterpret_cast<vscmSexp>(args[0]));
    std::string spec = textOf(args[1]);
    if (runLoop(spec.c_str(), int(args[2]), proc) == vsBadPath) vscmErr(proc, KESTREL_TRAVERSE_DIR, spec.c_str());
    vscm_LibReturn(nullptr);
}

static void fnAbsPath(qxWord* args) {
    char path[VS_PATH_SIZE];
    pathResult(vsAbsPath2(textOf(args[0]), path), path);
}

static void fnRelPath(qxWord* args) {
    char path[VS_PATH_SIZE];
    pathResult(vsRelPath2(textOf(args[0]), path), path);
}

static void fnConvPath(qxWord* args) {
    char path[VS_PATH_SIZE];
    pathResult(vsConvPath(textOf(args[0]), path), path);
}

// "vsDnpath" (path, component): 5509 when the two would not fit.
static void fnDnpath(qxWord* args) {
    const char* dir = textOf(args[0]);
    const char* component = textOf(args[1]);
    if (strlen(dir) + strlen(component) >= VS_PATH_SIZE) vscmErr(nullptr, KESTREL_DNPATH_LONG, dir, VS_PATH_SIZE);
    char path[VS_PATH_SIZE];
    strcpy(path, dir);
    pathResult(vsDnpath(path, component), path);
}

// "vsGetdef" (): the current directory, or FALSE.
static void fnGetdef(qxWord*) {
    char path[VS_PATH_SIZE];
    if (vsGetdef(path) == vsOk) {
        vscm_LibReturn(vscmStrcons(path));
    } else {
        vscm_LibAnswer(0);
    }
}

static void fnSetdef(qxWord* args) {
    vscm_LibAnswer(vsSetdef(textOf(args[0])) == vsOk);
}

static void fnGetini(qxWord* args) {
    char path[VS_PATH_SIZE];
    pathResult(vsGetini(textOf(args[0]), path), path);
}

static void fnMerge(qxWord* args) {
    char path[VS_PATH_SIZE];
    pathResult(vsMerge(path, textOf(args[0]), textOf(args[1]), textOf(args[2]), textOf(args[3])), path);
}

// "vsParse" (path): (node directory name extension), or nil.
static void fnParse(qxWord* args) {
    char parts[4][VS_PATH_SIZE];
    if (vsParse(textOf(args[0]), parts[0], parts[1], parts[2], parts[3]) != vsOk) {
        vscm_LibReturn(nullptr);
        return;
    }
    vscmSexp list = nullptr;
    for (int i = 3; i >= 0; i--) list = vscmCons(vscmStrcons(parts[i]), list);
    vscm_LibReturn(list);
}

static void fnSrchdirs(qxWord* args) {
    char path[VS_PATH_SIZE];
    pathResult(vsSrchdirs(textOf(args[0]), int(args[1]), path), path);
}

/*
 * fnUnique --
 *     "vsUnique" (directory): the path of a new empty file of a unique name
 *     in the directory.  The library writes the path into the buffer it is
 *     given, so the directory is copied into one of the library's size; a
 *     directory of 256 characters or more is refused.
 * Side effects:
 *     Message 5510, located at a new string of the directory, when no file
 *     is made.
 */
static void fnUnique(qxWord* args) {
    const char* dir = textOf(args[0]);
    char path[VS_PATH_SIZE];
    if (strlen(dir) >= VS_PATH_SIZE) vscmErr(vscmStrcons(dir), KESTREL_UNIQUE_FILE, dir);
    strcpy(path, dir);
    if (vsUnique(path) != vsOk) vscmErr(vscmStrcons(dir), KESTREL_UNIQUE_FILE, dir);
    vscm_LibReturn(vscmStrcons(path));
}

/*
 * fnUppath --
 *     "vsUppath" (path): the path less its last component, or nil.  The
 *     argument string is shortened the same way (the result is never
 *     longer than the argument).
 */
static void fnUppath(qxWord* args) {
    char* arg = reinterpret_cast<char*>(args[0]);
    size_t length = arg != nullptr ? strlen(arg) : 0;
    char path[VS_PATH_SIZE];
    if (arg == nullptr || length >= VS_PATH_SIZE) {
        vscm_LibReturn(nullptr);
        return;
    }
    memcpy(path, arg, length + 1);
    if (vsUppath(path, nullptr) != vsOk) {
        vscm_LibReturn(nullptr);
        return;
    }
    size_t shorter = strlen(path);
    if (shorter <= length) memcpy(arg, path, shorter + 1);
    vscm_LibReturn(vscmStrcons(path));
}

static void fnCoreDump(qxWord*) {
    vsCoreDump();
}

/*
 * ----------------------------------------------------------------------
 * Time and the environment
 * ----------------------------------------------------------------------
 */

// "qxCvtTime" (seconds, &month, &day, &year, &hour, &minute, &second).
static void fnCvtTime(qxWord* args) {
    int parts[6] = {0, 0, 0, 0, 0, 0};
    qxCvtTime(long(args[0]), &parts[0], &parts[1], &parts[2], &parts[3], &parts[4], &parts[5]);
    for (int i = 0; i < 6; i++) setIntVariable(args[1 + i], parts[i]);
    vscm_LibAnswer(1);
}

static void fnCvtTimeStr(qxWord* args) {
    vscm_LibReturn(vscmStrcons(qxCvtTimeStr(long(args[0]))));
}

/*
 * fnEnvPath --
 *     "env_path" (procedure, name): calls the procedure with each
 *     ":"-separated entry of the variable's value.  The value is copied
 *     first (the procedure may change the environment), and the entries
 *     are read into a buffer of the value's own size.
 * Side effects:
 *     Message 5506, located at the procedure, when the variable is unset.
 */
static void fnEnvPath(qxWord* args) {
    vscmGcVar proc(reinterpret_cast<vscmSexp>(args[0]));
    const char* name = textOf(args[1]);
    const char* value = getenv(name);
    if (value == nullptr) vscmErr(proc, KESTREL_ENV_UNSET, name);
    std::string copy(value);
    std::vector<char> entry(copy.size() + 1);
    const char* next = copy.c_str();
    while ((next = qxStrTok(next, entry.data(), int(entry.size()), ":")) != nullptr) {
        vscm_LibCallString(proc, entry.data());
    }
    vscm_LibReturn(nullptr);
}

// Calls the procedure with a directory's version subdirectory, when it
// exists, and then with the directory.
static int wdirEntry(qxWord arg, const char* dir) {
    LibLoop* loop = reinterpret_cast<LibLoop*>(arg);
    std::string copy(dir);
    return vscm_LibHold(&loop->pending, [&] {
        char version[VS_PATH_SIZE];
        if (copy.size() < VS_PATH_SIZE) {
            memcpy(version, copy.c_str(), copy.size() + 1);
            if (vsDnpath(version, qxCompatibleVersionV) == vsOk && vsExists(version, vsKindDir) == vsOk) {
                vscm_LibCallString(*loop->proc, version);
            }
        }
        vscm_LibCallString(*loop->proc, copy.c_str());
    });
}

static void fnWdirPath(qxWord* args) {
    vscmGcVar proc(reinterpret_cast<vscmSexp>(args[0]));
    LibLoop loop = {&proc.v, {0, nullptr, 0}};
    vsLoopWdirs2(wdirEntry, reinterpret_cast<qxWord>(&loop));
    vscm_LibRethrow(&loop.pending);
    vscm_LibReturn(nullptr);
}

static void fnGetenv(qxWord* args) {
    const char* value = getenv(textOf(args[0]));
    vscm_LibReturn(value != nullptr ? vscmStrcons(value) : nullptr);
}

// "putenv" (name, value): sets the variable to a string, removes it for
// nil; 4011 for any other value.
static void fnPutenv(qxWord* args) {
    vscmSexp value = reinterpret_cast<vscmSexp>(args[1]);
    if (value != nullptr && !vscmIsString(value)) vscmErr(value, KESTREL_NOT_STRING, vscm_Text(value));
    vsPutenv(textOf(args[0]), value != nullptr ? vscmStrText(value) : nullptr);
    vscm_LibReturn(nullptr);
}

// "put_env" (text): puts "name=value" into the environment; 5507, with no
// location, when it cannot.
static void fnPutEnv(qxWord* args) {
    const char* text = textOf(args[0]);
    const char* equals = strchr(text, '=');
    int status = vsBadPath;
    if (equals != nullptr) status = vsPutenv(std::string(text, size_t(equals - text)).c_str(), equals + 1);
    if (status != vsOk) qxExThrowBuild(qxExFailed, nullptr, VSCM_MSG_FILE, KESTREL_PUT_ENV, text);
    vscm_LibReturn(nullptr);
}

static const vscmCallbackRec utilRecords[] = {
    {fnSort, "Sort", vscmVT, 2, {vscmVT, vscmVT}},
    {fnStrMat, "qxStrMat", vscmVT, 2, {qxStringVT, qxStringVT}},
    {fnAppend, "vsAppend", vscmVT, 2, {qxStringVT, qxStringVT}},
    {fnCopy, "vsCopy", vscmVT, 2, {qxStringVT, qxStringVT}},
    {fnCreate, "vsCreate", vscmVT, 2, {qxStringVT, vsAttrVT}},
    {fnDelete, "vsDelete", vscmVT, 2, {qxStringVT, vsAttrVT}},
    {fnFtime, "vsFtime", qxIntVT, 1, {qxStringVT}},
    {fnFGMtime, "vsFGMtime", qxIntVT, 1, {qxStringVT}},
    {fnInfo, "vsInfo", vscmVT, 1, {qxStringVT}},
    {fnLoop, "vsLoop", vscmVT, 3, {qxStringVT, vsAttrVT, vscmVT}},
    {fnRename, "vsRename", vscmVT, 2, {qxStringVT, qxStringVT}},
    {fnTraverseDir, "TraverseDir", vscmVT, 3, {vscmVT, qxStringVT, vsAttrVT}},
    {fnCvtTime, "qxCvtTime", vscmVT, 7, {qxIntVT, vscmVT, vscmVT, vscmVT, vscmVT, vscmVT, vscmVT}},
    {fnCvtTimeStr, "qxCvtTimeStr", vscmVT, 1, {qxIntVT}},
    {fnEnvPath, "env_path", vscmVT, 2, {vscmVT, qxStringVT}},
    {fnWdirPath, "wdir_path", vscmVT, 1, {vscmVT}},
    {fnGetenv, "getenv", vscmVT, 1, {qxStringVT}},
    {fnPutenv, "putenv", vscmVT, 2, {qxStringVT, vscmVT}},
    {fnGetenv, "get_env", vscmVT, 1, {qxStringVT}},
    {fnPutEnv, "put_env", vscmVT, 1, {qxStringVT}},
    {fnAbsPath, "vsAbsPath", vscmVT, 1, {qxStringVT}},
    {fnRelPath, "vsRelPath", vscmVT, 1, {qxStringVT}},
    {fnConvPath, "vsConvPath", vscmVT, 1, {qxStringVT}},
    {fnDnpath, "vsDnpath", vscmVT, 2, {qxStringVT, qxStringVT}},
    {fnGetdef, "vsGetdef", vscmVT, 0, {}},
    {fnSetdef, "vsSetdef", vscmVT, 1, {qxStringVT}},
    {fnGetini, "vsGetini", vscmVT, 1, {qxStringVT}},
    {fnMerge, "vsMerge", vscmVT, 4, {qxStringVT, qxStringVT, qxStringVT, qxStringVT}},
    {fnParse, "vsParse", vscmVT, 1, {qxStringVT}},
    {fnSrchdirs, "vsSrchdirs", vscmVT, 2, {qxStringVT, vsAttrVT}},
    {fnUnique, "vsUnique", vscmVT, 1, {qxStringVT}},
    {fnUppath, "vsUppath", vscmVT, 1, {qxStringVT}},
    {fnCoreDump, "vsCoreDump", vscmVT, 0, {}},
};

/*
 * ----------------------------------------------------------------------
 * The package "qxEx"
 * ----------------------------------------------------------------------
 */

// "Throw" (tag, error): throws a new reference of the error with the tag.
static vscmSexp exThrow(vscmSexp tag, vscmSexp error) {
    long bits = long(vscmSexpToTypespecData(qxIntVT, tag));
    qxErr* e = reinterpret_cast<qxErr*>(vscm_LibObject(vscmSexpToTypespecData(qxErrVT, error), qxErrVT));
    qxExThrow(bits, e);
}

// "Throw2" (tag, tool, severity, text): throws a new error.
static vscmSexp exThrow2(vscmSexp tag, vscmSexp tool, vscmSexp severity, vscmSexp text) {
    if (!vscmIsString(tool)) vscmErr(tool, KESTREL_NOT_STRING, vscm_Text(tool));
    if (!vscmIsString(text)) vscmErr(text, KESTREL_NOT_STRING, vscm_Text(text));
    int sev = int(vscmSexpToTypespecData(qxErrSevVT, severity));
    long bits = long(vscmSexpToTypespecData(qxIntVT, tag));
    qxExThrow2(bits, vscmStrText(tool), sev, vscmStrText(text));
}

// The exception tags, in order.
static const struct {
    const char* name;
    long tag;
} exTags[] = {
    {"FAILURE", 0x2},       {"FAIL", 0x2},          {"PRE_COND", 0x1},      {"POST_COND", 0x2},
    {"ANY_SUBR", 15},       {"BUS", 0x40},          {"SEGV", 0x80},         {"FPE", 0x100},
    {"ANY_SYSTEM", 0xfff0}, {"USER1", 0x10000},     {"USER2", 0x20000},     {"USER3", 0x40000},
    {"USER4", 0x80000},     {"USER5", 0x100000},    {"USER6", 0x200000},    {"USER7", 0x400000},
    {"USER8", 0x800000},    {"ANY_USER", 0xff0000}, {"ANY", 0xfffff2},
};

/*
 * exInit --
 *     The package "qxEx": the tag variables ("FAILURE"'s cell is also
 *     vscmFailureV, queued for the static heap) and the two throws.
 */
static void exInit() {
    vscmSexp package = vscmRegisterPackage("qxEx");
    for (auto& t : exTags) {
        qxWord value = t.tag;
        vscmSexp cell = vscmRegisterVariable(t.name, qxIntVT, &value, package);
        if (strcmp(t.name, "FAILURE") == 0) {
            vscmFailureV = cell;
            vscmPurifyObject(&vscmFailureV);
        }
    }
    vscmDefvar(vscmStaticStringToSymbol("Throw"), vscmSubrcons("Throw", vscmTypeSubr2, vscmFnOf(exThrow)), package);
    vscmDefvar(vscmStaticStringToSymbol("Throw2"), vscmSubrcons("Throw2", vscmTypeSubr4, vscmFnOf(exThrow2)),
               package);
}

/*
 * vscmQxlibInit --
 *     Start-up of these bindings: "vsFILE", "vsDIR" and "vsBOTH", the
 *     global functions, the package "qxErr" and the package "qxEx".
 */
void vscmQxlibInit() {
    static const struct {
        const char* name;
        qxWord kind;
    } kinds[] = {{"vsFILE", vsKindFile}, {"vsDIR", vsKindDir}, {"vsBOTH", vsKindAny}};
    for (auto& k : kinds) {
        qxWord value = k.kind;
        vscmRegisterVariable(k.name, vsAttrVT, &value, nullptr);
    }
    for (auto& row : utilRecords) vscmRegisterCallback(nullptr, &row);
    vscm_LibErrInit();
    exInit();
}
