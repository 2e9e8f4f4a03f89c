// vitcTool.cc -- tool-layer start-up and shut-down: the process's contexts,
// the connection to the name server "vnsd" (started when none answers), the
// reply and message channels, the standard handlers and the self-pipe.

#include "qxEx.h"
#include "vipcFrame.h"
#include "vipcIsock.h"
#include "vipcMsg.h"
#include "vipcName.h"
#include "vipcSubp.h"
#include "vitc.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Nonzero only in the name server's own process: vitcInit then stops once the internal and
// wildcard contexts exist, and the announcements, "ToolStopped" and "vshutdown" calls to the name
// server are skipped.
int vipcVnsdProcess;
vipcCntx* vipcCntxFid;
vipcCntx* vipcCntxVnsd;
vipcCntx* vipcCntxReply;
vipcChan* vipcVnsdChanV;
vipcChan* vipcReplyChanV;
vipcChan* vipcMsgChanV;
vipcChan* vipcBrdChanV;
// Seconds allowed both for a started vnsd to detach and for the connection attempts that follow
// it; the environment can replace it through vitcReadTimeOuts.
int vipcTimeOutVnsdExecV = 18;

extern int vitcSelfPipeV[2];
// Event id of the self-pipe's read end, kept so that vipcCleanup can remove the event before
// closing the pipe; 0 while none is added.
static qxWord selfPipeInputV;
// Set again only by vipcRestoreIpc; while set, vitcInit reads the time-outs, installs the signal
// handlers, reads VFRAMEID and registers the standard handlers.
static int firstStartV = 1;
static int firstSrcCntxV = 1;
// Set for the length of vitcInit so that a call made from inside it returns the internal context
// instead of starting again; every exit path, initFail included, clears it.
static int inInitV;
// Allocated by the first vipcCallOnShutdown and taken away by vipcShutdown, so it is null both
// before any registration and after a shutdown.
static std::vector<std::pair<void (*)(qxWord), qxWord>>* shutdownLstV;

// A time-out from the environment: atoi, clamped to 0..3600.
static void timeOutFrom(const char* name, int* value) {
    const char* text = getenv(name);
    if (text == nullptr) return;
    // atoi gives 0 for text that is not a number, so such a value sets 0; "5000" is stored as 3600
    // and "-3" as 0.
    int n = atoi(text);
    *value = n < 0 ? 0 : n > 3600 ? 3600 : n;
}

void vitcReadTimeOuts() {
    // -1 marks VIPC_TIMEOUT unset, since timeOutFrom writes only when the variable exists and
    // never stores a negative value. The specific variables are read after it and win:
    // VIPC_TIMEOUT=5 with VIPC_TIMEOUT_REPLY=30 gives reply 30, handshake 5 and vnsd start 5. The
    // additional reply time is not covered by VIPC_TIMEOUT.
    int all = -1;
    timeOutFrom("VIPC_TIMEOUT", &all);
    if (all >= 0) vipcTimeOutReplyV = vipcTimeOutHandshakeV = vipcTimeOutVnsdExecV = all;
    timeOutFrom("VIPC_TIMEOUT_REPLY", &vipcTimeOutReplyV);
    timeOutFrom("VIPC_TIMEOUT_REPLY_ADDTNL", &vipcTimeOutReplyAddtnlV);
    timeOutFrom("VIPC_TIMEOUT_HANDSHAKE", &vipcTimeOutHandshakeV);
    timeOutFrom("VIPC_TIMEOUT_VNSD_EXEC", &vipcTimeOutVnsdExecV);
}

static bool killOldVnsd() {
    const char* text = getenv("VIPC_KILL_PRE_52_VNSD");
    // The match is case-insensitive ("true" counts); the answer only chooses which error number a
    // failed start reports.
    return text != nullptr && strcasecmp(text, "TRUE") == 0;
}

// Adds the step's number and throws the pending chain (tag 0x2); with
// down set, the layer is shut down first.
[[noreturn]] static void initFail(int number, bool down) {
    // Cleared before anything else, so that a later vitcInit, including one made while shutting
    // down, is not taken for a call from inside start-up.
    inInitV = 0;
    vipcErrAdd(number, 0);
    // The chain is taken before vipcShutdown and vipcErrClear run, so that errors raised while
    // shutting down are cleared rather than thrown with it.
    qxErr* chain = vipcErrGet();
    if (down) {
        vipcShutdown(nullptr);
        vipcErrClear(0);
    }
    if (chain == nullptr) chain = qxErrBuild("vitcInit", "vipc", VIPC_NO_REASON);
    qxExThrow(qxExFailed, chain);
}

