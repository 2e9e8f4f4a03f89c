// bench_vipcOld.cc -- the earlier protocol and the script packages.
//
// Codec: a message whose data is a context, one whose data is a text and
// one whose data is a 100-entry list, written in the earlier form into a
// buffer as a send does (translation to the old records, the old writer,
// freeing the old form) and read back from it as a receive does (the old
// reader, translation, freeing the old form), against the 520 writer and
// reader of the same messages.
//
// Calls: 1000 DIRECT calls from Kestrelang through vitc.Call to a tool
// (an ipcdrive child that answers every "Echo"), against the same calls
// made from C++ with vitcCall; both pass a reply procedure that does
// nothing.
//
// Why the peers are these: the codec's peer is our current writer and
// reader of the same messages, which the earlier form must not cost much
// more than; the calls' peer is the same call made from C++ with vitcCall,
// the price of going through the script layer.

#include "qxBench.h"
#include "vscmBench.h"

#include "vipcCntx.h"
#include "vipcErr.h"
#include "vipcMessage.h"
#include "vipcOld.h"
#include "vipcPkg.h"
#include "vipcWire.h"
#include "vitc.h"

#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmParse.h"
#include "vscmPkg.h"
#include "vscmPrim.h"

#include "qxEx.h"
#include "qxMem.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

/*
 * ----------------------------------------------------------------------
 * Codec
 * ----------------------------------------------------------------------
 */

vipcCntx* someCntx() {
    return vitcCntxCreate(1, 2, 3, "Pennaril", "vitcNameDFLT", "build-host", 4711, 4);
}

// The three messages: data a context, a text, a list of 100 texts.
vipcMsg* message(int which) {
    qxWord data;
    int dtype;
    if (which == 0) {
        dtype = DTypeCNTX;
        data = qxWord(someCntx());
    } else if (which == 1) {
        dtype = DTypeSTR;
        static const char text[] = "select U17 U18 U19 and show their properties";
        char* copy = static_cast<char*>(qxMemMalloc(sizeof text, "bench text"));
        memcpy(copy, text, sizeof text);
        data = qxWord(copy);
    } else {
        dtype = DTypeSTRARRAY;
        char** list = vipcStrArrayMalloc(101);
        for (int i = 0; i < 100; i++) {
            std::string t = "net_" + std::to_string(i * 37);
            list[i] = static_cast<char*>(qxMemMalloc(t.size() + 1, "bench text"));
            memcpy(list[i], t.c_str(), t.size() + 1);
        }
        data = qxWord(list);
    }
    vipcMsg* m = vitcMsgCreate("Command Line", someCntx(), someCntx(), 0, dtype, data);
    m->seq = 17;
    return m;
}

// Both sides write into one buffer of a record's size, so that the
// comparison holds the translation and the writers, not the allocator.
char bufferV[8192];

void oldWrite(benchmark::State& state) {
    vipcMsg* m = message(int(state.range(0)));
    for (auto _ : state) {
        vipcOldMsg* old = vipcOldMsgLend(m);
        uint32_t at = 0;
        benchmark::DoNotOptimize(vipcOldXchangeMsg(old, bufferV, &at));
        vipcOldMsgGiveBack(old);
    }
    vipcMsgDestroy(m);
}

void newWrite(benchmark::State& state) {
    vipcMsg* m = message(int(state.range(0)));
    for (auto _ : state) {
        uint32_t at = 0;
        benchmark::DoNotOptimize(vipcXchangeMsg(m, bufferV, &at));
    }
    vipcMsgDestroy(m);
}

void oldRead(benchmark::State& state) {
    vipcMsg* m = message(int(state.range(0)));
    vipcOldMsg* old = vitcTransNewToOldMsg(m);
    uint32_t n = 0;
    char* bytes = vipcOldXchangeMsg(old, nullptr, &n);
    vitcTransDestroyOldMsg(old);
    for (auto _ : state) {
        vipcMsg* back = vipcOldMsgTakeOver(vipcOldXtractMsg(bytes, nullptr, n));
        if (back == nullptr) state.SkipWithError("the old form did not read back");
        vipcMsgDestroy(back);
    }
    qxMemFree(bytes);
    vipcMsgDestroy(m);
}

void newRead(benchmark::State& state) {
    vipcMsg* m = message(int(state.range(0)));
    uint32_t n = 0;
    char* bytes = vipcXchangeMsg(m, nullptr, &n);
    for (auto _ : state) {
        vipcMsg* back = vipcXtractMsg(bytes, nullptr, n);
        if (back == nullptr) state.SkipWithError("the 520 form did not read back");
        vipcMsgDestroy(back);
    }
    qxMemFree(bytes);
    vipcMsgDestroy(m);
}

BENCHMARK(oldWrite)->Name("write context message/ours")->Arg(0);
BENCHMARK(newWrite)->Name("write context message/peer")->Arg(0);
BENCHMARK(oldWrite)->Name("write text message/ours")->Arg(1);
BENCHMARK(newWrite)->Name("write text message/peer")->Arg(1);
BENCHMARK(oldWrite)->Name("write 100-entry list message/ours")->Arg(2);
BENCHMARK(newWrite)->Name("write 100-entry list message/peer")->Arg(2);
BENCHMARK(oldRead)->Name("read context message/ours")->Arg(0);
BENCHMARK(newRead)->Name("read context message/peer")->Arg(0);
BENCHMARK(oldRead)->Name("read text message/ours")->Arg(1);
BENCHMARK(newRead)->Name("read text message/peer")->Arg(1);
BENCHMARK(oldRead)->Name("read 100-entry list message/ours")->Arg(2);
BENCHMARK(newRead)->Name("read 100-entry list message/peer")->Arg(2);

