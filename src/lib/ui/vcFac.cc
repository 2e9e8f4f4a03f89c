// vcFac.cc -- facilities: the registry of the framework's named modules,
// their creation with their tables, the loading of their script files at
// start-up, and the script package "vcFac".

#include "vcFac.h"

#include "vcBind.h"
#include "vcCmdtable.h"
#include "vcGesture.h"
#include "vcIcon.h"
#include "vcRegion.h"
#include "vcScalebar.h"
#include "vcScript.h"
#include "vcTable.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmLoad.h"
#include "vscmPkg.h"
#include "vscmPrint.h"
#include "vscmSym.h"
#include "vscmType.h"

#include "qxDlist.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "qxSprintf.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

// The registry: every facility in creation order, and by name (53 slots,
// keys not copied).  Both are made with the first facility.
static qxDlistList* facListV;
static qxSymTable* facTableV;

// The typespec of menus, found when menus are first given to a facility.
static qxTypespec* menuTsV;

/*
 * ----------------------------------------------------------------------
 * The typespec
 * ----------------------------------------------------------------------
 */

static void facFormat(vcFacility* fac, qxTypeEmitProc emit, void* context) {
    if (fac != nullptr && fac->name != nullptr) emit(context, fac->name);
}

// Text to facility: the registered one of that name, with a reference.
static void facParse(const char* text) {
    vcFacility* fac = vcFacFind(text);
    if (fac == nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_FAC_UNKNOWN, text);
    }
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vcFacCopy(fac));
}

static const qxTypePtrEmitOps facOps = {qxTypeAdapt<facFormat>, qxTypeAdapt<vcFacCopy>,
                                        qxTypeAdapt<vcFacFree>, facParse};

constinit qxTypespec vcFacilityTS = {"vcFacilityVT", &qxPointer4TB, &facOps, 1};

/*
 * ----------------------------------------------------------------------
 * Creation and release
 * ----------------------------------------------------------------------
 */

/*
 * facCreate --
 *     Makes a facility on a package: its tables bound in the package, its
 *     preferences, its place in the registry and its script variables
 *     "fac" and "prefs".
 * Results:
 *     The facility with the registry's reference.
 */
static vcFacility* facCreate(const char* name, qxTypespec* ts, vscmSexp env) {
    vcFacility* fac = static_cast<vcFacility*>(qxMemFlAlloc(sizeof(vcFacility), "Facility"));
    fac->name = name;
    fac->refCount = 1;
    fac->scriptBase = const_cast<char*>(name);
    fac->env = env;
    vscmPurifyObject(&fac->env);
    fac->menus = 0;
    fac->bindings = vcBindCreate("bindings", env);
    fac->commands = vcCmdtableCreate("commands", env);
    fac->gestures = vcGestureCreate("gestures", env);
    fac->ts = qxTypeTSCopy(ts);
    fac->prefs = qxPrefCreate(name);
    fac->flags = 0;
    fac->methods = vscmMethodsCreate();
    fac->physToUser = qxDummyProcAs<vcFacConvertProc>();
    fac->userToPhys = qxDummyProcAs<vcFacConvertProc>();
    if (facListV == nullptr) {
        facListV = qxDlistCreate();
        facTableV = qxSymCreate(53, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymReturn, qxSymDummy);
    }
    qxDlistAddTail(facListV, fac);
    qxSymStore(facTableV, name, reinterpret_cast<qxWord>(fac));
    memset(fac->interrupts, 0, sizeof fac->interrupts);
    qxWord word = reinterpret_cast<qxWord>(fac);
    vscmRegisterVariable("fac", vcFacilityVT, &word, fac->env);
    word = reinterpret_cast<qxWord>(fac->prefs);
    vscmRegisterVariable("prefs", qxPrefVT, &word, fac->env);
    return fac;
}

/*
 * vcFacCreate --
 *     Makes a facility on a new package of its name.  The name is kept,
 *     not copied; no script file is loaded.
 * Results:
 *     The facility, with the registry's reference.
 */
vcFacility* vcFacCreate(const char* name,   // the name, static
                        qxTypespec* ts)     // the data typespec of its regions
{
    return facCreate(name, ts, vscmRegisterPackage(name));
}

