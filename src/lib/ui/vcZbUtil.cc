// vcZbUtil.cc -- the application shell's services and script interface:
// the ini file's abbreviations, the application preferences, notifier
// lists, script timers, key-code helpers and the names of key codes.

#include "vcZbUtil.h"

#include "vcCmdline.h"
#include "vcRegion.h"

#include "qxPrefCallbacks.h"
#include "vcBind.h"
#include "vcBorder.h"
#include "vcButton.h"
#include "vcCmdtable.h"
#include "vcErr.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcIcon.h"
#include "vcLabel.h"
#include "vcMac.h"
#include "vcNotify.h"
#include "vcScript.h"
#include "vcStatus.h"
#include "vcTable.h"
#include "vcWin.h"
#include "vcoreMsg.h"

#include "vgDDisplay.h"
#include "vgDInput.h"
#include "vgDTimer.h"
#include "vgStk.h"

#include "vscmCallback.h"
#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmPrim.h"
#include "vscmStr.h"
#include "vscmType.h"

#include "qxCvt.h"
#include "qxDufs.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxPref.h"
#include "qxSprintf.h"
#include "qxStr.h"
#include "vsPath.h"
#include "vsSearch.h"
#include "vsTimer.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

/*
 * ----------------------------------------------------------------------
 * Typespecs
 * ----------------------------------------------------------------------
 */

static const char* shellFormat(qxWord) {
    return "Brastile";
}
static const qxTypePtrOps shellOps = {shellFormat, nullptr, nullptr};
constinit qxTypespec vcBrastileTS = {"vcBrastileVT", &qxPointerNoAllocTB, &shellOps, 1};

static const char* const uiNames[] = {"OpenLook", "Motif"};
static const qxTypeEnumParams uiParams = {2, uiNames};
constinit qxTypespec vcUiTS = {"vcUiVT", &qxEnumTB, &uiParams, 1};

static const char* const osNames[] = {"Unix", "Windows"};
static const qxTypeEnumParams osParams = {2, osNames};
constinit qxTypespec vcOsTS = {"vcOsVT", &qxEnumTB, &osParams, 1};

static void timerRelease(vcTimer* t);

static const char* timerFormat(qxWord) {
    return "Timer";
}
static qxWord timerCopy(qxWord value) {
    reinterpret_cast<vcTimer*>(value)->refCount++;
    return value;
}
static void timerFreeValue(qxWord value) {
    timerRelease(reinterpret_cast<vcTimer*>(value));
}
static const qxTypePtrOps timerOps = {timerFormat, timerCopy, timerFreeValue};
constinit qxTypespec vcTimerTS = {"vcTimerVT", &qxPointerTB, &timerOps, 1};

/*
 * ----------------------------------------------------------------------
 * The ini file
 * ----------------------------------------------------------------------
 */

// The longest word of an ini line that is kept; the rest of it is skipped.
#define INI_WORD_MAX 99

// Copies the next blank- or tab-separated word of *s, cut at
// INI_WORD_MAX characters, and moves *s past all of it.
static std::string iniWord(const char** s) {
    const char* p = *s;
    while (*p == ' ' || *p == '\t') p++;
    const char* start = p;
    while (*p != '\0' && *p != ' ' && *p != '\t') p++;
    *s = p;
    size_t length = size_t(p - start);
    return std::string(start, length > INI_WORD_MAX ? INI_WORD_MAX : length);
}

// One line: "abbrev WORD EXPANSION" files an abbreviation.
static void iniLine(char* line) {
    qxStrTrim(line);
    const char* p = line;
    std::string keyword = iniWord(&p);
    if (qxStrIcmp(keyword.c_str(), "abbrev") != 0) return;
    std::string word = iniWord(&p);
    if (word.empty()) return;
    auto strip = [](char c) { return c == ' ' || c == '\t' || c == '"'; };
    while (*p != '\0' && strip(*p)) p++;
    const char* end = p + strlen(p);
    while (end > p && strip(end[-1])) end--;
    vcCmdtableAddAbbrev(word.c_str(), std::string(p, size_t(end - p)).c_str());
}

/*
 * vcZb_ReadAbbrevs --
 *     Reads the "abbrev" lines of an open ini file; other lines are
 *     ignored.  Lines and words of any length are read; words are cut at
 *     99 characters.
 */
void vcZb_ReadAbbrevs(FILE* file)   // open for reading
{
    // The line is the reader's shared buffer.
    for (char* line; (line = qxDufsFgetline(file)) != nullptr;) iniLine(line);
}

/*
 * vcZbReadIni --
 *     Reads the abbreviations of "brastile.ini" when it is found along the
 *     search path; then, whether or not it exists, parses the command line
 *     for the option databases "brastile" and "quillamot".
 */
