// vcBorder.cc -- border decoration: the record and its preferences, sizes
// and insets around the child, square rings (cut corners, etched halves),
// the rounded outline, the default-button ring, highlighting, and the
// inverted child on a two-colour display.

#include "vcBorder.h"

#include "vcEvent.h"
#include "vcFac.h"
#include "vcMargin.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vgColor.h"
#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDDraw.h"
#include "vgSize.h"

#include "vscmPrim.h"

#include "qxEx.h"
#include "qxMem.h"

#include <algorithm>

static const qxTypePtrOps borderOps = VC_WIDGET_PRINT(vcBorder, region);
constinit qxTypespec vcBorderTS = {"vcBorderVT", &qxPointerNoAllocTB, &borderOps, 1};

static const char* const styleNames[] = {"ShadowOut", "ShadowIn", "EtchedOut", "EtchedIn"};
static const qxTypeEnumParams styleParams = {4, styleNames};
constinit qxTypespec vcBorderStyleTS = {"vcBorderStyleVT", &qxEnumTB, &styleParams, 1};

static const qxTypeIntParams spacingRange = {0L, 100L};
constinit qxTypespec vcPixelSpacingTS = {"vcPixelSpacingVT", &qxIntTB, &spacingRange, 1};

vcFacility* vcBorderFacV;

// Colours of the default-button ring.
enum { RING_LIGHT = 16, RING_DARK = 19 };

static int32_t sat32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// A pixel amount from a preference, kept within 0 .. 2^24 so that sums of
// a few of them stay far inside the int range.
static int32_t pixels(qxWord v) {
    long n = long(v);
    return n < 0 ? 0 : n > (1L << 24) ? int32_t(1L << 24) : int32_t(n);
}

static int has(const vcBorder* b, uint32_t bit) {
    return (b->packed & bit) != 0;
}

static void setBit(vcBorder* b, uint32_t bit, int on) {
    b->packed = on ? (b->packed | bit) : (b->packed & ~bit);
}

static int colour(const vcBorder* b, int shift) {
    return int((b->packed >> shift) & 31u);
}

static void setColour(vcBorder* b, int shift, qxWord v) {
    b->packed = (b->packed & ~(31u << shift)) | ((uint32_t(v) & 31u) << shift);
}

/*
 * ----------------------------------------------------------------------
 * Rendering
 * ----------------------------------------------------------------------
 */

static void line(vgDContext* c, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    vgDLine(c, sat32(x1), sat32(y1), sat32(x2), sat32(y2));
}

static void point(vgDContext* c, int64_t x, int64_t y) {
    vgDPoint(c, sat32(x), sat32(y));
}

// Points of the rounded outline as offsets: from x1 (0) or x2 (1), from
// y1 (0) or y2 (1).
struct Off {
    int8_t fromRight, dx, fromTop, dy;
};

static void points(vgDContext* c, const vgRect* r, std::initializer_list<Off> list) {
    for (const Off& o : list) {
        point(c, int64_t(o.fromRight ? r->x2 : r->x1) + o.dx,
              int64_t(o.fromTop ? r->y2 : r->y1) + o.dy);
    }
}

/*
 * renderRounded --
 *     The one-pixel outline with arcs of radius 6 and filled end caps;
 *     the inner default outline in colour 19 with flag 0x04.
 */
