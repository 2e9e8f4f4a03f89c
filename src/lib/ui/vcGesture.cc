// vcGesture.cc -- gestures: the path rule, the stroke under way with its
// exclusive-or grid and trail, and the gesture tables of the facilities.

#include "vcGesture.h"

#include "vcCmd.h"
#include "vcCmdRun.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"
#include "vcWin.h"
#include "vcoreMsg.h"

#include "vgColor.h"
#include "vgDContext.h"
#include "vgDDraw.h"
#include "vgDPoly.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmType.h"

#include "qxErr.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxPref.h"
#include "qxStr.h"
#include "qxStrBuf.h"

#include <cstdlib>

static const char* gestureTableFormat(qxWord) {
    return "vcGestureTable";
}

static const qxTypePtrOps gestureTableOps = {gestureTableFormat, nullptr, nullptr};

constinit qxTypespec vcGestureTableTS = {"vcGestureTableVT", &qxPointerNoAllocTB, &gestureTableOps,
                                         1};

static const qxTypePtrOps gestureOps = VC_WIDGET_PRINT(vcGesture, region);

// The record of a gesture in progress, the data of the facility's regions.
constinit qxTypespec vcGestureTS = {"vcGestureVT", &qxPointerNoAllocTB, &gestureOps, 1};

vcFacility* vcGestureFacV;

/*
 * ----------------------------------------------------------------------
 * Tables
 * ----------------------------------------------------------------------
 */

/*
 * vcGestureCreate --
 *     Makes an empty table that grows by itself; with a name, the table is
 *     also bound to that script variable of the environment.
 */
vcGestureTable* vcGestureCreate(const char* name,   // variable name, static, or null
                                vscmSexp env)       // where it is bound
{
    vcGestureTable* table = qxSymCreate(1, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymStCpy, qxSymStFree);
    qxSymDynamic(table, 2.0, 2.0);
    if (name != nullptr) {
        qxWord word = reinterpret_cast<qxWord>(table);
        vscmRegisterVariable(name, vcGestureTableVT, &word, env);
    }
    return table;
}

/*
 * vcGestureDestroy --
 *     Frees the table, its keys and the reference of every command in it;
 *     script values that still hold it read as deleted.
 */
void vcGestureDestroy(vcGestureTable* table) {
    if (table == nullptr) return;
    vscmTypespecDestroy(table, vcGestureTableVT);
    qxSymDestroy(table, qxSymAdapt<vcCmdFree>);
}

// The command bound to a path, or null (borrowed).
vcCmd* vcGestureGet(vcGestureTable* table, const char* path) {
    return reinterpret_cast<vcCmd*>(qxSymFetch(table, path));
}

// Binds cmd (a new reference) to path, releasing the command it replaces.
static void bind(vcGestureTable* table, const std::string& path, vcCmd* cmd) {
    vcCmdCopy(cmd);
    vcCmd* old = reinterpret_cast<vcCmd*>(qxSymStore(table, path.c_str(), reinterpret_cast<qxWord>(cmd)));
    if (old != nullptr) vcCmdFree(old);
}

/*
 * ----------------------------------------------------------------------
 * The path rule
 * ----------------------------------------------------------------------
 */

static int rowOf(int cell) { return cell % 3; }
static int columnOf(int cell) { return cell / 3; }
static int cellAt(int row, int column) { return row + 3 * column; }
static char digitOf(int cell) { return char('1' + cell); }

/*
 * vcGesture_Grid --
 *     The lines a third of the box in from each edge (integer thirds).
 */
void vcGesture_Grid(int32_t x1, int32_t y1, int32_t x2, int32_t y2, vcGestureGrid* grid) {
    int64_t w = (int64_t(x2) - x1) / 3, h = (int64_t(y2) - y1) / 3;
    grid->left = int32_t(x1 + w);
    grid->right = int32_t(x2 - w);
    grid->lower = int32_t(y1 + h);
    grid->upper = int32_t(y2 - h);
}

int vcGesture_TooSmall(const vcGestureGrid* g) {
    return int64_t(g->upper) - g->lower < 8 && int64_t(g->right) - g->left < 8;
}

int vcGesture_Cell(const vcGestureGrid* g, int32_t x, int32_t y) {
    int row = y > g->upper ? 0 : y > g->lower ? 1 : 2;
    int column = x <= g->left ? 0 : x <= g->right ? 1 : 2;
    return cellAt(row, column);
}

