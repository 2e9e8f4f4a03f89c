// vipcTestPort.h -- a free TCP port on loopback for the tests that start
// a name server of their own.

#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <random>

// Tells whether a port of loopback can be bound now.
inline bool vipcTestPortBinds(int port) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// A port that was free a moment ago.  It is taken outside the range the
// system hands out to outgoing connections, so that a connection of any
// other program (other tests run beside this one) cannot take it before
// the test's server binds it, nor between two servers of one test.
inline int vipcTestFreePort() {
    int low = 32768, high = 60999;
    std::ifstream("/proc/sys/net/ipv4/ip_local_port_range") >> low >> high;
    int first = 10000, last = low - 1;   // below the range, else above it
    if (last - first < 1000) first = high + 1, last = 65535;
    std::minstd_rand pick(std::random_device{}());
    for (int tries = 0; tries < 200 && last - first >= 100; tries++) {
        int port = first + static_cast<int>(pick() % static_cast<unsigned>(last - first + 1));
        if (vipcTestPortBinds(port)) return port;
    }
    // No room outside the range: a port the system picks.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}