void vcZbReadIni(vcBrastile* shell) {
    char path[VS_PATH_SIZE];
    if (vsGetini("brastile.ini", path) == vsOk) {
        FILE* file = fopen(path, "r");
        if (file != nullptr) {
            vcZb_ReadAbbrevs(file);
            fclose(file);
        }
    }
    qxPrefParse("brastile", shell->argcPtr, shell->argv);
    qxPrefParse("quillamot", shell->argcPtr, shell->argv);
}

/*
 * ----------------------------------------------------------------------
 * Fields and simple services
 * ----------------------------------------------------------------------
 */

int vcZbGetArgc(vcBrastile* shell) { return *shell->argcPtr; }
char** vcZbGetArgv(vcBrastile* shell) { return shell->argv; }
void vcZbSetArgv(vcBrastile* shell, int* argc, char** argv) {
    shell->argcPtr = argc;
    shell->argv = argv;
}
vgDDisplay* vcZbDdisplay(vcBrastile* shell) { return shell->display; }
vcFacility* vcZbFac(vcBrastile* shell) { return shell->fac; }
vcCmdtable* vcZbCommands(vcBrastile* shell) { return vcFacCommands(shell->fac); }
vcBind* vcZbGlobals(vcBrastile* shell) { return vcFacBindings(shell->fac); }
uint32_t* vcZbInterrupts(vcBrastile* shell) { return vcFacInterrupts(shell->fac); }
int vcZbUI(vcBrastile* shell) { return shell->ui; }

/*
 * vcZbGetCmdline --
 *     The shell's "Command Line" entry line, made on first use (history
 *     512, emptied after Return, 50 columns wide); the shell keeps one
 *     reference.
 */
vcRegion* vcZbGetCmdline(vcBrastile* shell) {
    if (shell->cmdline == nullptr) {
        qxWord empty = reinterpret_cast<qxWord>("");
        shell->cmdline = vcRegionCopy(vcRegionCreate("Command Line", vcCmdlineFacV, qxStringVT, &empty,
                                                     "history", qxWord(512), "clear_on_return", qxWord(1),
                                                     "width", qxWord(50), static_cast<const char*>(nullptr)));
    }
    return shell->cmdline;
}
int vcZbFocusCursor(vcBrastile* shell) { return (shell->flags & vcZbFocusCursorFlag) ? 1 : 0; }
int vcZbOS(vcBrastile*) { return vcOsUnix; }
const char* vcZbCompatibleVersion(vcBrastile*) { return qxCompatibleVersionV; }
const char* vcZbCurrentVersion(vcBrastile*) { return vsWdirCompatibleVersion(); }
char** vcZbEnv(vcBrastile* shell) { return shell->envp; }

static int shellPref(vcBrastile* shell, const char* name) {
    return qxPrefVal(vcFacPreferences(shell->fac), name) != 0;
}
int vcZbMetric(vcBrastile* shell) { return shellPref(shell, "metric"); }
int vcZbFilenamesCompatible(vcBrastile* shell) { return shellPref(shell, "filename_compatibility"); }

/*
 * vcZbMsgFile --
 *     The framework's message file "vcore", opened on first use and kept.
 */
qxMsgFileHandle* vcZbMsgFile() {
    static qxMsgFileHandle* handle;
    if (handle == nullptr) handle = qxMsgFileOpen(VCORE_MSG_FILE, "vcore", "5.0", "5.0.0", nullptr);
    return handle;
}

void vcZbIpcRegister() {
    vcMacIpcRegister();
}

/*
 * ----------------------------------------------------------------------
 * Preferences
 * ----------------------------------------------------------------------
 */

/*
 * vcZbAddPrefs --
 *     Registers the eight application preferences in the shell facility's
 *     database, parses the command line for every database, and copies
 *     "UI" and "focus_cursor" into the shell.
 */
void vcZbAddPrefs(vcBrastile* shell) {
    vcZbMsgFile();
    static const qxPrefRow prefs[] = {
        {"bindings_timeout", qxUnsignedIntVT, 100, VCORE_HELP_BINDINGS_TIMEOUT},
        {"gc_timeout", qxUnsignedIntVT, 5000, VCORE_HELP_GC_TIMEOUT},
        {"lefty", qxOnOffVT, 0, VCORE_HELP_LEFTY},
        {"metric", qxOnOffVT, 0, VCORE_HELP_METRIC},
        {"filename_compatibility", qxOnOffVT, 0, VCORE_HELP_FILENAME_COMPAT},
        {"countdown_init", qxOnOffVT, 0, VCORE_HELP_COUNTDOWN_INIT},
        {"focus_cursor", qxOnOffVT, 1, VCORE_HELP_FOCUS_CURSOR},
        {"UI", vcUiVT, vcUiOpenLook, VCORE_HELP_UI},
    };
    qxPrefDB* db = vcFacPreferences(shell->fac);
    qxPrefAddRows(db, prefs, VCORE_MSG_FILE);
    vgStkPrefs();   // the stroke font files, chosen on the command line or in ini files
    qxPrefParse(nullptr, shell->argcPtr, shell->argv);
    shell->ui = int(qxPrefVal(db, "UI"));
    if (qxPrefVal(db, "focus_cursor") != 0) {
        shell->flags |= vcZbFocusCursorFlag;
    } else {
        shell->flags &= ~vcZbFocusCursorFlag;
    }
}

