// qxspool.cc -- the spooler of plot set-up: hands a plot file to a print
// queue through the system's "lp", or shows the queues' jobs.  Opens no
// display.
//
//     qxspool gqspool lp QUEUE FILE N   sends FILE to QUEUE, N copies
//     qxspool gqshow                    lists the jobs ("lpstat -o")
//
// Exit codes of gqspool: 0 spooled; 1 no such queue, or no scheduler to
// ask; 2 unreadable file; 3 queue refusing jobs; 4 empty file, nothing
// sent; 5 no "lp"; 6 "lp" failed (its last line of error output is written
// on standard error).  Every other code says why in one line on standard
// error, "qxspool: " and the reason.  Usage errors exit 64.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "qxUsage.h"

extern char** environ;

namespace {

struct Ran {
    bool started = false;
    int status = -1;        // exit code, -1 when it did not exit
    std::string out, err;
};

/*
 * run --
 *     Runs words (found along PATH) to their end with both outputs read.
 */
Ran run(const std::vector<std::string>& words) {
    Ran r;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0) return r;
    if (pipe(errPipe) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return r;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&fa, errPipe[1], 2);
    for (int fd : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
        posix_spawn_file_actions_addclose(&fa, fd);
    }
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(outPipe[1]);
    close(errPipe[1]);
    if (rc == 0) {
        r.started = true;
        // Read both pipes to their ends; the outputs are small.
        for (auto [fd, text] : {std::pair{outPipe[0], &r.out}, std::pair{errPipe[0], &r.err}}) {
            char buf[4096];
            ssize_t n;
            while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
                if (n > 0) text->append(buf, size_t(n));
            }
        }
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
        if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    }
    close(outPipe[0]);
    close(errPipe[0]);
    return r;
}

// The last non-empty line of text.
std::string lastLine(const std::string& text) {
    size_t end = text.find_last_not_of("\r\n");
    if (end == std::string::npos) return "";
    size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end + 1 - (start == std::string::npos ? 0 : start + 1));
}

// Whether a program of that name is found along PATH.
bool onPath(const char* name) {
    const char* path = getenv("PATH");
    std::string p = path != nullptr ? path : "/usr/bin:/bin";
    size_t from = 0;
    while (from <= p.size()) {
        size_t colon = p.find(':', from);
        std::string dir = p.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        std::string full = (dir.empty() ? "." : dir) + "/" + name;
        if (access(full.c_str(), X_OK) == 0) return true;
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    return false;
}

// Says why on standard error and gives the result code.
int refuse(int code, const std::string& why) {
    fprintf(stderr, "qxspool: %s\n", why.c_str());
    return code;
}

// Whether the print scheduler answers: "lpstat -r" says so in words.
bool schedulerRunning() {
    Ran r = run({"lpstat", "-r"});
    return r.started && r.out.find("scheduler is running") != std::string::npos;
}

int spool(const std::string& queue, const std::string& file, const std::string& count) {
    if (!onPath("lp")) return refuse(5, "no \"lp\" along PATH");
    int fd = open(file.c_str(), O_RDONLY);
    struct stat st;
    if (fd < 0) return refuse(2, "cannot read " + file + ": " + strerror(errno));
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    if (!regular) return refuse(2, "cannot read " + file + ": not a regular file");
    if (st.st_size == 0) return refuse(4, file + " is empty: nothing sent");
    Ran accepting = run({"lpstat", "-a", queue});
    if (!accepting.started) return refuse(1, "cannot run \"lpstat\" to ask for the queue");
    if (accepting.status != 0 || accepting.out.empty()) {
        if (!schedulerRunning()) return refuse(1, "the print scheduler is not running");
        return refuse(1, "no print queue named " + queue);
    }
    if (accepting.out.find("not accepting") != std::string::npos) {
        return refuse(3, "print queue " + queue + " is not accepting jobs");
    }
    char* end = nullptr;
    long n = strtol(count.c_str(), &end, 10);
    if (end == count.c_str() || *end != '\0' || n < 1) n = 1;
    if (n > 100) n = 100;
    Ran lp = run({"lp", "-d", queue, "-n", std::to_string(n), "--", file});
    if (!lp.started || lp.status != 0) {
        std::string why = lastLine(lp.err);
        fprintf(stderr, "%s\n", why.empty() ? "lp failed" : why.c_str());
        return 6;
    }
    return 0;
}

// A refusal exits 64: the codes 1 to 6 are results that callers report.
const qxUsage qxspoolUsage = {"qxspool", "gqspool lp QUEUE FILE N\ngqshow", nullptr, nullptr};

}  // namespace

int main(int argc, char** argv) {
    qxUsageCheck(&qxspoolUsage, argc, argv, qxUsageClosed, 64);
    if (argc == 2 && strcmp(argv[1], "gqshow") == 0) {
        execlp("lpstat", "lpstat", "-o", static_cast<char*>(nullptr));
        fprintf(stderr, "qxspool: lpstat: %s\n", strerror(errno));
        return 5;
    }
    if (argc == 6 && strcmp(argv[1], "gqspool") == 0 && strcmp(argv[2], "lp") == 0) {
        return spool(argv[3], argv[4], argv[5]);
    }
    qxUsageRefuse(&qxspoolUsage, nullptr, 64);
}
