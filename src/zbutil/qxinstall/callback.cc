// callback.cc -- the installer's native functions for its window script
// "qxinstall.ks": menus and entries as script values, picking, the
// options, the checks of the typed directories, and the start of the
// installation chain.

#include "callback.h"

#include "qxdti.h"
#include "qxicf.h"
#include "qxstop.h"

#include "vcCmd.h"
#include "vcFac.h"
#include "vcMac.h"
#include "vcPicklist.h"
#include "vcRegion.h"
#include "vcStatus.h"
#include "vcSys.h"
#include "vcWin.h"
#include "vcZbUtil.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "vsFile.h"

#include "qxDlist.h"
#include "qxErrReport.h"
#include "qxEx.h"
#include "qxStr.h"
#include "qxType.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>

static const char* entryName(qxWord value) {
    const IcfEntry* e = reinterpret_cast<const IcfEntry*>(value);
    return e != nullptr && e->name != nullptr ? e->name : "";
}

static const char* menuTitle(qxWord value) {
    const IcfMenu* m = reinterpret_cast<const IcfMenu*>(value);
    return m != nullptr && m->title != nullptr ? m->title : "";
}

static const qxTypePtrOps entryOps = {entryName, nullptr, nullptr};
static const qxTypePtrOps menuOps = {menuTitle, nullptr, nullptr};
constinit qxTypespec entryTS = {"entry_VT", &qxPointerNoAllocTB, &entryOps, 1};
constinit qxTypespec menuTS = {"menu_VT", &qxPointerNoAllocTB, &menuOps, 1};

vcFacility* qxinstallFacV;

template <typename T> static T* arg(qxWord* args, int i) {
    return reinterpret_cast<T*>(args[i]);
}

static void returnCopy(const char* text) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(text != nullptr ? qxStrCpy(text) : nullptr);
}

/*
 * qxinstallCallScript --
 *     Calls the facility's script function name with at most one
 *     argument; a name the script does not define is not called.
 * Results:
 *     1 when it was called, else 0; its result in qxTypeReturnDataV.
 */
int qxinstallCallScript(const char* name, qxTypespec* want, qxTypespec* ts, qxWord* value) {
    if (qxinstallFacV == nullptr) return 0;
    vscmSexp env = vcFacEnv(qxinstallFacV);
    vscmSexp symbol = vscmStringToSymbol(name);
    vscmSexp address = vscmEnvlookup(symbol, env);
    vscmSexp proc = address != nullptr ? address->a.sexp : vscmSymbolValue(symbol);
    if (proc == nullptr || proc == vscmUnboundMarker() || !vscmIsFunction(proc)) return 0;
    vscmGcGuard keep(&proc);
    if (ts == nullptr) return vscmFuncall(proc, env, want, 0, nullptr, nullptr), 1;
    vscmFuncall1(proc, env, want, ts, value);
    return 1;
}

void qxinstallPrintToShell(const char* text, size_t len) {
    // A script string ends at a zero byte: the rest of the chunk follows
    // as a text of its own.
    bool shown = true;
    for (size_t at = 0; at < len;) {
        std::string piece(text + at, strnlen(text + at, len - at));
        at += piece.size() + 1;
        qxWord word = reinterpret_cast<qxWord>(piece.c_str());
        qxExTry(qxExAll, [&] {
            if (!qxinstallCallScript("print_to_shell", qxVoidVT, qxStringVT, &word)) shown = false;
        }, [&] {
            qxErr* error = qxExErrV;
            qxExErrV = nullptr;
            qxExTagV = 0;
            qxErrOut(nullptr, error);   // the error output consumes it
            shown = false;
        });
    }
    if (!shown) {
        fwrite(text, 1, len, stdout);
        fflush(stdout);
    }
}

/*
 * ----------------------------------------------------------------------
 * The chain in the window
 * ----------------------------------------------------------------------
 */

static vcWindow* mainWindowV;   // the main window, once it is up

