// vcMenuPop.cc -- displays of menus: building a menu bar or a pop-up from
// a menu, keeping its cells' enabled state, opening, closing into the
// menu's cache, pinning; the current entry, key moves, submenus, running
// entries and the pointer handlers of the facility "vcMenuPop".

#include "vcMenuPop.h"

#include "vcArrow.h"
#include "vcBorder.h"
#include "vcCmd.h"
#include "vcCmdRun.h"
#include "vcCmdline.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcLabel.h"
#include "vcMenu.h"
#include "vcRegion.h"
#include "vcRubber.h"
#include "vcScript.h"
#include "vcTable.h"
#include "vcWidget.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vgColor.h"
#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDDraw.h"
#include "vgDInput.h"
#include "vgDWindow.h"
#include "vgRect.h"
#include "vgSize.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmSym.h"
#include "vscmType.h"

#include "qxDlist.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxStrBuf.h"

#include <cstdio>
#include <cstring>
#include <string>

static const char* popFormat(vcMenuPop* d) {
    return d != nullptr && d->menu != nullptr ? d->menu->name : "";
}
static const qxTypePtrOps popOps = {qxTypeAdapt<popFormat>, nullptr, nullptr};
constinit qxTypespec vcMenuPopTS = {"vcMenuPopVT", &qxPointerNoAllocTB, &popOps, 1};

static const char* const directionNames[] = {"Horizontal", "Vertical"};
static const qxTypeEnumParams directionParams = {2, directionNames};
constinit qxTypespec vcMenuDirectionTS = {"vcMenuDirectionVT", &qxEnumTB, &directionParams, 1};

vcFacility* vcMenuPopFacV;

// Key codes of the framework.
enum { codeLeftUp = 290, codeLeftDown = 291, codeMiddleUp = 292, codeRightUp = 294,
       codeMove = 296 };

// The window flags of every pop-up: NoCmdline, NoStatus, NoMenus,
// NoDecoration, NoBindings, NoMacros and BackingStore.
enum { popupFlags = 431 };

// The table border kind "Invisible" and the alignments used.
enum { borderInvisible = 0, alignMiddleLeft = 2, alignMiddleCenter = 5, alignLowerCenter = 6 };

// Arrow orientations (OrientVT).
enum { orientRight = 1, orientDown = 3 };

// The type of the border's spacing options, registered by the borders.
static qxTypespec* spacingType() {
    qxTypespec* ts = vscmGetRegisteredType("vcPixelSpacingVT");
    return ts != nullptr ? ts : qxIntVT;
}

static int motifLook() {
    return vcBrastileV != nullptr && vcZbUI(vcBrastileV) == vcUiMotif;
}

/*
 * ----------------------------------------------------------------------
 * Geometry helpers
 * ----------------------------------------------------------------------
 */

static vcMenuPop* rootOf(vcMenuPop* d) {
    while (d->parent != nullptr) d = d->parent;
    return d;
}

// The menu entry of display cell (r, c), or null outside the grid.
static vcMenuEntry* entryAt(vcMenuPop* d, int r, int c) {
    if (r < 0 || c < 0 || r >= d->rows || c >= d->columns) return nullptr;
    return d->transposed ? vcMenuGetEntry(d->menu, c, r) : vcMenuGetEntry(d->menu, r, c);
}

static int choosable(vcMenuEntry* e) {
    return e != nullptr && vcMenuEntryKind(e) != vcMenuEntryEmpty && vcMenuEntryEnabled(e);
}

// The cell region (the entry's border) of display cell (r, c), or null.
static vcRegion* cellOf(vcMenuPop* d, int r, int c) {
    if (r < 0 || c < 0 || r >= d->rows || c >= d->columns || d->table == nullptr) return nullptr;
    return vcTableGet(d->table, r, c);
}

static vcRegion* firstChild(vcRegion* r) {
    if (r == nullptr || r->children == nullptr) return nullptr;
    return static_cast<vcRegion*>(qxDlistHead(r->children));
}

// Part i of the entry's inner table, or null.
static vcRegion* partOf(vcMenuPop* d, int r, int c, int i) {
    vcRegion* inner = firstChild(cellOf(d, r, c));
    if (inner == nullptr || vcRegionFac(inner) != vcTableFacV) return nullptr;
    int rows, cols;
    vcTableDimensions(inner, &rows, &cols);
    return i < cols ? vcTableGet(inner, 0, i) : nullptr;
}

static vcWindow* windowOf(vcMenuPop* d) {
    if (d->window != nullptr) return d->window;
    return d->region != nullptr && !vcRegionDestroyed(d->region) ? vcRegionWindow(d->region)
                                                                  : nullptr;
}

static int alive(vcWindow* w) {
    return w != nullptr && vcWinIsAlive(w);
}

/*
 * vcMenuPop_Status --
 *     Clears the status line of the display's window and shows the text.
 */
void vcMenuPop_Status(vcMenuPop* d, const char* text) {
    vcWindow* w = d->event != nullptr ? vcEventWindow(d->event) : windowOf(d);
    if (!alive(w)) return;
    vcWinClearStatus(w);
    if (text != nullptr) vcWinAddStatus(w, text);
}

/*
 * ----------------------------------------------------------------------
 * Building a display
 * ----------------------------------------------------------------------
 */

// A label region with the text, or null when labels cannot be made.
static vcRegion* textLabel(const char* name, const char* text) {
    qxWord word = reinterpret_cast<qxWord>(text);
    vcRegion* r = vcRegionCreate1(name, vcLabelFacV, qxStringVT, &word, nullptr);
    return r;
}

/*
 * entryLabel --
 *     The label region of an entry: a label procedure's region, or a text
 *     label.  A failing procedure shows its error's text, one that makes
 *     no region "Error: " and the printed label.  "..." is added to the
 *     text of a command that asks for arguments.
 * Results:
 *     The region (a procedure's with the reference it came with, through
 *     *owned), or null when the entry has no label.
 */
