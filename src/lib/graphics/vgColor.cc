// vgColor.cc -- colour initialisation of the device display: the shared
// colour map of PseudoColor screens, read-only palettes, the decoration
// shades through HSV, background and foreground, and the monochrome path.

#include "vgColor.h"

#include "qxErr.h"
#include "qxErrReport.h"
#include "qxExit.h"
#include "qxPref.h"

#include <X11/Xatom.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

/*
 * ----------------------------------------------------------------------
 * Typespecs
 * ----------------------------------------------------------------------
 */

static const char* const colorNames[VGD_COLOR_COUNT] = {
    "Black", "Blue", "Green", "Cyan", "Red", "Magenta", "Brown", "LightGrey",
    "DarkGrey", "LightBlue", "LightGreen", "LightCyan", "LightRed", "LightMagenta", "Yellow",
    "White", "Highlight", "Base", "Indented", "Shadowed", "Background", "Foreground"};
static const qxTypeEnumParams colorParams = {16, colorNames};
static const qxTypeEnumParams allColorParams = {VGD_COLOR_COUNT, colorNames};
constinit qxTypespec vgColorTS = {"vgColorVT", &qxEnumTB, &colorParams, 1};
constinit qxTypespec vgAllColorTS = {"vgAllColorVT", &qxEnumTB, &allColorParams, 1};

/*
 * ----------------------------------------------------------------------
 * Tables
 * ----------------------------------------------------------------------
 */

static const char* const defaultNames16[16] = {
    "Black", "Blue", "Green", "Cyan2", "Red", "Magenta", "Brown", "Gray",
    "Gray50", "LightSkyBlue", "PaleGreen", "Cyan1", "Orange", "Pink", "Yellow", "White"};
static const char* const defaultNames8[8] = {"Black", "Blue", "Green", "Cyan",
                                             "Red", "Magenta", "Yellow", "White"};

// The RGB values of the default names, taken when the server's colour
// database lacks a name.
struct colorRgb {
    unsigned short r, g, b;
};
static const colorRgb defaultRgb16[16] = {
    {0, 0, 0},          {0, 0, 0xffff},      {0, 0xffff, 0},      {0, 0xeeee, 0xeeee},
    {0xffff, 0, 0},     {0xffff, 0, 0xffff}, {0xa5a5, 0x2a2a, 0x2a2a}, {0xbebe, 0xbebe, 0xbebe},
    {0x7f7f, 0x7f7f, 0x7f7f}, {0x8787, 0xcece, 0xfafa}, {0x9898, 0xfbfb, 0x9898},
    {0, 0xffff, 0xffff}, {0xffff, 0xa5a5, 0},  {0xffff, 0xc0c0, 0xcbcb},
    {0xffff, 0xffff, 0}, {0xffff, 0xffff, 0xffff}};
static const colorRgb defaultRgb8[8] = {
    {0, 0, 0},       {0, 0, 0xffff},      {0, 0xffff, 0}, {0, 0xffff, 0xffff},
    {0xffff, 0, 0},  {0xffff, 0, 0xffff}, {0xffff, 0xffff, 0}, {0xffff, 0xffff, 0xffff}};

// Raster-operation tables: colour, monochrome with black 0, monochrome
// with black non-zero.
static const int ropColor[8] = {GXcopy, GXor, GXxor, GXandInverted,
                                GXcopyInverted, GXnor, GXequiv, GXand};
static const int ropMonoBlack0[8] = {GXcopy, GXor, GXxor, GXandReverse,
                                     GXcopyInverted, GXnor, GXequiv, GXand};
static const int ropMonoBlack1[8] = {GXcopy, GXand, GXinvert, GXorReverse,
                                     GXcopyInverted, GXnand, GXxor, GXor};

static const char* const mapProperty = "QX_COLOR_MAP";

static void warn(const char* text) {
    qxErrReport2("vcore", qxErrSevWarning, text);
}

/*
 * ----------------------------------------------------------------------
 * Preferences
 * ----------------------------------------------------------------------
 */