/*
 * vcGesture_Step --
 *     Appends a cell to a path, first the cells that make the step one of
 *     a shared side: a step over a whole row passes the middle row, one
 *     over a whole column the middle column, and a diagonal step turns in
 *     the old column first.
 * Side effects:
 *     *prev becomes cell.  A cell equal to *prev is appended again (the
 *     callers skip repeated cells).
 */
void vcGesture_Step(std::string* path,   // the digits so far
                    int* prev,           // the last cell, -1 for none
                    int cell)            // the new cell
{
    if (*prev >= 0 && *prev != cell) {
        int r = rowOf(cell), c = columnOf(cell), r0 = rowOf(*prev), c0 = columnOf(*prev);
        if (std::abs(r - r0) > 1) {
            vcGesture_Step(path, prev, cellAt(1, c));
        } else if (std::abs(c - c0) > 1) {
            vcGesture_Step(path, prev, cellAt(r, 1));
        } else if (r != r0 && c != c0) {
            vcGesture_Step(path, prev, cellAt(r, c0));
        }
    }
    path->push_back(digitOf(cell));
    *prev = cell;
}

// Takes one trail point into a path whose last cell is *prev.
static void takePoint(std::string* path, int* prev, const vcGestureGrid* g, int32_t x, int32_t y) {
    int cell = vcGesture_Cell(g, x, y);
    if (cell != *prev) vcGesture_Step(path, prev, cell);
}

/*
 * vcGesture_PathOf --
 *     The path of a stroke: empty for fewer than 3 points or a middle cell
 *     below 8 x 8 pixels, else the chain of the cells of its points.
 */
std::string vcGesture_PathOf(const int32_t* xy,   // x, y pairs
                             int n)               // number of points
{
    std::string path;
    if (n < 3) return path;
    int32_t x1 = xy[0], y1 = xy[1], x2 = xy[0], y2 = xy[1];
    for (int i = 1; i < n; i++) {
        x1 = std::min(x1, xy[2 * i]);
        x2 = std::max(x2, xy[2 * i]);
        y1 = std::min(y1, xy[2 * i + 1]);
        y2 = std::max(y2, xy[2 * i + 1]);
    }
    vcGestureGrid g;
    vcGesture_Grid(x1, y1, x2, y2, &g);
    if (vcGesture_TooSmall(&g)) return path;
    int prev = -1;
    for (int i = 0; i < n; i++) takePoint(&path, &prev, &g, xy[2 * i], xy[2 * i + 1]);
    return path;
}

// A step of exactly one row and one column.
static bool diagonal(int a, int b) {
    return std::abs(rowOf(a) - rowOf(b)) == 1 && std::abs(columnOf(a) - columnOf(b)) == 1;
}

// Every side-sharing variant of cells from the first diagonal step at or
// after index from: the turn in the old row, then the turn in the old column.
static void expand(std::vector<int> cells, size_t from, std::vector<std::string>* out) {
    for (size_t i = std::max<size_t>(from, 1); i < cells.size(); i++) {
        int a = cells[i - 1], b = cells[i];
        if (!diagonal(a, b)) continue;
        std::vector<int> turned = cells;
        turned.insert(turned.begin() + long(i), cellAt(rowOf(a), columnOf(b)));
        expand(std::move(turned), i + 1, out);
        cells.insert(cells.begin() + long(i), cellAt(rowOf(b), columnOf(a)));
        expand(std::move(cells), i + 1, out);
        return;
    }
    std::string path;
    for (int cell : cells) path.push_back(digitOf(cell));
    out->push_back(std::move(path));
}

/*
 * vcGesture_Expand --
 *     The paths Set binds for a text: blanks dropped, each diagonal step
 *     bound both ways round; steps of two cells stay as they are.
 * Side effects:
 *     1356 (the text) for a character other than a digit 1-9 or a blank;
 *     1600 (the text) for more than VC_GESTURE_MAX_DIAGONALS diagonal steps.
 */
std::vector<std::string> vcGesture_Expand(const char* text) {
    std::vector<int> cells;
    for (const char* p = text; *p != '\0'; p++) {
        if (*p == ' ' || *p == '\t') continue;
        if (*p < '1' || *p > '9') {
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_GESTURE_PATH, text);
        }
        cells.push_back(*p - '1');
    }
    int diagonals = 0;
    for (size_t i = 1; i < cells.size(); i++) diagonals += diagonal(cells[i - 1], cells[i]);
    if (diagonals > VC_GESTURE_MAX_DIAGONALS) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_GESTURE_DIAGONALS, text);
    }
    std::vector<std::string> out;
    expand(std::move(cells), 1, &out);
    return out;
}

