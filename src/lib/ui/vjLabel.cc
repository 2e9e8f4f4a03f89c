// vjLabel.cc -- stroke-font labels: double-byte text in 16 x 16 cells of
// the kanji stroke font, with colours, reverse video, underlining, a
// cursor cell and horizontal scrolling that keeps the cursor in view.

#include "vjLabel.h"

#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"
#include "vcZb.h"
#include "vcoreMsg.h"

#include "vgDContext.h"
#include "vgDDraw.h"
#include "vgSize.h"
#include "vgStk.h"
#include "vgStkText.h"

#include "vscmPrim.h"

#include "qxErr.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxStr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

static const char* labelFormat(qxWord value) {
    const vjLabel* l = reinterpret_cast<const vjLabel*>(value);
    return l != nullptr && l->text != nullptr ? l->text : "";
}

static const qxTypePtrOps labelOps = {labelFormat, nullptr, nullptr};
constinit qxTypespec vjLabelTS = {"vjLabelVT", &qxPointerNoAllocTB, &labelOps, 1};

vcFacility* vjLabelFacV;

// The cell size and the measuring search's limit.
enum { cellSize = 16, cursorBlock = 8, searchSteps = 1000 };

/*
 * ----------------------------------------------------------------------
 * Characters
 * ----------------------------------------------------------------------
 */

static bool isLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF);
}

static bool isTrail(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

int vjLabel_CharLength(const char* text) {
    const auto* b = reinterpret_cast<const unsigned char*>(text);
    return isLead(b[0]) && isTrail(b[1]) ? 2 : 1;
}

// The bytes the font is given for a character: a lead byte on its own
// would not decode, so it is shown as the unknown glyph (byte 0x80).
static std::string glyphOf(const char* text, int length) {
    if (length == 1 && isLead(static_cast<unsigned char>(text[0]))) return "\x80";
    return std::string(text, size_t(length));
}

// The whole text as the font is given it.
static std::string glyphText(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0';) {
        int n = vjLabel_CharLength(p);
        out += glyphOf(p, n);
        p += n;
    }
    return out;
}

static vgStkFontRec* kanji() {
    return vgStkLib(vgStkKanji);
}

// The advance of a glyph (or text) at the cell size, truncated.
static int64_t strokeWidth(const std::string& glyphs) {
    return int64_t(vgStkWidth(kanji(), qxStrEncode(glyphs.c_str()), cellSize, cellSize));
}

// The colour index of an attribute's colour number.
static int attributeColour(unsigned char attribute) {
    static const int colours[8] = {0, 1, 2, 3, 4, 5, 14, 15};
    return colours[attribute & 0x07];
}

/*
 * ----------------------------------------------------------------------
 * The cell renderer
 * ----------------------------------------------------------------------
 */

// The stroke context's line function: its argument is the drawing context
// whose colour was set for the glyph (vcRegionGC would set the region's).
static void strokeLine(void* arg, int x0, int y0, int x1, int y1) {
    vgDLine(static_cast<vgDContext*>(arg), x0, y0, x1, y1);
}

// The stroke context, drawing through gc.
static vgStkContext* drawingWith(vgStkContext* stroke, vgDContext* gc) {
    stroke->lineArg = gc;
    return stroke;
}

// Draws one cell: background, glyph (bottom left at the cell's corner),
// underline along the lower edge.
static void drawCell(vcRegion* region, vgStkContext* stroke, const vgRect& cell,
                     const std::string& glyph, int background, int foreground, bool underline) {
    vgDContext* gc = vcRegionGC(region);
    int fill = vgDFillstyle(gc, vgFillSolid);
    vgDColor(gc, background);
    vgDFillRect(gc, &cell);
    vgDColor(gc, foreground);
    int x = cell.x1, y = cell.y1;
    vgStkDrawText(drawingWith(stroke, gc), qxStrEncode(glyph.c_str()), &x, &y, vgStkJustRaw);
    if (underline) {
        vgDColor(gc, 4);
        vgDLine(gc, cell.x1, cell.y1, cell.x2, cell.y1);
    }
    vgDFillstyle(gc, fill);
}

