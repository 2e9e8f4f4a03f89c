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

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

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
