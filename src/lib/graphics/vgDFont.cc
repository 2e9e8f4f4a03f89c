// vgDFont.cc -- the 32 logical fonts: their preferences, loading on first
// use with the fallback chain, measuring text and drawing it.

#include "vgDFont.h"

#include "vgDDraw.h"

#include "qxEx.h"
#include "qxPref.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static const char* const fontNames[vgFontCount] = {
    "tiny",    "small",    "medium",    "large",    "tinyb",    "smallb",    "mediumb",
    "largeb",  "tinyi",    "smalli",    "mediumi",  "largei",   "tinybi",    "smallbi",
    "mediumbi", "largebi", "tinyf",     "smallf",   "mediumf",  "largef",    "tinybf",
    "smallbf", "mediumbf", "largebf",   "tinyif",   "smallif",  "mediumif",  "largeif",
    "tinybif", "smallbif", "mediumbif", "largebif"};
static const qxTypeEnumParams fontParams = {vgFontCount, fontNames};
constinit qxTypespec vgFontTS = {"vgFontVT", &qxEnumTB, &fontParams, 1};

static XFontStruct* fontLoadQuery(Display* dpy, const char* name) {
    return XLoadQueryFont(dpy, name);
}
vgDFontLoader vgD_FontLoaderV = fontLoadQuery;

// The explanation is printed once per run, at the first font that fails.
static bool fontExplainedV = false;

static const char* const fontExplanation[] = {
    "Warning: There is a font problem with the X Server.  A required font is",
    "not available.  If you have not customized the fonts for the Tarnwhick",
    "software, then the X server must not support the default fonts the",
    "software expects.  The software will continue to run, but we recommend",
    "that you either customize the software to use fonts that the server",
    "supports (adding lines to quillamot.ini), or customize the server",
    "to use fonts the software expects (see the Unix man page for xset).",
    "",
    "The quillamot.ini file, found in the WDIR search path, is used to reset",
    "which fonts the Tarnwhick software uses.  Tarnwhick uses 32 fonts, which",
    "can be remapped to fonts that your particular X server supports.  The",
    "32 fonts combine 4 sizes: tiny, small, medium, and large, and 3 font",
    "attributes: bold, italic, and fixed-width.  The mapping of any of these 32",
    "fonts into an X server font name is changed by adding a line to the",
    "quillamot.ini file.  For example, to map the small, fixed-width font",
    "to the X Font named 8x13, you would include the following line in the",
    "quillamot.ini file:",
    "",
    "    x.smallf 8x13",
    "",
    "You only need to remap the fonts indicated below:"};

/*
 * vgDFont_Init --
 *     Registers the family and size preferences, lets the command line and
 *     the ini file set them, then registers the 32 font preferences with
 *     default X font names made from them.
 */
void vgDFont_Init(vgDDisplay* d,    // display being set up
                  int* argc,        // command line
                  char** argv)
{
    qxPrefDB* p = d->prefs;
    double xres = 0, yres = 0;
    vgDResolution(d, &xres, &yres);
    bool high = xres >= 100.0;
    qxWord w;
    qxPrefAdd(p, "proportional", qxStringVT, nullptr, qxTypePtrToTypedata(&w, "adobe-helvetica"));
    qxPrefAdd(p, "fixed", qxStringVT, nullptr, qxTypePtrToTypedata(&w, "adobe-courier"));
    static const char* const sizeNames[4] = {"tinysize", "smallsize", "mediumsize", "largesize"};
    static const int lowSizes[4] = {10, 12, 14, 18}, highSizes[4] = {11, 14, 17, 20};
    for (int i = 0; i < 4; i++) {
        qxPrefAdd(p, sizeNames[i], qxIntVT, nullptr,
                  qxTypeLongToTypedata(&w, high ? highSizes[i] : lowSizes[i]));
    }
    qxPrefParse(nullptr, argc, argv);
    auto text = [&](const char* name) {
        const char* v = reinterpret_cast<const char*>(qxPrefVal(p, name));
        return v != nullptr ? v : "";
    };
    int sizes[4];
    for (int i = 0; i < 4; i++) sizes[i] = static_cast<int>(qxPrefVal(p, sizeNames[i]));
    for (int id = 0; id < vgFontCount; id++) {
        char name[100];
        snprintf(name, sizeof name, "*%s*-%s-%c-normal-*-%d-*-%c-*",
                 text((id & vgFontFixed) ? "fixed" : "proportional"),
                 (id & vgFontBold) ? "bold" : "medium", (id & vgFontItalic) ? 'o' : 'r',
                 sizes[id & 3], (id & vgFontFixed) ? 'm' : 'p');
        qxPrefAdd(p, fontNames[id], qxStringVT, nullptr, qxTypePtrToTypedata(&w, name));
    }
}

