// fuzz_vgStkFont.cc -- libFuzzer target for the stroke font reader.  The
// input is a font file, read from memory; a font that reads is drawn and
// measured, and every segment must fall within the box its glyph tables
// allow.  A file that does not read fails with an ordinary failure of
// "vcore" whose text names the file.

#include "vgStk.h"
#include "vgStkText.h"

#include "qxEx.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Counts segments and checks that they stay near the pen.
struct Bounds {
    long segments = 0;
    int limit = 0;
};

static void countSegment(void* arg, int x0, int y0, int x1, int y1) {
    auto* b = static_cast<Bounds*>(arg);
    b->segments++;
    for (int v : {x0, y0, x1, y1}) {
        if (v > b->limit || v < -b->limit) abort();
    }
}

static void drawFont(vgStkFontRec* font) {
    Bounds b;
    // Text of n characters of height 12 at any angle stays within
    // (n + 2) * (12 * 256) of the origin: a glyph unit is at most 12 / 1
    // device units and a glyph at most 256 units across.
    std::string text;
    for (int c = 1; c < 128; c += 3) text += char(c);
    b.limit = int(text.size() + 2) * 12 * 256 * 2;
    vgStkContext* ctx = vgStkCreateContext(countSegment, &b);
    vgStkFont(ctx, font);
    vgStkSize(ctx, 12, 12);
    for (int angle : {0, 30, 90, 211}) {
        vgStkAngle(ctx, angle);
        for (int mode : {3, 5 | 0x10 | 0x40, 9}) {
            int x = 0, y = 0;
            if (font->count > 256) {
                vgStkDrawText(ctx, qxStrEncode("A\x88\x9f\xea\xa4z"), &x, &y, mode);
            } else {
                vgStkDrawText(ctx, text.c_str(), &x, &y, mode);
            }
        }
        vgStkDrawSymbol(ctx, 3, 0, 0, 5);
    }
    vgRect box;
    vgStkMbb(font, 45, 5, 12, 12, font->count > 256 ? "" : text.c_str(), 0, 0, &box);
    int best;
    vgMatchMbb(ctx, font->count > 256 ? "" : text.c_str(), 0, 0, 6, 100, &best);
    vgStkDestroyContext(ctx);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FILE* in = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (in == nullptr) return 0;
    qxExTry(qxExAll, [&] {
        vgStkFontRec* font = vgStk_ReadStream(in, "fuzz.stk");
        if (font->box.x1 > font->box.x2 || font->box.y1 > font->box.y2) abort();
        for (int i = 0; i < font->count; i++) {
            const vgStkChar& ch = font->chars[i];
            for (int k = 0; k < ch.count; k++) {
                uint16_t p = font->points[ch.first + uint32_t(k)];
                if (vgStkPointX(p) < font->box.x1 || vgStkPointX(p) > font->box.x2) abort();
                if (vgStkPointY(p) < font->box.y1 || vgStkPointY(p) > font->box.y2) abort();
            }
        }
        drawFont(font);
        vgStkDestroyFont(font);
    }, [&] {
        if (qxExTagV != qxExFailed || qxExErrV == nullptr) abort();
        if (strncmp(qxExErrV->text, "fuzz.stk: ", 10) != 0) abort();
        qxExDispose();
    });
    fclose(in);
    return 0;
}
