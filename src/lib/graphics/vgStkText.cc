// vgStkText.cc -- stroke text: glyph tables, justification, drawing into a
// line function, and measuring.

#include "vgStkText.h"

#include "qxFl.h"
#include "qxMem.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

// Device coordinates and table entries are kept within these bounds, so
// that a point's sum of origin and two entries stays inside an int.
#define STK_COORD_LIMIT (1 << 29)
#define STK_ENTRY_LIMIT (1 << 28)

/*
 * ----------------------------------------------------------------------
 * Helpers
 * ----------------------------------------------------------------------
 */

// A double truncated toward zero and held within +-limit (NaN gives 0).
static long long stkTrunc(double value, long long limit) {
    if (!(value == value)) return 0;
    if (value >= double(limit)) return limit;
    if (value <= -double(limit)) return -limit;
    return static_cast<long long>(value);
}

static int stkCoord(double value) {
    return int(stkTrunc(value, STK_COORD_LIMIT));
}

// The character codes of a string: its bytes, or for a font of more than
// 256 characters the glyph codes of its "K1:" form.
typedef struct stkCodes {
    const unsigned char* bytes;     // null when wide is used
    const uint16_t* wide;
    int count;
} stkCodes;

static stkCodes stkCodesOf(const vgStkFontRec* font, const char* string) {
    stkCodes codes = {nullptr, nullptr, 0};
    if (string == nullptr) string = "";
    if (font->count > 256) {
        codes.wide = vgStk_GlyphCodes(string, &codes.count);
    } else {
        codes.bytes = reinterpret_cast<const unsigned char*>(string);
        codes.count = int(strlen(string));
    }
    return codes;
}

static inline int stkCodeAt(const stkCodes& codes, int i) {
    return codes.bytes != nullptr ? codes.bytes[i] : codes.wide[i];
}

// Font height and width of the bounding box.
static int stkFontHeight(const vgStkFontRec* font) {
    return font->box.y2 - font->box.y1 + 1;
}
static int stkFontWidth(const vgStkFontRec* font) {
    return font->box.x2 - font->box.x1 + 1;
}

/*
 * stkLength --
 *     The text length: for a proportional font the sum of the widths
 *     times charHeight over the font height, for a fixed-pitch font the
 *     number of characters times charWidth.
 */
static long long stkLength(const vgStkFontRec* font, const stkCodes& codes, int charWidth,
                           int charHeight)
{
    if (!font->hasWidths) return (long long)codes.count * charWidth;
    long long sum = 0;
    for (int i = 0; i < codes.count; i++) {
        int c = stkCodeAt(codes, i);
        if (c < font->count) sum += font->chars[c].width;
    }
    // A text too long for 64 bits at this height saturates.
    if (sum != 0 && std::llabs(charHeight) > LLONG_MAX / sum)
        return charHeight < 0 ? -LLONG_MAX / stkFontHeight(font) : LLONG_MAX / stkFontHeight(font);
    return sum * charHeight / stkFontHeight(font);
}

// The rotated extents of a text of length L and height H.
typedef struct stkBox {
    long long Ls, Lc, Hs, Hc;
    long long dx, dy;       // offset of the justified point from the origin
} stkBox;

/*
 * stkGrid --
 *     The extents of the text's box and the offset of the point that the
 *     justification code names, halves rounded toward zero.
 */
static stkBox stkGrid(int code, double L, double H, int angle) {
    const long long lim = 1LL << 40;
    double s = qxFlSin(angle), c = qxFlCos(angle);
    stkBox b;
    b.Ls = stkTrunc(L * s, lim);
    b.Lc = stkTrunc(L * c, lim);
    b.Hs = stkTrunc(H * s, lim);
    b.Hc = stkTrunc(H * c, lim);
    switch (code) {
    case 1: b.dx = -b.Hs; b.dy = b.Hc; break;
    case 2: b.dx = -b.Hs / 2; b.dy = b.Hc / 2; break;
    case 4: b.dx = b.Lc / 2 - b.Hs; b.dy = b.Ls / 2 + b.Hc; break;
    case 5: b.dx = b.Lc / 2 - b.Hs / 2; b.dy = b.Ls / 2 + b.Hc / 2; break;
    case 6: b.dx = b.Lc / 2; b.dy = b.Ls / 2; break;
    case 7: b.dx = b.Lc - b.Hs; b.dy = b.Ls + b.Hc; break;
    case 8: b.dx = b.Lc - b.Hs / 2; b.dy = b.Ls + b.Hc / 2; break;
    case 9: b.dx = b.Lc; b.dy = b.Ls; break;
    default: b.dx = 0; b.dy = 0; break;   // 0, 3 and codes above 9
    }
    return b;
}