// The facility of a name, or null; no reference is added.
vcFacility* vcFacFind(const char* name) {
    if (facTableV == nullptr || name == nullptr) return nullptr;
    return reinterpret_cast<vcFacility*>(qxSymFetch(facTableV, name));
}

vcFacility* vcFacCopy(vcFacility* fac) {
    if (fac != nullptr) fac->refCount++;
    return fac;
}

/*
 * vcFacFree --
 *     Drops a reference; the last one releases the menus, the tables, the
 *     preferences and the texts the facility owns, and the record.  The
 *     registry is not touched.
 */
void vcFacFree(vcFacility* fac) {
    if (fac == nullptr || --fac->refCount > 0) return;
    if (fac->menus != 0 && menuTsV != nullptr && menuTsV->base != nullptr) {
        menuTsV->base->freeValue(fac->menus, menuTsV->params);
    }
    if (fac->scriptBase != fac->name) qxStrFree(fac->scriptBase);
    if (fac->flags & vcFacNameOwned) qxStrFree(fac->name);
    vscmUnPurifyObject(&fac->env);
    vscmMethodsDestroy(fac->methods);
    vcBindDestroy(fac->bindings);
    vcCmdtableDestroy(fac->commands);
    qxPrefDestroy(fac->prefs);
    vcGestureDestroy(fac->gestures);
    qxTypeTSFree(fac->ts);
    qxMemFlFree(fac, sizeof(vcFacility));
}

/*
 * vcFacKestrelFile --
 *     Sets the base name of the facility's script file (a copy); null
 *     means that it has none.
 */
void vcFacKestrelFile(vcFacility* fac, const char* base) {
    char* copy = qxStrCpy(base);
    if (fac->scriptBase != fac->name) qxStrFree(fac->scriptBase);
    fac->scriptBase = copy;
}

/*
 * ----------------------------------------------------------------------
 * Fields
 * ----------------------------------------------------------------------
 */

const char* vcFacName(vcFacility* fac) {
    return fac->name;
}

vscmSexp vcFacEnv(vcFacility* fac) {
    return fac->env;
}

// Whether the facility makes regions ("_Create" bound in its package).
int vcFacMakesRegions(vcFacility* fac) {
    if (fac == nullptr) return 0;
    vscmSexp op = vscmStaticStringToSymbol("_Create");
    vscmSexp pair = vscmEnvlookup(op, fac->env);
    vscmSexp proc = pair != nullptr ? pair->a.sexp : op->b.sexp;
    return proc != vscmUnboundMarker();
}

qxTypespec* vcFacTs(vcFacility* fac) {
    return fac->ts;
}

vcBind* vcFacBindings(vcFacility* fac) {
    return fac->bindings;
}

vcCmdtable* vcFacCommands(vcFacility* fac) {
    return fac->commands;
}

qxPrefDB* vcFacPreferences(vcFacility* fac) {
    return fac->prefs;
}

vcGestureTable* vcFacGestures(vcFacility* fac) {
    return fac->gestures;
}

qxWord vcFacMenus(vcFacility* fac) {
    return fac->menus;
}

uint32_t* vcFacInterrupts(vcFacility* fac) {
    return fac->interrupts;
}

/*
 * vcFacAddInterrupt --
 *     Adds a key code to the interrupt set; codes outside 0 .. 1023 have
 *     no bit and are ignored.
 */
void vcFacAddInterrupt(vcFacility* fac, int code) {
    if (code < 0 || code >= VC_FAC_INTERRUPT_WORDS * 32) return;
    fac->interrupts[code / 32] |= uint32_t(1) << (code % 32);
}

int vcFacIsInterrupt(vcFacility* fac, int code) {
    if (code < 0 || code >= VC_FAC_INTERRUPT_WORDS * 32) return 0;
    return (fac->interrupts[code / 32] >> (code % 32)) & 1;
}

void vcFacRegisterPhysToUser(vcFacility* fac, vcFacConvertProc fn) {
    fac->physToUser = fn;
}

void vcFacRegisterUserToPhys(vcFacility* fac, vcFacConvertProc fn) {
    fac->userToPhys = fn;
}