static vcRegion* entryLabel(vcMenuEntry* e, int* owned, int* isText) {
    *owned = 0;
    *isText = 1;
    std::string text;
    if (e->flags & vcMenuLabelIsSexp) {
        vscmSexp proc = reinterpret_cast<vscmSexp>(e->label);
        vscmGcGuard guard(&proc);
        int made = 0;
        std::string failure;
        qxExTry(qxExAll, [&] { made = vscmFuncall(proc, nullptr, vscmVT, 0, nullptr, nullptr); },
                [&] {
                    const char* t = qxExErrV != nullptr ? qxErrText(qxExErrV) : nullptr;
                    failure = t != nullptr ? t : "";
                    qxExDispose();
                    made = -1;
                });
        if (made > 0) {
            vscmSexp answer = reinterpret_cast<vscmSexp>(qxTypeReturnDataV);
            qxWord datum = 0;
            if (vscmIsTsType(answer, vcRegionVT) && vscmGetTypespec(answer, &datum) && datum) {
                *isText = 0;
                *owned = 1;
                return vcRegionCopy(reinterpret_cast<vcRegion*>(datum));
            }
        }
        text = made < 0 ? failure : std::string("Error: ") + vscmSexpToString(proc);
    } else {
        const char* t = vcMenuEntryLabelText(e);
        if (t == nullptr) return nullptr;
        text = t;
        if (vcMenuEntryKind(e) == vcMenuEntryCommand &&
            vcCmdRequiredArgs(static_cast<vcCmd*>(e->action)) > 0 &&
            !(text.size() >= 4 && text.compare(text.size() - 3, 3, "...") == 0)) {
            text += "...";
        }
    }
    return textLabel(text.c_str(), text.c_str());
}

static vscmSexp prefPair(const char* name, qxTypespec* ts, qxWord value, vscmSexp rest) {
    vscmGcGuard guard(&rest);
    vscmGcVar v(vscmTypespecConsCopy(ts, &value));
    return vscmCons(vscmCons(vscmStringToSymbol(name), v), rest);
}

/*
 * buildCell --
 *     The region of display cell (r, c): a border named "r:c" around a
 *     one-row table of the label, the filler and the arrow or key.
 */
static void buildCell(vcMenuPop* d, int r, int c) {
    vcMenuEntry* e = entryAt(d, r, c);
    if (e == nullptr) return;
    int owned = 0, isText = 1;
    vcRegion* label = entryLabel(e, &owned, &isText);
    if (label == nullptr) return;
    vcRef<vcRegion, vcRegionCopy, vcRegionFree> holdLabel(label);
    if (owned) vcRegionFree(label);
    int vertical = d->direction == vcMenuVertical;
    int motifBar = !vertical && motifLook();
    int kind = vcMenuEntryKind(e);
    vcRegion* extra = nullptr;
    if (kind == vcMenuEntryCommand && d->showKeys && !motifBar) {
        int key = vcCmdKey(static_cast<vcCmd*>(e->action));
        if (key != -1) {
            char buffer[64];
            extra = textLabel("key", vcZbCharToString(buffer, key));
        }
    } else if (kind == vcMenuEntrySubmenu && !motifBar) {
        qxWord orient = vertical ? orientRight : orientDown;
        extra = vcRegionCreate1("arrow", vcArrowFacV, OrientVT, &orient, nullptr);
    }
    int parts = 1 + (extra != nullptr);
    int filler = vertical && (isText || parts == 2);
    parts += filler;
    char name[32];
    snprintf(name, sizeof name, "%d:%d", r, c);
    vcRegion* inner = vcTableCreate(name, 1, parts);
    vcTableCol(inner, -1, borderInvisible, 6, 6, 6, alignMiddleCenter);
    vcTableSet(inner, 0, 0, label);
    if (filler) vcTableSet(inner, 0, 1, vcRubberCreate("filler", 0, 0));
    if (extra != nullptr) vcTableSet(inner, 0, parts - 1, extra);
    // The border's options, built front to back.
    vscmGcVar prefs(nullptr);
    if (motifLook()) {
        prefs = prefPair("indented", vgAllColorVT, 17, prefs);
        prefs = prefPair("shadowed", vgAllColorVT, 16, prefs);
        prefs = prefPair("highlight", vgAllColorVT, 19, prefs);
        prefs = prefPair("invisible", qxTrueFalseVT, 1, prefs);
    }
    if (!vertical && extra != nullptr && isText) {
        prefs = prefPair("left_space", spacingType(), 6, prefs);
    }
    if (vertical) prefs = prefPair("invisible", qxTrueFalseVT, 1, prefs);
    qxWord innerWord = reinterpret_cast<qxWord>(inner);
    vcRegion* cell = vcRegionCreate1(name, vcBorderFacV, vcRegionVT, &innerWord, prefs);
    vcTableSet(d->table, r, c, cell);
    if (!vcMenuEntryEnabled(e)) vcRegionEnable(cell, 0, 0);
}

static qxWord prefOf(vcRegion* region, const char* name) {
    return vcRegionPrefGet(region, name, nullptr);
}

static void popFree(vcMenuPop* d);

/*
 * vcMenuPop_BuildDisplay --
 *     A display of the menu: a menu bar (horizontal) or the content of a
 *     pop-up (vertical), in the given region or a new one.
 * Results:
 *     The record.
 */
vcMenuPop* vcMenuPop_BuildDisplay(vcMenu* menu,        // the menu (a reference is taken)
                                  int direction,      // vcMenuHorizontal, vcMenuVertical
                                  vcRegion* region)   // the display's region, or null
{
    auto* d = static_cast<vcMenuPop*>(qxMemFlAlloc(sizeof(vcMenuPop), "vcMenuPop"));
    *d = vcMenuPop{};
    d->row = d->column = d->shownRow = d->shownColumn = -1;
    d->direction = direction;
    d->menu = vcMenuCopy(menu);
    d->savedCursor = vgDCursorArrow;
    if (region == nullptr) {
        qxWord word = reinterpret_cast<qxWord>(d);
        region = vcRegionAlloc(menu->name, vcMenuPopFacV, &word, 0);
    }
    d->region = region;
    vcRegionFocusInhibit(region);
    d->showKeys = int(prefOf(region, "show_keys") != 0);
    d->showHelp = int(prefOf(region, "show_help") != 0);
    d->warpToDefault = int(prefOf(region, "warp_to_default") != 0);
    vcRegionPrefClear(region);
    int menuRows, menuColumns;
    vcMenuDimensions(menu, &menuRows, &menuColumns);
    d->transposed = direction == vcMenuHorizontal;
    d->rows = d->transposed ? menuColumns : menuRows;
    d->columns = d->transposed ? menuRows : menuColumns;
    int tableColumns = d->columns + (d->transposed ? 1 : 0);
    d->table = vcTableCreate(menu->name, d->rows > 0 ? d->rows : 1,
                             tableColumns > 0 ? tableColumns : 1);
    if (direction == vcMenuVertical) {
        vcTableCol(d->table, -1, borderInvisible, 1, 1, 1, alignMiddleLeft);
    } else {
        int align = motifLook() ? alignLowerCenter : alignMiddleCenter;
        vcTableCol(d->table, -1, borderInvisible, 1, 4, 4, align);
        vcTableSet(d->table, 0, d->columns, vcRubberCreate("rubber", 0, 0));
    }
    for (int r = 0; r < d->rows; r++) {
        for (int c = 0; c < d->columns; c++) buildCell(d, r, c);
    }
    if (direction == vcMenuHorizontal) {
        d->child = d->table;
    } else {
        vscmGcVar prefs(nullptr);
        prefs = prefPair("top_space", spacingType(), 0, prefs);
        prefs = prefPair("bottom_space", spacingType(), 0, prefs);
        prefs = prefPair("right_space", spacingType(), 0, prefs);
        prefs = prefPair("left_space", spacingType(), 0, prefs);
        prefs = prefPair("rounded", qxTrueFalseVT, 0, prefs);
        qxWord tableWord = reinterpret_cast<qxWord>(d->table);
        d->child = vcRegionCreate1(menu->name, vcBorderFacV, vcRegionVT, &tableWord, prefs);
    }
    vcRegionAddChild(region, d->child);
    return d;
}

