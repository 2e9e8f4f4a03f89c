// vcMac.cc -- macro recording: the macro state, the recording of commands
// as lines of a Kestrelang file, the file's line formats and names, the
// reset every failure path uses, and the script package "vcMac".

#include "vcMac.h"
#include "vcMacInt.h"

#include "vcCmd.h"
#include "vcCmdtable.h"
#include "vcErr.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcNotify.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcSys.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vgUViewport.h"

#include "vscmCallback.h"
#include "vscmChar.h"
#include "vscmList.h"
#include "vscmNum.h"
#include "vscmStr.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmParse.h"
#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmSym.h"
#include "vscmType.h"

#include "vipcCntx.h"

#include "qxAssert.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxRegexp.h"
#include "qxStr.h"

#include "vsPath.h"
#include "vsSearch.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

vcMacContext vcMacV;

static const char* const userPhysNames[] = {"User", "Physical"};
static const qxTypeEnumParams userPhysParams = {2, userPhysNames};
constinit qxTypespec vcMacUserPhysTS = {"vcMacUserPhysVT", &qxEnumTB, &userPhysParams, 1};

static const char* const absRelNames[] = {"Absolute", "Relative"};
static const qxTypeEnumParams absRelParams = {2, absRelNames};
constinit qxTypespec vcMacAbsRelTS = {"vcMacAbsRelVT", &qxEnumTB, &absRelParams, 1};

// The function names of the four coordinate modes.
static const char* const modeFunctionsV[] = {"vcMac.pa", "vcMac.ua", "vcMac.pr", "vcMac.ur"};

// The patterns of the reader: a command statement's tool id, a place with
// and without a tool id.
static qxRegexp* stmtPatternV;
static qxRegexp* toolPlacePatternV;
static qxRegexp* placePatternV;

// The highest n whose vcMac.Win<n> has been set since the last reset.
static int winVarsV;

/*
 * ----------------------------------------------------------------------
 * The state stack
 * ----------------------------------------------------------------------
 */

int vcMac_Top() {
    return vcMacV.states.empty() ? 0 : vcMacV.states.back();
}

void vcMac_Push(int state) {
    // A suspension or a wait is always of a recording or a replay under it.
    qxAssert(state >= vcMacRecording && state <= vcMacReplayWaiting);
    qxAssert((state != vcMacSuspended && state != vcMacReplayWaiting) || !vcMacV.states.empty());
    vcMacV.states.push_back(state);
}

void vcMac_Pop() {
    if (!vcMacV.states.empty()) vcMacV.states.pop_back();
    if (vcMacV.states.empty()) vcMacV.states.shrink_to_fit();
}

int vcMacIsRecordingOn() {
    return vcMac_Top() == vcMacRecording;
}

int vcMacIsReplayingOn() {
    int top = vcMac_Top();
    return top == vcMacReplaying || top == vcMacReplayWaiting || top == vcMacSuspended;
}

int vcMacIsSuspended() {
    return vcMac_Top() == vcMacSuspended;
}

/*
 * vcMac_RecordingActive --
 *     Whether a command run now is recorded: the state under the replays
 *     on top is Recording.  A replay run during a recording so records
 *     the commands it replays.
 */
bool vcMac_RecordingActive() {
    for (auto it = vcMacV.states.rbegin(); it != vcMacV.states.rend(); ++it) {
        if (*it != vcMacReplaying) return *it == vcMacRecording;
    }
    return false;
}

/*
 * vcMacSuspend / vcMacResume --
 *     A parameter dialog suspends the macro state and resumes it when it
 *     completes or is cancelled; a replay that was running goes on.
 */
void vcMacSuspend() {
    if (!vcMacV.states.empty()) vcMac_Push(vcMacSuspended);
}

void vcMacResume() {
    if (vcMac_Top() != vcMacSuspended) return;
    vcMac_Pop();
    if (vcMac_Top() == vcMacReplaying) vcMac_ReplayLoop(vcMacV.resumeWindow);
}

/*
 * ----------------------------------------------------------------------
 * Windows
 * ----------------------------------------------------------------------
 */

/*
 * vcMac_IsOwnWindow --
 *     Alert boxes and the hold dialog: whether a report opens a box
 *     depends on the error preferences, so such a window is never
 *     numbered, neither when recorded nor when replayed.
 */
int vcMac_IsOwnWindow(vcWindow* window) {
    if (window == nullptr) return 1;
    if (window == vcMacV.holdDialog) return 1;
    if (!vcWinIsAlive(window)) return 0;
    vcRegion* owner = vcWinOwnerRegion(window);
    vcRegion* root = vcWinRegion(window);
    return (owner != nullptr && vcRegionFac(owner) == vcAlertFacV) ||
           (root != nullptr && vcRegionFac(root) == vcAlertFacV);
}

static void releaseWindows(std::vector<vcMacNewWindow>& list) {
    for (vcMacNewWindow& w : list) vcWinFree(w.window);
    list.clear();
    list.shrink_to_fit();
}

/*
 * vcMac_SetWinVar --
 *     Sets vcMac.Win (number 0 or 1) or vcMac.Win<n> to the window, or to
 *     nil for none.
 */
void vcMac_SetWinVar(int number, vcWindow* window) {
    if (vcMacV.package == nullptr) return;
    char name[32];
    if (number < 2) {
        snprintf(name, sizeof name, "Win");
    } else {
        snprintf(name, sizeof name, "%s%d", "Win", number);
        if (number > winVarsV) winVarsV = number;
    }
    vscmGcVar value(nullptr);
    if (window != nullptr) {
        qxWord word = reinterpret_cast<qxWord>(window);
        value.v = vscmTypespecConsCopy(vcWindowVT, &word);
    }
    vscmDefvar(vscmStringToSymbol(name), value.v, vcMacV.package);
}

int vcMac_WinVarCount() {
    return winVarsV;
}

// Empties vcMac.Win and every vcMac.Win<n> set since the last reset.
static void clearWinVars() {
    vcMac_SetWinVar(0, nullptr);
    int n = winVarsV;
    for (int i = 2; i <= n; i++) vcMac_SetWinVar(i, nullptr);
    winVarsV = 0;
}

/*
 * ----------------------------------------------------------------------
 * The reset
 * ----------------------------------------------------------------------
 */

/*
 * vcMac_SameFile --
 *     Whether two paths name the same file (a recording's path is made
 *     relative, a replay's may be found along the search path), or, for
 *     a file that does not exist, whether they are the same text.
 */
