// vipcTestDrive.h -- the tests' hold on real tool processes: an ipcdrive
// driven line by line, and a fixture that gives each test a name server of
// its own on a free port, with its log and process id file.

#pragma once

#include "qxTestProbe.h"
#include "vipcTestPort.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netdb.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool hostIsLoopback() {
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    addrinfo* res = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &res) != 0 || res == nullptr) return false;
    uint32_t addr = ntohl(reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(res);
    return (addr >> 24) == 127;
}

// One ipcdrive process, driven line by line.
struct Drive {
    pid_t pid = -1;
    int in = -1, out = -1;
    std::string pending, seen;

    explicit Drive(const std::string& path, const std::string& errFile = "") {
        int toChild[2], fromChild[2];
        EXPECT_EQ(pipe(toChild), 0);
        EXPECT_EQ(pipe(fromChild), 0);
        pid = fork();
        if (pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            if (!errFile.empty()) {
                int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                dup2(err, 2);
            }
            close(toChild[1]);
            close(fromChild[0]);
            execl(path.c_str(), "ipcdrive", nullptr);
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        in = toChild[1];
        out = fromChild[0];
    }
    ~Drive() {
        if (in >= 0) close(in);
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (out >= 0) close(out);
    }
    void send(const std::string& line) {
        std::string l = line + "\n";
        ASSERT_EQ(write(in, l.data(), l.size()), ssize_t(l.size()));
    }
    // The next line, or "" after the time limit (a guard: on a loaded
    // machine a sanitizer build's tool takes seconds to start).
    std::string line(int seconds = 60) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            size_t nl = pending.find('\n');
            if (nl != std::string::npos) {
                std::string l = pending.substr(0, nl);
                pending.erase(0, nl + 1);
                seen += l + "\n";
                return l;
            }
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                               end - std::chrono::steady_clock::now()).count());
            if (left <= 0) return "";
            pollfd p = {out, POLLIN, 0};
            if (poll(&p, 1, left) <= 0) continue;
            char buf[4096];
            ssize_t got = read(out, buf, sizeof buf);
            if (got <= 0) return "";
            pending.append(buf, size_t(got));
        }
    }
    // Reads lines until one starts with the prefix; returns it or "".
    std::string until(const std::string& prefix, int seconds = 60) {
        for (;;) {
            std::string l = line(seconds);
            if (l.empty() || l.rfind(prefix, 0) == 0) return l;
        }
    }
};

class ToolTest : public ::testing::Test {
protected:
    std::string dir, bin, pidFile, logFile;
    void SetUp() override {
        if (!hostIsLoopback()) GTEST_SKIP() << "this host's name does not resolve into 127.0.0.0/8";
        char tmpl[] = "/tmp/vitcToolTest.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        bin = qxTestBinDir();
        pidFile = dir + "/vnsd.pid";
        logFile = dir + "/vnsd.log";
        setenv("VNSD_DFMLIO", std::to_string(vipcTestFreePort()).c_str(), 1);
        setenv("VNSD_HOSTNAME", "127.0.0.1", 1);
        setenv("VIPC_TIMEOUT", "3", 1);
        setenv("VNSD_IDLE_SECS", "30", 1);
        setenv("VNSD_PIDFILE", pidFile.c_str(), 1);
        setenv("VNSD_LOG", logFile.c_str(), 1);
        setPath(bin);
    }
    // Makes the driver a tool and checks that it says so.
    void startTool(Drive& d, const std::string& tidAndName) {
        d.send("tool " + tidAndName);
        std::string ready = d.line();
        EXPECT_EQ(ready.rfind("tool ready port ", 0), 0u) << d.seen;
    }
    void setPath(const std::string& first) {
        setenv("PATH", (first + ":/usr/bin:/bin").c_str(), 1);
    }
    void TearDown() override {
        std::ifstream f(pidFile);
        int pid = 0;
        if (f >> pid && pid > 0) kill(pid, SIGTERM);
        if (!dir.empty() && !HasFailure()) system(("rm -rf " + dir).c_str());
    }
    // Whether the log shows the text within 10 seconds.
    bool logShows(const std::string& text) {
        for (int i = 0; i < 200; i++) {
            if (log().find(text) != std::string::npos) return true;
            usleep(50000);
        }
        return false;
    }
    // The first line of the log that holds the text, or "".
    std::string logLineWith(const std::string& text) {
        std::istringstream lines(log());
        std::string line;
        while (std::getline(lines, line)) {
            if (line.find(text) != std::string::npos) return line;
        }
        return "";
    }
    // How often the log holds the text.
    int logCount(const std::string& text) {
        std::string all = log();
        int n = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) n++;
        return n;
    }
    // Waits up to 15 seconds for the log to hold the text n times.
    bool logCountReaches(const std::string& text, int n) {
        for (int i = 0; i < 300; i++) {
            if (logCount(text) >= n) return true;
            usleep(50000);
        }
        return false;
    }
    // Ends the running vnsd and waits until it has gone.
    void killVnsd() {
        std::ifstream f(pidFile);
        int pid = 0;
        ASSERT_TRUE(f >> pid);
        unlink(pidFile.c_str());
        kill(pid, SIGTERM);
        for (int i = 0; i < 300 && kill(pid, 0) == 0; i++) usleep(20000);
    }
    std::string log() {
        std::ifstream f(logFile);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

}  // namespace
