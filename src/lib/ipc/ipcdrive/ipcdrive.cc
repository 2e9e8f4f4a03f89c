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
//   tool TID NAME                   becomes a tool: "tool ready port N" (its message channel)
//   register MID [REPLY]            recv "MID" type=T data=TEXT src=TID/NAME per message;
//                                   with REPLY answers DIRECT with that text
//   unregister MID                  "unregistered"
//   send MID FLAGS TEXT TID [NAME]  "sent"; FLAGS e.g. DIRECT|SINGLE or 0x10
//   call MID FLAGS TEXT TID [NAME]  reply "MID" data=TEXT per reply, then "call returned"
//   flood N SIZE MID FLAGS TID      N sends of SIZE bytes each: "flooded N", or the
//                                   errors of the first that failed and "flooded K"
//   shutdown                        leaves the tool layer: "shut down"
//   raw serve TID                   receives raw strings for TID: "raw ready", then
//                                   "raw LEN TEXT" per record (TEXT escaped, cut at 40)
//   raw open TID SIZE               the sending side: "raw open"
//   raw line TEXT | raw fill N      TEXT and a newline, or N lines "line K": "raw sent"
//   raw flush                       writes out what is buffered: "raw sent"
//
// A word between double quotes may hold blanks, a newline written as
// backslash and n, and a backslash written twice.  Texts from children are printed in C escapes; failures
// as "error N".

#include "qxEx.h"
#include "qxUsage.h"
#include "vipcErr.h"
#include "vitc.h"
#include "vipcPkg.h"

#include "qxErr.h"
#include "qxErrReport.h"
#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmLoad.h"
#include "vscmPkg.h"
#include "vscmPrint.h"
#include "vsSearch.h"
#include "vipcEvent.h"
#include "vipcSubp.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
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
        if (line[i] == '"') {   // a word with spaces: "Command Line"; \n and \\ inside
            size_t j = line.find('"', i + 1);
            if (j == std::string::npos) j = line.size();
            std::string word;
            for (size_t k = i + 1; k < j; k++) {
                if (line[k] == '\\' && k + 1 < j && (line[k + 1] == 'n' || line[k + 1] == '\\')) {
                    word += line[++k] == 'n' ? '\n' : '\\';
                } else {
                    word += line[k];
                }
            }
            out.push_back(word);
            i = j < line.size() ? j + 1 : j;
            continue;
        }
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

static vipcCntx* toolV;   // the source context of "tool"

// The reply texts of "register", each kept once for the driver's life: a
// dispatch entry holds a pointer to its text and never frees it.
static std::set<std::string> replyTextsV;

static void sayThrown() {
    for (qxErr* e = qxExErrV; e != nullptr; e = e->next) say("error " + std::to_string(e->number));
    qxExDispose();
    vipcErrClear(0);
}

static std::string dataText(int dtype, qxWord data) {
    if (dtype == DTypeSTR && data != 0) return escaped(reinterpret_cast<const char*>(data));
    if (dtype >= DTypeCHAR && dtype <= DTypeULONG) return std::to_string(long(data));
    return "";
}

static void onRecv(const char* mid, vipcCntx* src, vipcCntx*, int, int dtype, qxWord data,
                   qxWord reply) {
    say("recv \"" + std::string(mid) + "\" type=" + std::to_string(dtype) + " data=" +
        dataText(dtype, data) + " src=" + (src && src->tid ? src->tid : "") + "/" +
        (src && src->name ? src->name : ""));
    if (reply != 0 && src != nullptr) {
        const std::string* text = reinterpret_cast<const std::string*>(reply);
        if (vitcSend(mid, toolV, src, 0, DTypeSTR, qxWord(text->c_str()), FlgDIRECT) != 0) {
            sayErrors();
        }
    }
}

static void onReply(const char* mid, vipcCntx*, vipcCntx*, int, int dtype, qxWord data, qxWord) {
    say("reply \"" + std::string(mid) + "\" data=" + dataText(dtype, data));
}

