// qxxrun.cc -- runs one command on an X server of its own: starts Xvfb on a
// display number the server picks itself, optionally a window manager, runs
// the command with DISPLAY set (and QXXRUN_SERVER_PID, the server's
// process id) and takes the server down again.
//
//     qxxrun [--wm] [--screen WxHxD] [--black1] [--dpi N] [--timeout SECS] [--] command [args...]
//
// --black1 makes the server's black pixel 1 and its white pixel 0.
// --dpi N gives the server a resolution of N dots per inch.
//
// The exit status is the command's (128+N when a signal N ended it); 125
// when the server or the window manager could not be started, 127 when the
// command could not be run.  Every X test group runs under it, so that tests
// run side by side never share a display.

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "qxUsage.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSetupFailed = 125;
constexpr int kExecFailed = 127;

// The processes we started, for the signal handler and the clean-up.
volatile sig_atomic_t gServerPid = 0;
volatile sig_atomic_t gWmPid = 0;
volatile sig_atomic_t gCommandPid = 0;
bool gBlack1 = false;   // --black1
std::string gDpi;        // --dpi N: the server's resolution

/*
 * forwardSignal --
 *     Passes a terminating signal on to the command; the servers are taken
 *     down once the command has gone.
 */
void forwardSignal(int sig) {
    if (gCommandPid > 0) {
        kill(gCommandPid, sig);
    } else {
        if (gWmPid > 0) kill(gWmPid, SIGTERM);
        if (gServerPid > 0) kill(gServerPid, SIGTERM);
        _exit(128 + sig);
    }
}

/*
 * spawn --
 *     Starts argv in a child with the descriptor keep left open (-1: none)
 *     and, when errFd is not -1, its standard error on errFd.
 * Results:
 *     The child's pid, or -1 with errno set.
 */
pid_t spawn(const std::vector<std::string>& args,  // program and arguments
            int keep,                               // descriptor the child keeps
            int errFd = -1)                         // the child's standard error
{
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
        if (keep >= 0) fcntl(keep, F_SETFD, 0);
        if (errFd >= 0 && dup2(errFd, 2) < 0) _exit(kExecFailed);
        execvp(argv[0], argv.data());
        fprintf(stderr, "qxxrun: cannot run %s: %s\n", argv[0], strerror(errno));
        _exit(kExecFailed);
    }
    return pid;
}

/*
 * stop --
 *     Ends the process pid with sig (SIGTERM unless given), then SIGKILL
 *     when it has not gone within five seconds; reaps it.
 */
