// vscmInit.cc -- the interpreter's start-up: the preference database
// "kestrel", the state-file switches of the command line, and the order in
// which the interpreter's parts come up.

#include "vscmInit.h"

#include "kestrelMsg.h"
#include "vscmDbg.h"
#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmLibFile.h"
#include "vscmLibUtil.h"
#include "vscmList.h"
#include "vscmLoad.h"
#include "vscmMath.h"
#include "vscmMsg.h"
#include "vscmOverload.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmStr.h"
#include "vscmSym.h"
#include "vscmType.h"
#include "vscmVector.h"

#include "qxErrReport.h"
#include "qxEx.h"
#include "qxPref.h"
#include "vsSearch.h"

#include <cstring>

const char vscmKestrelNameV[] = "Kestrelang";
const char vscmSrcExtensionV[] = "ks";
const char vscmLibFileV[] = "vscmLib.ks";

const char* const vscmPrefVERBOSE = "verbose";
const char* const vscmPrefSTDOUT = "stdout";
const char* const vscmPrefBLOCK_SIZE = "block_size";
const char* const vscmPrefBLOCKS = "blocks";
const char* const vscmPrefLOAD_FILE = "load_file";
const char* const vscmPrefLOAD_TMS_FILE = "load_tms_file";
const char* const vscmPrefOUTBUF = "outbuf";
const char* const vscmPrefFLAT_EVAL = "flat_eval";
const char* const vscmPrefWANTED_FCTR = "wanted_fctr";
const char* const vscmPrefWANTED_MIN = "wanted_min";
const char* const vscmPrefLATTITUDE_FCTR = "lattitude_fctr";
const char* const vscmPrefLATTITUDE_MIN = "lattitude_min";
const char* const vscmPrefMAX_STACK = "max_stack";
const char* const vscmPrefSTATE = "state";
const char* const vscmPrefREAD_STATE = "read_state";
const char* const vscmPrefDEBUG = "debug";

static const char* const stateNames[] = {"Read", "Write", "Off"};
static const qxTypeEnumParams stateParams = {3, stateNames};
constinit qxTypespec vscmStateTS = {"vscmStateVT", &qxEnumTB, &stateParams, 1};

// The options of "kestrel", in listing order, with their defaults and the
// numbers of their help texts.
static const struct {
    const char* const* name;
    qxTypespec* ts;
    qxWord value;
    int help;
} prefRows[] = {
    {&vscmPrefVERBOSE, qxTrueFalseVT, 0, KESTREL_HELP_VERBOSE},
    {&vscmPrefSTDOUT, qxTrueFalseVT, 0, KESTREL_HELP_STDOUT},
    {&vscmPrefBLOCK_SIZE, qxPositiveIntVT, 512, KESTREL_HELP_BLOCK_SIZE},
    {&vscmPrefBLOCKS, qxPositiveIntVT, 20, KESTREL_HELP_BLOCKS},
    {&vscmPrefLOAD_FILE, qxStringVT, reinterpret_cast<qxWord>(""), KESTREL_HELP_LOAD_FILE},
    {&vscmPrefLOAD_TMS_FILE, qxStringVT, reinterpret_cast<qxWord>(""), KESTREL_HELP_LOAD_TMS_FILE},
    {&vscmPrefOUTBUF, qxPositiveIntVT, 512, KESTREL_HELP_OUTBUF},
    {&vscmPrefFLAT_EVAL, qxTrueFalseVT, 0, KESTREL_HELP_FLAT_EVAL},
    {&vscmPrefWANTED_FCTR, qxPositiveIntVT, 2, KESTREL_HELP_WANTED_FCTR},
    {&vscmPrefWANTED_MIN, qxPositiveIntVT, 20, KESTREL_HELP_WANTED_MIN},
    {&vscmPrefLATTITUDE_FCTR, qxPositiveIntVT, 5, KESTREL_HELP_LATTITUDE_FCTR},
    {&vscmPrefLATTITUDE_MIN, qxPositiveIntVT, 3, KESTREL_HELP_LATTITUDE_MIN},
    {&vscmPrefMAX_STACK, qxPositiveIntVT, 30000, KESTREL_HELP_MAX_STACK},
    {&vscmPrefSTATE, vscmStateVT, vscmStateRead, KESTREL_HELP_STATE},
    {&vscmPrefREAD_STATE, qxStringVT, reinterpret_cast<qxWord>(""), KESTREL_HELP_READ_STATE},
    {&vscmPrefDEBUG, qxTrueFalseVT, 0, KESTREL_HELP_DEBUG},
};

// The database "kestrel" once start-up has made it.
static qxPrefDB* prefDB() {
    return qxPref_DBFind(&qxPref_RegistryV, VSCM_MSG_FILE, 0);
}

int vscm_StateExplicit() {
    qxPrefDB* db = prefDB();
    return db != nullptr && qxPref_Find(db, vscmPrefSTATE) != nullptr && qxPrefChanged(db, vscmPrefSTATE);
}

// Hands the pending failure to the error output; start-up goes on.
static void reportPending() {
    qxErr* error = qxExErrV;
    qxExErrV = nullptr;
    qxErrOut(nullptr, error);
}

// The index of a word of the command line, or -1.
static int findWord(int argc, char** argv, const char* word) {
    for (int i = 1; i < argc; i++) {
        if (argv[i] != nullptr && strcmp(argv[i], word) == 0) return i;
    }
    return -1;
}

