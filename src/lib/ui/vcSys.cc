// vcSys.cc -- subprocesses: command construction (local and remote),
// the environment merge, output clean-up and line splitting, the child's
// end, the notification lists and the script package "vcSys".  The
// process work (pseudo terminals, fork and exec, reaping) is the
// inter-tool layer's.

#include "vcSys.h"

#include "vcRegion.h"
#include "vcScript.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vgDDisplay.h"

#include "vipcErr.h"
#include "vipcMsg.h"
#include "vipcSubp.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmPrim.h"
#include "vscmStr.h"
#include "vscmSym.h"
#include "vscmType.h"

#include "qxEx.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxSprintf.h"
#include "qxStr.h"
#include "qxStrBuf.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

static const char cshPath[] = "/bin/csh";

// The creation notifiers, made on first use.
static vcNotify* createNotifiersV;

/*
 * ----------------------------------------------------------------------
 * Typespecs
 * ----------------------------------------------------------------------
 */

static const char* sysFormat(vcSys* sys) {
    if (sys == nullptr) return "";
    return qxSprintfStatic("Command=%s, Pid=%d", sys->command != nullptr ? sys->command : "",
                           int(sys->pid));
}

static const qxTypePtrOps sysOps = {qxTypeAdapt<sysFormat>, qxTypeAdapt<vcSysCopy>,
                                    qxTypeAdapt<vcSysFree>};
constinit qxTypespec vcSysTS = {"vcSysVT", &qxPointerTB, &sysOps, 1};

static const char* const modeNames[] = {"Exited", "Signaled", "Stopped"};
static const qxTypeEnumParams modeParams = {3, modeNames};
constinit qxTypespec vcSysModeTS = {"vcSysModeVT", &qxEnumTB, &modeParams, 1};

static const char* const killNames[] = {"Normal", "Severe"};
static const qxTypeEnumParams killParams = {2, killNames};
constinit qxTypespec vcSysKillTS = {"vcSysKillVT", &qxEnumTB, &killParams, 1};

/*
 * ----------------------------------------------------------------------
 * References
 * ----------------------------------------------------------------------
 */

vcSys* vcSysCopy(vcSys* sys) {
    if (sys != nullptr) sys->refCount++;
    return sys;
}

/*
 * vcSysFree --
 *     Drops a reference; the last one frees the output and error lists,
 *     the command text, the line buffer and the record.
 */
void vcSysFree(vcSys* sys) {
    if (sys == nullptr || --sys->refCount > 0) return;
    vcNotifyDestroy(sys->outNotifiers);
    if (sys->errNotifiers != nullptr) vcNotifyDestroy(sys->errNotifiers);
    if (sys->exitNotifiers != nullptr) vcNotifyDestroy(sys->exitNotifiers);
    qxStrFree(sys->command);
    if (sys->lineBuf != nullptr) qxStrBufDestroy(sys->lineBuf);
    vscmTypespecDestroy(sys, vcSysVT);
    qxMemFlFree(sys, sizeof(vcSys));
}

int vcSysPid(vcSys* sys) {
    return sys->pid;
}

void vcSysNoIO(qxWord, qxWord, qxWord, qxWord) {}

/*
 * ----------------------------------------------------------------------
 * Environment
 * ----------------------------------------------------------------------
 */

// True when the extra entry gives the variable that entry names.
static bool givesName(const char* extra, const char* entry) {
    size_t length = strcspn(entry, "=");
    return strncmp(extra, entry, length) == 0 && (extra[length] == '=' || extra[length] == '\0');
}

/*
 * vcSysEnvMerge --
 *     A new environment: the base entries whose names no extra entry
 *     gives, then every extra entry in order.  The texts are shared.
 * Results:
 *     A null-terminated array for vcSysEnvFree.
 */
