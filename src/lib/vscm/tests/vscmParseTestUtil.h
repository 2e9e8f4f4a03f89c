// vscmParseTestUtil.h -- fixture and helpers of the scanner, parser and
// printer tests.

#pragma once

#include "vscmTestUtil.h"

#include "kestrelMsg.h"
#include "vscmEval.h"
#include "vscmMsg.h"
#include "vscmParse.h"
#include "vscmPrint.h"
#include "vscmScan.h"

#include "qxErr.h"

#include <string>

// A builtin that does not exist yet: evaluating it fails.
inline vscmSexp vscmTestMissing(vscmSexp, vscmSexp) {
    qxExThrow2(qxExPreCond, VSCM_MSG_FILE, qxErrSevError, "a builtin of the tests' trees was called");
}

// Fills every operator slot of vscmPrimV that start-up has left empty with a
// cell of the slot's name, so that trees can be built and printed before
// the builtins exist.
inline void vscmTestHeads() {
    for (int slot = 0; slot < vscmPrimCount; slot++) {
        const vscmPrimSlotRec& row = vscmPrimSlots[slot];
        if (vscmPrimV[slot] != nullptr) continue;
        if (row.kind != vscmPrimKey && row.kind != vscmPrimBuiltin) continue;
        vscmPrimStore(slot, vscmSubrcons(row.name, vscmTypeFsubr, vscmFnOf(vscmTestMissing)));
    }
}

// Sets a preference of the interpreter.
inline void vscmTestPref(const char* name, qxWord value) {
    vscmChangePreference(name, &value);
}

// A fresh interpreter with the printer and the parser.
class vscmParsing : public ::testing::Test {
protected:
    void SetUp() override {
        vscm_GcPrefSet("block_size", 64);
        vscm_GcPrefSet("blocks", 8);
        vscmCoreInit();
        vscmPrintInit();
        vscmGcInit();
        vscmEvalInit();
        vscmParseInit();
        vscmSymInit();
        vscmTestHeads();
        vscmMemEndStatic();
    }
    void TearDown() override {
        vscmParseReset();
        vscmTerminate();
    }
};

// The tree of a source text as the evaluators get it, printed.
inline std::string vscmTestTree(const char* source) {
    return vscmSexpToString(vscm_ParseConvert(vscm_ParseString(source)));
}

// The text of the last error caught by vscmTestErrText.
inline std::string& vscmTestLastError() {
    static std::string text;
    return text;
}

// Like vscmTestErr, keeping the error's text in vscmTestLastError.
template <class Fn>
int vscmTestErrText(Fn&& fn) {
    int number = 0;
    vscmTestLastError().clear();
    qxExTry(qxExAll, [&] { fn(); }, [&] {
        EXPECT_EQ(qxExTagV, qxExFailed);
        number = qxExErrV != nullptr ? qxExErrV->number : -1;
        if (qxExErrV != nullptr && qxErrText(qxExErrV) != nullptr) vscmTestLastError() = qxErrText(qxExErrV);
        qxExDispose();
    });
    return number;
}

// The text of a "kestrel" message without arguments.
inline std::string vscmTestMessage(int number) {
    qxErr* e = qxErrBuild(nullptr, VSCM_MSG_FILE, number);
    std::string text = qxErrText(e);
    qxErrDestroy(e);
    return text;
}

// The scan error of a source: the number of the scanner's message whose
// text the parse error (5106) reports, 0 without an error, or the number
// of any other error raised.
inline int vscmTestScanError(const char* source) {
    int number = vscmTestErrText([&] { vscm_ParseString(source); });
    if (number != KESTREL_PARSE_ERROR) return number;
    static const int scanMessages[] = {KESTREL_SCAN_NUMBER, KESTREL_SCAN_CHAR_NAME, KESTREL_SCAN_CHAR_OPEN,
                                       KESTREL_SCAN_CHAR_BAD, KESTREL_SCAN_INTEGER, KESTREL_SCAN_TOO_LONG,
                                       KESTREL_SCAN_TYPED_OPEN, KESTREL_SCAN_TYPED_SELF,
                                       KESTREL_SCAN_STRING_OPEN};
    for (int m : scanMessages) {
        if (vscmTestLastError().find(vscmTestMessage(m)) != std::string::npos) return m;
    }
    return number;
}
