// vipcSubp.cc -- child processes: the exec family, vipcSystem and the
// subprocess record.
//
// A child may get a pseudo terminal as its standard input and output (and
// a second one as its standard error); what it writes there reaches the
// caller's functions from the event loop in pieces of at most 4096 bytes.
// A start that does not wait learns of the child's end through SIGCHLD,
// whose handler only writes a byte into a self-pipe that the event loop
// watches; the loop reaps every ended child, first delivering what its
// terminals still hold.  A waited start without terminals reads the
// child's output through pipes, line by line, before it reports the end.

#include "vipcSubp.h"

#include "qxMem.h"
#include "vipcBuff.h"
#include "vipcErr.h"
#include "vipcName.h"
#include "vipcPseudo.h"
#include "vsSearch.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

#define SUBP_TEXT_MAX 4096
#define SUBP_LIST_ARGS 29
// The longest single argument the system passes to a program, less a margin.
#define SUBP_ARG_MAX (128 * 1024 - 64)

vipcSubp* vipcSubpLst;

static vipcSubp subpWaitedSentinelV;
vipcSubp* const vipcSubpWaitedV = &subpWaitedSentinelV;

// Module state: idle (no self-pipe) until the first start, and again once
// the last record is destroyed.
static volatile sig_atomic_t subpInitV;
static qxWord subpInputIdV;
static int subpPipeV[2] = {-1, -1};

/*
 * ----------------------------------------------------------------------
 * Records
 * ----------------------------------------------------------------------
 */

vipcSubp* vipcSubpMalloc() {
    return static_cast<vipcSubp*>(qxMemCalloc(1, sizeof(vipcSubp), "Ipc Subp"));
}

// A new record at the head of vipcSubpLst with the caller's functions;
// without an exit function, vipcSubpDefaultExit.
static vipcSubp* subpCreate(vipcExitProc exitFn, qxWord exitData, vipcTextProc outFn,
                            qxWord outData, vipcTextProc errFn, qxWord errData) {
    vipcSubp* s = vipcSubpMalloc();
    s->next = vipcSubpLst;
    if (vipcSubpLst != nullptr) vipcSubpLst->prev = s;
    vipcSubpLst = s;
    s->exitFn = exitFn != nullptr ? exitFn : vipcSubpDefaultExit;
    s->exitData = exitFn != nullptr ? exitData : 0;
    s->outFn = outFn;
    s->outData = outData;
    s->errFn = errFn;
    s->errData = errData;
    return s;
}

void vipcSubpDestroy(vipcSubp* s) {
    if (s == nullptr) return;
    if (s->prev != nullptr) {
        s->prev->next = s->next;
    } else if (vipcSubpLst == s) {
        vipcSubpLst = s->next;
    }
    if (s->next != nullptr) s->next->prev = s->prev;
    vipcPseudoClose(s->stdioChan);
    vipcPseudoClose(s->stderrChan);
    qxMemFree(s);
    if (vipcSubpLst == nullptr && subpInitV) {
        subpInitV = 0;
        if (subpInputIdV != 0) vipcEventDel(subpInputIdV);
        subpInputIdV = 0;
        close(subpPipeV[0]);
        close(subpPipeV[1]);
        subpPipeV[0] = subpPipeV[1] = -1;
    }
}

int vipcSubpSelfPipe() {
    return subpInitV ? subpPipeV[0] : -1;
}

void vipcRestoreIexec() {
    while (vipcSubpLst != nullptr) vipcSubpDestroy(vipcSubpLst);
    subpInitV = 0;
    subpInputIdV = 0;
}

void vipcSubpDefaultExit(vipcSubp* s, int, char*, int, int, qxWord) {
    vipcSubpDestroy(s);
}

int vipcSubpGetPid(vipcSubp* s) {
    if (s == nullptr) {
        vipcErrAdd(1279, 0);
        return -1;
    }
    return s->pid;
}

/*
 * vipcSubpDecode --
 *     The end kind and code of a wait status.
 */
void vipcSubpDecode(int status, int* kind, int* code) {
    if (WIFEXITED(status)) {
        *kind = ModeEXITED;
        *code = WEXITSTATUS(status);
    } else if (WIFSTOPPED(status)) {
        *kind = ModeSTOPPED;
        *code = WSTOPSIG(status);
    } else {
        *kind = ModeSIGNALED;
        *code = WTERMSIG(status);
    }
}

