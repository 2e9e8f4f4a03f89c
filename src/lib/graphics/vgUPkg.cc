// vgUPkg.cc -- the script package "vgU": 54 functions over viewports, the
// variable "Region" (the function of "Area") and the enumeration
// vgUAspectVT with its two values.

#include "vgUPkg.h"

#include "vgColor.h"
#include "vgDFont.h"
#include "vgRect.h"
#include "vgUDraw.h"
#include "vgUText.h"
#include "vgUViewport.h"
#include "vgXform.h"
#include "vgXformPkg.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmPrim.h"
#include "vscmType.h"

// Each script argument arrives as one qxWord in the array a, in the order of the types in its
// table row, and these helpers reinterpret a word as the type that row declares for that position.
static vgUViewport* vpOf(qxWord word) { return reinterpret_cast<vgUViewport*>(word); }
static vgRect* rectOf(qxWord word) { return reinterpret_cast<vgRect*>(word); }
// Only the low 32 bits of the word are kept, so a script integer outside the int32_t range is
// narrowed, not rejected.
static int32_t intOf(qxWord word) { return int32_t(word); }
static const char* textOf(qxWord word) { return reinterpret_cast<const char*>(word); }

// Functions whose row declares qxVoidVT still set the return word, to 0, so no earlier result is
// left in qxTypeReturnDataV.
static void none() { qxTypeReturnDataV = 0; }
static void result(int32_t value) { qxTypeReturnDataV = qxWord(value); }
// vgURegion and vgUUser return pointers into the viewport itself; returning a vgRectCopy instead
// means a script that changes the rectangle it got does not move the viewport's region or user
// rectangle.
static void newRect(const vgRect* r) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vgRectCopy(r));
}

// The new viewport starts with a reference count of 1, held by the script value this word becomes;
// a[3] is the vgUAspectVT value chosen by the caller.
static void fnCreateViewport(qxWord* a) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vgUCreateViewport(
        reinterpret_cast<vgDWindow*>(a[0]), rectOf(a[1]), rectOf(a[2]), intOf(a[3])));
}
// The script's value keeps its own reference until it is collected: the
// destroy takes its reference from a copy, and a second destroy does nothing.
static void fnDestroyViewport(qxWord* a) {
    vgUViewport* v = vpOf(a[0]);
    // Worked count: a fresh viewport has refCount 1, the copy raises it to 2, and the drop inside
    // vgUDestroyViewport brings it back to 1, so the memory stays until viewportFree runs for the
    // script value.
    if (!(v->flags & vgUDestroyed)) vgUDestroyViewport(vgUCopyViewport(v));
    none();
}
static void fnReframeViewport(qxWord* a) {
    // The row types these two as vscmVT, so any value may be passed; vgUReframeViewport keeps the
    // current rectangle for whichever of them reaches it as a null pointer.
    auto region = vscmOptArg(reinterpret_cast<vscmSexp>(a[1]), vgRectVT);
    auto user = vscmOptArg(reinterpret_cast<vscmSexp>(a[2]), vgRectVT);
    vgUReframeViewport(vpOf(a[0]), rectOf(region), rectOf(user));
    none();
}
static void fnArea(qxWord* a) { newRect(vgURegion(vpOf(a[0]))); }
static void fnUser(qxWord* a) { newRect(vgUUser(vpOf(a[0]))); }
static void fnLine(qxWord* a) {
    vgULine(vpOf(a[0]), intOf(a[1]), intOf(a[2]), intOf(a[3]), intOf(a[4]));
    none();
}
static void fnArrow(qxWord* a) {
    vgUArrow(vpOf(a[0]), intOf(a[1]), intOf(a[2]), intOf(a[3]), intOf(a[4]), intOf(a[5]));
    none();
}
// The Set and Get functions pass on the integer the viewport call returns; for ArrowSetPoint and
// ArrowGetPoint the table types that integer as vgArrowVT.
static void fnArrowSetWidth(qxWord* a) { result(vgUArrowSetWidth(vpOf(a[0]), intOf(a[1]))); }
static void fnArrowGetWidth(qxWord* a) { result(vgUArrowGetWidth(vpOf(a[0]))); }
static void fnArrowSetLength(qxWord* a) { result(vgUArrowSetLength(vpOf(a[0]), intOf(a[1]))); }
static void fnArrowGetLength(qxWord* a) { result(vgUArrowGetLength(vpOf(a[0]))); }
static void fnArrowSetPoint(qxWord* a) { result(vgUArrowSetPoint(vpOf(a[0]), intOf(a[1]))); }
static void fnArrowGetPoint(qxWord* a) { result(vgUArrowGetPoint(vpOf(a[0]))); }
static void fnCircle(qxWord* a) {
    vgUCircle(vpOf(a[0]), intOf(a[1]), intOf(a[2]), intOf(a[3]));
    none();
}
static void fnEllipse(qxWord* a) {
    vgUEllipse(vpOf(a[0]), intOf(a[1]), intOf(a[2]), intOf(a[3]), intOf(a[4]));
    none();
}
// The comma operator runs the drawing call first and then none(), so a one-line wrapper still sets
// the empty result.
static void fnPoint(qxWord* a) { vgUPoint(vpOf(a[0]), intOf(a[1]), intOf(a[2])), none(); }
static void fnBox(qxWord* a) { vgUBox(vpOf(a[0]), rectOf(a[1])), none(); }
static void fnInvertRect(qxWord* a) { vgUInvertRect(vpOf(a[0]), rectOf(a[1])), none(); }
static void fnScrollRect(qxWord* a) {
    vgUScrollRect(vpOf(a[0]), rectOf(a[1]), intOf(a[2]), intOf(a[3]));
    none();
}
static void fnEraseRect(qxWord* a) { vgUEraseRect(vpOf(a[0]), rectOf(a[1])), none(); }
// vgUClip writes the clip in force before the call into old, and it does so even when the new
// rectangle misses the user rectangle and nothing changes, so the script always gets back the
// previous clip as a new rectangle.
static void fnClip(qxWord* a) {
    vgRect* old = vgRectAlloc();
    vgUClip(vpOf(a[0]), rectOf(a[1]), old);
    qxTypeReturnDataV = reinterpret_cast<qxWord>(old);
}
static void fnSetVisible(qxWord* a) { vgUSetVisible(vpOf(a[0]), rectOf(a[1])), none(); }
static void fnSetInvisible(qxWord* a) { vgUSetInvisible(vpOf(a[0])), none(); }
static void fnXformBox(qxWord* a) { vgUXformBox(vpOf(a[0]), rectOf(a[1])), none(); }