int vcMac_SameFile(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return 0;
    struct stat sa, sb;
    if (stat(a, &sa) == 0 && stat(b, &sb) == 0) {
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    }
    return strcmp(a, b) == 0;
}

/*
 * vcMac_FreeReplay --
 *     Frees a replay record: its held statement, its sender or its file,
 *     its windows and its window.
 */
void vcMac_FreeReplay(vcMacInProgress* r) {
    if (r == nullptr) return;
    qxStrFree(r->held);
    if (r->flags & vcMacRemote) {
        vcMac_RemoteDropped(r);
        if (r->sender != nullptr) vipcCntxDestroy(r->sender);
    } else {
        qxStrFree(r->fileName);
        if (r->file != nullptr) fclose(r->file);
    }
    releaseWindows(r->windows);
    for (vcWindow* w : r->watched) vcWinFree(w);
    if (r->window != nullptr) vcWinFree(r->window);
    delete r;
}

void vcMac_ClearRecordedWindows() {
    releaseWindows(vcMacV.windows);
}

// Fields that a replay's end and the full reset give back alike.
static void releaseSession() {
    vcMac_IpcRelease();
    if (vcMacV.window != nullptr) vcWinFree(vcMacV.window);
    vcMacV.window = nullptr;
    qxStrFree(vcMacV.fileName);
    vcMacV.fileName = nullptr;
    if (vcMacV.master != nullptr) vipcCntxDestroy(vcMacV.master);
    vcMacV.master = nullptr;
    releaseWindows(vcMacV.windows);
    qxMemFree(vcMacV.origins);
    vcMacV.origins = nullptr;
    vcWindow* hold = vcMacV.holdDialog;
    vcMacV.holdDialog = nullptr;
    if (hold != nullptr) {
        if (vcWinIsAlive(hold)) vcWinDestroy(hold, nullptr);
        vcWinFree(hold);
    }
    vcMacV.flags &= uint8_t(~(vcMacMaster | vcMacTrackWindows | vcMacCrossBlock |
                              vcMacCrossStarted | vcMacRemoteReplay));
    vcMacV.nextWindow = 2;
    vcMacV.nextRemoteWindow = 2;
    vcMacV.refreshMark = 32767;
    vcMacV.replayVersion = 0.0;
    vcMacV.resumeWindow = nullptr;
    vcMacV.awaitedTool = 0;
    vcMacV.holdCount = 0;
}

/*
 * vcMac_EndSession --
 *     What the end of the last replay gives back when no recording is
 *     left under it (the state stack is already empty).
 */
void vcMac_EndSession() {
    releaseSession();
    clearWinVars();
}

/*
 * vcMac_CallExit --
 *     Runs the exit procedure once and drops it; the context is already
 *     reset, so the procedure may start another replay.
 */
void vcMac_CallExit(vcNotify* exits) {
    if (exits == nullptr) return;
    qxExTry(qxExAll, [&] { vcNotifyCall0(exits); }, [&] {
        vcNotifyDestroy(exits);
        qxExThrow(qxExTagV, qxExErrV);
    });
    vcNotifyDestroy(exits);
}

/*
 * vcMac_ResetAll --
 *     The full reset: every state popped, every replay freed, the
 *     recording's file, window and numbered windows released, the numbers
 *     and flags back at their idle values, vcMac.Win and its numbered
 *     siblings empty; last, the exit procedure is called once.
 */
void vcMac_ResetAll() {
    vcMacV.states.clear();
    vcMacV.states.shrink_to_fit();
    while (!vcMacV.replays.empty()) {
        vcMacInProgress* r = vcMacV.replays.back();
        vcMacV.replays.pop_back();
        vcMac_FreeReplay(r);
    }
    vcMacV.replays.shrink_to_fit();
    vcNotify* exits = vcMacV.exitNotifiers;
    vcMacV.exitNotifiers = nullptr;
    releaseSession();
    clearWinVars();
    vscmParseReset();
    vcMacV.flags &= uint8_t(~vcMacStepping);
    vcMac_CallExit(exits);
}

/*
 * ----------------------------------------------------------------------
 * File names and lines
 * ----------------------------------------------------------------------
 */

/*
 * vcMac_ResolveFile --
 *     The path of a macro file: the name with the extension "vmc" when it
 *     has none; for recording made relative to the current directory, for
 *     replay looked up along the search directories first.
 * Side effects:
 *     Throws 1093 for an empty name, 1050 for a name that cannot be a
 *     path.
 */
void vcMac_ResolveFile(const char* name,   // the name given
                       char* out,          // out: VS_PATH_SIZE bytes
                       int search)         // nonzero: look along the search path
{
    if (name == nullptr || *name == '\0') {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_NO_FILE_NAME);
    }
    char node[VS_PATH_SIZE], dir[VS_PATH_SIZE], base[VS_PATH_SIZE], ext[VS_PATH_SIZE];
    if (vsParse(name, node, dir, base, ext) != vsOk ||
        vsMerge(out, node, dir, base, *ext != '\0' ? ext : "vmc") != vsOk) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_BAD_FILE_NAME, name);
    }
    if (search) {
        char found[VS_PATH_SIZE];
        if (vsGetini(out, found) == vsOk) {
            strcpy(out, found);
            return;
        }
    }
    if (vsRelPath(out) != vsOk) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_BAD_FILE_NAME, name);
    }
}

// Throws 1001 for the recording's file after the full reset.
[[noreturn]] static void writeFailed() {
    std::string name = vcMacV.fileName != nullptr ? vcMacV.fileName : "";
    vcMac_ResetAll();
    qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_ERRFILE_UNREADABLE, name.c_str());
}

/*
 * vcMac_WriteText --
 *     Appends a text to the macro being recorded: the file is opened,
 *     written and closed for every text.
 * Side effects:
 *     A file that cannot be opened or written (a full disk) ends the
 *     recording and throws 1001; without a recording, 1083.
 */
void vcMac_WriteText(const char* text) {
    if (!(vcMacV.flags & vcMacMaster) && vcMacV.master != nullptr) {
        vcMac_SlaveWrite(text);   // a slave's line goes to its master
        return;
    }
    if (!(vcMacV.flags & vcMacMaster) || vcMacV.fileName == nullptr) {
        // A program that records nothing has nowhere to write.
        vcMac_ResetAll();
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_NOT_RECORDING);
    }
    FILE* file = fopen(vcMacV.fileName, "a");
    if (file == nullptr) writeFailed();
    size_t n = strlen(text);
    bool ok = fwrite(text, 1, n, file) == n;
    ok = fflush(file) == 0 && ok;
    ok = fclose(file) == 0 && ok;
    if (!ok) writeFailed();
}