// Whether seconds have passed since start.  The waits below count on a
// steady clock: whole seconds of the calendar clock could end a wait of
// "one second" a moment after it began.
static bool secondsPassed(std::chrono::steady_clock::time_point start, int seconds) {
    return std::chrono::steady_clock::now() - start >= std::chrono::seconds(seconds);
}

// Runs "vnsd" from the search path and waits for it to detach, at most
// vipcTimeOutVnsdExecV seconds (one that stays in the foreground is left
// running).  Returns false when it could not be run.
static bool runVnsd() {
    // The child replaces itself with vnsd found on PATH; when execvp fails it leaves through
    // _exit(127), which the parent reads as "could not be run".
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        char name[] = "vnsd";
        char* argv[] = {name, nullptr};
        execvp("vnsd", argv);
        _exit(127);
    }
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        int status = 0;
        // Polled every 20 ms without blocking. A vnsd that forks and exits 0 ends the wait at once
        // with true, and so does a waitpid error other than EINTR; an exit status of 127 gives
        // false.
        pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) return !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
        if (got < 0 && errno != EINTR) return true;
        // At the time-out the child is left running and counted as started.
        if (secondsPassed(start, vipcTimeOutVnsdExecV)) return true;
        usleep(20000);
    }
}

static vipcChan* connectVnsd(int port, uint32_t addr) {
    // A client stream whose input goes to vipcDispatcher; a failed attempt's errors are cleared
    // because the caller may simply try again.
    vipcChan* chan = vitcIsockOpen("Vnsd", "vitcNameDFLT", CidMSG, ModeCLIENT, 0, 0, port, addr,
                                   IsockSTREAM, vipcDispatcher, 0, FlgCHAN_ARG);
    if (chan == nullptr) vipcErrClear(0);
    return chan;
}

// Steps 8 and 9: the name server's channel, starting vnsd when none answers.
static void startVnsdChan() {
    // The same lookup and default port that the name server uses for its listener, so that both
    // sides agree on the port.
    int port = vipcIsockPortNum("vnsd", "tcp", 58927);
    const char* host = getenv("VNSD_HOSTNAME");
    // An empty VNSD_HOSTNAME counts as unset; when the lookup fails the address stays 0 and the
    // lookup's error is cleared.
    const uint32_t* inet = vipcIsockHnmToInet(host != nullptr && *host ? host : nullptr);
    uint32_t addr = inet != nullptr ? *inet : 0;
    vipcErrClear(0);
    // A name server on this host is reached on loopback, where it listens
    // while no other host may connect.
    if (addr != 0 && vipcIsockIsLocal(addr)) addr = htonl(INADDR_LOOPBACK);
    vipcVnsdChanV = connectVnsd(port, addr);
    if (vipcVnsdChanV != nullptr) return;
    // vnsd is started only after a first attempt to connect has failed; a vnsd that cannot be run
    // at all is reported as VIPC_TOOL_NOVNSD.
    if (!runVnsd()) initFail(VIPC_TOOL_NOVNSD, false);
    auto start = std::chrono::steady_clock::now();
    // Retries once a second until the time-out; with the default of 18 this gives at most about 18
    // further attempts.
    while (vipcVnsdChanV == nullptr && !secondsPassed(start, vipcTimeOutVnsdExecV)) {
        vipcVnsdChanV = connectVnsd(port, addr);
        if (vipcVnsdChanV == nullptr) sleep(1);
    }
    if (vipcVnsdChanV == nullptr) {
        initFail(killOldVnsd() ? VIPC_TOOL_OLDVNSD : VIPC_TOOL_NOCONNECT, false);
    }
}

// Sends "src cntx create" for every alias of this process (after a
// reconnection, so that a new name server knows them).
static void announceAlias(vipcCntx* c, qxWord) {
    // A context still carrying the default tool id is the process's own name, not an alias, so
    // nothing is sent for it.
    if (c->tid == nullptr || strcmp(c->tid, "vitcTidDFLT") == 0) return;   // not an alias
    vitcSend("src cntx create", c, vipcCntxVnsd, 0, DTypeCNTX, qxWord(c), FlgVNSD);
}