static void renderRounded(vgDContext* c, const vgRect* r, int fill, int light, int dark,
                          int flags) {
    int64_t x1 = r->x1, y1 = r->y1, x2 = r->x2, y2 = r->y2;
    vgDColor(c, light);
    points(c, r, {{0, 1, 1, -5}, {0, 1, 1, -4}, {0, 2, 1, -3}, {0, 3, 1, -2}, {0, 4, 1, -1},
                  {0, 5, 1, -1}});
    line(c, x1 + 6, y2, x2 - 6, y2);
    points(c, r, {{1, -5, 1, -1}, {1, -4, 1, -1}, {1, -3, 1, -2}});
    vgDColor(c, dark);
    points(c, r, {{1, -2, 1, -3}, {1, -1, 1, -4}, {1, -1, 1, -5}});
    line(c, x2, y2 - 6, x2, y1 + 6);
    points(c, r, {{1, -1, 0, 5}, {1, -1, 0, 4}, {1, -2, 0, 3}, {1, -3, 0, 2}, {1, -4, 0, 1},
                  {1, -5, 0, 1}});
    line(c, x2 - 6, y1, x1 + 6, y1);
    points(c, r, {{0, 5, 0, 1}, {0, 4, 0, 1}, {0, 3, 0, 2}});
    vgDColor(c, light);
    points(c, r, {{0, 2, 0, 3}, {0, 1, 0, 4}, {0, 1, 0, 5}});
    line(c, x1, y1 + 6, x1, y2 - 6);
    vgDColor(c, fill);
    line(c, x1 + 1, y1 + 6, x1 + 1, y2 - 6);
    line(c, x2 - 1, y1 + 6, x2 - 1, y2 - 6);
    line(c, x1 + 2, y1 + 4, x1 + 2, y2 - 4);
    line(c, x2 - 2, y1 + 4, x2 - 2, y2 - 4);
    line(c, x1 + 3, y1 + 3, x1 + 3, y2 - 3);
    line(c, x2 - 3, y1 + 3, x2 - 3, y2 - 3);
    for (int64_t x : {x1 + 4, x1 + 5, x2 - 4, x2 - 5}) line(c, x, y1 + 2, x, y2 - 2);
    if (!(flags & vcBorderRenderKeep)) {
        vgRect inside = {sat32(x1 + 6), sat32(y1 + 1), sat32(x2 - 6), sat32(y2 - 1)};
        vgDBufferFlush();
        vgDEraseRect(c, &inside);
    }
    if (flags & vcBorderRenderDefault) {
        vgDColor(c, RING_DARK);
        points(c, r, {{0, 3, 1, -6}, {0, 3, 1, -5}, {0, 4, 1, -4}, {0, 5, 1, -3}, {0, 6, 1, -3}});
        line(c, x1 + 7, y2 - 2, x2 - 7, y2 - 2);
        points(c, r, {{1, -6, 1, -3}, {1, -5, 1, -3}, {1, -4, 1, -4}, {1, -3, 1, -5},
                      {1, -3, 1, -6}});
        line(c, x2 - 2, y2 - 7, x2 - 2, y1 + 7);
        points(c, r, {{1, -3, 0, 6}, {1, -3, 0, 5}, {1, -4, 0, 4}, {1, -5, 0, 3}, {1, -6, 0, 3}});
        line(c, x2 - 7, y1 + 2, x1 + 7, y1 + 2);
        points(c, r, {{0, 6, 0, 3}, {0, 5, 0, 3}, {0, 4, 0, 4}, {0, 3, 0, 5}, {0, 3, 0, 6}});
        line(c, x1 + 2, y1 + 7, x1 + 2, y2 - 7);
    }
}

/*
 * vcBorderRender --
 *     Draws a frame on r: width rings of light (left and top) and dark
 *     (right and bottom) edges, inset one pixel each, or with flag 0x01
 *     the rounded outline; then the default-button ring and the erased
 *     interior as the flags say.
 * Side effects:
 *     Leaves the context's colour at the last one used.
 */
void vcBorderRender(vgDContext* c,       // the drawing context
                    const vgRect* rect,  // the frame's outer rectangle
                    int width,           // rings (square ends)
                    int fill,            // colour of the rounded ends' caps
                    int light,           // colour of the left and top edges
                    int dark,            // colour of the right and bottom edges
                    int flags)           // vcBorderRenderRounded ...
{
    if (c == nullptr || rect == nullptr) return;
    if (flags & vcBorderRenderPressed) std::swap(light, dark);
    if (flags & vcBorderRenderRounded) {
        renderRounded(c, rect, fill, light, dark, flags);
        return;
    }
    vgRect r = *rect;
    int etched = (flags & vcBorderRenderEtched) != 0;
    for (int i = 0; i < width && r.x1 <= r.x2 && r.y1 <= r.y2; i++) {
        int cut = (flags & vcBorderRenderCut) && i == 0;
        int swap = etched && 2 * i >= width;
        int k = etched && !cut ? 0 : 1;
        vgDColor(c, swap ? dark : light);
        line(c, r.x1, int64_t(r.y1) + cut, r.x1, int64_t(r.y2) - 1);
        line(c, int64_t(r.x1) + cut, r.y2, int64_t(r.x2) - cut, r.y2);
        vgDColor(c, swap ? light : dark);
        line(c, r.x2, int64_t(r.y2) - k, r.x2, int64_t(r.y1) + 1);
        line(c, int64_t(r.x2) - cut, r.y1, int64_t(r.x1) + k, r.y1);
        vgInsetRect(&r, 1, 1);
    }
    if (flags & vcBorderRenderDefault) {
        int64_t x1 = int64_t(r.x1) - 6, y1 = int64_t(r.y1) - 6;
        int64_t x2 = int64_t(r.x2) + 6, y2 = int64_t(r.y2) + 6;
        vgDColor(c, RING_LIGHT);
        line(c, x1, y1, x2, y1);
        line(c, x2, y1, x2, y2);
        vgDColor(c, RING_DARK);
        line(c, x1, y1, x1, y2);
        line(c, x1, y2, x2, y2);
    }
    if (!(flags & vcBorderRenderKeep) && r.x1 <= r.x2 && r.y1 <= r.y2) {
        vgDBufferFlush();
        vgDEraseRect(c, &r);
    }
}

