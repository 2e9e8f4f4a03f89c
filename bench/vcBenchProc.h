// vcBenchProc.h -- what the benchmarks that time whole programs share: one
// run of a program to its end in a scratch folder, and the median of five.

#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Runs the program to its end with dir as its WDIR and QX_LOGDIR, standard
// output and error discarded.  Results: the seconds it took, or -1 when it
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
        execv(argv[0], argv.data());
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