char** vcSysEnvMerge(char* const* base, char* const* extra) {
    std::vector<char*> kept;
    for (char* const* b = base; b != nullptr && *b != nullptr; b++) {
        bool given = false;
        for (char* const* e = extra; e != nullptr && *e != nullptr && !given; e++) {
            given = givesName(*e, *b);
        }
        if (!given) kept.push_back(*b);
    }
    for (char* const* e = extra; e != nullptr && *e != nullptr; e++) kept.push_back(*e);
    size_t bytes = (kept.size() + 2) * sizeof(char*);
    char** block = static_cast<char**>(qxMemMalloc(bytes, "vcSysEnvArray"));
    block[0] = reinterpret_cast<char*>(bytes);   // the hidden size word
    for (size_t i = 0; i < kept.size(); i++) block[1 + i] = kept[i];
    block[1 + kept.size()] = nullptr;
    return block + 1;
}

void vcSysEnvFree(char** env) {
    if (env != nullptr) qxMemFree(env - 1);
}

/*
 * ----------------------------------------------------------------------
 * Output
 * ----------------------------------------------------------------------
 */

/*
 * cleanChunk --
 *     Removes every carriage return that stands directly before or after
 *     a line feed, also across the chunks of one stream: a carriage
 *     return ending a chunk waits for the next one.  A terminal turns
 *     each line feed into a pair, so the text between carriage returns
 *     is copied a span at a time.
 * Results:
 *     The cleaned text.
 */
static std::string cleanChunk(vcSysClean* st, const char* chunk) {
    size_t length = strlen(chunk);
    const char* p = chunk;
    const char* end = chunk + length;
    std::string out;
    out.reserve(length + 1);
    bool prevLF = st->afterLF != 0;   // the byte before the current one is a line feed
    bool held = st->heldCR != 0;
    st->heldCR = 0;
    // A carriage return, next standing for the byte after it.
    auto carriageReturn = [&](const char* next) {
        if (prevLF) {
            // after a line feed: dropped
        } else if (next == end) {
            st->heldCR = 1;   // a line feed may follow in the next chunk
        } else if (*next != '\n') {
            out += '\r';
        }
        prevLF = false;
    };
    if (held) carriageReturn(p);   // it stands before the chunk's first byte
    while (p < end) {
        const char* cr = static_cast<const char*>(memchr(p, '\r', size_t(end - p)));
        if (cr == nullptr) break;
        if (cr > p) {
            out.append(p, size_t(cr - p));
            prevLF = cr[-1] == '\n';
        }
        p = cr + 1;
        carriageReturn(p);
    }
    if (p < end) {
        out.append(p, size_t(end - p));
        prevLF = end[-1] == '\n';
    }
    st->afterLF = st->heldCR ? 0 : prevLF;
    return out;
}

static void tell(vcNotify* list, const char* text) {
    if (list == nullptr) return;
    qxWord word = reinterpret_cast<qxWord>(text);
    vcNotifyCall1(list, qxStringVT, &word);
}

/*
 * deliverLines --
 *     Hands on each whole line of the buffer's unfinished line followed by
 *     text.  What follows the last line feed is left in the buffer before
 *     the first call, so that a callee that reads the child's output again
 *     sees each line once.
 */
static void deliverLines(vcSys* sys, std::string& text) {
    size_t last = text.rfind('\n');
    if (last == std::string::npos) {
        qxStrBufAppendN(sys->lineBuf, text.data(), text.size());
        return;
    }
    if (sys->lineBuf->length > 0) {
        text.insert(0, sys->lineBuf->text, size_t(sys->lineBuf->length));
        last += size_t(sys->lineBuf->length);
    }
    qxStrBufClear(sys->lineBuf);
    qxStrBufAppendN(sys->lineBuf, text.data() + last + 1, text.size() - last - 1);
    text[last] = '\0';
    for (char* line = text.data();;) {
        char* nl = static_cast<char*>(memchr(line, '\n', size_t(text.data() + last - line)));
        if (nl != nullptr) *nl = '\0';
        tell(sys->outNotifiers, line);
        if (nl == nullptr) return;
        line = nl + 1;
    }
}

/*
 * vcSys_Output --
 *     A chunk of the child's output (or error output): cleaned, then
 *     passed on as it came, or as whole lines with line buffering (the
 *     error output never is).
 */
