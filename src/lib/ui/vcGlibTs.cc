// vcGlibTs.cc -- registration of the graphics layer's typespecs with the
// interpreter, globally and in a fixed order.

#include "vcGlibTs.h"

#include "vgDFont.h"
#include "vgStk.h"
#include "vscmType.h"

/*
 * vcGlibTsInit --
 *     Registers the graphics typespecs in no package, in this order:
 *         vgLinePatternVT, vgLineJoinVT, vgLineCapVT, vgFillVT, vgColorVT,
 *         vgAllColorVT, vgCursorVT, vgFontVT, vgStkVT, vgRasteropVT,
 *         vgArrowVT.
 *     Each comes with the graphics module that defines it, which adds its
 *     registration here at its place in the order; the alignment typespec
 *     vgAlignVT is registered with the rectangles' package instead.
 */
void vcGlibTsInit() {
    // Not yet defined by the graphics layer: vgLinePatternVT, vgLineJoinVT,
    // vgLineCapVT, vgFillVT, vgColorVT, vgAllColorVT, vgCursorVT.
    vscmRegisterType(vgFontVT, nullptr);
    vscmRegisterType(vgStkVT, nullptr);
    // Not yet defined: vgRasteropVT, vgArrowVT.
}
