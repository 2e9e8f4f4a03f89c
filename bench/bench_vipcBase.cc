// bench_vipcBase.cc -- the inter-tool base against plain system calls doing
// the same work, side by side:
//
//   child100MB   100 MB from a child through its terminal, read by the
//                standalone loop, against a poll-and-read loop on a master
//   start1000    1000 /bin/true started without waiting and reaped through
//                the SIGCHLD self-pipe, against fork, execve and waitpid
//                (posix_spawn and waitpid printed beside them)
//   pipeByte1, pipeByte100
//                one byte on one of 1 or 100 watched pipes reaching its
//                handler, against a plain poll loop over the same pipes
//
// Children do the work of the first two, so they are timed by the wall
// clock (UseRealTime).
//
// Why the peers are these: a C programmer reads a terminal master with a
// poll-and-read loop, starts a child with fork and execve (or posix_spawn)
// and reaps it with waitpid, and watches pipes with one poll over all of
// them: the system calls themselves, with no library between.

#include "qxBench.h"

#include "vipcErr.h"
#include "vipcEvent.h"
#include "vipcSubp.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

long long bytesV;
int exitsV;

void countOut(int, char*, const char* text, qxWord) {
    bytesV += (long long)strlen(text);   // the child sends no NUL bytes
}

void countExit(vipcSubp* s, int, char*, int, int, qxWord) {
    exitsV++;
    vipcSubpDestroy(s);
}

void loopUntilExits(int n) {
    while (exitsV < n) vipcEvSaStep(nullptr);
}

const char* const kHundredMBText = "head -c 104857600 /dev/zero | tr '\\0' a";

void childOurs(benchmark::State& state) {
    for (auto _ : state) {
        bytesV = 0;
        exitsV = 0;
        char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"),
                        const_cast<char*>(kHundredMBText), nullptr};
        vipcExecv("/bin/sh", argv, 0, FlgSTDIO, countExit, 0, countOut, 0, nullptr, 0);
        loopUntilExits(1);
        if (bytesV != 104857600) state.SkipWithError("bytes lost");
    }
}

void childPeer(benchmark::State& state) {
    for (auto _ : state) {
        int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        grantpt(master);
        unlockpt(master);
        const char* slaveName = ptsname(master);
        pid_t pid = fork();
        if (pid == 0) {
            setsid();
            int slave = open(slaveName, O_RDWR);
            dup2(slave, 0);
            dup2(slave, 1);
            dup2(slave, 2);
            execl("/bin/sh", "sh", "-c", kHundredMBText, nullptr);
            _exit(13);
        }
        long long total = 0;
        char buf[4097];
        for (;;) {
            pollfd p{master, POLLIN, 0};
            if (poll(&p, 1, -1) < 0 && errno == EINTR) continue;
            ssize_t got = read(master, buf, 4096);
            if (got <= 0) break;
            buf[got] = '\0';
            total += got;
        }
        waitpid(pid, nullptr, 0);
        close(master);
        if (total != 104857600) state.SkipWithError("bytes lost");
    }
}

void startOurs(benchmark::State& state) {
    char* argv[] = {const_cast<char*>("true"), nullptr};
    for (auto _ : state) {
        exitsV = 0;
        for (int i = 0; i < 1000; i++) {
            vipcExecv("/bin/true", argv, 0, 0, countExit, 0, nullptr, 0, nullptr, 0);
        }
        loopUntilExits(1000);
    }
}

void startPeer(benchmark::State& state) {
    char* argv[] = {const_cast<char*>("true"), nullptr};
    for (auto _ : state) {
        for (int i = 0; i < 1000; i++) {
            pid_t pid = fork();
            if (pid == 0) {
                execve("/bin/true", argv, environ);
                _exit(13);
            }
            waitpid(pid, nullptr, 0);
        }
    }
}

void startSpawn(benchmark::State& state) {
    char* argv[] = {const_cast<char*>("true"), nullptr};
    for (auto _ : state) {
        for (int i = 0; i < 1000; i++) {
            pid_t pid;
            posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ);
            waitpid(pid, nullptr, 0);
        }
    }
}

// N pipes; each iteration puts one byte on one of them, in turn.
struct Pipes {
    std::vector<int> rd, wr;
    explicit Pipes(int n) {
        for (int i = 0; i < n; i++) {
            int fds[2];
            if (pipe2(fds, O_CLOEXEC) != 0) abort();
            rd.push_back(fds[0]);
            wr.push_back(fds[1]);
        }
    }
    ~Pipes() {
        for (int fd : rd) close(fd);
        for (int fd : wr) close(fd);
    }
};

int handledV;

void readByte(qxWord fd) {
    char c;
    if (read(int(fd), &c, 1) == 1) handledV++;
}

void pipeOurs(benchmark::State& state) {
    Pipes p(int(state.range(0)));
    std::vector<qxWord> ids;
    for (int fd : p.rd) ids.push_back(vipcEventAdd(fd, ModeREAD, readByte, fd));
    size_t next = 0;
    handledV = 0;
    for (auto _ : state) {
        if (write(p.wr[next], "x", 1) != 1) abort();
        next = (next + 1) % p.wr.size();
        vipcEvSaStep(nullptr);
    }
    for (qxWord id : ids) vipcEventDel(id);
    if (handledV != int(state.iterations())) state.SkipWithError("bytes lost");
}

void pipePeer(benchmark::State& state) {
    Pipes p(int(state.range(0)));
    std::vector<pollfd> fds;
    for (int fd : p.rd) fds.push_back({fd, POLLIN, 0});
    size_t next = 0;
    handledV = 0;
    for (auto _ : state) {
        if (write(p.wr[next], "x", 1) != 1) abort();
        next = (next + 1) % p.wr.size();
        if (poll(fds.data(), nfds_t(fds.size()), -1) <= 0) continue;
        for (pollfd& f : fds) {
            if (f.revents & POLLIN) readByte(f.fd);
        }
    }
    if (handledV != int(state.iterations())) state.SkipWithError("bytes lost");
}

}  // namespace

BENCHMARK(childOurs)->Name("child100MB/ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(childPeer)->Name("child100MB/peer")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(startOurs)->Name("start1000/ours")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(startPeer)->Name("start1000/peer")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(startSpawn)->Name("start1000 posix_spawn")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(pipeOurs)->Name("pipeByte1/ours")->Arg(1);
BENCHMARK(pipePeer)->Name("pipeByte1/peer")->Arg(1);
BENCHMARK(pipeOurs)->Name("pipeByte100/ours")->Arg(100);
BENCHMARK(pipePeer)->Name("pipeByte100/peer")->Arg(100);