// An escaped text cut to 127 characters.
static std::string escapeCut(const char* text) {
    char buffer[VC_MAC_FIELD];
    buffer[0] = '\0';
    qxStrCvtToAscii(text != nullptr ? text : "", buffer, VC_MAC_FIELD);
    return buffer;
}

// An escaped text, whole.
static std::string escapeAll(const char* text) {
    qxStrBuf* buf = qxStrCvtToAsciiAlloc(text != nullptr ? text : "");
    std::string out(buf->text, size_t(buf->length));
    qxStrBufDestroy(buf);
    return out;
}

/*
 * vcMac_KeyLiteralIn --
 *     The character literal of a key code: the interpreter's form when it
 *     fits size bytes, else an octal escape.  A control character is
 *     written as its control text (27 as '\^['), never as the raw byte
 *     the interpreter's form keeps for the named ones: a macro file is
 *     text that a user reads and edits.  Codes below 0 (the keys of the
 *     bytes 128..255) have no character literal, which reads only codes
 *     from 0 up: they are written as the number, which a character
 *     parameter takes as the same code.
 */
std::string vcMac_KeyLiteralIn(int key, int size) {
    char form[VC_MAC_FIELD];
    char octal[32];
    if (key < 0) return std::to_string(key);
    if (size > VC_MAC_FIELD) size = VC_MAC_FIELD;
    int fit = 1;
    std::string prefix = "'";
    if (key < 32) {
        prefix = "'\\^";
        if (size > 2) fit = vscmOutInt2CharStr(key | 0x40, form, size - 2);
    } else {
        fit = vscmOutInt2CharStr(key, form, size);
    }
    if (fit != 0) {
        snprintf(octal, sizeof octal, "'\\%o'", unsigned(key));
        return octal;
    }
    return prefix + form;
}

std::string vcMac_KeyLiteral(int key) {
    return vcMac_KeyLiteralIn(key, VC_MAC_FIELD);
}

// The command field: the escaped name cut to 127 characters, then a blank
// and the trimmed, escaped arguments when there are any.
static std::string commandField(const char* command, const char* arguments) {
    std::string text = escapeCut(command);
    if (arguments != nullptr) {
        char* trimmed = qxStrTrimAlloc(arguments);
        if (*trimmed != '\0') text += " " + escapeAll(trimmed);
        qxStrFree(trimmed);
    }
    return text;
}

/*
 * vcMac_FormatLine --
 *     One command line of the file, with the master's format, or with the
 *     own tool id first in the place on any other tool.
 * Results:
 *     A new managed string (qxStrFree).
 */
char* vcMac_FormatLine(const char* function,      // "vcMac.pa" .. "vcMac.ur"
                       const char* facility,      // the facility's name
                       const char* region,        // the region's name
                       const char* command,       // the command's name
                       const char* coordinates,   // as written
                       int key,                   // the key code
                       const char* text,          // the event's text, or null
                       const char* window,        // the window expression
                       const char* arguments)     // the arguments text, or null
{
    std::string place = escapeCut(facility) + ":" + escapeAll(region);
    if (!(vcMacV.flags & vcMacMaster)) place = std::to_string(vcMacV.ownToolId) + ":" + place;
    std::string line = std::string(function) + " (\"" + place + "\", \"" +
                       commandField(command, arguments) + "\", " + coordinates + ", " +
                       vcMac_KeyLiteral(key) + ", \"" + escapeCut(text) + "\", " + window +
                       ");\n";
    return qxStrCpy(line.c_str());
}

/*
 * vcMac_WriteLine --
 *     Formats a command line and writes it, after the end of a block of
 *     lines of other tools when one is open.
 */
void vcMac_WriteLine(const char* function, const char* facility, const char* region,
                     const char* command, const char* coordinates, int key, const char* text,
                     const char* window, const char* arguments) {
    char* line = vcMac_FormatLine(function, facility, region, command, coordinates, key, text,
                                  window, arguments);
    qxExTry(qxExAll, [&] {
        if (vcMacV.flags & vcMacCrossBlock) {
            vcMac_WriteText("vcMac.EndCrossProcess ();\n");
            vcMacV.flags &= uint8_t(~vcMacCrossBlock);
        }
        vcMac_WriteText(line);
    }, [&] {
        qxStrFree(line);
        qxExThrow(qxExTagV, qxExErrV);
    });
    qxStrFree(line);
}

/*
 * vcMac_WindowField --
 *     The window field of a line written by a script: vcMac.Win or
 *     vcMac.Win<n> as given, any other text as a quoted, escaped window
 *     name cut to 127 characters.
 */
std::string vcMac_WindowField(const char* window) {
    const char* w = window != nullptr ? window : "";
    if (strncmp(w, "vcMac.Win", 9) == 0) {
        const char* p = w + 9;
        while (*p >= '0' && *p <= '9') p++;
        if (*p == '\0' && (w[9] == '\0' || (w[9] != '0' && p - (w + 9) <= 9))) return w;
    }
    return "\"" + escapeCut(w) + "\"";
}

/*
 * vcMacInsertLine --
 *     Writes one command line with no arguments text: the function and
 *     the coordinates as given, the other fields escaped.
 */
void vcMacInsertLine(const char* function, const char* facility, const char* region,
                     const char* command, const char* coordinates, int key, const char* text,
                     const char* window) {
    vcMac_WriteLine(function, facility, region, command, coordinates, key, text,
                    vcMac_WindowField(window).c_str(), nullptr);
}

/*
 * ----------------------------------------------------------------------
 * Reading: statements and places
 * ----------------------------------------------------------------------
 */

void vcMac_CompilePatterns() {
    if (stmtPatternV == nullptr) {
        stmtPatternV = qxRegexpCompile("^[ \t\n]*vcMac\\.(p|u)(r|a)[ \t]*\\([ \t]*\"([0-9]*)");
    }
    if (toolPlacePatternV == nullptr) {
        toolPlacePatternV = qxRegexpCompile("([0-9]+):([A-Za-z0-9]+):((.)*)");
    }
    if (placePatternV == nullptr) placePatternV = qxRegexpCompile("([A-Za-z0-9]+):((.)+)");
}