/*
 * vjLabel_Render --
 *     Draws the text from the area's lower-left corner, one cell per
 *     character after the first r->first, while a 16-pixel cell fits; a
 *     cursor at the end of the text shows as an 8-pixel block; the rest
 *     of the row is erased.  With old text, a cell that shows what it
 *     showed is skipped, up to the first character whose length changed.
 *     With a null stroke context nothing is drawn.
 * Results:
 *     1 when the cursor is in view: a drawn cell, or the end of the text.
 */
int vjLabel_Render(const vjLabelRender* r,   // what to draw where
                   vcRegion* region,         // whose context draws
                   vgStkContext* stroke)     // the label's stroke context, null to measure
{
    const char* t = r->text;
    const size_t n = strlen(t);
    const size_t oldN = r->oldText != nullptr ? strlen(r->oldText) : 0;
    const bool hasCursor = r->cursor >= 0;
    int64_t toCursor = r->cursor, toOldCursor = r->oldCursor;
    size_t i = 0;
    for (int32_t k = 0; k < r->first && i < n; k++) {
        int len = vjLabel_CharLength(t + i);
        toCursor -= len;
        toOldCursor -= len;
        i += size_t(len);
    }
    bool comparing = r->oldText != nullptr;
    bool passed = false;
    int64_t x = r->area.x1;
    const int32_t y = r->area.y1;
    const int64_t right = int64_t(r->area.x2) + 1;
    while (i < n && x + cellSize <= right) {
        int len = vjLabel_CharLength(t + i);
        bool atCursor = hasCursor && toCursor == 0;
        passed = passed || atCursor;
        std::string glyph = glyphOf(t + i, len);
        int64_t w = strokeWidth(glyph);
        if (stroke != nullptr) {
            bool same = false;
            if (comparing && i + size_t(len) <= oldN && vjLabel_CharLength(r->oldText + i) == len) {
                same = memcmp(t + i, r->oldText + i, size_t(len)) == 0;
                if (r->attributes != nullptr && r->oldAttributes != nullptr) {
                    same = same && r->attributes[i] == r->oldAttributes[i];
                } else if (r->attributes == nullptr && r->oldAttributes == nullptr) {
                    same = same && atCursor == (r->oldCursor >= 0 && toOldCursor == 0);
                } else {
                    same = false;
                }
            } else {
                comparing = false;
            }
            if (!same) {
                unsigned char a = r->attributes != nullptr ? static_cast<unsigned char>(r->attributes[i]) : 0;
                int background = 0, foreground = r->attributes != nullptr ? attributeColour(a) : 15;
                if (r->attributes != nullptr && (a & 0x08)) {
                    background = attributeColour(a);
                    foreground = 0;
                } else if (r->attributes == nullptr && atCursor) {
                    background = 15;
                    foreground = 0;
                }
                vgRect cell = {int32_t(x), y, vgRectSat(x + w - 1), y + cellSize - 1};
                drawCell(region, stroke, cell, glyph, background, foreground,
                         r->attributes != nullptr && (a & 0x10));
            }
        }
        x += w;
        toCursor -= len;
        toOldCursor -= len;
        i += size_t(len);
    }
    if (hasCursor && toCursor == 0 && i >= n) {
        passed = true;
        if (stroke != nullptr) {
            vgDContext* gc = vcRegionGC(region);
            vgRect block = {int32_t(x), y, vgRectSat(x + cursorBlock - 1), y + cellSize - 1};
            int fill = vgDFillstyle(gc, vgFillSolid);
            vgDColor(gc, 15);
            vgDFillRect(gc, &block);
            vgDFillstyle(gc, fill);
        }
        x += cursorBlock;
    }
    if (stroke != nullptr && x < right) {
        vgRect rest = {int32_t(x), y, r->area.x2, y + cellSize - 1};
        vgDEraseRect(vcRegionGC(region), &rest);
    }
    return passed;
}

/*
 * ----------------------------------------------------------------------
 * The label
 * ----------------------------------------------------------------------
 */


// The label's stroke context: font 11 at 16 x 16, pixel units.
static vgStkContext* strokeOf(vjLabel* l) {
    if (l->stroke == nullptr) {
        l->stroke = vgStkCreateContext(strokeLine, nullptr);
        vgStkFont(l->stroke, kanji());
        vgStkSize(l->stroke, cellSize, cellSize);
        vgStkUserspace(l->stroke, 0);
    }
    return l->stroke;
}