/*
 * ----------------------------------------------------------------------
 * Contexts
 * ----------------------------------------------------------------------
 */

/*
 * vgStkCreateContext --
 *     A new context drawing through line(lineArg, x0, y0, x1, y1): no font
 *     (font 0 at the first computation), size 10 by 10 with no advance,
 *     angle 0, device units.
 */
vgStkContext* vgStkCreateContext(vgStkLineProc line,   // draws a segment
                                 void* lineArg)        // its first argument
{
    auto* c = static_cast<vgStkContext*>(qxMemMalloc(sizeof(vgStkContext), "Stroke Cache"));
    memset(c, 0, sizeof *c);
    c->line = line;
    c->lineArg = lineArg;
    c->charWidth = 10;
    c->charHeight = 10;
    return c;
}

void vgStkDestroyContext(vgStkContext* context) {   // context, or null
    qxMemFree(context);
}

void vgStkFont(vgStkContext* c, vgStkFontRec* font) {
    if (c->font != font) {
        c->font = font;
        c->dirty = 1;
    }
}

void vgStkAngle(vgStkContext* c, int degrees) {
    if (c->angle != degrees) {
        c->angle = degrees;
        c->dirty = 1;
    }
}

void vgStkUserspace(vgStkContext* c, int flag) {
    if (c->userSpace != flag) {
        c->userSpace = flag;
        c->dirty = 1;
    }
}

void vgStkReframe(vgStkContext* c, double xScale, double xOffset, double yScale, double yOffset) {
    if (c->xScale != xScale || c->xOffset != xOffset || c->yScale != yScale ||
        c->yOffset != yOffset) {
        c->xScale = xScale;
        c->xOffset = xOffset;
        c->yScale = yScale;
        c->yOffset = yOffset;
        c->dirty = 1;
    }
}

/*
 * vgStkSize --
 *     Sets the advance and the character width to width and the character
 *     height to height.
 */
void vgStkSize(vgStkContext* c, int width, int height) {
    if (c->advance != width || c->charWidth != width || c->charHeight != height) {
        c->advance = width;
        c->charWidth = width;
        c->charHeight = height;
        c->dirty = 1;
    }
}

/*
 * vgStkRaw --
 *     Device units, and the size of the font's own cell.  A context
 *     without a font takes font 0.
 */
void vgStkRaw(vgStkContext* c) {
    vgStkUserspace(c, 0);
    if (c->font == nullptr) vgStkFont(c, vgStkLib(vgStkFixed));
    vgStkSize(c, stkFontWidth(c->font), stkFontHeight(c->font));
}

/*
 * stkCompute --
 *     Computes the glyph tables and advances from the font, size, angle
 *     and mapping, and clears dirty.
 * Side effects:
 *     A context without a font takes font 0 (vgStkLib).  A fixed-pitch
 *     font with an empty cell or size keeps the former tables.
 */
static void stkCompute(vgStkContext* c) {
    c->dirty = 0;
    if (c->font == nullptr) c->font = vgStkLib(vgStkFixed);
    const vgStkFontRec* f = c->font;
    const vgRect& box = f->box;
    long long fh = stkFontHeight(f), fw = stkFontWidth(f);
    double cs = qxFlCos(c->angle), sn = qxFlSin(c->angle);
    double s;
    long long ox, oy;
    if (f->hasWidths) {
        s = double(c->charHeight) / double(fh);
        ox = 0;
        oy = -box.y1;
        // Every width the advance tables hold, not only the font's range:
        // a character outside it must not advance by another font's entry.
        for (int w = 0; w < 128; w++) {
            c->propDx[w] = w * s * cs;
            c->propDy[w] = w * s * sn;
        }
    } else {
        long long W = c->charWidth, H = c->charHeight;
        if (fw == 0 || fh == 0 || W == 0 || H == 0) return;
        long long k = fw * H - fh * W;
        if (k > 0) {
            s = double(W) / double(fw);
            ox = -box.x1;
            oy = k / (2 * H) - box.y1;
        } else {
            s = double(H) / double(fh);
            ox = -k / (2 * W) - box.x1;
            oy = -box.y1;
        }
        c->fixedDx = c->advance * cs;
        c->fixedDy = c->advance * sn;
    }
    double sx = s, sy = s;
    if (c->userSpace) {
        sx = s * c->xScale;
        sy = s * c->yScale;
    }
    for (int x = box.x1; x <= box.x2; x++) {
        double u = double(x + ox);
        c->xx[x] = int(stkTrunc(sx * cs * u + 0.5, STK_ENTRY_LIMIT));
        c->xy[x] = int(stkTrunc(sx * sn * u + 0.5, STK_ENTRY_LIMIT));
    }
    for (int y = box.y1; y <= box.y2; y++) {
        double u = double(y + oy);
        c->yx[y] = int(stkTrunc(-sy * sn * u + 0.5, STK_ENTRY_LIMIT));
        c->yy[y] = int(stkTrunc(sy * cs * u + 0.5, STK_ENTRY_LIMIT));
    }
}

