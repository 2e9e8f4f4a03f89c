// vgStk.h -- stroke fonts: the library of the thirteen fonts known by
// index, the reader of font files, and the printable text form of strings
// for fonts of more than 256 characters with their glyph codes.
//
// A font file is text: the header "version unused unused points count"
// (version 300 for a fixed-pitch font, 500 for one whose characters carry
// widths), then one record per character in code order: its point count,
// for version 500 its width, then on the same line each point as "m x y"
// (move) or "d x y" (draw).  Points are clamped into x 0..127 and
// y 0..255 and packed as (y << 8) | (x << 1) | draw.
//
// Fonts are read on first use from "NAME.stk", or from the file named by
// the option NAME of the preference database "stroke", found along the
// directory search path; a font that cannot be found ends the program
// with status 3.  Every other failure is an ordinary failure (qxExFailed)
// of the tool "vcore" with message number 0; a character's failure is
// thrown as "PATH: Character #N, `C'" with the character's own failure
// chained behind it.

#pragma once

#include "vgRect.h"

#include "qxType.h"

#include <cstdint>
#include <cstdio>

// The fonts by index.
enum {
    vgStkFixed = 0,
    vgStkRoman,
    vgStkRomanItalic,
    vgStkRomanBold,
    vgStkRomanBoldItalic,
    vgStkSansSerif,
    vgStkScript,
    vgStkSansSerifBold,
    vgStkScriptBold,
    vgStkGothic,
    vgStkOldEnglish,
    vgStkKanji,
    vgStkPlot,
    vgStkFontCount
};

// Limits of a font file beyond which its header does not parse.
#define VG_STK_MAX_CHARS 65536
#define VG_STK_MAX_POINTS 4194304

// One character: its points are points[first .. first + count - 1].
typedef struct vgStkChar {
    uint32_t first;     // index of its first point
    uint8_t count;      // number of points
    uint8_t width;      // advance in font units (version 500), else 0
} vgStkChar;

// A loaded font (allocation tag "Stroke Font", from the fixed-size lists).
typedef struct vgStkFontRec {
    int32_t hasWidths;      // 1: version 500 (proportional); 0: version 300
    int32_t count;          // number of characters; a code is an index
    vgStkChar* chars;       // tag "Font characters"
    uint16_t* points;       // tag "Font points"
    vgRect box;             // holds every point of the font
    int32_t minWidth;       // smallest and largest character width
    int32_t maxWidth;       //   (version 500 only)
} vgStkFontRec;

// The parts of a packed point.
inline int vgStkPointX(uint16_t p) { return (p >> 1) & 0x7F; }
inline int vgStkPointY(uint16_t p) { return p >> 8; }
inline int vgStkPointDraw(uint16_t p) { return p & 1; }

// The enumeration of the first eleven fonts' names.
extern qxTypespec vgStkTS;
#define vgStkVT (&vgStkTS)

// The library.
void vgStkPrefs();
vgStkFontRec* vgStkLib(int index);
vgStkFontRec* vgStkReloadLib(int index);
int vgStkGetFont(const vgStkFontRec* font);
const char* vgStkFontName(int index);

// Reading and freeing one font.
vgStkFontRec* vgStkReadFile(const char* path);
vgStkFontRec* vgStk_ReadStream(FILE* in, const char* path);
void vgStkDestroyFont(vgStkFontRec* font);

// The text form "K1:" of strings of any bytes; each result is a shared
// buffer valid until the next call of the same routine.
const char* qxStrEncode(const char* text);
const char* qxStrDecode(const char* text);

// The 16-bit codes of an encoded Shift-JIS string, zero-terminated, in a
// shared buffer valid until the next call; their number in *count.
const uint16_t* vgStk_GlyphCodes(const char* text, int* count);
