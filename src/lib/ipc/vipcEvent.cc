// vipcEvent.cc -- event environments, input handlers, watches, timers and
// the catcher of pipe and fatal signals.
//
// The standalone step waits with poll(2), which has no limit on descriptor
// numbers, and serves what is ready from the highest descriptor down:
// exception, then read, then write.  Each watch is looked up again just
// before its call, because an earlier handler of the same step may have
// removed it.

#include "vipcEvent.h"

#include "qxMem.h"
#include "vipcChan.h"
#include "vipcIsock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

vipcEventLoopProc vipcEventLoop = vipcEvSaLoop;
vipcEventStepProc vipcEventStep = vipcEvSaStep;
vipcEventAddProc vipcEventAdd = vipcEvSaAdd;
vipcEventDelProc vipcEventDel = vipcEvSaDel;
vipcEventTimerAddProc vipcEventTimerAdd = vipcEvSaTimerAdd;
vipcEventTimerDelProc vipcEventTimerDel = vipcEvSaTimerDel;

vipcEvent* vipcEventLst;
vipcTimer* vipcTimerLst;

void vipcEventEnvSa() {
    vipcEventLoop = vipcEvSaLoop;
    vipcEventStep = vipcEvSaStep;
    vipcEventAdd = vipcEvSaAdd;
    vipcEventDel = vipcEvSaDel;
    vipcEventTimerAdd = vipcEvSaTimerAdd;
    vipcEventTimerDel = vipcEvSaTimerDel;
}

/*
 * ----------------------------------------------------------------------
 * Handlers
 * ----------------------------------------------------------------------
 */

vipcHndlr* vipcHndlrMalloc() {
    return static_cast<vipcHndlr*>(qxMemCalloc(1, sizeof(vipcHndlr), "Ipc Handler"));
}

vipcHndlr* vipcHndlrCreate(vipcHndlrProc fn, qxWord data) {
    if (fn == nullptr) {
        vipcErrAdd(1073, 0);
        return nullptr;
    }
    vipcHndlr* h = vipcHndlrMalloc();
    h->fn = fn;
    h->data = data;
    return h;
}

void vipcHndlrDestroy(vipcHndlr* h) {
    qxMemFree(h);
}

// A copy of function and data; the input id belongs to the original's watch.
vipcHndlr* vipcHndlrCopy(vipcHndlr* h) {
    if (h == nullptr) {
        vipcErrAdd(1073, 0);
        return nullptr;
    }
    return vipcHndlrCreate(h->fn, h->data);
}

void vipcHndlrOutput(vipcHndlr* h, vipcOutputProc output, qxWord data) {
    if (h == nullptr) {
        output(data, "Ipc Handler:                  (vipcHndlrNULL)\n");
        return;
    }
    output(data, "Ipc Handler:\n");
    vipcDumpLine(output, data, "  Input Id:                   (%p)\n",
                 reinterpret_cast<void*>(h->inputId));
    vipcDumpLine(output, data, "  Function:                   (%p)\n",
                 reinterpret_cast<void*>(h->fn));
    vipcDumpLine(output, data, "  Private Data:               (%p)\n",
                 reinterpret_cast<void*>(h->data));
}

void vipcHndlrLog(int level, vipcHndlr* h) {
    if (level > vipcLogLevelV) return;
    vipcHndlrOutput(h, vipcLogOutput, level);
}

/*
 * ----------------------------------------------------------------------
 * Event records
 * ----------------------------------------------------------------------
 */

vipcEvent* vipcEventMalloc() {
    return static_cast<vipcEvent*>(qxMemCalloc(1, sizeof(vipcEvent), "Ipc Event"));
}

vipcEvent* vipcEventCreate(int fd, int cond, vipcHndlrProc fn, qxWord data) {
    if (fd < 0 || cond < ModeREAD || cond > ModeEXCEPT || fn == nullptr) {
        vipcErrAdd(1078, 0);
        return nullptr;
    }
    vipcHndlr* h = vipcHndlrCreate(fn, data);
    if (h == nullptr) {
        vipcErrAdd(1079, 0);
        return nullptr;
    }
    vipcEvent* e = vipcEventMalloc();
    e->fd = fd;
    e->cond = cond;
    e->hndlr = h;
    return e;
}

void vipcEventDestroy(vipcEvent* e) {
    if (e == nullptr) return;
    vipcHndlrDestroy(e->hndlr);
    qxMemFree(e);
}