/*
 * vcMenuCreateDisplay --
 *     A menu bar of the menu in a new region.
 */
vcRegion* vcMenuCreateDisplay(vcMenu* menu) {
    return vcMenuPop_BuildDisplay(menu, vcMenuHorizontal, nullptr)->region;
}

// The enabled state of every cell, from the entries.
static void updateCells(vcMenuPop* d) {
    for (int r = 0; r < d->rows; r++) {
        for (int c = 0; c < d->columns; c++) {
            vcRegion* cell = cellOf(d, r, c);
            if (cell == nullptr) continue;
            int on = vcMenuEntryEnabled(entryAt(d, r, c));
            if (on != vcRegionIsEnabled(cell)) vcRegionEnable(cell, on, 1);
        }
    }
}

/*
 * vcMenuPopUpdate --
 *     Re-evaluates the enabled state of every entry of the display.
 * Side effects:
 *     1341 for a region that holds no display.
 */
void vcMenuPopUpdate(vcRegion* region) {
    updateCells(vcWidgetData<vcMenuPop>(region, vcMenuPopVT));
}

/*
 * ----------------------------------------------------------------------
 * Opening, closing, pinning
 * ----------------------------------------------------------------------
 */

static void takeGrab(vcMenuPop* d) {
    if (d->grabbed || vcRegionDestroyed(d->region)) return;
    vcRegionSetGrab(d->region, d->region);
    d->grabbed = 1;
    vcWindow* w = windowOf(d);
    if (alive(w)) d->savedCursor = vcWinSetCursor(w, vgDCursorHand);
}

static void releaseGrab(vcMenuPop* d) {
    if (!d->grabbed) return;
    d->grabbed = 0;
    if (!vcRegionDestroyed(d->region)) vcRegionSetGrab(d->region, nullptr);
    vcWindow* w = windowOf(d);
    if (alive(w)) vcWinSetCursor(w, d->savedCursor);
}

// The pointer onto the centre of the default entry's cell.
static void warpNow(vcMenuPop* d) {
    vcMenu* m = d->menu;
    if (!m->hasDefault || !alive(d->window)) return;
    int r = d->transposed ? m->defaultColumn : m->defaultRow;
    int c = d->transposed ? m->defaultRow : m->defaultColumn;
    vcRegion* cell = cellOf(d, r, c);
    if (cell == nullptr) return;
    const vgRect* a = vcRegionArea(cell);
    vgDMoveCursor(vcWinDwindow(d->window), (a->x1 + a->x2) / 2, (a->y1 + a->y2) / 2);
}

static void warpOnRefresh(qxWord data, qxWord, qxWord, qxWord) {
    auto* d = reinterpret_cast<vcMenuPop*>(data);
    warpNow(d);
}

static void warp(vcMenuPop* d) {
    if (!d->warpToDefault || !d->menu->hasDefault) return;
    if (vcRegionHasBeenReframed(d->region)) {
        warpNow(d);
    } else if (alive(d->window)) {
        vcWinCallOnRefresh(d->window, warpOnRefresh, reinterpret_cast<qxWord>(d));
    }
}

static void popWarp(vcMenuPop* d, vcEvent*) {
    warp(d);
}

// The default entry's cell of a pop-up, or null.
static vcRegion* defaultCell(vcMenuPop* d) {
    vcMenu* m = d->menu;
    return m->hasDefault ? cellOf(d, m->defaultRow, m->defaultColumn) : nullptr;
}

/*
 * vcMenuPop_Open --
 *     Shows the menu's pop-up: the cached display, else a new one; placed
 *     below a bar's entry, beside a pop-up's entry, or at the event, the
 *     default entry under the pointer; linked to its parent; grabbing.
 * Results:
 *     The display.
 */
vcMenuPop* vcMenuPop_Open(vcMenuPop* parent,    // the display it opens from, or null
                          vcWindow* owner,      // the window it belongs to
                          vcMenu* menu,         // the menu
                          vcEvent* event,       // the event that opens it
                          int code)             // that event's key code
{
    vcMenuPop* d = menu->cached;
    if (d != nullptr) {
        menu->cached = nullptr;
        updateCells(d);
    } else {
        d = vcMenuPop_BuildDisplay(menu, vcMenuVertical, nullptr);
    }
    // A new display's region has no reference until its window takes one.
    vcRef<vcRegion, vcRegionCopy, vcRegionFree> holdRegion(d->region);
    if (parent != nullptr) {
        vcRegion* pc = cellOf(parent, parent->shownRow, parent->shownColumn);
        const vgRect* a = pc != nullptr ? vcRegionArea(pc) : vcRegionArea(parent->region);
        int x, y;
        if (parent->direction == vcMenuHorizontal) {
            x = a->x1;
            y = a->y1 - 1;
        } else {
            x = a->x2 + 2;
            if (code == codeMove) {
                if (vcRegion* arrow = partOf(parent, parent->shownRow, parent->shownColumn, 2)) {
                    const vgRect* ar = vcRegionArea(arrow);
                    x = ar->x1 - (ar->x2 - ar->x1 + 1);
                }
            }
            y = a->y2;
            if (vcRegion* dc = defaultCell(d)) {
                vgSize size{};
                vcRegionSize(d->region, &size);
                vgRect whole = {0, 0, size.idealWidth - 1, size.idealHeight - 1};
                vcRegionReframe(d->region, &whole);
                y += vcRegionArea(d->region)->y2 - vcRegionArea(dc)->y2;
            }
        }
        if (d->window == nullptr) {
            d->window = vcWinCreatePopupAt(owner, d->region, x, y, popupFlags);
        } else {
            vcWinMoveReparent(d->window, owner, x, y);
            vcWinShow(d->window);
        }
        if ((code == codeLeftUp || code == codeMiddleUp || code == codeRightUp)) warp(d);
    } else {
        int ex = vcEventX(event), ey = vcEventY(event);
        vcWindow* ew = vcEventWindow(event);
        if (d->window != nullptr) {
            int x = ex, y = ey;
            if (vcRegion* dc = defaultCell(d)) {
                const vgRect* c = vcRegionArea(dc);
                x = ex - (c->x1 + c->x2) / 2;
                y = ey + vcRegionArea(d->region)->y2 - (c->y1 + c->y2) / 2;
            }
            vcWinMoveReparent(d->window, ew, x, y);
            vcWinShow(d->window);
        } else if (vcRegion* dc = defaultCell(d)) {
            d->window = vcWinCreatePopup(owner, d->region, dc, popupFlags);
        } else {
            d->window = vcWinCreatePopupAt(owner, d->region, ex, ey, popupFlags);
        }
    }
    d->parent = parent;
    if (alive(owner)) {
        vcWinForward(owner, d->window);
        vgDCursorSet(vcWinDwindow(owner), vgDCursorHand);
    }
    takeGrab(d);
    if (parent != nullptr) parent->openChild = d;
    if (event != nullptr) {
        vcEvent* copy = vcEventCopy(event);
        if (d->event != nullptr) vcEventDestroy(d->event);
        d->event = copy;
    }
    return d;
}