/*
 * vgDX_InitColorPrefs --
 *     Registers the colour preferences of the group "x" (all texts, empty
 *     by default) and parses the command line and the ini file.
 */
void vgDX_InitColorPrefs(vgDDisplay* d,    // display being set up
                         int* argc,        // command line
                         char** argv)
{
    qxWord w;
    qxPrefAdd(d->prefs, "base_color", qxStringVT, "Base window and widget color.",
              qxTypePtrToTypedata(&w, ""));
    qxPrefAdd(d->prefs, "foreground", qxStringVT, "Foreground color", qxTypePtrToTypedata(&w, ""));
    qxPrefAdd(d->prefs, "background", qxStringVT,
              "Background color (of text windows, not the same as base_color)",
              qxTypePtrToTypedata(&w, ""));
    for (int i = 0; i < 16; i++) {
        char name[16];
        snprintf(name, sizeof name, "color%d", i);
        qxPrefAdd(d->prefs, name, qxStringVT, "Color palette", qxTypePtrToTypedata(&w, ""));
    }
    qxPrefParse(nullptr, argc, argv);
}

// The text value of a preference of the group "x".
static const char* prefText(vgDDisplay* d, const char* name) {
    const char* v = reinterpret_cast<const char*>(qxPrefVal(d->prefs, name));
    return v != nullptr ? v : "";
}

/*
 * ----------------------------------------------------------------------
 * HSV
 * ----------------------------------------------------------------------
 */

/*
 * vgColorRgbToHsv --
 *     Hue in degrees (-1 when undefined, for greys), saturation and value
 *     in 0..1, of red, green and blue in 0..1.
 */
void vgColorRgbToHsv(double r, double g, double b,   // colour, each 0..1
                     double* hue,                    // out: degrees, or -1
                     double* saturation,             // out: 0..1
                     double* value)                  // out: 0..1
{
    double max = fmax(r, fmax(g, b));
    double min = fmin(r, fmin(g, b));
    double delta = max - min;
    *value = max;
    *saturation = max != 0.0 ? delta / max : 0.0;
    if (*saturation == 0.0) {
        *hue = -1.0;
        return;
    }
    double rc = (max - r) / delta, gc = (max - g) / delta, bc = (max - b) / delta;
    double h;
    if (r == max) {
        h = bc - gc;
    } else if (g == max) {
        h = 2.0 + rc - bc;
    } else {
        h = 4.0 + gc - rc;
    }
    h *= 60.0;
    if (h < 0.0) h += 360.0;
    *hue = h;
}

/*
 * vgColorHsvToRgb --
 *     Red, green and blue in 0..1 of a hue in degrees (360 counts as 0),
 *     saturation and value in 0..1.
 */
void vgColorHsvToRgb(double hue, double s, double v,   // colour
                     double* r, double* g, double* b)  // out: each 0..1
{
    if (s == 0.0) {
        *r = *g = *b = v;
        return;
    }
    double h = hue == 360.0 ? 0.0 : hue / 60.0;
    double i = floor(h);
    double f = h - i;
    double p = v * (1.0 - s), q = v * (1.0 - s * f), t = v * (1.0 - s * (1.0 - f));
    // A hue outside 0..360 wraps into the six sectors.
    int sector = static_cast<int>(fmod(fmod(i, 6.0) + 6.0, 6.0));
    switch (sector) {
    case 0: *r = v; *g = t; *b = p; break;
    case 1: *r = q; *g = v; *b = p; break;
    case 2: *r = p; *g = v; *b = t; break;
    case 3: *r = p; *g = q; *b = v; break;
    case 4: *r = t; *g = p; *b = v; break;
    default: *r = v; *g = p; *b = q; break;
    }
}

/*
 * ----------------------------------------------------------------------
 * The shared property
 * ----------------------------------------------------------------------
 */

/*
 * vgDX_ScanColorMap --
 *     Reads the property's items from a terminated copy of its bytes:
 *     two hexadecimal numbers, then 16 decimal ones.
 * Results:
 *     The number of items read; 18 when the text is complete.
 */