void vcSys_Output(vcSys* sys, const char* chunk, int error) {
    vcRef<vcSys, vcSysCopy, vcSysFree> hold(sys);
    std::string text = cleanChunk(error ? &sys->errClean : &sys->outClean, chunk);
    if (error) {
        if (!text.empty()) tell(sys->errNotifiers, text.c_str());
        return;
    }
    if (sys->lineBuf == nullptr) {
        if (!text.empty()) tell(sys->outNotifiers, text.c_str());
        return;
    }
    deliverLines(sys, text);
}

/*
 * vcSys_Flush --
 *     At the child's end: a carriage return held back is text after all,
 *     and a last line without a line feed is delivered.
 */
void vcSys_Flush(vcSys* sys) {
    vcRef<vcSys, vcSysCopy, vcSysFree> hold(sys);
    for (int error = 0; error < 2; error++) {
        vcSysClean* st = error ? &sys->errClean : &sys->outClean;
        if (!st->heldCR) continue;
        st->heldCR = 0;
        if (error) {
            tell(sys->errNotifiers, "\r");
        } else if (sys->lineBuf != nullptr) {
            qxStrBufAppendChar(sys->lineBuf, '\r');
        } else {
            tell(sys->outNotifiers, "\r");
        }
    }
    if (sys->lineBuf == nullptr) return;
    std::string rest = qxStrBufString(sys->lineBuf);
    qxStrBufClear(sys->lineBuf);
    if (!rest.empty()) tell(sys->outNotifiers, rest.c_str());
}

static void onOutput(int, char*, const char* text, qxWord data) {
    vcSys_Output(reinterpret_cast<vcSys*>(data), text, 0);
}

static void onError(int, char*, const char* text, qxWord data) {
    vcSys_Output(reinterpret_cast<vcSys*>(data), text, 1);
}

/*
 * onExit --
 *     The child's end, from the inter-tool layer: the loop is woken, the
 *     record forgets the child, what is left of the output is delivered,
 *     the exit notifiers run once with (mode, status), and the running
 *     child's reference goes.
 */
static void onExit(vipcSubp*, int, char*, int kind, int code, qxWord data) {
    vcSys* sys = reinterpret_cast<vcSys*>(data);
    if (kind == vcSysStopped || sys->child == nullptr) return;
    vgD_GenDummyEvent();
    sys->pid = 0;
    vipcSubpDestroy(sys->child);
    sys->child = nullptr;
    qxExTry(qxExAll, [&] {
        vcSys_Flush(sys);
        if (sys->exitNotifiers != nullptr) {
            vcNotify* list = sys->exitNotifiers;
            qxWord mode = qxWord(kind), status = qxWord(code);
            vcNotifyCall2(list, vcSysModeVT, &mode, qxIntVT, &status);
            sys->exitNotifiers = nullptr;
            vcNotifyDestroy(list);
        }
    }, [&] {
        vcSysFree(sys);
        qxExThrow(qxExTagV, qxExErrV);
    });
    vcSysFree(sys);
}

/*
 * ----------------------------------------------------------------------
 * Starting
 * ----------------------------------------------------------------------
 */

static bool wantsHandler(vcNotifyProc fn, qxWord data) {
    if (qxIsDummyProc(fn)) return false;
    return !(fn == vcNotifyKestrelProc() && data == 0);
}

static void addHandler(vcNotify* list, vcNotifyProc fn, qxWord data) {
    if (wantsHandler(fn, data)) vcNotifyAddPair(list, fn, data);
}

// Throws the inter-tool layer's pending error as an ordinary failure.
[[noreturn]] static void throwIpcError() {
    qxErr* error = vipcErrGet();
    if (error == nullptr) {
        qxExThrow2(qxExFailed, "vipc", qxErrSevError, "The child process could not be started.");
    }
    qxExThrow(qxExFailed, error);
}

/*
 * vcSysProgram --
 *     Starts a program with its arguments on a pseudo terminal (a second
 *     one for its error output when an error handler is given), in the
 *     shell's environment merged with the extra entries.
 * Results:
 *     The subprocess, with the running child's reference.
 * Side effects:
 *     The creation notifiers are told.  A start that fails, also for a
 *     program that cannot be executed or a directory that cannot be
 *     entered, throws the inter-tool error with nothing left behind.
 */
