// vgBenchX.h -- what the benchmarks of the device layer share: the
// directory of the built programs, the command line, running the
// benchmark again on an X server of its own, and a device display whose
// handlers do nothing (but count input when asked).

#pragma once

#include "qxBench.h"

#include "vgDDisplay.h"
#include "vgDWindow.h"

#include <cstdio>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

// The directory of this program, with a trailing slash (build/bin/).
inline std::string vgBenchSelfDir() {
    std::string dir = qxBenchExeDir();
    return dir.empty() ? dir : dir + "/";
}

// The program's arguments, read before main has them.
inline std::vector<std::string> vgBenchArgs() {
    std::vector<std::string> args;
    FILE* f = fopen("/proc/self/cmdline", "r");
    if (f == nullptr) return args;
    std::string arg;
    for (int c = fgetc(f); c != EOF; c = fgetc(f)) {
        if (c == 0) {
            args.push_back(arg);
            arg.clear();
        } else {
            arg += char(c);
        }
    }
    fclose(f);
    return args;
}

// Runs the program named again under qxxrun with the same arguments,
// unless it already runs there; with screen ("WxHxD"), on a screen of
// that size.
inline void vgBenchOnOwnServer(const char* name, const std::vector<std::string>& args,
                               const char* screen = nullptr) {
    if (getenv("QX_BENCH_ON_X") != nullptr) return;
    setenv("QX_BENCH_ON_X", "1", 1);
    std::vector<std::string> run = {vgBenchSelfDir() + "qxxrun"};
    if (screen != nullptr) run.insert(run.end(), {"--screen", screen});
    run.insert(run.end(), {"--", vgBenchSelfDir() + name});
    if (args.size() > 1) run.insert(run.end(), args.begin() + 1, args.end());
    std::vector<char*> v;
    for (auto& a : run) v.push_back(a.data());
    v.push_back(nullptr);
    execv(v[0], v.data());
    perror("qxxrun");
    exit(1);
}

// The foundation started for the program named and a display opened with
// quiet handlers (input to the given one, when given).
inline vgDDisplay* vgBenchOpen(const char* name, vgDInputProc input = nullptr) {
    auto none = [](vgDWindow*, void*) {};
    auto point = [](vgDWindow*, int, int, void*) {};
    if (input == nullptr) input = [](vgDWindow*, int, int, int, void*, int) {};
    int argc = 1;
    return vgDCreateDisplay(&argc, qxBenchStart(name), input, [](vgDWindow*, int, int, void*) {},
                            [](vgDWindow*, const vgRect*, void*) {}, point, none, point, none,
                            [](vgDWindow*, const char*, int, int, void*) {}, none, none);
}

// A window of side by side pixels without decoration, shown and exposed.
inline vgDWindow* vgBenchSquare(vgDDisplay* d, int side) {
    vgSize* size = vgSizeAlloc();
    size->idealWidth = side;
    size->idealHeight = side;
    size->set = vgSizeIdealWidthSet | vgSizeIdealHeightSet;
    vgDWindow* w = vgDCreateWindow(d, "bench", vgDWinNoDecoration, nullptr, nullptr, size, nullptr,
                                   nullptr, nullptr, nullptr);
    vgSizeFree(size);
    XEvent e;
    vgDWaitForEvent(d, Expose, &e);
    vgDProcessPending(d);
    return w;
}

// A display with quiet handlers (input to the given one, when given) and
// one mapped 300x200 window, its first events served.
inline vgDWindow* vgBenchDisplay(const char* name, vgDInputProc input = nullptr) {
    vgDDisplay* d = vgBenchOpen(name, input);
    vgSize* size = vgSizeCreate(300, 200, 300, 200, 300, 200);
    vgDWindow* w = vgDCreateWindow(d, "bench", 0, nullptr, nullptr, size, nullptr, nullptr,
                                   nullptr, nullptr);
    vgSizeFree(size);
    vgDProcessPending(d);
    XSync(d->dpy, False);
    vgDProcessPending(d);
    return w;
}

// Starts a program with its standard input and output on pipes and writes
// input to it.  Results: its process id, or -1; *to and *from are the
// pipe ends to close.
inline pid_t vgBenchSpawn(const std::vector<std::string>& args, const std::string& input, int* to,
                          int* from) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    ssize_t written = write(in[1], input.data(), input.size());
    (void)written;
    *to = in[1];
    *from = out[0];
    return pid;
}

// Reads a program's output into seen until it holds mark (any mark: the
// end of the output) or ms pass without output.  Results: whether the
// mark came.
inline bool vgBenchRead(int from, std::string* seen, const char* mark, int ms) {
    for (;;) {
        pollfd p = {from, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return false;
        char buffer[512];
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n <= 0) return mark == nullptr;
        seen->append(buffer, size_t(n));
        if (mark != nullptr && seen->find(mark) != std::string::npos) return true;
    }
}

// The Tk peer of a drawing benchmark: writes data to a file of a fresh
// temporary directory, then per iteration runs Tk 8.6's wish on a script
// made from tclFormat (its one "%s" the data file's path), which times its
// own drawing and prints the microseconds; those are the iteration's time.
inline void vgBenchWish(benchmark::State& state, const std::string& data, const char* tclFormat) {
    char dir[] = "/tmp/bench_wish-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        state.SkipWithError("no temporary directory");
        return;
    }
    std::string dataPath = std::string(dir) + "/data.txt", script = std::string(dir) + "/draw.tcl";
    FILE* f = fopen(dataPath.c_str(), "w");
    if (f != nullptr) {
        fputs(data.c_str(), f);
        fclose(f);
    }
    f = fopen(script.c_str(), "w");
    if (f != nullptr) {
        fprintf(f, tclFormat, dataPath.c_str());
        fclose(f);
    }
    qxBenchSelfTimed(state, "/usr/bin/wish8.6 " + script);
    unlink(dataPath.c_str());
    unlink(script.c_str());
    rmdir(dir);
}
