// fuzz_vgStkText.cc -- libFuzzer target for the "K1:" text form and the
// Shift-JIS glyph codes.  The input, up to its first NUL, is decoded into
// glyph codes, which must lie below 9092; a text that does not decode
// fails with "Invalid string encoding prefix: " and the text, or with
// "Shift-Jis Low out of range".  The input is also encoded, and must
// decode back to itself.

#include "vgStk.h"

#include "qxEx.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();
    qxExTry(qxExAll, [&] {
        int n = -1;
        const uint16_t* codes = vgStk_GlyphCodes(text.c_str(), &n);
        if (n < 0 || codes[n] != 0) abort();
        for (int i = 0; i < n; i++) {
            if (codes[i] == 0 || codes[i] >= 256 + 94 * 94) abort();
        }
    }, [&] {
        if (qxExTagV != qxExFailed || qxExErrV == nullptr) abort();
        std::string got = qxExErrV->text;
        if (got != "Invalid string encoding prefix: " + text && got != "Shift-Jis Low out of range")
            abort();
        qxExDispose();
    });
    std::string encoded = qxStrEncode(text.c_str());
    if (!text.empty() && encoded.compare(0, 3, "K1:") != 0) abort();
    if (text != qxStrDecode(encoded.c_str())) abort();
    return 0;
}