// Calls a script function of no argument; a failing one is reported and
// the installation goes on.
static void callReported(const char* name) {
    qxExTry(qxExAll, [&] { qxinstallCallScript(name, qxVoidVT, nullptr, nullptr); }, [&] {
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        qxExTagV = 0;
        qxErrOut(nullptr, error);
    });
}

// The framework's handlers of the stopping signals, which quit the window.
static struct sigaction frameworkSignalV[3];
static const int stopSignalsV[3] = {SIGINT, SIGTERM, SIGHUP};

// Notes which signal stops the installer (for the log), then lets the
// framework quit the window.
static void windowSignal(int sig) {
    if (qxStopSignalV == 0) qxStopSignalV = sig;
    for (int i = 0; i < 3; i++) {
        if (stopSignalsV[i] == sig && frameworkSignalV[i].sa_handler != SIG_DFL &&
            frameworkSignalV[i].sa_handler != SIG_IGN) {
            frameworkSignalV[i].sa_handler(sig);
        }
    }
}

/*
 * noteStopSignals --
 *     Puts windowSignal before the framework's handlers of the stopping
 *     signals (again whenever the framework has installed its own since).
 */
static void noteStopSignals() {
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sa.sa_handler = windowSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; i++) {
        struct sigaction now;
        if (sigaction(stopSignalsV[i], nullptr, &now) != 0) continue;
        if (now.sa_handler == windowSignal || now.sa_handler == SIG_IGN) continue;
        frameworkSignalV[i] = now;
        sigaction(stopSignalsV[i], &sa, nullptr);
    }
}

/*
 * windowBusy --
 *     The chain starts (on) or has ended: the script is told, the install
 *     and clear commands are disabled or enabled, the menus updated.
 */
static void windowBusy(int on) {
    if (on) noteStopSignals();
    callReported(on ? "busy_dti_on" : "busy_dti_off");
    for (void* cmd : {InstallButton, ClearButton}) {
        if (cmd != nullptr) vcCmdEnable(static_cast<vcCmd*>(cmd), !on);
    }
    if (mainWindowV != nullptr && vcWinIsAlive(mainWindowV)) vcWinUpdateMenus(mainWindowV);
}

static void commandOutput(qxWord, qxWord text, qxWord, qxWord) {
    qxdtiOutput(reinterpret_cast<const char*>(text));
}

static void commandErrors(qxWord, qxWord text, qxWord, qxWord) {
    qxdtiErrorOutput(reinterpret_cast<const char*>(text));
}

static void commandEnded(qxWord, qxWord mode, qxWord status, qxWord) {
    int signal = long(mode) == vcSysSignaled ? int(long(status)) : 0;
    qxdtiEnded(signal != 0 ? 0 : int(long(status)), signal);
}

/*
 * windowStart --
 *     Starts a command of the chain through the event loop.  While a
 *     macro is replayed, the replay waits for the command: the next
 *     command starts from this one's end before the replay's hold of this
 *     one ends, so a replayed Install holds the replay until the chain has
 *     ended, as it had when the macro was recorded.
 * Results:
 *     The child's process id, or -1 with the reason in why.
 */
static int windowStart(const char* command, std::string& why) {
    int pid = -1;
    qxExTry(qxExAll, [&] {
        vcSys* sys = vcSysCommand(command, nullptr, commandOutput, 0, commandErrors, 0,
                                  commandEnded, 0, nullptr);
        pid = vcSysPid(sys);
        if (vcMacIsReplayingOn()) vcMacSubprocessHold(sys, 0);
    }, [&] {
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        qxExTagV = 0;
        why = error != nullptr ? qxErrString(error, 0) : "unknown failure";
        if (error != nullptr) qxErrDestroy(error);
    });
    return pid;
}

static const qxdtiWindowOps windowOps = {windowBusy, windowStart};

// The end of the program while an installation runs (the main window
// goes, quit or closed, or the program ends): the command and its process
// group are ended, the temporary files removed, the interruption shown
// and logged (exit status 1).
static void windowGone(qxWord, qxWord, qxWord, qxWord) {
    if (qxdtiRunning()) qxStopInterrupted();
}