vipcEvent* vipcEventCopy(vipcEvent* e) {
    if (e == nullptr || e->hndlr == nullptr) return nullptr;
    return vipcEventCreate(e->fd, e->cond, e->hndlr->fn, e->hndlr->data);
}

/*
 * ----------------------------------------------------------------------
 * Standalone watches
 * ----------------------------------------------------------------------
 */

// The first watch of the list for fd and cond, or null.
static vipcEvent* evFind(int fd, int cond) {
    for (vipcEvent* e = vipcEventLst; e != nullptr; e = e->next) {
        if (e->fd == fd && e->cond == cond) return e;
    }
    return nullptr;
}

/*
 * vipcEvSaAdd --
 *     Watches fd for the condition in the standalone environment.
 * Results:
 *     The input id (the new record, first in vipcEventLst), or 0 with error
 *     1074 (bad arguments) or 1075 (fd already watched for cond) pending.
 */
qxWord vipcEvSaAdd(int fd, int cond, vipcHndlrProc fn, qxWord data) {
    if (fd < 0 || cond < ModeREAD || cond > ModeEXCEPT || fn == nullptr) {
        vipcErrAdd(1074, 0);
        return 0;
    }
    if (evFind(fd, cond) != nullptr) {
        vipcErrAdd(1075, 0);
        return 0;
    }
    vipcEvent* e = vipcEventCreate(fd, cond, fn, data);
    if (e == nullptr) return 0;
    e->hndlr->inputId = qxWord(e);
    e->next = vipcEventLst;
    if (vipcEventLst != nullptr) vipcEventLst->prev = e;
    vipcEventLst = e;
    return qxWord(e);
}

int vipcEvSaDel(qxWord inputId) {
    vipcEvent* e = reinterpret_cast<vipcEvent*>(inputId);
    if (e == nullptr) {
        vipcErrAdd(1076, 0);
        return -1;
    }
    if (e->prev != nullptr) {
        e->prev->next = e->next;
    } else if (vipcEventLst == e) {
        vipcEventLst = e->next;
    }
    if (e->next != nullptr) e->next->prev = e->prev;
    vipcEventDestroy(e);
    return 0;
}

/*
 * vipcEventAddChan --
 *     Gives the channel a new handler and watches its descriptor with the
 *     current environment; a watch of an earlier handler is removed.
 * Results:
 *     The input id, or 0 with the reason pending (1074 bad arguments, 1077
 *     no handler).
 */
qxWord vipcEventAddChan(vipcChan* chan, int cond, vipcHndlrProc fn, qxWord data) {
    if (chan == nullptr || fn == nullptr || cond < ModeREAD || cond > ModeEXCEPT ||
        chan->endpnt == nullptr) {
        vipcErrAdd(1074, 0);
        return 0;
    }
    vipcHndlr* h = vipcHndlrCreate(fn, data);
    if (h == nullptr) {
        vipcErrAdd(1077, 0);
        return 0;
    }
    if (chan->hndlr != nullptr) {
        if (chan->hndlr->inputId != 0) vipcEventDel(chan->hndlr->inputId);
        vipcHndlrDestroy(chan->hndlr);
    }
    chan->hndlr = h;
    // A listening stream socket is watched by the accepting function; the
    // handler keeps the caller's function for the connections it accepts.
    const vipcIsockAddr* a = static_cast<const vipcIsockAddr*>(chan->endpnt->addr);
    if (chan->endpnt->type == EndpntISOCK && a != nullptr && a->kind == IsockSTREAM &&
        a->state == IsockACCEPTING) {
        h->inputId = vipcEventAdd(chan->endpnt->fd, cond, vipcIsockAccept, qxWord(chan));
        return h->inputId;
    }
    h->inputId = vipcEventAdd(chan->endpnt->fd, cond, fn, data);
    return h->inputId;
}

/*
 * ----------------------------------------------------------------------
 * Timers
 * ----------------------------------------------------------------------
 */

vipcTimer* vipcTimerMalloc() {
    return static_cast<vipcTimer*>(qxMemCalloc(1, sizeof(vipcTimer), "Ipc Timer"));
}

/*
 * vipcTimerCreate --
 *     An unlisted timer due at the absolute time (sec, usec).
 * Results:
 *     The timer, or NULL with error 1304 (the time overflows) or 1305 (no
 *     handler) pending.
 */
