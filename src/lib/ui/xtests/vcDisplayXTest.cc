// The display widgets on a real X server: arrow glyphs cell by cell in
// both looks, border rings and the rounded outline at the pixels their
// formulas give, static text sizes in the server's fonts, queued and
// immediate drawing counted in X requests, the scroll buttons, centred
// labels, and icons read from X bitmap files.  Expected colours come from
// the same server's colour table.

#include <gtest/gtest.h>

#include "vcArrow.h"
#include "vcBorder.h"
#include "vcButton.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcIcon.h"
#include "vcLabel.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcScript.h"
#include "vcStatus.h"
#include "vcSteel.h"
#include "vcXTestUtil.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgColor.h"
#include "vgDBitmap.h"
#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDDraw.h"
#include "vgDFont.h"
#include "vgDWindow.h"

#include "vscmGc.h"
#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxDlist.h"
#include "qxErrReport.h"
#include "qxEx.h"
#include "qxTestProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Shared shell state passed to start in SetUp; the arrow test writes its ui field to pick a look
// before it creates each arrow.
vcBrastile shellV;

// A test container: asks for the size in its data word (width << 12 |
// height) and gives its first child its whole area.
void boxSize(qxWord value, vgSize* s, vcRegion*, vcBrastile*) {
    // The data word packs the width in bits 12 to 23 and the height in bits 0 to 11. For example,
    // box(21, 21) stores 21 << 12 | 21 = 86037, which reads back as a width of 21 and a height of
    // 21.
    s->idealWidth = int((value >> 12) & 0xfff);
    s->idealHeight = int(value & 0xfff);
    // Both ideal dimensions are flagged as set, so the box asks for exactly the packed size.
    s->set |= vgSizeIdealWidthSet | vgSizeIdealHeightSet;
}
// Only the first child is reframed, and it gets the event's whole rectangle. Any further children
// keep their frames.
void boxReframe(qxWord, vcEvent* event) {
    vcRegion* r = vcEventRegion(event);
    // A box with no child list or an empty one has nothing to place, so it returns early.
    if (r->children == nullptr || qxDlistSize(r->children) == 0) return;
    auto* child = static_cast<vcRegion*>(qxDlistHead(r->children));
    vcRegionReframe(child, vcEventRect(event));
}
// Binds boxSize and boxReframe under the names _Size and _Reframe, each with its argument count
// and typespecs. SetUp registers every row in the box facility's environment.
const vscmCallbackRec boxRows[] = {
    {vcScriptFn<boxSize>, "_Size", qxVoidVT, 4, {qxIntVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<boxReframe>, "_Reframe", qxVoidVT, 2, {qxIntVT, vcEventVT}},
};
// Created again in each SetUp, after the widget kinds are initialised and before the display
// opens.
vcFacility* boxFacV;

vcRegion* box(int w, int h, vcRegion* child) {
    // w and h must each fit in 12 bits (0 to 4095) for boxSize to recover them. A larger h would
    // spill into the width bits.
    qxWord v = qxWord(w) << 12 | qxWord(h);
    vcRegion* b = vcRegionAlloc("box", boxFacV, &v, 0);
    // A null child gives an empty box, which boxReframe skips.
    if (child != nullptr) vcRegionAddChild(b, child);
    return b;
}

// Sets one preference on r from a raw word, read through typespec ts.
void setPref(vcRegion* r, const char* name, qxTypespec* ts, qxWord value) {
    vscmGcVar v(vscmTypespecConsCopy(ts, &value));
    // The preference list has one entry: a pair of the name's symbol and the typed value, consed
    // onto an empty tail. Both conses are held in vscmGcVar holders while it is built.
    vscmGcVar prefs(vscmCons(vscmCons(vscmStringToSymbol(name), v), nullptr));
    vcRegionPrefSet(r, prefs);
}

// One image of a window, read with one request, as colour indices.
struct Image {
    int width = 0, height = 0;
    std::vector<int> cells;   // row 0 is the window's bottom row
    // Coordinates count up from the bottom-left corner. Cell (x, y) sits at index y * width + x.
    int at(int x, int y) const {
        // Points off the image read as -2, so a probe that lands outside the window fails instead
        // of indexing past the vector.
        if (x < 0 || y < 0 || x >= width || y >= height) return -2;
        return cells[size_t(y) * size_t(width) + size_t(x)];
    }
};

}  // namespace

