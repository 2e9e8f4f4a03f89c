// bench_vipcTool.cc -- two tools and the name server on loopback against
// plain C++ doing the same exchanges.
//
// Calls: DIRECT calls of a 16- and a 3000-byte text to a tool whose
// handler answers with the same text, against a plain framed TCP echo and
// a socketpair echo of the same frames (counters p50 and p99 in
// microseconds).  Sends: one-way DIRECT sends of 100 bytes, closed by one
// call, against a plain framed TCP stream closed by a one-byte answer.  A
// MULTI|SINGLE call through vnsd is shown beside.  Many replies: one
// MULTI|MANY call answered by 50 tools (ipcdrive processes, each answering
// one line), timed to its 50th reply, against Tk 8.6's send to 50 wish
// interpreters on one X server, each answering one line (timed inside the
// calling wish).  The benchmark runs itself again on an X server of its own
// (qxxrun) when it finds none.
//
// Why the peers are these: a C++ programmer exchanging framed messages
// writes a length-prefixed echo over a TCP socket on loopback (or a
// socketpair between two processes), each frame written with one write and
// read with blocking reads; a Tcl programmer asks 50 Tk applications with
// "send", each answering one line.

#include "qxBench.h"
#include "vgBenchX.h"

#include "qxEx.h"
#include "vipcErr.h"
#include "vipcEvent.h"
#include "vitc.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

bool readAll(int fd, void* into, size_t n) {
    char* p = static_cast<char*>(into);
    while (n > 0) {
        ssize_t got = read(fd, p, n);
        if (got <= 0) return false;
        p += got;
        n -= size_t(got);
    }
    return true;
}

bool writeAll(int fd, const void* from, size_t n) {
    const char* p = static_cast<const char*>(from);
    while (n > 0) {
        ssize_t put = write(fd, p, n);
        if (put <= 0) return false;
        p += put;
        n -= size_t(put);
    }
    return true;
}