/*
 * vgDFont_Terminate --
 *     Frees every loaded font and empties the slots.
 */
void vgDFont_Terminate(vgDDisplay* d)   // display being closed
{
    for (void*& slot : d->fonts) {
        if (slot != nullptr) XFreeFont(d->dpy, static_cast<XFontStruct*>(slot));
        slot = nullptr;
    }
}

// A font id outside 0..31 is the caller's fault.
static void fontCheckId(int font) {
    if (font < 0 || font >= vgFontCount) {
        char text[64];
        snprintf(text, sizeof text, "Invalid font id %d", font);
        qxExThrow2(qxExFailed, "vcore", qxErrSevError, text);
    }
}

/*
 * vgD_FontLoad --
 *     The font of an id, loaded on first use: the X font named by the id's
 *     preference, else the id's fallback, else "fixed".
 * Side effects:
 *     A name the server refuses is reported on standard error (with the
 *     explanation the first time in the run); without even "fixed" the
 *     process ends with status 1.  The font's descent is raised to hold
 *     an underscore.
 */
XFontStruct* vgD_FontLoad(vgDDisplay* d,   // display
                          int font)        // font id
{
    fontCheckId(font);
    auto* f = static_cast<XFontStruct*>(d->fonts[font]);
    if (f != nullptr) return f;
    const char* name = reinterpret_cast<const char*>(qxPrefVal(d->prefs, fontNames[font]));
    if (name == nullptr) name = "";
    f = vgD_FontLoaderV(d->dpy, name);
    if (f == nullptr) {
        if (!fontExplainedV) {
            fontExplainedV = true;
            for (const char* line : fontExplanation) fprintf(stderr, "%s\n", line);
        }
        fprintf(stderr, "Warning: Font %s is mapped to invalid X font: %s\n", fontNames[font], name);
        static const char* const fallbacks[8] = {"6x13",     "7x13",     "8x13",     "9x15",
                                                 "6x13bold", "7x13bold", "8x13bold", "9x15bold"};
        f = vgD_FontLoaderV(d->dpy, fallbacks[font & 7]);
        if (f == nullptr) f = vgD_FontLoaderV(d->dpy, "fixed");
        if (f == nullptr) {
            fputs("Unable to find last-gasp font 'fixed'\n", stderr);
            exit(1);
        }
    }
    int direction = 0, ascent = 0, descent = 0;
    XCharStruct overall;
    XTextExtents(f, "_", 1, &direction, &ascent, &descent, &overall);
    if (overall.descent > f->descent) f->descent = overall.descent;
    d->fonts[font] = f;
    return f;
}

/*
 * vgDFont --
 *     Sets the context's font, loading it when needed.
 * Results:
 *     The previous font id.
 */
int vgDFont(vgDContext* c,   // context
            int font)        // font id
{
    XFontStruct* f = vgD_FontLoad(c->display, font);
    int old = c->font;
    c->font = font;
    XSetFont(c->dpy, c->gc, f->fid);
    return old;
}

/*
 * vgDFontInfo --
 *     The widest character's width, the line height, ascent and descent of
 *     a font.
 */