vcSys* vcSysProgram(const char* path,            // the program
                    char* const* args,           // its arguments, without itself
                    char* const* env,            // extra NAME=VALUE entries, or null
                    vcNotifyProc outFn, qxWord outData,
                    vcNotifyProc errFn, qxWord errData,
                    vcNotifyProc exitFn, qxWord exitData,
                    const char* dir)             // working directory, or null
{
    if (access(path, X_OK) != 0) {
        vipcErrClear(0);
        vipcErrAdd(VIPC_SUBP_NOSTART, 1);
        throwIpcError();
    }
    std::vector<char*> argv = {const_cast<char*>(path)};
    for (char* const* a = args; a != nullptr && *a != nullptr; a++) argv.push_back(*a);
    argv.push_back(nullptr);

    vcSys* sys = static_cast<vcSys*>(qxMemFlAlloc(sizeof(vcSys), "vcSys"));
    memset(sys, 0, sizeof(vcSys));
    sys->command = qxStrCpy(path);
    bool errors = wantsHandler(errFn, errData);
    if (errors) sys->errNotifiers = vcNotifyCreate();

    std::string saved;
    bool moved = false;
    if (dir != nullptr && *dir != '\0') {
        char* cwd = getcwd(nullptr, 0);
        if (cwd != nullptr) saved = cwd;
        free(cwd);
        moved = chdir(dir) == 0;
        if (!moved) {
            // A directory that cannot be entered is no place to run in.
            vipcErrClear(0);
            vipcErrAdd(VIPC_SUBP_NOSTART, 1);
            if (sys->errNotifiers != nullptr) vcNotifyDestroy(sys->errNotifiers);
            qxStrFree(sys->command);
            qxMemFlFree(sys, sizeof(vcSys));
            throwIpcError();
        }
    }
    char** base = vcBrastileV != nullptr ? vcZbEnv(vcBrastileV) : nullptr;
    if (base == nullptr) base = environ;
    char** merged = vcSysEnvMerge(base, env);
    int flags = FlgSTDIO | FlgNOECHO | (errors ? FlgSTDERR : 0);
    vipcErrClear(0);
    vipcSubp* child = vipcExecve(path, argv.data(), merged, 0, flags, onExit,
                                 reinterpret_cast<qxWord>(sys), onOutput,
                                 reinterpret_cast<qxWord>(sys), errors ? onError : nullptr,
                                 reinterpret_cast<qxWord>(sys));
    if (moved && !saved.empty() && chdir(saved.c_str()) != 0) {
        // The old directory has gone: stay where the child started.
    }
    vcSysEnvFree(merged);
    if (child == nullptr) {
        if (sys->errNotifiers != nullptr) vcNotifyDestroy(sys->errNotifiers);
        qxStrFree(sys->command);
        qxMemFlFree(sys, sizeof(vcSys));
        throwIpcError();
    }
    sys->child = child;
    sys->pid = vipcSubpGetPid(child);
    sys->outNotifiers = vcNotifyCreate();
    sys->exitNotifiers = vcNotifyCreate();
    addHandler(sys->outNotifiers, outFn, outData);
    addHandler(sys->exitNotifiers, exitFn, exitData);
    addHandler(sys->errNotifiers, errFn, errData);
    sys->refCount = 1;
    if (createNotifiersV != nullptr) {
        qxWord word = reinterpret_cast<qxWord>(sys);
        vcNotifyCall1(createNotifiersV, vcSysVT, &word);
    }
    return sys;
}

/*
 * ----------------------------------------------------------------------
 * Shell commands and their remote form
 * ----------------------------------------------------------------------
 */

/*
 * vcSys_Escape --
 *     A text that "/bin/csh" reads back as the given one: a double quote
 *     as '"', a single quote as "'", a backslash before blanks and the
 *     characters the shell would take for its own.
 */
std::string vcSys_Escape(const char* text) {
    static const char special[] = " ;*$`|?()[]{}~!/%+-<>=&^\\";
    std::string out;
    for (const char* p = text; *p != '\0'; p++) {
        if (*p == '"') {
            out += "'\"'";
        } else if (*p == '\'') {
            out += "\"'\"";
        } else {
            if (strchr(special, *p) != nullptr) out += '\\';
            out += *p;
        }
    }
    return out;
}