void report(benchmark::State& state, std::vector<double>& us) {
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["p50_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[us.size() * 99 / 100];
}

/*
 * ----------------------------------------------------------------------
 * Peers: a framed echo (or sink) over TCP or a socket pair
 * ----------------------------------------------------------------------
 */

// Echoes each record; with sink set, reads count records and answers one byte.
[[noreturn]] void plainServe(int fd, long sink) {
    std::vector<char> buf(1 << 16);
    uint32_t net;
    long n = 0;
    while (readAll(fd, &net, 4)) {
        uint32_t len = ntohl(net);
        if (!readAll(fd, buf.data(), len)) break;
        if (sink == 0) {
            std::string out(reinterpret_cast<char*>(&net), 4);
            out.append(buf.data(), len);
            if (!writeAll(fd, out.data(), out.size())) break;
        } else if (++n == sink) {
            writeAll(fd, "k", 1);
            n = 0;
        }
    }
    _exit(0);
}

// A connected pair: TCP on loopback (tcp) or a socket pair; the child serves.
int plainPeer(bool tcp, long sink, pid_t* child) {
    int sv[2];
    if (tcp) {
        int l = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(l, 1);
        getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
        sv[0] = socket(AF_INET, SOCK_STREAM, 0);
        connect(sv[0], reinterpret_cast<sockaddr*>(&a), sizeof a);
        sv[1] = accept(l, nullptr, nullptr);
        close(l);
    } else {
        socketpair(AF_UNIX, SOCK_STREAM, 0, sv);
    }
    *child = fork();
    if (*child == 0) {
        close(sv[0]);
        plainServe(sv[1], sink);
    }
    close(sv[1]);
    return sv[0];
}

void plainCalls(benchmark::State& state, bool tcp) {
    pid_t child;
    int fd = plainPeer(tcp, 0, &child);
    std::string out(size_t(state.range(0)) + 4, 'f');
    uint32_t net = htonl(uint32_t(state.range(0)));
    memcpy(out.data(), &net, 4);
    std::vector<char> in(out.size());
    std::vector<double> us;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        writeAll(fd, out.data(), out.size());
        readAll(fd, in.data(), in.size());
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    close(fd);
    waitpid(child, nullptr, 0);
    report(state, us);
}

void tcpEcho(benchmark::State& state) { plainCalls(state, true); }
void pairEcho(benchmark::State& state) { plainCalls(state, false); }

void plainStream(benchmark::State& state) {
    const long count = 100000;
    pid_t child;
    int fd = plainPeer(true, count, &child);
    std::string rec(104, 'f');
    uint32_t net = htonl(100);
    memcpy(rec.data(), &net, 4);
    for (auto _ : state) {
        for (long i = 0; i < count; i++) writeAll(fd, rec.data(), rec.size());
        char k;
        readAll(fd, &k, 1);
    }
    close(fd);
    waitpid(child, nullptr, 0);
}

/*
 * ----------------------------------------------------------------------
 * Ours: a responding tool in a child, the caller in this process
 * ----------------------------------------------------------------------
 */

vipcCntx* echoV;   // the responder's source context
long sinkV;        // one-way sends counted by the responder

void answer(const char* mid, vipcCntx* src, vipcCntx*, int, int dtype, qxWord data, qxWord) {
    if (strcmp(mid, "Sink") == 0) {
        sinkV++;
        return;
    }
    if (strcmp(mid, "Count") == 0) {
        vitcSend(mid, echoV, src, 0, DTypeINT, qxWord(sinkV), FlgDIRECT);
        sinkV = 0;
        return;
    }
    vitcSend(mid, echoV, src, 0, dtype, data, FlgDIRECT);
}

pid_t vnsdPidV = -1, responderV = -1;
vipcCntx* selfV;
vipcCntx* destV;

// Starts vnsd on a free port and the responder tool, and becomes a tool.
bool startTools() {
    if (selfV != nullptr) return true;
    setenv("VNSD_DFMLIO", std::to_string(qxBenchFreePort()).c_str(), 1);
    setenv("VNSD_HOSTNAME", "127.0.0.1", 1);
    std::string dir = qxBenchExeDir();
    if (dir.empty()) return false;
    vnsdPidV = fork();
    if (vnsdPidV == 0) {
        execl((dir + "/vnsd").c_str(), "vnsd", "-f", nullptr);
        _exit(127);
    }
    int ready[2];
    if (pipe(ready) != 0) return false;
    responderV = fork();
    if (responderV == 0) {
        close(ready[0]);
        usleep(200000);   // vnsd listening; a tool would start one otherwise
        qxExTry(qxExFailed, [&] {
            echoV = vitcSrcCntxCreate("Echo", "A");
            for (const char* mid : {"Echo", "Sink", "Count"}) vitcRegister(mid, echoV, nullptr, answer, 0);
        }, [&] { _exit(1); });
        writeAll(ready[1], "r", 1);
        vipcEventLoop();
        _exit(0);
    }
    close(ready[1]);
    char r;
    bool ok = readAll(ready[0], &r, 1);
    close(ready[0]);
    if (!ok) return false;
    qxExTry(qxExFailed, [&] { selfV = vitcSrcCntxCreate("Cli", "B"); }, [&] { qxExDispose(); });
    destV = vitcCntxCreate(-1, -1, 0, "Echo", "A", "", 0, 0);
    return selfV != nullptr;
}

void ourCalls(benchmark::State& state, int flags) {
    if (!startTools()) {
        state.SkipWithError("the tools did not start");
        return;
    }
    std::string text(size_t(state.range(0)), 'f');
    std::vector<double> us;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        vipcMsg* reply = vitcCall("Echo", selfV, destV, 0, DTypeSTR, qxWord(text.c_str()), nullptr,
                                  0, flags);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        if (reply == nullptr) {
            state.SkipWithError(vipcErrGetStr());
            break;
        }
        vipcMsgDestroy(reply);
    }
    report(state, us);
}

void ourDirect(benchmark::State& state) { ourCalls(state, FlgDIRECT); }
void ourMulti(benchmark::State& state) { ourCalls(state, FlgMULTI | FlgSINGLE); }

