// qxinstallSupport.cc -- what the end-to-end tests of the installer share:
// scratch directories, runs without a terminal, and runs in a real
// terminal under tmux.

#include "qxinstallSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace qxe2e {

// mkdtemp fills in the Xs and creates the directory with mode 0700; a constructor has no result to
// return, so failure aborts the test binary.
Scratch::Scratch() {
    char tmpl[] = "/tmp/qxinstallE2eXXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    dir = tmpl;
}

// The error_code overload keeps removal failures from throwing out of a destructor.
Scratch::~Scratch() {
    std::error_code ec;
    fs::remove_all(dir, ec);
}

// The path is absolute so that it stays valid after runIn and Term change directory before running
// it.
std::string installer() {
    return fs::absolute(qxTestBinDir() + "/qxinstall").string();
}

// Builds one single-quoted sh word; each ' becomes '\'', so it's becomes 'it'\''s'.
std::string quote(const std::string& word) {
    std::string out = "'";
    for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Parent directories are made first; binary mode writes bytes such as \0 and \x1a unchanged. The
// mode is applied after writing, so a file made read-only is still written.
void put(const fs::path& path, const std::string& text, fs::perms mode) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    fs::permissions(path, mode);
}

// The file's bytes, as far as they can be read: a file of /proc may
// vanish in mid-read, which a stream would answer with an exception.
std::string slurp(const fs::path& path) {
    std::string out;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing or unreadable file gives "", which installerPid and Term's destructor treat as
    // nothing there.
    if (fd < 0) return out;
    char buf[8192];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
    close(fd);
    return out;
}

// Paths are relative to dir, directories end in "/", and sorting makes comparisons independent of
// iteration order; an empty directory gives an empty vector.
std::vector<std::string> tree(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        std::string rel = fs::relative(e.path(), dir).string();
        out.push_back(e.is_directory() ? rel + "/" : rel);
    }
    std::sort(out.begin(), out.end());
    return out;
}

int sh(const std::string& command) {
    return qxRunCommand({"/bin/sh", "-c", command}).status;
}

// sh receives dir as $0 and the installer with its arguments as "$@"; exec makes the returned
// status the installer's own.
qxTestProbeResult runIn(const fs::path& dir, const std::vector<std::string>& args,
                        const std::vector<std::string>& env) {
    std::vector<std::string> argv = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", dir.string(),
                                     installer()};
    argv.insert(argv.end(), args.begin(), args.end());
    qxTestProbeOpts opts;
    opts.env = env;
    opts.env.push_back("DISPLAY");
    return qxRunCommand(argv, {}, opts);
}

// A socket named by pid and counter gives each Term its own tmux server. The shell records its
// pid, runs the installer without DISPLAY, then writes the status to a .tmp file and records stty
// before renaming it. waitExit therefore never reads a half-written status, and sttyAfter is ready
// once it returns. The final sleep keeps the pane, and so the last screen, alive.
Term::Term(const fs::path& dir, const std::vector<std::string>& args, int cols, int rows,
           const std::vector<std::string>& env, const std::string& stdinFrom,
           const std::string& shellPrefix) {
    static int count = 0;
    socket = "qxe2e-" + std::to_string(getpid()) + "-" + std::to_string(++count);
    session = "s";
    status = dir / ".qxe2e-status";
    stty = dir / ".qxe2e-stty";
    pidFile = dir / ".qxe2e-pid";
    std::error_code ec;
    // Leftovers from an earlier Term in the same directory would be read as this run's pid or
    // status.
    for (const fs::path& p : {status, stty, pidFile}) fs::remove(p, ec);
    std::string cmd = shellPrefix + "echo $$ > " + quote(pidFile.string()) + "; cd " +
                      quote(dir.string()) + " && env -u DISPLAY";
    for (const auto& e : env) cmd += " " + quote(e);
    cmd += " " + quote(installer());
    for (const auto& a : args) cmd += " " + quote(a);
    if (!stdinFrom.empty()) cmd += " < " + quote(stdinFrom);
    cmd += "; echo $? > " + quote(status.string() + ".tmp") + "; stty -a > " +
           quote(stty.string()) + "; mv " + quote(status.string() + ".tmp") + " " +
           quote(status.string()) + "; exec sleep 600";
    // The command is quoted twice: once as the sh -c argument, and once as a single word for tmux.
    tmux("new-session -d -s " + session + " -x " + std::to_string(cols) + " -y " +
         std::to_string(rows) + " " + quote("sh -c " + quote(cmd)));
}