vipcTimer* vipcTimerCreate(long sec, long usec, vipcHndlrProc fn, qxWord data) {
    if (usec >= 1000000) {
        if (sec > LONG_MAX - usec / 1000000) {
            vipcErrAdd(1304, 0);
            return nullptr;
        }
        sec += usec / 1000000;
        usec %= 1000000;
    }
    vipcHndlr* h = vipcHndlrCreate(fn, data);
    if (h == nullptr) {
        vipcErrAdd(1305, 0);
        return nullptr;
    }
    vipcTimer* t = vipcTimerMalloc();
    t->sec = sec;
    t->usec = usec;
    t->hndlr = h;
    return t;
}

void vipcTimerDestroy(vipcTimer* t) {
    if (t == nullptr) return;
    vipcHndlrDestroy(t->hndlr);
    qxMemFree(t);
}

vipcTimer* vipcTimerCopy(vipcTimer* t) {
    if (t == nullptr || t->hndlr == nullptr) return nullptr;
    return vipcTimerCreate(t->sec, t->usec, t->hndlr->fn, t->hndlr->data);
}

static bool timerBefore(long sec, long usec, const vipcTimer* t) {
    return sec < t->sec || (sec == t->sec && usec <= t->usec);
}

/*
 * vipcTimerAdd --
 *     A timer due after the given time, listed before every timer due at
 *     the same time or later (so equal timers fire newest first).
 * Results:
 *     The timer, or NULL with error 1308 (bad arguments), 1309 (no time of
 *     day), 1304 or 1305 pending.
 */
vipcTimer* vipcTimerAdd(long sec, long usec, vipcHndlrProc fn, qxWord data) {
    if (sec < 0 || usec < 0 || fn == nullptr) {
        vipcErrAdd(1308, 0);
        return nullptr;
    }
    timeval now;
    if (gettimeofday(&now, nullptr) != 0) {
        vipcErrAdd(1309, 0);
        return nullptr;
    }
    sec += usec / 1000000;
    usec = usec % 1000000 + now.tv_usec;
    if (sec > LONG_MAX - now.tv_sec - 1) {
        vipcErrAdd(1304, 0);
        return nullptr;
    }
    vipcTimer* t = vipcTimerCreate(sec + now.tv_sec, usec, fn, data);
    if (t == nullptr) return nullptr;
    vipcTimer* before = nullptr;   // the last timer due earlier
    for (vipcTimer* l = vipcTimerLst; l != nullptr && !timerBefore(t->sec, t->usec, l);
         l = l->next) {
        before = l;
    }
    t->prev = before;
    t->next = before != nullptr ? before->next : vipcTimerLst;
    if (t->next != nullptr) t->next->prev = t;
    if (before != nullptr) {
        before->next = t;
    } else {
        vipcTimerLst = t;
    }
    return t;
}

// A timer whose handler runs is marked by links to itself.
static bool timerRunning(const vipcTimer* t) {
    return t->next == t;
}

/*
 * vipcTimerDel --
 *     Unlinks and frees a timer; a timer whose handler is running is freed
 *     when its handler returns.
 * Results:
 *     0, or -1 with error 1306 for NULL.
 */
int vipcTimerDel(vipcTimer* t) {
    if (t == nullptr) {
        vipcErrAdd(1306, 0);
        return -1;
    }
    if (timerRunning(t)) return 0;
    if (t->prev != nullptr) {
        t->prev->next = t->next;
    } else if (vipcTimerLst == t) {
        vipcTimerLst = t->next;
    }
    if (t->next != nullptr) t->next->prev = t->prev;
    vipcTimerDestroy(t);
    return 0;
}

/*
 * vipcEvSaTimerAdd, vipcEvSaTimerDel --
 *     The standalone environment's one-shot timers in milliseconds: a timer
 *     of the list, and its deletion (a timer that has run is gone already).
 */
qxWord vipcEvSaTimerAdd(long ms, vipcHndlrProc fn, qxWord data) {
    if (ms < 0) ms = 0;
    return qxWord(vipcTimerAdd(ms / 1000, (ms % 1000) * 1000, fn, data));
}

void vipcEvSaTimerDel(qxWord id) {
    if (id != 0) vipcTimerDel(reinterpret_cast<vipcTimer*>(id));
}

// Frees the timer whose handler has run, also when the handler threw.
struct TimerRun {
    vipcTimer* t;
    ~TimerRun() { vipcTimerDestroy(t); }
};