int vgDX_ScanColorMap(const char* bytes,        // the property's bytes
                      size_t n,                 // their count
                      vgDColorMapText* out)     // out: the items read
{
    char text[VGD_COLOR_MAP_MAX];
    if (n > sizeof text - 1) n = sizeof text - 1;
    memcpy(text, bytes, n);
    text[n] = '\0';
    const char* p = text;
    int items = 0;
    for (; items < 18; items++) {
        char* end = nullptr;
        unsigned long v;
        errno = 0;
        if (items < 2) {
            v = strtoul(p, &end, 16);
        } else {
            v = static_cast<unsigned long>(strtol(p, &end, 10));
        }
        if (end == p) break;
        if (items == 0) out->colormap = v;
        else if (items == 1) out->planeMask = v;
        else out->pixels[items - 2] = v;
        p = end;
    }
    return items;
}

/*
 * vgDX_FormatColorMap --
 *     The property's text of a colour map, plane mask and 16 pixels.
 */
void vgDX_FormatColorMap(const vgDColorMapText* m,   // the items
                         char* buffer,               // out: the text
                         size_t size,                // its size
                         int* length)                // out: length with the zero
{
    int n = snprintf(buffer, size, "%lx %lx", m->colormap, m->planeMask);
    for (int i = 0; i < 16 && n >= 0 && static_cast<size_t>(n) < size; i++) {
        n += snprintf(buffer + n, size - static_cast<size_t>(n), " %ld",
                      static_cast<long>(m->pixels[i]));
    }
    *length = n + 1;
}

// Whether the colour map and pixels of a property exist on the server: a
// property left by a client whose cells are gone, or written by anyone,
// must not lead every window into a colour map that is not there.
static int sharedMapErrors;
static int sharedMapError(Display*, XErrorEvent*) {
    sharedMapErrors++;
    return 0;
}
static int sharedMapExists(vgDDisplay* d, const vgDColorMapText* m) {
    XColor colors[16];
    for (int i = 0; i < 16; i++) colors[i].pixel = m->pixels[i];
    XSync(d->dpy, False);
    sharedMapErrors = 0;
    XErrorHandler previous = XSetErrorHandler(sharedMapError);
    XQueryColors(d->dpy, m->colormap, colors, 16);
    XSync(d->dpy, False);
    XSetErrorHandler(previous);
    return sharedMapErrors == 0;
}

// Reads "QX_COLOR_MAP" from the root window.  Results: 1 with the colour
// map, plane mask and pixels stored when it is usable.
static int readSharedMap(vgDDisplay* d, vgDColorMapText* m) {
    Atom atom = XInternAtom(d->dpy, mapProperty, True);
    if (atom == None) return 0;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d->dpy, DefaultRootWindow(d->dpy), atom, 0, 512, False,
                           AnyPropertyType, &type, &format, &items, &after, &data) != Success) {
        return 0;
    }
    int usable = 0;
    if (type == XA_STRING && data != nullptr) {
        size_t bytes = items * (format == 8 ? 1 : format == 16 ? sizeof(short) : sizeof(long));
        char text[VGD_COLOR_MAP_MAX];
        size_t n = bytes < sizeof text - 1 ? bytes : sizeof text - 1;
        memcpy(text, data, n);
        text[n] = '\0';
        char message[VGD_COLOR_MAP_MAX + 64];
        if (format == 8 && after == 0) {
            if (vgDX_ScanColorMap(text, n, m) == 18 && sharedMapExists(d, m)) {
                usable = 1;
            } else {
                snprintf(message, sizeof message,
                         "Unable to parse shared color information - `%s'.", text);
                warn(message);
            }
        } else {
            snprintf(message, sizeof message, "Unknown property format - `%s'.", text);
            warn(message);
        }
    }
    if (data != nullptr) XFree(data);
    return usable;
}

/*
 * ----------------------------------------------------------------------
 * Allocation
 * ----------------------------------------------------------------------
 */

