// qxinstallSupport.h -- what the end-to-end tests of the installer share:
// scratch directories, runs without a terminal, and runs in a real
// terminal under tmux (keys typed with send-keys, screens read with
// capture-pane).

#pragma once

#include "qxTestProbe.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qxe2e {

namespace fs = std::filesystem;

// A directory removed with everything in it when the test ends.
struct Scratch {
    fs::path dir;
    Scratch();
    ~Scratch();
};

std::string installer();
// The word quoted for the shell.
std::string quote(const std::string& word);
void put(const fs::path& path, const std::string& text, fs::perms mode = fs::perms(0644));
std::string slurp(const fs::path& path);
// Every path under dir, relative, sorted ("d/" for directories).
std::vector<std::string> tree(const fs::path& dir);
// Runs a shell command; its exit status.
int sh(const std::string& command);

// Runs the installer in dir with the arguments, no terminal, standard
// input at its end, no display.
qxTestProbeResult runIn(const fs::path& dir, const std::vector<std::string>& args,
                        const std::vector<std::string>& env = {});

// The installer in a terminal of its own.
class Term {
public:
    // Starts "installer args" in dir; env are extra "NAME=value" words,
    // stdinFrom a file for standard input (empty: the terminal).
    Term(const fs::path& dir, const std::vector<std::string>& args, int cols = 80,
         int rows = 24, const std::vector<std::string>& env = {},
         const std::string& stdinFrom = {}, const std::string& shellPrefix = {});
    ~Term();
    void type(const std::string& text);     // literal text
    // Types literal text and waits until the installer has read it (its
    // count of bytes read has grown by the text's length): for keys that
    // must arrive before a change of the terminal; false after the timeout.
    bool typeRead(const std::string& text, double seconds = 15);
    void key(const std::string& name);      // a tmux key name: Enter, Space, Up, Down, C-c
    std::string screen();
    // Waits until the screen shows text; false after the timeout.
    bool waitFor(const std::string& text, double seconds = 15);
    // Waits for the installer to end: its exit status, or -1 after the timeout.
    int waitExit(double seconds = 30);
    // The terminal's settings after the installer ended ("stty -a").
    std::string sttyAfter();
    // Closes the terminal: the installer's terminal hangs up.
    void hangUp();
    // Gives the terminal a new size.
    void resize(int cols, int rows);
    // The installer's process id while it runs, or -1.
    int installerPid();

private:
    std::string tmux(const std::string& args);
    std::string socket, session;
    fs::path status, stty, pidFile;
};

// Presses key n times.
void keys(Term& t, const std::string& key, int n = 1);
// Types a line: the text, then Return.
void answer(Term& t, const std::string& text);
// Answers the directory prompt with name.
void enterDirectory(Term& t, const std::string& name);
// The terminal's modes after the installer: line editing and echo back on.
void expectSaneTerminal(Term& t);
// Every path under dir with what it is: a file's content, a link's target.
std::vector<std::string> contents(const fs::path& dir);

}  // namespace qxe2e
