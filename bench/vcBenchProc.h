// vcBenchProc.h -- what the benchmarks that time whole programs share: one
// run of a program to its end in a scratch folder, the median of five,
// that median less the one of a base run, and scripts sized by a number.

#pragma once

#include "qxBench.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs the program (a path, or a name looked up in PATH) to its end with
// dir as its WDIR and QX_LOGDIR, standard output and error discarded.  Results: the seconds it took, or -1 when it
// failed.
inline double vcBenchRunOnce(const std::vector<std::string>& args, const std::string& dir) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        setenv("WDIR", dir.c_str(), 1);
        setenv("QX_LOGDIR", dir.c_str(), 1);
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The median of five runs, or -1 when one failed.
inline double vcBenchMedian5(const std::vector<std::string>& args, const std::string& dir) {
    std::vector<double> t;
    for (int i = 0; i < 5; i++) {
        double s = vcBenchRunOnce(args, dir);
        if (s < 0) return -1;
        t.push_back(s);
    }
    std::sort(t.begin(), t.end());
    return t[2];
}

// Per iteration: the median of five runs of full less the median of five
// runs of base (the same program showing next to nothing), at least a
// microsecond.
inline void vcBenchLessBase(benchmark::State& state, const std::vector<std::string>& full,
                            const std::vector<std::string>& base, const std::string& dir) {
    for (auto _ : state) {
        double f = vcBenchMedian5(full, dir), b = vcBenchMedian5(base, dir);
        if (f < 0 || b < 0) {
            state.SkipWithError("the program failed");
            return;
        }
        state.SetIterationTime(std::max(f - b, 1e-6));
    }
}

// The script text with each "@N" replaced by n.
inline std::string vcBenchWithN(const char* text, int n) {
    std::string s = text;
    for (size_t at = s.find("@N"); at != std::string::npos; at = s.find("@N", at)) {
        s.replace(at, 2, std::to_string(n));
    }
    return s;
}