/*
 * vcMenuPop_Close --
 *     Takes a pop-up down: no current entry (its open child closes), then
 *     into the menu's cache, or destroyed when the cache is taken.  A
 *     pinned pop-up and a menu bar stay.
 */
void vcMenuPop_Close(vcMenuPop* d) {
    vcMenuPop_SetCurrent(d, -1, -1);
    if (d->window == nullptr || d->pinned) return;
    // The owner's pointer, a hand while the pop-up was up, is its own again.
    vcWindow* owner = alive(d->window) ? vcWinParent(d->window) : nullptr;
    if (alive(owner)) vgDCursorSet(vcWinDwindow(owner), owner->cursor);
    if (d->menu->cached != nullptr && d->menu->cached != d) {
        vcMenuPop_Destroy(d);
        return;
    }
    d->menu->cached = d;
    vcWinHide(d->window);
    vcWinMoveReparent(d->window, nullptr, 1200, 1200);
    releaseGrab(d);
    if (d->parent != nullptr) d->parent->openChild = nullptr;
    d->parent = nullptr;
    if (d->event != nullptr) vcEventDestroy(d->event);
    d->event = nullptr;
    d->buttonState = 0;
}

/*
 * vcMenuPop_CloseChain --
 *     Closes this display and its parents up to the root; a menu bar
 *     only loses its current entry.
 */
void vcMenuPop_CloseChain(vcMenuPop* d) {
    while (d != nullptr) {
        vcMenuPop* parent = d->parent;
        releaseGrab(d);
        if (d->window != nullptr) {
            vcMenuPop_Close(d);
        } else {
            vcMenuPop_SetCurrent(d, -1, -1);
        }
        d = parent;
    }
}

/*
 * vcMenuPop_Destroy --
 *     Destroys the display's window; its region and record go with it.
 */
void vcMenuPop_Destroy(vcMenuPop* d) {
    if (d->window != nullptr && vcWinIsAlive(d->window)) {
        vcWindow* w = d->window;
        vcWinDestroy(w, nullptr);
    } else if (d->window == nullptr && d->region != nullptr && !vcRegionDestroyed(d->region)) {
        vcRegionDestroy(d->region);
    }
}

/*
 * popPinup ("_Pinup") --
 *     Pins a shown pop-up up as a window of its own, or unpins it.
 * Results:
 *     TRUE when pinned.
 */
static vscmSexp popPinup(vcMenuPop* d, vcEvent*) {
    if (d->pinned) {
        vcMenuPop_Destroy(d);
        return vscmFalse();
    }
    if (d->window == nullptr || d->event == nullptr) return vscmFalse();
    if (d->menu->pinned != nullptr && d->menu->pinned != d) vcMenuPop_Destroy(d->menu->pinned);
    d->menu->pinned = d;
    d->pinned = 1;
    releaseGrab(d);
    vcWinPinup(d->window, vcEventWindow(d->event));
    vcMenuPop_SetCurrent(d, -1, -1);
    if (vcMenuPop* parent = d->parent) {
        parent->openChild = nullptr;
        d->parent = nullptr;
        vcMenuPop_CloseChain(parent);
    }
    return vscmTrue();
}

/*
 * popClose ("_Close") --
 *     The region goes: the record is freed.
 */
static void popClose(vcMenuPop* d) {
    popFree(d);
}

static void popFree(vcMenuPop* d) {
    vscmTypespecDestroy(d, vcMenuPopVT);
    vcMenu* m = d->menu;
    if (m->pinned == d) m->pinned = nullptr;
    if (m->cached == d) m->cached = nullptr;
    if (d->event != nullptr) vcEventDestroy(d->event);
    d->event = nullptr;
    if (d->grabbed && d->region != nullptr && !vcRegionDestroyed(d->region)) releaseGrab(d);
    if (d->openChild != nullptr) {
        vcMenuPop* child = d->openChild;
        d->openChild = nullptr;
        child->parent = nullptr;
        qxExTry(qxExAll, [&] { vcMenuPop_Close(child); }, [] { qxExDispose(); });
    }
    if (d->parent != nullptr && d->parent->openChild == d) d->parent->openChild = nullptr;
    vcMenuDestroy(m);
    qxMemFlFree(d, sizeof(vcMenuPop));
}

/*
 * ----------------------------------------------------------------------
 * Region operations
 * ----------------------------------------------------------------------
 */

static vcMenuPop* popCreate(vcMenu* menu, vcRegion* region) {
    return vcMenuPop_BuildDisplay(menu, vcMenuHorizontal, region);
}

// "size": the child's size, no taller than its ideal height.
static void popSize(vcMenuPop* d, vgSize* size) {
    if (d->child == nullptr || vcRegionDestroyed(d->child)) return;
    vcRegionSize(d->child, size);
    size->maxHeight = size->idealHeight;
}

static void popSizeOp(vcMenuPop* d, vgSize* size, vcRegion*, vcBrastile*) {
    popSize(d, size);
}

static void popReframe(vcMenuPop* d, vcEvent* event) {
    if (d->child != nullptr && !vcRegionDestroyed(d->child)) {
        vcRegionReframe(d->child, vcEventRect(event));
    }
}

