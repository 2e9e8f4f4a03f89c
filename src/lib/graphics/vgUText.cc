// vgUText.cc -- stroke text through a viewport, to the window or the
// metafile.

#include "vgUText.h"

#include "vgUDraw.h"

#include <cmath>
#include <cstring>

// The stroke font of an X font id, by its style bits (id & 28): bold 4,
// italic 8, fixed 16.  The last row matches anything.
static const struct {
    int style, font;
} fontMap[] = {{28, 0}, {12, 4}, {20, 0}, {4, 3}, {24, 0}, {8, 2}, {16, 0}, {-1, 1}};

int vgU_StrokeFontForId(int id) {
    for (const auto& row : fontMap) {
        if (row.style == (id & 28) || row.style < 0) return row.font;
    }
    return 1;
}

// Left and right alignments exchanged (used when the transform mirrors).
static const int8_t mirrorAlign[16] = {0, 7, 8, 9, 4, 5, 6, 1, 2, 3, 10, 11, 12, 13, 14, 15};

static bool recording(const vgUViewport* v) {
    return v->plotting && v->metaColor != 0 && v->metafile != nullptr;
}

// A "T" record when the stroke size differs from the one last written.
static void writeSize(vgUViewport* v) {
    if (v->stkWidth == v->wStkWidth && v->stkHeight == v->wStkHeight) return;
    fprintf(v->metafile, "T %d %d\n", v->stkWidth, v->stkHeight);
    v->wStkWidth = v->stkWidth;
    v->wStkHeight = v->stkHeight;
}

// An "f" record when the font's number differs from the one last written.
static void writeFont(vgUViewport* v, vgStkFontRec* font) {
    int n = font != nullptr ? vgStkGetFont(font) : 0;
    if (n == v->wFont) return;
    fprintf(v->metafile, "f %d\n", n);
    v->wFont = n;
}

void vgUStkFont(vgUViewport* v, vgStkFontRec* font) {
    vgU_Check(v, "vgUStkFont");
    if (v->plotting && v->metafile != nullptr) writeFont(v, font);
    vgStkFont(vgU_StrokeContext(v), font);
    v->stkFont = font;
}

void vgUStkSize(vgUViewport* v, int32_t width, int32_t height) {
    vgU_Check(v, "vgUStkSize");
    vgU_StrokeContext(v);
    v->stkWidth = width;
    v->stkHeight = height;
}

void vgUStkAngle(vgUViewport* v, int32_t degrees) {
    vgU_Check(v, "vgUStkAngle");
    v->stkAngle = degrees;
}

namespace {
struct Placement {
    int32_t x, y, width, height, rotation;
    int align;
};
}  // namespace

/*
 * place --
 *     Where and how stroke text goes: through the transform stack, turned
 *     about between 91 and 269 degrees, mirrored alignments under a
 *     mirroring transform.
 */
static Placement place(vgUViewport* v, int align, int32_t x, int32_t y) {
    Placement p{x, y, v->stkWidth, v->stkHeight, v->stkAngle, align};
    bool mirrored = false;
    if (v->transform != nullptr) {
        vgXform* local = vgXformMultFree(vgXformRotate(v->stkAngle), vgXformShift(x, y));
        vgXform* t = vgXformPush(vgXformRef(v->transform), local);
        vgXformFree(local);
        p.x = p.y = 0;
        vgXformPoint(t, &p.x, &p.y);
        p.rotation = vgXformGetRotation(t);
        double s = vgXformGetScale(t);
        p.width = vgRectSat(int64_t(std::trunc(v->stkWidth * s)));
        p.height = vgRectSat(int64_t(std::trunc(v->stkHeight * s)));
        mirrored = vgXformGetMirrored(t) != 0;
        vgXformFree(t);
    }
    if (p.rotation >= 91 && p.rotation < 270) {
        p.align = 10 - p.align;
        p.rotation -= 180;
        if (p.rotation < 0) p.rotation += 360;
    }
    if (mirrored) p.align = mirrorAlign[p.align & 15];
    return p;
}