/*
 * ----------------------------------------------------------------------
 * Drawing
 * ----------------------------------------------------------------------
 */

// The frame of the box and the four grid lines; drawn twice it is gone.
static void drawGrid(vcGesture* g) {
    vgRect box = {g->x1, g->y1, g->x2, g->y2};
    vgDFrameRect(g->context, &box);
    vgDLine(g->context, g->x1, g->lower, g->x2, g->lower);
    vgDLine(g->context, g->x1, g->upper, g->x2, g->upper);
    vgDLine(g->context, g->left, g->y1, g->left, g->y2);
    vgDLine(g->context, g->right, g->y1, g->right, g->y2);
}

// Trail point i in full (the polygon's own points are cut to 16 bits).
static void trailPoint(vcGesture* g, int i, int32_t* x, int32_t* y) {
    vgDPoly* p = g->trail;
    if (p->wide != nullptr) {
        *x = p->wide[2 * i];
        *y = p->wide[2 * i + 1];
    } else {
        *x = p->points[i].x;
        *y = p->points[i].y;
    }
}

// Every segment of the trail, from the last back to the first, each drawn
// from its earlier point to its later one as the stroke drew it: a thin
// line's pixels depend on the direction it is drawn in, and only the same
// pixels erase a sloped segment.
static void drawTrail(vcGesture* g) {
    int n = vgDPolySize(g->trail);
    for (int i = n - 1; i > 0; i--) {
        int xa, ya, xb, yb;
        trailPoint(g, i - 1, &xa, &ya);
        trailPoint(g, i, &xb, &yb);
        vgDLine(g->context, xa, ya, xb, yb);
    }
}

/*
 * ----------------------------------------------------------------------
 * The stroke
 * ----------------------------------------------------------------------
 */

static void setPath(vcGesture* g, const std::string& path) {
    qxStrBufClear(g->path);
    qxStrBufAppendN(g->path, path.data(), path.size());
}

// The path of every trail point under the current lines.
static void recomputePath(vcGesture* g) {
    int n = vgDPolySize(g->trail);
    std::vector<int32_t> xy(size_t(2 * n));
    for (int i = 0; i < n; i++) trailPoint(g, i, &xy[2 * i], &xy[2 * i + 1]);
    std::string path;
    vcGestureGrid grid = {g->lower, g->upper, g->left, g->right};
    g->prevCell = -1;
    if (n >= 3 && !vcGesture_TooSmall(&grid)) {
        for (int i = 0; i < n; i++) takePoint(&path, &g->prevCell, &grid, xy[2 * i], xy[2 * i + 1]);
    }
    setPath(g, path);
    g->pathValid = n >= 3;
}

/*
 * vcGesture_Track --
 *     Takes a point into a stroke's record: the trail, the last point, the
 *     box, the grid lines and the path.  While the lines stay put only the
 *     new point's cell is taken; when one moves the path is recomputed.
 */
void vcGesture_Track(vcGesture* g, int32_t x, int32_t y) {
    vgDPolyPoint(g->trail, x, y);
    g->lastX = x;
    g->lastY = y;
    g->x1 = std::min(g->x1, x);
    g->y1 = std::min(g->y1, y);
    g->x2 = std::max(g->x2, x);
    g->y2 = std::max(g->y2, y);
    vcGestureGrid grid;
    vcGesture_Grid(g->x1, g->y1, g->x2, g->y2, &grid);
    bool moved = grid.lower != g->lower || grid.upper != g->upper || grid.left != g->left ||
                 grid.right != g->right;
    g->lower = grid.lower;
    g->upper = grid.upper;
    g->left = grid.left;
    g->right = grid.right;
    if (moved || !g->pathValid) {
        recomputePath(g);
    } else if (!vcGesture_TooSmall(&grid)) {
        int before = g->prevCell;
        int cell = vcGesture_Cell(&grid, x, y);
        if (cell != before) {
            std::string added;
            vcGesture_Step(&added, &g->prevCell, cell);
            qxStrBufAppendN(g->path, added.data(), added.size());
        }
    }
}

// Adds a point: the grid erased, the segment drawn from the last point to
// the new one (as drawTrail draws it again), the point taken in, the grid
// drawn again.
static void extend(vcGesture* g, int32_t x, int32_t y) {
    drawGrid(g);
    vgDLine(g->context, g->lastX, g->lastY, x, y);
    vcGesture_Track(g, x, y);
    drawGrid(g);
}

/*
 * vcGesture_WindowOf --
 *     The window of the event that starts a stroke or a drag.
 * Side effects:
 *     1324 (the event's region) when the event is in no window.
 */