vcFacConvertProc vcFacPhysToUser(vcFacility* fac) {
    return fac->physToUser;
}

vcFacConvertProc vcFacUserToPhys(vcFacility* fac) {
    return fac->userToPhys;
}

// Adds or replaces one option of the source in the destination, with the
// source's typespec, help and default.
static int copyOnePref(qxWord to, qxPrefDB*, const char*, const char* option, const char* help,
                       qxTypespec* ts, qxWord*, qxWord* defValue, int) {
    qxPrefReplace(reinterpret_cast<qxPrefDB*>(to), option, ts, help, defValue);
    return 1;
}

/*
 * vcFacCopyPrefs --
 *     Gives the destination's preferences every option of the source's,
 *     with the source option's typespec, help text and default value.
 */
void vcFacCopyPrefs(vcFacility* from, vcFacility* to) {
    if (from->prefs == to->prefs) return;
    qxPrefForEachOption(from->prefs, copyOnePref, reinterpret_cast<qxWord>(to->prefs));
}

/*
 * ----------------------------------------------------------------------
 * Loading the script files
 * ----------------------------------------------------------------------
 */

// The terminal progress of one vcFacLoadScheme.
typedef struct FacProgress {
    int done;           // facilities visited
    int total;          // facilities in the registry
    int lastLength;     // length of the last line written
    int terminal;       // progress goes to standard output
    vcWindow* window;   // the progress window (one reference), or null
    vcRegion* bar;      // its scale bar
    vcBrastile* shell;
} FacProgress;

static bool progressWindowAlive(const FacProgress* p) {
    return p->window != nullptr && vcWinIsAlive(p->window);
}

/*
 * progressWindow --
 *     The window of the start-up: the logo over a read-only scale bar
 *     "Initializing..." of 0 .. 100, in a table titled "Starting TITLE";
 *     no command line, no bindings, busy.  The caller keeps a reference.
 */
static void progressWindow(FacProgress* p, vcBrastile* shell, const char* title) {
    vscmGcVar prefs(nullptr);
    double hundred = 100.0;
    qxWord word = reinterpret_cast<qxWord>(&hundred);
    vscmGcVar max(vscmTypespecConsCopy(qxFloatVT, &word));
    prefs.v = vscmCons(vscmCons(vscmStringToSymbol("max"), max.v), prefs.v);
    word = 1;
    vscmGcVar readOnly(vscmTypespecConsCopy(qxTrueFalseVT, &word));
    prefs.v = vscmCons(vscmCons(vscmStringToSymbol("read_only"), readOnly.v), prefs.v);
    qxWord zero = 0;
    vcRegion* bar = vcRegionCreate1("Initializing...", vcScalebarFacV, qxUnsignedIntVT, &zero, prefs.v);
    vcRegion* logo = vcIconCreate("logo");
    vcIconSet(logo, "crestmak");
    vcRegionAlign(logo, vgAlignMiddleCenter);
    qxErr* text = qxErrBuild(nullptr, VCORE_MSG_FILE, VCORE_FAC_LOADING, title != nullptr ? title : "");
    vcRegion* table = vcTableCreate(text->text != nullptr ? text->text : "", 2, 1);
    qxErrDestroy(text);
    vcTableAdd(table, logo);
    vcTableAdd(table, bar);
    p->window = vcWinCopy(vcWinCreateRegion(shell, nullptr, table, vcWinNoCmdline | vcWinNoBindings));
    p->bar = bar;
    p->shell = shell;
    vcWinBusy(p->window, 1);
}

// Standard output is a terminal that is not an emacs buffer.
static bool progressTerminal() {
    if (!isatty(fileno(stdout))) return false;
    const char* term = getenv("TERM");
    return term == nullptr || strcmp(term, "emacs") != 0;
}

/*
 * progressLine --
 *     Writes a progress line over the last one: the text, blanks enough to
 *     erase a longer previous line, and a carriage return.
 */
