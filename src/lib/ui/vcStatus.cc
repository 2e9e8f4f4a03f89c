// vcStatus.cc -- static text and status lines: the text buffer and its
// growth, lines cut at newlines and at 511 characters, measuring and
// drawing in the region's font, immediate or queued drawing, the grow
// request, and the sideways scroll buttons.

#include "vcStatus.h"

#include "vcArrow.h"
#include "vcBorder.h"
#include "vcButton.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"
#include "vcZb.h"
#include "vcoreMsg.h"

#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDDraw.h"
#include "vgDFont.h"
#include "vgRect.h"
#include "vgSize.h"

#include "vscmPrim.h"

#include "qxEx.h"
#include "qxMem.h"
#include "qxPref.h"
#include "qxStr.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

static const qxTypePtrOps staticOps = VC_WIDGET_PRINT(vcStaticText, region);
constinit qxTypespec vcStaticTextTS = {"vcStaticTextVT", &qxPointerNoAllocTB, &staticOps, 1};

vcFacility* vcStatusFacV;

// The font a static text is made with ("mediumb").
#define STATIC_FONT 6
// The smallest buffer, and the step buffers grow by.
#define STATIC_STEP 20
// The largest buffer: its size must stay an int.
#define STATIC_LIMIT (size_t(INT32_MAX) - STATIC_STEP)

static int32_t sat32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

/*
 * ----------------------------------------------------------------------
 * Lines
 * ----------------------------------------------------------------------
 */

// One line of the text: its start and shown length (at most 511).
struct Line {
    const char* start;
    size_t length;
};

/*
 * nextLine --
 *     The line at *at, and *at moved past it and its newline.
 * Results:
 *     0 when no line is left (a final newline starts none).
 */
static int nextLine(const char** at, Line* line) {
    const char* p = *at;
    if (p == nullptr || *p == '\0') return 0;
    const char* end = strchr(p, '\n');
    size_t n = end != nullptr ? size_t(end - p) : strlen(p);
    line->start = p;
    line->length = std::min<size_t>(n, vcStaticTextLineMax);
    *at = end != nullptr ? end + 1 : p + n;
    return 1;
}

// The part of a line shown from character offset on ("" when none).
static std::string shownPart(const Line& line, int32_t offset) {
    size_t from = offset > 0 ? size_t(offset) : 0;
    if (line.length <= from) return std::string();
    return std::string(line.start + from, line.length - from);
}

static int textWidth(vgDDisplay* d, int font, const std::string& s) {
    int w = 0;
    vgDTextSize(d, font, s.c_str(), &w, nullptr);
    return w;
}

/*
 * ----------------------------------------------------------------------
 * The buffer
 * ----------------------------------------------------------------------
 */

/*
 * append --
 *     Adds text to the buffer, regrowing it to the next multiple of 20
 *     bytes that holds both and a spare when it is too small.
 * Side effects:
 *     1370 (the bytes wanted) when the sum would pass the int range; the
 *     text is then unchanged.
 */
static void append(vcStaticText* s, const char* added) {
    size_t have = strlen(s->text);
    size_t more = added != nullptr ? strlen(added) : 0;
    if (more > STATIC_LIMIT || have > STATIC_LIMIT - more) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_STATUS_TOO_LONG,
                       long(std::min<size_t>(have + std::min(more, STATIC_LIMIT), LONG_MAX)));
    }
    if (have + more + 1 > size_t(s->capacity)) {
        size_t capacity = (have + more + STATIC_STEP) / STATIC_STEP * STATIC_STEP;
        s->text = static_cast<char*>(qxMemRealloc(s->text, capacity, "Resized Static Text"));
        s->capacity = int32_t(capacity);
    }
    if (more > 0) memcpy(s->text + have, added, more);
    s->text[have + more] = '\0';
}

/*
 * ----------------------------------------------------------------------
 * Drawing
 * ----------------------------------------------------------------------
 */

static int drawable(vcStaticText* s) {
    return vcRegionIsVisible(s->region) && vcRegionGC(s->region) != nullptr;
}