/*
 * timerRunDue --
 *     Runs the handlers of every timer due at or before now, each unlinked
 *     before its handler runs.
 */
static void timerRunDue(const timeval& now) {
    for (;;) {
        vipcTimer* t = vipcTimerLst;
        if (t == nullptr) return;
        if (t->sec > now.tv_sec || (t->sec == now.tv_sec && t->usec > now.tv_usec)) return;
        vipcTimerLst = t->next;
        if (vipcTimerLst != nullptr) vipcTimerLst->prev = nullptr;
        t->next = t->prev = t;
        TimerRun run{t};
        t->hndlr->fn(t->hndlr->data);
    }
}

/*
 * ----------------------------------------------------------------------
 * The standalone step
 * ----------------------------------------------------------------------
 */

/*
 * evFatal --
 *     Reports a failed wait on standard error and in a new file
 *     "vipc<pid>.err" of the current directory, and ends the process.
 */
[[noreturn]] static void evFatal(int err) {
    char text[128];
    switch (err) {
    case EBADF: snprintf(text, sizeof text, "Bad bitmask in a select call.\n"); break;
    case EFAULT: snprintf(text, sizeof text, "Bad pointer specified in a select call.\n"); break;
    case EINVAL:
        snprintf(text, sizeof text, "Invalid time limit specified in a select call.\n");
        break;
    default:
        snprintf(text, sizeof text, "Unknown error in a select call (errno == %d).\n", err);
    }
    fputs(text, stderr);
    char name[64];
    snprintf(name, sizeof name, "vipc%d.err", int(getpid()));
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ssize_t put = write(fd, text, strlen(text));
        (void)put;
        close(fd);
    }
    exit(-1);
}

static bool tvBefore(const timeval& a, const timeval& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_usec < b.tv_usec);
}

// a - b, the microseconds kept below 1,000,000 by borrowing a second.
static timeval tvMinus(const timeval& a, const timeval& b) {
    timeval d{a.tv_sec - b.tv_sec, a.tv_usec - b.tv_usec};
    if (d.tv_usec < 0) {
        d.tv_usec += 1000000;
        d.tv_sec--;
    }
    return d;
}

// One descriptor's entry of the wait.
static short evPollEvents(int cond) {
    return cond == ModeREAD ? POLLIN : cond == ModeWRITE ? POLLOUT : POLLPRI;
}

// Whether a descriptor is still ready for the condition, asked without
// waiting: a handler that ran before may have consumed what the wait saw.
static bool evStillReady(int fd, int cond, short ready) {
    pollfd p = {fd, evPollEvents(cond), 0};
    int got;
    while ((got = poll(&p, 1, 0)) < 0 && errno == EINTR) {}
    return got > 0 && (p.revents & ready) != 0;
}

/*
 * evDispatch --
 *     Calls the handler of every watch that the wait found ready, from the
 *     highest descriptor down, exception before read before write.  Once a
 *     handler has run, a watch is called only while its descriptor is still
 *     ready, so that no handler meets a read that would block.
 */
static void evDispatch(const pollfd* fds, size_t n) {
    for (size_t i = 0; i < n; i++) {
        if (fds[i].revents & POLLNVAL) evFatal(EBADF);
    }
    static const short ready[3] = {short(POLLIN | POLLHUP | POLLERR),
                                   short(POLLOUT | POLLHUP | POLLERR), POLLPRI};
    bool ran = false;
    for (size_t i = 0; i < n; i++) {
        const pollfd& p = fds[i];
        if (p.revents == 0) continue;
        for (int cond : {ModeEXCEPT, ModeREAD, ModeWRITE}) {
            if (!(p.events & evPollEvents(cond)) || !(p.revents & ready[cond])) continue;
            vipcEvent* e = evFind(p.fd, cond);
            if (e == nullptr || (ran && !evStillReady(p.fd, cond, ready[cond]))) continue;
            ran = true;
            e->hndlr->fn(e->hndlr->data);
        }
    }
}

// The descriptors of one wait: on the stack for the usual few watches.
struct EvPollSet {
    pollfd local[16];
    std::vector<pollfd> heap;
    pollfd* fds = local;
    size_t n = 0;
};

/*
 * evWait --
 *     Waits for the watched descriptors, with a time-out in microseconds
 *     (-1: none).
 * Results:
 *     The descriptors, highest first, with what is ready; false when a
 *     signal interrupted the wait.
 */