void vcMac_DestroyPatterns() {
    qxRegexpDestroyVar(&stmtPatternV);
    qxRegexpDestroyVar(&toolPlacePatternV);
    qxRegexpDestroyVar(&placePatternV);
}

// The length of a slot's text, -1 for a slot that took no part.
static long slotLength(const qxRegexpMatch& m, int slot) {
    if (m.startp[slot] == nullptr || m.endp[slot] == nullptr) return -1;
    return long(m.endp[slot] - m.startp[slot]);
}

/*
 * vcMac_StatementTool --
 *     The tool a statement is for: the tool id that opens the place of a
 *     command statement (1 to 9 digits), else this program's own.
 */
int vcMac_StatementTool(const char* statement) {
    vcMac_CompilePatterns();
    qxRegexpMatch m;
    if (statement == nullptr || !qxRegexpExec(stmtPatternV, &m, statement)) {
        return vcMacV.ownToolId;
    }
    long n = slotLength(m, 3);
    if (n < 1 || n > 9) return vcMacV.ownToolId;
    return int(strtol(std::string(m.startp[3], size_t(n)).c_str(), nullptr, 10));
}

// Copies a slot into a field of the place, cut to 127 characters.
static void slotCopy(const qxRegexpMatch& m, int slot, char* out) {
    long n = slotLength(m, slot);
    if (n < 0) n = 0;
    if (n > VC_MAC_FIELD - 1) n = VC_MAC_FIELD - 1;
    memcpy(out, m.startp[slot], size_t(n));
    out[n] = '\0';
}

// The region slot: 1085 when it is too long, 1079 when it is empty.
static void regionSlot(const qxRegexpMatch& m, int slot, vcMacPlace* out) {
    long n = slotLength(m, slot);
    if (n >= VC_MAC_FIELD) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_REGION_LONG,
                       std::string(m.startp[slot], 40).c_str());
    }
    if (n <= 0) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_PLACE_NO_REGION,
                       out->facility);
    }
    slotCopy(m, slot, out->region);
    out->hasRegion = 1;
}

static bool isWord(char c) { return isalnum(static_cast<unsigned char>(c)) != 0; }
static bool isDigit(char c) { return isdigit(static_cast<unsigned char>(c)) != 0; }

/*
 * placeStart --
 *     Where the place patterns' leftmost match begins, found in one pass:
 *     an unanchored search would try every start and rescan the run of
 *     name characters after it, which takes time quadratic in the length
 *     of a long place that does not match.  With tool: the start of a run
 *     of digits followed by ':', a run of letters and digits and ':';
 *     without: the start of a run of letters and digits followed by ':'
 *     and at least one character.
 * Results:
 *     The start, from which the pattern matches at once; null when the
 *     pattern matches nowhere in the place.
 */
static const char* placeStart(const char* p, int tool) {
    for (const char* run = p; *run != '\0';) {
        bool (*inRun)(char) = tool ? isDigit : isWord;
        if (!inRun(*run)) {
            run++;
            continue;
        }
        const char* end = run;
        while (inRun(*end)) end++;
        if (*end == ':') {
            if (!tool && end[1] != '\0') return run;
            if (tool) {
                const char* name = end + 1;
                while (isWord(*name)) name++;
                if (name > end + 1 && *name == ':') return run;
            }
        }
        run = end;
    }
    return nullptr;
}

/*
 * vcMac_SplitPlace --
 *     Splits the place of a command statement: [tool id ":"] facility ":"
 *     region, or a facility name alone (cut to 127 characters).
 * Side effects:
 *     Throws 1096 for a tool id that is no number, 1085 for a region of
 *     128 characters or more, 1079 for an empty region.
 */
void vcMac_SplitPlace(const char* place, vcMacPlace* out) {
    vcMac_CompilePatterns();
    memset(out, 0, sizeof *out);
    const char* p = place != nullptr ? place : "";
    qxRegexpMatch m;
    const char* toolStart = placeStart(p, 1);
    const char* start = toolStart != nullptr ? nullptr : placeStart(p, 0);
    if (toolStart != nullptr && qxRegexpExec(toolPlacePatternV, &m, toolStart)) {
        std::string id(m.startp[1], size_t(slotLength(m, 1)));
        errno = 0;
        char* end = nullptr;
        long value = strtol(id.c_str(), &end, 10);
        if (errno != 0 || *end != '\0' || value > INT_MAX) {
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_BAD_TOOL_ID,
                           id.substr(0, 40).c_str());
        }
        out->hasTool = 1;
        slotCopy(m, 2, out->facility);
        regionSlot(m, 3, out);
    } else if (start != nullptr && qxRegexpExec(placePatternV, &m, start)) {
        slotCopy(m, 1, out->facility);
        regionSlot(m, 2, out);
    } else {
        size_t n = strlen(p);
        if (n > 0 && p[n - 1] == ':') {
            // A facility and its colon, and no region.
            snprintf(out->facility, sizeof out->facility, "%.*s", int(n - 1), p);
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_PLACE_NO_REGION,
                           out->facility);
        }
        snprintf(out->facility, sizeof out->facility, "%s", p);
    }
}

void vcMac_TreeFields(vscmSexp x, std::vector<std::string>& out) {
    if (vscmIsCons(x)) {
        vcMac_TreeFields(x->a.sexp, out);
        vcMac_TreeFields(x->b.sexp, out);
    } else if (vscmIsString(x)) {
        out.push_back(std::string("S:") + vscmStrText(x));
    } else if (vscmIsChar(x)) {
        out.push_back("C:" + std::to_string(int(x->b.word)));
    } else if (double d; vscmNumberValue(x, &d)) {
        // Cut to a whole number where one fits; a number beyond (or not a
        // number at all) keeps its digits.
        char text[48];
        if (d > -9.2e18 && d < 9.2e18) {
            snprintf(text, sizeof text, "%ld", long(d));
        } else {
            snprintf(text, sizeof text, "%.17g", d);
        }
        out.push_back(std::string("N:") + text);
    }
}

/*
 * ----------------------------------------------------------------------
 * Recording
 * ----------------------------------------------------------------------
 */

// The described event: the escaped fields of one command line.
struct MacEvent {
    std::string command, facility, region, text, window;
};

/*
 * describeEvent --
 *     The fields of the line for a command run for an event: its name,
 *     the event region's facility and name, the event's text and the
 *     window expression (vcMac.Win, vcMac.Win<n> or the quoted name).
 * Side effects:
 *     Throws 1058 for a command without a name, 1059 for a window
 *     without one.
 */