static void popRefresh(vcMenuPop* d, vcEvent* event) {
    vgDContext* gc = vcRegionGC(d->region);
    if (gc != nullptr && vcEventRect(event) != nullptr) vgDEraseRect(gc, vcEventRect(event));
}

static vcRegion* popRegion(vcMenuPop* d) {
    return vcRegionCopy(d->region);
}

static void popDebug(vcMenuPop*, vcEvent*, long) {}

/*
 * popCreateAt ("Create") --
 *     Pops the menu up at the event.
 */
static void popCreateAt(vcMenu* menu, vcEvent* event) {
    vcMenuPop* d = vcMenuPop_Open(nullptr, vcEventWindow(event), menu, event, codeMove);
    d->buttonState = 0;
}

/*
 * ----------------------------------------------------------------------
 * The current entry
 * ----------------------------------------------------------------------
 */

static void entryHelp(vcMenuPop* d, vcMenuEntry* e) {
    if (!d->showHelp) return;
    vcMenuPop* root = rootOf(d);
    vcWindow* w = windowOf(root);
    if (!alive(w)) return;
    vcWinClearStatus(w);
    if (vcMenuEntryKind(e) == vcMenuEntryCommand) {
        auto* cmd = static_cast<vcCmd*>(e->action);
        if (!vcCmdEnabled(cmd)) {
            vcCmdDisabledError(cmd, w);
        } else if (const char* help = vcCmdHelp(cmd); help != nullptr && *help != '\0') {
            vcWinAddStatus(w, help);
        }
    } else if (vcMenuEntryKind(e) == vcMenuEntryString) {
        vcWinAddStatus(w, static_cast<const char*>(e->action));
    }
}

/*
 * vcMenuPop_SetCurrent --
 *     Makes display entry (row, column) current, (-1, -1) none: the open
 *     child closes, the old entry's label is unhighlighted, the new one's
 *     highlighted with its help shown; a display that shows an entry
 *     holds the grab.
 */
void vcMenuPop_SetCurrent(vcMenuPop* d, int row, int column) {
    d->row = row;
    d->column = column;
    if (row == d->shownRow && column == d->shownColumn) return;
    if (vcMenuPop* child = d->openChild) vcMenuPop_Close(child);
    if (vcRegion* old = partOf(d, d->shownRow, d->shownColumn, 0)) vcRegionUnhighlight(old);
    d->shownRow = row;
    d->shownColumn = column;
    vcMenuEntry* e = entryAt(d, row, column);
    if (row == -1 || e == nullptr || vcMenuEntryKind(e) == vcMenuEntryEmpty) {
        d->shownRow = d->shownColumn = -1;
        return;
    }
    entryHelp(d, e);
    if (vcRegion* label = partOf(d, row, column, 0)) vcRegionHighlight(label);
    takeGrab(d);
}

/*
 * vcMenuPop_ShowEntryHelp --
 *     Shows the current entry's help in the root window's status line.
 */
void vcMenuPop_ShowEntryHelp(vcMenuPop* d) {
    vcMenuEntry* e = entryAt(d, d->shownRow, d->shownColumn);
    if (e != nullptr && vcMenuEntryKind(e) != vcMenuEntryEmpty) entryHelp(d, e);
}

// The display entry under the event's position, or false.
static int entryUnder(vcMenuPop* d, int x, int y, int* row, int* column) {
    if (d->table == nullptr || vcRegionDestroyed(d->table)) return 0;
    int r = -1, c = -1;
    if (!vcTableXYtoRowCol(d->table, x, y, &r, &c)) return 0;
    if (r < 0 || c < 0 || r >= d->rows || c >= d->columns) return 0;
    *row = r;
    *column = c;
    return 1;
}

void vcMenuPop_TrackPointer(vcMenuPop* d, vcEvent* event) {
    int r, c;
    if (entryUnder(d, vcEventX(event), vcEventY(event), &r, &c)) {
        vcMenuPop_SetCurrent(d, r, c);
    } else {
        vcMenuPop_SetCurrent(d, -1, -1);
    }
}

void vcMenuPop_RememberDefault(vcMenuPop* d) {
    if (d->shownRow < 0) return;
    vcMenu* m = d->menu;
    m->defaultRow = d->transposed ? d->shownColumn : d->shownRow;
    m->defaultColumn = d->transposed ? d->shownRow : d->shownColumn;
    m->hasDefault = 1;
}

/*
 * vcMenuPop_OpenSubmenuAt --
 *     Makes the entry current and, for a submenu, opens it.
 */
void vcMenuPop_OpenSubmenuAt(vcMenuPop* d, int row, int column, vcEvent* event) {
    vcMenuPop_SetCurrent(d, row, column);
    if (d->shownRow < 0) return;
    vcMenuPop_RememberDefault(d);
    vcMenuEntry* e = entryAt(d, d->shownRow, d->shownColumn);
    if (vcMenuEntryKind(e) != vcMenuEntrySubmenu) return;
    auto* sub = static_cast<vcMenu*>(e->action);
    if (d->openChild != nullptr && d->openChild->menu == sub) {
        std::string text = std::string("submenu: that menu is already up: ") + sub->name;
        vcMenuPop_Status(d, text.c_str());
        return;
    }
    vcWindow* owner = windowOf(d);
    if (!alive(owner)) owner = vcEventWindow(event);
    vcMenuPop_Open(d, owner, sub, d->event != nullptr ? d->event : event, vcEventCh(event));
}

void vcMenuPop_OpenSubmenuUnderPointer(vcMenuPop* d, vcEvent* event) {
    int r = -1, c = -1;
    if (!entryUnder(d, vcEventX(event), vcEventY(event), &r, &c)) r = c = -1;
    vcMenuPop_OpenSubmenuAt(d, r, c, event);
}

void vcMenuPop_OpenCurrentSubmenu(vcMenuPop* d, vcEvent* event) {
    vcMenuPop_OpenSubmenuAt(d, d->shownRow, d->shownColumn, event);
}

/*
 * ----------------------------------------------------------------------
 * Keys
 * ----------------------------------------------------------------------
 */

/*
 * vcMenuPop_SwitchBarMenu --
 *     Moves the root menu bar to its next (+1) or previous (-1) submenu
 *     and opens it as a click on it would.
 */
