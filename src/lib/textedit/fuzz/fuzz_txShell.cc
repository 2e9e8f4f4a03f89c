// fuzz_txShell.cc -- a command shell without a window driven by a byte
// stream: printed chunks of any bytes (carriage returns, line feeds,
// control bytes), typed text, replacing the input, recall, Return with a
// notifier, inhibiting the input and cursor moves.  After every step the
// prompt and input positions must lie in the text, the input after the
// prompt, and (when no lines are dropped) the prompt must stand where the
// shell says it begins.

#include "vcTxShell.h"

#include "vtxBuf.h"
#include "vtxCmd.h"
#include "vtxLine.h"
#include "vtxPub.h"

#include "vcFuzzStart.h"
#include "vcRegion.h"

#include "qxEx.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

static void start() {
    vcFuzzStart("fuzz_txShell");
    vtxInit();
    vcTxShellInit();
}

struct Input {
    const uint8_t* p;
    size_t n;
    int next() { return n > 0 ? (n--, *p++) : 0; }
};

static std::string bytes(Input& in) {
    int count = in.next() % 40;
    std::string s;
    for (int i = 0; i < count; i++) {
        int b = in.next();
        // Line ends and carriage returns often; never a NUL (a C string).
        char c = b % 5 == 0 ? '\n' : b % 7 == 0 ? '\r' : static_cast<char>(b == 0 ? 1 : b);
        s += c;
    }
    return s;
}

static void check(const vcTxShell* sh, bool promptKept) {
    const vtx* e = sh->editor;
    long count = e->line_count;
    bool ok = sh->prompt_line >= 1 && sh->prompt_line <= count && sh->input_line >= sh->prompt_line &&
              sh->input_line <= count && sh->prompt_col >= 0 && sh->input_col >= 0;
    if (ok) {
        vtxLine* line = vtx_LineNumbered(const_cast<vtx*>(e), sh->input_line);
        ok = sh->input_col <= vtx_LineColEol(line);
        if (ok && promptKept && sh->input_line == sh->prompt_line) {
            long start = vtx_LineIndexOfCol(line, sh->prompt_col);
            long end = vtx_LineIndexOfCol(line, sh->input_col);
            size_t plen = strlen(sh->prompt);
            ok = end - start == static_cast<long>(plen) &&
                 memcmp(line->text + start, sh->prompt, plen) == 0;
        }
    }
    if (!ok) abort();
}

static void onReturn(qxWord, qxWord, qxWord text, qxWord) {
    if (text == 0) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = (start(), true);
    (void)started;
    if (size < 3) return 0;
    static const char* const prompts[] = {"", "> ", "a\tb$ ", "\\"};
    const char* prompt = prompts[data[0] % 4];
    int maxLines = data[1] % 3 == 0 ? 0 : 3 + data[1] % 30;
    qxWord empty = reinterpret_cast<qxWord>("");
    vcRegion* r = vcRegionCopy(vcRegionCreate(
        "fuzz", vcTxShellFacV, qxStringVT, &empty, "prompt", reinterpret_cast<qxWord>(prompt),
        "max_lines", qxWord(maxLines), "history", qxWord(data[2] % 64), "split_lines",
        qxWord(data[2] >> 7), static_cast<const char*>(nullptr)));
    vcTxShell* sh = vcTxShellData(r);
    if (data[0] & 4) vcTxShellCallOnReturn(r, onReturn, 0);
    Input in{data + 3, size - 3};
    while (in.n > 0) {
        int op = in.next() % 9;
        std::string s;
        switch (op) {
        case 0:
        case 1:
            s = bytes(in);
            vcTxShellPrintString(r, s.c_str());
            break;
        case 2:
            s = bytes(in);
            vcTxShellTypeIn(r, s.c_str(), 0, nullptr);
            break;
        case 3:
            s = bytes(in);
            vcTxShellSetDefault(r, s.c_str());
            break;
        case 4: vcTxShell_Recall(sh, 1); break;
        case 5: vcTxShell_Recall(sh, 0); break;
        case 6: vcTxShell_Process(sh, nullptr); break;
        case 7: vcTxShellInhibitInput(r, in.next() % 4 == 0); break;
        case 8: {
            long line = in.next() % (sh->editor->line_count + 2);
            vtxMove(sh->editor, line, in.next() % 50);
            break;
        }
        }
        check(sh, maxLines == 0);
    }
    vcRegionDestroy(r);
    vcRegionFree(r);
    return 0;
}