// Both variables are read first, converted once, and stored back in order.
template <void (*convert)(vgUViewport*, int32_t*, int32_t*)>
static void fnVariables(qxWord* a) {
    // a[1] and a[2] are script variables (vscmVT in the table); the table instantiates this
    // template once with vgUPixelToUser and once with vgUUserToPixel, and both of those clamp each
    // value to 16 bits before converting it.
    int32_t x = vgXform_ReadVariable(a[1]), y = vgXform_ReadVariable(a[2]);
    convert(vpOf(a[0]), &x, &y);
    vgXform_WriteVariable(a[1], x);
    vgXform_WriteVariable(a[2], y);
    none();
}
static void fnPixelToUserRect(qxWord* a) { vgUPixelToUserRect(vpOf(a[0]), rectOf(a[1])), none(); }
static void fnUserToPixelRect(qxWord* a) { vgUUserToPixelRect(vpOf(a[0]), rectOf(a[1])), none(); }
// The script passes a library font number (vgStkVT), which vgStkLib turns into the stroke font
// record the viewport keeps.
static void fnStkFont(qxWord* a) { vgUStkFont(vpOf(a[0]), vgStkLib(intOf(a[1]))), none(); }
static void fnStkDrawMbb(qxWord* a) {
    vgUStkDrawMbb(vpOf(a[0]), textOf(a[1]), intOf(a[2]), intOf(a[3]), intOf(a[4]));
    none();
}
static void fnStkMbb(qxWord* a) {
    vgRect* r = vgRectAlloc();
    // vgUStkMbb returns without touching out when the viewport is invisible, so zeroing first
    // makes the script receive 0,0,0,0 in that case rather than unset fields.
    vgSetRect(r, 0, 0, 0, 0);
    vgUStkMbb(vpOf(a[0]), textOf(a[1]), intOf(a[2]), intOf(a[3]), intOf(a[4]), r);
    qxTypeReturnDataV = reinterpret_cast<qxWord>(r);
}
static void fnStkDraw(qxWord* a) {
    vgUStkDraw(vpOf(a[0]), textOf(a[1]), intOf(a[2]), intOf(a[3]), intOf(a[4]));
    none();
}
static void fnStkSize(qxWord* a) { vgUStkSize(vpOf(a[0]), intOf(a[1]), intOf(a[2])), none(); }
static void fnStkAngle(qxWord* a) { vgUStkAngle(vpOf(a[0]), intOf(a[1])), none(); }
static void fnPushXform(qxWord* a) {
    vgUPushXform(vpOf(a[0]), reinterpret_cast<const vgXform*>(a[1]));
    none();
}
static void fnPopXform(qxWord* a) { vgUPopXform(vpOf(a[0])), none(); }
static void fnXform(qxWord* a) {
    // vgUXform does no destroyed check and returns the top of the transform stack, null when the
    // stack is empty; the script then gets 0.
    vgXform* top = vgUXform(vpOf(a[0]));
    if (top == nullptr) {
        qxTypeReturnDataV = 0;
        return;
    }
    qxWord copy = reinterpret_cast<qxWord>(vgXformCopy(top));
    // The row declares the generic vscmVT as its result, so the vgXformCopy result is wrapped with
    // vscmTypespecCons under vgXformVT to carry its type inside the script value.
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vscmTypespecCons(vgXformVT, &copy));
}
// While the viewport is plotting, vgUFont also maps the X font to a stroke font and size for the
// metafile before selecting it.
static void fnFont(qxWord* a) { result(vgUFont(vpOf(a[0]), intOf(a[1]))); }
static void fnDrawText(qxWord* a) {
    vgUDrawText(vpOf(a[0]), textOf(a[1]), intOf(a[2]), intOf(a[3]), intOf(a[4]));
    none();
}
static void fnFontInfo(qxWord* a) {
    int32_t m[4];
    // The four variables a[2] to a[5] are read before the call and written back after it, so each
    // receives the width, height, ascent or descent that vgUFontInfo stores, in user units.
    for (int i = 0; i < 4; i++) m[i] = vgXform_ReadVariable(a[2 + i]);
    vgUFontInfo(vpOf(a[0]), intOf(a[1]), &m[0], &m[1], &m[2], &m[3]);
    for (int i = 0; i < 4; i++) vgXform_WriteVariable(a[2 + i], m[i]);
    none();
}
static void fnTextMbb(qxWord* a) {
    vgRect* r = vgRectAlloc();
    // TextMbb returns a new rectangle, while TextExtents below writes into the rectangle the
    // script passes as a[5]; both measure in the same way.
    vgUTextExtents(vpOf(a[0]), textOf(a[1]), intOf(a[2]), intOf(a[3]), intOf(a[4]), r);
    qxTypeReturnDataV = reinterpret_cast<qxWord>(r);
}
static void fnTextExtents(qxWord* a) {
    vgUTextExtents(vpOf(a[0]), textOf(a[1]), intOf(a[2]), intOf(a[3]), intOf(a[4]),
                   rectOf(a[5]));
    none();
}
static void fnDrawGrid(qxWord* a) {
    vgUDrawGrid(vpOf(a[0]), intOf(a[1]), intOf(a[2]), intOf(a[3]), intOf(a[4]), intOf(a[5]),
                intOf(a[6]));
    none();
}
static void fnMoveCursor(qxWord* a) { vgUMoveCursor(vpOf(a[0]), intOf(a[1]), intOf(a[2])), none(); }
static void fnMoveCursorDelta(qxWord* a) {
    vgUMoveCursorDelta(vpOf(a[0]), intOf(a[1]), intOf(a[2]));
    none();
}
static void fnQueryCursor(qxWord* a) {
    int32_t x = vgXform_ReadVariable(a[1]), y = vgXform_ReadVariable(a[2]);
    // The variables are read first because vgUQueryCursor returns 0 without writing x or y when
    // the pointer cannot be queried; the write-back then stores their old values again, and the
    // boolean result tells the script which case happened.
    int in = vgUQueryCursor(vpOf(a[0]), &x, &y);
    vgXform_WriteVariable(a[1], x);
    vgXform_WriteVariable(a[2], y);
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vscmBool(in));
}
static void fnMagnification(qxWord* a) {
    // The two doubles become script floats with vscmFlocons and are stored straight into the
    // variables passed as a[1] and a[2].
    double x = 0, y = 0;
    vgUMagnification(vpOf(a[0]), &x, &y);
    vscmSetValue(reinterpret_cast<vscmSexp>(a[1]), vscmFlocons(x));
    vscmSetValue(reinterpret_cast<vscmSexp>(a[2]), vscmFlocons(y));
    none();
}
static void fnColor(qxWord* a) { result(vgUColor(vpOf(a[0]), intOf(a[1]))); }
static void fnRasterop(qxWord* a) { result(vgURasterop(vpOf(a[0]), intOf(a[1]))); }
static void fnFillstyle(qxWord* a) { result(vgUFillstyle(vpOf(a[0]), intOf(a[1]))); }
static void fnLinePattern(qxWord* a) { result(vgULinePattern(vpOf(a[0]), intOf(a[1]))); }
static void fnLineCap(qxWord* a) { result(vgULineCap(vpOf(a[0]), intOf(a[1]))); }
static void fnLineJoin(qxWord* a) { result(vgULineJoin(vpOf(a[0]), intOf(a[1]))); }
// The thickness argument is typed qxUnsignedIntVT, while the result the call returns is typed as a
// plain integer.
static void fnLineThickness(qxWord* a) { result(vgULineThickness(vpOf(a[0]), intOf(a[1]))); }