// Registers a server channel with the name server and waits for the
// acknowledgment: an answer left waiting would later be taken for the
// reply of another call.
static bool registerChan(vipcChan* chan) {
    // The reply matters only as a sign that the name server acknowledged; its content is not read.
    vipcMsg* reply = vitcCall("Channel Registration", vitcCntxInt, vipcCntxVnsd, 0, DTypeCHAN,
                              qxWord(chan), nullptr, 0, FlgVNSD);
    vipcMsgDestroy(reply);
    return reply != nullptr;
}

/*
 * vitcInit --
 *     Starts the tool layer, or rebuilds what is missing of it.
 * Results:
 *     The internal context; failures are thrown (tag 0x2).
 */
vipcCntx* vitcInit() {
    // Returns the internal context without rebuilding anything while a start-up is already under
    // way.
    if (inInitV != 0) return vitcCntxInt;   // a registration made during start-up
    inInitV = 1;
    // Captured on entry because firstStartV is cleared only when vitcInit succeeds.
    bool first = firstStartV != 0;
    if (first) {
        vitcReadTimeOuts();
        if (vipcSigSetHandlers() != 0) initFail(VIPC_TOOL_SIGPIPE, false);
    }
    vipcErrMsgFile(0);
    if (vipcToolIdV == nullptr) vipcToolIdV = "vitcTidDFLT";
    if (first) {
        const char* fid = getenv("VFRAMEID");
        if (fid != nullptr) vipcFrameIdV = atoi(fid);
    }
    // Each piece is built only when its global is null, so that a later call rebuilds just what
    // was lost; vitcConnClosed, for instance, nulls only the name server's channel and context.
    if (vitcCntxInt == nullptr) {
        vitcCntxInt = vitcCntxCreate(-1, -1, -1, "vitcTidDFLT", "vitcNameDFLT", "vhnmDFLT", -1,
                                     CidMSG);
        if (vitcCntxInt == nullptr) initFail(VIPC_TOOL_INTCNTX, false);
    }
    if (vipcCntxFid == nullptr) {
        // A wildcard context: the source of the standard handlers and the destination of
        // "ToolStarted".
        vipcCntxFid = vitcCntxCreate(-1, -1, -1, "*", "*", nullptr, 0, 0);
        if (vipcCntxFid == nullptr) initFail(VIPC_TOOL_FIDCNTX, false);
    }
    if (vipcVnsdProcess != 0) {
        firstStartV = 0;
        inInitV = 0;
        return vitcCntxInt;
    }
    bool reconnect = false;
    if (vipcVnsdChanV == nullptr) {
        startVnsdChan();
        // A reconnection is when the reply channel survived from an earlier start: the new name
        // server has none of this process's registrations yet.
        reconnect = vipcReplyChanV != nullptr;
    }
    if (vipcCntxVnsd == nullptr) {
        vipcCntxVnsd = vipcCntxCopy(vipcVnsdChanV->cntx);
        if (vipcCntxVnsd == nullptr) initFail(VIPC_TOOL_VNSDCNTX, false);
    }
    if (reconnect) {
        // The reply channel goes first so that the name server can answer the calls that follow;
        // it is also on vipcChanServerLst (linked below), hence the skip in the loop.
        if (!registerChan(vipcReplyChanV)) initFail(VIPC_TOOL_REREGCHAN, false);
        for (vipcChan* ch = vipcChanServerLst; ch != nullptr; ch = ch->next) {
            if (ch != vipcReplyChanV && !registerChan(ch)) initFail(VIPC_TOOL_REREGCHAN, false);
        }
        // The aliases and dispatch entries are announced again as well, so that the new name
        // server can resolve names and route multicasts to this process.
        vitcAliasTraverse(vitcCntxInt, announceAlias, 0);
        for (vipcDsptch* d = vipcDsptchLst; d != nullptr; d = d->next) {
            vipcMsg* reply = vitcCall("Multicast Message Registration", vitcCntxInt, vipcCntxVnsd,
                                      0, DTypeDSPTCH, qxWord(d), nullptr, 0, FlgVNSD);
            if (reply == nullptr) initFail(VIPC_TOOL_REREGDSPTCH, false);
            vipcMsgDestroy(reply);
        }
    }
    if (vipcReplyChanV == nullptr) {
        // A datagram server socket through which the name server's answers arrive.
        vipcReplyChanV = vitcIsockOpen("vitcTidDFLT", "vitcNameDFLT", CidREPLY, ModeSERVER, 0, 0,
                                       0, 0, IsockDGRAM, vipcDropHandler, 0, FlgCHAN_ARG);
        // Chosen before the check because the same number reports both a failed open and a failed
        // registration.
        int fail = killOldVnsd() ? VIPC_TOOL_OLDVNSD : VIPC_TOOL_NOCONNECT;
        if (vipcReplyChanV == nullptr) initFail(fail, true);
        vipcCntxReply = vipcCntxCopy(vipcReplyChanV->cntx);
        if (vipcCntxReply == nullptr) initFail(VIPC_TOOL_REPLYCNTX, true);
        if (!registerChan(vipcReplyChanV)) initFail(fail, true);
        // Linked into the server list so that a reconnection registers it again and dropChan
        // unlinks it.
        vipcChanLink(&vipcChanServerLst, vipcReplyChanV);
    }
    if (vipcMsgChanV == nullptr) {
        vipcMsgChanV = vipcChanOpen(vitcCntxInt, EndpntISOCK, ModeSERVER, vipcDispatcher, 0,
                                    FlgCHAN_ARG);
        if (vipcMsgChanV == nullptr) {
            initFail(killOldVnsd() ? VIPC_TOOL_OLDVNSD : VIPC_TOOL_MSGCHAN, true);
        }
    }
    if (first) {
        vipcCntx* own = vipcMsgChanV->cntx;
        // A handler whose err is 0 may fail to register: its error is cleared and start-up goes
        // on. Any other failure shuts the layer down.
        struct { const char* mid; vipcCntx* src; vitcHandlerProc fn; int err; } std[] = {
            {"Connection Closed", nullptr, vitcConnClosed, VIPC_TOOL_STDREG},
            {"Tool Status", vipcCntxFid, vitcToolStatus, VIPC_TOOL_REGSTATUS},
            {"ToolStopped", vipcCntxFid, vitcToolStop, VIPC_TOOL_STDREG},
            {"vshutdown", vipcCntxFid, vitcShutdownHandler, VIPC_TOOL_STDREG},
            {"Ping", nullptr, vitcPing, VIPC_TOOL_REGPING},
            {"Pong", nullptr, vitcPing, VIPC_TOOL_REGPONG},
            {"src cntx create", nullptr, vitcSrcCntxCreateHandler, 0},
            {"src cntx destroy", nullptr, vitcSrcCntxDestroyHandler, 0},
        };
        for (auto& s : std) {
            if (vitcRegisterInternal(s.mid, own, s.src, s.fn, 0) != 0) {
                if (s.err != 0) initFail(s.err, true);
                vipcErrClear(0);
            }
        }
    }
    if (vitcSelfPipeV[0] < 0) {
        // When pipe2 fails the descriptors stay negative, and the next vitcInit tries again.
        if (pipe2(vitcSelfPipeV, O_NONBLOCK | O_CLOEXEC) == 0) {
            selfPipeInputV = vipcEventAdd(vitcSelfPipeV[0], ModeREAD, vitcIntraProcessRead,
                                          qxWord(vitcSelfPipeV[0]));
        }
    }
    firstStartV = 0;
    inInitV = 0;
    return vitcCntxInt;
}