// The check on "sleep" matches the shell after its final exec, so a pid since reused by another
// process is not killed.
Term::~Term() {
    tmux("kill-server");
    // A shell that ignores the hang-up outlives the terminal: it ends here.
    std::string pid = slurp(pidFile);
    if (!pid.empty() && slurp("/proc/" + std::to_string(std::stoi(pid)) + "/cmdline")
                                .rfind("sleep", 0) == 0) {
        kill(std::stoi(pid), SIGKILL);
    }
}

// -f /dev/null keeps any user tmux configuration out of the session.
std::string Term::tmux(const std::string& args) {
    qxTestProbeResult r =
        qxRunCommand({"/bin/sh", "-c", "exec tmux -L " + socket + " -f /dev/null " + args});
    return r.out;
}

// -l sends the text literally, so words like Enter are typed rather than pressed; -- keeps text
// starting with '-' from being taken as an option.
void Term::type(const std::string& text) {
    tmux("send-keys -t " + session + " -l -- " + quote(text));
}

// The bytes a process has read so far ("rchar" of its I/O counts), or -1.
static long bytesRead(int pid) {
    if (pid < 0) return -1;
    std::string io = slurp("/proc/" + std::to_string(pid) + "/io");
    size_t at = io.find("rchar: ");
    return at == std::string::npos ? -1 : std::stol(io.substr(at + 7));
}

// Returns true once the installer's read count has grown by at least the text's length; "zz" waits
// for two more bytes, and false means a timeout or no installer.
bool Term::typeRead(const std::string& text, double seconds) {
    int pid = installerPid();
    long before = bytesRead(pid);
    if (before < 0) return false;
    type(text);
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (bytesRead(pid) >= before + long(text.size())) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

void Term::key(const std::string& name) {
    tmux("send-keys -t " + session + " " + name);
}

std::string Term::screen() {
    return tmux("capture-pane -p -t " + session);
}

bool Term::waitFor(const std::string& text, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (screen().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// The status file appears only through the final mv, after the installer has ended; -1 after the
// timeout.
int Term::waitExit(double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (fs::exists(status)) return std::stoi(slurp(status));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return -1;
}

void Term::hangUp() {
    tmux("kill-session -t " + session);
}

std::string Term::sttyAfter() {
    return slurp(stty);
}

void Term::resize(int cols, int rows) {
    tmux("resize-window -t " + session + " -x " + std::to_string(cols) + " -y " +
         std::to_string(rows));
}

// env replaces itself with the installer, so the shell's child is the installer; stoi takes the
// first pid listed, and -1 means none yet or none left.
int Term::installerPid() {
    std::string shell = slurp(pidFile);
    if (shell.empty()) return -1;
    std::string children = slurp("/proc/" + std::to_string(std::stoi(shell)) + "/task/" +
                                 std::to_string(std::stoi(shell)) + "/children");
    return children.empty() ? -1 : std::stoi(children);
}

void keys(Term& t, const std::string& key, int n) {
    for (int i = 0; i < n; i++) t.key(key);
}

void answer(Term& t, const std::string& text) {
    t.type(text);
    t.key("Enter");
}

// ASSERT_TRUE failing here returns from this helper only; the calling test goes on.
void enterDirectory(Term& t, const std::string& name) {
    ASSERT_TRUE(t.waitFor("Directory:")) << t.screen();
    answer(t, name);
}

// The leading space lets " icanon" match at the start; " echo " with spaces rules out echoe and
// echok.
void expectSaneTerminal(Term& t) {
    std::string modes = " " + t.sttyAfter();
    EXPECT_NE(modes.find(" icanon"), std::string::npos) << modes;
    EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
    EXPECT_EQ(modes.find("-icanon"), std::string::npos) << modes;
}

// Unlike tree, symbolic links are listed with their targets and files with their bytes, so two
// calls prove a directory unchanged.
std::vector<std::string> contents(const fs::path& dir) {
    std::vector<std::string> out;
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        std::string rel = fs::relative(e.path(), dir).string();
        if (e.is_symlink()) {
            out.push_back(rel + " -> " + fs::read_symlink(e.path()).string());
        } else if (e.is_directory()) {
            out.push_back(rel + "/");
        } else {
            out.push_back(rel + " = " + slurp(e.path()));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace qxe2e