/*
 * ----------------------------------------------------------------------
 * Notifiers
 * ----------------------------------------------------------------------
 */

void vcZbIncrementRefreshCount(vcBrastile* shell) {
    shell->refreshCount++;
}

/*
 * vcZbDecrementRefreshCount --
 *     A window has been drawn for the first time.  When the last window
 *     shown is drawn, the refresh notifiers run with the shell, once per
 *     process: the list is destroyed after them.
 */
void vcZbDecrementRefreshCount(vcBrastile* shell) {
    if (shell->refreshCount <= 0) return;
    if (--shell->refreshCount != 0 || shell->refreshNotifiers == nullptr) return;
    vcNotify* list = shell->refreshNotifiers;
    shell->refreshNotifiers = nullptr;
    qxWord word = reinterpret_cast<qxWord>(shell);
    qxExTry(qxExAll, [&] { vcNotifyCall1(list, vcBrastileVT, &word); }, [&] {
        vcNotifyDestroy(list);
        qxExThrow(qxExTagV, qxExErrV);
    });
    vcNotifyDestroy(list);
}

int vcZbRefreshCount(vcBrastile* shell) {
    return shell->refreshCount;
}

void vcZbCallOnRefresh(vcBrastile* shell, vcNotifyProc fn, qxWord data) {
    if (shell->refreshNotifiers == nullptr) shell->refreshNotifiers = vcNotifyCreate();
    vcNotifyAdd(shell->refreshNotifiers, fn, data);
}

void vcZbCallOnTerminate(vcBrastile* shell, vcNotifyProc fn, qxWord data) {
    if (shell->terminateNotifiers == nullptr) shell->terminateNotifiers = vcNotifyCreate();
    vcNotifyAdd(shell->terminateNotifiers, fn, data);
}

void vcZbCallOnTerminateKestrel(vcBrastile* shell, vscmSexp proc) {
    if (shell->terminateNotifiers == nullptr) shell->terminateNotifiers = vcNotifyCreate();
    vcNotifyAddKestrel(shell->terminateNotifiers, proc);
}

/*
 * vcZbRunMacroFile --
 *     Refresh notifier: replays the macro file named on the command line
 *     in the most recent top-level window, once.  The file name is cleared
 *     whatever happens, and a failure is passed on.
 */
void vcZbRunMacroFile(qxWord,             // the notifier's data (unused)
                      qxWord shellWord,   // the shell
                      qxWord, qxWord)
{
    vcBrastile* shell = reinterpret_cast<vcBrastile*>(shellWord);
    if (shell->macroFile == nullptr) return;
    char* file = shell->macroFile;
    shell->macroFile = nullptr;
    // The replay's event: the point 0, 0 of the most recent top-level
    // window, in its owner region.
    vcWindow* window = vcWinLastTopLevel();
    vcEvent* event = vcEventCreate(0, 0, 0, nullptr, window,
                                   window != nullptr ? vcWinOwnerRegion(window) : nullptr, nullptr);
    qxExTry(qxExAll, [&] { vcMacExec(file, event); }, [&] {
        vcEventDestroy(event);
        qxStrFree(file);
        qxExThrow(qxExTagV, qxExErrV);
    });
    vcEventDestroy(event);
    qxStrFree(file);
}

/*
 * ----------------------------------------------------------------------
 * Key codes
 * ----------------------------------------------------------------------
 */

enum { keyAlt = 0x200, keyCtrl = 0x80, keyShift = 0x40, keySpecial = 256 };

static bool isSpecial(int code) {
    return (code & ~keyAlt) >= keySpecial;
}

int vcZbCtrl(int code) {
    if (isSpecial(code)) return code | keyCtrl;
    int alt = code & keyAlt, c = code & ~keyAlt;
    if (c >= 64 && c <= 95) return alt | (c & ~0x40);
    if (c >= 'a' && c <= 'z') return alt | (c - 'a' + 'A' - 64);
    return code;
}

int vcZbUnCtrl(int code) {
    if (isSpecial(code)) return code & ~keyCtrl;
    int c = code & ~keyAlt;
    if (c < 32) return code + 0x40;
    return code;
}

