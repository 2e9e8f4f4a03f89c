// fuzz_cmdline.cc -- typed command lines as users, macro files and
// "brastile.ini" give them: dollar substitution (expressions recorded, not
// evaluated), the scan of $( ) expressions and the cutting of the result
// into typed arguments (a word, an integer, a void, a string array and a
// rest of line), for text of any length and any bytes.

#include "vcCmd.h"
#include "vcCmdtable.h"

#include "qxEx.h"
#include "qxStr.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The text of an expression, kept as its value.
static char* recordExpr(const std::string& expr, void* data) {
    static_cast<std::string*>(data)->append(expr);
    return qxStrCpy(expr.c_str());
}

// A command record of five parameters, no function: only its typespecs
// are read by the cutting.
struct FuzzCmd {
    vcCmd cmd;
    vcParameter params[7];
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();   // a command line ends at its first zero byte
    std::string seen;
    char* substituted = nullptr;
    qxExTry(qxExAll, [&] { substituted = vcCmdtable_SubstituteWith(text.c_str(), recordExpr, &seen); },
            [&] { qxExDispose(); });
    qxExTry(qxExAll, [&] { vcCmdtable_ScanExpr(text.c_str()); }, [&] { qxExDispose(); });

    static FuzzCmd fc;
    static qxTypespec* const types[] = {qxStringVT, qxIntVT, qxVoidVT, qxStrArrayVT, qxStringRestOfLine1VT};
    fc.cmd.nparams = 5;
    for (int i = 0; i < 5; i++) fc.params[2 + i].ts = types[i];
    // Two orders: the array last takes every word, the rest of line first.
    for (int order = 0; order < 2; order++) {
        if (order == 1) {
            fc.params[2].ts = qxStringRestOfLineVT;
            fc.cmd.nparams = 1;
        }
        qxWord words[5] = {};
        int filled = 0;
        const char* cut = substituted != nullptr ? substituted : text.c_str();
        qxExTry(qxExAll, [&] { filled = vcCmdtable_CutArgs(&fc.cmd, cut, text.c_str(), words); },
                [&] { qxExDispose(); });
        for (int i = 0; i < filled; i++) vcCmd_FreeValue(fc.params[2 + i].ts, words[i]);
    }
    qxStrFree(substituted);
    return 0;
}