/*
 * ----------------------------------------------------------------------
 * The record
 * ----------------------------------------------------------------------
 */

static qxWord pref(vcRegion* region, const char* name) {
    return vcRegionPrefGet(region, name, nullptr);
}

/*
 * borderCreate ("_Create") --
 *     The record around child from the region's preferences, in their
 *     order; a style other than ShadowOut also sets dont_indent, and a
 *     rounded default-button border has spaces of at least 2.
 * Side effects:
 *     The region's own preferences are cleared; the child is added.
 */
static vcBorder* borderCreate(vcRegion* child, vcRegion* region) {
    auto* b = static_cast<vcBorder*>(qxMemFlAlloc(sizeof(vcBorder), "Border"));
    *b = vcBorder{};
    setBit(b, vcBorderRounded, pref(region, "rounded") != 0);
    setBit(b, vcBorderCorners, pref(region, "corners") != 0);
    b->top = pixels(pref(region, "top_space"));
    b->bottom = pixels(pref(region, "bottom_space"));
    b->left = pixels(pref(region, "left_space"));
    b->right = pixels(pref(region, "right_space"));
    setBit(b, vcBorderInvisible, pref(region, "invisible") != 0);
    b->width = pixels(pref(region, "width"));
    setBit(b, vcBorderShowfocus, pref(region, "showfocus") != 0);
    setBit(b, vcBorderDontIndent, pref(region, "dont_indent") != 0);
    setBit(b, vcBorderDfltButtonBorder, pref(region, "dflt_button_border") != 0);
    setBit(b, vcBorderIsDfltButton, pref(region, "is_dflt_button") != 0);
    setColour(b, vcBorderHighlightShift, pref(region, "highlight"));
    setColour(b, vcBorderIndentedShift, pref(region, "indented"));
    setColour(b, vcBorderShadowedShift, pref(region, "shadowed"));
    setColour(b, vcBorderBaseShift, pref(region, "base"));
    long style = long(pref(region, "border_style"));
    b->style = style >= 0 && style < 4 ? int32_t(style) : vcBorderShadowOut;
    if (b->style != vcBorderShadowOut) setBit(b, vcBorderDontIndent, 1);
    qxExTry(qxExAll, [&] {
        vcRegionPrefClear(region);
        b->region = region;
        b->child = child;
        if (child != nullptr) vcRegionAddChild(region, child);
    }, [&] {
        qxMemFlFree(b, sizeof(vcBorder));
        qxExThrow(qxExTagV, qxExErrV);
    });
    if (has(b, vcBorderDfltButtonBorder) && has(b, vcBorderRounded)) {
        for (int32_t* space : {&b->left, &b->right, &b->bottom, &b->top}) {
            *space = std::max(*space, 2);
        }
    }
    return b;
}

static void storeIsDflt(void* r, qxWord v) {
    setBit(static_cast<vcBorder*>(r), vcBorderIsDfltButton, v != 0);
}
static const vcWidgetField resetFields[] = {{"is_dflt_button", storeIsDflt}};

// "_Reset": the default-button state again, when the region was given one.
static void borderReset(vcBorder* b, vcRegion* region) {
    vcWidgetReset(region, b, resetFields);
}

static void borderClose(vcBorder* b) {
    if (b == nullptr) return;
    vscmTypespecDestroy(b, vcBorderVT);
    qxMemFlFree(b, sizeof(vcBorder));
}

// The inset of the default-button ring: 0 without it, else 5 (rounded) or 8.
static int32_t ringInset(const vcBorder* b) {
    if (!has(b, vcBorderDfltButtonBorder)) return 0;
    return has(b, vcBorderRounded) ? 5 : 8;
}

