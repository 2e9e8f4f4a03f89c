// vgStkText.h -- stroke text: strings and symbols of a stroke font drawn as
// line segments through a caller's line function, at any angle and size,
// justified on a 3x3 grid, and the measuring of such text.
//
// A context caches glyph tables computed from its font, size, angle and
// user-to-device mapping; every setter that changes a value marks it
// dirty, and the next drawing call computes the tables again.  Drawing a
// point then costs four table lookups and four integer additions.
//
// The text mode of vgStkDrawText: bits 3..0 the justification code (0 to
// 9, below), bit 4 a line along the top of the text, bit 6 a line along
// its baseline.  Justification codes name the point of the text's box put
// at the given position: 0 and 3 bottom left, 1 top left, 2 middle left,
// 4 top centre, 5 centre, 6 bottom centre, 7 top right, 8 middle right,
// 9 bottom right; a code above 9 places as 0.
//
// Strings of fonts of at most 256 characters are bytes, one code each;
// those of larger fonts are in the "K1:" form of Shift-JIS text (vgStk.h).

#pragma once

#include "vgRect.h"
#include "vgStk.h"

#include <cstdint>

// Justification codes and decoration bits of the text mode.
enum {
    vgStkJustMask = 0x0F,
    vgStkJustRaw = 3,           // bottom left, placed without measuring
    vgStkModeTopLine = 0x10,
    vgStkModeBaseLine = 0x40
};

// Draws one segment in device coordinates.
typedef void (*vgStkLineProc)(void* arg, int x0, int y0, int x1, int y1);

// A stroke-text context (allocation tag "Stroke Cache").
typedef struct vgStkContext {
    vgStkLineProc line;         // called for every drawn segment
    void* lineArg;              // its first argument
    vgStkFontRec* font;         // null: font 0, fetched at the next computation
    int dirty;                  // the tables must be computed again
    int userSpace;              // sizes, positions and pen in user units
    double xScale, xOffset;     // device x = xOffset + xScale * user x
    double yScale, yOffset;     // device y = yOffset + yScale * user y
    int advance;                // pen advance of a fixed-pitch font
    int charWidth, charHeight;
    int angle;                  // degrees
    double fixedDx, fixedDy;    // advance * cos, advance * sin
    double propDx[128];         // by character width w: w * s * cos
    double propDy[128];         //                        w * s * sin
    int xx[128], xy[128];       // glyph x -> device x and y contributions
    int yx[256], yy[256];       // glyph y -> device x and y contributions
} vgStkContext;

vgStkContext* vgStkCreateContext(vgStkLineProc line, void* lineArg);
void vgStkDestroyContext(vgStkContext* context);

// Setters: each marks the context dirty only when the value changes.
void vgStkFont(vgStkContext* context, vgStkFontRec* font);
void vgStkAngle(vgStkContext* context, int degrees);
void vgStkUserspace(vgStkContext* context, int flag);
void vgStkReframe(vgStkContext* context, double xScale, double xOffset, double yScale,
                  double yOffset);
void vgStkSize(vgStkContext* context, int width, int height);
void vgStkRaw(vgStkContext* context);

// Drawing.
void vgStkDrawText(vgStkContext* context, const char* string, int* x, int* y, int mode);
void vgStkDrawSymbol(vgStkContext* context, int index, int x, int y, int code);

// Measuring.
double vgStkWidth(vgStkFontRec* font, const char* string, int charWidth, int charHeight);
void vgStkRawSize(vgStkFontRec* font, const char* string, int* width, int* height);
void vgStkFrame(vgStkFontRec* font, int angle, int code, int charWidth, int charHeight,
                const char* string, int x, int y, int corners[8]);
void vgStkMbb(vgStkFontRec* font, int angle, int code, int charWidth, int charHeight,
              const char* string, int x, int y, vgRect* box);
int vgMatchMbb(vgStkContext* context, const char* string, int x, int y, int startHeight,
               int targetWidth, int* best);