// A text inside the local shell's single quotes: each single quote ends
// them, stands escaped and opens them again.
static std::string singleQuoted(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out;
}

static bool isHostName(const char* host) {
    for (const char* p = host; *p != '\0'; p++) {
        if (!isalnum(static_cast<unsigned char>(*p)) && *p != '.' && *p != '_' && *p != '-') {
            return false;
        }
    }
    return true;
}

/*
 * vcSys_RemoteCommand --
 *     The command line that runs command on host through "xhost" and the
 *     remote shell "ersh", with DISPLAY pointing back at this host and,
 *     given a directory, run there.  The command itself for no host or
 *     this host; an interactive remote shell for no command.
 * Side effects:
 *     An ordinary failure for a host name outside letters, digits, ".",
 *     "_" and "-".
 */
std::string vcSys_RemoteCommand(const char* command,     // the command, or null
                                const char* host,        // the host, or null
                                const char* dir,         // directory there, or null
                                const char* display,     // this DISPLAY, or null
                                const char* localHost)   // this host's name
{
    std::string cmd = command != nullptr ? command : "";
    if (host == nullptr || *host == '\0' || strcmp(host, localHost) == 0) return cmd;
    if (!isHostName(host)) {
        std::string text = std::string("The host name ") + host +
                           " holds characters other than letters, digits, \".\", \"_\" and \"-\".";
        qxExThrow2(qxExFailed, "vcore", qxErrSevError, text.c_str());
    }
    if (cmd.empty()) return std::string("ersh ") + host;
    std::string shown;
    if (display != nullptr) {
        if (display[0] == ':' || strncmp(display, "unix:", 5) == 0) {
            shown = std::string(localHost) + strchr(display, ':');
        } else {
            shown = display;
        }
    }
    std::string body = "setenv\\ DISPLAY\\ " + vcSys_Escape(shown.c_str()) + "\\;";
    // The directory is read by the remote login shell and again by the
    // remote "/bin/csh": escaped twice.
    if (dir != nullptr && *dir != '\0') body += "cd\\ " + vcSys_Escape(vcSys_Escape(dir).c_str()) + "\\;";
    body += vcSys_Escape(cmd.c_str());
    return std::string("xhost ") + host + "; ersh " + host + " /bin/csh -fc '" + singleQuoted(body) +
           "'";
}

static std::string thisHost() {
    char name[256];
    if (gethostname(name, sizeof name) != 0) return "";
    name[sizeof name - 1] = '\0';
    return name;
}

vcSys* vcSysCommand2(const char* command, char* const* env, vcNotifyProc outFn, qxWord outData,
                     vcNotifyProc errFn, qxWord errData, vcNotifyProc exitFn, qxWord exitData,
                     const char* host, const char* dir) {
    std::vector<char*> args;
    std::string line;
    // An interactive shell is a local "/bin/csh", or the remote form's
    // interactive shell on the host when one is given.
    bool interactive = command == nullptr || *command == '\0' || strcmp(command, cshPath) == 0;
    if (!interactive || (host != nullptr && *host != '\0')) {
        line = vcSys_RemoteCommand(interactive ? "" : command, host, dir, getenv("DISPLAY"),
                                   thisHost().c_str());
    }
    if (!line.empty()) args = {const_cast<char*>("-fc"), line.data()};
    args.push_back(nullptr);
    vcSys* sys = vcSysProgram(cshPath, args.data(), env, outFn, outData, errFn, errData, exitFn,
                              exitData, nullptr);
    char* copy = qxStrCpy(command != nullptr ? command : "");
    qxStrFree(sys->command);
    sys->command = copy;
    return sys;
}

/*
 * vcSysCommand --
 *     Runs a command line under "/bin/csh -fc" (an interactive shell for
 *     no command or "/bin/csh" itself), on another host when one is given.
 */
vcSys* vcSysCommand(const char* command, char* const* env, vcNotifyProc outFn, qxWord outData,
                    vcNotifyProc errFn, qxWord errData, vcNotifyProc exitFn, qxWord exitData,
                    const char* host) {
    return vcSysCommand2(command, env, outFn, outData, errFn, errData, exitFn, exitData, host,
                         nullptr);
}