// The fixture builds on vcUiX, which supplies d, start, open, close, showPlain and pumpUntil.
struct vcDisplayX : vcUiX {
    // Each test starts the shell, initialises every widget kind it draws, and creates a fresh box
    // facility with its callbacks registered. Only then does it open the display.
    void SetUp() override {
        start(&shellV, "vcDisplayXTest");
        vcButtonInit();
        vcBorderInit();
        vcArrowInit();
        vcStatusInit();
        vcLabelInit();
        vcIconInit();
        vcSteelInit();
        boxFacV = vcFacCreate("box", qxIntVT);
        for (const vscmCallbackRec& row : boxRows) vscmRegisterCallback(vcFacEnv(boxFacV), &row);
        open();
    }
    // Every window still open is destroyed before close. close is handed vcIconPurge so the icon
    // images cached by earlier loads are released.
    void TearDown() override {
        vcWinForEachWindow(vcWinDestroy, nullptr);
        close(vcIconPurge);
    }
    // A window showing root, drawn once.
    vcWindow* show(vcRegion* root) {
        // The sync after showPlain makes sure the first drawing has reached the server before any
        // image is read back.
        vcWindow* w = showPlain(root);
        settle();
        return w;
    }
    void settle() { vcXSync(d); }
    // Maps a server pixel back to a colour index, so images can be compared with indices such as a
    // region's foreground.
    int indexOf(unsigned long pixel) const { return vcXColourOf(d, pixel); }
    Image image(vcWindow* w) {
        vgDWindow* dw = vcWinDwindow(w);
        Image im;
        im.width = dw->width;
        im.height = dw->height;
        // A single XGetImage call copies the whole window, from its top-left corner, in ZPixmap
        // form.
        XImage* x = XGetImage(d->dpy, dw->xid, 0, 0, unsigned(im.width), unsigned(im.height),
                              AllPlanes, ZPixmap);
        im.cells.resize(size_t(im.width) * size_t(im.height));
        for (int y = 0; y < im.height; y++) {
            for (int xx = 0; xx < im.width; xx++) {
                // X rows run top-down and Image rows bottom-up. With a height of 21, Image row 0
                // reads X row 20.
                im.cells[size_t(y) * size_t(im.width) + size_t(xx)] =
                    indexOf(XGetPixel(x, xx, im.height - 1 - y));
            }
        }
        // The XImage is freed once every pixel has been converted to an index.
        XDestroyImage(x);
        return im;
    }
};

/*
 * Arrows.
 */