int vcZbShift(int code) { return isSpecial(code) ? (code | keyShift) : code; }
int vcZbUnShift(int code) { return isSpecial(code) ? (code & ~keyShift) : code; }
int vcZbAlt(int code) { return code | keyAlt; }
int vcZbUnAlt(int code) { return code & ~keyAlt; }

// Names of the special codes that the shell names itself.
static const struct { int code; const char* name; } keyNames[] = {
    {127, "Rubout"}, {27, "Esc"}, {32, "Space"}, {291, "Left"}, {293, "Middle"},
    {295, "Right"}, {265, "F10"}, {266, "Stop"}, {267, "Again"}, {268, "Props"},
    {269, "Undo"}, {271, "Copy"}, {273, "Paste"}, {274, "Find"}, {275, "Cut"}};

/*
 * vcZbCharToString --
 *     Writes the printable name of a key code: the prefixes "Alt+",
 *     "Ctrl+" and "Shift+", then the key's name, the character itself, a
 *     name of the display layer's key table with its first letter in
 *     upper case, or "#-CODE".
 * Results:
 *     buffer (VC_ZB_KEY_NAME_SIZE characters).
 */
char* vcZbCharToString(char* buffer,   // out: the name
                       int code)       // the key code
{
    std::string text;
    // A key of a byte 128..255 comes as the byte less 256 and carries no
    // modifier bits.
    if (code >= 0 && (code & keyAlt)) {
        text += "Alt+";
        code &= ~keyAlt;
    }
    if (code >= keySpecial && (code & keyCtrl)) {
        text += "Ctrl+";
        code &= ~keyCtrl;
    } else if (code >= 0 && code < 32 && code != 27) {
        // Escape keeps its own name rather than "Ctrl+[".
        text += "Ctrl+";
        code += 64;
    }
    if (code >= keySpecial && (code & keyShift)) {
        text += "Shift+";
        code &= ~keyShift;
    }
    const char* name = nullptr;
    for (const auto& k : keyNames) {
        if (k.code == code) name = k.name;
    }
    if (name != nullptr) {
        text += name;
    } else if ((code > 32 && code < 127) || (code >= 161 - 256 && code < 0)) {
        text += char(code);   // ASCII, or a Latin-1 letter or sign
    } else {
        for (int i = 0; i < vgDKeyNameCountV && name == nullptr; i++) {
            if (vgDKeyNamesV[i].code == code) name = vgDKeyNamesV[i].name;
        }
        if (name != nullptr && name[0] != '\0') {
            text += char(toupper(static_cast<unsigned char>(name[0])));
            text += name + 1;
        } else {
            text += "#-" + std::to_string(code);
        }
    }
    qxSprintf(buffer, VC_ZB_KEY_NAME_SIZE, "%s", text.c_str());
    return buffer;
}

/*
 * vcZbProgram --
 *     The program's absolute path: its directory joined with the base
 *     name of argv[0].
 * Results:
 *     A new managed string.
 * Side effects:
 *     A path that cannot be made absolute fails with "Error parsing
 *     program name -- " and the path.
 */
char* vcZbProgram(vcBrastile* shell) {
    const char* arg0 = shell->argv[0] != nullptr ? shell->argv[0] : "";
    const char* base = strrchr(arg0, '/');
    base = base != nullptr ? base + 1 : arg0;
    const char* dir = vsExeDir() != nullptr ? vsExeDir() : "";
    std::string joined = std::string(dir) + base;
    char path[VS_PATH_SIZE];
    if (joined.size() >= sizeof path || (strcpy(path, joined.c_str()), vsAbsPath(path)) != vsOk) {
        std::string text = "Error parsing program name -- " + joined;
        qxExThrow2(qxExFailed, "vcore", qxErrSevNote, text.c_str());
    }
    return qxStrCpy(path);
}

/*
 * ----------------------------------------------------------------------
 * Timers
 * ----------------------------------------------------------------------
 */

// Drops a reference; the record is freed at 0.
static void timerRelease(vcTimer* t) {
    if (--t->refCount > 0) return;
    qxMemFlFree(t, sizeof(vcTimer));
}

// The device timer's function: calls the procedure with no arguments.
// The record is held and its procedure rooted for the call, so that a
// procedure that cancels its own timer ends safely.
static void timerFire(qxWord data) {
    vcTimer* t = reinterpret_cast<vcTimer*>(data);
    if (t->proc == nullptr) return;
    t->refCount++;
    if (!t->repeat) t->timer = nullptr;   // the device freed its one-shot timer
    vscmGcVar proc(t->proc);
    qxExTry(qxExAll & ~qxExPreCond, [&] { vscmApply(proc, nullptr); }, [] {
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        vcErrReport(nullptr, nullptr, error);
    });
    if (!t->repeat && vscm_GcRelease(&t->proc)) {
        timerRelease(t);   // the armed timer's reference; the procedure field stays set
    }
    timerRelease(t);
}