// The label of a region, else the failure the native entry points share.
static vjLabel* labelOf(vcRegion* region) {
    if (region == nullptr || vcRegionDestroyed(region) || !vcRegionData(region, vjLabelVT)) {
        qxExThrow2(qxExFailed, VCORE_MSG_FILE, qxErrSevError, "vjLabelSet -- invalid region");
    }
    return reinterpret_cast<vjLabel*>(qxTypeReturnDataV);
}

static bool laidOut(vcRegion* region) {
    return vcRegionHasBeenReframed(region) && vcRegionWindow(region) != nullptr;
}

// The byte offset of character k of text (its end when shorter).
static int64_t offsetOf(const char* text, int32_t k) {
    int64_t i = 0;
    for (int32_t c = 0; c < k && text[i] != '\0'; c++) i += vjLabel_CharLength(text + i);
    return i;
}

static char* copyAttributes(const char* attributes, size_t n) {
    if (attributes == nullptr) return nullptr;
    auto* copy = static_cast<char*>(qxMemMalloc(n + 1, "vjLabel attributes"));
    memcpy(copy, attributes, n);
    copy[n] = '\0';
    return copy;
}

/*
 * vjLabelSet --
 *     Sets text, attributes (one byte per text byte, or null) and cursor
 *     (a byte offset, or -1), scrolling so that the cursor is in view.
 *     Drawn and laid out, a label with attributes or a cursor redraws the
 *     cells that changed at once (draw-now), one without queues a refresh.
 * Side effects:
 *     "vjLabelSet -- invalid region" for a region that holds no label; a
 *     cursor that cannot be brought into view in 1000 steps is warned
 *     about on standard error and the text shows from its start.
 */
void vjLabelSet(vcRegion* region,          // the label's region
                const char* text,          // copied; null for none
                const char* attributes,    // copied, strlen (text) bytes; or null
                int cursor,                // byte offset, -1 for none
                int drawNow)               // draw the change at once
{
    vjLabel* l = labelOf(region);
    if (text == nullptr) text = "";
    const size_t n = strlen(text);
    bool sameAttributes = (attributes == nullptr) == (l->attributes == nullptr) &&
                          (attributes == nullptr || memcmp(attributes, l->attributes, n) == 0);
    if (strcmp(text, l->text) == 0 && sameAttributes && cursor == l->cursor) return;
    if (cursor < 0) cursor = -1;
    int32_t first = l->first;
    if (cursor < offsetOf(text, first)) first = 0;
    vjLabelRender r = {*vcRegionArea(region), text, attributes, cursor, first, nullptr, nullptr, -1};
    if (laidOut(region) && cursor >= 0) {
        for (int steps = 0; !vjLabel_Render(&r, region, nullptr); r.first++) {
            if (++steps >= searchSteps) {
                fputs("Internal warning: find kanji cursor\n", stderr);
                r.first = 0;
                break;
            }
        }
    }
    bool queue = false;
    if (l->drawn && drawNow && laidOut(region)) {
        if (attributes != nullptr || cursor >= 0) {
            if (r.first == l->first) {
                r.oldText = l->text;
                r.oldAttributes = l->attributes;
                r.oldCursor = l->cursor;
            }
            vjLabel_Render(&r, region, strokeOf(l));
        } else {
            queue = true;
        }
    }
    char* oldText = l->text;
    char* oldAttributes = l->attributes;
    l->text = qxStrCpy(text);
    l->attributes = copyAttributes(attributes, n);
    l->cursor = cursor;
    l->first = r.first;
    qxStrFree(oldText);
    if (oldAttributes != nullptr) qxMemFree(oldAttributes);
    if (queue) vcRegionQueueForRefresh(region);
}

const char* vjLabelGet(vcRegion* region) {
    return labelOf(region)->text;
}

/*
 * vjLabelCurposValid --
 *     1 when position is a character position of the text or its end.
 */
int vjLabelCurposValid(const char* text, int position) {
    if (position < 0) return 0;
    int chars = 0;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; p += vjLabel_CharLength(p)) chars++;
    return position <= chars;
}

/*
 * ----------------------------------------------------------------------
 * Region operations
 * ----------------------------------------------------------------------
 */

