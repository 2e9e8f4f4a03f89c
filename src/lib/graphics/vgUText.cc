// vgUText.cc -- stroke text through a viewport, to the window or the
// metafile.

#include "vgUText.h"

#include "vgDFont.h"
#include "vgUDraw.h"
#include "vgUMeta.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

// The stroke font of an X font id, by its style bits (id & 28): bold 4,
// italic 8, fixed 16.  The last row matches anything.
static const struct {
    // Rows are tried in order and the first match wins: style is compared with id & 28, and font
    // is the stroke library number returned.
    int style, font;
} fontMap[] = {{28, 0}, {12, 4}, {20, 0}, {4, 3}, {24, 0}, {8, 2}, {16, 0}, {-1, 1}};

// Worked: id 13 gives 13 & 28 = 12, matching the row {12, 4}, so font 4; id 3 gives 0, which no
// positive row has, so the last row with style -1 gives font 1.
int vgU_StrokeFontForId(int id) {
    for (const auto& row : fontMap) {
        if (row.style == (id & 28) || row.style < 0) return row.font;
    }
    return 1;
}

// Left and right alignments exchanged (used when the transform mirrors).
static const int8_t mirrorAlign[16] = {0, 7, 8, 9, 4, 5, 6, 1, 2, 3, 10, 11, 12, 13, 14, 15};

// metaColor starts at -1 when a viewport is created, so a plotting viewport with a metafile
// records unless metaColor has been set to 0.
static bool recording(const vgUViewport* v) {
    return v->plotting && v->metaColor != 0 && v->metafile != nullptr;
}

// A "T" record when the stroke size differs from the one last written.
static void writeSize(vgUViewport* v) {
    // wStkWidth and wStkHeight start at -1 while the stroke size starts at 10, so the first text
    // written to a metafile always carries a "T" record.
    if (v->stkWidth == v->wStkWidth && v->stkHeight == v->wStkHeight) return;
    vgU_MetaRecord(v->metafile, 'T', {v->stkWidth, v->stkHeight});
    v->wStkWidth = v->stkWidth;
    v->wStkHeight = v->stkHeight;
}

// An "f" record when the font's number differs from the one last written.
static void writeFont(vgUViewport* v, vgStkFontRec* font) {
    // A null font is written as number 0; wFont starts at -1, so the first font change always
    // produces an "f" record.
    int n = font != nullptr ? vgStkGetFont(font) : 0;
    if (n == v->wFont) return;
    vgU_MetaRecord(v->metafile, 'f', {n});
    v->wFont = n;
}

void vgUStkFont(vgUViewport* v, vgStkFontRec* font) {
    vgU_Check(v, "vgUStkFont");
    // This tests only plotting and the metafile, not metaColor as recording() does, so a font
    // change is written even when text itself would not be.
    if (v->plotting && v->metafile != nullptr) writeFont(v, font);
    vgStkFont(vgU_StrokeContext(v), font);
    v->stkFont = font;
}

void vgUStkSize(vgUViewport* v, int32_t width, int32_t height) {
    vgU_Check(v, "vgUStkSize");
    // The call is made only to create the stroke context if none exists; the size is stored here
    // and applied to the stroke context at draw time.
    vgU_StrokeContext(v);
    v->stkWidth = width;
    v->stkHeight = height;
}

void vgUStkAngle(vgUViewport* v, int32_t degrees) {
    vgU_Check(v, "vgUStkAngle");
    // The angle is only stored; place() and the bounding-box functions read it when text is drawn
    // or measured.
    v->stkAngle = degrees;
}