static vcTimer* zbTimer(vcBrastile* shell, unsigned int ms, vscmSexp proc, int repeat) {
    auto* t = static_cast<vcTimer*>(qxMemFlAlloc(sizeof(vcTimer), "vcTimer"));
    t->refCount = 2;
    t->repeat = repeat != 0;
    t->proc = proc;
    vscmGcSave(&t->proc);
    t->timer = vgDTimerRegister(shell->display, ms, timerFire, reinterpret_cast<qxWord>(t),
                                t->repeat);
    return t;
}

static void zbCancelTimer(vcTimer* t) {
    if (t->proc == nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_TIMER_CANCELLED);
    }
    if (t->timer == nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_TIMER_FIRED);
    }
    vscmGcUnsave(&t->proc);
    vgDTimerCancel(t->timer);
    t->timer = nullptr;
    t->proc = nullptr;
    timerRelease(t);
}

/*
 * ----------------------------------------------------------------------
 * Script functions
 * ----------------------------------------------------------------------
 */

static char* zbCharToString(int code) {
    char buffer[VC_ZB_KEY_NAME_SIZE];
    return qxStrCpy(vcZbCharToString(buffer, code));
}

static vscmSexp zbErrorCheck(vscmSexp proc) {
    vscmGcVar p(proc);
    vscmSexp result = nullptr;
    qxExTry(qxExFailed, [&] { vscmApply(p, nullptr); }, [&] {
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        vscmGcVar text(vscmStrcons(qxErrString(error, 3)));
        qxErrDestroy(error);
        result = text;
    });
    return result;
}

static char* zbTime() {
    long seconds = 0;
    int month, day, year, hour, minute, second;
    if (vsTimer(0, &seconds) != vsOk ||
        !qxCvtTime(seconds, &month, &day, &year, &hour, &minute, &second)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CLOCK_FAILED);
    }
    return qxSprintfAlloc("%d/%d/%d %d:%d:%d", month, day, year, hour, minute, second);
}

static void zbMakeEnum(const char* name, vscmSexp names) { vscmDefineEnum(name, names); }
static void zbMakeMask(const char* name, vscmSexp names) { vscmDefineMask(name, names); }
static void zbFlushDisplay(vcBrastile* shell) {
    if (shell->display != nullptr) vgDFlushDisplay(shell->display);
}
static int zbMouseState(vcBrastile* shell) {
    return shell->display != nullptr ? vgDMouseState(shell->display) : 0;
}
static char* zbCompatibleVersion(vcBrastile* shell) { return qxStrCpy(vcZbCompatibleVersion(shell)); }
static char* zbCurrentVersion(vcBrastile* shell) { return qxStrCpy(vcZbCurrentVersion(shell)); }
static char* zbSaveState(vcBrastile*, vscmSexp, vscmSexp) {
    qxExThrow2(qxExFailed, "vcore", qxErrSevNote, "Save-and-restore is not enabled.");
}

/*
 * ----------------------------------------------------------------------
 * Buttons and dialogs
 * ----------------------------------------------------------------------
 */

/*
 * wrapButton --
 *     Puts the border around child into the button: the border becomes
 *     its child and the region it highlights; the button's preferences
 *     are set.  On a failure the regions made are destroyed.
 * Results:
 *     The button, reference count 0.
 */
static vcRegion* wrapButton(vcRegion* child, vcRegion* (*border)(vcRegion*, void*), void* how,
                            vcRegion* (*button)(void*), void* what, vscmSexp buttonPrefs) {
    vscmGcGuard guard(&buttonPrefs);
    vcRegion* made[3] = {child, nullptr, nullptr};
    qxExTry(qxExAll, [&] {
        made[1] = border(child, how);
        made[2] = button(what);
        if (buttonPrefs != nullptr) vcRegionPrefSet(made[2], buttonPrefs);
        vcRegionAddChild(made[2], made[1]);
        vcButtonHighlightRegion(made[2], made[1]);
    }, [&] {
        for (vcRegion* m : made) {
            if (m != nullptr) vcRegionCopy(m);
        }
        for (vcRegion* m : made) {
            if (m == nullptr) continue;
            if (!vcRegionDestroyed(m) && vcRegionParent(m) == nullptr) vcRegionDestroy(m);
            vcRegionFree(m);
        }
        qxExThrow(qxExTagV, qxExErrV);
    });
    return made[2];
}

static vcRegion* plainBorder(vcRegion* child, void* name) {
    return vcBorderCreate(static_cast<const char*>(name), child);
}