void ourStream(benchmark::State& state) {
    if (!startTools()) {
        state.SkipWithError("the tools did not start");
        return;
    }
    std::string text(99, 'f');   // 100 bytes with its NUL
    for (auto _ : state) {
        for (long i = 0; i < 100000; i++) {
            vitcSend("Sink", selfV, destV, 0, DTypeSTR, qxWord(text.c_str()), FlgDIRECT);
        }
        vipcMsg* reply = vitcCall("Count", selfV, destV, 0, DTypeVOID, 0, nullptr, 0, FlgDIRECT);
        if (reply == nullptr || reply->data != 100000) state.SkipWithError("sends were lost");
        vipcMsgDestroy(reply);
    }
}

/*
 * ----------------------------------------------------------------------
 * Many replies: 50 tools answering one call, 50 wish interpreters
 * ----------------------------------------------------------------------
 */

const int kAnswering = 50;

// A child process with its standard input and output on pipes.
struct Child {
    pid_t pid = -1;
    int in = -1;
    FILE* out = nullptr;
};

std::vector<Child> answeringV;

Child spawn(const std::vector<std::string>& argv) {
    int toChild[2], fromChild[2];
    Child c;
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return c;
    c.pid = fork();
    if (c.pid == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[1]);
        close(fromChild[0]);
        std::vector<char*> v;
        for (const std::string& a : argv) v.push_back(const_cast<char*>(a.c_str()));
        v.push_back(nullptr);
        execvp(v[0], v.data());
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    c.in = toChild[1];
    c.out = fdopen(fromChild[0], "r");
    return c;
}

// Reads lines of the child until one starts with the prefix.
bool childSays(Child& c, const char* prefix) {
    char line[512];
    while (c.out != nullptr && fgets(line, sizeof line, c.out) != nullptr) {
        if (strncmp(line, prefix, strlen(prefix)) == 0) return true;
    }
    return false;
}

void reapAll(std::vector<Child>& children) {
    for (Child& c : children) {
        if (c.in >= 0) close(c.in);
        if (c.pid > 0) kill(c.pid, SIGTERM);
    }
    for (Child& c : children) {
        if (c.pid > 0) waitpid(c.pid, nullptr, 0);
        if (c.out != nullptr) fclose(c.out);
    }
    children.clear();
}

// The 50 tools that answer "Query" with one line, once vnsd runs.
bool startAnswering() {
    if (!answeringV.empty()) return true;
    std::string drive = qxBenchExeDir() + "/ipcdrive";
    for (int i = 0; i < kAnswering; i++) {
        Child c = spawn({drive});
        std::string cmd = "tool Query R" + std::to_string(i) + "\nregister Query one-line\n";
        if (c.pid < 0 || !writeAll(c.in, cmd.data(), cmd.size())) return false;
        answeringV.push_back(c);
    }
    for (Child& c : answeringV) {
        if (!childSays(c, "registered")) return false;
    }
    return true;
}

struct Gathered {
    int count;
    std::chrono::steady_clock::time_point last;
};

void countReply(const char*, vipcCntx*, vipcCntx*, int, int, qxWord, qxWord data) {
    Gathered* g = reinterpret_cast<Gathered*>(data);
    g->count++;
    g->last = std::chrono::steady_clock::now();
}