void vcMenuPop_SwitchBarMenu(vcMenuPop* d, int step) {
    vcMenuPop* root = rootOf(d);
    for (vcMenuPop* p = d; p != root && p != nullptr;) {
        vcMenuPop* up = p->parent;
        vcMenuPop_Close(p);
        p = up;
    }
    if (root->columns <= 0) return;
    int row = root->shownRow >= 0 ? root->shownRow : 0;
    int start = root->shownColumn >= 0 ? root->shownColumn : 0;
    int column = start;
    do {
        column = (column + step + root->columns) % root->columns;
        vcMenuEntry* e = entryAt(root, row, column);
        if (e != nullptr && vcMenuEntryKind(e) == vcMenuEntrySubmenu && vcMenuEntryEnabled(e)) break;
    } while (column != start);
    if (column == start) return;
    vcMenuPop_SetCurrent(root, row, column);
    vcWindow* w = windowOf(root);
    vcRegion* cell = cellOf(root, row, column);
    if (!alive(w) || cell == nullptr) return;
    const vgRect* a = vcRegionArea(cell);
    int x = (a->x1 + a->x2) / 2, y = (a->y1 + a->y2) / 2;
    vcWinKey(w, codeLeftDown, x, y);
    vcWinKey(w, codeLeftUp, x, y);
}

/*
 * vcMenuPop_Move --
 *     A key move by (dc, dr): left and right leave a pop-up's first or
 *     last column towards the parent, the submenu or the bar's next
 *     menu; other moves wrap and skip entries that cannot be chosen.
 */
void vcMenuPop_Move(vcMenuPop* d, int dc, int dr, vcEvent* event) {
    int vertical = d->direction == vcMenuVertical;
    if (d->shownRow < 0) {
        int r, c;
        if (event != nullptr && entryUnder(d, vcEventX(event), vcEventY(event), &r, &c)) {
            vcMenuPop_SetCurrent(d, r, c);
        } else {
            vcMenuPop_SetCurrent(d, 0, 0);
        }
        return;
    }
    vcMenuPop* root = rootOf(d);
    int rootIsBar = root->direction == vcMenuHorizontal;
    if (vertical && dc == -1 && dr == 0) {
        if (d->shownColumn > 0) {
            vcMenuPop_SetCurrent(d, d->shownRow, d->shownColumn - 1);
        } else if (d->parent != nullptr && d->parent->direction == vcMenuVertical) {
            vcMenuPop_Close(d);
        } else if (rootIsBar) {
            vcMenuPop_SwitchBarMenu(d, -1);
        }
        return;
    }
    if (vertical && dc == 1 && dr == 0) {
        if (d->shownColumn < d->columns - 1) {
            vcMenuPop_SetCurrent(d, d->shownRow, d->shownColumn + 1);
        } else if (vcMenuEntryKind(entryAt(d, d->shownRow, d->shownColumn)) ==
                   vcMenuEntrySubmenu) {
            vcMenuPop_Execute(d, event);
        } else if (rootIsBar) {
            vcMenuPop_SwitchBarMenu(d, 1);
        }
        return;
    }
    int r = d->shownRow, c = d->shownColumn;
    do {
        r = (r + dr + d->rows) % d->rows;
        c = (c + dc + d->columns) % d->columns;
        if (choosable(entryAt(d, r, c))) break;
    } while (r != d->shownRow || c != d->shownColumn);
    vcMenuPop_SetCurrent(d, r, c);
}

/*
 * ----------------------------------------------------------------------
 * Running entries
 * ----------------------------------------------------------------------
 */

static void saveHistory(vcWindow* w, const char* line) {
    vcBrastile* shell = alive(w) ? vcWinBrastile(w) : vcBrastileV;
    vcRegion* cmdline = shell != nullptr ? vcZbGetCmdline(shell) : nullptr;
    if (cmdline != nullptr && !vcRegionDestroyed(cmdline)) vcCmdlineSaveHistory(cmdline, line);
}

/*
 * vcMenuPop_Execute --
 *     Runs the current entry: a submenu opens, a command line runs as
 *     typed text, a command runs on the data of the region that serves
 *     its facility.  Commands of "vcMenuPop" keep the pop-ups up; others
 *     close the chain first.  Both are saved in the command line's
 *     history.
 * Side effects:
 *     "execute: no valid current entry" without one; 1340 when no region
 *     serves the command's facility; a failure of the run passes on.
 */
void vcMenuPop_Execute(vcMenuPop* d, vcEvent* event) {
    vcMenuPop_SetCurrent(d, d->row, d->column);
    if (d->shownRow < 0) {
        vcMenuPop_Status(d, "execute: no valid current entry");
        return;
    }
    vcMenuEntry* e = entryAt(d, d->shownRow, d->shownColumn);
    int kind = vcMenuEntryKind(e);
    if (kind == vcMenuEntryEmpty) return;
    vcMenuPop_RememberDefault(d);
    if (kind == vcMenuEntrySubmenu) {
        vcMenuPop_OpenSubmenuAt(d, d->shownRow, d->shownColumn, event);
        if (motifLook() && d->openChild != nullptr) vcMenuPop_SetCurrent(d->openChild, 0, 0);
        return;
    }
    vcEvent* base = d->event != nullptr ? d->event : event;
    vcRef<vcEvent, vcEventCopy, vcEventDestroy> holdBase(base);
    vcEvent* run = vcEventCreate(vcEventX(base), vcEventY(base), vcEventCh(base),
                                 vcMenuEntryLabelText(e), vcEventWindow(base),
                                 vcEventRegion(base), vcEventRect(base));
    // What the entry holds is kept while the chain closes.
    void* action = e->action;
    std::string line = kind == vcMenuEntryString ? static_cast<const char*>(action) : "";
    vcCmd* cmd = kind == vcMenuEntryCommand ? vcCmdCopy(static_cast<vcCmd*>(action)) : nullptr;
    vcRegion* target;
    if (cmd != nullptr && vcCmdFac(cmd) == vcMenuPopFacV) {
        target = d->region;
    } else {
        vcMenuPop_CloseChain(d);
        target = vcEventRegion(run);
    }
    vcWindow* w = vcEventWindow(run);
    try {
        if (alive(w)) vcWinClearStatus(w);
        if (cmd == nullptr) {
            saveHistory(w, line.c_str());
            vcWinRunCmdline(w, run, line.c_str());
        } else {
            vcEvent* use = run;
            if (target == nullptr || vcRegionDestroyed(target) ||
                vcRegionFac(target) != vcCmdFac(cmd)) {
                vcRegion* found = alive(w) ? vcRegionFindFac(vcWinRegion(w), vcCmdFac(cmd))
                                           : nullptr;
                if (found == nullptr) {
                    qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_EVENT_NO_FACILITY,
                                   vcFacName(vcCmdFac(cmd)));
                }
                target = found;
                use = vcEventCreate(vcEventX(run), vcEventY(run), vcEventCh(run),
                                    vcEventString(run), w, target, nullptr);
                vcEventDestroy(run);
                run = use;
            }
            const char* name = vcCmdName(cmd);
            if (name != nullptr && strcmp(name, "<unnamed command>") != 0) saveHistory(w, name);
            vcCmdRun(cmd, 0, nullptr, run, vcRegionTypeSpec(target), vcRegionGetData(target));
        }
    } catch (...) {
        vcEventDestroy(run);
        if (cmd != nullptr) vcCmdFree(cmd);
        throw;
    }
    vcEventDestroy(run);
    if (cmd != nullptr) vcCmdFree(cmd);
}