static int parseFlags(const std::string& text) {
    static const struct { const char* name; int flag; } names[] = {
        {"NULL", FlgNULL}, {"VNSD", FlgVNSD}, {"MULTI", FlgMULTI}, {"DIRECT", FlgDIRECT},
        {"BROADCAST", FlgBROADCAST}, {"CALL", FlgCALL}, {"MANY", FlgMANY},
        {"SINGLE", FlgSINGLE}, {"INC_SEQ_NUM", FlgINC_SEQ_NUM}};
    int flags = 0;
    size_t at = 0;
    while (at <= text.size()) {
        size_t bar = text.find('|', at);
        std::string one = text.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
        bool known = false;
        for (auto& n : names) {
            if (one == n.name) {
                flags |= n.flag;
                known = true;
            }
        }
        if (!known) flags |= int(strtol(one.c_str(), nullptr, 0));
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    return flags;
}

static void sendOrCall(const std::vector<std::string>& w) {
    if (w.size() < 5) return say("error usage");
    int flags = parseFlags(w[2]);
    vipcCntx* dest = vitcCntxCreate(-1, -1, 0, w[4].c_str(), w.size() > 5 ? w[5].c_str() : "*",
                                    "", 0, 0);
    qxExTry(qxExFailed, [&] {
        if (w[0] == "send") {
            if (vitcSend(w[1].c_str(), toolV, dest, 0, DTypeSTR, qxWord(w[3].c_str()), flags) != 0) {
                sayErrors();
            } else {
                say("sent");
            }
        } else {
            vipcMsg* reply = vitcCall(w[1].c_str(), toolV, dest, 0, DTypeSTR,
                                      qxWord(w[3].c_str()), onReply, 0, flags);
            if (reply == nullptr) {
                sayErrors();
            } else {
                say("call returned");
            }
            vipcMsgDestroy(reply);
        }
    }, [&] { sayThrown(); });
    vipcCntxDestroy(dest);
}

// Sends n messages of size bytes each; stops at the first failure.
static void flood(const std::vector<std::string>& w) {
    if (w.size() != 6) return say("error usage");
    long n = atol(w[1].c_str());
    std::string text(size_t(std::max(1L, atol(w[2].c_str()))), 'x');
    int flags = parseFlags(w[4]);
    vipcCntx* dest = vitcCntxCreate(-1, -1, 0, w[5].c_str(), "*", "", 0, 0);
    long sent = 0;
    qxExTry(qxExFailed, [&] {
        for (; sent < n; sent++) {
            if (vitcSend(w[3].c_str(), toolV, dest, 0, DTypeSTR, qxWord(text.c_str()), flags) != 0) {
                sayErrors();
                break;
            }
        }
    }, [&] { sayThrown(); });
    say("flooded " + std::to_string(sent));
    vipcCntxDestroy(dest);
}

static vipcChan* rawChanV;   // the channel of "raw open"

static void onRaw(const char* text) {
    say("raw " + std::to_string(strlen(text)) + " " + escaped(std::string(text).substr(0, 40).c_str()));
}

static void rawCommand(const std::vector<std::string>& w) {
    int rc = 0;
    if (w.size() == 3 && w[1] == "serve") {
        if (vitcRawStringInit(w[2].c_str(), 0, onRaw, 0) == nullptr) return sayErrors();
        return say("raw ready");
    } else if (w.size() == 4 && w[1] == "open") {
        rawChanV = vitcRawStringInit(w[2].c_str(), atoi(w[3].c_str()), nullptr, 1);
        if (rawChanV == nullptr) return sayErrors();
        return say("raw open");
    } else if (w.size() >= 2 && w[1] == "line") {
        rc = vipcRawStringSend(rawChanV, ((w.size() > 2 ? w[2] : "") + "\n").c_str(), 0);
    } else if (w.size() == 3 && w[1] == "fill") {
        for (int k = 0, n = atoi(w[2].c_str()); rc == 0 && k < n; k++) {
            rc = vipcRawStringSend(rawChanV, ("line " + std::to_string(k) + "\n").c_str(), 0);
        }
    } else if (w.size() == 2 && w[1] == "flush") {
        rc = vipcRawStringSend(rawChanV, "", FlgFLUSH);
    } else {
        return say("error usage");
    }
    if (rc != 0) return sayErrors();
    say("raw sent");
}

static void toolCommand(const std::vector<std::string>& w) {
    if (w[0] == "tool" && w.size() == 3) {
        qxExTry(qxExFailed | qxExPreCond, [&] {
            toolV = vitcSrcCntxCreate(w[1].c_str(), w[2].c_str());
            vipcIsockAddr* a = static_cast<vipcIsockAddr*>(vipcMsgChanV->endpnt->addr);
            say("tool ready port " + std::to_string(ntohs(a->local.sin_port)));
        }, [&] { sayThrown(); });
    } else if (w[0] == "register" && w.size() >= 2) {
        qxWord reply = w.size() > 2 ? qxWord(&*replyTextsV.insert(w[2]).first) : 0;
        qxExTry(qxExFailed, [&] {
            if (vitcRegister(w[1].c_str(), toolV, nullptr, onRecv, reply) != 0) sayErrors();
            else say("registered");
        }, [&] { sayThrown(); });
    } else if (w[0] == "unregister" && w.size() == 2) {
        if (vitcUnregister(w[1].c_str(), toolV, nullptr) != 0) sayErrors();
        else say("unregistered");
    } else if (w[0] == "send" || w[0] == "call") {
        sendOrCall(w);
    } else if (w[0] == "flood") {
        flood(w);
    } else if (w[0] == "shutdown") {
        vipcShutdown(nullptr);
        vipcCntxDestroy(toolV);   // no dispatch entry is left to name it
        toolV = nullptr;
        say("shut down");
    }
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
    } else if (w[0] == "tool" || w[0] == "register" || w[0] == "unregister" ||
               w[0] == "send" || w[0] == "call" || w[0] == "flood" || w[0] == "shutdown") {
        toolCommand(w);
    } else if (w[0] == "raw") {
        qxExTry(qxExFailed | qxExPreCond, [&] { rawCommand(w); }, [&] { sayThrown(); });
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

// The loop of a script run: it ends when standard input ends.
static bool scriptEndV;

static void onScriptInput(qxWord) {
    char buf[512];
    if (read(0, buf, sizeof buf) <= 0) scriptEndV = true;
}

// ipcdrive [-ks] [interpreter options] FILE...: the interpreter started as
// the program starts it, the packages "vipc" and "vitc" registered, the
// files loaded; then the loop is served (messages reach the handlers the
// scripts registered) until standard input ends.  A failure is printed
// with its message numbers on standard error and ends the run with
// status 1.
static const qxUsageOption ipcdriveOptions[] = {
    {"-ks", "runs the scripts, then serves the loop until standard input ends"},
    {"-nostate", "reads every script from its source"},
    {"-writestate", "writes the state file of every script read"},
    {"-readstate FILE", "starts from the state file FILE"},
    {"-kestrel.NAME VALUE", "sets an interpreter preference (+kestrel.NAME: On)"},
    {nullptr, nullptr},
};
static const qxUsage ipcdriveUsage = {
    "ipcdrive", "< commands (one answer per line)\n-ks [options] [script.ks ...]",
    ipcdriveOptions, nullptr};

static int runScript(int argc, char** argv) {
    vsSetexedir(argv[0]);
    qxErrInit(&argc, argv);
    qxExInit(&argc, argv);
    vscmInit(&argc, argv);
    // What the start-up left are the scripts.
    qxUsageCheck(&ipcdriveUsage, argc, argv, qxUsageClosed, 2);
    vscmSetStdout();
    int status = 0;
    qxExTry(qxExAll, [&] {
        vipcRegisterCallbacks(vscmRegisterPackage("vipc"));
        for (int i = 1; i < argc; i++) {
            if (strcmp(argv[i], "-ks") != 0) vscmLoad(argv[i], nullptr);
        }
        fflush(stdout);
        qxWord input = vipcEventAdd(0, ModeREAD, onScriptInput, 0);
        while (!scriptEndV) {
            vipcEventStep(nullptr);
            fflush(stdout);
        }
        vipcEventDel(input);
    }, [&] {
        fflush(stdout);
        for (qxErr* e = qxExErrV; e != nullptr; e = e->next) {
            fprintf(stderr, "%s\n", qxErrString(e, qxErrCtxStderr));
        }
        qxExDispose();
        status = 1;
    });
    fflush(stdout);
    vscmTerminate();
    return status;
}

int main(int argc, char** argv) {
    qxUsageCheck(&ipcdriveUsage, argc, argv, qxUsageOpen, 2);
    if (argc > 1) return runScript(argc, argv);
    vipcSigSetHandlers();
    vipcEventAdd(0, ModeREAD, onInput, 0);
    vipcEventLoop();
}