void ourManyReplies(benchmark::State& state) {
    if (!startTools() || !startAnswering()) {
        state.SkipWithError("the tools did not start");
        return;
    }
    vipcCntx* dest = vitcCntxCreate(-1, -1, 0, "Query", "*", "", 0, 0);
    double whole = 0;
    for (int warm = 0; warm < 2; warm++) {   // the name server's connections made
        Gathered g = {0, {}};
        vipcMsgDestroy(vitcCall("Query", selfV, dest, 0, DTypeSTR, qxWord("q"), countReply,
                                qxWord(&g), FlgMULTI | FlgMANY));
    }
    for (auto _ : state) {
        Gathered g = {0, {}};
        auto t0 = std::chrono::steady_clock::now();
        vipcMsg* first = vitcCall("Query", selfV, dest, 0, DTypeSTR, qxWord("q"), countReply,
                                  qxWord(&g), FlgMULTI | FlgMANY);
        whole += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        vipcMsgDestroy(first);
        if (g.count != kAnswering) {
            state.SkipWithError(("replies were lost: " + std::to_string(g.count)).c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(g.last - t0).count());
    }
    // With the wait for a further reply that ends every MANY call.
    state.counters["whole_call_s"] = whole / double(state.iterations());
    vipcCntxDestroy(dest);
}

// Tk 8.6: 50 wish interpreters answering "q" with one line; each
// iteration a calling wish sends to all of them in turn, after one round
// to warm up, and prints the microseconds of the timed round.
void tkSendMany(benchmark::State& state) {
    std::string dir = qxBenchScratchDir("bench_vipcTool");
    std::ofstream(dir + "/answer.tcl") << "wm withdraw .\n"
                                          "tk appname [lindex $argv 0]\n"
                                          "proc q {} {return \"one-line\"}\n"
                                          "puts ready\nflush stdout\n";
    std::string names;
    std::vector<Child> wishes;
    for (int i = 0; i < kAnswering; i++) {
        std::string name = "answer" + std::to_string(i);
        wishes.push_back(spawn({"wish", dir + "/answer.tcl", name}));
        names += " " + name;
    }
    for (Child& c : wishes) {
        if (!childSays(c, "ready")) {
            state.SkipWithError("the wish interpreters did not start");
            reapAll(wishes);
            return;
        }
    }
    std::ofstream(dir + "/call.tcl") << "wm withdraw .\n"
                                        "set names {" << names << "}\n"
                                        "foreach n $names {send $n q}\n"
                                        "set t0 [clock microseconds]\n"
                                        "foreach n $names {lappend got [send $n q]}\n"
                                        "set t [expr {[clock microseconds] - $t0}]\n"
                                        "if {[llength $got] == " << kAnswering << "} {puts $t}\n"
                                        "exit\n";
    qxBenchSelfTimed(state, "wish " + dir + "/call.tcl");
    reapAll(wishes);
}

BENCHMARK(ourManyReplies)->Name("MULTI|MANY call answered by 50 tools/ours")->Iterations(10)->UseManualTime();
BENCHMARK(tkSendMany)->Name("MULTI|MANY call answered by 50 tools/peer")->Iterations(10)->UseManualTime();

BENCHMARK(ourDirect)->Name("DIRECT call 16 bytes/ours")->Arg(16)->Iterations(10000)->UseRealTime();
BENCHMARK(tcpEcho)->Name("DIRECT call 16 bytes/peer")->Arg(16)->Iterations(10000)->UseRealTime();
BENCHMARK(pairEcho)->Name("DIRECT call 16 bytes/socketpair")->Arg(16)->Iterations(10000)->UseRealTime();
BENCHMARK(ourDirect)->Name("DIRECT call 3000 bytes/ours")->Arg(3000)->Iterations(10000)->UseRealTime();
BENCHMARK(tcpEcho)->Name("DIRECT call 3000 bytes/peer")->Arg(3000)->Iterations(10000)->UseRealTime();
BENCHMARK(pairEcho)->Name("DIRECT call 3000 bytes/socketpair")->Arg(3000)->Iterations(10000)->UseRealTime();
BENCHMARK(ourStream)->Name("100,000 sends of 100 bytes/ours")->Iterations(3)->UseRealTime();
BENCHMARK(plainStream)->Name("100,000 sends of 100 bytes/peer")->Iterations(3)->UseRealTime();
BENCHMARK(ourMulti)->Name("MULTI|SINGLE call via vnsd/ours")->Arg(16)->Iterations(1000)->UseRealTime();

// Ends the responders and vnsd when the run is over.
struct Reaper {
    ~Reaper() {
        reapAll(answeringV);
        for (pid_t p : {responderV, vnsdPidV}) {
            if (p > 0) {
                kill(p, SIGTERM);
                waitpid(p, nullptr, 0);
            }
        }
    }
} reaperV;

// Start-up: the benchmark on an X server of its own, for the wish
// interpreters.
struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vipcTool", vgBenchArgs()); }
} startup;

}   // namespace