/*
 * ----------------------------------------------------------------------
 * Drawing
 * ----------------------------------------------------------------------
 */

/*
 * stkGlyph --
 *     Draws character code of the context's font with its origin at device
 *     (X, Y): a segment from each point to the next one that draws.  A
 *     character's first point moves even when it is marked to draw.
 */
static void stkGlyph(const vgStkContext* c, int code, int X, int Y) {
    const vgStkChar& ch = c->font->chars[code];
    const uint16_t* p = c->font->points + ch.first;
    int px = X, py = Y;
    for (int i = 0; i < ch.count; i++) {
        uint16_t pt = p[i];
        int gx = vgStkPointX(pt), gy = vgStkPointY(pt);
        int nx = X + c->xx[gx] + c->yx[gy];
        int ny = Y + c->xy[gx] + c->yy[gy];
        if (vgStkPointDraw(pt) && i > 0) c->line(c->lineArg, px, py, nx, ny);
        px = nx;
        py = ny;
    }
}

// A pen position in device units, rounded as drawing rounds.
static int stkMapX(const vgStkContext* c, double px) {
    return stkCoord((c->userSpace ? c->xOffset + c->xScale * px : px) + 0.5);
}
static int stkMapY(const vgStkContext* c, double py) {
    return stkCoord((c->userSpace ? c->yOffset + c->yScale * py : py) + 0.5);
}

// A segment from the pen position (px, py) by (dx, dy), mapped.
static void stkRule(const vgStkContext* c, double px, double py, double dx, double dy) {
    c->line(c->lineArg, stkMapX(c, px), stkMapY(c, py), stkMapX(c, px + dx),
            stkMapY(c, py + dy));
}

/*
 * vgStkDrawText --
 *     Draws a string at (*x, *y) justified by the mode's code, with the
 *     decoration lines its bits ask for.
 * Side effects:
 *     Calls the line function; leaves the pen after the last character in
 *     *x and *y (user units in user space).
 */
void vgStkDrawText(vgStkContext* c,        // context
                   const char* string,     // text
                   int* x,                 // in: position; out: pen
                   int* y,
                   int mode)               // justification code and bits
{
    if (c->dirty || c->font == nullptr) stkCompute(c);
    const vgStkFontRec* f = c->font;
    stkCodes codes = stkCodesOf(f, string);
    double PX = *x, PY = *y;
    if (mode != vgStkJustRaw) {
        double L = double(stkLength(f, codes, c->advance, c->charHeight));
        stkBox b = stkGrid(mode & vgStkJustMask, L, c->charHeight, c->angle);
        PX = double(*x) - double(b.dx);
        PY = double(*y) - double(b.dy);
        if (mode & (vgStkModeTopLine | vgStkModeBaseLine)) {
            double cs = qxFlCos(c->angle), sn = qxFlSin(c->angle);
            double H = c->charHeight;
            if (mode & vgStkModeTopLine) stkRule(c, PX - H * sn, PY + H * cs, L * cs, L * sn);
            if (mode & vgStkModeBaseLine) stkRule(c, PX, PY, L * cs, L * sn);
        }
    }
    for (int i = 0; i < codes.count; i++) {
        int code = stkCodeAt(codes, i);
        if (code < f->count) stkGlyph(c, code, stkMapX(c, PX), stkMapY(c, PY));
        if (f->hasWidths) {
            if (code < f->count) {
                int w = f->chars[code].width & 127;
                PX += c->propDx[w];
                PY += c->propDy[w];
            }
        } else {
            PX += c->fixedDx;
            PY += c->fixedDy;
        }
    }
    *x = int(stkTrunc(PX, INT32_MAX));
    *y = int(stkTrunc(PY, INT32_MAX));
}

/*
 * vgStkDrawSymbol --
 *     Draws character index of the font with the justification code, the
 *     character width standing for the text length.  Index 0 and indices
 *     beyond the font draw nothing.
 */