static void progressLine(FacProgress* progress, const char* file) {
    if (progressWindowAlive(progress)) {
        char* text = qxSprintfAlloc("Loading (%d/%d modules) %s", progress->done, progress->total, file);
        vcWinAddStatus(progress->window, text);
        qxStrFree(text);
        vcZbProcessPending(progress->shell);
        return;
    }
    if (progress->window != nullptr || !progress->terminal) return;
    char* text = qxSprintfAlloc("Loading (%d/%d modules) %s", progress->done, progress->total, file);
    int length = int(strlen(text));
    fputs(text, stdout);
    int blanks = progress->lastLength - length + 1;
    for (int i = 0; i < blanks; i++) fputc(' ', stdout);
    fputc('\r', stdout);
    fflush(stdout);
    progress->lastLength = length;
    qxStrFree(text);
}

/*
 * loadFacility --
 *     Loads the script file of a facility that has one and has not been
 *     loaded, into its package.  The loaded flag is set first, so a load
 *     that fails is not tried again.
 */
static void loadFacility(vcFacility* fac, FacProgress* progress) {
    if (progress != nullptr) {
        progress->done++;
        if (progressWindowAlive(progress)) {
            // The nearest whole percent.
            long percent = (long(progress->done) * 100 + progress->total / 2) / progress->total;
            vcScalebarSet(progress->bar, double(percent));
            vcWinClearStatus(progress->window);
            vcZbProcessPending(progress->shell);
        }
    }
    if ((fac->flags & vcFacLoaded) || fac->scriptBase == nullptr) return;
    char* file = qxStrCatAlloc(fac->scriptBase, ".ks");
    if (progress != nullptr) progressLine(progress, file);
    fac->flags |= vcFacLoaded;
    qxExTry(qxExAll, [&] { vscmLoad(file, fac->env); }, [&] {
        qxStrFree(file);
        qxExThrow(qxExTagV, qxExErrV);
    });
    qxStrFree(file);
}

/*
 * vcFacLoadScheme --
 *     Loads the script file of every facility not yet loaded, in creation
 *     order, then purifies the interpreter's heap.  The progress is shown
 *     as a terminal line ("Loading (%d/%d modules) %s") when standard
 *     output is a terminal and "TERM" is not "emacs", ended by a newline;
 *     with show (and a display), in a progress window instead: the logo
 *     and a scale bar of the percentage done, the file in its status
 *     line, destroyed at the end.
 * Side effects:
 *     A script file that fails to load throws through to the caller (the
 *     progress line ended first); the facilities after it are not loaded
 *     by this call.
 */
void vcFacLoadScheme(vcBrastile* shell,     // the shell
                     const char* title,     // the title argument of the window
                     int show)              // nonzero: show a progress window
{
    if (facListV == nullptr || qxDlistEmpty(facListV)) {
        vscmPurify();
        return;
    }
    FacProgress progress = {0, qxDlistSize(facListV), 0, progressTerminal(), nullptr, nullptr, shell};
    if (show && shell != nullptr && shell->display != nullptr) progressWindow(&progress, shell, title);
    auto closeWindow = [&] {
        if (progress.window == nullptr) return;
        if (vcWinIsAlive(progress.window)) vcWinDestroy(progress.window, nullptr);
        vcWinFree(progress.window);
        progress.window = nullptr;
    };
    // The line ends only when one was written: a later call that finds
    // nothing new to load shows nothing.
    auto endLine = [&] {
        if (!progress.terminal || progress.lastLength == 0) return;
        fputc('\n', stdout);
        fflush(stdout);
    };
    // A facility created by a script being loaded joins the walk at the tail.
    qxExTry(qxExAll, [&] {
        for (qxDlistCell* cell = facListV->head.next; cell != &facListV->tail; cell = cell->next) {
            loadFacility(static_cast<vcFacility*>(cell->element), &progress);
        }
    }, [&] {
        closeWindow();
        endLine();   // the failure is not printed at the end of the progress line
        qxExThrow(qxExTagV, qxExErrV);
    });
    closeWindow();
    endLine();
    vscmPurify();
}

/*
 * ----------------------------------------------------------------------
 * The package "vcFac"
 * ----------------------------------------------------------------------
 */

