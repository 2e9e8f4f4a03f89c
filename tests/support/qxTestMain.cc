// qxTestMain.cc -- GoogleTest main of every unit test executable, and the
// runner of fresh-process probes.

#include "qxTestProbe.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Keeps a table of named probes, filled by static registration objects, and runs child processes
// with their standard input, output and error on pipes. qxRunProbe re-executes the running binary
// with "--qx-probe NAME". main then runs just that probe and exits with its result; in every other
// case it hands over to GoogleTest. The table lives in a function-local static, so registrations
// made during static initialization, in any order, find it ready.
extern char** environ;

static std::map<std::string, qxTestProbeFn>& probes() {
    static std::map<std::string, qxTestProbeFn> table;
    return table;
}

qxTestProbeReg::qxTestProbeReg(const char* name, qxTestProbeFn fn) {
    // A second probe with the same name replaces the first.
    probes()[name] = fn;
}

std::string qxTestBinDir() {
    const char* dir = getenv("QX_BIN_DIR");
    return dir ? dir : "build/bin";
}

bool qxTestSanitized() {
#ifdef QX_SANITIZED
    return true;
#else
    return false;
#endif
}

/*
 * applyEnv --
 *     In the child: drops the test's own QX_* switches, then applies opts.
 */
static void applyEnv(const qxTestProbeOpts& opts) {
    // Names are collected first and unset afterwards, because unsetenv changes environ while the
    // loop walks it; QX_BIN_DIR is kept so the child still finds the built programs.
    std::vector<std::string> drop;
    for (char** e = environ; *e; e++) {
        if (strncmp(*e, "QX_", 3) == 0 && strncmp(*e, "QX_BIN_DIR=", 11) != 0) {
            const char* eq = strchr(*e, '=');
            drop.emplace_back(*e, eq ? size_t(eq - *e) : strlen(*e));
        }
    }
    for (const auto& name : drop) unsetenv(name.c_str());
    // This runs after the drop, so opts can set a QX_ variable again.
    for (const auto& kv : opts.env) {
        size_t eq = kv.find('=');
        if (eq == std::string::npos) {
            unsetenv(kv.c_str());
        } else {
            setenv(kv.substr(0, eq).c_str(), kv.substr(eq + 1).c_str(), 1);
        }
    }
    if (opts.addressSpaceLimit > 0) {
        struct rlimit rl;
        rl.rlim_cur = rl.rlim_max = rlim_t(opts.addressSpaceLimit);
        setrlimit(RLIMIT_AS, &rl);
    }
}

qxTestProbeResult qxRunCommand(const std::vector<std::string>& argv,
                               const std::string& input,
                               const qxTestProbeOpts& opts) {
    qxTestProbeResult res;
    int inPipe[2], outPipe[2], errPipe[2];
    // When a pipe cannot be made, the result keeps status -1 and empty output.
    if (pipe(inPipe) || pipe(outPipe) || pipe(errPipe)) return res;
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0) return res;
    // In the child, the pipe ends become descriptors 0 to 2 and every original pipe descriptor is
    // closed, so the parent sees end of file once the child's copies are gone.
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            close(fd);
        applyEnv(opts);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        fprintf(stderr, "exec %s: %s\n", args[0], strerror(errno));
        // This status is 127, the same as a shell's for a command it cannot run; the exec message
        // goes down the err pipe.
        _exit(127);
    }
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    size_t written = 0;
    // With no input the child reads end of file at once, and the write slot drops out of poll.
    if (input.empty()) {
        close(inPipe[1]);
        inPipe[1] = -1;
    }
    struct pollfd fds[3] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0},
                            {inPipe[1], POLLOUT, 0}};
    // The loop lasts until both output pipes reach end of file. Input is written in the same loop,
    // so a child that fills its output before reading all its input cannot deadlock with the
    // parent.
    int open = 2;
    while (open > 0) {
        int n = poll(fds, inPipe[1] >= 0 ? 3 : 2, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        for (int i = 0; i < 2; i++) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buf[4096];
            ssize_t got = read(fds[i].fd, buf, sizeof buf);
            // End of file or a read error closes that pipe and sets its fd to -1, which skips it
            // from then on.
            if (got <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                open--;
            } else {
                (i == 0 ? res.out : res.err).append(buf, size_t(got));
            }
        }
        if (inPipe[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            ssize_t put = write(inPipe[1], input.data() + written, input.size() - written);
            if (put > 0) written += size_t(put);
            // A failed write or the last byte closes stdin, giving the child end of file.
            if (put <= 0 || written == input.size()) {
                close(inPipe[1]);
                inPipe[1] = -1;
            }
        }
    }
    if (inPipe[1] >= 0) close(inPipe[1]);
    int wstatus = 0;
    while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(wstatus)) {
        res.status = WEXITSTATUS(wstatus);
    } else if (WIFSIGNALED(wstatus)) {
        res.signal = WTERMSIG(wstatus);
    }
    return res;
}

qxTestProbeResult qxRunProbe(const char* name, const qxTestProbeOpts& opts) {
    char self[4096];
    // readlink does not terminate the string, hence the spare byte and self[n].
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    self[n] = '\0';
    return qxRunCommand({self, "--qx-probe", name}, {}, opts);
}

int main(int argc, char** argv) {
    if (argc == 3 && strcmp(argv[1], "--qx-probe") == 0) {
        auto it = probes().find(argv[2]);
        if (it == probes().end()) {
            fprintf(stderr, "no probe named %s\n", argv[2]);
            // 126 differs from the 127 of a failed exec.
            return 126;
        }
        int status = it->second();
        fflush(nullptr);
        return status;
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
