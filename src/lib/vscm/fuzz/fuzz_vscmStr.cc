// fuzz_vscmStr.cc -- libFuzzer target for the string builtins that read
// script text and positions: string2number in every radix (and
// number2string of what it reads), and string_ref, substring, string_set,
// lindex and string_token with positions and codes from the input.
//
// Input: byte 0 picks the radix, bytes 1 and 2 are a signed position and
// a second position or code; the rest is the text.  Every builtin either
// answers or fails with an ordinary failure.

#include "vscmChar.h"
#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmMath.h"
#include "vscmPrim.h"
#include "vscmStr.h"
#include "vscmSym.h"
#include "vscmVector.h"

#include "qxEx.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

static void start() {
    static bool started;
    if (started) return;
    started = true;
    vscmCoreInit();
    vscmGcInit();
    vscmEvalInit();
    vscmSymInit();
    vscmMathInit();
    vscmStrInit();
    vscmListInit();
    vscmVectorInit();
    vscmMemEndStatic();
}

// Applies the builtin of the name; nil when it fails (ordinary failures
// only: anything else is a fault).
static vscmSexp call(const char* name, vscmSexp args) {
    vscmSexp fn = vscmSymbolValue(vscmStringToSymbol(name));
    vscmSexp v = nullptr;
    qxExTry(qxExAll, [&] { v = vscmApply(fn, args); }, [&] {
        if (qxExTagV != qxExFailed) abort();
        qxExDispose();
        v = nullptr;
    });
    return v;
}

static vscmSexp list(vscmSexp a, vscmSexp b = nullptr, vscmSexp c = nullptr) {
    return vscmCons(a, vscmCons(b, c != nullptr ? vscmCons(c, nullptr) : nullptr));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    start();
    static const int radixes[] = {2, 8, 10, 16};
    int radix = radixes[data[0] & 3];
    int i = static_cast<int8_t>(data[1]);
    int j = static_cast<int8_t>(data[2]);
    std::string text(reinterpret_cast<const char*>(data) + 3, size - 3);

    vscmGcVar s(vscmStrcons(text.c_str()));
    vscmGcVar r(vscmFlocons(radix));
    vscmSexp number = call("string2number", list(s.v, r.v));
    if (number != nullptr) {
        if (vscmTypeOf(number) != vscmTypeFlonum) abort();
        vscmSexp digits = call("number2string", list(number, r.v));
        const char* out = vscmStrText(digits);
        if (radix != 10 && out != nullptr) {
            for (const char* p = out; *p != '\0'; p++) {
                bool digit = (*p >= '0' && *p <= '9' && *p - '0' < radix) || (radix == 16 && *p >= 'A' && *p <= 'F');
                if (!digit || (p == out && *p == '0' && p[1] != '\0')) abort();
            }
        }
    }
    size_t length = strlen(vscmStrText(s.v));
    vscmSexp c = call("string_ref", list(s.v, vscmFlocons(i)));
    if (c != nullptr && (!vscmIsChar(c) || c->b.word < 0 || c->b.word > 255)) abort();
    vscmSexp sub = call("substring", list(s.v, vscmFlocons(i), vscmFlocons(j)));
    if (sub != nullptr && strlen(vscmStrText(sub)) > length) abort();
    call("string_set", list(s.v, vscmFlocons(i), vscmFlocons(j)));
    if (strlen(vscmStrText(s.v)) > length) abort();
    call("lindex", list(s.v, vscmCharcons(j & 0xFF)));
    vscmGcVar seps(vscmStrcons(text.substr(0, 2).c_str()));
    vscmSexp token = vscmEvalMakeAddress(vscmStringToSymbol("fuzz_token"));
    call("string_token", list(s.v, token, seps.v));
    return 0;
}