// The region's area less the scroll buttons.
static vgRect textArea(vcStaticText* s) {
    vgRect a = *vcRegionArea(s->region);
    if (s->leftButton != nullptr) a.x1 = sat32(int64_t(vcRegionArea(s->leftButton)->x2) + 1);
    if (s->rightButton != nullptr) a.x2 = sat32(int64_t(vcRegionArea(s->rightButton)->x1) - 1);
    return a;
}

/*
 * draw --
 *     Draws the text over a rectangle: erases it, clips to its part in
 *     the text area and draws the lines from the top, each from the
 *     offset on.
 * Side effects:
 *     Sets grow when a line runs past the right limit and "width" is 0.
 */
static void draw(vcStaticText* s, const vgRect* over) {
    vgDContext* c = vcRegionGC(s->region);
    if (c == nullptr) return;
    vgDEraseRect(c, over);
    vgRect area = textArea(s);
    vgRect clip;
    if (!vgInceptRect(over, &area, &clip)) return;
    vgDClip(c, &clip, nullptr);
    int font = vcRegionGetFont(s->region);
    vgDFont(c, font);
    vgDDisplay* d = vgDContextDisplay(c);
    int lineHeight = 0;
    vgDFontInfo(d, font, nullptr, &lineHeight, nullptr, nullptr);
    int64_t y = int64_t(area.y2) - lineHeight + 1;
    const char* at = s->text;
    Line line;
    while (nextLine(&at, &line)) {
        std::string shown = shownPart(line, s->offset);
        if (!shown.empty()) {
            // Lines outside the clip send nothing, but still count for grow.
            if (y <= clip.y2 && y + lineHeight - 1 >= clip.y1) {
                vgDDrawText(c, shown.c_str(), area.x1, sat32(y));
            }
            int64_t end = int64_t(area.x1) + textWidth(d, font, shown) - 1;
            if (end > area.x2 && s->width == 0) s->flags |= vcStaticTextGrow;
        }
        y -= lineHeight;
    }
}

// Draws the whole area now and flushes, or queues the region.
static void redraw(vcStaticText* s) {
    if (s->flags & vcStaticTextImmediate) {
        draw(s, vcRegionVisibleArea(s->region));
        vgDFlushDisplay(vgDContextDisplay(vcRegionGC(s->region)));
    } else {
        vcRegionQueueForRefresh(s->region);
    }
}

static int relayout(vcStaticText* s);

/*
 * addText --
 *     Appends and shows: drawn now or queued when the region can be
 *     drawn; a grow noted by the drawing becomes a size request.  Then the
 *     scroll buttons are laid out for the new text, so that a line wider
 *     than the region gets its right button even where the window does
 *     not grow (a grown window lays them out again).
 */
static void addText(vcStaticText* s, const char* text) {
    append(s, text);
    if (drawable(s)) redraw(s);
    if (s->flags & vcStaticTextGrow) {
        s->flags &= uint8_t(~vcStaticTextGrow);
        vcRegionRequestSize(s->region);
    }
    relayout(s);
}

static void clearText(vcStaticText* s) {
    s->text[0] = '\0';
    s->offset = 0;
    if (drawable(s)) vgDEraseRect(vcRegionGC(s->region), vcRegionVisibleArea(s->region));
    relayout(s);
}

/*
 * ----------------------------------------------------------------------
 * Scroll buttons
 * ----------------------------------------------------------------------
 */

static void layout(vcStaticText* s, const vgRect* r);

// After a change of the text the buttons are laid out again when the
// region has its place; when they came or went, the region is queued for
// drawing with them.  Whether they did.
static int relayout(vcStaticText* s) {
    if (!vcRegionHasBeenReframed(s->region)) return 0;
    vcRegion* left = s->leftButton;
    vcRegion* right = s->rightButton;
    layout(s, vcRegionArea(s->region));
    if (left == s->leftButton && right == s->rightButton) return 0;
    if (drawable(s)) vcRegionQueueForRefresh(s->region);   // the buttons with the text
    return 1;
}

