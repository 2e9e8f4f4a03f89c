// qxstop.cc -- the installer's clean ends: the signals that stop it, the
// command it is running, and the temporary files it made.

#include "qxstop.h"

#include "qxStr.h"
#include "qxdti.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

volatile sig_atomic_t qxStopSignalV;
volatile sig_atomic_t qxStopResizedV;
qxStopProc qxStopCursesEndV;

// The stopping signals caught (a bit per signal number).
static unsigned stopCaughtV;

// The process group of the command running, or 0.  The handler reads it.
static volatile sig_atomic_t stopGroupV;
// The temporary files and directories made, newest last.
static std::vector<std::string>* stopTempsV;

#define STOP_GRACE_MS 2000   // how long an ended command may take to go

/*
 * stopHandler --
 *     Notes the stopping signal and ends the running command's process
 *     group; everything else is done outside the handler.
 */
static void stopHandler(int sig) {
    int saved = errno;
    if (qxStopSignalV == 0) qxStopSignalV = sig;
    if (stopGroupV > 0) kill(-pid_t(stopGroupV), SIGTERM);
    errno = saved;
}

static void stopResizeHandler(int) {
    qxStopResizedV = 1;
}

/*
 * stopAtExit --
 *     Once the program ends, no signal is taken any more: a hang-up that
 *     comes while the exit handlers run (the terminal's end brings SIGHUP
 *     and SIGCONT) waits until the process is gone.
 */
static void stopAtExit() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
}

/*
 * qxStopInit --
 *     Catches SIGINT, SIGTERM and SIGHUP, and the terminal's size changes.
 *     A call that waits is interrupted by them (no restart), so every wait
 *     of the installer sees them.  Installed before curses starts, so that
 *     curses keeps its hands off these signals.
 */
void qxStopInit() {
    atexit(stopAtExit);
    struct sigaction sa;
    memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    sa.sa_handler = stopHandler;
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&sa.sa_mask, sig);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored when the installer started (nohup, a background
        // job) stays ignored.
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        if (sigaction(sig, &sa, nullptr) == 0) stopCaughtV |= 1u << sig;
    }
    sa.sa_handler = stopResizeHandler;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGWINCH, &sa, nullptr);
}

// Tells whether the stopping signal sig ends the installer (it is not
// ignored, as under nohup).
bool qxStopCatches(int sig) {
    return sig > 0 && sig < 32 && (stopCaughtV & (1u << sig)) != 0;
}

// Blocks the stopping signals and the size changes; saved receives the
// mask before.
void qxStopBlock(sigset_t* saved) {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGWINCH}) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, saved);
}

void qxStopUnblock(const sigset_t* saved) {
    sigprocmask(SIG_SETMASK, saved, nullptr);
}

/*
 * qxStopSetGroup --
 *     Records the process group of the command now running (0: none), for
 *     the handler to end when a stopping signal comes.
 */
void qxStopSetGroup(pid_t group) {
    stopGroupV = group;
    if (group > 0 && qxStopSignalV != 0) kill(-group, SIGTERM);
}

/*
 * qxStopEndGroup --
 *     Ends every process of the group: SIGTERM, a grace time for its
 *     leader (the command's shell, our child) to go, then SIGKILL for
 *     whatever of the group is left; reaps the leader.
 */
void qxStopEndGroup(pid_t group) {
    if (group <= 0) return;
    // A command that could not be made a group's leader is ended alone.
    bool leads = kill(-group, SIGTERM) == 0 || errno != ESRCH;
    if (!leads) kill(group, SIGTERM);
    bool reaped = false;
    for (int waited = 0; !reaped && waited < STOP_GRACE_MS; waited += 10) {
        pid_t got = waitpid(group, nullptr, WNOHANG);
        reaped = got == group || (got < 0 && errno == ECHILD);
        if (!reaped) usleep(10 * 1000);
    }
    kill(leads ? -group : group, SIGKILL);
    while (!reaped && waitpid(group, nullptr, 0) < 0 && errno == EINTR) {}
    stopGroupV = 0;
}

/*
 * qxStopAddTemp --
 *     Records a temporary file or directory, removed on every way out.
 */
void qxStopAddTemp(const char* path) {
    if (stopTempsV == nullptr) stopTempsV = new std::vector<std::string>;
    stopTempsV->push_back(path);
}

/*
 * qxStopRemoveTemp --
 *     Removes a temporary file or (empty) directory and forgets it.
 */
void qxStopRemoveTemp(const char* path) {
    if (stopTempsV == nullptr) return;
    for (size_t i = stopTempsV->size(); i-- > 0;) {
        if ((*stopTempsV)[i] != path) continue;
        struct stat st;
        if (lstat(path, &st) == 0) {
            if (S_ISDIR(st.st_mode)) {
                rmdir(path);
            } else {
                unlink(path);
            }
        }
        stopTempsV->erase(stopTempsV->begin() + long(i));
        return;
    }
}

// Removes every temporary file left, newest first.
static void stopRemoveAllTemps() {
    while (stopTempsV != nullptr && !stopTempsV->empty()) {
        std::string path = stopTempsV->back();
        qxStopRemoveTemp(path.c_str());
    }
}

/*
 * qxStopCheck --
 *     Ends the installer cleanly when a stopping signal has come.
 */
void qxStopCheck() {
    if (qxStopSignalV != 0) qxStopInterrupted();
}

/*
 * qxStopInterrupted --
 *     The end after a stopping signal: the running command's group ended,
 *     the temporary files removed, curses ended (the terminal restored),
 *     the interruption shown and logged; exit status 1.  Also the end of
 *     the window interface quit while an installation runs.
 */
void qxStopInterrupted() {
    sigset_t saved;
    qxStopBlock(&saved);
    // No signal: the window interface was quit (or closed) during the chain.
    int sig = int(qxStopSignalV);
    qxStopEndGroup(pid_t(stopGroupV));
    stopRemoveAllTemps();
    if (qxStopCursesEndV != nullptr) qxStopCursesEndV();
    // A hung-up terminal takes no output: the log still gets the line.
    if (sig == SIGHUP) signal(SIGPIPE, SIG_IGN);
    std::string name = sig == 0 ? "Quit" : sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM"
                     : sig == SIGHUP ? "SIGHUP" : "signal " + std::to_string(sig);
    qxdtiShowV = nullptr;   // the window's transcript may be gone: standard output
    printMessage(qxStrCpy(("\nInstallation Interrupted (" + name + ")\n").c_str()));
    fflush(stdout);
    if (LogFile != nullptr) fclose(LogFile);
    LogFile = nullptr;
    // Everything is cleaned up above: no exit handler runs after a signal
    // (one more signal, as a hang-up brings, must find nothing half done).
    _exit(1);
}
