// fuzz_vscmDump.cc -- libFuzzer target for the reader of state files.
//
// Input: the bytes of a state file after its header (the target puts this
// host's header in front, so that the records are what varies).  The
// records are read one after the other, as the replay of a program-wide
// file reads them, until the bytes end or a record fails; every failure
// must be an ordinary failure, and every tree read must print.  The type
// "qxIntVT" is registered, so that typed values are read too.

#include "vscmCallback.h"
#include "vscmDump.h"
#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmSym.h"

#include "qxEx.h"
#include "qxType.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

static void start() {
    static bool started;
    if (started) return;
    started = true;
    vscm_InitModules();
    vscmMemEndStatic();
    qxWord ts = reinterpret_cast<qxWord>(qxIntVT);
    vscmStringToSymbol("qxIntVT")->b.sexp = vscmTypespecConsCopy(qxTypespecVT, &ts);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start();
    std::vector<uint8_t> file(vscm_DumpHeaderBytes(), vscm_DumpHeaderBytes() + VSCM_DUMP_HEADER_SIZE);
    file.insert(file.end(), data, data + size);
    vscmDumpFile* dump = vscm_DumpOpenBytes(file.data(), file.size(), "fuzz.stl");
    if (dump == nullptr) abort();
    bool failed = false;
    for (int records = 0; records < 8 && !failed && vscm_DumpMore(dump); records++) {
        qxExTry(qxExAll, [&] {
            vscmSexp tree = nullptr;
            vscmDumpRead(&tree, dump, nullptr, nullptr, "fuzz.stl", 1);
            vscmSexpToString(tree);
        }, [&] {
            if (qxExTagV != qxExFailed) abort();
            qxExDispose();
            failed = true;
        });
    }
    vscmDumpClose(dump);
    vscmGc(0);
    return 0;
}