void qxinstallWindowReady(vcBrastile* shell, vcWindow* main) {
    mainWindowV = main;
    qxdtiWindowV = &windowOps;
    vcWinDestroyNotify(main, windowGone, 0);
    vcZbCallOnTerminate(shell, windowGone, 0);
}

/*
 * The functions of the rows.
 */
static void fnGetStr(qxWord* args) {
    returnCopy(vcStatusText(arg<vcRegion>(args, 0)));
}

static void fnPrintMessage(qxWord* args) {
    const char* text = arg<const char>(args, 0);
    printMessage(text != nullptr ? qxStrCpy(text) : nullptr);
    qxTypeReturnDataV = 0;
}

// Free space in kbytes, saturated at the largest long of a message.
static long availKbytes(const struct statvfs& fs) {
    unsigned long long bytes = (unsigned long long)fs.f_bavail * fs.f_frsize;
    unsigned long long kb = bytes / 1024;
    return kb > 2147483647ULL ? 2147483647L : long(kb);
}

static void fnGetAvailSpace(qxWord* args) {
    const char* dir = arg<const char>(args, 0);
    std::string path = dir != nullptr ? dir : "";
    struct stat st;
    if (stat(path.c_str(), &st) != 0) vsCreate(path.c_str(), 2);
    struct statvfs fs;
    if (path.size() >= 256 || statvfs(path.c_str(), &fs) != 0) {
        std::string text = "Warning: Could not access file system " + path + "\n";
        printMessage(qxStrCpy(text.c_str()));
        qxTypeReturnDataV = 0;
        return;
    }
    qxTypeReturnDataV = qxWord(availKbytes(fs));
}

static void fnCallDTI(qxWord* args) {
    // Nothing picked ends the program, with 1 when the last installation
    // ended with errors.
    if (SelectedEntries == nullptr || qxDlistEmpty(SelectedEntries)) {
        exit(InstallFailed != 0 ? 1 : 0);
    }
    disktape(arg<void>(args, 0), arg<void>(args, 1));
    qxTypeReturnDataV = 0;
}

static void fnHasSubMenu(qxWord* args) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(arg<IcfEntry>(args, 0)->plain == 0 ? vscmTrue()
                                                                                     : vscmFalse());
}

static void fnGetMenuTitle(qxWord* args) {
    IcfMenu* sub = arg<IcfEntry>(args, 0)->submenu;
    returnCopy(sub != nullptr && sub->title != nullptr ? sub->title : "");
}

static void fnGetEntryName(qxWord* args) {
    returnCopy(arg<IcfEntry>(args, 0)->name);
}

static void fnGetEntryList(qxWord* args) {
    IcfMenu* parent = arg<IcfEntry>(args, 0)->parent;
    vcRegion* list = parent != nullptr ? static_cast<vcRegion*>(parent->picklist) : nullptr;
    qxTypeReturnDataV = reinterpret_cast<qxWord>(list != nullptr ? vcRegionCopy(list) : nullptr);
}

static void fnGetEntryIndex(qxWord* args) {
    qxTypeReturnDataV = qxWord(long(arg<IcfEntry>(args, 0)->picklistIndex));
}

static void fnGetEntrySpace(qxWord* args) {
    qxTypeReturnDataV = qxWord(long(arg<IcfEntry>(args, 0)->size));
}

static void fnGetEntryHelp(qxWord* args) {
    returnCopy(arg<IcfEntry>(args, 0)->help);
}

static void fnGetParentMenu(qxWord* args) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(arg<IcfEntry>(args, 0)->parent);
}

static void fnGetSubMenu(qxWord* args) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(arg<IcfEntry>(args, 0)->submenu);
}

static void fnGetMenuWindow(qxWord* args) {
    vcWindow* w = static_cast<vcWindow*>(arg<IcfMenu>(args, 0)->window);
    qxTypeReturnDataV = reinterpret_cast<qxWord>(w != nullptr ? vcWinCopy(w) : nullptr);
}