/*
 * vitcSrcCntxCreate --
 *     A new source context: this process under another tool id and name.
 */
vipcCntx* vitcSrcCntxCreate(const char* tid, const char* name) {
    // Both checks throw through qxEx_PreCond: the tool id is required and must not contain ':'.
    if (tid == nullptr || *tid == '\0') qxEx_PreCond("vitcSrcCntxCreate", "vipc", VIPC_SRC_NOTID);
    if (strchr(tid, ':') != nullptr) qxEx_PreCond("vitcSrcCntxCreate", "vipc", VIPC_SRC_COLON);
    if (name == nullptr) name = "vitcNameDFLT";
    // The first source context also becomes vipcCntxDflt, a copy of the internal context under
    // this tid and name, on which Ping and Pong are registered. firstSrcCntxV is set again by
    // vipcCleanup.
    if (firstSrcCntxV != 0) {
        if (vitcInit() == nullptr) initFail(VIPC_SRC_NOINIT, false);
        vipcCntxDflt = vipcCntxCopy(vitcCntxInt);
        vitcCntxSetTid(vipcCntxDflt, tid);
        vitcCntxSetName(vipcCntxDflt, name);
        if (vitcRegister("Ping", vipcCntxDflt, nullptr, vitcPing, 0) != 0) {
            initFail(VIPC_TOOL_REGPING, true);
        }
        if (vitcRegister("Pong", vipcCntxDflt, nullptr, vitcPing, 0) != 0) {
            initFail(VIPC_TOOL_REGPONG, true);
        }
        firstSrcCntxV = 0;
    }
    // The alias is recorded locally first, then announced to the name server, which keeps it in
    // its alias list.
    if (vitcAliasAdd(vitcCntxInt, tid, name) != 0) initFail(VIPC_SRC_ALIAS, false);
    vipcCntx* c = vipcCntxCopy(vitcCntxInt);
    vitcCntxSetTid(c, tid);
    vitcCntxSetName(c, name);
    if (vipcVnsdProcess == 0 &&
        vitcSend("src cntx create", c, vipcCntxVnsd, 0, DTypeCNTX, qxWord(c), FlgVNSD) != 0) {
        vipcCntxDestroy(c);
        initFail(VIPC_SRC_ANNOUNCE, false);
    }
    return c;
}