static void describeEvent(vcCmd* cmd, vcEvent* event, MacEvent* out) {
    const char* name = vcCmdName(cmd);
    if (name == nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_CMD_UNNAMED,
                       vcFacName(vcCmdFac(cmd)));
    }
    out->command = name;
    vcRegion* region = vcEventRegion(event);
    out->facility = region != nullptr ? vcFacName(vcRegionFac(region)) : "";
    out->region = region != nullptr && vcRegionName(region) != nullptr ? vcRegionName(region) : "";
    out->text = vcEventString(event) != nullptr ? vcEventString(event) : "";
    vcWindow* window = vcEventWindow(event);
    if (window != nullptr && window == vcMacV.window) {
        out->window = "vcMac.Win";
        return;
    }
    for (const vcMacNewWindow& w : vcMacV.windows) {
        if (w.window == window) {
            out->window = "vcMac.Win" + std::to_string(w.number);
            return;
        }
    }
    const char* wname = window != nullptr ? vcWinName(window) : nullptr;
    if (wname == nullptr || *wname == '\0') {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_WIN_UNNAMED, name);
    }
    out->window = "\"" + escapeCut(wname) + "\"";
}

// The event's point in the region's user coordinates, through its
// viewport; 0, 0 without one.
static void userPoint(vcRegion* region, int px, int py, int* ux, int* uy) {
    vgUViewport* v = region != nullptr ? vcRegion_ViewportOf(region) : nullptr;
    int32_t x = px, y = py;
    if (v != nullptr) {
        vgUPixelToUser(v, &x, &y);
    } else {
        x = y = 0;
    }
    *ux = x;
    *uy = y;
}

static std::string pixelText(int x, int y) {
    return std::to_string(x) + ", " + std::to_string(y);
}

static std::string quotedPoint(int x, int y) {
    return "\"" + std::to_string(x) + " " + std::to_string(y) + "\"";
}

/*
 * coordinates --
 *     The coordinates of the line in a mode and its function.
 * Results:
 *     False when nothing is to be written (1008 was reported).
 */
static bool coordinates(vcCmd* cmd, vcEvent* event, int mode, std::string* coords,
                        int* function) {
    vcRegion* region = vcEventRegion(event);
    vcWindow* window = vcEventWindow(event);
    int x = vcEventX(event), y = vcEventY(event);
    bool inRecording = window != nullptr && window == vcMacV.window;
    switch (mode) {
    case vcMacModePa:
        *coords = pixelText(x, y);
        *function = vcMacModePa;
        return true;
    case vcMacModeUa: {
        vcFacility* fac = vcCmdFac(cmd);
        vcFacConvertProc hook = vcFacPhysToUser(fac);
        if (qxIsDummyProc(hook)) {
            if (region != nullptr && vcRegion_ViewportOf(region) != nullptr &&
                vcRegionFac(region) == fac) {
                int ux, uy;
                userPoint(region, x, y, &ux, &uy);
                *coords = quotedPoint(ux, uy);
                *function = vcMacModeUa;
            } else {
                *coords = pixelText(x, y);
                *function = vcMacModePa;
            }
            return true;
        }
        char buffer[VC_MAC_FIELD];
        buffer[0] = '\0';
        reinterpret_cast<vcEventPhysToUserProc>(hook)(region, event, buffer, VC_MAC_FIELD);
        buffer[VC_MAC_FIELD - 1] = '\0';
        *coords = "\"" + escapeCut(buffer) + "\"";
        *function = vcMacModeUa;
        return true;
    }
    case vcMacModePr:
        if (!inRecording) return coordinates(cmd, event, vcMacModePa, coords, function);
        *coords = pixelText(x - vcMacV.origins->recPixelX, y - vcMacV.origins->recPixelY);
        *function = vcMacModePr;
        return true;
    default:
        if (!inRecording) return coordinates(cmd, event, vcMacModeUa, coords, function);
        if (region == nullptr || vcRegion_ViewportOf(region) == nullptr) {
            vcErrReportBuild(window, nullptr, nullptr, VCORE_MSG_FILE, VCORE_MAC_UR_NO_VIEWPORT,
                             vcCmdName(cmd));
            return false;
        }
        int ux, uy;
        userPoint(region, x, y, &ux, &uy);
        *coords = quotedPoint(ux - vcMacV.origins->recUserX, uy - vcMacV.origins->recUserY);
        *function = vcMacModeUr;
        return true;
    }
}

/*
 * vcMacRecord --
 *     Writes the command about to run as a line of the macro, when it is
 *     recordable, a recording is on and the event's region records.
 * Side effects:
 *     Sets TrackWindows and the refresh count mark for vcMacAfterRecord;
 *     clears TrackWindows when nothing is recorded.  Failures are thrown.
 */
void vcMacRecord(vcCmd* cmd,            // the command
                 const qxWord* args,    // its user arguments
                 int n,                 // their count
                 vcEvent* event,        // the event it runs for
                 qxTypespec*, qxWord*)  // the data (not used)
{
    vcRegion* region = event != nullptr ? vcEventRegion(event) : nullptr;
    vcWindow* window = event != nullptr ? vcEventWindow(event) : nullptr;
    // Commands in alert boxes are not recorded: whether a report opens a
    // box depends on the error preferences of the run.
    if (!vcCmdMacroFlag(cmd) || !vcMac_RecordingActive() || region == nullptr ||
        vcRegionDestroyed(region) || !vcRegionMacroOn(region) ||
        (window != nullptr && vcMac_IsOwnWindow(window))) {
        vcMacV.flags &= uint8_t(~vcMacTrackWindows);
        return;
    }
    MacEvent described;
    describeEvent(cmd, event, &described);
    std::string coords;
    int function = vcMacModePa;
    if (!coordinates(cmd, event, vcMacV.mode, &coords, &function)) {
        vcMacV.flags &= uint8_t(~vcMacTrackWindows);
        return;
    }
    char* arguments = vcCmdlineArgsToString(cmd, args, n);
    qxExTry(qxExAll, [&] {
        vcMac_WriteLine(modeFunctionsV[function], described.facility.c_str(),
                        described.region.c_str(), described.command.c_str(), coords.c_str(),
                        vcEventCh(event), described.text.c_str(), described.window.c_str(),
                        arguments);
    }, [&] {
        qxStrFree(arguments);
        qxExThrow(qxExTagV, qxExErrV);
    });
    qxStrFree(arguments);
    vcMacV.flags |= vcMacTrackWindows;
    vcMacV.refreshMark = vcBrastileV != nullptr ? vcZbRefreshCount(vcBrastileV) : 0;
}