/*
 * ----------------------------------------------------------------------
 * Running children
 * ----------------------------------------------------------------------
 */

/*
 * vcSysTypeIn --
 *     Writes text to the child's standard input.  The inter-tool error is
 *     thrown when it cannot be written, also once the child has ended (no
 *     record to write to: the text would otherwise vanish unnoticed).
 */
void vcSysTypeIn(vcSys* sys, const char* text) {
    vipcErrClear(0);
    if (sys->child == nullptr) {
        vipcErrAdd(VIPC_SUBP_NORECORD, 0);
        throwIpcError();
    }
    if (vipcSubpWrite(sys->child, text) < 0) throwIpcError();
}

/*
 * descendantsOf --
 *     Every process below pid in the process tree, as it stands now: the
 *     programs a command started, which a child without a session of its
 *     own shares no process group with.
 */
static std::vector<pid_t> descendantsOf(pid_t pid) {
    std::vector<pid_t> below{pid};
    DIR* proc = opendir("/proc");
    if (proc == nullptr) return {};
    std::vector<std::pair<pid_t, pid_t>> parents;   // (process, its parent)
    while (dirent* e = readdir(proc)) {
        if (!isdigit(static_cast<unsigned char>(e->d_name[0]))) continue;
        std::string path = std::string("/proc/") + e->d_name + "/stat";
        FILE* f = fopen(path.c_str(), "r");
        if (f == nullptr) continue;
        char line[512];
        bool got = fgets(line, sizeof line, f) != nullptr;
        fclose(f);
        // "pid (name) state ppid ...": the name may hold blanks and ')'.
        const char* end = got ? strrchr(line, ')') : nullptr;
        char state;
        int parent;
        if (end != nullptr && sscanf(end + 1, " %c %d", &state, &parent) == 2) {
            parents.emplace_back(pid_t(atoi(e->d_name)), pid_t(parent));
        }
    }
    closedir(proc);
    // Collect the whole subtree first: a parent that goes hands its
    // children on to another.
    for (size_t i = 0; i < below.size(); i++) {
        for (const auto& [p, parent] : parents) {
            if (parent == below[i]) below.push_back(p);
        }
    }
    below.erase(below.begin());
    return below;
}

/*
 * vcSysKill --
 *     SIGHUP (Normal) or SIGKILL (Severe) to the child and to everything
 *     it started: its process group when it leads one (a session on its
 *     terminals), as closing the terminal would, and in any case the
 *     processes below it.  Nothing once it has ended.  Message 1302 when
 *     the signal cannot be sent, unless the process is already gone.
 */
void vcSysKill(vcSys* sys, int strength) {
    if (sys->child == nullptr || sys->pid <= 0) return;
    int sig = strength == vcSysSevere ? SIGKILL : SIGHUP;
    // The tree is taken before anything is signalled (a parent that goes
    // hands its children on), and the child is signalled before them, so
    // that it ends by the signal rather than by seeing its command end.
    std::vector<pid_t> below = descendantsOf(sys->pid);
    int sent = getpgid(sys->pid) == sys->pid ? kill(-sys->pid, sig) : kill(sys->pid, sig);
    for (pid_t p : below) kill(p, sig);
    if (sent != 0 && errno != ESRCH) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_SYS_KILL_FAILED, sys->command,
                       errno);
    }
}

void vcSysCallOnOutput(vcSys* sys, vcNotifyProc fn, qxWord data) {
    addHandler(sys->outNotifiers, fn, data);
}

void vcSysCallOnExit(vcSys* sys, vcNotifyProc fn, qxWord data) {
    if (sys->exitNotifiers != nullptr) addHandler(sys->exitNotifiers, fn, data);
}

static void createNotifiersDestroy() {
    if (createNotifiersV != nullptr) vcNotifyDestroy(createNotifiersV);
    createNotifiersV = nullptr;
}

void vcSysCallOnCreate(vcNotifyProc fn, qxWord data) {
    if (createNotifiersV == nullptr) {
        createNotifiersV = vcNotifyCreate();
        qxOnExitAdd2(createNotifiersDestroy);
    }
    addHandler(createNotifiersV, fn, data);
}