// A destroyed window no longer belongs to the menu that showed it (unless
// the menu shows another one by now).
static void menuWindowGone(qxWord data, qxWord window, qxWord, qxWord) {
    IcfMenu* menu = reinterpret_cast<IcfMenu*>(data);
    if (menu->window == reinterpret_cast<void*>(window)) menu->window = nullptr;
}

static void fnSetMenuWindow(qxWord* args) {
    IcfMenu* menu = arg<IcfMenu>(args, 0);
    vcWindow* w = arg<vcWindow>(args, 1);
    menu->window = w;
    if (w != nullptr) vcWinDestroyNotify(w, menuWindowGone, reinterpret_cast<qxWord>(menu));
    qxTypeReturnDataV = 0;
}

static void fnNullWindow(qxWord* args) {
    arg<IcfMenu>(args, 0)->window = nullptr;
    qxTypeReturnDataV = 0;
}

static void replaceOption(char** option, const char* text) {
    char* old = *option;
    *option = text != nullptr ? qxStrCpy(text) : nullptr;
    if (old != nullptr) qxStrFree(old);
    qxTypeReturnDataV = 0;
}

static void fnGetDrive(qxWord*) { returnCopy(o_drive); }
static void fnSetDrive(qxWord* args) { replaceOption(&o_drive, arg<const char>(args, 0)); }
static void fnGetCdromPath(qxWord*) { returnCopy(o_cdrom_path); }
static void fnSetCdromPath(qxWord* args) { replaceOption(&o_cdrom_path, arg<const char>(args, 0)); }
static void fnGetNorewDrive(qxWord*) { returnCopy(o_norew_drive); }
static void fnSetNorewDrive(qxWord* args) {
    replaceOption(&o_norew_drive, arg<const char>(args, 0));
}
static void fnGetRootpath(qxWord*) { returnCopy(o_rootpath); }
static void fnSetRootpath(qxWord* args) { replaceOption(&o_rootpath, arg<const char>(args, 0)); }

static void selectedList() {
    if (SelectedEntries == nullptr) SelectedEntries = qxDlistCreate();
}

static void fnAddSel(qxWord* args) {
    IcfEntry* e = arg<IcfEntry>(args, 0);
    selectedList();
    e->selected = 1;
    qxDlistAddTail(SelectedEntries, e);
    qxTypeReturnDataV = 0;
}

static void unselect(IcfEntry* e) {
    e->selected = 0;
    selectedList();
    qxDlistDelElement(SelectedEntries, e);
}

static void fnDelSel(qxWord* args) {
    unselect(arg<IcfEntry>(args, 0));
    qxTypeReturnDataV = 0;
}

/*
 * clearMenu --
 *     Unselects every entry of a menu and of its submenus: through the pick
 *     list where one lives (its notification reaches the script), else by
 *     telling the script and unselecting here.
 */
static void clearMenu(IcfMenu* menu) {
    if (menu == nullptr || menu->entries == nullptr) return;
    for (qxDlistCell* c = menu->entries->head.next; c != &menu->entries->tail; c = c->next) {
        IcfEntry* e = static_cast<IcfEntry*>(c->element);
        if (e->selected) {
            vcRegion* list = e->parent != nullptr ? static_cast<vcRegion*>(e->parent->picklist)
                                                  : nullptr;
            if (list != nullptr && !vcRegionDestroyed(list)) {
                vcPicklistSetPick(list, e->picklistIndex);
            } else {
                qxWord word = reinterpret_cast<qxWord>(e);
                qxinstallCallScript("remove_from_list", qxVoidVT, entryVT, &word);
                word = qxWord(long(-e->size));
                qxinstallCallScript("update_nec_space", qxVoidVT, qxIntVT, &word);
                unselect(e);
            }
        }
        if (!e->plain) clearMenu(e->submenu);
    }
}

static void fnClearMenu(qxWord* args) {
    clearMenu(arg<IcfMenu>(args, 0));
    qxTypeReturnDataV = 0;
}