int vitcSrcCntxDestroy(vipcCntx* c) {
    // A null context, or one whose alias is not known, fails with VIPC_SRC_DESTROY.
    if (c == nullptr || vitcAliasDel(vitcCntxInt, c->tid, c->name) != 0) {
        vipcErrAdd(VIPC_SRC_DESTROY, 0);
        return -1;
    }
    if (vipcVnsdProcess == 0 && vipcVnsdChanV != nullptr) {
        // The name server removes the alias and acknowledges; the reply is discarded and errors
        // are cleared, so an unreachable name server does not stop the local destroy.
        vipcMsgDestroy(vitcCall("ToolStopped", c, vipcCntxVnsd, 0, DTypeCNTX, qxWord(c), nullptr,
                                0, FlgVNSD));
        vipcErrClear(0);
    }
    vipcCntxDestroy(c);
    return 0;
}

int vitcToolStartNotify(vipcCntx* c) {
    // A multicast to the wildcard context announcing the given context.
    return vitcSend("ToolStarted", c, vipcCntxFid, 0, DTypeCNTX, qxWord(c), FlgMULTI);
}

int vipcEndInit() {
    static int sentV;
    // sentV is never reset, not even by vipcCleanup, so "ToolStarted" goes out at most once per
    // process. A call made before any source context exists sends nothing, and a later call can
    // still send it.
    if (sentV != 0 || vipcCntxDflt == nullptr) return 0;
    sentV = 1;
    return vitcToolStartNotify(vipcCntxDflt);
}

void vipcCallOnShutdown(void (*fn)(qxWord), qxWord data) {
    if (shutdownLstV == nullptr) shutdownLstV = new std::vector<std::pair<void (*)(qxWord), qxWord>>;
    shutdownLstV->emplace_back(fn, data);
}

void vipcShutdown(vipcCntx*) {
    if (shutdownLstV != nullptr) {
        // The list is detached before the callbacks run, so a callback that registers another
        // lands on a fresh list and a nested vipcShutdown does not run the callbacks again.
        // Callbacks run in registration order.
        auto* list = shutdownLstV;
        shutdownLstV = nullptr;
        for (auto& e : *list) e.first(e.second);
        delete list;
    }
    if (vipcVnsdProcess == 0 && vipcVnsdChanV != nullptr && vitcCntxInt != nullptr) {
        // The name server acknowledges, drops this tool and sends "ToolStopped" to the others.
        vipcMsgDestroy(vitcCall("vshutdown", vitcCntxInt, vipcCntxVnsd, 0, DTypeCNTX,
                                qxWord(vitcCntxInt), nullptr, 0, FlgVNSD));
        vipcErrClear(0);
    }
    vipcCleanup();
}

static void dropChan(vipcChan** chan) {
    if (*chan != nullptr) {
        // Unlinked from the server list only when it is on it, then closed; the global is nulled
        // so that vitcInit builds it again.
        for (vipcChan* at = vipcChanServerLst; at != nullptr; at = at->next) {
            if (at == *chan) {
                vipcChanUnlink(&vipcChanServerLst, *chan);
                break;
            }
        }
        vipcRealChanClose(*chan);
        *chan = nullptr;
    }
}