/*
 * borderSize ("_Size") --
 *     The child's size plus the frame: 2 widths, the spaces and 2 ring
 *     insets, and 10 across for rounded ends.
 */
static void borderSize(vcBorder* b, vgSize* size, vcRegion*, vcBrastile*) {
    int64_t o = ringInset(b);
    int64_t h = 2 * int64_t(b->width) + b->left + b->right + 2 * o +
                (has(b, vcBorderRounded) ? 10 : 0);
    int64_t v = 2 * int64_t(b->width) + b->top + b->bottom + 2 * o;
    vcMargin_WrapSize(b->child, size, sat32(h), sat32(v));
}

/*
 * borderReframe ("_Reframe") --
 *     The child inside the frame: width and ring inset from each side,
 *     5 more across for rounded ends, and the spaces.
 */
static void borderReframe(vcBorder* b, vcEvent* event) {
    if (b->child == nullptr || vcRegionDestroyed(b->child)) return;
    const vgRect* e = vcEventRect(event);
    int64_t v = int64_t(b->width) + ringInset(b);
    int64_t h = v + (has(b, vcBorderRounded) ? 5 : 0);
    vgRect r = {sat32(e->x1 + h + b->left), sat32(e->y1 + v + b->bottom),
                sat32(e->x2 - h - b->right), sat32(e->y2 - v - b->top)};
    vcRegionReframe(b->child, &r);
}

static int twoColours(vgDContext* c) {
    vgDDisplay* d = vgDContextDisplay(c);
    return d != nullptr && vgDNumColors(&d->colors) == 2;
}

/*
 * borderRefresh ("_Refresh") --
 *     Erases the event rectangle, sets the child's colours for the state
 *     (inverted on a two-colour display), and draws the frame unless the
 *     border is invisible and not highlighted.
 */
static void borderRefresh(vcBorder* b, vcEvent* event) {
    vgDContext* c = vcRegionGC(b->region);
    if (c == nullptr) return;
    vgDEraseRect(c, vcEventRect(event));
    int lit = has(b, vcBorderHighlighted);
    int indent = !has(b, vcBorderDontIndent);
    int fill = lit && indent ? colour(b, vcBorderIndentedShift) : colour(b, vcBorderBaseShift);
    int light = colour(b, vcBorderHighlightShift), dark = colour(b, vcBorderShadowedShift);
    if (b->style == vcBorderShadowIn || b->style == vcBorderEtchedIn) std::swap(light, dark);
    if (!has(b, vcBorderShowfocus) && b->child != nullptr && !vcRegionDestroyed(b->child)) {
        int mono = twoColours(c);
        if (mono) vcRegionForeground(b->child, lit ? vgColorBackground : vgColorForeground, 1);
        if (indent) {
            int bg = mono ? (lit ? vgColorForeground : vgColorBackground) : fill;
            vcRegionBackground(b->child, bg, 1);
        }
    }
    if (has(b, vcBorderInvisible) && !lit) return;
    int32_t o = ringInset(b);
    vgRect r = *vcRegionArea(b->region);
    vgInsetRect(&r, o, o);
    int flags = (has(b, vcBorderRounded) ? vcBorderRenderRounded : 0) |
                (has(b, vcBorderShowfocus) ? vcBorderRenderKeep : 0) |
                (has(b, vcBorderIsDfltButton) ? vcBorderRenderDefault : 0) |
                (!has(b, vcBorderCorners) ? vcBorderRenderCut : 0) |
                (lit && indent ? vcBorderRenderPressed : 0) |
                (b->style >= vcBorderEtchedOut ? vcBorderRenderEtched : 0);
    vcBorderRender(c, &r, b->width, fill, light, dark, flags);
}

// Sets or clears the highlighted state and redraws at once when it changed.
static void setLit(vcBorder* b, int on) {
    if (has(b, vcBorderHighlighted) == on) return;
    setBit(b, vcBorderHighlighted, on);
    if (b->region != nullptr && !vcRegionDestroyed(b->region) &&
        vcRegionHasBeenReframed(b->region)) {
        vcRegionRefresh(b->region, vcRegionArea(b->region));
    }
}

static void borderHighlight(vcBorder* b) { setLit(b, 1); }
static void borderUnhighlight(vcBorder* b) { setLit(b, 0); }