void vgDFontInfo(vgDDisplay* d, int font, int* width, int* height, int* ascent, int* descent) {
    XFontStruct* f = vgD_FontLoad(d, font);
    if (width != nullptr) *width = f->max_bounds.width;
    if (height != nullptr) *height = f->ascent + f->descent;
    if (ascent != nullptr) *ascent = f->ascent;
    if (descent != nullptr) *descent = f->descent;
}

/*
 * vgDCharWidth --
 *     A character's width; the widest width for a font without
 *     per-character metrics and for a character outside the font's range.
 */
int vgDCharWidth(vgDDisplay* d, int font, int ch) {
    XFontStruct* f = vgD_FontLoad(d, font);
    auto code = static_cast<unsigned>(static_cast<unsigned char>(ch));
    if (f->per_char == nullptr || f->min_byte1 != 0 || f->max_byte1 != 0 ||
        code < f->min_char_or_byte2 || code > f->max_char_or_byte2) {
        return f->max_bounds.width;
    }
    return f->per_char[code - f->min_char_or_byte2].width;
}

static int textLength(const char* text) {
    return text != nullptr ? static_cast<int>(strnlen(text, 0x7fffffff)) : 0;
}

/*
 * vgDTextSize --
 *     The width of a string and the line height of a font.
 */
void vgDTextSize(vgDDisplay* d, int font, const char* text, int* width, int* height) {
    XFontStruct* f = vgD_FontLoad(d, font);
    if (width != nullptr) *width = text != nullptr ? XTextWidth(f, text, textLength(text)) : 0;
    if (height != nullptr) *height = f->ascent + f->descent;
}

// The context's font; a context that never had one gets "medium".
static XFontStruct* contextFont(vgDContext* c) {
    if (c->font < 0) vgDFont(c, vgFontMedium);
    return vgD_FontLoad(c->display, c->font);
}

/*
 * vgDTextExtents --
 *     The text box of a string whose bottom-left pixel is (x, y), in the
 *     context's font.
 */
void vgDTextExtents(vgDContext* c, const char* text, int x, int y, vgRect* r) {
    XFontStruct* f = contextFont(c);
    int width = XTextWidth(f, text != nullptr ? text : "", textLength(text));
    vgSetRect(r, x, y, x + width - 1, y + f->ascent + f->descent - 1);
}

/*
 * vgDDrawText --
 *     Draws a string with the bottom-left pixel of its text box at (x, y).
 * Side effects:
 *     Under raster op Replace the batches are sent and the text box erased
 *     first; under any other the background is left alone.
 */
void vgDDrawText(vgDContext* c,       // context
                 const char* text,    // string
                 int x, int y)        // bottom-left pixel of the box
{
    XFontStruct* f = contextFont(c);
    int n = textLength(text);
    if (c->rasterop == vgRopReplace) {
        vgRect box;
        vgSetRect(&box, x, y, x + XTextWidth(f, text != nullptr ? text : "", n) - 1,
                  y + f->ascent + f->descent - 1);
        vgDBufferFlush();
        vgDEraseRect(c, &box);
    } else {
        vgDBufferFlush();
    }
    if (n == 0) return;
    XDrawString(c->dpy, c->drawable, c->gc, x, c->window->height - y - f->descent, text, n);
}

/*
 * vgDDrawImageText --
 *     vgDDrawText in one request where it can be: under raster op Replace
 *     with a background colour other than 0 (the window's own background,
 *     which only clearing shows), the text box is filled with the
 *     background colour as the string is drawn.  Otherwise as vgDDrawText.
 */
void vgDDrawImageText(vgDContext* c,       // context
                      const char* text,    // string
                      int x, int y)        // bottom-left pixel of the box
{
    if (c->rasterop != vgRopReplace || c->background == 0) {
        vgDDrawText(c, text, x, y);
        return;
    }
    XFontStruct* f = contextFont(c);
    int n = textLength(text);
    vgDBufferFlush();
    if (n == 0) return;
    XDrawImageString(c->dpy, c->drawable, c->gc, x, c->window->height - y - f->descent, text, n);
}