// After a scroll the buttons are laid out again (a left one appears or
// goes, the right one goes at the end of the longest line) and the text
// is redrawn.
static void refit(vcStaticText* s) {
    if (!relayout(s) && drawable(s)) redraw(s);
}

static void scrollLeft(qxWord data, vcEvent*) {
    auto* s = reinterpret_cast<vcStaticText*>(data);
    if (s->offset < 1) return;
    s->offset--;
    refit(s);
}

static void scrollRight(qxWord data, vcEvent*) {
    auto* s = reinterpret_cast<vcStaticText*>(data);
    if (s->rightButton == nullptr || s->offset == INT32_MAX) return;
    s->offset++;
    refit(s);
}

/*
 * makeButton --
 *     A scroll button: an auto-repeating push button holding a rounded
 *     border holding an arrow, all named name; the border shows the
 *     pressed look.  The button becomes a child of the static text.
 */
static vcRegion* makeButton(vcStaticText* s, const char* name, int orient,
                            vcButtonFireProc scroll) {
    vcRegion* arrow = vcArrowCreate(name, orient);
    qxWord value = reinterpret_cast<qxWord>(arrow);
    vcRegion* border =
        vcRegionCreate(name, vcBorderFacV, vcRegionVT, &value, "rounded", qxWord(1), nullptr);
    vcRegion* button =
        vcButtonCreate(name, scroll, reinterpret_cast<qxWord>(s), vcButtonAutoRepeat);
    vcRegionAddChild(button, border);
    vcButtonHighlightRegion(button, border);
    vcRegionAddChild(s->region, button);
    return button;
}

static void dropButton(vcRegion** button) {
    if (*button == nullptr) return;
    vcRegion* b = *button;
    *button = nullptr;
    if (!vcRegionDestroyed(b)) vcRegionDestroy(b);
}

static int32_t buttonWidth(vcRegion* button) {
    vgSize size{};
    vcRegionSize(button, &size);
    return (size.set & vgSizeIdealWidthSet) ? std::max(size.idealWidth, 0) : 0;
}

// Whether some line, from the offset on, is wider than room pixels.
static int overflows(vcStaticText* s, vgDDisplay* d, int64_t room) {
    int font = vcRegionGetFont(s->region);
    const char* at = s->text;
    Line line;
    while (nextLine(&at, &line)) {
        if (textWidth(d, font, shownPart(line, s->offset)) > room) return 1;
    }
    return 0;
}

/*
 * layout --
 *     Lays out the scroll buttons for a rectangle: none when everything
 *     fits from the start, a left one while scrolled, a right one while
 *     some line still runs past the room left.
 */
static void layout(vcStaticText* s, const vgRect* r) {
    vgDDisplay* d = vcBrastileV != nullptr ? vcBrastileV->display : nullptr;
    if (d == nullptr) return;
    // A program that has not made the buttons' facilities gets none.
    if (vcButtonFacV == nullptr || vcBorderFacV == nullptr || vcArrowFacV == nullptr) return;
    int64_t room = int64_t(r->x2) - r->x1 + 1;
    int32_t saved = s->offset;
    s->offset = 0;
    int fits = !overflows(s, d, room);
    s->offset = saved;
    if (fits) {
        dropButton(&s->leftButton);
        dropButton(&s->rightButton);
        s->offset = 0;
        return;
    }
    int needRight;
    if (s->offset < 1) {
        dropButton(&s->leftButton);
        needRight = 1;
    } else {
        if (s->leftButton == nullptr) s->leftButton = makeButton(s, "left", 0, scrollLeft);
        int32_t w = buttonWidth(s->leftButton);
        vgRect left = {r->x1, r->y1, sat32(int64_t(r->x1) + w - 1), r->y2};
        vcRegionReframe(s->leftButton, &left);
        needRight = overflows(s, d, room - w);
    }
    if (needRight) {
        if (s->rightButton == nullptr) s->rightButton = makeButton(s, "right", 1, scrollRight);
        int32_t w = buttonWidth(s->rightButton);
        vgRect right = {sat32(int64_t(r->x2) - w + 1), r->y1, r->x2, r->y2};
        vcRegionReframe(s->rightButton, &right);
    } else {
        dropButton(&s->rightButton);
    }
}