// Output as whole lines from now on.
void vcSysLineBuffer(vcSys* sys) {
    if (sys->lineBuf == nullptr) sys->lineBuf = qxStrBufCreate(1024);
}

/*
 * ----------------------------------------------------------------------
 * The script package "vcSys"
 * ----------------------------------------------------------------------
 */

// A procedure of a script call as a handler pair: nil (the empty list)
// is none.
static vcNotifyProc procFn(vscmSexp proc) {
    return proc != nullptr ? vcNotifyKestrelProc() : qxDummyProcAs<vcNotifyProc>();
}

// Texts of a string or a list of strings, kept while the call runs.
static std::vector<std::string> textsOf(vscmSexp value) {
    std::vector<std::string> texts;
    if (vscmIsString(value)) {
        texts.emplace_back(vscmStrText(value));
        return texts;
    }
    for (vscmSexp p = value; vscmTypeOf(p) == vscmTypeCons; p = p->b.sexp) {
        char* text = reinterpret_cast<char*>(vscmSexpToTypespecData(qxStringVT, p->a.sexp));
        texts.emplace_back(text);
        qxStrFree(text);
    }
    return texts;
}

static std::vector<char*> pointersOf(std::vector<std::string>& texts) {
    std::vector<char*> p;
    for (std::string& t : texts) p.push_back(t.data());
    p.push_back(nullptr);
    return p;
}

static const char* optText(vscmSexp value) {
    return vscmIsString(value) ? vscmStrText(value) : nullptr;
}

static char* sName(vcSys* sys) { return qxStrCpy(sysFormat(sys)); }
static void sTypeIn(vcSys* sys, const char* text) { vcSysTypeIn(sys, text); }
static void sKill(vcSys* sys, int strength) { vcSysKill(sys, strength); }
static void sCallOnOutput(vcSys* sys, vscmSexp proc) {
    vcSysCallOnOutput(sys, procFn(proc), reinterpret_cast<qxWord>(proc));
}
static void sCallOnExit(vcSys* sys, vscmSexp proc) {
    vcSysCallOnExit(sys, procFn(proc), reinterpret_cast<qxWord>(proc));
}
static void sCallOnCreate(vscmSexp proc) {
    vcSysCallOnCreate(procFn(proc), reinterpret_cast<qxWord>(proc));
}
static int sPid(vcSys* sys) { return vcSysPid(sys); }
static void sLineBuffer(vcSys* sys) { vcSysLineBuffer(sys); }

/*
 * scriptStart --
 *     The scripts' Program, Command and Command2: a program with its
 *     arguments, or a command line with a host and a directory; the
 *     result carries a reference of its own for the script.
 */
static vcSys* scriptStart(const char* what, vscmSexp argsValue, vscmSexp envValue, vscmSexp out,
                          vscmSexp err, vscmSexp exit, const char* host, const char* dir,
                          bool program) {
    vscmGcVar o(out), e(err), x(exit);
    std::vector<std::string> argTexts = textsOf(argsValue);
    std::vector<std::string> envTexts = textsOf(envValue);
    std::vector<char*> args = pointersOf(argTexts);
    std::vector<char*> env = pointersOf(envTexts);
    char* const* extra = envTexts.empty() ? nullptr : env.data();
    vcSys* sys = program
                     ? vcSysProgram(what, args.data(), extra, procFn(o.v), reinterpret_cast<qxWord>(o.v),
                                    procFn(e.v), reinterpret_cast<qxWord>(e.v), procFn(x.v),
                                    reinterpret_cast<qxWord>(x.v), dir)
                     : vcSysCommand2(what, extra, procFn(o.v), reinterpret_cast<qxWord>(o.v),
                                     procFn(e.v), reinterpret_cast<qxWord>(e.v), procFn(x.v),
                                     reinterpret_cast<qxWord>(x.v), host, dir);
    return vcSysCopy(sys);
}

