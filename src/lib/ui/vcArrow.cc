// vcArrow.cc -- arrows: the glyph maps of both looks, their sizes, and
// arrow buttons.

#include "vcArrow.h"

#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vgDContext.h"
#include "vgDDraw.h"
#include "vgRect.h"
#include "vgSize.h"

#include "vscmPrim.h"

#include <cstring>

static const char* const orientNames[] = {"left", "right", "up", "down"};
static const qxTypeEnumParams orientParams = {4, orientNames};
constinit qxTypespec OrientTS = {"OrientVT", &qxEnumTB, &orientParams, 1};

vcFacility* vcArrowFacV;

// Colour indices of the glyphs.
enum { HIGHLIGHT = 16, BASE = 17, INDENTED = 18, SHADOWED = 19 };

/*
 * The glyphs, one map per orientation: row 0 is the top, column 0 the
 * left; "." is left alone.  F is the region's colour, H highlight, I
 * indented, S shadowed, b base.
 */
static const char* const shadedMaps[4][9] = {
    // left
    {".........",
     "......HF.",
     "....HHIF.",
     "..HHIIIF.",
     ".HIIIIIF.",
     "..FFIIIF.",
     "....FFIF.",
     "......FF.",
     "........."},
    // right
    {".........",
     ".FH......",
     ".FIHH....",
     ".FIIIHH..",
     ".FIIIIIH.",
     ".FIIIFF..",
     ".FIFF....",
     ".FF......",
     "........."},
    // up
    {".........",
     "....H....",
     "...FIH...",
     "...FIH...",
     "..FIIIH..",
     "..FIIIH..",
     ".FIIIIIH.",
     ".FFFFFFF.",
     "........."},
    // down
    {".........",
     ".FFFFFFF.",
     ".FIIIIIH.",
     "..FIIIH..",
     "..FIIIH..",
     "...FIH...",
     "...FIH...",
     "....H....",
     "........."},
};

static const char* const flatMaps[4][9] = {
    // left
    {".......S.",
     ".....SSS.",
     "....SSSS.",
     "...SSSSS.",
     "..SSSSSS.",
     "...SSSSS.",
     "....SSSS.",
     ".....SSS.",
     ".......S."},
    // right
    {".S.......",
     ".SSS.....",
     ".SSSS....",
     ".SSSSS...",
     ".SSSSSS..",
     ".SSSSS...",
     ".SSSS....",
     ".SSS.....",
     ".S......."},
    // up
    {".........",
     ".........",
     "....S....",
     "...SSS...",
     "..SSSSS..",
     ".SSSSSSS.",
     ".SSSSSSS.",
     "SSSSSSSSS",
     "........."},
    // down
    {".........",
     "SSSSSSSSS",
     ".SSSSSSS.",
     ".SSSSSSS.",
     "..SSSSS..",
     "...SSS...",
     "....S....",
     ".........",
     "........."},
};

static const char* const motifMaps[4][11] = {
    // left
    {".........HH",
     ".......HHHS",
     ".....HHHHSS",
     "...HHHHbbSS",
     ".HHHHbbbbSS",
     "HHHbbbbbbSS",
     ".SSSSbbbbSS",
     "...SSSSbbSS",
     ".....SSSSSS",
     ".......SSSS",
     ".........SS"},
    // right
    {"HH.........",
     "HHHH.......",
     "HHHHHH.....",
     "HHbbHHHH...",
     "HHbbbbHHHH.",
     "HHbbbbbbSSS",
     "HHbbbbSSSS.",
     "HHbbSSSS...",
     "HHSSSS.....",
     "HSSS.......",
     "HS........."},
    // up
    {".....H.....",
     "....HHS....",
     "....HHS....",
     "...HHbSS...",
     "...HHbSS...",
     "..HHbbbSS..",
     "..HHbbbSS..",
     ".HHbbbbbSS.",
     ".HHbbbbbSS.",
     "HHSSSSSSSSS",
     "HSSSSSSSSSS"},
    // down
    {"HHHHHHHHHHH",
     "HHHHHHHHHSS",
     ".HHbbbbbSS.",
     ".HHbbbbbSS.",
     "..HHbbbSS..",
     "..HHbbbSS..",
     "...HHbSS...",
     "...HHbSS...",
     "....HSS....",
     "....HSS....",
     ".....S....."},
};

static int clampOrient(long orient) {
    return orient >= 0 && orient < 4 ? int(orient) : 0;
}

/*
 * paint --
 *     Draws the cells of one letter of a map of n rows centred on
 *     (cx, cy), each row's runs as filled rectangles.
 */
static void paint(vgDContext* c, const char* const* map, int n, char letter, int cx, int cy) {
    int half = n / 2;
    for (int j = 0; j < n; j++) {
        const char* row = map[j];
        for (int i = 0; i < n;) {
            if (row[i] != letter) {
                i++;
                continue;
            }
            int from = i;
            while (i < n && row[i] == letter) i++;
            vgRect r = {cx - half + from, cy + half - j, cx - half + i - 1, cy + half - j};
            vgDFillRect(c, &r);
        }
    }
}

static int motifLook(vcBrastile* shell) {
    if (shell == nullptr) shell = vcBrastileV;
    return shell != nullptr && vcZbUI(shell) == vcUiMotif;
}