vcWindow* vcGesture_WindowOf(vcEvent* event) {
    vcWindow* window = vcEventWindow(event);
    if (window == nullptr) {
        vcRegion* region = vcEventRegion(event);
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_REGION_NO_WINDOW,
                       region != nullptr ? vcRegionName(region) : "(none)");
    }
    return window;
}

static vcGesture* gestureOf(vcRegion* region) {
    return vcWidgetData<vcGesture>(region, vcGestureVT);
}

/*
 * gestureStart ("Start") --
 *     Begins a stroke at the event's point: the record, its exclusive-or
 *     context clipped to the rectangle, the region that takes the window's
 *     grab, and the first grid.
 */
static void gestureStart(vcGestureTable* table,   // where Finish looks the path up
                         vcEvent* event,          // the press
                         vgRect* rect,            // where the stroke is drawn
                         int colour)              // its colour index
{
    vcWindow* window = vcGesture_WindowOf(event);
    vcRegion* root = vcWinRegion(window);
    (void)qxPrefVal(vcFacPreferences(vcGestureFacV), "threshold");
    auto* g = static_cast<vcGesture*>(qxMemFlAlloc(sizeof(vcGesture), "vcGesture"));
    *g = vcGesture{};
    int32_t x = vcEventX(event), y = vcEventY(event);
    g->context = vgDCreateContext(vcWinDwindow(window));
    vgDColor(g->context, colour);
    vgDRasterop(g->context, vgRopXor);
    g->clip = *rect;
    vgDClip(g->context, rect, nullptr);
    g->trail = vgDPolyCreate(100);
    vgDPolyPoint(g->trail, x, y);
    g->lastX = g->x1 = g->x2 = g->left = g->right = x;
    g->lastY = g->y1 = g->y2 = g->lower = g->upper = y;
    g->path = qxStrBufCreate(100);
    g->start = vcEventCopy(event);
    g->table = table;
    g->prevCell = -1;
    qxWord word = reinterpret_cast<qxWord>(g);
    g->region = vcRegionAlloc("vcGesture", vcGestureFacV, &word, 0);
    vcRegionAddChild(root, g->region);
    vcRegionReframe(g->region, rect);
    vcRegionSetGrab(root, g->region);
    drawGrid(g);
}

// "Move": the stroke goes on to the event's point.
static void gestureMove(vcGesture* g, vcEvent* event) {
    extend(g, vcEventX(event), vcEventY(event));
}

// "Cancel": the region goes, and with it the drawing and the record.
static void gestureCancel(vcGesture* g, vcEvent*) {
    vcRegionDestroy(g->region);
}

/*
 * gestureFinish ("Finish") --
 *     Ends the stroke at the event's point and runs the command bound to
 *     its path, with an event that carries the stroke's box; an unbound
 *     path is shown in the window's status line.
 * Side effects:
 *     The gesture region is destroyed first; a failure of the command
 *     passes on after the event and the path are freed.
 */
static void gestureFinish(vcGesture* g, vcEvent* event) {
    extend(g, vcEventX(event), vcEventY(event));
    char* path = qxStrCpy(qxStrBufString(g->path));
    vgRect box = {g->x1, g->y1, g->x2, g->y2};
    vcGestureTable* table = g->table;
    vcWindow* window = vcEventWindow(event);
    vcEvent* done = vcEventCreate(vcEventX(event), vcEventY(event), vcEventCh(event),
                                  vcEventString(event), window, vcEventRegion(g->start), &box);
    long tag = 0;
    qxErr* error = nullptr;
    qxExTry(qxExAll, [&] {
        vcRegionDestroy(g->region);
        vcCmd* cmd = vcGestureGet(table, path);
        if (cmd == nullptr) {
            if (window == nullptr) return;
            qxErr* e = qxErrBuild(nullptr, VCORE_MSG_FILE, VCORE_GESTURE_UNKNOWN, path);
            std::string text = qxErrText(e);
            qxErrDestroy(e);
            vcWinClearStatus(window);
            vcWinAddStatus(window, text.c_str());
        } else {
            qxTypespec* ts = vcFacTs(vcCmdFac(cmd));
            vcCmdRun(cmd, 0, nullptr, done, ts, window != nullptr ? vcWinData(window, ts) : 0);
        }
    }, [&] {
        tag = qxExTagV;
        error = qxExErrV;
        qxExErrV = nullptr;
    });
    vcEventDestroy(done);
    qxStrFree(path);
    if (tag != 0) qxExThrow(tag, error);
}