static bool evWait(long long usec, EvPollSet& set) {
    size_t count = 0;
    for (vipcEvent* e = vipcEventLst; e != nullptr; e = e->next) count++;
    if (count > sizeof set.local / sizeof set.local[0]) {
        set.heap.resize(count);
        set.fds = set.heap.data();
    } else {
        set.fds = set.local;
    }
    pollfd* fds = set.fds;
    size_t k = 0;
    for (vipcEvent* e = vipcEventLst; e != nullptr; e = e->next) {
        fds[k++] = {e->fd, evPollEvents(e->cond), 0};
    }
    std::sort(fds, fds + k, [](const pollfd& a, const pollfd& b) { return a.fd > b.fd; });
    size_t n = 0;   // merge the conditions of one descriptor
    for (size_t i = 0; i < k; i++) {
        if (n > 0 && fds[n - 1].fd == fds[i].fd) {
            fds[n - 1].events |= fds[i].events;
        } else {
            fds[n++] = fds[i];
        }
    }
    set.n = n;
    timespec limit{time_t(usec / 1000000), long(usec % 1000000) * 1000};
    int got = ppoll(fds, nfds_t(n), usec < 0 ? nullptr : &limit, nullptr);
    if (got < 0) {
        if (errno == EINTR) return false;
        evFatal(errno);
    }
    return true;
}

/*
 * vipcEvSaStep --
 *     One pass of the standalone environment: runs the due timers, waits
 *     for the watched descriptors at most until the next timer or the
 *     longest wait, and calls the handlers of what is ready.
 * Side effects:
 *     Serves the signals the catcher recorded; handlers may throw, and the
 *     failure leaves the step.
 */
void vipcEvSaStep(struct timeval* longest)   // NULL: no limit; {0, 0}: poll once
{
    vipcSigServe();
    bool poll0 = longest != nullptr && longest->tv_sec == 0 && longest->tv_usec == 0;
    timeval now;
    // Without timers or a longest wait the time of day is not needed.
    bool clock = (vipcTimerLst != nullptr || longest != nullptr) &&
                 gettimeofday(&now, nullptr) == 0;
    timeval deadline{};
    if (clock && longest != nullptr) {
        deadline.tv_sec = now.tv_sec + longest->tv_sec + longest->tv_usec / 1000000;
        deadline.tv_usec = now.tv_usec + longest->tv_usec % 1000000;
        if (deadline.tv_usec >= 1000000) {
            deadline.tv_usec -= 1000000;
            deadline.tv_sec++;
        }
    }
    EvPollSet set;
    for (;;) {
        long long usec = poll0 ? 0 : -1;
        if (clock && gettimeofday(&now, nullptr) == 0) {
            timerRunDue(now);
            if (!poll0) {
                vipcTimer* next = vipcTimerLst;
                bool fromTimer = next != nullptr &&
                                 (longest == nullptr ||
                                  tvBefore({next->sec, next->usec}, deadline));
                if (fromTimer) {
                    timeval left = tvMinus({next->sec, next->usec}, now);
                    if (left.tv_sec < 0) continue;   // the timer is due: run it first
                    usec = left.tv_sec * 1000000LL + left.tv_usec;
                } else if (longest != nullptr) {
                    timeval left = tvMinus(deadline, now);
                    usec = left.tv_sec < 0 ? 0 : left.tv_sec * 1000000LL + left.tv_usec;
                }
            }
        }
        if (evWait(usec, set)) break;
        vipcSigServe();
    }
    evDispatch(set.fds, set.n);
}

void vipcEvSaLoop() {
    for (;;) vipcEvSaStep(nullptr);
}

void vipcRestoreIevent() {
    while (vipcEventLst != nullptr) vipcEvSaDel(qxWord(vipcEventLst));
}

void vipcRestoreItimer() {
    while (vipcTimerLst != nullptr) vipcTimerDel(vipcTimerLst);
}

/*
 * ----------------------------------------------------------------------
 * Signals
 * ----------------------------------------------------------------------
 */

struct SigText {
    int sig;
    const char* text;
};