static void borderEnter(vcBorder* b, vcEvent*) {
    if (has(b, vcBorderShowfocus)) setLit(b, 1);
}

static void borderLeave(vcBorder* b, vcEvent*) {
    if (has(b, vcBorderShowfocus)) setLit(b, 0);
}

/*
 * vcBorderCreate --
 *     A border region around child, made through "_Create".
 * Results:
 *     The region, reference count 0.
 */
vcRegion* vcBorderCreate(const char* name,   // the region's name
                         vcRegion* child)    // the region framed
{
    qxWord value = reinterpret_cast<qxWord>(child);
    return vcRegionCreate1(name, vcBorderFacV, vcRegionVT, &value, nullptr);
}

/*
 * ----------------------------------------------------------------------
 * Initialisation
 * ----------------------------------------------------------------------
 */

static const vscmCallbackRec borderCallbacks[] = {
    {vcScriptFn<borderHighlight>, "highlight", qxVoidVT, 1, {vcBorderVT}},
    {vcScriptFn<borderUnhighlight>, "unhighlight", qxVoidVT, 1, {vcBorderVT}},
    {vcScriptFn<borderClose>, "_Close", qxVoidVT, 1, {vcBorderVT}},
    {vcScriptFn<borderCreate>, "_Create", vcBorderVT, 2, {vcRegionVT, vcRegionVT}},
    {vcScriptFn<borderEnter>, "_Enter", qxVoidVT, 2, {vcBorderVT, vcEventVT}},
    {vcScriptFn<borderLeave>, "_Leave", qxVoidVT, 2, {vcBorderVT, vcEventVT}},
    {vcScriptFn<borderSize>, "_Size", qxVoidVT, 4, {vcBorderVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<borderReframe>, "_Reframe", qxVoidVT, 2, {vcBorderVT, vcEventVT}},
    {vcScriptFn<borderRefresh>, "_Refresh", qxVoidVT, 2, {vcBorderVT, vcEventVT}},
    {vcScriptFn<borderReset>, "_Reset", qxVoidVT, 2, {vcBorderVT, vcRegionVT}},
};

static const vcWidgetType borderTypes[] = {
    {vcBorderVT, 0}, {vcPixelSpacingVT, 1}, {vcBorderStyleVT, 1}};

/*
 * vcBorderInit --
 *     Makes the facility "vcBorder": callbacks, typespecs and the
 *     seventeen preferences, "rounded" and "width" by the look.
 */
void vcBorderInit() {
    int motif = vcBrastileV != nullptr && vcZbUI(vcBrastileV) == vcUiMotif;
    const qxPrefRow prefs[] = {
        {"rounded", qxTrueFalseVT, qxWord(motif ? 0 : 1), VCORE_HELP_2020},
        {"width", vcPixelSpacingVT, qxWord(motif ? 2 : 1), VCORE_HELP_2026},
        {"corners", qxTrueFalseVT, 1, VCORE_HELP_2021},
        {"top_space", vcPixelSpacingVT, 2, VCORE_HELP_2022},
        {"bottom_space", vcPixelSpacingVT, 2, VCORE_HELP_2023},
        {"left_space", vcPixelSpacingVT, 2, VCORE_HELP_2024},
        {"right_space", vcPixelSpacingVT, 2, VCORE_HELP_2025},
        {"invisible", qxTrueFalseVT, 0, VCORE_HELP_2027},
        {"showfocus", qxTrueFalseVT, 0, VCORE_HELP_2028},
        {"dont_indent", qxTrueFalseVT, 0, VCORE_HELP_2029},
        {"highlight", vgAllColorVT, 16, VCORE_HELP_2030},
        {"indented", vgAllColorVT, 18, VCORE_HELP_2031},
        {"shadowed", vgAllColorVT, 19, VCORE_HELP_2032},
        {"base", vgAllColorVT, 17, VCORE_HELP_2033},
        {"dflt_button_border", qxTrueFalseVT, 0, VCORE_HELP_2018},
        {"is_dflt_button", qxTrueFalseVT, 0, VCORE_HELP_2019},
        {"border_style", vcBorderStyleVT, vcBorderShadowOut, VCORE_HELP_2111},
    };
    const vcWidgetModule module = {"vcBorder", vcBorderVT, &vcBorderFacV, 0, nullptr, nullptr,
                                   borderCallbacks, borderTypes, prefs};
    vcWidgetInit(&module);
}