/*
 * ----------------------------------------------------------------------
 * Region operations
 * ----------------------------------------------------------------------
 */

// "_Reframe": the scroll buttons for the event's rectangle.
static void staticReframe(vcStaticText* s, vcEvent* event) {
    layout(s, vcEventRect(event));
}

static void staticRefresh(vcStaticText* s, vcEvent* event) {
    draw(s, vcEventRect(event));
}

/*
 * staticClose ("_Close") --
 *     Frees the text and the record; script values of it read deleted.
 */
static void staticClose(vcStaticText* s) {
    if (s == nullptr) return;
    qxMemFree(s->text);
    vscmTypespecDestroy(s, vcStaticTextVT);
    qxMemFlFree(s, sizeof(vcStaticText));
}

/*
 * staticSize ("_Size") --
 *     The ideal, smallest and largest width and the ideal height: the
 *     widest line ever measured (20 characters while none was), or
 *     "width" characters; at most "max_width" characters, else the widest
 *     or 1200 pixels.  Other fields are left alone.
 */
static void staticSize(vcStaticText* s, vgSize* size, vcRegion* region, vcBrastile* shell) {
    vgDDisplay* d = shell != nullptr ? shell->display : nullptr;
    if (d == nullptr) return;
    int font = vcRegionGetFont(region);
    int charWidth = 0, lineHeight = 0;
    vgDFontInfo(d, font, &charWidth, &lineHeight, nullptr, nullptr);
    int64_t height = 0;
    const char* at = s->text;
    Line line;
    while (nextLine(&at, &line)) {
        s->widest = std::max(s->widest, textWidth(d, font, std::string(line.start, line.length)));
        height += lineHeight;
    }
    int32_t twenty = sat32(int64_t(STATIC_STEP) * charWidth);
    if (s->widest == 0) s->widest = twenty;
    int32_t ideal = s->width != 0 ? sat32(int64_t(s->width) * charWidth) : s->widest;
    size->idealWidth = ideal;
    size->minWidth = std::min(twenty, ideal);
    size->maxWidth = s->maxWidth != 0 ? sat32(int64_t(s->maxWidth) * charWidth)
                                      : std::max<int32_t>(s->widest, 1200);
    size->idealHeight = height > 0 ? sat32(height) : lineHeight;
    size->set |= vgSizeIdealWidthSet | vgSizeMinWidthSet | vgSizeMaxWidthSet | vgSizeIdealHeightSet;
}

/*
 * staticCreate ("_Create") --
 *     A record with a copy of the text (buffer at least 20 bytes), the
 *     region's "width", "max_width" and "immediate", in font 6.
 */
static vcStaticText* staticCreate(const char* text, vcRegion* region) {
    if (text == nullptr) text = "";
    size_t n = strlen(text);
    if (n > STATIC_LIMIT) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_STATUS_TOO_LONG,
                       long(std::min<size_t>(n, LONG_MAX)));
    }
    auto* s = static_cast<vcStaticText*>(qxMemFlAlloc(sizeof(vcStaticText), "Static Text"));
    *s = vcStaticText{};
    s->capacity = int32_t(std::max<size_t>(n + 1, STATIC_STEP));
    s->text = static_cast<char*>(qxMemMalloc(size_t(s->capacity), "Static Text"));
    memcpy(s->text, text, n + 1);
    s->width = uint32_t(vcRegionPrefGet(region, "width", nullptr));
    s->maxWidth = uint32_t(vcRegionPrefGet(region, "max_width", nullptr));
    if (vcRegionPrefGet(region, "immediate", nullptr) != 0) s->flags |= vcStaticTextImmediate;
    s->region = region;
    vcRegionFont(region, STATIC_FONT);
    return s;
}

// "_Get": a new copy of the text.
static const char* staticGet(vcStaticText* s, vcRegion*, qxTypespec*) {
    return qxStrCpy(s->text);
}