// Takes n words off the command line at i.
static void removeWords(int* argc, char** argv, int i, int n) {
    for (int j = i; j + n <= *argc; j++) argv[j] = argv[j + n];
    *argc -= n;
    argv[*argc] = nullptr;
}

/*
 * takeSwitches --
 *     The interpreter's own switches, the first one present winning:
 *     "-writestate" sets "state" to Write, else "-nostate" sets it to Off,
 *     else "-readstate" followed by a file name sets "read_state" to that
 *     name.  The winning switch and its value leave the command line; the
 *     others stay.
 */
static void takeSwitches(qxPrefDB* db, int* argc, char** argv) {
    if (argc == nullptr || argv == nullptr) return;
    int i;
    if ((i = findWord(*argc, argv, "-writestate")) > 0) {
        qxWord write = vscmStateWrite;
        qxPrefSetval(db, vscmPrefSTATE, &write);
        removeWords(argc, argv, i, 1);
    } else if ((i = findWord(*argc, argv, "-nostate")) > 0) {
        qxWord off = vscmStateOff;
        qxPrefSetval(db, vscmPrefSTATE, &off);
        removeWords(argc, argv, i, 1);
    } else if ((i = findWord(*argc, argv, "-readstate")) > 0 && i + 1 < *argc) {
        qxWord name = reinterpret_cast<qxWord>(argv[i + 1]);
        qxPrefSetval(db, vscmPrefREAD_STATE, &name);
        removeWords(argc, argv, i, 2);
    }
}

/*
 * vscm_InitPrefs --
 *     Makes the database "kestrel" with its options at their defaults (a
 *     second start-up gives them their defaults again), takes the options
 *     of "quillamot.ini" and of the command line, then the switches.
 * Side effects:
 *     A value that does not parse is reported on the error output and
 *     the option keeps its default.
 */
void vscm_InitPrefs(int* argc, char** argv) {
    qxPrefDB* db = prefDB();
    if (db == nullptr) db = qxPrefCreate(VSCM_MSG_FILE);
    for (const auto& row : prefRows) {
        qxPrefReplace2(db, *row.name, row.ts, VSCM_MSG_FILE, row.help, &row.value);
    }
    qxExTry(qxExAll, [&] { qxPrefParse("quillamot", argc, argv); }, reportPending);
    takeSwitches(db, argc, argv);
}

/*
 * loadStartupFile --
 *     Loads a script of the start-up into an environment.
 * Side effects:
 *     A failure is reported on the error output; start-up goes on.
 */
static void loadStartupFile(const char* path, vscmSexp env) {
    qxExTry(qxExAll, [&] { vscmLoad(path, env); }, reportPending);
}

void vscm_InitModules() {
    vscm_InitCoreModules();
    vscmLibInit(vscmKestrelPackageV);
    vscmQxlibInit();
}

void vscm_InitCoreModules() {
    vscmCoreInit();
    vscmPrintInit();
    vscmOverloadInit(vscmKestrelPackageV);
    vscmListInit();
    vscmVectorInit();
    vscmMathInit();
    vscmGcInit();
    vscmTypeInit();
    vscmEvalInit();
    vscmParseInit();
    vscmSymInit();
    vscmStrInit();
}

/*
 * vscmInit --
 *     Starts the interpreter, in this order: the preferences and the
 *     switches; the heaps, symbols, TRUE and FALSE, the type codes, the
 *     package "kestrel" and the file names (the static heap current); the
 *     printer, the overload table, lists, vectors and the math functions;
 *     the collector's purge routine and builtins; the registered types;
 *     the evaluators, the parser, the symbol and string builtins, the
 *     library bindings, the debugger interface and the loader; then new
 *     cells are collected cells, the frame-stack evaluator is asked for
 *     when "debug" or "flat_eval" is True, and the collector takes its
 *     tuning; at last the library "vscmLib.ks" is loaded into the package
 *     "kestrel" and the preference "load_file", when set, into the global
 *     environment.
 * Side effects:
 *     Words of the command line that name options of known databases or
 *     are the winning state-file switch leave argv, argc lowered.  A
 *     library that is not found is reported (4414) and start-up goes on.
 */
void vscmInit(int* argc,      // in/out: the argument count
              char** argv)    // in/out: the arguments
{
    vscm_InitPrefs(argc, argv);
    vscm_InitModules();
    vscmDbgInit();
    vscmLoadProcV = vscmLoad;
    vscmMemEndStatic();

    if (vscmGetPrefVal(vscmPrefDEBUG) || vscmGetPrefVal(vscmPrefFLAT_EVAL)) vscmFlatEval(vscmTrue());
    vscm_GcReadTuning();

    char path[VS_PATH_SIZE];
    if (vsGetini(vscmLibFileV, path) == vsOk) {
        loadStartupFile(path, vscmKestrelPackageV);
    } else {
        qxErrOutBuild(nullptr, nullptr, VSCM_MSG_FILE, KESTREL_LIB_NOT_FOUND, vscmLibFileV);
    }
    const char* loadFile = reinterpret_cast<const char*>(vscmGetPrefVal(vscmPrefLOAD_FILE));
    if (loadFile != nullptr && loadFile[0] != '\0') loadStartupFile(loadFile, nullptr);
}