/*
 * vipcSubpWait --
 *     Waits for the process, retrying when interrupted.
 * Results:
 *     Its pid; -1 with error 1235 when nothing was waited for, or -1 with
 *     the error number in *status on another failure.
 */
int vipcSubpWait(int pid, int* status, int options) {
    int got;
    while ((got = waitpid(pid, status, options)) < 0 && errno == EINTR) {}
    if (got == 0) {
        vipcErrAdd(1235, 0);
        return -1;
    }
    if (got < 0) {
        *status = errno;
        return -1;
    }
    return got;
}

/*
 * ----------------------------------------------------------------------
 * Output of a waited child
 * ----------------------------------------------------------------------
 */

// One output stream of a child being read: its pipe and the line so far.
struct SubpStream {
    int fd = -1;
    vipcTextProc fn = nullptr;    // null: read and dropped
    qxWord data = 0;
    std::string line;
};

static void subpDeliver(vipcSubp* s, SubpStream& st, const char* text) {
    if (st.fn != nullptr) st.fn(s->pid, s->scratch, text, st.data);
}

/*
 * subpTake --
 *     Passes every complete line of the stream, and pieces of 4096 bytes of
 *     a longer one, to its function; at the end also the last partial line.
 */
static void subpTake(vipcSubp* s, SubpStream& st, bool atEnd) {
    size_t start = 0;
    for (;;) {
        size_t nl = st.line.find('\n', start);
        size_t len = nl == std::string::npos ? st.line.size() - start : nl + 1 - start;
        if (nl == std::string::npos && len < SUBP_TEXT_MAX && !(atEnd && len > 0)) break;
        if (len > SUBP_TEXT_MAX) len = SUBP_TEXT_MAX;
        if (len == 0) break;
        std::string piece = st.line.substr(start, len);
        subpDeliver(s, st, piece.c_str());
        start += len;
    }
    st.line.erase(0, start);
}

/*
 * subpReadAll --
 *     Reads the child's pipes together until both are closed.
 */
static void subpReadAll(vipcSubp* s, SubpStream* streams, int count) {
    struct pollfd fds[2];
    for (;;) {
        int n = 0;
        for (int i = 0; i < count; i++) {
            if (streams[i].fd >= 0) fds[n++] = {streams[i].fd, POLLIN, 0};
        }
        if (n == 0) return;
        if (poll(fds, nfds_t(n), -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        for (int i = 0, k = 0; i < count; i++) {
            SubpStream& st = streams[i];
            if (st.fd < 0) continue;
            if (fds[k++].revents == 0) continue;
            char buf[SUBP_TEXT_MAX];
            ssize_t got = read(st.fd, buf, sizeof buf);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                close(st.fd);
                st.fd = -1;
                subpTake(s, st, true);
                continue;
            }
            st.line.append(buf, size_t(got));
            subpTake(s, st, false);
        }
    }
}

/*
 * ----------------------------------------------------------------------
 * Starting
 * ----------------------------------------------------------------------
 */

/*
 * subpPipe --
 *     A pipe for one output stream of the child when the caller gives a
 *     function for it (the dummy procedure reads and drops the output).
 */
static bool subpPipe(SubpStream& st, int pipeFds[2], vipcTextProc fn, qxWord data) {
    pipeFds[0] = pipeFds[1] = -1;
    if (fn == nullptr) return true;
    if (pipe2(pipeFds, O_CLOEXEC) < 0) return false;
    st.fd = pipeFds[0];
    st.fn = qxIsDummyProc(fn) ? nullptr : fn;
    st.data = data;
    return true;
}

/*
 * subpHoldSignals --
 *     Blocks, around a fork, the signals that subpChildSignals resets, so
 *     that one sent to the new child before the reset waits for it rather
 *     than meeting the action inherited from this program.
 * Side effects:
 *     The mask before is stored in *before, for the parent to restore.
 */
static void subpHoldSignals(sigset_t* before) {
    sigset_t held;
    sigemptyset(&held);
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) sigaddset(&held, sig);
    sigprocmask(SIG_BLOCK, &held, before);
}