// "_Set": the text replaced: emptied, the visible area erased, appended.
static void staticSet(vcStaticText* s, const char* text) {
    clearText(s);
    addText(s, text);
}

/*
 * ----------------------------------------------------------------------
 * Public operations
 * ----------------------------------------------------------------------
 */

/*
 * vcStatusCreate --
 *     A static text region with an empty text.
 * Results:
 *     The region, reference count 0.
 */
vcRegion* vcStatusCreate(const char* name)   // the region's name
{
    const char* empty = "";
    qxWord value = reinterpret_cast<qxWord>(empty);
    return vcRegionCreate1(name, vcStatusFacV, qxStringVT, &value, nullptr);
}

/*
 * vcStatusAdd --
 *     Appends text to a static text region and shows it.
 * Side effects:
 *     1341 when the region holds no static text; 1370 when too long.
 */
void vcStatusAdd(vcRegion* region,    // a static text region
                 const char* text)    // appended
{
    addText(vcWidgetData<vcStaticText>(region, vcStaticTextVT), text);
}

/*
 * vcStatusClear --
 *     Empties a static text region and erases what it shows.
 */
void vcStatusClear(vcRegion* region)   // a static text region
{
    clearText(vcWidgetData<vcStaticText>(region, vcStaticTextVT));
}

/*
 * vcStatusText --
 *     The text of a static text region (borrowed: valid until it changes).
 */
const char* vcStatusText(vcRegion* region)   // a static text region
{
    return vcWidgetData<vcStaticText>(region, vcStaticTextVT)->text;
}

/*
 * ----------------------------------------------------------------------
 * Initialisation
 * ----------------------------------------------------------------------
 */

static const vscmCallbackRec staticCallbacks[] = {
    {vcScriptFn<staticRefresh>, "_Refresh", qxVoidVT, 2, {vcStaticTextVT, vcEventVT}},
    {vcScriptFn<staticReframe>, "_Reframe", qxVoidVT, 2, {vcStaticTextVT, vcEventVT}},
    {vcScriptFn<staticClose>, "_Close", qxVoidVT, 1, {vcStaticTextVT}},
    {vcScriptFn<staticSize>, "_Size", qxVoidVT, 4,
     {vcStaticTextVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<staticCreate>, "_Create", vcStaticTextVT, 2, {qxStringVT, vcRegionVT}},
    {vcScriptFn<vcStatusAdd>, "Add", qxVoidVT, 2, {vcRegionVT, qxStringVT}},
    {vcScriptFn<vcStatusClear>, "Clear", qxVoidVT, 1, {vcRegionVT}},
    {vcScriptFn<staticGet>, "_Get", qxStringVT, 3, {vcStaticTextVT, vcRegionVT, qxTypespecVT}},
    {vcScriptFn<staticSet>, "_Set", qxVoidVT, 2, {vcStaticTextVT, qxStringVT}},
};

static const vcWidgetType staticTypes[] = {{vcStaticTextVT, 0}};

static const vcWidgetModule staticModule = {
    "vcStaticText", vcStaticTextVT, &vcStatusFacV, 1, nullptr, nullptr,
    staticCallbacks, staticTypes, {}};

/*
 * vcStatusInit --
 *     Makes the facility "vcStaticText": its callbacks, typespec and the
 *     three preferences, whose help texts are given literally.
 */
void vcStatusInit() {
    vcFacility* fac = vcWidgetInit(&staticModule);
    qxPrefDB* db = vcFacPreferences(fac);
    const qxWord zero = 0;
    qxPrefAdd(db, "width", qxUnsignedIntVT,
              "~~Width of status line in characters (0 to set dynamically)", &zero);
    qxPrefAdd(db, "max_width", qxUnsignedIntVT,
              "~~Maximum width of status line in characters  (0 to set dynamically)", &zero);
    qxPrefAdd(db, "immediate", qxTrueFalseVT,
              "~~Update status immediately, as opposed\n"
              "to queuing for the sake of efficiency through batching",
              &zero);
}