void vipcCleanup() {
    while (vipcSubpLst != nullptr) vipcSubpDestroy(vipcSubpLst);
    vipcDsptchFreeAll();
    dropChan(&vipcMsgChanV);
    dropChan(&vipcReplyChanV);
    // next is read before each close, since closing may take the channel off the list.
    for (vipcChan* ch = vipcChanLst; ch != nullptr;) {
        vipcChan* next = ch->next;
        if (ch != vipcVnsdChanV) vipcRealChanClose(ch);
        ch = next;
    }
    vipcIsockDropHandshaking();
    dropChan(&vipcVnsdChanV);
    while (vipcChanServerLst != nullptr) {
        vipcChan* ch = vipcChanServerLst;
        vipcChanUnlink(&vipcChanServerLst, ch);
        vipcRealChanClose(ch);
    }
    // Each context is destroyed and nulled so that vitcInit creates it anew.
    for (vipcCntx** c : {&vipcCntxVnsd, &vipcCntxDflt, &vitcCntxInt, &vipcCntxFid, &vipcCntxReply}) {
        vipcCntxDestroy(*c);
        *c = nullptr;
    }
    // firstStartV is not reset here, so a later vitcInit does not register the standard handlers
    // again; vipcRestoreIpc resets it as well.
    firstSrcCntxV = 1;
    vipcMsgSeqNumV = 0;
    vnsdMsgSeqNumV = 0;
    vipcErrMsgFile(1);
    vipcToolIdV = nullptr;
    vitcAliasTableDestroy();
    vitcIntraProcessFree();
    vitcRawStringCleanup();
    // Nulled to -1 after closing, which is what makes vitcInit create a new pipe.
    if (vitcSelfPipeV[0] >= 0) {
        if (selfPipeInputV != 0) vipcEventDel(selfPipeInputV);
        selfPipeInputV = 0;
        close(vitcSelfPipeV[0]);
        close(vitcSelfPipeV[1]);
        vitcSelfPipeV[0] = vitcSelfPipeV[1] = -1;
    }
}

void vipcRestoreIpc() {
    vipcCleanup();
    // The next vitcInit then also rereads the time-outs, sets the signal handlers and registers
    // the standard handlers.
    firstStartV = 1;
}

void vipcBlockEvents() {
    if (vipcMsgChanV == nullptr || vipcMsgChanV->hndlr == nullptr) return;
    // inputId 0 marks the input as removed, so repeated calls remove nothing twice;
    // vipcContinueEvents adds it back with the handler's own function and data.
    if (vipcMsgChanV->hndlr->inputId != 0) {
        vipcEventDel(vipcMsgChanV->hndlr->inputId);
        vipcMsgChanV->hndlr->inputId = 0;
    }
}

void vipcContinueEvents() {
    if (vipcMsgChanV == nullptr || vipcMsgChanV->hndlr == nullptr) return;
    if (vipcMsgChanV->hndlr->inputId == 0) {
        vipcEventAddChan(vipcMsgChanV, ModeREAD, vipcMsgChanV->hndlr->fn,
                         vipcMsgChanV->hndlr->data);
    }
}

/*
 * ----------------------------------------------------------------------
 * Standard handlers
 * ----------------------------------------------------------------------
 */

static bool sameCntx(vipcCntx* a, vipcCntx* b) {
    // Compares every identifying field except the name; false when either context is null.
    return a != nullptr && b != nullptr && a->gid == b->gid && a->uid == b->uid &&
           a->fid == b->fid && a->pid == b->pid && a->cid == b->cid &&
           vitcCntxTidEqu(a->tid, b->tid) && strcmp(a->hnm, b->hnm) == 0;
}

void vitcConnClosed(const char*, vipcCntx*, vipcCntx*, int, int, qxWord data, qxWord) {
    vipcCntx* closed = reinterpret_cast<vipcCntx*>(data);
    // Only the loss of the name server's own connection is handled; other closings are ignored.
    if (!sameCntx(closed, vipcCntxVnsd)) return;
    vipcChan* chan = vipcVnsdChanV;
    // The global is nulled before the close, so vitcInit sees the channel as missing, reconnects
    // (starting vnsd when needed) and, with the reply channel still open, registers everything
    // again.
    vipcVnsdChanV = nullptr;
    vipcRealChanClose(chan);
    vipcCntxDestroy(vipcCntxVnsd);
    vipcCntxVnsd = nullptr;
    // When the reconnection throws, the exception is disposed of and a warning printed, leaving
    // the process without a name server channel.
    qxExTry(qxExFailed, [&] { vitcInit(); }, [&] {
        qxExDispose();
        vipcErrClear(0);
        fputs("\t\tWARNING!\n"
              "\tThe connection to the vnsd process has been lost and \n"
              "\treconnection attempts have failed.  Ipc has been \n"
              "\tdisabled.  Please check that the vnsd process is \n"
              "\trunning and then restart this application if you \n"
              "\twish to engage in Interprocess Communication.\n", stderr);
    });
}