static vscmSexp facMenus(vcFacility* fac) {
    if (fac->menus == 0 || menuTsV == nullptr) return nullptr;
    return vscmTypespecConsCopy(menuTsV, &fac->menus);
}

static vscmSexp facPackage(vcFacility* fac) {
    return fac->env;
}

static qxTypespec* facTypespec(vcFacility* fac) {
    return qxTypeTSCopy(fac->ts);
}

static char* facName(vcFacility* fac) {
    return qxStrCpy(fac->name);
}

static vcBind* facBindings(vcFacility* fac) {
    return vcBindCopy(fac->bindings);
}

static vcCmdtable* facCommands(vcFacility* fac) {
    return fac->commands;
}

static vcGestureTable* facGestures(vcFacility* fac) {
    return fac->gestures;
}

/*
 * facSetMenus --
 *     "SetMenus" (facility, menus): the facility keeps a reference to the
 *     new menus and drops the old.  Message 1363 while no menu type is
 *     registered; the interpreter's conversion failure for another value.
 */
static void facSetMenus(vcFacility* fac, vscmSexp menus) {
    if (menuTsV == nullptr && vscmTypeTableV != nullptr) {
        menuTsV = reinterpret_cast<qxTypespec*>(qxSymFetch(vscmTypeTableV, "vcMenuVT"));
    }
    if (menuTsV == nullptr || menuTsV->base == nullptr) {
        menuTsV = nullptr;
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_FAC_MENUS_MISSING, fac->name);
    }
    qxWord value = vscmSexpToTypespecData(menuTsV, menus);   // a reference of its own
    if (fac->menus != 0) menuTsV->base->freeValue(fac->menus, menuTsV->params);
    fac->menus = value;
}

static void facAddInterrupt(vcFacility* fac, int code) {
    vcFacAddInterrupt(fac, code);
}

/*
 * facCreateScript --
 *     "Create" (name, typespec): a facility on a new package of a copy of
 *     the name, whose script file (the name with ".ks") is loaded at once.
 * Results:
 *     The facility with a reference for the caller.
 */
static vcFacility* facCreateScript(const char* name, qxTypespec* ts) {
    char* copy = qxStrCpy(name);
    vcFacility* fac = facCreate(copy, ts, vscmRegisterPackage(copy));
    fac->flags |= vcFacNameOwned;
    loadFacility(fac, nullptr);
    return vcFacCopy(fac);
}

// A package environment: ((table) . nil), or ((nil . nil) . parent).
static bool isPackage(vscmSexp x) {
    return vscmTypeOf(x) == vscmTypeCons && vscmTypeOf(x->a.sexp) == vscmTypeCons;
}

/*
 * facCreateFromPackage --
 *     "CreateFromPackage" (name, typespec, package): a facility on a given
 *     package, without a script file.  Message 1364 for a value that is no
 *     package.
 */
static vcFacility* facCreateFromPackage(const char* name, qxTypespec* ts, vscmSexp package) {
    if (!isPackage(package)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_FAC_NOT_PACKAGE,
                       vscmSexpToString(package));
    }
    char* copy = qxStrCpy(name);
    vcFacility* fac = facCreate(copy, ts, package);
    fac->flags |= vcFacNameOwned;
    fac->scriptBase = nullptr;
    return vcFacCopy(fac);
}

static void facCopyPrefs(vcFacility* from, vcFacility* to) {
    vcFacCopyPrefs(from, to);
}

/*
 * facLoop --
 *     "Loop" (procedure): calls the procedure with each facility of the
 *     name table, in strcmp order of the names.  An exception ends the
 *     walk and is thrown on once the procedure is no longer protected;
 *     a value that is no procedure is message 1365.
 */