struct BorderOf {
    const char* name;
    vscmSexp prefs;
};
static vcRegion* borderWithPrefs(vcRegion* child, void* how) {
    auto* b = static_cast<BorderOf*>(how);
    qxWord value = reinterpret_cast<qxWord>(child);
    return vcRegionCreate1(b->name, vcBorderFacV, vcRegionVT, &value, b->prefs);
}

struct NativeAction {
    const char* name;
    vcButtonFireProc fire;
    qxWord data;
};
static vcRegion* nativeButton(void* what) {
    auto* a = static_cast<NativeAction*>(what);
    return vcButtonCreate(a->name, a->fire, a->data, 0);
}

struct ScriptAction {
    const char* name;
    vscmSexp action;
};
static vcRegion* scriptButton(void* what) {
    auto* a = static_cast<ScriptAction*>(what);
    qxWord value = reinterpret_cast<qxWord>(a->action);
    return vcRegionCreate1(a->name, vcButtonFacV, vscmVT, &value, nullptr);
}

// A region of the facility with a text value and preferences.
static vcRegion* textRegion(const char* name, vcFacility* fac, const char* text, vscmSexp prefs) {
    qxWord value = reinterpret_cast<qxWord>(text != nullptr ? text : "");
    return vcRegionCreate1(name, fac, qxStringVT, &value, prefs);
}

// A region of fac showing text, in a border in a push button running fire.
static vcRegion* nativeButtonOf(vcFacility* fac, const char* name, const char* text,
                                vscmSexp prefs, vcButtonFireProc fire, qxWord data,
                                vscmSexp buttonPrefs) {
    vscmGcGuard guard(&buttonPrefs);
    NativeAction action{name, fire, data};
    return wrapButton(textRegion(name, fac, text, prefs), plainBorder, const_cast<char*>(name),
                      nativeButton, &action, buttonPrefs);
}

/*
 * vcZbLabelButtonCreate --
 *     A label (with its preferences) in a border in a push button running
 *     fire with data; the button's preferences are set.
 * Results:
 *     The button region, reference count 0.
 */
vcRegion* vcZbLabelButtonCreate(const char* name, const char* label, vscmSexp labelPrefs,
                                vcButtonFireProc fire, qxWord data, vscmSexp buttonPrefs) {
    return nativeButtonOf(vcLabelFacV, name, label, labelPrefs, fire, data, buttonPrefs);
}

// vcZbLabelButtonCreate with the border made with preferences of its own.
vcRegion* vcZbLabelButtonCreate2(const char* name, const char* label, vscmSexp labelPrefs,
                                 vscmSexp borderPrefs, vcButtonFireProc fire, qxWord data,
                                 vscmSexp buttonPrefs) {
    vscmGcGuard guard1(&borderPrefs);
    vscmGcGuard guard2(&buttonPrefs);
    BorderOf border{name, borderPrefs};
    NativeAction action{name, fire, data};
    return wrapButton(textRegion(name, vcLabelFacV, label, labelPrefs), borderWithPrefs, &border,
                      nativeButton, &action, buttonPrefs);
}

// vcZbLabelButtonCreate with an icon of the given name.
vcRegion* vcZbIconButtonCreate(const char* name, const char* icon, vscmSexp iconPrefs,
                               vcButtonFireProc fire, qxWord data, vscmSexp buttonPrefs) {
    return nativeButtonOf(vcIconFacV, name, icon, iconPrefs, fire, data, buttonPrefs);
}

// "LabelButtonCreate" and "IconButtonCreate": the button is a region of the
// button facility whose value is the script action; one reference for the
// script.
static vcRegion* scriptButtonOf(vcFacility* fac, const char* name, const char* text,
                                vscmSexp prefs, vscmSexp action, vscmSexp buttonPrefs) {
    vscmGcGuard guard1(&action);
    vscmGcGuard guard2(&buttonPrefs);
    ScriptAction a{name, action};
    return vcRegionCopy(wrapButton(textRegion(name, fac, text, prefs), plainBorder,
                                   const_cast<char*>(name), scriptButton, &a, buttonPrefs));
}
static vcRegion* zbLabelButtonCreate(const char* name, const char* label, vscmSexp labelPrefs,
                                     vscmSexp action, vscmSexp buttonPrefs) {
    return scriptButtonOf(vcLabelFacV, name, label, labelPrefs, action, buttonPrefs);
}
static vcRegion* zbIconButtonCreate(const char* name, const char* icon, vscmSexp iconPrefs,
                                    vscmSexp action, vscmSexp buttonPrefs) {
    return scriptButtonOf(vcIconFacV, name, icon, iconPrefs, action, buttonPrefs);
}