namespace {
struct Placement {
    // x and y are the final drawing position, width and height the scaled stroke size, rotation
    // the angle in degrees, and align the alignment code in its low four bits.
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
    // With no transform on the stack these defaults stand: the given point, the stored size and
    // the stored angle.
    Placement p{x, y, v->stkWidth, v->stkHeight, v->stkAngle, align};
    bool mirrored = false;
    if (v->transform != nullptr) {
        vgXform* local = vgXformMultFree(vgXformRotate(v->stkAngle), vgXformShift(x, y));
        vgXform* t = vgXformPush(v->transform, local);   // its link is borrowed
        vgXformFree(local);
        // The local transform already holds the shift to x and y, so sending the origin through t
        // gives the text's position.
        p.x = p.y = 0;
        vgXformPoint(t, &p.x, &p.y);
        p.rotation = vgXformGetRotation(t);
        double s = vgXformGetScale(t);
        // The size is scaled by the transform's scale, truncated toward zero and saturated to the
        // int32_t range; for example a width of 10 at scale 1.55 becomes 15.
        p.width = vgRectSat(int64_t(std::trunc(v->stkWidth * s)));
        p.height = vgRectSat(int64_t(std::trunc(v->stkHeight * s)));
        mirrored = vgXformGetMirrored(t) != 0;
        vgXformFree(t);
    }
    // Text that would read upside down is turned by 180 degrees and its alignment reflected
    // through 10 - align; for example rotation 180 with align 1 becomes rotation 0 with align 9,
    // and rotation 100 becomes -80, then 280.
    if (p.rotation >= 91 && p.rotation < 270) {
        p.align = 10 - p.align;
        p.rotation -= 180;
        if (p.rotation < 0) p.rotation += 360;
    }
    // mirrorAlign exchanges 1 with 7, 2 with 8 and 3 with 9 and keeps 4 to 6, 0 and 10 to 15; the
    // mask keeps the index inside the 16-entry table.
    if (mirrored) p.align = mirrorAlign[p.align & 15];
    return p;
}

void vgUStkDraw(vgUViewport* v, const char* text, int align, int32_t x, int32_t y) {
    vgU_Check(v, "vgUStkDraw");
    if (v->flags & vgUInvisible) return;
    int low = align & 15;
    Placement p = place(v, low, x, y);
    int full = (align & ~15) | (p.align & 15);
    // While plotting, nothing is drawn to the window; the text goes to the metafile as a "t"
    // record after any size record, and when recording() is false nothing happens at all.
    if (v->plotting) {
        if (!recording(v)) return;
        writeSize(v);
        vgU_MetaRecord(v->metafile, 't', {p.x, p.y, p.rotation, full, int32_t(strlen(text))}, text);
        return;
    }
    // The angle and size are set on the stroke context at each draw because the stored values and
    // the transform can change between draws.
    vgStkContext* c = vgU_StrokeContext(v);
    vgStkAngle(c, p.rotation);
    vgStkSize(c, p.width, p.height);
    // vgStkDrawText takes int pointers and may update the point; copies are passed and whatever it
    // writes back is not used.
    int px = p.x, py = p.y;
    vgStkDrawText(c, text, &px, &py, full);
}

// The D form writes only to the metafile, with double coordinates, the raw stored angle and the
// caller's alignment; no transform, placement rule or invisible test is applied.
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
    // The stroke context is created here before the invisible test, so even a call on an invisible
    // viewport leaves one in place.
    vgStkContext* c = vgU_StrokeContext(v);
    if (v->flags & vgUInvisible) return;
    Placement p = place(v, align, x, y);
    if (v->plotting) {
        if (recording(v)) {
            writeSize(v);
            writeFont(v, font);
            vgU_MetaRecord(v->metafile, 's', {symbol, p.x, p.y, p.align});
        }
        // Whether or not a record was written, the symbol's font is selected and kept in stkFont,
        // so later stroke text in the viewport uses it.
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
    // This tests plotting and the metafile but not metaColor, unlike recording(), so it can write
    // when the text forms would not.
    if (!v->plotting || v->metafile == nullptr) return;
    writeSize(v);
    writeFont(v, font);
    fprintf(v->metafile, "s %d %.8g %.8g %d\n", symbol, x, y, align);
    vgStkFont(c, font);
    v->stkFont = font;
}

void vgUStkMbb(vgUViewport* v, const char* text, int align, int32_t x, int32_t y, vgRect* out) {
    // The bounding box uses the stored font, angle and size at the given point; the transform
    // stack is not applied, and nothing is written to out when the viewport is invisible.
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
    // With no stroke font chosen yet, library font 0 is used for the frame.
    vgStkFontRec* font = v->stkFont != nullptr ? v->stkFont : vgStkLib(0);
    vgStkFrame(font, v->stkAngle, align, v->stkWidth, v->stkHeight, text, x, y, corners);
}

/*
 * ----------------------------------------------------------------------
 * X-font text
 */

void vgUFontInfo(vgUViewport* v, int font, int32_t* width, int32_t* height, int32_t* ascent,
                 int32_t* descent) {
    vgU_Check(v, "vgUFontInfo");
    int w = 0, h = 0, a = 0, d = 0;
    // vgDFontInfo reports pixels; each value is clamped to 16 bits and converted to a user length,
    // along the x axis for the width and along the y axis for height, ascent and descent.
    vgDFontInfo(vgDContextDisplay(v->context), font, &w, &h, &a, &d);
    auto toUser = [&](int pixels, bool across) {
        pixels = vgRectClamp16(pixels);
        return across ? vgU_LengthRule(pixels, v->region.x1, v->region.x2, v->user.x1, v->user.x2)
                      : vgU_LengthRule(pixels, v->region.y1, v->region.y2, v->user.y1, v->user.y2);
    };
    if (width != nullptr) *width = toUser(w, true);
    if (height != nullptr) *height = toUser(h, false);
    if (ascent != nullptr) *ascent = toUser(a, false);
    if (descent != nullptr) *descent = toUser(d, false);
}

void vgUMetaMapFont(vgUViewport* v, int font) {
    vgU_Check(v, "vgUMetaMapFont");
    int32_t w = 0, h = 0;
    // The stroke size is taken from the X font's width and height in user units, and the stroke
    // font from the font id's style bits through vgU_StrokeFontForId.
    vgUFontInfo(v, font, &w, &h, nullptr, nullptr);
    vgUStkSize(v, w, h);
    vgStkFontRec* stroke = vgStkLib(vgU_StrokeFontForId(font));
    if (v->plotting && v->metafile != nullptr) writeFont(v, stroke);
    vgStkFont(vgU_StrokeContext(v), stroke);
    v->stkFont = stroke;
}

int vgUFont(vgUViewport* v, int font) {
    vgU_Check(v, "vgUFont");
    // While plotting the X font is also mapped to a stroke font for the metafile; in both cases
    // the X font is selected on the drawing context and vgDFont's result is returned.
    if (v->plotting) vgUMetaMapFont(v, font);
    return vgDFont(v->context, font);
}

// The alignment shift of a w by h text box (halves truncate).
static void alignShift(int align, int32_t w, int32_t h, int32_t* dx, int32_t* dy) {
    // Codes 1 to 3 are left, 4 to 6 centre, 7 to 9 right; within each group the first is upper,
    // the second middle, the third lower. Worked: align 8 with a 20 by 11 box gives dx 20 and dy
    // 5, and any code outside 1 to 9 gives no shift.
    static const int8_t col[10] = {0, 0, 0, 0, 1, 1, 1, 2, 2, 2};  // 0 left, 1 centre, 2 right
    static const int8_t row[10] = {0, 2, 1, 0, 2, 1, 0, 2, 1, 0};  // 0 lower, 1 middle, 2 upper
    align &= 15;
    if (align < 1 || align > 9) {
        *dx = *dy = 0;
        return;
    }
    *dx = col[align] == 0 ? 0 : col[align] == 1 ? w / 2 : w;
    *dy = row[align] == 0 ? 0 : row[align] == 1 ? h / 2 : h;
}

int vgUMatchMbb(vgUViewport* v, const char* text, int32_t x, int32_t y, int32_t* height) {
    vgU_Check(v, "vgUMatchMbb");
    vgStkContext* c = vgU_StrokeContext(v);
    vgRect r;
    // The X text's extent is measured at the point converted to pixels and then converted back to
    // user units, so target is the text's width in user units.
    vgDTextExtents(v->context, text, vgU_UxToPx(v, x), vgU_UyToPy(v, y), &r);
    vgOffsetRect(&r, 0, 0);
    vgU_RectToUser(v, &r);
    // The difference is taken in 64 bits because x2 - x1 can exceed the int32_t range, and it is
    // capped at INT32_MAX before narrowing.
    int target = int(std::abs(int64_t(r.x2) - r.x1) > INT32_MAX ? INT32_MAX
                                                               : std::abs(int64_t(r.x2) - r.x1));
    vgStkFont(c, v->stkFont);
    vgStkSize(c, v->stkWidth, v->stkHeight);
    int best = 0;
    vgMatchMbb(c, text, x, y, v->stkHeight, target, &best);
    // A match of 0 is raised to 1, so callers never receive a zero stroke height.
    if (best == 0) best = 1;
    if (height != nullptr) *height = best;
    return best;
}

void vgUDrawText(vgUViewport* v, const char* text, int align, int32_t x, int32_t y) {
    vgU_Check(v, "vgUDrawText");
    if (v->flags & vgUInvisible) return;
    // The transform stack is applied to the point before either the metafile path or the window
    // path.
    if (v->transform != nullptr) vgXformPoint(v->transform, &x, &y);
    if (v->plotting) {
        if (!recording(v)) return;
        // In the metafile X text becomes stroke text: its height is matched to the X text's width
        // and stored as the viewport's stroke height, which stays in force for later stroke text.
        int32_t h = vgUMatchMbb(v, text, x, y, nullptr);
        vgUStkSize(v, v->stkWidth, h);
        writeSize(v);
        vgU_MetaRecord(v->metafile, 't', {x, y, 0, align, int32_t(strlen(text))}, text);
        return;
    }
    // On the window the text is measured at its pixel position and moved back by the alignment
    // shift; for example align 8 with extents 40 pixels wide draws 40 pixels to the left of px.
    int32_t px = vgU_UxToPx(v, x), py = vgU_UyToPy(v, y);
    vgRect r;
    vgDTextExtents(v->context, text, px, py, &r);
    int32_t dx, dy;
    alignShift(align, r.x2 - r.x1, r.y2 - r.y1, &dx, &dy);
    vgDDrawText(v->context, text, px - dx, py - dy);
}

void vgUDrawTextD(vgUViewport* v, const char* text, int align, double x, double y) {
    vgU_Check(v, "vgUDrawTextD");
    if (!recording(v)) return;
    // The D form measures at 0,0 because only the text's width matters for matching the height.
    int32_t h = vgUMatchMbb(v, text, 0, 0, nullptr);
    vgUStkSize(v, v->stkWidth, h);
    writeSize(v);
    fprintf(v->metafile, "t %.8g %.8g %d %d %d %s\n", x, y, 0, align, int(strlen(text)), text);
}

void vgUTextExtents(vgUViewport* v, const char* text, int align, int32_t x, int32_t y,
                    vgRect* out) {
    vgU_Check(v, "vgUTextExtents");
    if (v->transform != nullptr) vgXformPoint(v->transform, &x, &y);
    int32_t px = vgU_UxToPx(v, x), py = vgU_UyToPy(v, y);
    vgRect r;
    vgDTextExtents(v->context, text, px, py, &r);
    int32_t dx, dy;
    // Widths here count both edges (x2 - x1 + 1); worked: extents x1 100, x2 139 with align 8 give
    // dx 40, so the box becomes 60 to 99 before conversion to user units.
    alignShift(align, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1, &dx, &dy);
    vgOffsetRect(&r, -dx, -dy);
    vgU_RectToUser(v, &r);
    *out = r;
}