void vgUStkDraw(vgUViewport* v, const char* text, int align, int32_t x, int32_t y) {
    vgU_Check(v, "vgUStkDraw");
    if (v->flags & vgUInvisible) return;
    int low = align & 15;
    Placement p = place(v, low, x, y);
    int full = (align & ~15) | (p.align & 15);
    if (v->plotting) {
        if (!recording(v)) return;
        writeSize(v);
        fprintf(v->metafile, "t %d %d %d %d %d %s\n", p.x, p.y, p.rotation, full,
                int(strlen(text)), text);
        return;
    }
    vgStkContext* c = vgU_StrokeContext(v);
    vgStkAngle(c, p.rotation);
    vgStkSize(c, p.width, p.height);
    int px = p.x, py = p.y;
    vgStkDrawText(c, text, &px, &py, full);
}

void vgUStkDrawD(vgUViewport* v, const char* text, int align, double x, double y) {
    vgU_Check(v, "vgUStkDrawD");
    if (!recording(v)) return;
    writeSize(v);
    fprintf(v->metafile, "t %.8g %.8g %d %d %d %s\n", x, y, v->stkAngle, align,
            int(strlen(text)), text);
}

void vgUStkSymbol(vgUViewport* v, vgStkFontRec* font, int symbol, int align, int32_t x,
                  int32_t y) {
    vgU_Check(v, "vgUStkSymbol");
    vgStkContext* c = vgU_StrokeContext(v);
    if (v->flags & vgUInvisible) return;
    Placement p = place(v, align, x, y);
    if (v->plotting) {
        if (recording(v)) {
            writeSize(v);
            writeFont(v, font);
            fprintf(v->metafile, "s %d %d %d %d\n", symbol, p.x, p.y, p.align);
        }
        vgStkFont(c, font);
        v->stkFont = font;
        return;
    }
    vgStkFont(c, font);
    v->stkFont = font;
    vgStkSize(c, p.width, p.height);
    vgStkAngle(c, p.rotation);
    vgStkDrawSymbol(c, symbol, p.x, p.y, p.align);
}

void vgUStkSymbolD(vgUViewport* v, vgStkFontRec* font, int symbol, int align, double x,
                   double y) {
    vgU_Check(v, "vgUStkSymbolD");
    vgStkContext* c = vgU_StrokeContext(v);
    if (!v->plotting || v->metafile == nullptr) return;
    writeSize(v);
    writeFont(v, font);
    fprintf(v->metafile, "s %d %.8g %.8g %d\n", symbol, x, y, align);
    vgStkFont(c, font);
    v->stkFont = font;
}

void vgUStkMbb(vgUViewport* v, const char* text, int align, int32_t x, int32_t y, vgRect* out) {
    vgU_Check(v, "vgUStkDraw");
    if (v->flags & vgUInvisible) return;
    vgStkMbb(v->stkFont, v->stkAngle, align, v->stkWidth, v->stkHeight, text, x, y, out);
}

void vgUStkDrawMbb(vgUViewport* v, const char* text, int align, int32_t x, int32_t y) {
    vgU_Check(v, "vgUStkDraw");
    if (v->flags & vgUInvisible) return;
    vgRect box;
    vgStkMbb(v->stkFont, v->stkAngle, align, v->stkWidth, v->stkHeight, text, x, y, &box);
    vgUBox(v, &box);
}

void vgUStkFrame(vgUViewport* v, const char* text, int align, int32_t x, int32_t y,
                 int corners[8]) {
    vgU_Check(v, "vgUStkFrame");
    if (v->flags & vgUInvisible) return;
    vgStkFontRec* font = v->stkFont != nullptr ? v->stkFont : vgStkLib(0);
    vgStkFrame(font, v->stkAngle, align, v->stkWidth, v->stkHeight, text, x, y, corners);
}
