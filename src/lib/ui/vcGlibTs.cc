// vcGlibTs.cc -- registration of the graphics layer's typespecs with the
// interpreter, globally and in a fixed order.

#include "vcGlibTs.h"

#include "vgColor.h"
#include "vgDContext.h"
#include "vgDFont.h"
#include "vgStk.h"
#include "vgUDraw.h"
#include "vscmType.h"

#include <initializer_list>

/*
 * vcGlibTsInit --
 *     Registers the graphics typespecs in no package, in this order:
 *         vgLinePatternVT, vgLineJoinVT, vgLineCapVT, vgFillVT, vgColorVT,
 *         vgAllColorVT, vgCursorVT, vgFontVT, vgStkVT, vgRasteropVT,
 *         vgArrowVT.
 *     The alignment typespec vgAlignVT is registered with the rectangles'
 *     package instead.
 */
void vcGlibTsInit() {
    for (qxTypespec* ts : {vgLinePatternVT, vgLineJoinVT, vgLineCapVT, vgFillVT, vgColorVT,
                           vgAllColorVT, vgCursorVT, vgFontVT, vgStkVT, vgRasteropVT, vgArrowVT}) {
        vscmRegisterType(ts, nullptr);
    }
}