/*
 * fnMakeSubPicklist --
 *     The pick list of an entry's submenu: a row per entry, named as in
 *     the menu ("..." after a reference), the selected ones picked.  The
 *     menu keeps one reference; the result is another.
 */
static void fnMakeSubPicklist(qxWord* args) {
    IcfMenu* menu = arg<IcfEntry>(args, 0)->submenu;
    vscmSexp prefs = nullptr;
    vscmGcGuard keepPrefs(&prefs);
    static const struct {
        const char* name;
        qxTypespec* ts;
        qxWord value;
    } rows[] = {{"enhanced_notify", qxIntVT, 1}, {"macro_on", qxTrueFalseVT, 1},
                {"exclusive", qxIntVT, 0}, {"columns", qxPositiveIntVT, 1}};
    for (const auto& row : rows) {   // consed from the last, so listed in order
        qxWord value = row.value;
        vscmSexp cell = vscmTypespecCons(row.ts, &value);
        vscmGcGuard keepCell(&cell);
        prefs = vscmCons(vscmCons(vscmStringToSymbol(row.name), cell), prefs);
    }
    vcRegion* list = vcRegionCreate1("picklist", vcPicklistFacV, vscmVT, nullptr, prefs);
    int i = 0;
    if (menu != nullptr && menu->entries != nullptr) {
        for (qxDlistCell* c = menu->entries->head.next; c != &menu->entries->tail; c = c->next, i++) {
            IcfEntry* e = static_cast<IcfEntry*>(c->element);
            std::string label = e->name != nullptr ? e->name : "";
            if (!e->plain) label += "...";
            qxWord value = reinterpret_cast<qxWord>(e);
            vcPicklistAdd(list, label.c_str(), nullptr, entryVT, &value);
            if (e->selected) vcPicklistSetPick(list, i);
            e->picklistIndex = i;
        }
    }
    if (menu != nullptr) {
        vcRegion* old = static_cast<vcRegion*>(menu->picklist);
        menu->picklist = vcRegionCopy(list);
        if (old != nullptr) vcRegionFree(old);
    }
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vcRegionCopy(list));
}

/*
 * fnCreate --
 *     The facility's top region: what the script's make_top_region builds
 *     for a pseudo entry whose submenu is the main menu, put under parent.
 */
static void fnCreate(qxWord* args) {
    static IcfEntry top;
    top.submenu = MainMenu;
    top.plain = 0;
    qxWord word = reinterpret_cast<qxWord>(&top);
    vcRegion* region = nullptr;
    if (qxinstallCallScript("make_top_region", vcRegionVT, entryVT, &word)) {
        region = reinterpret_cast<vcRegion*>(qxTypeReturnDataV);
    }
    vcRegion* parent = arg<vcRegion>(args, 1);
    if (region != nullptr && parent != nullptr) vcRegionAddChild(parent, region);
    qxTypeReturnDataV = reinterpret_cast<qxWord>(region != nullptr ? vcRegionCopy(region) : nullptr);
}

static void fnSetCdrom(qxWord*) { Cdrom = 1; qxTypeReturnDataV = 0; }
static void fnUnsetCdrom(qxWord*) { Cdrom = 0; qxTypeReturnDataV = 0; }
static void fnIsCdrom(qxWord*) { returnCopy(Cdrom ? "cdrom" : "tape"); }

static void fnCheckRootPath(qxWord*) {
    const char* path = o_rootpath != nullptr ? o_rootpath : "";
    struct stat st;
    if (stat(path, &st) == 0) {
        returnCopy(S_ISDIR(st.st_mode) ? "already exists" : "is not dir");
        return;
    }
    returnCopy(vsCreate(path, 2) == 0 ? "A-OK" : "can't create");
}

static void fnCheckCdRomPath(qxWord*) {
    std::string dir = o_cdrom_path != nullptr ? o_cdrom_path : "";
    for (int n = 1; n <= 99; n++) {
        std::string num = std::to_string(n);
        for (const std::string& p : {dir + "/tape" + num + ".tar", dir + "/TAPE" + num + ".TAR",
                                     dir + "/TAPE" + num + ".TAR;1"}) {
            struct stat st;
            if (p.size() < 256 && stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                returnCopy("A-OK");
                return;
            }
        }
    }
    returnCopy("SNAFU");
}