/*
 * gestureRefresh ("_Refresh") --
 *     Draws the trail and grid again inside the event's rectangle, after
 *     the window below them was drawn there.
 */
static void gestureRefresh(vcGesture* g, vcEvent* event) {
    vgRect old;
    const vgRect* r = vcEventRect(event);
    vgRect clip = r != nullptr ? *r : g->clip;
    vgRect cut;
    if (!vgInceptRect(&clip, &g->clip, &cut)) return;
    vgDClip(g->context, &cut, &old);
    drawTrail(g);
    drawGrid(g);
    vgDClip(g->context, &g->clip, nullptr);
}

// "_Close": the trail and grid erased, the record freed.
static void gestureClose(vcGesture* g) {
    drawGrid(g);
    drawTrail(g);
    vgDBufferFlush();
    vgDPolyDestroy(g->trail);
    vgDDestroyContext(g->context);
    vcEventDestroy(g->start);
    vscmTypespecDestroy(g, vcGestureVT);
    qxStrBufDestroy(g->path);
    qxMemFlFree(g, sizeof(vcGesture));
}

/*
 * vcGestureCmd --
 *     The command bound to the current path of a stroke, or null.
 * Side effects:
 *     1341 when the region holds no stroke.
 */
vcCmd* vcGestureCmd(vcRegion* region) {
    vcGesture* g = gestureOf(region);
    return vcGestureGet(g->table, qxStrBufString(g->path));
}

// Binds one path text (any script value, as text) and its variants.
static void setOne(vcGestureTable* table, vscmSexp value, vcCmd* cmd) {
    auto* text = reinterpret_cast<char*>(vscmSexpToTypespecData(qxStringVT, value));
    std::vector<std::string> paths;
    qxExTry(qxExAll, [&] { paths = vcGesture_Expand(text != nullptr ? text : ""); }, [&] {
        qxStrFree(text);
        qxExThrow(qxExTagV, qxExErrV);
    });
    qxStrFree(text);
    for (const std::string& p : paths) bind(table, p, cmd);
}

/*
 * gestureSet ("Set") --
 *     Binds the command to a path, or to each path of a list or vector.
 */
static void gestureSet(vcGestureTable* table, vscmSexp paths, vcCmd* cmd) {
    vscmGcGuard guard(&paths);
    if (vscmTypeOf(paths) == vscmTypeCons) {
        for (vscmSexp p = paths; vscmTypeOf(p) == vscmTypeCons; p = vscmCdr(p)) {
            setOne(table, vscmCar(p), cmd);
        }
    } else if (vscmTypeOf(paths) == vscmTypeVector) {
        for (int i = 0; i < vscmVectorLength(paths); i++) {
            setOne(table, vscmVectorElems(paths)[i], cmd);
        }
    } else {
        setOne(table, paths, cmd);
    }
}

/*
 * ----------------------------------------------------------------------
 * Initialisation
 * ----------------------------------------------------------------------
 */

static const vscmCallbackRec gestureCallbacks[] = {
    {vcScriptFn<gestureStart>, "Start", qxVoidVT, 4,
     {vcGestureTableVT, vcEventVT, vgRectVT, vgAllColorVT}},
    {vcScriptFn<gestureMove>, "Move", qxVoidVT, 2, {vcGestureVT, vcEventVT}},
    {vcScriptFn<gestureCancel>, "Cancel", qxVoidVT, 2, {vcGestureVT, vcEventVT}},
    {vcScriptFn<gestureFinish>, "Finish", qxVoidVT, 2, {vcGestureVT, vcEventVT}},
    {vcScriptFn<gestureRefresh>, "_Refresh", qxVoidVT, 2, {vcGestureVT, vcEventVT}},
    {vcScriptFn<gestureClose>, "_Close", qxVoidVT, 1, {vcGestureVT}},
    {vcScriptFn<gestureSet>, "Set", qxVoidVT, 3, {vcGestureTableVT, vscmVT, vcCmdVT}},
};

static const qxPrefRow gesturePrefs[] = {
    {"threshold", qxPositiveIntVT, 50, VCORE_HELP_2115},
};

static const vcWidgetModule gestureModule = {
    "vcGesture", vcGestureVT, &vcGestureFacV, 1, nullptr, nullptr,
    gestureCallbacks, {}, gesturePrefs};

/*
 * vcGestureInit --
 *     Creates the facility "vcGesture" with its functions and the
 *     preference "threshold"; its script file binds the pointer codes.
 */
void vcGestureInit() {
    vcWidgetInit(&gestureModule);
}
