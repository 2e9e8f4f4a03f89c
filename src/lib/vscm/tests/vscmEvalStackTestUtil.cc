// vscmEvalStackTestUtil.cc -- the interpreter of the frame-stack
// evaluator's tests.

#include "vscmEvalStackTestUtil.h"

#include "vscmList.h"
#include "vscmMath.h"
#include "vscmStr.h"
#include "vscmVector.h"

// The parser's services for the evaluator, saved at start so that vscmStackTestStop can put them
// back after vscmTerminate.
static vscmSexp (*parseLineBefore)(const char*, vscmSexp);
static vscmSexp (*loadBefore)(const char*, vscmSexp);

void vscmStackTestStart(bool flat) {
    parseLineBefore = vscmParseLineProcV;
    loadBefore = vscmLoadProcV;
    // These collector preferences are set before vscmGcInit runs.
    vscm_GcPrefSet("block_size", 64);
    vscm_GcPrefSet("blocks", 8);
    vscmCoreInit();
    vscmPrintInit();
    vscmGcInit();
    vscmEvalInit();
    vscmParseInit();
    vscmSymInit();
    vscmMathInit();
    vscmStrInit();
    vscmListInit();
    vscmVectorInit();
    vscmDbgInit();
    vscmMemEndStatic();
    if (flat) {
        vscmFlatEval(vscmTrue());
        vscmEval(nullptr, nullptr);   // serves the switch
    }
}

void vscmStackTestStop() {
    vscmParseReset();
    vscmTerminate();
    vscmParseLineProcV = parseLineBefore;
    vscmLoadProcV = loadBefore;
}

std::string vscmStackTestRun(const char* source) {
    std::string out;
    // On failure the outcome is "error N", or "error -1" when there is no error object, with " at
    // LOCATION" added only when a location exists.
    qxExTry(qxExAll, [&] { out = vscmSexpToString(vscmParseLine(source, nullptr)); }, [&] {
        out = "error " + std::to_string(qxExErrV != nullptr ? qxExErrV->number : -1);
        if (qxExErrV != nullptr && qxExErrV->location != nullptr) out += std::string(" at ") + qxExErrV->location;
        qxExDispose();
    });
    return out;
}

std::string vscmStackTestValue(const char* source) {
    std::string out = vscmStackTestRun(source);
    // rfind from position 0 matches only a leading "error ", so a value that merely contains the
    // word passes.
    EXPECT_EQ(out.rfind("error ", 0), std::string::npos) << source;
    return out;
}

// context must carry the address of a live std::string, cast to qxWord by the caller.
void vscmStackTestWriter(const char* text, qxWord context) {
    *reinterpret_cast<std::string*>(context) += text;
}