/*
 * subpChildSignals --
 *     In a new child before its exec: the signals a command expects to
 *     end it are given their default action and nothing is blocked, so a
 *     program started with them ignored (under nohup, in the background
 *     of a shell) can still hang up or interrupt its commands.  SIGHUP
 *     stays ignored for a child without a terminal (FlgNOTERM).
 */
static void subpChildSignals(int flags) {
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) signal(sig, SIG_DFL);
    if (flags & FlgNOTERM) signal(SIGHUP, SIG_IGN);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

/*
 * subpRunWaited --
 *     A waited start without terminals: the child's output comes through
 *     pipes, line by line, to the functions given; then its end is
 *     reported.
 * Results:
 *     vipcSubpWaitedV, or NULL with error 1232 pending.
 */
static vipcSubp* subpRunWaited(const char* path, char* const argv[], char* const envp[],
                               int flags, vipcExitProc exitFn, qxWord exitData,
                               vipcTextProc outFn, qxWord outData, vipcTextProc errFn,
                               qxWord errData) {
    SubpStream streams[2];
    int outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1};
    auto fail = [&]() -> vipcSubp* {
        int saved = errno;
        for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
            if (fd >= 0) close(fd);
        }
        errno = saved;
        vipcErrAdd(1232, 1);
        return nullptr;
    };
    if (!subpPipe(streams[0], outPipe, outFn, outData) ||
        !subpPipe(streams[1], errPipe, errFn, errData)) {
        return fail();
    }
    fflush(nullptr);
    sigset_t before;
    subpHoldSignals(&before);
    pid_t pid = fork();
    if (pid != 0) sigprocmask(SIG_SETMASK, &before, nullptr);
    if (pid < 0) return fail();
    if (pid == 0) {
        subpChildSignals(flags);
        if (outPipe[1] >= 0) dup2(outPipe[1], 1);
        if (errPipe[1] >= 0) dup2(errPipe[1], 2);
        execve(path, argv, envp);
        _exit(13);
    }
    for (int fd : {outPipe[1], errPipe[1]}) {
        if (fd >= 0) close(fd);
    }

    vipcSubp* s = subpCreate(exitFn, exitData, outFn, outData, errFn, errData);
    s->pid = pid;
    subpReadAll(s, streams, 2);

    int status = 0;
    if (vipcSubpWait(pid, &status, 0) < 0) {
        s->kind = ModeSIGNALED;
        s->code = 0;
    } else {
        vipcSubpDecode(status, &s->kind, &s->code);
    }
    s->exitFn(s, s->pid, s->scratch, s->kind, s->code, s->exitData);
    return vipcSubpWaitedV;
}

/*
 * ----------------------------------------------------------------------
 * SIGCHLD and reaping
 * ----------------------------------------------------------------------
 */

/*
 * vipcSubpSigChld --
 *     The SIGCHLD handler: writes one byte into the self-pipe.
 */
void vipcSubpSigChld(int) {
    int saved = errno;
    if (subpInitV) {
        ssize_t put = write(subpPipeV[1], "x", 1);
        (void)put;   // a full pipe already holds a wake-up
    }
    errno = saved;
}

// Installs the SIGCHLD handler, for good; -1 with errno on failure.
static int subpCatchChld() {
    struct sigaction action{};
    action.sa_handler = vipcSubpSigChld;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGCHLD, &action, nullptr);
}

/*
 * subpDrain --
 *     Passes on, without waiting, what the terminal still holds.
 */
static void subpDrain(vipcSubp* s, vipcChan* chan, vipcTextProc fn, qxWord data) {
    if (chan == nullptr) return;
    char buf[SUBP_TEXT_MAX + 1];
    vipcFdNonBlock(chan->endpnt->fd, 1);
    int got;
    while ((got = vipcPseudoRead(chan, buf, SUBP_TEXT_MAX, 0)) > 0) {
        if (fn != nullptr) fn(s->pid, s->scratch, buf, data);
    }
    vipcErrClear(0);
    vipcFdNonBlock(chan->endpnt->fd, 0);
}

/*
 * subpEnded --
 *     Records the end of a reaped child, delivers what its terminals still
 *     hold, closes them and calls its exit function.
 */
