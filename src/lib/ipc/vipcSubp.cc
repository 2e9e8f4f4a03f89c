// vipcSubp.cc -- child processes: the exec family, vipcSystem and the
// subprocess record.
//
// A waited start runs the child to its end inside the call: its standard
// output and error, when the caller gives functions for them, come through
// pipes that are read together, so a chatty child never blocks, and each
// line reaches its function before the exit function reports the end.
// Starts that return at once, and pseudo terminals, belong to the event
// loop and are not available here yet: they fail with error 1232.

#include "vipcSubp.h"

#include "qxMem.h"
#include "vipcErr.h"
#include "vsSearch.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>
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

/*
 * ----------------------------------------------------------------------
 * Records
 * ----------------------------------------------------------------------
 */

static vipcSubp* subpCreate() {
    vipcSubp* s = static_cast<vipcSubp*>(qxMemCalloc(1, sizeof(vipcSubp), "Ipc Subp"));
    s->next = vipcSubpLst;
    if (vipcSubpLst != nullptr) vipcSubpLst->prev = s;
    vipcSubpLst = s;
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
    qxMemFree(s);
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

vipcSubp* vipcExecve(const char* path, char* const argv[], char* const envp[], qxWord,
                     int flags, vipcExitProc exitFn, qxWord exitData, vipcTextProc outFn,
                     qxWord outData, vipcTextProc errFn, qxWord errData) {
    if (!(flags & FlgWAIT) || (flags & (FlgSTDIO | FlgSTDERR | FlgRAW))) {
        errno = ENOSYS;
        vipcErrAdd(1232, 1);
        return nullptr;
    }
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
    pid_t pid = fork();
    if (pid < 0) return fail();
    if (pid == 0) {
        if (flags & FlgNOTERM) signal(SIGHUP, SIG_IGN);
        if (outPipe[1] >= 0) dup2(outPipe[1], 1);
        if (errPipe[1] >= 0) dup2(errPipe[1], 2);
        execve(path, argv, envp);
        _exit(13);
    }
    for (int fd : {outPipe[1], errPipe[1]}) {
        if (fd >= 0) close(fd);
    }

    vipcSubp* s = subpCreate();
    s->pid = pid;
    s->exitFn = exitFn != nullptr ? exitFn : vipcSubpDefaultExit;
    s->exitData = exitFn != nullptr ? exitData : 0;
    s->outFn = outFn;
    s->outData = outData;
    s->errFn = errFn;
    s->errData = errData;
    subpReadAll(s, streams, 2);

    int status = 0;
    if (vipcSubpWait(pid, &status, 0) < 0) {
        s->kind = ModeSIGNALED;
        s->code = 0;
    } else {
        vipcSubpDecode(status, &s->kind, &s->code);
    }
    s->exitFn(s, s->pid, s->scratch, s->kind, s->code, s->exitData);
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
static bool subpListArgs(va_list args, char** argv, SubpTail* tail) {
    int n = 0;
    for (char* a; (a = va_arg(args, char*)) != nullptr;) {
        if (n == SUBP_LIST_ARGS) return false;
        argv[n++] = a;
    }
    argv[n] = nullptr;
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
