// vgDFont.h -- device text and fonts.  Text uses 32 logical fonts, font
// ids 0..31 (vgFontVT): bits 0-1 the size (tiny, small, medium, large),
// 4 bold, 8 italic, 16 fixed pitch.  Each id is a preference of the group
// "x" whose value is an X font name; the X fonts are loaded on first use
// and kept in the display until it is destroyed.  A font the server cannot
// supply falls back to a plain X font of its size, then to "fixed".
//
// Text positions are device coordinates: (x, y) is the bottom-left pixel
// of the text box, which is ascent + descent pixels high.

#pragma once

#include "vgDContext.h"
#include "vgRect.h"

#include <X11/Xlib.h>

// Values of vgFontVT.
enum { vgFontTiny, vgFontSmall, vgFontMedium, vgFontLarge };
enum { vgFontBold = 4, vgFontItalic = 8, vgFontFixed = 16, vgFontCount = 32 };

extern qxTypespec vgFontTS;
#define vgFontVT (&vgFontTS)

// Set-up and release, called by the display.
void vgDFont_Init(vgDDisplay* d, int* argc, char** argv);
void vgDFont_Terminate(vgDDisplay* d);

// Sets the context's font; returns the previous id (-1 when none).
int vgDFont(vgDContext* c, int font);

// Measures.  Every out pointer may be null.
void vgDFontInfo(vgDDisplay* d, int font, int* width, int* height, int* ascent, int* descent);
int vgDCharWidth(vgDDisplay* d, int font, int ch);
void vgDTextSize(vgDDisplay* d, int font, const char* text, int* width, int* height);
void vgDTextExtents(vgDContext* c, const char* text, int x, int y, vgRect* r);

// Draws text in the context's font and colour; under raster op Replace
// the text box is erased first.
void vgDDrawText(vgDContext* c, const char* text, int x, int y);
// The same in one request where the background colour allows it.
void vgDDrawImageText(vgDContext* c, const char* text, int x, int y);

// The loaded font of an id, loading it when needed (never null).
XFontStruct* vgD_FontLoad(vgDDisplay* d, int font);

// The call that asks the server for a font (XLoadQueryFont), replaceable
// by tests.
typedef XFontStruct* (*vgDFontLoader)(Display* dpy, const char* name);
extern vgDFontLoader vgD_FontLoaderV;