void vgStkDrawSymbol(vgStkContext* c,   // context
                     int index,         // character code
                     int x, int y,      // position
                     int code)          // justification code
{
    if (c->dirty || c->font == nullptr) stkCompute(c);
    stkBox b = stkGrid(code, c->charWidth, c->charHeight, c->angle);
    double px = double(x) - double(b.dx), py = double(y) - double(b.dy);
    if (index < 1 || index >= c->font->count) return;
    stkGlyph(c, index, stkMapX(c, px), stkMapY(c, py));
}

/*
 * ----------------------------------------------------------------------
 * Measuring
 * ----------------------------------------------------------------------
 */

/*
 * vgStkWidth --
 *     The text length of a string at a character size.
 */
double vgStkWidth(vgStkFontRec* font, const char* string, int charWidth, int charHeight) {
    return double(stkLength(font, stkCodesOf(font, string), charWidth, charHeight));
}

/*
 * vgStkRawSize --
 *     The text's width and height in font units.
 */
void vgStkRawSize(vgStkFontRec* font, const char* string, int* width, int* height) {
    stkCodes codes = stkCodesOf(font, string);
    long long w = 0;
    if (font->hasWidths) {
        for (int i = 0; i < codes.count; i++) {
            int c = stkCodeAt(codes, i);
            if (c < font->count) w += font->chars[c].width;
        }
    } else {
        w = (long long)codes.count * stkFontWidth(font);
    }
    *width = int(w > INT32_MAX ? INT32_MAX : w);
    *height = stkFontHeight(font);
}

/*
 * vgStkFrame --
 *     The four corners of the text's rotated box: the origin, the top of
 *     its left side, the top and the bottom of its right side.
 */
void vgStkFrame(vgStkFontRec* font, int angle, int code, int charWidth, int charHeight,
                const char* string, int x, int y, int corners[8])
{
    double L = double(stkLength(font, stkCodesOf(font, string), charWidth, charHeight));
    stkBox b = stkGrid(code, L, charHeight, angle);
    long long ox = x - b.dx, oy = y - b.dy;
    long long pts[8] = {ox, oy, ox - b.Hs, oy + b.Hc, ox - b.Hs + b.Lc, oy + b.Hc + b.Ls,
                        ox + b.Lc, oy + b.Ls};
    for (int i = 0; i < 8; i++) corners[i] = int(vgRectSat(pts[i]));
}

/*
 * vgStkMbb --
 *     The smallest axis-parallel rectangle holding the text's box.
 */
void vgStkMbb(vgStkFontRec* font, int angle, int code, int charWidth, int charHeight,
              const char* string, int x, int y, vgRect* box)
{
    int k[8];
    vgStkFrame(font, angle, code, charWidth, charHeight, string, x, y, k);
    int x1 = k[0], x2 = k[0], y1 = k[1], y2 = k[1];
    for (int i = 2; i < 8; i += 2) {
        x1 = k[i] < x1 ? k[i] : x1;
        x2 = k[i] > x2 ? k[i] : x2;
        y1 = k[i + 1] < y1 ? k[i + 1] : y1;
        y2 = k[i + 1] > y2 ? k[i + 1] : y2;
    }
    vgSetRect(box, x1, y1, x2, y2);
}

/*
 * vgMatchMbb --
 *     Tries character heights from startHeight down to 1 for the one whose
 *     box (character width 15, angle 0) is closest to targetWidth, and
 *     stops once the distance grows again.
 * Results:
 *     The best height, also stored in *best.
 * Side effects:
 *     The context keeps the last height tried.
 */
int vgMatchMbb(vgStkContext* c,        // context with the font
               const char* string,     // text
               int x, int y,           // position
               int startHeight,        // first height tried
               int targetWidth,        // width wanted
               int* best)              // out: the best height
{
    int found = startHeight;
    long long bestD = 32767;
    bool have = false;
    for (int h = startHeight; h >= 1; h--) {
        if (c->charHeight != h) {
            c->charHeight = h;
            c->dirty = 1;
        }
        if (c->dirty || c->font == nullptr) stkCompute(c);
        vgRect box;
        vgStkMbb(c->font, 0, vgStkJustRaw, 15, h, string, x, y, &box);
        long long d = std::llabs((long long)targetWidth - ((long long)box.x2 - box.x1));
        if (d < bestD) {
            bestD = d;
            found = h;
            have = true;
        } else if (have && d > bestD) {
            break;
        }
    }
    if (best != nullptr) *best = found;
    return found;
}