/*
 * vcMenuPop_PassToParent ("switchmenu") --
 *     Closes this pop-up and gives the event's key to the parent's window
 *     at the same place on the screen.
 */
void vcMenuPop_PassToParent(vcMenuPop* d, vcEvent* event) {
    vcMenuPop* parent = d->parent;
    if (parent == nullptr) return;
    vcWindow* from = vcEventWindow(event);
    vcWindow* to = windowOf(parent);
    int x = vcEventX(event), y = vcEventY(event);
    if (alive(from) && alive(to)) vgDWindowTranslate(vcWinDwindow(from), vcWinDwindow(to), &x, &y);
    int code = vcEventCh(event);
    vcRef<vcWindow, vcWinCopy, vcWinFree> hold(to);
    vcMenuPop_Close(d);
    if (alive(to)) vcWinKey(to, code, x, y);
}

/*
 * ----------------------------------------------------------------------
 * Pointer zones and mouse handlers
 * ----------------------------------------------------------------------
 */

// The left edge of the arrow part minus the arrow's width, or INT_MAX.
static int arrowEdge(vcMenuPop* d, int r, int c) {
    vcRegion* arrow = partOf(d, r, c, d->direction == vcMenuVertical ? 2 : 1);
    if (arrow == nullptr) return 1 << 30;
    const vgRect* a = vcRegionArea(arrow);
    return a->x1 - (a->x2 - a->x1 + 1);
}

static void showChain(vcMenuPop* d) {
    for (vcMenuPop* p = rootOf(d); p != nullptr; p = p->openChild) {
        if (alive(p->window) && !vcWinIsMapped(p->window)) vcWinShow(p->window);
    }
}

/*
 * vcMenuPop_PointerZone --
 *     0 nothing, 1 a submenu to open, 2 an entry to run, 3 a pop-up's
 *     submenu left of its arrow, 4 the parent outside its current entry,
 *     5 the parent's current entry left of its arrow, 6 stay.
 */
int vcMenuPop_PointerZone(vcMenuPop* d, vcEvent* event) {
    if (d->window != nullptr && alive(d->window) && !vcWinIsMapped(d->window)) {
        showChain(d);
        return 6;
    }
    int x = vcEventX(event), y = vcEventY(event);
    int r, c;
    if (entryUnder(d, x, y, &r, &c)) {
        vcMenuEntry* e = entryAt(d, r, c);
        switch (vcMenuEntryKind(e)) {
        case vcMenuEntryCommand:
        case vcMenuEntryString: return 2;
        case vcMenuEntrySubmenu:
            if (d->direction == vcMenuHorizontal) return 1;
            return x < arrowEdge(d, r, c) ? 3 : 1;
        default: return 0;
        }
    }
    vcMenuPop* parent = d->parent;
    if (parent == nullptr || vgXYInRect(x, y, vcRegionArea(d->region))) return 0;
    vcWindow* from = vcEventWindow(event);
    vcWindow* to = windowOf(parent);
    if (alive(from) && alive(to)) vgDWindowTranslate(vcWinDwindow(from), vcWinDwindow(to), &x, &y);
    if (!vgXYInRect(x, y, vcRegionArea(parent->region))) return 0;
    vcRegion* cell = cellOf(parent, parent->shownRow, parent->shownColumn);
    if (cell == nullptr || !vgXYInRect(x, y, vcRegionArea(cell))) return 4;
    if (parent->direction == vcMenuHorizontal ||
        x >= arrowEdge(parent, parent->shownRow, parent->shownColumn)) {
        return 6;
    }
    return 5;
}

void vcMenuPop_TrackButton(vcMenuPop* d, vcEvent* event) {
    vcWindow* w = vcEventWindow(event);
    if (!alive(w) || vcWinIsHidden(w)) return;
    vcMenuPop* root = rootOf(d);
    int down = vgDMouseState(vcWinDdisplay(w)) != 0;
    if (root->buttonState == 0 && down) root->buttonState = 1;
    if (root->buttonState == 1 && !down) root->buttonState = 0;
}

// The display stays alive while a handler runs (closing may free it).
struct PopHold {
    vcRegion* r;
    explicit PopHold(vcMenuPop* d) : r(vcRegionCopy(d->region)) {}
    ~PopHold() { vcRegionFree(r); }
    int gone() const { return vcRegionDestroyed(r); }
};

static void mouseMove(vcMenuPop* d, vcEvent* event) {
    PopHold hold(d);
    vcMenuPop* root = rootOf(d);
    if (root->buttonState == 1) {
        switch (vcMenuPop_PointerZone(d, event)) {
        case 0:
        case 2:
        case 3: vcMenuPop_TrackPointer(d, event); break;
        case 1: vcMenuPop_OpenSubmenuUnderPointer(d, event); break;
        case 4: vcMenuPop_PassToParent(d, event); break;
        case 5: vcMenuPop_Close(d); break;
        default: break;
        }
    }
    if (!hold.gone()) vcMenuPop_TrackButton(d, event);
}

static void mouseDown(vcMenuPop* d, vcEvent* event) {
    PopHold hold(d);
    switch (vcMenuPop_PointerZone(d, event)) {
    case 1: vcMenuPop_OpenSubmenuUnderPointer(d, event); break;
    case 2:
    case 3: vcMenuPop_TrackPointer(d, event); break;
    case 4: vcMenuPop_PassToParent(d, event); break;
    case 5: vcMenuPop_Close(d); break;
    default: break;
    }
    if (hold.gone()) return;
    rootOf(d)->buttonState = 1;
    vcMenuPop_TrackButton(d, event);
}