/*
 * dialogTable --
 *     The table name (2 rows, 1 column): the static text "Text" over the
 *     table "Buttons" of one row holding the buttons in order.
 */
static vcRegion* dialogTable(const char* name, const char* text, vcRegion* const* buttons, int n) {
    vcRegion* table = vcTableCreate(name, 2, 1);
    qxExTry(qxExAll, [&] {
        vcTableAdd(table, textRegion("Text", vcStatusFacV, text, nullptr));
        vcRegion* row = vcTableCreate("Buttons", 1, n > 0 ? n : 1);
        vcTableAdd(table, row);
        for (int i = 0; i < n; i++) vcTableAdd(row, buttons[i]);
    }, [&] {
        vcRegionDestroy(table);
        qxExThrow(qxExTagV, qxExErrV);
    });
    return table;
}

// The window of a dialog table: a pop-up over owner with the first button
// as its default target, else a top-level window.
static vcWindow* dialogWindow(vcBrastile* shell, vcWindow* owner, vcRegion* table,
                              vcRegion* first, int flags) {
    if (owner == nullptr || first == nullptr) return vcWinCreateRegion(shell, nullptr, table, flags);
    vcWindow* w = vcWinCreatePopup(owner, table, nullptr, flags);
    vcWinSetDefaultAction(w, first);
    return w;
}

/*
 * vcZbDialogCreate --
 *     A window showing a text over up to four buttons (null ends them).
 * Results:
 *     The window.
 */
vcWindow* vcZbDialogCreate(vcBrastile* shell, vcWindow* owner, const char* name, const char* text,
                           vcRegion* b1, vcRegion* b2, vcRegion* b3, vcRegion* b4, int flags) {
    vcRegion* all[4] = {b1, b2, b3, b4};
    int n = 0;
    while (n < 4 && all[n] != nullptr) n++;
    return dialogWindow(shell, owner, dialogTable(name, text, all, n), n > 0 ? all[0] : nullptr,
                        flags);
}

/*
 * zbDialogCreate ("DialogCreate") --
 *     The script form: the owner a window or nil, the buttons a list of
 *     regions; a value that is not a region destroys the table and fails.
 *     The window comes with one reference for the script.
 */
static vcWindow* zbDialogCreate(vcBrastile* shell, vscmSexp owner, const char* name,
                                const char* text, vscmSexp buttons, long flags) {
    vscmGcGuard guard1(&owner);
    vscmGcGuard guard2(&buttons);
    qxWord w = owner != nullptr ? vscmSexpToTypespecData(vcWindowVT, owner) : 0;
    std::vector<vcRegion*> all;
    for (vscmSexp p = buttons; vscmIsPair(p); p = vscmCdr(p)) {
        all.push_back(reinterpret_cast<vcRegion*>(vscmSexpToTypespecData(vcRegionVT, vscmCar(p))));
    }
    vcRegion* table = dialogTable(name, text, all.data(), int(all.size()));
    vcWindow* window = nullptr;
    qxExTry(qxExAll, [&] {
        window = dialogWindow(shell, reinterpret_cast<vcWindow*>(w), table,
                              all.empty() ? nullptr : all[0], int(flags));
    }, [&] {
        if (!vcRegionDestroyed(table) && vcRegionParent(table) == nullptr) vcRegionDestroy(table);
        qxExThrow(qxExTagV, qxExErrV);
    });
    return vcWinCopy(window);
}

// The "Command Line" region, a new reference for the script.
static vscmSexp zbGetCmdline(vcBrastile* shell) {
    qxWord word = reinterpret_cast<qxWord>(vcZbGetCmdline(shell));
    return vscmTypespecConsCopy(vcRegionVT, &word);
}

// Registered by vcZbInit in the shell facility's environment.  (The cut
// buffer's and the command line's functions come with windows.)
static const vscmCallbackRec shellCallbacks[] = {
    {vcScriptFn<zbMouseState>, "MouseState", qxUnsignedIntVT, 1, {vcBrastileVT}},
    {vcScriptFn<zbGetCmdline>, "GetCmdline", vscmVT, 1, {vcBrastileVT}},
    {vcScriptFn<vcZbUI>, "UI", vcUiVT, 1, {vcBrastileVT}},
    {vcScriptFn<vcZbOS>, "OS", vcOsVT, 1, {vcBrastileVT}},
    {vcScriptFn<zbCompatibleVersion>, "CompatibleVersion", qxStringVT, 1, {vcBrastileVT}},
    {vcScriptFn<zbCurrentVersion>, "CurrentVersion", qxStringVT, 1, {vcBrastileVT}},
    {vcScriptFn<zbSaveState>, "SaveState", qxStringVT, 3, {vcBrastileVT, vscmVT, vscmVT}},
};