/*
 * ----------------------------------------------------------------------
 * Calls from Kestrelang and from C++
 * ----------------------------------------------------------------------
 */

pid_t responderV = -1;
FILE* responderInV;
std::string dirV;
vipcCntx* selfV;
vipcCntx* destV;

// Starts an ipcdrive tool "Echo A" answering every "Echo" (it starts the
// name server, on a free port, from the directory of this program), and
// becomes the tool "Cli B".
bool startTools() {
    if (selfV != nullptr) return true;
    char tmpl[] = "/tmp/bench_vipcOld.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return false;
    dirV = tmpl;
    std::string bin = qxBenchExeDir();
    if (bin.empty()) return false;
    setenv("VNSD_DFMLIO", std::to_string(qxBenchFreePort()).c_str(), 1);
    setenv("VNSD_HOSTNAME", "127.0.0.1", 1);
    setenv("VNSD_PIDFILE", (dirV + "/vnsd.pid").c_str(), 1);
    setenv("VNSD_LOG", (dirV + "/vnsd.log").c_str(), 1);
    setenv("PATH", (bin + ":/usr/bin:/bin").c_str(), 1);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return false;
    responderV = fork();
    if (responderV == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        execl((bin + "/ipcdrive").c_str(), "ipcdrive", nullptr);
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    responderInV = fdopen(in[1], "w");
    FILE* said = fdopen(out[0], "r");
    fputs("tool Echo A\nregister Echo ok\n", responderInV);
    fflush(responderInV);
    char line[256];
    bool ready = false;
    while (!ready && fgets(line, sizeof line, said) != nullptr) ready = strncmp(line, "registered", 10) == 0;
    fclose(said);
    if (!ready) return false;
    qxExTry(qxExFailed, [&] { selfV = vitcSrcCntxCreate("Cli", "B"); }, [&] { qxExDispose(); });
    destV = vitcCntxCreate(-1, -1, 0, "Echo", "A", "", 0, 0);
    return selfV != nullptr;
}

void nothing(const char*, vipcCntx*, vipcCntx*, int, int, qxWord, qxWord) {}

const int kCalls = 1000;

void cxxCalls(benchmark::State& state) {
    if (!startTools()) {
        state.SkipWithError("the tools did not start");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kCalls; i++) {
            vipcMsg* reply = vitcCall("Echo", selfV, destV, 0, DTypeSTR, qxWord("ping"), nothing,
                                      0, FlgDIRECT);
            if (reply == nullptr) {
                state.SkipWithError(vipcErrGetStr());
                return;
            }
            vipcMsgDestroy(reply);
        }
    }
}

void scriptCalls(benchmark::State& state) {
    if (!startTools()) {
        state.SkipWithError("the tools did not start");
        return;
    }
    if (vscmBenchStart()) {
        vipcRegisterCallbacks(vscmRegisterPackage("vipc"));
        vscmParseLine("me := vitc.SrcCntxCreate(\"Cli\", \"B\");"
                      "dest := vitc.CntxCreate(-1, -1, 0, \"Echo\", \"A\", \"\", 0, 0);"
                      "function nothing(mid, src, match, data) nil;"
                      "function calls(n) {"
                      "  for (i := 0; i < n; i += 1)"
                      "    if (vitc.Call(\"Echo\", me, dest, \"ping\", nothing, vitcFlg.Direct) == nil)"
                      "      return FALSE;"
                      "  return TRUE;"
                      "}",
                      nullptr);
    }
    std::string run = "calls(" + std::to_string(kCalls) + ");";
    for (auto _ : state) {
        if (vscmParseLine(run.c_str(), nullptr) == nullptr) {
            state.SkipWithError("a call from the script failed");
            return;
        }
    }
}

BENCHMARK(scriptCalls)->Name("1000 calls to a tool, Kestrelang/ours")->Iterations(5)->UseRealTime();
BENCHMARK(cxxCalls)->Name("1000 calls to a tool, Kestrelang/peer")->Iterations(5)->UseRealTime();

// Ends the responder (its input ends) and the name server it started.
struct Reaper {
    ~Reaper() {
        if (responderInV != nullptr) fclose(responderInV);
        if (responderV > 0) waitpid(responderV, nullptr, 0);
        FILE* f = dirV.empty() ? nullptr : fopen((dirV + "/vnsd.pid").c_str(), "r");
        int pid = 0;
        if (f != nullptr && fscanf(f, "%d", &pid) == 1 && pid > 0) kill(pid, SIGTERM);
        if (f != nullptr) fclose(f);
        if (!dirV.empty()) {
            unlink((dirV + "/vnsd.pid").c_str());
            unlink((dirV + "/vnsd.log").c_str());
            rmdir(dirV.c_str());
        }
    }
} reaperV;

}   // namespace