static void subpEnded(vipcSubp* s, int status) {
    vipcSubpDecode(status, &s->kind, &s->code);
    subpDrain(s, s->stdioChan, s->outFn, s->outData);
    subpDrain(s, s->stderrChan, s->errFn, s->errData);
    vipcPseudoClose(s->stdioChan);
    vipcPseudoClose(s->stderrChan);
    s->stdioChan = s->stderrChan = nullptr;
    s->exitFn(s, s->pid, s->scratch, s->kind, s->code, s->exitData);
}

/*
 * vipcSubpSigHandler --
 *     The self-pipe's input handler: reaps every ended child and reports
 *     each end to its record's exit function.  A raw-mode child gives the
 *     caller's terminal its mode back, unless another raw-mode record was
 *     met first.
 */
void vipcSubpSigHandler(qxWord) {
    char bytes[64];
    vipcFdNonBlock(subpPipeV[0], 1);
    while (read(subpPipeV[0], bytes, sizeof bytes) > 0) {}
    vipcFdNonBlock(subpPipeV[0], 0);
    // An exit function that throws leaves the other ended children to the
    // next step: wake it again.
    struct WakeAgain {
        ~WakeAgain() {
            if (std::uncaught_exceptions() > 0) vipcSubpSigChld(SIGCHLD);
        }
    } wakeAgain;
    int raws = 0;   // raw-mode records met in this run
    for (;;) {
        int status = 0;
        pid_t pid;
        while ((pid = waitpid(-1, &status, WNOHANG)) < 0 && errno == EINTR) {}
        if (pid <= 0) return;   // none left that has ended
        vipcSubp* s = vipcSubpLst;
        for (; s != nullptr; s = s->next) {
            if (s->raw) raws++;
            if (s->pid == pid) break;
        }
        if (s == nullptr) continue;   // not ours: only reaped
        if (s->raw == 1 && raws < 2) vipcTtyRaw(0, 0);
        subpEnded(s, status);
    }
}

/*
 * vipcSubpIoHandler --
 *     The input handler of every child's terminal: passes one piece of at
 *     most 4096 bytes to the output or error function.  A read that fails
 *     (the child has closed its end) passes nothing; the channel is closed
 *     when the child is reaped.
 */
void vipcSubpIoHandler(qxWord data) {
    vipcChan* chan = reinterpret_cast<vipcChan*>(data);
    vipcSubp* s = vipcSubpLst;
    while (s != nullptr && s->stdioChan != chan && s->stderrChan != chan) s = s->next;
    if (s == nullptr) return;
    vipcTextProc fn = s->stdioChan == chan ? s->outFn : s->errFn;
    qxWord fnData = s->stdioChan == chan ? s->outData : s->errData;
    char buf[SUBP_TEXT_MAX + 1];
    if (vipcPseudoRead(chan, buf, SUBP_TEXT_MAX, 0) < 0) {
        vipcErrClear(0);
        return;
    }
    if (fn != nullptr) fn(s->pid, s->scratch, buf, fnData);
}

/*
 * vitcToolStatus --
 *     A tool reports the status of a subprocess: the record of that process
 *     id gets its exit function called with its recorded end.  Other data
 *     types and unknown process ids are ignored.
 */
void vitcToolStatus(const char*, vipcCntx*, vipcCntx*, int, int type, qxWord data, qxWord) {
    if (type != 11) return;
    for (vipcSubp* s = vipcSubpLst; s != nullptr; s = s->next) {
        if (s->pid == int(data)) {
            s->exitFn(s, s->pid, s->scratch, s->kind, s->code, s->exitData);
            return;
        }
    }
}

/*
 * vipcSubpWrite --
 *     Writes text to the child's standard input, without blocking: what the
 *     terminal does not take at once waits in the channel's output buffer
 *     and counts as written.
 * Results:
 *     The byte count; -1 with error 1141 (no terminal) or 1143 (the child's
 *     end has gone); 0 for a NULL record.
 */
