// fuzz_vscmParse.cc -- the Kestrelang scanner, parser and tree conversion
// on source text taken from the input, then the printer on the tree and
// the statement reader on the same text as a file.
//
// The interpreter is started once; each input is parsed as a string (a
// failure is an ordinary exception, disposed of), the tree converted and
// printed, and the heap collected between inputs, at a permitted point.
// Typed literals can name a few registered types.

#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmSym.h"

#include "qxErrReport.h"
#include "qxEx.h"
#include "qxStrBuf.h"
#include "qxType.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

void dropReport(qxErrStream*, qxErr* error) {
    qxErrDestroy(error);
}

void start() {
    vscm_GcPrefSet("block_size", 256);
    vscm_GcPrefSet("blocks", 8);
    vscmCoreInit();
    vscmPrintInit();
    vscmGcInit();
    vscmEvalInit();
    vscmParseInit();
    vscmSymInit();
    // Operators that no module provides yet: cells of the slots' names are
    // enough to build and print trees.
    for (int slot = 0; slot < vscmPrimCount; slot++) {
        const vscmPrimSlotRec& row = vscmPrimSlots[slot];
        if (vscmPrimV[slot] != nullptr) continue;
        if (row.kind != vscmPrimKey && row.kind != vscmPrimBuiltin) continue;
        vscmPrimStore(slot, vscmSubrcons(row.name, vscmTypeFsubr, nullptr));
    }
    qxTypespec* types[] = {qxIntVT, qxFloatVT, qxStringVT, qxVoidVT, qxYesNoVT, qxCharVT, vscmVT};
    for (qxTypespec* ts : types) {
        vscmStaticStringToSymbol(ts->name)->b.sexp =
            vscm_TypespecMake(qxTypespecVT, reinterpret_cast<qxWord>(qxTypeTSCopy(ts)));
    }
    vscmMemEndStatic();
    qxErrOutFuncV = dropReport;
    // Bytes that no scanner rule matches are copied to standard output.
    if (freopen("/dev/null", "w", stdout) == nullptr) return;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        start();
        started = true;
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    qxExTry(qxExAll, [&] {
        vscmSexp tree = vscm_ParseConvert(vscm_ParseString(text.c_str()));
        vscmSexpToString(tree);
    }, [] { qxExDispose(); });
    FILE* stream = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (stream != nullptr) {
        int atEnd = 0, lines = 0;
        qxExTry(qxExAll, [&] {
            while (!atEnd) qxStrBufDestroy(vscmParseGetNextStmt(stream, &atEnd, &lines));
        }, [] { qxExDispose(); });
        fclose(stream);
    }
    vscmGc(0);
    return 0;
}