/*
 * vcMacAfterRecord --
 *     After a recorded command: numbers the windows it made (2, 3, ... in
 *     creation order) so that later lines name them vcMac.Win<n>.
 */
void vcMacAfterRecord() {
    if (!(vcMacV.flags & vcMacTrackWindows)) return;
    vcMacV.flags &= uint8_t(~vcMacTrackWindows);
    int count = vcBrastileV != nullptr ? vcZbRefreshCount(vcBrastileV) : 0;
    int n = count > vcMacV.refreshMark ? count - vcMacV.refreshMark : count;
    for (int i = n; i >= 1; i--) {
        vcWindow* w = vcWinLastNthWindow(i);
        if (w == nullptr || w == vcMacV.window || vcMac_IsOwnWindow(w)) continue;
        bool known = false;
        for (const vcMacNewWindow& r : vcMacV.windows) known = known || r.window == w;
        if (known) continue;
        vcMacV.windows.push_back({vcMacV.nextWindow++, vcWinCopy(w)});
    }
}

// The destroy notifier of a recording window: ends the recording only
// while that window is still the recording window.
static void closeNotifier(qxWord data, qxWord, qxWord, qxWord) {
    vcWindow* window = reinterpret_cast<vcWindow*>(data);
    if (vcMacV.window != window || !vcMacIsRecordingOn()) return;
    vcMacClose(window);
}

/*
 * vcMac_SetOrigins --
 *     The origins of the relative modes from an event: the recording's
 *     while recording, else the replay's.
 */
void vcMac_SetOrigins(vcEvent* event) {
    if (vcMacV.origins == nullptr) {
        vcMacV.origins = static_cast<vcMacOrigins*>(
            qxMemCalloc(1, sizeof(vcMacOrigins), "vcMacOrigins"));
    }
    int px = event != nullptr ? vcEventX(event) : 0;
    int py = event != nullptr ? vcEventY(event) : 0;
    int ux, uy;
    userPoint(event != nullptr ? vcEventRegion(event) : nullptr, px, py, &ux, &uy);
    vcMacOrigins* o = vcMacV.origins;
    if (vcMac_Top() == vcMacRecording) {
        o->recPixelX = px, o->recPixelY = py, o->recUserX = ux, o->recUserY = uy;
    } else {
        o->repPixelX = px, o->repPixelY = py, o->repUserX = ux, o->repUserY = uy;
    }
}

// The mode of a (units, origin) pair, -1 for another pair.
static int modeOf(int units, int origin) {
    if (units == 0 && origin == 0) return vcMacModeUa;
    if (units == 1 && origin == 0) return vcMacModePa;
    if (units == 0 && origin == 1) return vcMacModeUr;
    if (units == 1 && origin == 1) return vcMacModePr;
    return -1;
}

/*
 * vcMacStart --
 *     Starts recording into a file (truncated, then given the version
 *     line) for the event's window, in the mode of units and origin.
 * Side effects:
 *     Throws 1055 while recording or suspended, 1078 for a file a replay
 *     reads, 1065 for another pair, 1001 when the file cannot be written,
 *     and the file name errors.  Reports 1051.
 */
void vcMacStart(const char* file,   // the file name
                vcEvent* event,     // the event: window and origin
                int units,          // 0 User, 1 Physical
                int origin)         // 0 Absolute, 1 Relative
{
    vcWindow* window = event != nullptr ? vcEventWindow(event) : nullptr;
    if (!vcMacV.states.empty() && vcMac_Top() != vcMacReplaying) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_ALREADY_RECORDING);
    }
    if (window == nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_NO_WINDOW,
                       file != nullptr ? file : "");
    }
    char path[VS_PATH_SIZE];
    vcMac_ResolveFile(file, path, 0);
    for (vcMacInProgress* r : vcMacV.replays) {
        // Truncating the file a replay reads would lose the macro.
        if (vcMac_SameFile(r->fileName, path)) {
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_REPLAYING_FILE, path);
        }
    }
    int mode = modeOf(units, origin);
    if (mode < 0) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_BAD_MODE, units, origin);
    }
    FILE* out = fopen(path, "w");
    if (out == nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_ERRFILE_UNREADABLE, path);
    }
    bool ok = fprintf(out, "%s.Set%s (%.1f);\n", "vcMac", "Version", VC_MAC_VERSION) > 0;
    ok = fclose(out) == 0 && ok;
    if (!ok) qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_ERRFILE_UNREADABLE, path);

    vcMacV.mode = mode;
    vcWindow* old = vcMacV.window;
    vcMacV.window = vcWinCopy(window);
    if (old != nullptr) vcWinFree(old);
    // The lines are appended by the file's full path: the program may
    // change its directory while it records (the installer runs its chain
    // in the installation directory).
    char full[VS_PATH_SIZE];
    if (vsAbsPath2(path, full) != vsOk) snprintf(full, sizeof full, "%s", path);
    qxStrFree(vcMacV.fileName);
    vcMacV.fileName = qxStrCpy(full);
    vcMacV.flags |= vcMacMaster;
    vcMac_SendMaster(window);
    vcMac_Push(vcMacRecording);
    vcMacV.nextWindow = 2;
    releaseWindows(vcMacV.windows);
    vcErrReportBuild(window, nullptr, nullptr, VCORE_MSG_FILE, VCORE_MAC_RECORDING, path);
    vcWinDestroyNotify(window, closeNotifier, reinterpret_cast<qxWord>(window));
    vcMac_SetOrigins(event);
}

/*
 * vcMacClose --
 *     Ends recording (reporting 1052 in the window while it lives) and
 *     resets the macro state whatever it was.
 */
void vcMacClose(vcWindow* window) {
    if (vcMac_Top() == vcMacRecording) {
        std::string name = vcMacV.fileName != nullptr ? vcMacV.fileName : "";
        if ((vcMacV.flags & vcMacMaster) && (vcMacV.flags & vcMacCrossBlock)) {
            vcMacV.flags &= uint8_t(~vcMacCrossBlock);
            vcMac_WriteText("vcMac.EndCrossProcess ();\n");   // resets on a failure
        }
        if (vcMacV.flags & vcMacMaster) vcMac_SendClose(window);
        vcMacV.flags &= uint8_t(~(vcMacMaster | vcMacCrossBlock | vcMacCrossStarted));
        if (window != nullptr && vcWinIsAlive(window)) {
            vcErrReportBuild(window, nullptr, nullptr, VCORE_MSG_FILE, VCORE_MAC_RECORDED,
                             name.c_str());
        }
    }
    vcMac_ResetAll();
}