// These short names only shorten the table rows and are undefined right after it, so they do not
// leak into later code in this unit.
#define VP vgUViewportT
#define RV vgRectVT
#define I qxIntVT
#define S qxStringVT
// Each row gives the C function, the name the script sees, the result type, the argument count and
// the argument types; the count must match the types listed and the indices the function reads
// from a.
static const vscmCallbackRec vgUCallbacks[] = {
    {fnCreateViewport, "CreateViewport", VP, 4, {vgDWindowVT, RV, RV, vgUAspectVT}},
    {fnDestroyViewport, "DestroyViewport", qxVoidVT, 1, {VP}},
    {fnReframeViewport, "ReframeViewport", qxVoidVT, 3, {VP, vscmVT, vscmVT}},
    {fnArea, "Area", RV, 1, {VP}},
    {fnUser, "User", RV, 1, {VP}},
    {fnLine, "Line", qxVoidVT, 5, {VP, I, I, I, I}},
    {fnArrow, "Arrow", qxVoidVT, 6, {VP, I, I, I, I, vgArrowVT}},
    {fnArrowSetWidth, "ArrowSetWidth", I, 2, {VP, I}},
    {fnArrowGetWidth, "ArrowGetWidth", I, 1, {VP}},
    {fnArrowSetLength, "ArrowSetLength", I, 2, {VP, I}},
    {fnArrowGetLength, "ArrowGetLength", I, 1, {VP}},
    {fnArrowSetPoint, "ArrowSetPoint", vgArrowVT, 2, {VP, vgArrowVT}},
    {fnArrowGetPoint, "ArrowGetPoint", vgArrowVT, 1, {VP}},
    {fnCircle, "Circle", qxVoidVT, 4, {VP, I, I, I}},
    {fnEllipse, "Ellipse", qxVoidVT, 5, {VP, I, I, I, I}},
    {fnPoint, "Point", qxVoidVT, 3, {VP, I, I}},
    {fnBox, "Box", qxVoidVT, 2, {VP, RV}},
    {fnInvertRect, "InvertRect", qxVoidVT, 2, {VP, RV}},
    {fnScrollRect, "ScrollRect", qxVoidVT, 4, {VP, RV, I, I}},
    {fnEraseRect, "EraseRect", qxVoidVT, 2, {VP, RV}},
    {fnClip, "Clip", RV, 2, {VP, RV}},
    {fnSetVisible, "SetVisible", qxVoidVT, 2, {VP, RV}},
    {fnSetInvisible, "SetInvisible", qxVoidVT, 1, {VP}},
    {fnXformBox, "XformBox", qxVoidVT, 2, {VP, RV}},
    {fnVariables<vgUPixelToUser>, "PixelToUser", qxVoidVT, 3, {VP, vscmVT, vscmVT}},
    {fnVariables<vgUUserToPixel>, "UserToPixel", qxVoidVT, 3, {VP, vscmVT, vscmVT}},
    {fnPixelToUserRect, "PixelToUserRect", qxVoidVT, 2, {VP, RV}},
    {fnUserToPixelRect, "UserToPixelRect", qxVoidVT, 2, {VP, RV}},
    {fnStkFont, "StkFont", qxVoidVT, 2, {VP, vgStkVT}},
    {fnStkDrawMbb, "StkDrawMbb", qxVoidVT, 5, {VP, S, vgAlignVT, I, I}},
    {fnStkMbb, "StkMbb", RV, 5, {VP, S, vgAlignVT, I, I}},
    {fnStkDraw, "StkDraw", qxVoidVT, 5, {VP, S, vgAlignVT, I, I}},
    {fnStkSize, "StkSize", qxVoidVT, 3, {VP, I, I}},
    {fnStkAngle, "StkAngle", qxVoidVT, 2, {VP, I}},
    {fnPushXform, "PushXform", qxVoidVT, 2, {VP, vgXformVT}},
    {fnPopXform, "PopXform", qxVoidVT, 1, {VP}},
    {fnXform, "Xform", vscmVT, 1, {VP}},
    {fnFont, "Font", vgFontVT, 2, {VP, vgFontVT}},
    {fnDrawText, "DrawText", qxVoidVT, 5, {VP, S, vgAlignVT, I, I}},
    {fnFontInfo, "FontInfo", qxVoidVT, 6, {VP, vgFontVT, vscmVT, vscmVT, vscmVT, vscmVT}},
    {fnTextMbb, "TextMbb", RV, 5, {VP, S, vgAlignVT, I, I}},
    {fnTextExtents, "TextExtents", qxVoidVT, 6, {VP, S, vgAlignVT, I, I, RV}},
    {fnDrawGrid, "DrawGrid", qxVoidVT, 7, {VP, I, I, I, I, I, I}},
    {fnMoveCursor, "MoveCursor", qxVoidVT, 3, {VP, I, I}},
    {fnMoveCursorDelta, "MoveCursorDelta", qxVoidVT, 3, {VP, I, I}},
    {fnQueryCursor, "QueryCursor", vscmVT, 3, {VP, vscmVT, vscmVT}},
    {fnMagnification, "Magnification", qxVoidVT, 3, {VP, vscmVT, vscmVT}},
    {fnColor, "Color", vgAllColorVT, 2, {VP, vgAllColorVT}},
    {fnRasterop, "Rasterop", vgRasteropVT, 2, {VP, vgRasteropVT}},
    {fnFillstyle, "Fillstyle", vgFillVT, 2, {VP, vgFillVT}},
    {fnLinePattern, "LinePattern", vgLinePatternVT, 2, {VP, vgLinePatternVT}},
    {fnLineCap, "LineCap", vgLineCapVT, 2, {VP, vgLineCapVT}},
    {fnLineJoin, "LineJoin", vgLineJoinVT, 2, {VP, vgLineJoinVT}},
    {fnLineThickness, "LineThickness", I, 2, {VP, qxUnsignedIntVT}},
};
#undef VP
#undef RV
#undef I
#undef S

