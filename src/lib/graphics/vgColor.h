// vgColor.h -- colours of the device display: the palette of 16 colours
// (8 on four-plane screens), four decoration shades of a base colour,
// background and foreground, and the raster-operation table that drawing
// contexts use.  Drawing names colours by index, never by pixel value:
//
//     0..15  the palette ("color0".."color15")
//     16     decoration light shade        17  decoration base colour
//     18     shade at 0.9 brightness       19  shade at 0.5 brightness
//     20     background                    21  foreground
//
// On PseudoColor screens the first tool of the suite allocates writable
// cells for the palette and publishes them on the root window in the
// property "QX_COLOR_MAP"; every later tool on the same server draws with
// those cells.  Monochrome screens (or "XMONO" in the environment) get
// black and white only.

#pragma once

#include "vgDDisplay.h"

#include <cstddef>

// How the palette was got (vgDColors::source).
enum {
    vgDColorSourceShared,     // the cells named by "QX_COLOR_MAP"
    vgDColorSourceCells,      // writable cells allocated here (property written)
    vgDColorSourceReadOnly,   // read-only colours
    vgDColorSourceMono        // black and white
};

// The values of vgAllColorVT (vgColorVT: the first 16).
enum {
    vgColorBlack, vgColorBlue, vgColorGreen, vgColorCyan, vgColorRed, vgColorMagenta,
    vgColorBrown, vgColorLightGrey, vgColorDarkGrey, vgColorLightBlue, vgColorLightGreen,
    vgColorLightCyan, vgColorLightRed, vgColorLightMagenta, vgColorYellow, vgColorWhite,
    vgColorHighlight, vgColorBase, vgColorIndented, vgColorShadowed, vgColorBackground,
    vgColorForeground
};

extern qxTypespec vgColorTS, vgAllColorTS;
#define vgColorVT (&vgColorTS)
#define vgAllColorVT (&vgAllColorTS)

// Registers "base_color", "foreground", "background" and "color0".."color15"
// in the group "x", then lets the command line and the ini file fill them.
void vgDX_InitColorPrefs(vgDDisplay* d, int* argc, char** argv);

// Fills the display's colour state; pseudo: the preference "pseudo".
// Ends the process (status 3) when the second connection cannot be opened
// and (status 1) when a read-only palette colour cannot be allocated.
void vgDX_InitColors(vgDDisplay* d, int pseudo);

// The colour count of a colour state.
int vgDNumColors(const vgDColors* colors);

// The pixel of a colour index; an index outside 0..21 gives the foreground.
unsigned long vgD_Pixel(const vgDDisplay* d, int index);

// RGB (0..1) to hue (degrees, -1 when undefined), saturation, value (0..1).
void vgColorRgbToHsv(double red, double green, double blue, double* hue, double* saturation,
                     double* value);
void vgColorHsvToRgb(double hue, double saturation, double value, double* red, double* green,
                     double* blue);

// The shared colour-map property: the colour map, the plane mask and the
// 16 palette pixels.
typedef struct vgDColorMapText {
    unsigned long colormap;
    unsigned long planeMask;
    unsigned long pixels[16];
} vgDColorMapText;

// The longest property text that is scanned (bytes, with its zero).
#define VGD_COLOR_MAP_MAX 2048

// Scans the bytes of the property (n of them, not necessarily terminated):
// a terminated copy of at most VGD_COLOR_MAP_MAX bytes is read in the form
// "%lx %lx %ld ... %ld".  Results: the number of items read (18 when the
// property is usable); the items read are stored.
int vgDX_ScanColorMap(const char* bytes, size_t n, vgDColorMapText* out);

// The text of the property for a colour state, with its terminating zero
// counted in *length.
void vgDX_FormatColorMap(const vgDColorMapText* m, char* buffer, size_t size, int* length);