static void mouseUp(vcMenuPop* d, vcEvent* event) {
    PopHold hold(d);
    vcMenuPop* root = rootOf(d);
    int state = root->buttonState;
    int zone = vcMenuPop_PointerZone(d, event);
    if (motifLook() && state <= 1 && (zone == 5 || zone == 6)) {
        vcMenuPop_SetCurrent(d, 0, 0);
        return;
    }
    if (state != 1) {
        root->buttonState = 2;
        vcMenuPop_TrackButton(d, event);
        return;
    }
    int after = 2;
    switch (zone) {
    case 0: vcMenuPop_CloseChain(d); break;
    case 1:
    case 3: vcMenuPop_OpenSubmenuUnderPointer(d, event); break;
    case 2:
        root->buttonState = 0;
        after = 0;
        vcMenuPop_Execute(d, event);
        break;
    case 4: vcMenuPop_PassToParent(d, event); break;
    case 5:
    case 6: warp(d); break;
    default: break;
    }
    if (hold.gone()) return;
    rootOf(d)->buttonState = after;
    vcMenuPop_TrackButton(d, event);
}

/*
 * ----------------------------------------------------------------------
 * Key callbacks
 * ----------------------------------------------------------------------
 */

static void keyLeft(vcMenuPop* d, vcEvent* e) { vcMenuPop_Move(d, -1, 0, e); }
static void keyRight(vcMenuPop* d, vcEvent* e) { vcMenuPop_Move(d, 1, 0, e); }
static void keyUp(vcMenuPop* d, vcEvent* e) { vcMenuPop_Move(d, 0, -1, e); }
static void keyDown(vcMenuPop* d, vcEvent* e) { vcMenuPop_Move(d, 0, 1, e); }
static void popHighlight(vcMenuPop* d, vcEvent* e) { vcMenuPop_TrackPointer(d, e); }
static void popSubmenu(vcMenuPop* d, vcEvent* e) { vcMenuPop_OpenSubmenuUnderPointer(d, e); }
static void popExecute(vcMenuPop* d, vcEvent* e) { vcMenuPop_Execute(d, e); }
static void popSwitch(vcMenuPop* d, vcEvent* e) { vcMenuPop_PassToParent(d, e); }

// "MenuBar": keyboard use of a menu bar begins, or ends.
static void popMenuBar(vcMenuPop* d, vcEvent*) {
    if (!d->grabbed) {
        vcMenuPop_SetCurrent(d, 0, 0);
    } else {
        vcMenuPop_CloseChain(d);
    }
}

// "Cancel": a bar's pop-up closes the whole chain, other pop-ups themselves.
static void popCancel(vcMenuPop* d, vcEvent*) {
    vcMenuPop* root = rootOf(d);
    if (d->parent != nullptr && d->parent == root && root->direction == vcMenuHorizontal) {
        vcMenuPop_CloseChain(d);
    } else if (d->window != nullptr) {
        vcMenuPop_Close(d);
    } else {
        vcMenuPop_CloseChain(d);
    }
}

/*
 * ----------------------------------------------------------------------
 * Initialisation
 * ----------------------------------------------------------------------
 */

static const vscmCallbackRec popCallbacks[] = {
    {vcScriptFn<popCreate>, "_Create", vcMenuPopVT, 2, {vcMenuVT, vcRegionVT}},
    {vcScriptFn<popSize>, "size", qxVoidVT, 2, {vcMenuPopVT, vgSizeT}},
    {vcScriptFn<popSizeOp>, "_Size", qxVoidVT, 4, {vcMenuPopVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<popReframe>, "_Reframe", qxVoidVT, 2, {vcMenuPopVT, vcEventVT}},
    {vcScriptFn<popCreateAt>, "Create", qxVoidVT, 2, {vcMenuVT, vcEventVT}},
    {vcScriptFn<popClose>, "_Close", qxVoidVT, 1, {vcMenuPopVT}},
    {vcScriptFn<popRefresh>, "_Refresh", qxVoidVT, 2, {vcMenuPopVT, vcEventVT}},
    {vcScriptFn<popPinup>, "_Pinup", vscmVT, 2, {vcMenuPopVT, vcEventVT}},
    {vcScriptFn<popRegion>, "_Region", vcRegionVT, 1, {vcMenuPopVT}},
    {vcScriptFn<popWarp>, "warp", qxVoidVT, 2, {vcMenuPopVT, vcEventVT}},
    {vcScriptFn<popDebug>, "Debug", qxVoidVT, 3, {vcMenuPopVT, vcEventVT, qxTrueFalseVT}},
    {vcScriptFn<keyLeft>, "left", qxVoidVT, 2, {vcMenuPopVT, vcEventVT}},
    {vcScriptFn<keyRight>, "right", qxVoidVT, 2, {vcMenuPopVT, vcEventVT}},
    {vcScriptFn<keyUp>, "up", qxVoidVT, 2, {vcMenuPopVT, vcEventVT}},
    {vcScriptFn<keyDown>, "down", qxVoidVT, 2, {vcMenuPopVT, vcEventVT}},
    {vcScriptFn<popHighlight>, "highlight", qxVoidVT, 2, {vcMenuPopVT, vcEventVT}},
    {vcScriptFn<popSubmenu>, "submenu", qxVoidVT, 2, {vcMenuPopVT, vcEventVT}},
    {vcScriptFn<popExecute>, "execute", qxVoidVT, 2, {vcMenuPopVT, vcEventVT}},
    {vcScriptFn<popSwitch>, "switchmenu", qxVoidVT, 2, {vcMenuPopVT, vcEventVT}},
    {vcScriptFn<popMenuBar>, "MenuBar", qxVoidVT, 2, {vcMenuPopVT, vcEventVT}},
    {vcScriptFn<popCancel>, "Cancel", qxVoidVT, 2, {vcMenuPopVT, vcEventVT}},
    {vcScriptFn<mouseMove>, "MouseMove", qxVoidVT, 2, {vcMenuPopVT, vcEventVT}},
    {vcScriptFn<mouseDown>, "MouseDown", qxVoidVT, 2, {vcMenuPopVT, vcEventVT}},
    {vcScriptFn<mouseUp>, "MouseUp", qxVoidVT, 2, {vcMenuPopVT, vcEventVT}},
};

static const vcWidgetType popTypes[] = {{vcMenuPopVT, 0}, {vcMenuDirectionVT, 0}};

static const qxPrefRow popPrefs[] = {
    {"show_keys", qxTrueFalseVT, 1, VCORE_HELP_2355},
    {"show_help", qxTrueFalseVT, 1, VCORE_HELP_2356},
    {"warp_to_default", qxTrueFalseVT, 1, VCORE_HELP_2357},
};

static const vcWidgetModule popModule = {"vcMenuPop", vcMenuPopVT, &vcMenuPopFacV, 1,
                                         nullptr, nullptr, popCallbacks, popTypes, popPrefs};

/*
 * vcMenuPopInit --
 *     Creates the facility "vcMenuPop": its callbacks, typespecs and
 *     preferences; its script file binds the keys and the pointer.
 */
void vcMenuPopInit() {
    vcWidgetInit(&popModule);
}