// Messages by signal; the numbers inside are part of the texts.
static const SigText sigTextV[] = {
    {SIGHUP, "Signal received: Hangup (1 SIGHUP).\n"},
    {SIGINT, "Signal received: Interrupt (2 SIGINT).\n"},
    {SIGQUIT, "Signal received: Quit (3-SIGQUIT).\n"},
    {SIGILL, "Signal received: Illegal Instruction (4 SIGILL).\nNot reset when caught!.\n"},
    {SIGTRAP, "Signal received: Trace trap (5 SIGTRAP); Not reset when caught!\n"},
    {SIGIOT, "Signal received: Iot instruction (6 SIGIOT).\n"},
    {SIGFPE, "Signal received: Floating point exception (8 SIGFPE).\n"},
    {SIGBUS, "Signal received: Bus error (10 SIGBUS).\n"},
    {SIGSEGV, "Signal received: Segmentation violation (11 SIGSEGV).\n"},
    {SIGSYS, "Signal received: Bad argument to system call (12 SIGSYS).\n"},
    {SIGPIPE, "Signal received: Write on a pipe with no one to read it (13 SIGPIPE).\n"},
    {SIGALRM, "Signal received: Alarm clock (14 SIGALRM).\n"},
    {SIGTERM, "Signal received: Software termination from kill signal (15 SIGTERM).\n"},
    {SIGURG, "Signal received: Urgent condition on IO channel (16 SIGURG).\n"},
    {SIGTSTP, "Signal received: Stop signal from tty (18 SIGTSTP).\n"},
    {SIGCONT, "Signal received: Continue a stopped process (19 SIGCONT).\n"},
    {SIGCHLD, "Signal received: To parent on child stop or exit (20 SIGCHLD).\n"},
    {SIGTTIN, "Signal received: To readers pgrp upon background tty read (21 SIGTTIN).\n"},
    {SIGTTOU, "Signal received: To readers pgrp upon background tty write (22 SIGTTOU).\n"},
    {SIGPOLL, "Signal received: Input/output possible signal (23 SIGIO).\n"},
    {SIGXCPU, "Signal received: Exceeded CPU time limit (24 SIGXCPU).\n"},
    {SIGXFSZ, "Signal received: Exceeded file size limit (25 SIGXFSZ).\n"},
    {SIGVTALRM, "Signal received: Virtual time alarm (26 SIGVTALRM).\n"},
    {SIGPROF, "Signal received: Profiling time alarm (27 SIGPROF).\n"},
    {SIGWINCH, "Signal received: Window size changes (28 SIGWINCH).\n"},
    {SIGUSR1, "Signal received: User 1 (30 from SysV) signal (SIGUSR1).\n"},
    {SIGUSR2, "Signal received: User 2 (31 from SysV) signal (SIGUSR2).\n"},
};

static volatile sig_atomic_t sigPendingV[NSIG];   // caught, not yet served
static volatile sig_atomic_t sigAnyV;

const char* vipcSigMessage(int sig) {
    for (const SigText& t : sigTextV) {
        if (t.sig == sig) return t.text;
    }
    return nullptr;
}

/*
 * vipcSigCatch --
 *     The catcher: records the signal for the next step and returns, so
 *     that nothing unsafe runs inside a signal handler.
 */
void vipcSigCatch(int sig) {
    if (sig > 0 && sig < NSIG) {
        sigPendingV[sig] = 1;
        sigAnyV = 1;
    }
}

/*
 * vipcSigSetHandlers --
 *     Installs the catcher for SIGPIPE, so that a write to a closed peer
 *     fails with EPIPE instead of ending the process.
 * Results:
 *     0, or -1 with error 1243 pending.
 */
int vipcSigSetHandlers() {
    struct sigaction action{};
    action.sa_handler = vipcSigCatch;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGPIPE, &action, nullptr) != 0) {
        vipcErrAdd(1243, 1);
        return -1;
    }
    return 0;
}

/*
 * vipcSigServe --
 *     Serves the signals caught since the last call: SIGPIPE, SIGCONT and
 *     SIGWINCH are logged; any other signal is logged when it has a message
 *     and ends the process with status -1.
 */
void vipcSigServe() {
    if (!sigAnyV) return;
    sigAnyV = 0;
    for (int sig = 1; sig < NSIG; sig++) {
        if (!sigPendingV[sig]) continue;
        sigPendingV[sig] = 0;
        const char* text = vipcSigMessage(sig);
        if (sig == SIGPIPE || sig == SIGCONT || sig == SIGWINCH) {
            vipcLog(6, "%s", text);
            continue;
        }
        if (text != nullptr) vipcLog(1, "%s", text);
        exit(-1);
    }
}