/*
 * vcMacChangeUnits / vcMacChangeOrigin --
 *     Switch one half of the coordinate mode.
 * Results:
 *     The unit kind before the call: 1 physical, 0 user, -1 for a mode
 *     word out of range (nothing changes).
 * Side effects:
 *     Throws 1065 for a value that is neither 0 nor 1.
 */
int vcMacChangeUnits(int units) {
    int mode = vcMacV.mode;
    if (mode < 0 || mode > 3) return -1;
    bool physical = mode == vcMacModePa || mode == vcMacModePr;
    bool relative = mode == vcMacModePr || mode == vcMacModeUr;
    if (units != 0 && units != 1) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_BAD_MODE, units,
                       relative ? 1 : 0);
    }
    vcMacV.mode = modeOf(units, relative ? 1 : 0);
    return physical ? 1 : 0;
}

int vcMacChangeOrigin(int origin) {
    int mode = vcMacV.mode;
    if (mode < 0 || mode > 3) return -1;
    bool physical = mode == vcMacModePa || mode == vcMacModePr;
    if (origin != 0 && origin != 1) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_BAD_MODE, physical ? 1 : 0,
                       origin);
    }
    vcMacV.mode = modeOf(physical ? 1 : 0, origin);
    return physical ? 1 : 0;
}

int vcMacMode() {
    return vcMacV.mode;
}

/*
 * ----------------------------------------------------------------------
 * Script functions
 * ----------------------------------------------------------------------
 */

static void scriptStart(const char* file, vcEvent* event, int units, int origin) {
    vcMacStart(file, event, units, origin);
}

static void scriptClose(vcWindow* window) {
    vcMacClose(window);
}

static vscmSexp scriptIsRecordingOn() {
    return vscmBool(vcMacIsRecordingOn());
}

static vscmSexp scriptIsReplayingOn() {
    return vscmBool(vcMacIsReplayingOn());
}

static vscmSexp scriptIsSuspended() {
    return vscmBool(vcMacIsSuspended());
}

static void scriptInsertLine(const char* function, const char* facility, const char* region,
                             const char* command, const char* coords, int key, const char* text,
                             const char* window) {
    vcMacInsertLine(function != nullptr ? function : "", facility, region, command,
                    coords != nullptr ? coords : "", key, text, window);
}

// vcMac.AddLine: a line in the current mode, at a point given in numbers.
static void scriptAddLine(const char* facility, const char* region, const char* command, int x,
                          int y, int key, const char* text, const char* window) {
    int mode = vcMacV.mode >= 0 && vcMacV.mode <= 3 ? vcMacV.mode : vcMacModeUa;
    bool user = mode == vcMacModeUa || mode == vcMacModeUr;
    std::string coords = user ? quotedPoint(x, y) : pixelText(x, y);
    vcMacInsertLine(modeFunctionsV[mode], facility, region, command, coords.c_str(), key, text,
                    window);
}

/*
 * vcMacInsertComment --
 *     Writes a comment line while recording.  The text is escaped, and a
 *     "*" "/" in it is written "* /", since the reader ends a comment at
 *     the first one.
 * Side effects:
 *     Not recording: the full reset and 1083.  A line over 512 bytes:
 *     1092.
 */
void vcMacInsertComment(const char* text) {
    if (!vcMacIsRecordingOn()) {
        vcMac_ResetAll();
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_NOT_RECORDING);
    }
    std::string body = escapeAll(text);
    for (size_t at = body.find("*/"); at != std::string::npos; at = body.find("*/", at + 2)) {
        body.replace(at, 2, "* /");
    }
    std::string line = "/* " + body + " */\n";
    if (line.size() + 1 > VC_MAC_COMMENT_MAX) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_COMMENT_LONG,
                       text != nullptr ? text : "", VC_MAC_COMMENT_MAX);
    }
    vcMac_WriteText(line.c_str());
}

static const vscmCallbackRec callbacksV[] = {
    {vcScriptFn<scriptAddLine>, "AddLine", qxVoidVT, 8,
     {qxStringVT, qxStringVT, qxStringVT, qxIntVT, qxIntVT, qxIntVT, qxStringVT, qxStringVT}},
    {vcScriptFn<vcMac_ScriptCallOnExit>, "CallOnExit", qxVoidVT, 1, {vscmVT}},
    {vcScriptFn<vcMacChangeOrigin>, "ChangeOrigin", qxIntVT, 1, {qxIntVT}},
    {vcScriptFn<vcMacChangeUnits>, "ChangeUnits", qxIntVT, 1, {qxIntVT}},
    {vcScriptFn<scriptClose>, "Close", qxVoidVT, 1, {vcWindowVT}},
    {vcScriptFn<vcMac_ScriptEndCrossProcess>, "EndCrossProcess", qxVoidVT, 0, {}},
    {vcScriptFn<vcMac_ScriptExec>, "Exec", qxVoidVT, 2, {qxStringVT, vcEventVT}},
    {vcScriptFn<vcMacInsertComment>, "InsertComment", qxVoidVT, 1, {qxStringVT}},
    {vcScriptFn<scriptInsertLine>, "InsertLine", qxVoidVT, 8,
     {qxStringVT, qxStringVT, qxStringVT, qxStringVT, qxStringVT, qxIntVT, qxStringVT,
      qxStringVT}},
    {vcScriptFn<scriptIsRecordingOn>, "IsRecordingOn", vscmVT, 0, {}},
    {vcScriptFn<scriptIsReplayingOn>, "IsReplayingOn", vscmVT, 0, {}},
    {vcScriptFn<scriptIsSuspended>, "IsSuspended", vscmVT, 0, {}},
    {vcScriptFn<vcMacResume>, "Resume", qxVoidVT, 0, {}},
    {vcScriptFn<vcMac_ScriptSetVersion>, "SetVersion", qxVoidVT, 1, {qxFloatVT}},
    {vcScriptFn<scriptStart>, "Start", qxVoidVT, 4,
     {qxStringVT, vcEventVT, vcMacUserPhysVT, vcMacAbsRelVT}},
    {vcScriptFn<vcMac_ScriptStartCrossProcess>, "StartCrossProcess", qxVoidVT, 0, {}},
    {vcScriptFn<vcMacStopExec>, "StopExec", qxVoidVT, 0, {}},
    {vcScriptFn<vcMac_ScriptSubprocessHold>, "SubprocessHold", qxVoidVT, 2, {vcSysVT, qxIntVT}},
    {vcScriptFn<vcMacSuspend>, "Suspend", qxVoidVT, 0, {}},
    {vcScriptFn<vcMac_ScriptToolId>, "ToolId", qxIntVT, 0, {}},
    // The key and the window of a command line: a character or a number,
    // a window, its name or nothing.
    {vcScriptFn<vcMac_ScriptPa>, "pa", qxVoidVT, 7,
     {qxStringVT, qxStringVT, qxIntVT, qxIntVT, vscmVT, qxStringVT, vscmVT}},
    {vcScriptFn<vcMac_ScriptUa>, "ua", qxVoidVT, 6,
     {qxStringVT, qxStringVT, qxStringVT, vscmVT, qxStringVT, vscmVT}},
    {vcScriptFn<vcMac_ScriptPr>, "pr", qxVoidVT, 7,
     {qxStringVT, qxStringVT, qxIntVT, qxIntVT, vscmVT, qxStringVT, vscmVT}},
    {vcScriptFn<vcMac_ScriptUr>, "ur", qxVoidVT, 6,
     {qxStringVT, qxStringVT, qxStringVT, vscmVT, qxStringVT, vscmVT}},
};

