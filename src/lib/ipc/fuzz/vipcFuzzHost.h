// vipcFuzzHost.h -- a resolver for the fuzz targets of the tool layer:
// host names taken from fuzzed messages are compared by address, and the
// machine's name service would make a run slow and its results depend on
// the network.  "localhost" and names ending ".lo" are 127.0.0.1, names
// ending ".far" 10.0.0.2; no other name resolves.

#pragma once

#include "vipcHost.h"

#include <arpa/inet.h>
#include <cstring>

inline int vipcFuzzResolve(const char* host, uint32_t* addr) {
    auto endsWith = [host](const char* tail) {
        size_t n = strlen(host), m = strlen(tail);
        return n >= m && strcmp(host + n - m, tail) == 0;
    };
    if (strcmp(host, "localhost") == 0 || endsWith(".lo")) {
        *addr = htonl(INADDR_LOOPBACK);
    } else if (endsWith(".far")) {
        *addr = htonl(0x0a000002);
    } else {
        return 1;
    }
    return 0;
}

inline void vipcFuzzHostStart() {
    vipcHostResolveP = vipcFuzzResolve;
}