static void facLoop(vscmSexp proc) {
    if (!vscmIsFunction(proc)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_NOT_PROCEDURE,
                       vscmSexpToString(proc));
    }
    std::vector<vcFacility*> all;
    if (facTableV != nullptr) {
        qxSymLoop(facTableV, [](qxWord value, const void*, qxWord list, qxWord) {
            reinterpret_cast<std::vector<vcFacility*>*>(list)->push_back(
                reinterpret_cast<vcFacility*>(value));
            return 1;
        }, reinterpret_cast<qxWord>(&all), 0);
    }
    std::sort(all.begin(), all.end(),
              [](vcFacility* a, vcFacility* b) { return strcmp(a->name, b->name) < 0; });
    vscmGcSave(&proc);
    long tag = 0;
    qxErr* error = nullptr;
    qxExTry(qxExAll, [&] {
        for (vcFacility* fac : all) {
            qxWord word = reinterpret_cast<qxWord>(fac);
            vscmFuncall1(proc, nullptr, qxVoidVT, vcFacilityVT, &word);
        }
    }, [&] {
        tag = qxExTagV;
        error = qxExErrV;
        qxExErrV = nullptr;
    });
    vscmGcUnsave(&proc);
    if (tag != 0) qxExThrow(tag, error);
}

static const vscmCallbackRec facCallbacks[] = {
    {vcScriptFn<facMenus>, "Menus", vscmVT, 1, {vcFacilityVT}},
    {vcScriptFn<facPackage>, "Package", vscmVT, 1, {vcFacilityVT}},
    {vcScriptFn<facTypespec>, "Typespec", qxTypespecVT, 1, {vcFacilityVT}},
    {vcScriptFn<facName>, "Name", qxStringVT, 1, {vcFacilityVT}},
    {vcScriptFn<facBindings>, "Bindings", vcBindVT, 1, {vcFacilityVT}},
    {vcScriptFn<facCommands>, "Commands", vcCmdtableVT, 1, {vcFacilityVT}},
    {vcScriptFn<facGestures>, "Gestures", vcGestureTableVT, 1, {vcFacilityVT}},
    {vcScriptFn<facSetMenus>, "SetMenus", qxVoidVT, 2, {vcFacilityVT, vscmVT}},
    {vcScriptFn<facAddInterrupt>, "AddInterrupt", qxVoidVT, 2, {vcFacilityVT, qxCharVT}},
    {vcScriptFn<facCreateScript>, "Create", vcFacilityVT, 2, {qxStringVT, qxTypespecVT}},
    {vcScriptFn<facCreateFromPackage>, "CreateFromPackage", vcFacilityVT, 3,
     {qxStringVT, qxTypespecVT, vscmVT}},
    {vcScriptFn<facCopyPrefs>, "CopyPrefs", qxVoidVT, 2, {vcFacilityVT, vcFacilityVT}},
    {vcScriptFn<facLoop>, "Loop", qxVoidVT, 1, {vscmVT}},
};

// The older names of four callbacks, bound in the package too.
static const struct {
    const char* alias;
    const char* name;
} facAliases[] = {
    {"create", "Create"},
    {"set_menus", "SetMenus"},
    {"typespec", "Typespec"},
    {"add_interrupt", "AddInterrupt"},
};

/*
 * vcFacInit --
 *     Module start: the package "vcFac" with its callbacks and their older
 *     names, and the typespec vcFacilityVT.
 * Side effects:
 *     The registry is released (vcFacTerminate) when the interpreter
 *     shuts down.
 */
void vcFacInit() {
    vscmSexp package = vscmRegisterPackage("vcFac");
    vscmGcGuard guard(&package);
    vscmRegisterType(vcFacilityVT, nullptr);
    for (const vscmCallbackRec& row : facCallbacks) {
        vscmSexp cell = vscmRegisterCallback(package, &row);
        for (const auto& alias : facAliases) {
            if (strcmp(alias.name, row.name) == 0) {
                vscmDefvar(vscmStaticStringToSymbol(alias.alias), cell, package);
            }
        }
    }
    vscmAtTerminate(vcFacTerminate);
}

/*
 * vcFacTerminate --
 *     Module end: drops the registry's reference of every facility, from
 *     the first created on, and frees the registry.
 */
void vcFacTerminate() {
    if (facListV == nullptr) return;
    while (!qxDlistEmpty(facListV)) {
        vcFacFree(static_cast<vcFacility*>(qxDlistRemHead(facListV)));
    }
    qxSymDestroy(facTableV, qxSymDummy);
    qxDlistFreeList(facListV);
    facTableV = nullptr;
    facListV = nullptr;
    menuTsV = nullptr;
}