// Closes the channels of a tool that stopped.
static void closeChansOf(vipcCntx* gone) {
    // The channel id is set to 0, as in the wildcard context built next.
    vipcCntxSetCid(gone, 0);
    vipcCntx* any = vitcCntxCreate(0, 0, 0, "*", "*", nullptr, 0, 0);
    // A context that compares as matching the wildcard, this process's default context or the name
    // server's context closes nothing; such a "ToolStopped" could otherwise close channels this
    // process still needs.
    bool skip = vipcCntxCmp(gone, any) != -1 ||
                (vipcCntxDflt != nullptr && vipcCntxCmp(gone, vipcCntxDflt) != -1) ||
                (vipcCntxVnsd != nullptr && vipcCntxCmp(gone, vipcCntxVnsd) != -1);
    vipcCntxDestroy(any);
    if (skip) return;
    // next is saved first because vipcChanClose may unlink the channel.
    for (vipcChan* ch = vipcChanLst; ch != nullptr;) {
        vipcChan* next = ch->next;
        if (ch != vipcVnsdChanV && vipcCntxCmp(gone, ch->cntx) != -1) {
            vipcLog(6, "Closing channel to deceased process\n%s", vipcCntxToStr(ch->cntx));
            vipcChanClose(ch);
        }
        ch = next;
    }
}

static vipcCntx* baseOf(vipcCntx* c) {
    // A copy under the default tid and name with no channel: the key under which a process's
    // aliases are kept. The caller destroys it.
    vipcCntx* base = vipcCntxCopy(c);
    base->chan = nullptr;
    vitcCntxSetTid(base, "vitcTidDFLT");
    vitcCntxSetName(base, "vitcNameDFLT");
    return base;
}

void vitcToolStop(const char*, vipcCntx*, vipcCntx*, int, int dtype, qxWord data, qxWord) {
    if (dtype != DTypeCNTX || data == 0) return;
    // Works on a copy, so that the message's own context stays unchanged while the channel is
    // stripped.
    vipcCntx* gone = vipcCntxCopy(reinterpret_cast<vipcCntx*>(data));
    gone->chan = nullptr;
    vipcCntx* base = baseOf(gone);
    vitcAliasDel(base, gone->tid, gone->name);
    vipcCntxDestroy(base);
    closeChansOf(gone);
    vipcCntxDestroy(gone);
}

void vitcShutdownHandler(const char*, vipcCntx*, vipcCntx*, int, int dtype, qxWord data, qxWord) {
    if (dtype != DTypeCNTX || data == 0) return;
    vipcCntx* gone = vipcCntxCopy(reinterpret_cast<vipcCntx*>(data));
    gone->chan = nullptr;
    closeChansOf(gone);
    vipcCntx* base = baseOf(reinterpret_cast<vipcCntx*>(data));
    // A shutdown removes every alias of that process, where vitcToolStop removes only the named
    // one.
    vitcAliasClean(base);
    vipcCntxDestroy(base);
    vipcCntxDestroy(gone);
}

void vitcSrcCntxCreateHandler(const char*, vipcCntx*, vipcCntx*, int, int dtype, qxWord data,
                              qxWord) {
    if (dtype != DTypeCNTX || data == 0) return;
    vipcCntx* c = reinterpret_cast<vipcCntx*>(data);
    vipcCntx* base = baseOf(c);
    // These two handlers keep this process's alias table in step with the aliases other processes
    // announce or withdraw.
    vitcAliasAdd(base, c->tid, c->name);
    vipcCntxDestroy(base);
}

void vitcSrcCntxDestroyHandler(const char*, vipcCntx*, vipcCntx*, int, int dtype, qxWord data,
                               qxWord) {
    if (dtype != DTypeCNTX || data == 0) return;
    vipcCntx* c = reinterpret_cast<vipcCntx*>(data);
    vipcCntx* base = baseOf(c);
    vitcAliasDel(base, c->tid, c->name);
    vipcCntxDestroy(base);
}