// The arguments of a call with up to n trailing optional ones as nil.
static std::vector<vscmSexp> argsWithOptional(vscmSexp list, int required, int total,
                                              const char* name) {
    std::vector<vscmSexp> args;
    for (vscmSexp p = list; vscmTypeOf(p) == vscmTypeCons; p = p->b.sexp) args.push_back(p->a.sexp);
    if (int(args.size()) < required || int(args.size()) > total) {
        std::string text = std::string("vcSys.") + name + " takes " + std::to_string(required) +
                           " to " + std::to_string(total) + " arguments, not " +
                           std::to_string(args.size()) + ".";
        qxExThrow2(qxExFailed, "vcore", qxErrSevError, text.c_str());
    }
    args.resize(size_t(total), nullptr);
    return args;
}

static vscmSexp wrapSys(vcSys* sys) {
    qxWord word = reinterpret_cast<qxWord>(sys);
    return vscmTypespecCons(vcSysVT, &word);
}

static char* textArg(vscmSexp value) {
    return reinterpret_cast<char*>(vscmSexpToTypespecData(qxStringVT, value));
}

static vscmSexp lProgram(vscmSexp list) {
    std::vector<vscmSexp> a = argsWithOptional(list, 6, 7, "Program");
    char* path = textArg(a[0]);
    vcSys* sys = nullptr;
    qxExTry(qxExAll, [&] { sys = scriptStart(path, a[1], a[2], a[3], a[4], a[5], nullptr, optText(a[6]), true); },
            [&] {
                qxStrFree(path);
                qxExThrow(qxExTagV, qxExErrV);
            });
    qxStrFree(path);
    return wrapSys(sys);
}

static vscmSexp commandCall(vscmSexp list, int total, const char* name) {
    std::vector<vscmSexp> a = argsWithOptional(list, 5, total, name);
    const char* command = optText(a[0]);
    std::string text = command != nullptr ? command : "";
    vcSys* sys = scriptStart(text.c_str(), nullptr, a[1], a[2], a[3], a[4], optText(a[5]),
                             total > 6 ? optText(a[6]) : nullptr, false);
    return wrapSys(sys);
}

static vscmSexp lCommand(vscmSexp list) { return commandCall(list, 6, "Command"); }
static vscmSexp lCommand2(vscmSexp list) { return commandCall(list, 7, "Command2"); }

static const vscmCallbackRec sysRows[] = {
    {vcScriptFn<sName>, "Name", qxStringVT, 1, {vcSysVT}},
    {vcScriptFn<sTypeIn>, "TypeIn", qxVoidVT, 2, {vcSysVT, qxStringVT}},
    {vcScriptFn<sKill>, "Kill", qxVoidVT, 2, {vcSysVT, vcSysKillVT}},
    {vcScriptFn<sCallOnOutput>, "CallOnOutput", qxVoidVT, 2, {vcSysVT, vscmVT}},
    {vcScriptFn<sCallOnExit>, "CallOnExit", qxVoidVT, 2, {vcSysVT, vscmVT}},
    {vcScriptFn<sCallOnCreate>, "CallOnCreate", qxVoidVT, 1, {vscmVT}},
    {vcScriptFn<sPid>, "Pid", qxIntVT, 1, {vcSysVT}},
    {vcScriptFn<sLineBuffer>, "LineBuffer", qxVoidVT, 1, {vcSysVT}},
};

/*
 * vcSysInit --
 *     Fills the package "vcSys" (given by start-up): the typespecs of
 *     subprocesses, modes and strengths, and the script functions;
 *     Program, Command and Command2 take their trailing arguments as
 *     optional.
 */
void vcSysInit(vscmSexp package) {
    vscmRegisterType(vcSysVT, package);
    vscmRegisterType(vcSysModeVT, package);
    vscmRegisterType(vcSysKillVT, package);
    for (const vscmCallbackRec& row : sysRows) vscmRegisterCallback(package, &row);
    static const struct {
        const char* name;
        vscmLsubr fn;
    } starts[] = {{"Program", lProgram}, {"Command", lCommand}, {"Command2", lCommand2}};
    for (const auto& s : starts) {
        vscmDefvar(vscmStaticStringToSymbol(s.name), vscmSubrcons(s.name, vscmTypeLsubr, vscmFnOf(s.fn)),
                   package);
    }
}
