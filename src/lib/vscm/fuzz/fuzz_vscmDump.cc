// fuzz_vscmDump.cc -- libFuzzer target for the reader of state files.
//
// Input: a first byte of choices, then the bytes of a state file after its
// header (the target puts this host's header in front, so that the records
// are what varies).  The records are read one after the other, as the
// replay of a program-wide file reads them, until the bytes end or a record
// fails; with the choice's low bit the reader expects the stored name
// "fuzz.ks", so that a record of another name is refused (5609).  Every
// failure of the reader must be an ordinary failure, and every tree read
// must print.  With bit 2 each tree read is then evaluated, at most 20,000
// steps and 500 calls deep; any failure may end it.  The type "qxIntVT" is
// registered, so that typed values are read too.
//
// The library bindings (files, environment) are not started, and no
// script loader is installed, so an evaluated tree touches nothing
// outside the interpreter.

#include "vscmCallback.h"
#include "vscmDump.h"
#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmSym.h"

#include "qxErrReport.h"
#include "qxEx.h"
#include "qxType.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int pollsLeft;   // interrupt polls (one per 1000 steps) before the evaluation stops

int stepLimit() {
    return --pollsLeft < 0 ? 1 : 0;
}

void dropReport(qxErrStream*, qxErr* error) {
    qxErrDestroy(error);
}

void start() {
    static bool started;
    if (started) return;
    started = true;
    vscm_InitCoreModules();
    vscmMemEndStatic();
    qxWord ts = reinterpret_cast<qxWord>(qxIntVT);
    vscmStringToSymbol("qxIntVT")->b.sexp = vscmTypespecConsCopy(qxTypespecVT, &ts);
    qxWord depth = 500;
    vscmChangePreference("max_stack", &depth);
    vscmRegisterInterruptProc(stepLimit);
    vscmSetOutput([](const char*) {});
    qxErrOutFuncV = dropReport;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start();
    if (size == 0) return 0;
    const char* expected = data[0] & 1 ? "fuzz.ks" : nullptr;
    bool evaluate = (data[0] & 2) != 0;
    std::vector<uint8_t> file(vscm_DumpHeaderBytes(), vscm_DumpHeaderBytes() + VSCM_DUMP_HEADER_SIZE);
    file.insert(file.end(), data + 1, data + size);
    vscmDumpFile* dump = vscm_DumpOpenBytes(file.data(), file.size(), "fuzz.stl");
    if (dump == nullptr) abort();
    bool failed = false;
    for (int records = 0; records < 8 && !failed && vscm_DumpMore(dump); records++) {
        vscmGcVar tree(nullptr);
        qxExTry(qxExAll, [&] {
            vscmDumpRead(&tree.v, dump, nullptr, expected, "fuzz.stl", 1);
            vscmSexpToString(tree.v);
        }, [&] {
            if (qxExTagV != qxExFailed) abort();
            qxExDispose();
            failed = true;
        });
        if (failed || !evaluate) continue;
        pollsLeft = 20;
        qxExTry(qxExAll, [&] { vscmEval(tree.v, nullptr); }, [] { qxExDispose(); });
    }
    vscmDumpClose(dump);
    vscmGc(0);
    return 0;
}