// A named colour of the database, or the index's built-in value when the
// database lacks the name.
static void paletteColor(vgDDisplay* d, int index, int count, XColor* c) {
    char name[16];
    snprintf(name, sizeof name, "color%d", index);
    const char* text = nullptr;
    if (qxPrefChanged(d->prefs, name)) text = prefText(d, name);
    if (text == nullptr) text = XGetDefault(d->dpy, "brastile", name);
    if (text == nullptr) text = count == 8 ? defaultNames8[index] : defaultNames16[index];
    if (!XParseColor(d->dpy, d->colors.colormap, text, c)) {
        char message[512];
        snprintf(message, sizeof message,
                 "Color \"%.400s\" is not in the color database, using default.", text);
        warn(message);
        const colorRgb& v = count == 8 ? defaultRgb8[index] : defaultRgb16[index];
        c->red = v.r;
        c->green = v.g;
        c->blue = v.b;
    }
    c->flags = DoRed | DoGreen | DoBlue;
}

// Indices 8..15 of an eight-colour palette show 7, then 1..7.
static void spreadEight(vgDColors* s) {
    s->pixels[8] = s->pixels[7];
    for (int i = 9; i < 16; i++) s->pixels[i] = s->pixels[i - 8];
}

// Ends the process with status 1 after a Fatal report.
[[noreturn]] static void fatalStatus1(const char* text) {
    qxErr* e = qxErrCreate2("vcore", qxErrSevFatal, text);
    qxErrLog(e);
    fprintf(stderr, "%s\n", qxErrString(e, qxErrCtxStderr));
    fflush(stderr);
    qxErrDestroy(e);
    qxExit(1);
}

// Writable cells on the second connection.  Results: 1 with the base
// pixel and the planes.
static int allocCells(Display* second, Colormap map, int count, unsigned long* base,
                      unsigned long planes[4]) {
    return XAllocColorCells(second, map, False, planes, count == 8 ? 3 : 4, base, 1) != 0;
}

/*
 * allocPalette --
 *     Allocates the palette: writable cells through a second connection
 *     (published in "QX_COLOR_MAP"), a private colour map when "pseudo"
 *     asks for one, else read-only colours.
 */
