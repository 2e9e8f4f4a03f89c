// fuzz_vgColorMap.cc -- libFuzzer target for the scan of the shared colour
// map property "QX_COLOR_MAP", text any client of the server can write.
//
// Every input scans without overrun; a text of 18 items is written back in
// the property's form and must scan again to the same values.

#include "vgColor.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vgDColorMapText m;
    memset(&m, 0, sizeof m);
    int items = vgDX_ScanColorMap(reinterpret_cast<const char*>(data), size, &m);
    if (items < 0 || items > 18) abort();
    if (items == 18) {
        char text[VGD_COLOR_MAP_MAX];
        int length = 0;
        vgDX_FormatColorMap(&m, text, sizeof text, &length);
        if (length <= 0 || static_cast<size_t>(length) > sizeof text || text[length - 1] != '\0') abort();
        vgDColorMapText again;
        if (vgDX_ScanColorMap(text, static_cast<size_t>(length), &again) != 18) abort();
        if (again.colormap != m.colormap || again.planeMask != m.planeMask) abort();
        for (int i = 0; i < 16; i++) {
            if (static_cast<long>(again.pixels[i]) != static_cast<long>(m.pixels[i])) abort();
        }
    }
    return 0;
}