static const vscmCallbackRec installRows[] = {
    {fnGetStr, "GetStr", qxStringVT, 1, {vcRegionVT}},
    {fnPrintMessage, "PrintMessage", qxVoidVT, 1, {qxStringVT}},
    {fnGetAvailSpace, "GetAvailSpace", qxIntVT, 1, {qxStringVT}},
    {fnCallDTI, "CallDTI", qxVoidVT, 2, {vcCmdVT, vcCmdVT}},
    {fnHasSubMenu, "HasSubMenu", vscmVT, 1, {entryVT}},
    {fnGetMenuTitle, "GetMenuTitle", qxStringVT, 1, {entryVT}},
    {fnGetEntryName, "GetEntryName", qxStringVT, 1, {entryVT}},
    {fnGetEntryList, "GetEntryList", vcRegionVT, 1, {entryVT}},
    {fnGetEntryIndex, "GetEntryIndex", qxIntVT, 1, {entryVT}},
    {fnGetEntrySpace, "GetEntrySpace", qxIntVT, 1, {entryVT}},
    {fnGetEntryHelp, "GetEntryHelp", qxStringVT, 1, {entryVT}},
    {fnGetParentMenu, "GetParentMenu", menuVT, 1, {entryVT}},
    {fnGetSubMenu, "GetSubMenu", menuVT, 1, {entryVT}},
    {fnGetMenuWindow, "GetMenuWindow", vcWindowVT, 1, {menuVT}},
    {fnSetMenuWindow, "SetMenuWindow", qxVoidVT, 2, {menuVT, vcWindowVT}},
    {fnNullWindow, "NullWindow", qxVoidVT, 1, {menuVT}},
    {fnGetDrive, "GetDrive", qxStringVT, 0, {}},
    {fnSetDrive, "SetDrive", qxVoidVT, 1, {qxStringVT}},
    {fnGetCdromPath, "GetCdromPath", qxStringVT, 0, {}},
    {fnSetCdromPath, "SetCdromPath", qxVoidVT, 1, {qxStringVT}},
    {fnGetNorewDrive, "GetNorewDrive", qxStringVT, 0, {}},
    {fnSetNorewDrive, "SetNorewDrive", qxVoidVT, 1, {qxStringVT}},
    {fnGetRootpath, "GetRootpath", qxStringVT, 0, {}},
    {fnSetRootpath, "SetRootpath", qxVoidVT, 1, {qxStringVT}},
    {fnAddSel, "AddSel", qxVoidVT, 1, {entryVT}},
    {fnDelSel, "DelSel", qxVoidVT, 1, {entryVT}},
    {fnClearMenu, "ClearMenu", qxVoidVT, 1, {menuVT}},
    {fnMakeSubPicklist, "MakeSubPicklist", vcRegionVT, 1, {entryVT}},
    {fnCreate, "_Create", vcRegionVT, 2, {qxStringVT, vcRegionVT}},
    {fnSetCdrom, "SetCdrom", qxVoidVT, 0, {}},
    {fnUnsetCdrom, "UnsetCdrom", qxVoidVT, 0, {}},
    {fnIsCdrom, "IsCdrom", qxStringVT, 0, {}},
    {fnCheckRootPath, "CheckRootPath", qxStringVT, 0, {}},
    {fnCheckCdRomPath, "CheckCdRomPath", qxStringVT, 0, {}},
};

/*
 * qx_reg_cbacks --
 *     Registers the installer's native functions in the facility's script
 *     package.
 */
void qx_reg_cbacks(vcFacility* facility) {
    qxinstallFacV = facility;
    vscmSexp env = vcFacEnv(facility);
    for (const vscmCallbackRec& row : installRows) vscmRegisterCallback(env, &row);
}