static void allocPalette(vgDDisplay* d, int count, int pseudo) {
    vgDColors* s = &d->colors;
    Display* second = XOpenDisplay(DisplayString(d->dpy));
    if (second == nullptr) qxErrReport2("vcore", qxErrSevFatal, "Unable to open X display for colors.");
    int screen = DefaultScreen(d->dpy);
    Colormap defaultMap = DefaultColormap(d->dpy, screen);
    unsigned long base = 0, planes[4] = {0, 0, 0, 0};
    int cells = s->visual->c_class == PseudoColor && allocCells(second, s->colormap, count, &base, planes);
    if (!cells && pseudo) {
        static const int depths8[2] = {3, 4}, depths16[2] = {4, 8};
        const int* depths = count == 8 ? depths8 : depths16;
        XVisualInfo vi;
        int found = 0;
        for (int k = 0; k < 2 && !found; k++) {
            found = XMatchVisualInfo(d->dpy, screen, depths[k], PseudoColor, &vi);
        }
        if (!found) {
            warn("Unable to find a PseudoColor visual.");
        } else {
            s->colormap = XCreateColormap(second, RootWindow(second, screen), vi.visual, AllocNone);
            XSync(second, False);
            s->visual = vi.visual;
            s->depth = vi.depth;
            cells = allocCells(second, s->colormap, count, &base, planes);
        }
    }
    if (!cells && s->colormap != defaultMap) {
        XFreeColormap(second, s->colormap);
        s->colormap = defaultMap;
        // Windows on the default colour map take the root visual.
        s->visual = DefaultVisual(d->dpy, screen);
        s->depth = DefaultDepth(d->dpy, screen);
    }

    XColor colors[16];
    for (int i = 0; i < count; i++) paletteColor(d, i, count, &colors[i]);
    if (cells) {
        unsigned long mask = 0;
        int nplanes = count == 8 ? 3 : 4;
        for (int p = 0; p < nplanes; p++) mask |= planes[p];
        for (int i = 0; i < count; i++) {
            unsigned long pixel = base;
            for (int p = 0; p < nplanes; p++) {
                if (i & (1 << p)) pixel |= planes[p];
            }
            colors[i].pixel = pixel;
            s->pixels[i] = pixel;
        }
        if (count == 8) spreadEight(s);
        XStoreColors(second, s->colormap, colors, count);
        s->planeMask = mask;
        s->source = vgDColorSourceCells;
        vgDColorMapText m;
        m.colormap = s->colormap;
        m.planeMask = mask;
        for (int i = 0; i < 16; i++) m.pixels[i] = s->pixels[i];
        char text[VGD_COLOR_MAP_MAX];
        int length = 0;
        vgDX_FormatColorMap(&m, text, sizeof text, &length);
        XChangeProperty(d->dpy, DefaultRootWindow(d->dpy), XInternAtom(d->dpy, mapProperty, False),
                        XA_STRING, 8, PropModeReplace, reinterpret_cast<unsigned char*>(text),
                        length);
        XSync(second, False);
    } else {
        for (int i = 0; i < count; i++) {
            if (!XAllocColor(d->dpy, s->colormap, &colors[i])) {
                char text[64];
                snprintf(text, sizeof text, "Unable to allocate color %d.", i);
                XCloseDisplay(second);
                fatalStatus1(text);
            }
            s->pixels[i] = colors[i].pixel;
        }
        if (count == 8) spreadEight(s);
        s->planeMask = ~0UL;
        s->source = vgDColorSourceReadOnly;
    }
    XSetCloseDownMode(second, RetainPermanent);
    XCloseDisplay(second);
}

// Allocates one colour read-only on the main connection.
static int allocReadOnly(vgDDisplay* d, double r, double g, double b, unsigned long* pixel) {
    XColor c;
    c.red = static_cast<unsigned short>(r * 65535.0 + 0.5);
    c.green = static_cast<unsigned short>(g * 65535.0 + 0.5);
    c.blue = static_cast<unsigned short>(b * 65535.0 + 0.5);
    c.flags = DoRed | DoGreen | DoBlue;
    if (!XAllocColor(d->dpy, d->colors.colormap, &c)) return 0;
    *pixel = c.pixel;
    return 1;
}

/*
 * decorationShades --
 *     Indices 17, 18, 19 and 16 from the base colour through HSV.
 */
static void decorationShades(vgDDisplay* d) {
    vgDColors* s = &d->colors;
    const char* name = prefText(d, "base_color");
    if (*name == '\0') {
        name = XGetDefault(d->dpy, "OpenWindows", "WindowColor");
        if (name == nullptr || *name == '\0') name = "Grey80";
    }
    XColor c;
    if (!XParseColor(d->dpy, s->colormap, name, &c)) {
        char message[512];
        snprintf(message, sizeof message,
                 "Color \"%.400s\" is not in the color database, using Grey80.", name);
        warn(message);
        c.red = c.green = c.blue = 52428;
    }
    double h, sat, v;
    vgColorRgbToHsv(c.red / 65535.0, c.green / 65535.0, c.blue / 65535.0, &h, &sat, &v);
    double light = 1.2 * v, lightSat = sat;
    if (light > 1.0) {
        light = 1.0;
        lightSat = 0.5 * sat;
    } else if (light < 0.4) {
        light = 0.4;
    }
    struct {
        int index;
        double s, v;
    } shades[4] = {{17, sat, v}, {18, sat, 0.9 * v}, {19, sat, 0.5 * v}, {16, lightSat, light}};
    for (auto& shade : shades) {
        double r, g, b;
        vgColorHsvToRgb(h, shade.s, shade.v, &r, &g, &b);
        if (!allocReadOnly(d, r, g, b, &s->pixels[shade.index])) {
            warn("Failed to allocate color for widget decoration, using color 15.");
            s->pixels[shade.index] = s->pixels[15];
        }
    }
}

