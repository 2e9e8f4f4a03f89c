// vgDriveUtil.cc -- the child-process side of the device tests.

#include "vgDriveUtil.h"

#include "qxTestProbe.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

std::string vgBin(const std::string& name) {
    return qxTestBinDir() + "/" + name;
}

// mkdtemp fills in the six X's of the template in place; when it fails the result is "", so a
// caller must check before using the path.
std::string vgTempDir() {
    char tmpl[] = "/tmp/vgdrive-XXXXXX";
    const char* made = mkdtemp(tmpl);
    return made != nullptr ? made : "";
}

// argv must hold at least the program. A name without a slash is looked up only in /usr/bin: "ls"
// becomes "/usr/bin/ls".
std::string vgRun(const std::vector<std::string>& argv, int* status) {
    std::vector<std::string> full = argv;
    if (full[0].find('/') == std::string::npos) full[0] = "/usr/bin/" + full[0];
    qxTestProbeResult r = qxRunCommand(full);
    if (status != nullptr) *status = r.status;
    return r.out;
}

// When a pipe cannot be made, pid, to and from stay -1, and the destructor then does nothing.
vgDrive::vgDrive(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid = fork();
    if (pid == 0) {
        // The child closes all four pipe ends after dup2, so its input ends only when the parent
        // closes to. putenv keeps the pointer it is given, hence strdup. A failed execv exits with
        // 127.
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        for (const auto& e : env) putenv(strdup(e.c_str()));
        std::string path = vgBin("vgdrive");
        std::vector<char*> argv{const_cast<char*>(path.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Closing the child's ends here lets read report end of file once the driver exits. SIGPIPE is
    // ignored so that writing to a dead driver fails rather than killing the test.
    close(in[0]);
    close(out[1]);
    to = in[1];
    from = out[0];
    signal(SIGPIPE, SIG_IGN);
    expect("ready", 10000);
}

// Closing to gives the driver end of file, which it takes as "quit". It gets 3 s before SIGKILL;
// from stays open meanwhile so that wait can drain its output.
vgDrive::~vgDrive() {
    if (to >= 0) close(to);
    if (pid > 0 && wait(3000) == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (from >= 0) close(from);
}

void vgDrive::send(const std::string& line) {
    std::string text = line + "\n";
    ssize_t n = write(to, text.data(), text.size());
    (void)n;
}

// Each returned line is also appended to seen. A poll that times out or is interrupted loops back
// to test the deadline. A read of 0 or an error sets eof.
std::string vgDrive::next(int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        size_t end = pending.find('\n');
        if (end != std::string::npos) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            seen.push_back(line);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) return "";
        pollfd p = {from, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buffer[4096];
        ssize_t n = read(from, buffer, sizeof buffer);
        if (n <= 0) {
            eof = true;
            return "";
        }
        pending.append(buffer, static_cast<size_t>(n));
    }
}

bool vgDrive::expect(const std::string& line, int ms, bool prefix,
                     std::vector<std::string>* skipped) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) return false;
        std::string got = next(static_cast<int>(left));
        // An empty got means failure only at eof or past the deadline; otherwise a blank line is
        // compared like any other.
        if (got.empty() && (eof || std::chrono::steady_clock::now() >= deadline)) return false;
        if (got == line || (prefix && got.compare(0, line.size(), line) == 0)) return true;
        if (skipped != nullptr) skipped->push_back(got);
    }
}

unsigned long vgDrive::xid(const std::string& name) {
    send("info " + name);
    std::vector<std::string> skipped;
    std::string head = "info " + name + " ";
    if (!expect(head, 5000, true)) return 0;
    // The matching line is the last in seen, because next records it before expect tests it. For
    // "info A 4194305 mapped", strtoul stops at the space and gives 4194305.
    return strtoul(seen.back().c_str() + head.size(), nullptr, 10);
}

int vgDrive::wait(int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            pid = -1;
            // A signal gives 128 plus its number: SIGKILL (9) gives 137. pid becomes -1 so the
            // destructor does not wait again.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        // Keep reading so the driver never blocks on a full pipe.
        pollfd p = {from, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            char buffer[4096];
            ssize_t n = read(from, buffer, sizeof buffer);
            if (n > 0) pending.append(buffer, static_cast<size_t>(n));
        }
    }
    return -1;
}

std::string vgDrive::ask(const std::string& command, const std::string& head, int ms) {
    send(command);
    if (!expect(head, ms, true)) return "(none)";
    return seen.back();
}

std::string vgOnServer(const std::vector<std::string>& options, const std::string& script) {
    std::vector<std::string> argv = {vgBin("qxxrun")};
    argv.insert(argv.end(), options.begin(), options.end());
    // The braces put the whole script under 2>&1, and the newline before "}" lets the script end
    // without a semicolon.
    argv.insert(argv.end(), {"--", "/bin/bash", "-c", "D=" + vgBin("vgdrive") + "; { " + script + "\n} 2>&1"});
    return vgRun(argv);
}