static const char* const shaded[4][9] = {
    {".........",
     "......HF.",
     "....HHIF.",
     "..HHIIIF.",
     ".HIIIIIF.",
     "..FFIIIF.",
     "....FFIF.",
     "......FF.",
     "........."},
    {".........",
     ".FH......",
     ".FIHH....",
     ".FIIIHH..",
     ".FIIIIIH.",
     ".FIIIFF..",
     ".FIFF....",
     ".FF......",
     "........."},
    {".........",
     "....H....",
     "...FIH...",
     "...FIH...",
     "..FIIIH..",
     "..FIIIH..",
     ".FIIIIIH.",
     ".FFFFFFF.",
     "........."},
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
static const char* const flat[4][9] = {
    {".......S.",
     ".....SSS.",
     "....SSSS.",
     "...SSSSS.",
     "..SSSSSS.",
     "...SSSSS.",
     "....SSSS.",
     ".....SSS.",
     ".......S."},
    {".S.......",
     ".SSS.....",
     ".SSSS....",
     ".SSSSS...",
     ".SSSSSS..",
     ".SSSSS...",
     ".SSSS....",
     ".SSS.....",
     ".S......."},
    {".........",
     ".........",
     "....S....",
     "...SSS...",
     "..SSSSS..",
     ".SSSSSSS.",
     ".SSSSSSS.",
     "SSSSSSSSS",
     "........."},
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
// The Motif maps are 11 by 11 and have no F cells. Their dot cells are compared with the window's
// corner pixel rather than the arrow's background.
static const char* const motif[4][11] = {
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

// Each look is checked in all four directions. An arrow is centred in a 21 by 21 box, and every
// cell of its map is compared with the pixel under it.
TEST_F(vcDisplayX, ArrowsDrawTheirMapsCellByCellInBothLooks) {
    struct Look {
        const char* name;
        // ui selects the look. triangle of 0 turns the triangle preference off. n is the map's
        // side, and exactly one of maps (11 by 11) and small (9 by 9) is set.
        int ui, triangle, n;
        const char* const (*maps)[11];
        const char* const (*small)[9];
    } looks[] = {
        {"shaded", vcUiOpenLook, 1, 9, nullptr, shaded},
        {"flat", vcUiOpenLook, 0, 9, nullptr, flat},
        {"motif", vcUiMotif, 1, 11, motif, nullptr},
    };
    for (const Look& look : looks) {
        // The look is set on the shell before the arrow is created.
        shellV.ui = look.ui;
        for (int o = 0; o < 4; o++) {
            SCOPED_TRACE(std::string(look.name) + " " + std::to_string(o));
            vcRegion* arrow = vcArrowCreate("a", o);
            // Only the flat look clears the triangle preference; the other looks keep its default.
            if (!look.triangle) setPref(arrow, "triangle", qxTrueFalseVT, 0);
            vcWindow* w = show(box(21, 21, arrow));
            Image im = image(w);
            ASSERT_EQ(im.width, 21);
            int fg = vcRegionGetForeground(arrow), bg = vcRegionGetBackground(arrow);
            // Pixel (0, 0) is the window's bottom-left corner. It lies outside the map in both
            // sizes, because the maps span at most columns and rows 5 to 15.
            int corner = im.at(0, 0);
            // half is 4 for n = 9 and 5 for n = 11. bad counts mismatches so that only the first
            // five are reported.
            int half = look.n / 2, bad = 0;
            for (int j = 0; j < look.n; j++) {
                for (int i = 0; i < look.n; i++) {
                    char c = look.maps != nullptr ? look.maps[o][j][i] : look.small[o][j][i];
                    // Any character other than F, H, I, S and b expects the corner pixel under
                    // Motif and the arrow's background otherwise.
                    int want = c == 'F' ? fg : c == 'H' ? 16 : c == 'I' ? 18 : c == 'S' ? 19
                             : c == 'b' ? 17 : look.ui == vcUiMotif ? corner : bg;
                    // Map column i and row j land at x = 10 - half + i and y = 10 + half - j. For
                    // n = 9, cell (0, 0) is pixel (6, 14) and cell (8, 8) is pixel (6, 14)
                    // mirrored to (14, 6).
                    int got = im.at(10 - half + i, 10 + half - j);
                    if (got != want && bad++ < 5) {
                        ADD_FAILURE() << "cell " << i << "," << j << " is " << got << ", not "
                                      << want;
                    }
                }
            }
            // Each window is destroyed before the next look or direction is drawn.
            vcWinDestroy(w, nullptr);
        }
    }
}

/*
 * Borders.
 */

// Preference values by name.
typedef std::initializer_list<std::pair<const char*, long>> Prefs;

// A region of fac made through "_Create" with its own preferences.
static vcRegion* made(const char* name, vcFacility* fac, qxTypespec* ts, qxWord value,
                      Prefs prefs) {
    // The list starts empty and each preference is consed onto its front, so it ends in the
    // reverse of the given order.
    vscmGcVar list(nullptr);
    for (const auto& [pref, v] : prefs) {
        qxWord word = qxWord(v);
        // Each preference's typespec is looked up by name in the facility's preference table, so
        // values are written exactly as that table declares them.
        qxTypespec* pts = qxPrefTypespec(vcFacPreferences(fac), pref);
        list = vscmCons(vscmCons(vscmStringToSymbol(pref), vscmTypespecConsCopy(pts, &word)), list);
    }
    // value is the region's data word, read through ts.
    return vcRegionCreate1(name, fac, ts, &value, list);
}

// A border around a 50 by 20 steel child with the preferences given.
static vcRegion* border(Prefs prefs) {
    vcRegion* child = vcSteelCreate("c", 50, 20);
    // The child pointer itself is the border's data word.
    return made("b", vcBorderFacV, vcRegionVT, reinterpret_cast<qxWord>(child), prefs);
}

// A probe: (x from the left (0) or the right (1) edge, y from the bottom
// (0) or the top (1) edge, colour; -1 the border's background).
struct Probe {
    // Example: {1, -1, 0, 14, 19} checks x = width - 2 and y = 14 for colour index 19.
    int fromRight, dx, fromTop, dy, colour;
};

// Returns an empty string when every probe matches. Otherwise it lists each miss as
// (x,y)=got!=want, so a single EXPECT_EQ shows them all.
static std::string check(const Image& im, std::initializer_list<Probe> probes, int bg) {
    std::string wrong;
    for (const Probe& p : probes) {
        int x = (p.fromRight ? im.width - 1 : 0) + p.dx;
        int y = (p.fromTop ? im.height - 1 : 0) + p.dy;
        // A colour of -1 stands for the bg argument.
        int want = p.colour == -1 ? bg : p.colour;
        if (im.at(x, y) != want) {
            wrong += "(" + std::to_string(x) + "," + std::to_string(y) + ")=" +
                     std::to_string(im.at(x, y)) + "!=" + std::to_string(want) + " ";
        }
    }
    return wrong;
}

TEST_F(vcDisplayX, SquareRingsLieWhereTheirEdgesAreComputed) {
    // L and D are the colour indices expected on the light and dark edges. B is -1, which check
    // replaces with the border's background.
    const int L = 16, D = 19, B = -1;
    struct Case {
        const char* name;
        std::initializer_list<std::pair<const char*, long>> prefs;
        int highlight;
        std::initializer_list<Probe> probes;
    } cases[] = {
        {"ShadowOut", {{"rounded", 0}, {"width", 2}}, 0,
         {{0, 0, 0, 14, L}, {0, 1, 0, 14, L}, {0, 29, 1, 0, L}, {0, 29, 1, -1, L},
          {1, 0, 0, 14, D}, {1, -1, 0, 14, D}, {0, 29, 0, 0, D}, {0, 29, 0, 1, D},
          {0, 0, 0, 0, L}, {1, 0, 1, 0, L}, {1, 0, 0, 0, D}, {0, 2, 0, 14, B}}},
        {"ShadowIn", {{"rounded", 0}, {"width", 2}, {"border_style", 1}}, 0,
         {{0, 0, 0, 14, D}, {0, 1, 0, 14, D}, {0, 29, 1, 0, D}, {1, 0, 0, 14, L},
          {0, 29, 0, 1, L}}},
        // Etched: the inner ring swaps, and the dark edges reach the corners.
        {"EtchedIn", {{"rounded", 0}, {"width", 2}, {"border_style", 3}}, 0,
         {{0, 0, 0, 14, D}, {0, 1, 0, 14, L}, {0, 29, 1, 0, D}, {0, 29, 1, -1, L},
          {1, 0, 0, 14, L}, {1, -1, 0, 14, D}, {0, 0, 0, 0, L}, {1, 0, 1, 0, L}}},
        {"corners off", {{"rounded", 0}, {"width", 2}, {"corners", 0}}, 0,
         {{0, 0, 0, 0, B}, {0, 0, 1, 0, B}, {1, 0, 0, 0, B}, {1, 0, 1, 0, B},
          {0, 0, 0, 1, L}, {0, 1, 0, 1, L}, {1, -1, 0, 1, D}}},
        // Highlighted: pressed, light and dark swapped.
        {"highlighted", {{"rounded", 0}, {"width", 2}}, 1,
         {{0, 0, 0, 14, D}, {0, 29, 1, 0, D}, {1, 0, 0, 14, L}, {0, 29, 0, 0, L}}},
        // The default ring: 6 pixels outside the rings, 8 in from the area.
        {"default ring", {{"rounded", 0}, {"width", 2}, {"dflt_button_border", 1},
                          {"is_dflt_button", 1}}, 0,
         {{0, 8, 0, 22, L}, {0, 9, 0, 22, L}, {1, -8, 0, 22, D}, {0, 4, 0, 22, 19},
          {0, 37, 1, -4, 19}, {1, -4, 0, 22, 16}, {0, 37, 0, 4, 16}, {0, 5, 0, 22, B},
          {0, 0, 0, 22, B}}},
    };
    // Every case builds its own border and window and destroys the window when it is done.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vcRegion* b = border(c.prefs);
        vcWindow* w = show(b);
        // Highlighting happens after the first drawing, and the redraw is synced before the image
        // is read.
        if (c.highlight) {
            vcRegionHighlight(b);
            settle();
        }
        Image im = image(w);
        EXPECT_EQ(check(im, c.probes, vcRegionGetBackground(b)), "");
        vcWinDestroy(w, nullptr);
    }
}

TEST_F(vcDisplayX, TheRoundedOutlineHasEveryListedPoint) {
    // A one-pixel rounded outline with a default ring. The test below assumes the ring takes 5
    // pixels on each side.
    vcRegion* b = border({{"rounded", 1}, {"width", 1}, {"dflt_button_border", 1},
                          {"is_dflt_button", 1}});
    vcWindow* w = show(b);
    Image full = image(w);
    // The outline is drawn on the area inset by the ring's 5 pixels.
    Image im;
    // The crop removes 5 pixels on every side. Cropped cell (0, 0) is full pixel (5, 5), and the
    // rows are appended bottom-up to match Image::at.
    im.width = full.width - 10;
    im.height = full.height - 10;
    for (int y = 0; y < im.height; y++) {
        for (int x = 0; x < im.width; x++) im.cells.push_back(full.at(x + 5, y + 5));
    }
    // F is colour index 17, expected inside the end caps.
    const int L = 16, D = 19, F = 17;
    // bg is -1 here, and no probe asks for -1, so every probe names an explicit colour.
    EXPECT_EQ(check(im,
                    {// light: upper left arc, top edge, upper right start
                     {0, 1, 1, -5, L}, {0, 1, 1, -4, L}, {0, 2, 1, -3, L}, {0, 3, 1, -2, L},
                     {0, 4, 1, -1, L}, {0, 5, 1, -1, L}, {0, 6, 1, 0, L}, {1, -6, 1, 0, L},
                     {1, -5, 1, -1, L}, {1, -4, 1, -1, L}, {1, -3, 1, -2, L},
                     // dark: right arcs, right and bottom edges
                     {1, -2, 1, -3, D}, {1, -1, 1, -4, D}, {1, -1, 1, -5, D}, {1, 0, 1, -6, D},
                     {1, 0, 0, 6, D}, {1, -1, 0, 5, D}, {1, -1, 0, 4, D}, {1, -2, 0, 3, D},
                     {1, -3, 0, 2, D}, {1, -4, 0, 1, D}, {1, -5, 0, 1, D}, {1, -6, 0, 0, D},
                     {0, 6, 0, 0, D}, {0, 5, 0, 1, D}, {0, 4, 0, 1, D}, {0, 3, 0, 2, D},
                     // light: lower left arc and left edge
                     {0, 2, 0, 3, L}, {0, 1, 0, 4, L}, {0, 1, 0, 5, L}, {0, 0, 0, 6, L},
                     {0, 0, 1, -6, L},
                     // the end caps' fill
                     {0, 1, 0, 6, F}, {0, 4, 0, 12, F}, {1, -5, 0, 12, F},
                     // the inner default outline
                     {0, 3, 1, -6, D}, {0, 3, 1, -5, D}, {0, 4, 1, -4, D}, {0, 5, 1, -3, D},
                     {0, 6, 1, -3, D}, {0, 7, 1, -2, D}, {1, -7, 1, -2, D}, {1, -2, 1, -7, D},
                     {1, -2, 0, 7, D}, {1, -7, 0, 2, D}, {0, 7, 0, 2, D}, {0, 2, 0, 7, D},
                     {0, 2, 1, -7, D}, {1, -3, 0, 6, D}, {0, 3, 0, 6, D}},
                    -1),
              "");
    vcWinDestroy(w, nullptr);
}

TEST_F(vcDisplayX, AnInvisibleBorderDrawsNothingUntilHighlighted) {
    vcRegion* b = border({{"rounded", 0}, {"width", 2}, {"invisible", 1}});
    vcWindow* w = show(b);
    int bg = vcRegionGetBackground(b);
    // Before highlighting, the left and right edges at y = 14 and the top row at x = 29 all show
    // the background.
    EXPECT_EQ(check(image(w), {{0, 0, 0, 14, -1}, {1, 0, 0, 14, -1}, {0, 29, 1, 0, -1}}, bg), "");
    vcRegionHighlight(b);
    settle();
    // Once highlighted, the ring appears with the left edge at 19 and the right edge at 16, the
    // same as in the highlighted case of the square ring test.
    EXPECT_EQ(check(image(w), {{0, 0, 0, 14, 19}, {1, 0, 0, 14, 16}}, bg), "");
    vcWinDestroy(w, nullptr);
}

TEST_F(vcDisplayX, OnTwoColoursAHighlightedBorderInvertsItsChild) {
    // A display opened with "XMONO" set has two colours.
    vgDFlushDisplay(d);
    vgDDestroyDisplay(d);
    setenv("XMONO", "1", 1);
    open();
    // The variable is cleared straight after open, so only this display is opened in two-colour
    // mode.
    unsetenv("XMONO");
    ASSERT_EQ(vgDNumColors(&d->colors), 2);
    vcRegion* child = vcLabelCreate("l", "Hi");
    vcRegion* b = made("b", vcBorderFacV, vcRegionVT, reinterpret_cast<qxWord>(child),
                       {{"rounded", 0}, {"width", 2}});
    vcWindow* w = show(b);
    // Before highlighting, the label's foreground is index 21 and its background 20. Highlighting
    // the border swaps them.
    EXPECT_EQ(vcRegionGetForeground(child), 21);
    EXPECT_EQ(vcRegionGetBackground(child), 20);
    vcRegionHighlight(b);
    settle();
    EXPECT_EQ(vcRegionGetForeground(child), 20);
    EXPECT_EQ(vcRegionGetBackground(child), 21);
    // The label's erased corner shows the foreground's pixel.
    const vgRect* a = vcRegionArea(child);
    Image im = image(w);
    // The corner must lie inside the image; the read value is also used as an index into
    // d->colors.pixels.
    ASSERT_GE(im.at(a->x1, a->y1), 0);
    // Colours are compared by pixel value through d->colors.pixels, not by index.
    EXPECT_EQ(d->colors.pixels[im.at(a->x1, a->y1)], d->colors.pixels[21]);
    EXPECT_NE(d->colors.pixels[20], d->colors.pixels[21]);
    vcWinDestroy(w, nullptr);
}

/*
 * Static text.
 */

static vcRegion* staticText(const char* text, Prefs prefs) {
    // The text pointer is the region's data word, read as a string.
    return made("st", vcStatusFacV, qxStringVT, reinterpret_cast<qxWord>(text), prefs);
}

TEST_F(vcDisplayX, StaticTextSizesInItsFont) {
    int cw = 0, lh = 0;
    // cw and lh are the character width and line height of font 6, which the next check shows is
    // the static text's default font.
    vgDFontInfo(d, 6, &cw, &lh, nullptr, nullptr);
    vcRegion* empty = vcRegionCopy(staticText("", {}));
    EXPECT_EQ(vcRegionGetFont(empty), 6);
    vgSize s{};
    vcRegionSize(empty, &s);
    // With no width preference, empty text asks for 20 characters at ideal and minimum, and allows
    // up to 1200 pixels.
    EXPECT_EQ(s.idealWidth, 20 * cw);
    EXPECT_EQ(s.minWidth, 20 * cw);
    EXPECT_EQ(s.maxWidth, 1200);
    EXPECT_EQ(s.idealHeight, lh);
    // A 600-character line measures as its first 511; two lines, two heights.
    std::string line;
    // A 600-letter line cycling a to z. The trailing "\nx\n" adds a second, narrower line, and the
    // test expects no third line.
    for (int i = 0; i < 600; i++) line += char('a' + i % 26);
    std::string text = line + "\nx\n";
    vcRegion* wide = vcRegionCopy(staticText(text.c_str(), {}));
    s = vgSize{};
    vcRegionSize(wide, &s);
    int w511 = 0;
    vgDTextSize(d, 6, line.substr(0, 511).c_str(), &w511, nullptr);
    EXPECT_EQ(s.idealWidth, w511);
    EXPECT_EQ(s.idealHeight, 2 * lh);
    // The maximum width never drops below 1200 pixels.
    EXPECT_EQ(s.maxWidth, std::max(w511, 1200));
    // "width" and "max_width" in characters; the widest measured stays.
    vcRegion* fixed = vcRegionCopy(staticText("short", {{"width", 10}, {"max_width", 30}}));
    s = vgSize{};
    vcRegionSize(fixed, &s);
    EXPECT_EQ(s.idealWidth, 10 * cw);
    EXPECT_EQ(s.minWidth, 10 * cw);
    EXPECT_EQ(s.maxWidth, 30 * cw);
    // A width beyond the int range saturates.
    vcRegion* huge = vcRegionCopy(staticText("", {{"width", 2147483647L}}));
    s = vgSize{};
    vcRegionSize(huge, &s);
    EXPECT_EQ(s.idealWidth, 2147483647);
    // Each copy is destroyed and then freed.
    for (vcRegion* r : {empty, wide, fixed, huge}) vcRegionDestroy(r), vcRegionFree(r);
}

TEST_F(vcDisplayX, QueuedTextWaitsForTheQueueImmediateTextIsSentAtOnce) {
    vcRegion* queued = staticText("", {{"width", 20}});
    vcRegion* immediate = staticText("", {{"width", 20}, {"immediate", 1}});
    vcWindow* wq = show(queued);
    vcWindow* wi = show(immediate);
    // NextRequest counts the requests issued on the connection, so an unchanged value means
    // nothing was sent.
    unsigned long before = NextRequest(d->dpy);
    vcStatusAdd(queued, "queued text");
    EXPECT_EQ(NextRequest(d->dpy), before);
    // The text queued by vcStatusAdd goes out only when the blocking hook runs.
    vcWinBeforeBlocking(0);
    EXPECT_GT(NextRequest(d->dpy), before);
    // Immediate: drawn and flushed, so another connection sees it at once.
    Display* other = XOpenDisplay(DisplayString(d->dpy));
    ASSERT_NE(other, nullptr);
    before = NextRequest(d->dpy);
    vcStatusAdd(immediate, "MMMMMMMM");
    EXPECT_GT(NextRequest(d->dpy), before);
    // The server may take the other connection's request before ours:
    // look again for up to two seconds.  Text never flushed never shows.
    vgDWindow* dw = vcWinDwindow(wi);
    int inked = 0;
    // At most 200 tries, 10 ms apart. The pixels are only counted, so the rows are not flipped.
    for (int tries = 0; inked == 0 && tries < 200; tries++) {
        if (tries > 0) usleep(10000);
        XImage* x = XGetImage(other, dw->xid, 0, 0, unsigned(dw->width), unsigned(dw->height),
                              AllPlanes, ZPixmap);
        for (int y = 0; y < dw->height; y++) {
            for (int xx = 0; xx < dw->width; xx++) {
                // Counts pixels equal to the immediate region's foreground pixel. "MMMMMMMM" is
                // wide enough to leave ink.
                inked += XGetPixel(x, xx, y) == d->colors.pixels[vcRegionGetForeground(immediate)];
            }
        }
        XDestroyImage(x);
    }
    XCloseDisplay(other);
    EXPECT_GT(inked, 0);
    vcWinDestroy(wq, nullptr);
    vcWinDestroy(wi, nullptr);
}

// Activates a button: armed, shown pressed for 100 ms, fired.
static void press(vcRegion* button) {
    // The event covers the button's whole area in its own window, and it is destroyed once
    // activation returns.
    vcEvent* e = vcEventCreate(0, 0, 291, nullptr, vcRegionWindow(button), button,
                               vcRegionArea(button));
    vcRegionActivate(button, e);
    vcEventDestroy(e);
}

TEST_F(vcDisplayX, ScrollButtonsComeAndGoWithTheOverflow) {
    std::string forty;
    for (int i = 0; i < 40; i++) forty += char('A' + i % 26);
    // Forty letters in a field ten characters wide overflow, so a right scroll button appears
    // while the offset is 0.
    vcRegion* st = staticText(forty.c_str(), {{"width", 10}});
    // The region's data word is its vcStaticText record. This test reads the buttons and the
    // offset from it.
    auto* s = reinterpret_cast<vcStaticText*>(vcRegionGetData(st));
    vcWindow* w = show(st);
    EXPECT_EQ(s->leftButton, nullptr);
    ASSERT_NE(s->rightButton, nullptr);
    EXPECT_STREQ(vcRegionName(s->rightButton), "right");
    // The right button's parts: a rounded border holding a right arrow.
    vcRegion* arrow = vcRegionFindFac(s->rightButton, vcArrowFacV);
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(vcRegionGetData(arrow), qxWord(vcArrowRight));
    press(s->rightButton);
    settle();
    // One press of the right button moves the offset to 1 and brings the left button in. A press
    // of the left button returns the offset to 0 and takes the left button away again.
    EXPECT_EQ(s->offset, 1);
    ASSERT_NE(s->leftButton, nullptr);
    EXPECT_STREQ(vcRegionName(s->leftButton), "left");
    press(s->leftButton);
    settle();
    EXPECT_EQ(s->offset, 0);
    EXPECT_EQ(s->leftButton, nullptr);
    press(s->rightButton);
    settle();
    EXPECT_EQ(s->offset, 1);
    // Room for everything: both buttons and the offset go.
    int tw = 0;
    // The whole text is measured in font 6, and the area is widened to that width plus 10 pixels.
    vgDTextSize(d, 6, forty.c_str(), &tw, nullptr);
    vgRect area = *vcRegionArea(st);
    area.x2 = area.x1 + tw + 10;
    vcRegionReframe(st, &area);
    EXPECT_EQ(s->leftButton, nullptr);
    EXPECT_EQ(s->rightButton, nullptr);
    EXPECT_EQ(s->offset, 0);
    vcWinDestroy(w, nullptr);
}

TEST_F(vcDisplayX, TextRunningPastAnUnsetWidthAsksForRoom) {
    // Without a width preference, the window starts at the size of "ab".
    vcRegion* st = staticText("ab", {});
    auto* s = reinterpret_cast<vcStaticText*>(vcRegionGetData(st));
    vcWindow* w = show(st);
    int before = vcWinDwindow(w)->width;
    // The immediate flag is set directly on the record, so each add is drawn at once.
    s->flags |= vcStaticTextImmediate;
    std::string longer(60, 'W');
    vcStatusAdd(st, longer.c_str());   // drawn past the edge: grow noted
    vcStatusAdd(st, "");               // the next add asks for room
    EXPECT_FALSE(s->flags & vcStaticTextGrow);
    // pumpUntil keeps handling events until the window reports a greater width than it had at
    // first.
    EXPECT_TRUE(pumpUntil([&] { return vcWinDwindow(w)->width > before; }));
    vcWinDestroy(w, nullptr);
}

/*
 * Labels and icons.
 */

TEST_F(vcDisplayX, ALabelRedrawErasesOnlyTheEventRectangleAndCentresTheText) {
    vcRegion* label = vcLabelCreate("l", "Hi");
    vcWindow* w = show(box(80, 30, label));
    vgDContext* c = vcRegionGC(label);
    vgDFont(c, vcRegionGetFont(label));
    vgRect ext;
    // Extents are measured around (40, 15), the middle of the 80 by 30 box. tw and th are
    // inclusive sizes: if x1 = 33 and x2 = 46, then tw = 14.
    vgDTextExtents(c, "Hi", 40 - 0, 15, &ext);
    int tw = ext.x2 - ext.x1 + 1, th = ext.y2 - ext.y1 + 1;
    // Paint the whole label in colour 2, then redraw its left half.
    int old = vgDColor(c, 2);
    vgDFillRect(c, vcRegionArea(label));
    vgDColor(c, old);
    // The refresh rectangle covers only columns 0 to 39.
    vgRect left = {0, 0, 39, 29};
    vcRegionRefresh(label, &left);
    settle();
    Image im = image(w);
    int bg = vcRegionGetBackground(label), fg = vcRegionGetForeground(label);
    // Outside the event rectangle: untouched.
    EXPECT_EQ(im.at(79, 29), 2);
    EXPECT_EQ(im.at(60, 2), 2);
    // Inside it, outside the text's box: erased.
    EXPECT_EQ(im.at(0, 0), bg);
    EXPECT_EQ(im.at(5, 28), bg);
    // The text's box, centred: ink inside it in the left half, none
    // outside it.
    int y0 = 14 - th / 2;
    int inkIn = 0, inkOut = 0;
    for (int y = 0; y < 30; y++) {
        for (int x = 0; x < 40; x++) {
            bool inside = x >= 40 - tw / 2 - 1 && x <= 40 - tw / 2 + tw && y >= y0 - 1 &&
                          y <= y0 + th;
            if (im.at(x, y) == fg) (inside ? inkIn : inkOut)++;
        }
    }
    EXPECT_GT(inkIn, 0);
    EXPECT_EQ(inkOut, 0);
    vcWinDestroy(w, nullptr);
}

TEST_F(vcDisplayX, IconsReadBitmapsShareImagesAndKeepFailures) {
    std::string bin = qxTestBinDir();
    // Each named bitmap is read from the test binary directory and must be at least 16 by 16.
    for (const char* name : {"crestmak", "info", "bang", "dont", "pinin", "pinout"}) {
        SCOPED_TRACE(name);
        vcIconImage* image = vcIcon_Load((bin + "/" + name).c_str());
        ASSERT_NE(image->bitmap, nullptr);
        int w = 0, h = 0;
        vgDBitmapSize(image->bitmap, &w, &h);
        EXPECT_GE(w, 16);
        EXPECT_GE(h, 16);
    }
    // "?" for a name nothing matches, measured in the region's font.
    vcRegion* q = vcRegionCopy(vcIconCreate("nosuch"));
    vgSize s{};
    vcRegionSize(q, &s);
    int qw = 0, qh = 0;
    vgDTextSize(d, vcRegionGetFont(q), "?", &qw, &qh);
    EXPECT_EQ(s.idealWidth, qw);
    EXPECT_EQ(s.idealHeight, qh);
    vcRegionDestroy(q);
    vcRegionFree(q);
    // A failed look-up stays failed when the file appears later.
    char tmpl[] = "/tmp/vcDisplayXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    std::string late = dir + "/late";
    // The first load of a missing name fails, and the second load still fails after the .xbm file
    // exists. Renaming the file to a name never tried lets it load.
    EXPECT_EQ(vcIcon_Load(late.c_str())->bitmap, nullptr);
    {
        std::ofstream f(late + ".xbm");
        // The file declares an XBM bitmap 3 pixels wide and 2 high.
        f << "#define late_width 3\n#define late_height 2\n"
             "static unsigned char late_bits[] = {\n   0x05, 0x02};\n";
    }
    EXPECT_EQ(vcIcon_Load(late.c_str())->bitmap, nullptr);
    std::string fresh = dir + "/fresh";
    std::rename((late + ".xbm").c_str(), (fresh + ".xbm").c_str());
    ASSERT_NE(vcIcon_Load(fresh.c_str())->bitmap, nullptr);
    // Two icons of one name share one image; vcIconSet changes both.
    qxWord name = reinterpret_cast<qxWord>(late.c_str());
    vcRegion* a = vcRegionCopy(vcRegionCreate1("a", vcIconFacV, qxStringVT, &name, nullptr));
    vcRegion* b = vcRegionCopy(vcRegionCreate1("b", vcIconFacV, qxStringVT, &name, nullptr));
    // Both regions hold the same image, so changing it through a changes what b measures.
    EXPECT_EQ(vcRegionGetData(a), vcRegionGetData(b));
    vcIconSet(a, (fresh + ".xbm").c_str());
    auto* image = reinterpret_cast<vcIconImage*>(vcRegionGetData(b));
    ASSERT_NE(image->bitmap, nullptr);
    s = vgSize{};
    vcRegionSize(b, &s);
    EXPECT_EQ(s.idealWidth, 3);
    EXPECT_EQ(s.idealHeight, 2);
    // The temporary file and directory are removed before the error check.
    std::remove((fresh + ".xbm").c_str());
    rmdir(dir.c_str());
    // Another kind of region: 1341.
    vcRegion* other = vcRegionCopy(vcArrowCreate("x", 0));
    long number = 0;
    // vcIconSet on an arrow region raises error 1341. The handler records the number and disposes
    // of the error.
    qxExTry(qxExAll, [&] { vcIconSet(other, "f"); }, [&] {
        number = qxExErrV->number;
        qxExDispose();
    });
    EXPECT_EQ(number, 1341);
    vcRegionDestroy(other);
    vcRegionFree(other);
    for (vcRegion* r : {a, b}) vcRegionDestroy(r), vcRegionFree(r);
}

TEST_F(vcDisplayX, AMetafileIconMeasuresItsAreaAndPlaysIntoItsRegion) {
    char tmpl[] = "/tmp/vcDisplayXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    {
        std::ofstream f(dir + "/box.mf");
        // The file declares a drawing area from 0,0 to 20,10, and the region later shows colour
        // index 2 somewhere.
        f << "Z 0 0 20 10\nC 2\nb 0 0 20 10\n";
        std::ofstream g(dir + "/bad.mf");
        g << "Z 0 0 20 10\np 2000000000 1 2\n";
    }
    vcRegion* icon = vcIconCreate((dir + "/box").c_str());
    auto* picture = reinterpret_cast<vcIconImage*>(vcRegionGetData(icon));
    ASSERT_NE(picture->metafile, nullptr);
    EXPECT_EQ(picture->bitmap, nullptr);
    vgSize s{};
    vcRegionSize(icon, &s);
    // The area's bounds are inclusive, so 0 to 20 gives a width of 21 and 0 to 10 a height of 11.
    EXPECT_EQ(s.idealWidth, 21);
    EXPECT_EQ(s.idealHeight, 11);
    vcWindow* w = show(icon);
    Image im = image(w);
    int painted = 0;
    for (int v : im.cells) painted += v == 2;
    EXPECT_GT(painted, 0);
    vcWinDestroy(w, nullptr);
    // A file that does not read is the reader's failure; the name is
    // then a cached "?".
    std::string bad = dir + "/bad", text;
    qxExTry(qxExAll, [&] { vcIcon_Load(bad.c_str()); }, [&] {
        // The error's text is used when there is one, and "?" otherwise.
        text = qxExErrV != nullptr && qxExErrV->text != nullptr ? qxExErrV->text : "?";
        qxExDispose();
    });
    EXPECT_EQ(text, "Unable to parse metafile");
    // The second load raises nothing. It returns the cached entry, which holds neither a metafile
    // nor a bitmap.
    vcIconImage* again = vcIcon_Load(bad.c_str());
    EXPECT_EQ(again->metafile, nullptr);
    EXPECT_EQ(again->bitmap, nullptr);
    for (const char* f : {"/box.mf", "/bad.mf"}) std::remove((dir + f).c_str());
    rmdir(dir.c_str());
}