int vipcSubpWrite(vipcSubp* s, const char* text) {
    if (s == nullptr) return 0;
    if (s->stdioChan == nullptr || text == nullptr) {
        vipcErrAdd(1141, 0);
        return -1;
    }
    size_t length = strlen(text);
    if (length == 0) return 0;
    if (vipcBufferPending(s->stdioChan) > 0) {
        vipcBufferData(s->stdioChan, text, int(length));
        return int(length);
    }
    int fd = s->stdioChan->endpnt->fd;
    vipcFdNonBlock(fd, 1);
    ssize_t put;
    while ((put = write(fd, text, length)) < 0 && errno == EINTR) {}
    int saved = errno;
    vipcFdNonBlock(fd, 0);
    if (put < 0 && saved != EAGAIN) {
        errno = saved;
        vipcErrAdd(1143, 1);
        return -1;
    }
    if (put < 0) put = 0;
    if (size_t(put) < length) vipcBufferData(s->stdioChan, text + put, int(length - size_t(put)));
    return int(length);
}

/*
 * ----------------------------------------------------------------------
 * Starting
 * ----------------------------------------------------------------------
 */

/*
 * subpInit --
 *     On the first start since the module was idle: the self-pipe, watched
 *     for reading by the current event environment.
 */
static bool subpInit(const char* path) {
    if (subpInitV) return true;
    if (pipe2(subpPipeV, O_CLOEXEC) != 0) {
        vipcErrAddVa(1280, path);
        return false;
    }
    vipcFdNonBlock(subpPipeV[1], 1);   // the signal handler never blocks
    subpInputIdV = vipcEventAdd(subpPipeV[0], ModeREAD, vipcSubpSigHandler, 0);
    if (subpInputIdV == 0) {
        close(subpPipeV[0]);
        close(subpPipeV[1]);
        subpPipeV[0] = subpPipeV[1] = -1;
        vipcErrAddVa(1281, path);
        return false;
    }
    subpInitV = 1;
    return true;
}

// A terminal for the child, watched with vipcSubpIoHandler.
static vipcChan* subpTerminal() {
    return vitcPseudoOpen(vipcToolIdV, "vitcNameDFLT", CidEXEC, ModeSERVER, nullptr,
                          vipcSubpIoHandler, 0, FlgCHAN_ARG);
}

// In the child: the slave of chan (its mode already set) as the
// descriptors of fds.  Does not return on failure.
static void subpChildTerminal(vipcChan* chan, const int* fds, int count, const char* which) {
    const char* name = static_cast<const char*>(chan->endpnt->addr);
    if (name == nullptr || *name == '\0') {
        vipcLog(4, "No %s pseudo terminal name!\n", which);
        _exit(255);
    }
    int slave = open(name, O_RDWR);
    if (slave < 0) {
        vipcLog(4, "Failed opening slave %s pseudo terminal: %s\n", which, name);
        _exit(255);
    }
    close(chan->endpnt->fd);
    for (int i = 0; i < count; i++) dup2(slave, fds[i]);
    if (slave > 2) close(slave);
}

/*
 * subpPrepareSlave --
 *     Gives the child's terminal its mode before the child starts: the
 *     caller's mode when there is one, and echo off when asked, so that
 *     nothing written at once can be echoed before the child has set it.
 * Results:
 *     The slave, held open until the child has its own, or -1.
 */
