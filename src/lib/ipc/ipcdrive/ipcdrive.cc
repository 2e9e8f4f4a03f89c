// ipcdrive.cc -- test and benchmark driver of the inter-tool base: reads
// commands from its standard input, which the standalone event loop
// watches, and prints one line per event.
//
//   system CMD                      out lines, "exit KIND CODE", "system returned"
//   exec [-wait] [-stdio] [-stderr] [-noecho] [-raw] PROG ARGS...
//                                   "pid N", "out"/"err" per piece, "exit KIND CODE"
//   write TEXT                      TEXT and a newline to the last child: "wrote N"
//   fill N                          N bytes "a" to the last child: "wrote N"
//   timer MS NAME                   "tick NAME" when it fires
//   children                        "children N pipe OPEN|CLOSED"
//   quit                            ends the driver (and kills its children)
//
// Texts from children are printed in C escapes; failures as "error N".

#include "vipcErr.h"
#include "vipcEvent.h"
#include "vipcSubp.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

static vipcSubp* lastV;          // the last child started without waiting
static std::string pendingV;     // input not yet a whole line

static void say(const std::string& line) {
    fputs(line.c_str(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

static std::string escaped(const char* text) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
        switch (*p) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (*p < 32 || *p >= 127) {
                char oct[8];
                snprintf(oct, sizeof oct, "\\%03o", *p);
                out += oct;
            } else {
                out += char(*p);
            }
        }
    }
    return out;
}

static void sayErrors() {
    qxErr* chain = vipcErrGet();
    for (qxErr* e = chain; e != nullptr; e = e->next) say("error " + std::to_string(e->number));
    qxErrDestroy(chain);
}

static void onOut(int, char*, const char* text, qxWord) {
    say("out " + escaped(text));
}

static void onErr(int, char*, const char* text, qxWord) {
    say("err " + escaped(text));
}

static void onExit(vipcSubp* s, int, char*, int kind, int code, qxWord) {
    say("exit " + std::to_string(kind) + " " + std::to_string(code));
    if (s == lastV) lastV = nullptr;
    if (kind != ModeSTOPPED) vipcSubpDestroy(s);
}

static void onTick(qxWord data) {
    std::string* name = reinterpret_cast<std::string*>(data);
    say("tick " + *name);
    delete name;
}

static std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') i++;
        if (i == line.size()) break;
        size_t j = line.find(' ', i);
        if (j == std::string::npos) j = line.size();
        out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

static void quit() {
    for (vipcSubp* s = vipcSubpLst; s != nullptr; s = s->next) kill(s->pid, SIGKILL);
    exit(0);
}

static void startExec(const std::vector<std::string>& w) {
    int flags = 0;
    size_t i = 1;
    for (; i < w.size() && w[i][0] == '-'; i++) {
        if (w[i] == "-wait") flags |= FlgWAIT;
        if (w[i] == "-stdio") flags |= FlgSTDIO;
        if (w[i] == "-stderr") flags |= FlgSTDERR;
        if (w[i] == "-noecho") flags |= FlgNOECHO;
        if (w[i] == "-raw") flags |= FlgRAW;
    }
    if (i == w.size()) return say("error usage");
    std::vector<char*> argv;
    for (size_t k = i; k < w.size(); k++) argv.push_back(const_cast<char*>(w[k].c_str()));
    argv.push_back(nullptr);
    vipcTextProc errFn = (flags & FlgSTDERR) ? onErr : nullptr;
    vipcSubp* s = strchr(argv[0], '/') != nullptr
                      ? vipcExecv(argv[0], argv.data(), 0, flags, onExit, 0, onOut, 0, errFn, 0)
                      : vipcExecvp(argv[0], argv.data(), 0, flags, onExit, 0, onOut, 0, errFn,
                                   0);
    if (s == nullptr) return sayErrors();
    if (flags & FlgWAIT) return say("exec returned");
    lastV = s;
    say("pid " + std::to_string(vipcSubpGetPid(s)));
}

static void command(const std::string& line) {
    std::vector<std::string> w = words(line);
    if (w.empty()) return;
    if (w[0] == "system") {
        vipcSubp* s = vipcSystem(line.substr(line.find("system") + 7).c_str(), 0, 0, onExit,
                                 0, onOut, 0, onErr, 0);
        if (s == nullptr) sayErrors();
        say("system returned");
    } else if (w[0] == "exec") {
        startExec(w);
    } else if (w[0] == "write" || w[0] == "fill") {
        std::string text = w[0] == "fill" && w.size() > 1
                               ? std::string(size_t(atol(w[1].c_str())), 'a')
                               : line.substr(line.find("write") + 6) + "\n";
        int n = vipcSubpWrite(lastV, text.c_str());
        if (n < 0) return sayErrors();
        say("wrote " + std::to_string(n));
    } else if (w[0] == "timer" && w.size() == 3) {
        long ms = atol(w[1].c_str());
        vipcTimerAdd(ms / 1000, (ms % 1000) * 1000, onTick, qxWord(new std::string(w[2])));
    } else if (w[0] == "children") {
        int n = 0;
        for (vipcSubp* s = vipcSubpLst; s != nullptr; s = s->next) n++;
        say("children " + std::to_string(n) + " pipe " +
            (vipcSubpSelfPipe() >= 0 ? "OPEN" : "CLOSED"));
    } else if (w[0] == "quit") {
        quit();
    } else {
        say("error unknown command");
    }
}

// The input handler of standard input: runs every whole line.
static void onInput(qxWord) {
    char buf[4096];
    ssize_t got = read(0, buf, sizeof buf);
    if (got <= 0) quit();
    pendingV.append(buf, size_t(got));
    size_t nl;
    while ((nl = pendingV.find('\n')) != std::string::npos) {
        std::string line = pendingV.substr(0, nl);
        pendingV.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        command(line);
    }
}

int main() {
    vipcSigSetHandlers();
    vipcEventAdd(0, ModeREAD, onInput, 0);
    vipcEventLoop();
}