/*
 * backgroundAndForeground --
 *     Indices 20 and 21: preference, else resource of "brastile", else
 *     White and Black; a failure takes the screen's white or black.
 */
static void backgroundAndForeground(vgDDisplay* d) {
    struct {
        const char* pref;
        const char* fallback;
        int index;
    } entries[2] = {{"background", "White", 20}, {"foreground", "Black", 21}};
    int screen = DefaultScreen(d->dpy);
    for (auto& e : entries) {
        const char* name = nullptr;
        if (qxPrefChanged(d->prefs, e.pref)) name = prefText(d, e.pref);
        if (name == nullptr) name = XGetDefault(d->dpy, "brastile", e.pref);
        if (name == nullptr) name = e.fallback;
        XColor c;
        if (XParseColor(d->dpy, d->colors.colormap, name, &c) &&
            XAllocColor(d->dpy, d->colors.colormap, &c)) {
            d->colors.pixels[e.index] = c.pixel;
        } else {
            char message[512];
            snprintf(message, sizeof message, "Cannot allocate color \"%.400s\", using %s.", name,
                     e.fallback);
            warn(message);
            d->colors.pixels[e.index] =
                e.index == 20 ? WhitePixel(d->dpy, screen) : BlackPixel(d->dpy, screen);
        }
    }
}

/*
 * vgDX_InitColors --
 *     Fills the colour state of the display: visual, colour map, pixel
 *     table, plane mask, colour count and raster-operation table.
 */
void vgDX_InitColors(vgDDisplay* d,   // display being set up
                     int pseudo)      // force a PseudoColor visual
{
    vgDColors* s = &d->colors;
    int screen = DefaultScreen(d->dpy);
    s->visual = DefaultVisual(d->dpy, screen);
    s->depth = DefaultDepth(d->dpy, screen);
    s->colormap = DefaultColormap(d->dpy, screen);

    if (s->depth >= 4 && getenv("XMONO") == nullptr) {
        int count = s->depth == 4 ? 8 : 16;
        if (getenv("X4PLANE") != nullptr) count = 8;
        vgDColorMapText m;
        if (readSharedMap(d, &m)) {
            s->colormap = m.colormap;
            s->planeMask = m.planeMask;
            for (int i = 0; i < 16; i++) s->pixels[i] = m.pixels[i];
            s->source = vgDColorSourceShared;
        } else {
            allocPalette(d, count, pseudo);
        }
        memcpy(s->rasterOps, ropColor, sizeof ropColor);
        s->count = count;
        decorationShades(d);
        s->count += 4;
        backgroundAndForeground(d);
        s->count += 2;
    } else {
        unsigned long black = BlackPixel(d->dpy, screen), white = WhitePixel(d->dpy, screen);
        s->pixels[0] = black;
        for (int i = 1; i < 16; i++) s->pixels[i] = white;
        backgroundAndForeground(d);
        s->pixels[16] = s->pixels[21];
        s->pixels[17] = s->pixels[20];
        s->pixels[18] = s->pixels[21];
        s->pixels[19] = s->pixels[21];
        memcpy(s->rasterOps, black != 0 ? ropMonoBlack1 : ropMonoBlack0, sizeof ropColor);
        s->count = 2;
        s->planeMask = ~0UL;
        s->source = vgDColorSourceMono;
    }

    // What the rest of the device layer reads.
    s->windowBg = s->pixels[20];
    s->bg = s->pixels[20];
    s->fg = s->pixels[21];
    s->red = s->pixels[4];
    s->white = s->pixels[15];
}

// The colour count; the pixel of an index (outside 0..21: the foreground).
int vgDNumColors(const vgDColors* colors) {
    return colors->count;
}

unsigned long vgD_Pixel(const vgDDisplay* d, int index) {
    if (index < 0 || index >= VGD_COLOR_COUNT) index = vgColorForeground;
    return d->colors.pixels[index];
}