static int subpPrepareSlave(vipcChan* chan, const vipcTtyMode* mode, bool noEcho) {
    if (chan == nullptr) return -1;
    int fd = open(static_cast<const char*>(chan->endpnt->addr), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (mode != nullptr) tcsetattr(fd, TCSANOW, &mode->tio);
    if (noEcho) vipcTtyEcho(fd, 0);
    return fd;
}

/*
 * subpWaitWithTerminals --
 *     A waited start with terminals: reads them while the child runs, so
 *     that it never blocks on a full terminal, then reaps it.
 */
static void subpWaitWithTerminals(vipcSubp* s) {
    int status = 0;
    for (;;) {
        struct pollfd fds[2];
        vipcChan* chans[2];
        int n = 0;
        for (vipcChan* c : {s->stdioChan, s->stderrChan}) {
            if (c == nullptr) continue;
            chans[n] = c;
            fds[n++] = {c->endpnt->fd, POLLIN, 0};
        }
        int got = poll(fds, nfds_t(n), 50);
        for (int i = 0; got > 0 && i < n; i++) {
            if (fds[i].revents & POLLIN) vipcSubpIoHandler(qxWord(chans[i]));
        }
        pid_t pid;
        while ((pid = waitpid(s->pid, &status, WNOHANG)) < 0 && errno == EINTR) {}
        if (pid == s->pid) break;
        if (pid < 0) {
            status = 0;
            break;
        }
    }
    subpEnded(s, status);
}

/*
 * vipcExecve --
 *     Starts path with the argument and environment vectors.
 * Results:
 *     The subprocess record; vipcSubpWaitedV after a waited start (whose
 *     end has been reported); NULL with the reason pending.
 * Side effects:
 *     May create the SIGCHLD self-pipe and watch it; opens the child's
 *     terminals; with FlgRAW puts the caller's terminal into raw mode.
 */
vipcSubp* vipcExecve(const char* path,          // the program
                     char* const argv[],        // its arguments
                     char* const envp[],        // its environment
                     qxWord,                    // reserved
                     int flags,                 // Flg* of the exec family
                     vipcExitProc exitFn, qxWord exitData,   // the end, or NULL
                     vipcTextProc outFn, qxWord outData,     // standard output
                     vipcTextProc errFn, qxWord errData)     // standard error
{
    bool terminals = (flags & (FlgSTDIO | FlgSTDERR)) != 0;
    if ((flags & FlgWAIT) && !terminals) {
        return subpRunWaited(path, argv, envp, flags, exitFn, exitData, outFn, outData, errFn,
                             errData);
    }
    if ((flags & FlgSTDIO) && outFn == nullptr) {
        vipcErrAddVa(1276, path);
        return nullptr;
    }
    if ((flags & FlgSTDERR) && errFn == nullptr) {
        vipcErrAddVa(1277, path);
        return nullptr;
    }
    if (!subpInit(path)) return nullptr;
    // The handler must be in place before the child exists: a child that
    // ends before it is installed would never be reaped.
    if (!(flags & FlgWAIT) && subpCatchChld() != 0) {
        vipcErrAdd(1241, 1);
        return nullptr;
    }
    vipcSubp* s = subpCreate(exitFn, exitData, outFn, outData, errFn, errData);
    vipcTtyMode* inMode = nullptr;
    vipcTtyMode* errMode = nullptr;
    auto freeModes = [&] {
        qxMemFree(inMode);
        qxMemFree(errMode);
    };
    if (flags & FlgSTDIO) {
        s->stdioChan = subpTerminal();
        if (s->stdioChan == nullptr) {
            vipcErrAddVa(1257, path);
            vipcSubpDestroy(s);
            return nullptr;
        }
        if (isatty(0)) inMode = vipcTtyGetMode(0);
    }
    if (flags & FlgSTDERR) {
        s->stderrChan = subpTerminal();
        if (s->stderrChan == nullptr) {
            vipcErrAddVa(1263, path);
            freeModes();
            vipcSubpDestroy(s);
            return nullptr;
        }
        if (isatty(2)) errMode = vipcTtyGetMode(2);
    }
    int held[2] = {subpPrepareSlave(s->stdioChan, inMode, (flags & FlgNOECHO) != 0),
                   subpPrepareSlave(s->stderrChan, errMode, false)};
    vipcErrClear(0);   // a terminal without a mode to copy is no failure
    fflush(nullptr);
    sigset_t before;
    subpHoldSignals(&before);
    pid_t pid = fork();
    if (pid != 0) sigprocmask(SIG_SETMASK, &before, nullptr);
    if (pid < 0) {
        vipcErrAdd(1232, 1);
        for (int fd : held) {
            if (fd >= 0) close(fd);
        }
        freeModes();
        vipcSubpDestroy(s);
        return nullptr;
    }
    if (pid == 0) {
        subpChildSignals(flags);
        if (flags & FlgSTDIO) {
            if (isatty(0) || isatty(1)) setsid();
            static const int all[3] = {0, 1, 2};
            subpChildTerminal(s->stdioChan, all, 3, "stdio");
        }
        if (flags & FlgSTDERR) {
            static const int err[1] = {2};
            subpChildTerminal(s->stderrChan, err, 1, "stderr");
        }
        execve(path, argv, envp);
        vipcLog(4, "Failed exec!\n");
        _exit(13);
    }
    for (int fd : held) {
        if (fd >= 0) close(fd);
    }
    freeModes();
    s->pid = pid;
    if (flags & FlgRAW) {
        s->raw = 1;
        vipcTtyRaw(0, 1);
    }
    if (flags & FlgWAIT) {
        subpWaitWithTerminals(s);
        return vipcSubpWaitedV;
    }
    return s;
}

vipcSubp* vipcExecv(const char* path, char* const argv[], qxWord reserved, int flags,
                    vipcExitProc exitFn, qxWord exitData, vipcTextProc outFn, qxWord outData,
                    vipcTextProc errFn, qxWord errData) {
    return vipcExecve(path, argv, environ, reserved, flags, exitFn, exitData, outFn, outData,
                      errFn, errData);
}

/*
 * subpFindInPath --
 *     The full path of file along "PATH" in out (256 bytes).
 * Results:
 *     True when found; else false with error 1266 (no PATH), 1267 (the
 *     name cannot be joined to a directory) or 1268 (not found) pending.
 */
static bool subpFindInPath(const char* file, char* out) {
    switch (vsFindExeInPath(file, out)) {
    case 0: return true;
    case 7: vipcErrAddVa(1266, file); return false;
    case 1: vipcErrAddVa(1267, file); return false;
    default: vipcErrAddVa(1268, file); return false;
    }
}

vipcSubp* vipcExecvp(const char* file, char* const argv[], qxWord reserved, int flags,
                     vipcExitProc exitFn, qxWord exitData, vipcTextProc outFn, qxWord outData,
                     vipcTextProc errFn, qxWord errData) {
    char path[256];
    if (!subpFindInPath(file, path)) return nullptr;
    return vipcExecve(path, argv, environ, reserved, flags, exitFn, exitData, outFn, outData,
                      errFn, errData);
}

// The trailing arguments of the list forms.
struct SubpTail {
    char** envp;
    qxWord reserved;
    int flags;
    vipcExitProc exitFn;
    qxWord exitData;
    vipcTextProc outFn;
    qxWord outData;
    vipcTextProc errFn;
    qxWord errData;
};

/*
 * subpListArgs --
 *     Collects the arguments up to the null pointer (at most 29) and the
 *     trailing arguments of a list form.
 */
static bool subpListArgs(va_list args, char** argv, SubpTail* tail, bool withEnv = false) {
    int n = 0;
    for (char* a; (a = va_arg(args, char*)) != nullptr;) {
        if (n == SUBP_LIST_ARGS) return false;
        argv[n++] = a;
    }
    argv[n] = nullptr;
    tail->envp = withEnv ? va_arg(args, char**) : environ;
    tail->reserved = va_arg(args, qxWord);
    tail->flags = va_arg(args, int);
    tail->exitFn = va_arg(args, vipcExitProc);
    tail->exitData = va_arg(args, qxWord);
    tail->outFn = va_arg(args, vipcTextProc);
    tail->outData = va_arg(args, qxWord);
    tail->errFn = va_arg(args, vipcTextProc);
    tail->errData = va_arg(args, qxWord);
    return true;
}

vipcSubp* vipcExecl(const char* path, ...) {
    char* argv[SUBP_LIST_ARGS + 1];
    SubpTail t;
    va_list args;
    va_start(args, path);
    bool ok = subpListArgs(args, argv, &t);
    va_end(args);
    if (!ok) {
        errno = E2BIG;
        vipcErrAdd(1232, 1);
        return nullptr;
    }
    return vipcExecve(path, argv, environ, t.reserved, t.flags, t.exitFn, t.exitData, t.outFn,
                      t.outData, t.errFn, t.errData);
}

vipcSubp* vipcExecle(const char* path, ...) {
    char* argv[SUBP_LIST_ARGS + 1];
    SubpTail t;
    va_list args;
    va_start(args, path);
    bool ok = subpListArgs(args, argv, &t, true);
    va_end(args);
    if (!ok) {
        errno = E2BIG;
        vipcErrAdd(1232, 1);
        return nullptr;
    }
    return vipcExecve(path, argv, t.envp, t.reserved, t.flags, t.exitFn, t.exitData, t.outFn,
                      t.outData, t.errFn, t.errData);
}

vipcSubp* vipcExeclp(const char* file, ...) {
    char* argv[SUBP_LIST_ARGS + 1];
    SubpTail t;
    va_list args;
    va_start(args, file);
    bool ok = subpListArgs(args, argv, &t);
    va_end(args);
    if (!ok) {
        errno = E2BIG;
        vipcErrAdd(1232, 1);
        return nullptr;
    }
    return vipcExecvp(file, argv, t.reserved, t.flags, t.exitFn, t.exitData, t.outFn,
                      t.outData, t.errFn, t.errData);
}

/*
 * subpScriptFile --
 *     Writes a command too long to be one argument of the shell into a new
 *     temporary file, for the shell to read it from there.
 * Results:
 *     The file's path, or an empty string with error 1232 pending.
 */
static std::string subpScriptFile(const char* command) {   // the command text
    const char* tmp = getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                       "/vipcSystem.XXXXXX";
    int fd = mkstemp(path.data());
    if (fd < 0) {
        vipcErrAdd(1232, 1);
        return {};
    }
    size_t left = strlen(command);
    const char* p = command;
    while (left > 0) {
        ssize_t put = write(fd, p, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            int saved = errno;
            close(fd);
            unlink(path.c_str());
            errno = saved;
            vipcErrAdd(1232, 1);
            return {};
        }
        p += put;
        left -= size_t(put);
    }
    close(fd);
    return path;
}

/*
 * vipcSystem --
 *     Runs command with "sh -c" ("csh -c" with FlgCSH), found along PATH;
 *     without FlgNOWAIT it runs to its end inside the call.  The child's
 *     standard output comes through a pipe, line by line, to outFn, and its
 *     error output to errFn (qxDummyProc reads and drops it); a stream
 *     without a function is shared with the caller.  A command longer than
 *     the system takes as one argument is read by the shell from a
 *     temporary file instead, removed when the child has ended.
 * Results:
 *     The subprocess record, or null with the reason pending.
 */
vipcSubp* vipcSystem(const char* command, qxWord reserved, int flags, vipcExitProc exitFn,
                     qxWord exitData, vipcTextProc outFn, qxWord outData, vipcTextProc errFn,
                     qxWord errData) {
    const char* shell = (flags & FlgCSH) ? "csh" : "sh";
    flags &= ~(FlgSTDIO | FlgSTDERR | FlgRAW);
    if (!(flags & FlgNOWAIT)) flags |= FlgWAIT;
    std::string script;
    if (strlen(command) >= SUBP_ARG_MAX && (flags & FlgWAIT)) {
        script = subpScriptFile(command);
        if (script.empty()) return nullptr;
    }
    char* argv[] = {const_cast<char*>(shell), const_cast<char*>("-c"),
                    const_cast<char*>(command), nullptr};
    if (!script.empty()) {
        argv[1] = script.data();
        argv[2] = nullptr;
    }
    vipcSubp* s = vipcExecvp(shell, argv, reserved, flags, exitFn, exitData, outFn, outData,
                             errFn, errData);
    if (!script.empty()) unlink(script.c_str());
    return s;
}

/*
 * ----------------------------------------------------------------------
 * Dumps
 * ----------------------------------------------------------------------
 */

void vipcSubpOutput(vipcSubp* s, vipcOutputProc output, qxWord data) {
    if (s == nullptr) {
        output(data, "Ipc subp: vipcSubpNULL\n");
        return;
    }
    output(data, "Ipc subp:\n");
    vipcDumpLine(output, data, "  Process Id:                   %d\n", s->pid);
    switch (s->kind) {
    case ModeEXITED:
        vipcDumpLine(output, data, "  Status:                       Normal Exit "
                                   "with Exit Code %d\n", s->code);
        break;
    case ModeSIGNALED:
        vipcDumpLine(output, data, "  Status:                       Signaled Exit "
                                   "on Signal %d\n", s->code);
        break;
    default:
        vipcDumpLine(output, data, "  Status:                       Process Stopped "
                                   "on Signal %d\n", s->code);
    }
}

void vipcSubpLog(int level, vipcSubp* s) {
    if (level > vipcLogLevelV) return;
    vipcSubpOutput(s, vipcLogOutput, level);
}