// "_Create": the text, no attributes, no cursor, the preference "width".
static vjLabel* labelCreate(const char* text, vcRegion* region) {
    auto* l = static_cast<vjLabel*>(qxMemFlAlloc(sizeof(vjLabel), "vjLabel"));
    *l = vjLabel{};
    l->text = qxStrCpy(text != nullptr ? text : "");
    l->region = region;
    l->cursor = -1;
    l->width = std::min<int32_t>(int32_t(vcRegionPrefGet(region, "width", nullptr)), VJ_LABEL_MAX_WIDTH);
    vcRegionPrefClear(region);
    return l;
}

static void labelClose(vjLabel* l) {
    if (l->stroke != nullptr) vgStkDestroyContext(l->stroke);
    qxStrFree(l->text);
    if (l->attributes != nullptr) qxMemFree(l->attributes);
    vscmTypespecDestroy(l, vjLabelVT);
    qxMemFlFree(l, sizeof(vjLabel));
}

/*
 * labelSize ("_Size") --
 *     The text's stroke width by 16, at least 16 per character of the
 *     preference "width"; up to 1000 wide when the preference is set.
 */
static void labelSize(vjLabel* l, vgSize* size, vcRegion*, vcBrastile*) {
    int64_t w = l->text[0] != '\0' ? strokeWidth(glyphText(l->text)) : 0;
    int32_t h = l->text[0] != '\0' || l->width != 0 ? cellSize : 0;
    if (l->width != 0) w = std::max<int64_t>(w, int64_t(cellSize) * l->width);
    int32_t ideal = int32_t(std::min<int64_t>(w, 32767));
    vgSizeSet(size, ideal, h, ideal, h, l->width != 0 ? 1000 : ideal, h);
}

/*
 * labelRefresh ("_Refresh") --
 *     Erases the area; plain text is drawn centred, text with attributes
 *     or a cursor cell by cell.
 */
static void labelRefresh(vjLabel* l, vcEvent*) {
    const vgRect* a = vcRegionArea(l->region);
    vgDContext* gc = vcRegionGC(l->region);
    vgDEraseRect(gc, a);
    if (l->text[0] != '\0') {
        if (l->attributes == nullptr && l->cursor < 0) {
            int x = int((int64_t(a->x1) + a->x2 + 1) / 2), y = int((int64_t(a->y1) + a->y2 + 1) / 2);
            vgDColor(gc, vcRegionGetForeground(l->region));
            vgStkDrawText(drawingWith(strokeOf(l), gc), qxStrEncode(glyphText(l->text).c_str()), &x,
                          &y, 5);
        } else {
            vjLabelRender r = {*a, l->text, l->attributes, l->cursor, l->first, nullptr, nullptr, -1};
            vjLabel_Render(&r, l->region, strokeOf(l));
        }
    }
    l->drawn = 1;
}

// "Set": the text alone, drawn at once when the label shows.
static void labelScriptSet(vjLabel* l, const char* text) {
    vjLabelSet(l->region, text, nullptr, -1, 1);
}

static const vscmCallbackRec labelCallbacks[] = {
    {vcScriptFn<labelRefresh>, "_Refresh", qxVoidVT, 2, {vjLabelVT, vcEventVT}},
    {vcScriptFn<labelCreate>, "_Create", vjLabelVT, 2, {qxStringVT, vcRegionVT}},
    {vcScriptFn<labelClose>, "_Close", qxVoidVT, 1, {vjLabelVT}},
    {vcScriptFn<labelSize>, "_Size", qxVoidVT, 4, {vjLabelVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<labelScriptSet>, "Set", qxVoidVT, 2, {vjLabelVT, qxStringVT}},
};

static const vcWidgetType labelTypes[] = {{vjLabelVT, 0}};

static const vcWidgetModule labelModule = {
    "vjLabel", vjLabelVT, &vjLabelFacV, 1, nullptr, nullptr, labelCallbacks, labelTypes, {}};

/*
 * vjLabelInit --
 *     Makes the facility "vjLabel" with its operations and the preference
 *     "width", once.
 */
void vjLabelInit() {
    if (vjLabelFacV != nullptr && vcFacFind("vjLabel") == vjLabelFacV) return;
    vcWidgetInit(&labelModule);
    qxWord width = 20;
    qxPrefAdd(vcFacPreferences(vjLabelFacV), "width", qxUnsignedIntVT,
              "~~Ideal width of label, in characters (0==base it on contents)", &width);
}