void stop(pid_t pid, int sig = SIGTERM) {
    if (pid <= 0) return;
    kill(pid, sig);
    auto limit = Clock::now() + std::chrono::seconds(5);
    for (;;) {
        pid_t r = waitpid(pid, nullptr, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR)) return;
        if (Clock::now() > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

/*
 * startServer --
 *     Starts Xvfb with -displayfd and reads the display number it chose.
 *     The server's own messages (a line for every display number it finds
 *     taken, keyboard warnings) go to errFd, so that a run shows them only
 *     when the server fails.
 * Results:
 *     The display name (":N"), or "" when the server did not come up within
 *     the time limit; *pid is the server's pid (0 when none runs).
 */
std::string startServer(const std::string& screen,  // WxHxD of screen 0
                        int timeoutSecs,            // how long to wait
                        int errFd,                  // the server's standard error
                        pid_t* pid)                 // out: the server's pid
{
    int fds[2];
    *pid = 0;
    if (pipe2(fds, O_CLOEXEC) != 0) return "";
    // Without GLX: no program here draws with OpenGL, and loading the GL
    // driver is most of the server's start-up.
    std::vector<std::string> args = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     screen, "-nolisten", "tcp", "-noreset", "-extension", "GLX"};
    if (gBlack1) args.insert(args.end(), {"-blackpixel", "1", "-whitepixel", "0"});
    if (!gDpi.empty()) args.insert(args.end(), {"-dpi", gDpi});
    *pid = spawn(args, fds[1], errFd);
    close(fds[1]);
    if (*pid < 0) {
        close(fds[0]);
        *pid = 0;
        return "";
    }
    gServerPid = *pid;
    std::string number;
    auto limit = Clock::now() + std::chrono::seconds(timeoutSecs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now());
        if (left.count() <= 0) break;
        struct pollfd p = {fds[0], POLLIN, 0};
        int n = poll(&p, 1, int(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        char buf[32];
        ssize_t got = read(fds[0], buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // the server closed the pipe without a number
        number.append(buf, size_t(got));
        if (number.find('\n') != std::string::npos) break;
    }
    close(fds[0]);
    size_t nl = number.find('\n');
    if (nl == std::string::npos || nl == 0) return "";
    number.resize(nl);
    return ":" + number;
}

/*
 * wmManages --
 *     Whether a window manager has announced itself on the display: the
 *     owner of the WM_S0 selection, or the Motif window manager's property
 *     on the root window.
 */
bool wmManages(Display* dpy) {
    Atom sel = XInternAtom(dpy, "WM_S0", False);
    if (XGetSelectionOwner(dpy, sel) != None) return true;
    Atom motif = XInternAtom(dpy, "_MOTIF_WM_INFO", True);
    if (motif == None) return false;
    Atom type;
    int format;
    unsigned long items, after;
    unsigned char* data = nullptr;
    int rc = XGetWindowProperty(dpy, DefaultRootWindow(dpy), motif, 0, 2, False,
                                AnyPropertyType, &type, &format, &items, &after, &data);
    bool found = rc == Success && type != None;
    if (data) XFree(data);
    return found;
}

/*
 * startWm --
 *     Starts mwm on the display and waits until it manages the screen.
 * Results:
 *     true when it does within the time limit; *pid is its pid.
 */
bool startWm(const std::string& display, int timeoutSecs, pid_t* pid) {
    *pid = spawn({"mwm", "-display", display}, -1);
    if (*pid < 0) {
        *pid = 0;
        return false;
    }
    gWmPid = *pid;
    Display* dpy = XOpenDisplay(display.c_str());
    if (!dpy) return false;
    auto limit = Clock::now() + std::chrono::seconds(timeoutSecs);
    bool up = false;
    while (!(up = wmManages(dpy)) && Clock::now() < limit) {
        if (waitpid(*pid, nullptr, WNOHANG) == *pid) {
            *pid = 0;
            gWmPid = 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XCloseDisplay(dpy);
    return up;
}

const qxUsageOption qxxrunOptions[] = {
    {"--wm", "starts a window manager (mwm) on the server"},
    {"--screen WxHxD", "the screen's size and depth (1280x1024x24)"},
    {"--black1", "makes black pixel 1 and white pixel 0"},
    {"--dpi N", "gives the server N dots per inch"},
    {"--timeout SECS", "waits that long for the server to start (30)"},
    {nullptr, nullptr},
};
const qxUsage qxxrunUsage = {"qxxrun", "[options] [--] command [args...]", qxxrunOptions, nullptr};

void usage(const std::string& why = "") {
    qxUsageRefuse(&qxxrunUsage, why.empty() ? nullptr : why.c_str(), 2);
}

}  // namespace

int main(int argc, char** argv) {
    bool wm = false;
    std::string screen = "1280x1024x24";
    int timeoutSecs = 30;
    int i = 1;
    for (; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--") {
            i++;
            break;
        } else if (a == "--wm") {
            wm = true;
        } else if (a == "--black1") {
            gBlack1 = true;
        } else if (a == "--dpi" && i + 1 < argc) {
            gDpi = argv[++i];
        } else if (a == "--screen" && i + 1 < argc) {
            screen = argv[++i];
        } else if (a == "--timeout" && i + 1 < argc) {
            timeoutSecs = atoi(argv[++i]);
            if (timeoutSecs <= 0) usage();
        } else if (a == "--help" || a == "-h") {
            qxUsagePrint(&qxxrunUsage, stdout);
            return 0;
        } else if (a.size() > 1 && a[0] == '-') {
            usage("unknown option " + a);
        } else {
            break;
        }
    }
    if (i >= argc) usage();

    struct sigaction sa = {};
    sa.sa_handler = forwardSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);

    pid_t server = 0, wmPid = 0;
    FILE* serverLog = tmpfile();
    std::string display = startServer(screen, timeoutSecs, serverLog ? fileno(serverLog) : -1, &server);
    if (display.empty()) {
        if (serverLog) {
            rewind(serverLog);
            char line[512];
            while (fgets(line, sizeof line, serverLog)) fputs(line, stderr);
        }
        fprintf(stderr, "qxxrun: Xvfb did not start within %d s\n", timeoutSecs);
        stop(server);
        return kSetupFailed;
    }
    setenv("DISPLAY", display.c_str(), 1);
    setenv("QXXRUN_SERVER_PID", std::to_string(server).c_str(), 1);
    if (wm && !startWm(display, timeoutSecs, &wmPid)) {
        fprintf(stderr, "qxxrun: mwm did not manage %s within %d s\n", display.c_str(), timeoutSecs);
        stop(wmPid, SIGKILL);
        stop(server);
        return kSetupFailed;
    }

    std::vector<std::string> command(argv + i, argv + argc);
    pid_t child = spawn(command, -1);
    int status = 0;
    int result = kExecFailed;
    if (child > 0) {
        gCommandPid = child;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        gCommandPid = 0;
        result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    } else {
        fprintf(stderr, "qxxrun: cannot start %s: %s\n", command[0].c_str(), strerror(errno));
    }
    // mwm only notes a SIGTERM and acts on it at its next X event, which
    // on an idle screen never comes: it would cost the five seconds to the
    // SIGKILL.  It keeps nothing worth a clean end on a throw-away server.
    stop(wmPid, SIGKILL);
    gWmPid = 0;
    stop(server);
    gServerPid = 0;
    return result;
}