/*
 * vgURegisterCallbacks --
 *     Fills the package "vgU": the functions in table order, "Region" bound
 *     to the function of "Area", the enumeration vgUAspectVT and its values.
 */
void vgURegisterCallbacks(vscmSexp package) {
    // The table must hold exactly 54 rows, so adding or removing a function fails to compile until
    // this count is changed too.
    static_assert(sizeof vgUCallbacks / sizeof vgUCallbacks[0] == 54);
    vscmSexp area = nullptr;
    for (const vscmCallbackRec& row : vgUCallbacks) {
        vscmSexp cell = vscmRegisterCallback(package, &row);
        // The cell registered for fnArea is found by comparing function pointers; if no row held
        // fnArea, area would stay null and "Region" would be bound to a null word.
        if (row.fn == fnArea) area = cell;
    }
    qxWord areaWord = reinterpret_cast<qxWord>(area);
    // "Region" is a variable whose value is the very cell registered for "Area", so calling either
    // name runs fnArea.
    vscmRegisterVariable("Region", vscmVT, &areaWord, package);
    // The enumeration type is registered in the package before the two variables that carry its
    // values.
    vscmRegisterType(vgUAspectVT, package);
    // These two words are the enumeration's values for the names listed in aspectNames in
    // vgUViewport.cc.
    qxWord match = vgUMatchAspectRatio, one = vgUOneToOne;
    vscmRegisterVariable("MatchAspectRatio", vgUAspectVT, &match, package);
    vscmRegisterVariable("OneToOne", vgUAspectVT, &one, package);
}