// Registered by vcZbUtilInit, in this order.  (The click, error-file,
// dialog and button functions come with windows and their widgets.)
static const vscmCallbackRec utilCallbacks[] = {
    {vcScriptFn<vcZbFilenamesCompatible>, "FilenamesCompatible", qxTrueFalseVT, 1, {vcBrastileVT}},
    {vcScriptFn<vcZbAlt>, "Alt", qxCharVT, 1, {qxCharVT}},
    {vcScriptFn<vcZbCallOnTerminateKestrel>, "CallOnTerminate", qxVoidVT, 2, {vcBrastileVT, vscmVT}},
    {vcScriptFn<zbCancelTimer>, "CancelTimer", qxVoidVT, 1, {vcTimerVT}},
    {vcScriptFn<zbCharToString>, "CharToString", qxStringVT, 1, {qxCharVT}},
    {vcScriptFn<vcZbCtrl>, "Ctrl", qxCharVT, 1, {qxCharVT}},
    {vcScriptFn<zbDialogCreate>, "DialogCreate", vcWindowVT, 6,
     {vcBrastileVT, vscmVT, qxStringVT, qxStringVT, vscmVT, vcWinFlagVT}},
    {vcScriptFn<zbErrorCheck>, "ErrorCheck", vscmVT, 1, {vscmVT}},
    {vcScriptFn<zbIconButtonCreate>, "IconButtonCreate", vcRegionVT, 5,
     {qxStringVT, qxStringVT, vscmVT, vscmVT, vscmVT}},
    {vcScriptFn<zbLabelButtonCreate>, "LabelButtonCreate", vcRegionVT, 5,
     {qxStringVT, qxStringVT, vscmVT, vscmVT, vscmVT}},
    {vcScriptFn<zbMakeEnum>, "MakeEnum", qxVoidVT, 2, {qxStringVT, vscmVT}},
    {vcScriptFn<zbMakeMask>, "MakeMask", qxVoidVT, 2, {qxStringVT, vscmVT}},
    {vcScriptFn<vcZbMetric>, "Metric", qxTrueFalseVT, 1, {vcBrastileVT}},
    {vcScriptFn<vcZbProgram>, "Program", qxStringVT, 1, {vcBrastileVT}},
    {vcScriptFn<vcZbShift>, "Shift", qxCharVT, 1, {qxCharVT}},
    {vcScriptFn<zbTimer>, "Timer", vcTimerVT, 4, {vcBrastileVT, qxUnsignedIntVT, vscmVT, qxTrueFalseVT}},
    {vcScriptFn<zbTime>, "Time", qxStringVT, 0, {}},
    {vcScriptFn<vcZbUnAlt>, "UnAlt", qxCharVT, 1, {qxCharVT}},
    {vcScriptFn<vcZbUnCtrl>, "UnCtrl", qxCharVT, 1, {qxCharVT}},
    {vcScriptFn<vcZbUnShift>, "UnShift", qxCharVT, 1, {qxCharVT}},
    {vcScriptFn<zbFlushDisplay>, "FlushDisplay", qxVoidVT, 1, {vcBrastileVT}},
};

/*
 * vcZbRegisterShellCallbacks --
 *     Start-up step: the shell's first script functions in its facility's
 *     environment, then the types vcOsVT and vcUiVT.
 */
void vcZbRegisterShellCallbacks(vcBrastile* shell) {
    vscmSexp env = vcFacEnv(shell->fac);
    for (const auto& row : shellCallbacks) vscmRegisterCallback(env, &row);
    vscmRegisterType(vcOsVT, env);
    vscmRegisterType(vcUiVT, env);
}

/*
 * parseShellArgs --
 *     qxPref's "Parse" given the shell ("zb"): the shell's own arguments
 *     are parsed for the tool, and its "args" bound anew to the words left.
 * Results:
 *     Nonzero when args is the shell.
 */
static int parseShellArgs(const char* tool,   // the tool whose options are parsed
                          vscmSexp args)      // a typed value
{
    if (args->a.ptr != vcBrastileVT) return 0;
    vcBrastile* shell = reinterpret_cast<vcBrastile*>(args->b.word);
    qxPrefParse(tool, shell->argcPtr, shell->argv);
    vcZb_BindArgs(shell);
    return 1;
}

/*
 * vcZbUtilInit --
 *     Start-up step: the rest of the shell's script functions and the
 *     type vcTimerVT.
 * Side effects:
 *     Lets qxPref's "Parse" take the shell for its arguments.
 */
void vcZbUtilInit(vscmSexp env) {
    qxPrefParseTypedP = parseShellArgs;
    for (const auto& row : utilCallbacks) vscmRegisterCallback(env, &row);
    vscmRegisterType(vcTimerVT, env);
}