static int triangle(vcRegion* region) {
    return vcRegionPrefGet(region, "triangle", nullptr) != 0;
}

/*
 * arrowRefresh ("_Refresh") --
 *     Draws the glyph on the centre of the event region's area: under
 *     OpenLook the area is erased first and the context keeps the last
 *     colour used; under Motif only the glyph's cells are painted.
 */
static void arrowRefresh(long orientation, vcEvent* event) {
    vcRegion* region = vcEventRegion(event);
    if (region == nullptr || vcRegionDestroyed(region)) return;
    vgDContext* c = vcRegionGC(region);
    if (c == nullptr) return;
    int o = clampOrient(orientation);
    const vgRect* a = vcRegionArea(region);
    int cx = int((int64_t(a->x1) + a->x2) / 2), cy = int((int64_t(a->y1) + a->y2) / 2);
    vcWindow* w = vcEventWindow(event);
    if (motifLook(w != nullptr ? vcWinBrastile(w) : nullptr)) {
        int old = vgDColor(c, BASE);
        paint(c, motifMaps[o], 11, 'b', cx, cy);
        vgDColor(c, HIGHLIGHT);
        paint(c, motifMaps[o], 11, 'H', cx, cy);
        vgDColor(c, SHADOWED);
        paint(c, motifMaps[o], 11, 'S', cx, cy);
        vgDColor(c, old);
        return;
    }
    vgDEraseRect(c, a);
    if (triangle(region)) {
        paint(c, shadedMaps[o], 9, 'F', cx, cy);
        vgDColor(c, HIGHLIGHT);
        paint(c, shadedMaps[o], 9, 'H', cx, cy);
        vgDColor(c, INDENTED);
        paint(c, shadedMaps[o], 9, 'I', cx, cy);
    } else {
        vgDColor(c, SHADOWED);
        paint(c, flatMaps[o], 9, 'S', cx, cy);
    }
}

/*
 * arrowSize ("_Size") --
 *     The ideal size only: 11 by 11 under Motif; under OpenLook 7 by 7,
 *     or 12 by 14 for the flat glyph.
 */
static void arrowSize(long, vgSize* size, vcRegion* region, vcBrastile* shell) {
    if (motifLook(shell)) {
        size->idealWidth = size->idealHeight = 11;
    } else if (triangle(region)) {
        size->idealWidth = size->idealHeight = 7;
    } else {
        size->idealWidth = 12;
        size->idealHeight = 14;
    }
    size->set |= vgSizeIdealWidthSet | vgSizeIdealHeightSet;
}

// "_Create": the orientation is the data.
static long arrowCreate(long orientation, vcRegion*) {
    return orientation;
}

/*
 * vcArrowCreate --
 *     An arrow region of an orientation.
 * Results:
 *     The region, reference count 0.
 */
vcRegion* vcArrowCreate(const char* name,   // the region's name
                        int orientation)    // vcArrowLeft ...
{
    qxWord data = qxWord(clampOrient(orientation));
    return vcRegionAlloc(name, vcArrowFacV, &data, 1);
}

/*
 * vcArrowButtonCreate --
 *     An arrow region holding a push button of the same name; the arrow
 *     shows the button's pressed look.
 * Results:
 *     The arrow region, reference count 0.
 */
vcRegion* vcArrowButtonCreate(const char* name,         // both regions' name
                              vcButtonFireProc fire,    // the button's fire procedure
                              qxWord data,              // its data
                              int orientation,          // vcArrowLeft ...
                              int flags)                // vcButtonCreate's flags
{
    vcRegion* arrow = vcArrowCreate(name, orientation);
    vcRegionAddChild(arrow, vcButtonCreate(name, fire, data, flags));
    return arrow;
}

// "ButtonCreate": an arrow button running a script procedure.
static vcRegion* arrowButtonCreate(const char* name, vscmSexp proc, long orientation, long flags) {
    return vcRegionCopy(vcArrowButtonCreate(name, vcButtonCallKestrel,
                                            reinterpret_cast<qxWord>(proc), int(orientation),
                                            int(flags)));
}

static const vscmCallbackRec arrowCallbacks[] = {
    {vcScriptFn<arrowCreate>, "_Create", OrientVT, 2, {OrientVT, vcRegionVT}},
    {vcScriptFn<arrowRefresh>, "_Refresh", qxVoidVT, 2, {OrientVT, vcEventVT}},
    {vcScriptFn<arrowSize>, "_Size", qxVoidVT, 4, {OrientVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<arrowButtonCreate>, "ButtonCreate", vcRegionVT, 4,
     {qxStringVT, vscmVT, OrientVT, qxIntVT}},
};

static const vcWidgetType arrowTypes[] = {{OrientVT, 1}};

static const qxPrefRow arrowPrefs[] = {
    {"triangle", qxTrueFalseVT, 1, VCORE_HELP_2350},
};

static const vcWidgetModule arrowModule = {"vcArrow", OrientVT, &vcArrowFacV, 0, nullptr,
                                           nullptr, arrowCallbacks, arrowTypes, arrowPrefs};

/*
 * vcArrowInit --
 *     Makes the facility "vcArrow" over OrientVT (registered globally, so
 *     scripts know the four names), its callbacks and "triangle".
 */
void vcArrowInit() {
    vcWidgetInit(&arrowModule);
}
