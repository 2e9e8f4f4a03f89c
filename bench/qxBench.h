// qxBench.h -- naming convention of our benchmarks.
//
// A comparison is two benchmarks named "NAME/ours" and "NAME/peer"; the
// shared main prints, after the usual table, one line per comparison with
// both times and the ratio ours/peer.

#pragma once

#include <benchmark/benchmark.h>

#define QX_BENCH_PAIR(name, ours, peer)                                    \
    BENCHMARK(ours)->Name(name "/ours");                                   \
    BENCHMARK(peer)->Name(name "/peer")

#include "qxErrReport.h"
#include "qxEx.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <system_error>
#include <unistd.h>
#include <vector>

// A free TCP port on loopback (bound and released), for servers that a
// benchmark starts.
inline int qxBenchFreePort() {
    int l = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
    close(l);
    return ntohs(a.sin_port);
}

// The directory of the running benchmark, where the programs it starts
// are built; "" when it cannot be read.
inline std::string qxBenchExeDir() {
    char exe[4096] = {};
    if (readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0) return "";
    std::string dir(exe);
    return dir.erase(dir.rfind('/'));
}

// Starts the foundation's error reports and failures for the program
// named, once.  Results: its argument vector, the name alone, which lasts
// as long as the program.
inline char** qxBenchStart(const char* name) {
    static std::string program = name;
    static char* argv[] = {program.data(), nullptr};
    static int argc = 1;
    static bool started = (qxErrInit(&argc, argv), qxExInit(&argc, argv), true);
    (void)started;
    return argv;
}

// A fresh folder /tmp/PREFIX-XXXXXX, removed with all it holds when the
// program ends; "" when none can be made.
inline std::string qxBenchScratchDir(const char* prefix) {
    static std::vector<std::string> made;
    std::string dir = std::string("/tmp/") + prefix + "-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) return "";
    if (made.empty()) {
        atexit([] {
            std::error_code ignored;
            for (const auto& d : made) std::filesystem::remove_all(d, ignored);
        });
    }
    made.push_back(dir);
    return dir;
}

// Per iteration: runs command through the shell and takes the number it
// prints first, the microseconds it timed itself, as the iteration's time;
// a command that prints none fails the benchmark.
inline void qxBenchSelfTimed(benchmark::State& state, const std::string& command) {
    for (auto _ : state) {
        FILE* p = popen(command.c_str(), "r");
        long us = -1;
        if (p == nullptr || fscanf(p, "%ld", &us) != 1) us = -1;
        if (p != nullptr) pclose(p);
        if (us < 0) {
            state.SkipWithError("the program printed no time");
            break;
        }
        state.SetIterationTime(double(us) / 1e6);
    }
}
