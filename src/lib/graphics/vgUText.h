// vgUText.h -- stroke text in the user coordinates of a viewport: the
// stroke font, size and angle, drawing with the placement rules (text
// turned about between 91 and 269 degrees, alignment mirrored under a
// mirroring transform), symbols, bounding boxes, and the metafile-only
// forms.

#pragma once

#include "vgUViewport.h"

// The stroke font matching an X font id (looked up with id & 28).
int vgU_StrokeFontForId(int id);

void vgUStkFont(vgUViewport* v, vgStkFontRec* font);
void vgUStkSize(vgUViewport* v, int32_t width, int32_t height);
void vgUStkAngle(vgUViewport* v, int32_t degrees);
void vgUStkDraw(vgUViewport* v, const char* text, int align, int32_t x, int32_t y);
void vgUStkDrawD(vgUViewport* v, const char* text, int align, double x, double y);
void vgUStkSymbol(vgUViewport* v, vgStkFontRec* font, int symbol, int align, int32_t x,
                  int32_t y);
void vgUStkSymbolD(vgUViewport* v, vgStkFontRec* font, int symbol, int align, double x,
                   double y);
void vgUStkMbb(vgUViewport* v, const char* text, int align, int32_t x, int32_t y, vgRect* out);
void vgUStkDrawMbb(vgUViewport* v, const char* text, int align, int32_t x, int32_t y);
void vgUStkFrame(vgUViewport* v, const char* text, int align, int32_t x, int32_t y,
                 int corners[8]);

// X-font text.
int vgUFont(vgUViewport* v, int font);
void vgUMetaMapFont(vgUViewport* v, int font);
void vgUFontInfo(vgUViewport* v, int font, int32_t* width, int32_t* height, int32_t* ascent,
                 int32_t* descent);
void vgUDrawText(vgUViewport* v, const char* text, int align, int32_t x, int32_t y);
void vgUDrawTextD(vgUViewport* v, const char* text, int align, double x, double y);
void vgUTextExtents(vgUViewport* v, const char* text, int align, int32_t x, int32_t y,
                    vgRect* out);
int vgUMatchMbb(vgUViewport* v, const char* text, int32_t x, int32_t y, int32_t* height);