// The shut-down notifier: the full reset, then the patterns and the
// package go.
static void terminate(qxWord, qxWord, qxWord, qxWord) {
    vcMac_ResetAll();
    vcMac_DestroyPatterns();
    if (vcMacV.package != nullptr) {
        vscm_GcRelease(&vcMacV.package);
        vcMacV.package = nullptr;
    }
}

/*
 * vcMacInit --
 *     Registers the package "vcMac" with its functions, vcMac.Version
 *     (5.2) and the two enumerations, and gives the context its idle
 *     values: mode user absolute, numbers from 2, tool id 32767.
 */
void vcMacInit() {
    vscmSexp package = vscmRegisterPackage("vcMac");
    vcMacV.package = package;
    vscmGcSave(&vcMacV.package);
    for (const vscmCallbackRec& row : callbacksV) vscmRegisterCallback(vcMacV.package, &row);
    double version = VC_MAC_VERSION;
    qxWord word = reinterpret_cast<qxWord>(&version);
    vscmRegisterVariable("Version", qxFloatVT, &word, vcMacV.package);
    vscmRegisterType(vcMacUserPhysVT, nullptr);
    vscmRegisterType(vcMacAbsRelVT, nullptr);
    vcMacV.mode = vcMacModeUa;
    vcMacV.flags = 0;
    vcMacV.nextWindow = 2;
    vcMacV.nextRemoteWindow = 2;
    vcMacV.refreshMark = 32767;
    vcMacV.ownToolId = 32767;
    vcMacV.replayVersion = 0.0;
    vcMac_CompilePatterns();
    vcMac_SetWinVar(0, nullptr);
    if (vcBrastileV != nullptr) vcZbCallOnTerminate(vcBrastileV, terminate, 0);
}

/*
 * ----------------------------------------------------------------------
 * Points read from text
 * ----------------------------------------------------------------------
 */

// The longest first number read.
#define MAC_TOKEN_MAX 127

static int isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Length of the decimal number at s ([+-] digits [. digits] [e [+-] digits],
// or with the digits after the point alone), 0 when there is none.
static size_t decimalLength(const char* s) {
    size_t i = 0, digits = 0;
    if (s[i] == '+' || s[i] == '-') i++;
    while (s[i] >= '0' && s[i] <= '9') i++, digits++;
    if (s[i] == '.') {
        i++;
        while (s[i] >= '0' && s[i] <= '9') i++, digits++;
    }
    if (digits == 0) return 0;
    if (s[i] == 'e' || s[i] == 'E') {
        size_t j = i + 1;
        if (s[j] == '+' || s[j] == '-') j++;
        if (s[j] >= '0' && s[j] <= '9') {
            while (s[j] >= '0' && s[j] <= '9') j++;
            i = j;
        }
    }
    return i;
}

// Reads one finite number that ends at a blank, a tab or the end of the
// text; *end is left after it.  0 when there is none.
static int readNumber(const char* s, size_t limit, double* value, const char** end) {
    size_t n = decimalLength(s);
    if (n == 0 || n > limit || (s[n] != '\0' && !isBlank(s[n]))) return 0;
    char token[MAC_TOKEN_MAX + 1];
    std::string longToken;
    const char* text = token;
    if (n <= MAC_TOKEN_MAX) {
        memcpy(token, s, n);
        token[n] = '\0';
    } else {
        longToken.assign(s, n);
        text = longToken.c_str();
    }
    double v = strtod(text, nullptr);
    if (!std::isfinite(v)) return 0;
    *value = v;
    *end = s + n;
    return 1;
}

/*
 * vcMacGetXYDouble --
 *     Reads a point: blanks or tabs, a number (at most 127 characters),
 *     blanks or tabs, a number, and the end of the text.
 * Results:
 *     1 with both numbers stored, else 0 (x may be stored).
 */
int vcMacGetXYDouble(const char* text,   // the text
                     double* x,          // out: the first number
                     double* y)          // out: the second
{
    if (text == nullptr) return 0;
    const char* s = text;
    while (isBlank(*s)) s++;
    if (!readNumber(s, MAC_TOKEN_MAX, x, &s) || !isBlank(*s)) return 0;
    while (isBlank(*s)) s++;
    return readNumber(s, SIZE_MAX, y, &s) && *s == '\0';
}

// A number truncated toward zero to an int; 0 when it does not fit.
static int truncateToInt(double v, int* out) {
    double t = std::trunc(v);
    if (t < double(INT_MIN) || t > double(INT_MAX)) return 0;
    *out = int(t);
    return 1;
}

/*
 * vcMacGetXY --
 *     vcMacGetXYDouble with both numbers truncated toward zero to ints.
 * Results:
 *     1 with both stored, else 0; a number beyond the int range is not a
 *     point.
 */
int vcMacGetXY(const char* text,   // the text
               int* x,             // out: the first number
               int* y)             // out: the second
{
    double dx, dy;
    if (!vcMacGetXYDouble(text, &dx, &dy)) return 0;
    return truncateToInt(dx, x) && truncateToInt(dy, y);
}
