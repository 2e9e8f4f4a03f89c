// vipcTestRaw.h -- a raw stream peer of the tests' own on loopback, for
// the bytes no tool would send: framed records, handshake records, records
// cut short, and connections from another loopback address.

#pragma once

#include "vipcCntx.h"
#include "vipcWire.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

std::string frame(const std::string& body) {
    uint32_t net = htonl(uint32_t(body.size()));
    return std::string(reinterpret_cast<const char*>(&net), 4) + body;
}

std::string handshakeRecord(vipcCntx* c) {
    uint32_t pos = 4;
    std::string record(4 + vipcXchangeCntxLen(c), '\0');
    memcpy(record.data(), "5.20", 4);
    vipcXchangeCntx(c, record.data(), &pos);
    return record;
}

// A raw stream peer.
struct Raw {
    int fd = -1;
    ~Raw() {
        if (fd >= 0) close(fd);
    }
    // Connects to the port on 127.0.0.1, from the given local address
    // (dotted; null: any).
    bool connectTo(int port, const char* from = nullptr) {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        struct sockaddr_in sin = {};
        sin.sin_family = AF_INET;
        if (from != nullptr) {
            inet_aton(from, &sin.sin_addr);
            if (bind(fd, reinterpret_cast<struct sockaddr*>(&sin), sizeof sin) != 0) return false;
        }
        sin.sin_port = htons(uint16_t(port));
        sin.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return connect(fd, reinterpret_cast<struct sockaddr*>(&sin), sizeof sin) == 0;
    }
    void send(const std::string& bytes) {
        ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    // One framed record, or "" at the end.
    std::string record() {
        uint32_t net;
        if (!readAll(&net, 4)) return "";
        std::string body(ntohl(net), '\0');
        return readAll(body.data(), body.size()) ? body : "";
    }
    bool readAll(void* into, size_t n) {
        char* p = static_cast<char*>(into);
        while (n > 0) {
            ssize_t got = recv(fd, p, n, 0);
            if (got <= 0) return false;
            p += got;
            n -= size_t(got);
        }
        return true;
    }
    // Whether the other end closes within the seconds; what it sent before
    // goes to *before.
    bool endsWithin(int seconds, std::string* before = nullptr) {
        for (;;) {
            struct pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, seconds * 1000) <= 0) return false;
            char buf[4096];
            ssize_t got = recv(fd, buf, sizeof buf, 0);
            if (got <= 0) return true;
            if (before != nullptr) before->append(buf, size_t(got));
        }
    }
};

}  // namespace
