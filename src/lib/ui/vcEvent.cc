// vcEvent.cc -- event objects, their text form and the script package
// "vcEvent".

#include "vcEvent.h"

#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWin.h"
#include "vcoreMsg.h"

#include "vgUViewport.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPkg.h"
#include "vscmPrim.h"
#include "vscmStr.h"
#include "vscmType.h"

#include "qxEx.h"
#include "qxMem.h"
#include "qxStrBuf.h"

#include <cstdio>
#include <cstring>

static void eventFormat(vcEvent* event, qxTypeEmitProc emit, void* context);

static const qxTypePtrEmitOps eventOps = {qxTypeAdapt<eventFormat>, qxTypeAdapt<vcEventCopy>,
                                          qxTypeAdapt<vcEventDestroy>, nullptr};

constinit qxTypespec vcEventTS = {"vcEventVT", &qxPointer3TB, &eventOps, 1};

/*
 * ----------------------------------------------------------------------
 * Records
 * ----------------------------------------------------------------------
 */

/*
 * vcEventCreate --
 *     Makes an event.
 * Results:
 *     The event, reference count 1, no user coordinates.
 * Side effects:
 *     Copies the string and the rectangle; takes a reference on the region.
 */
vcEvent* vcEventCreate(int x, int y,             // window pixels
                       int code,                 // input code, -1 for a notification
                       const char* string,       // copied, or null
                       vcWindow* window,         // or null
                       vcRegion* region,         // the region addressed
                       const vgRect* rect)       // copied, or null
{
    vcEvent* e = static_cast<vcEvent*>(qxMemFlAlloc(sizeof(vcEvent), "Window Data"));
    *e = vcEvent{};
    e->x = x;
    e->y = y;
    e->code = code;
    e->string = string != nullptr ? qxStrCpy(string) : nullptr;
    e->window = window;
    e->region = region != nullptr ? vcRegionCopy(region) : nullptr;
    if (rect != nullptr) {
        e->rect = *rect;
        e->flags |= vcEventHasRect;
    }
    e->refCount = 1;
    return e;
}

vcEvent* vcEventCopy(vcEvent* event) {
    event->refCount++;
    return event;
}

/*
 * vcEventDestroy --
 *     Drops one reference; the last frees the event.
 * Side effects:
 *     Script values that still point at a freed event read as deleted.
 */
void vcEventDestroy(vcEvent* event) {
    if (event == nullptr || --event->refCount > 0) return;
    qxStrFree(event->string);
    qxStrFree(event->userCoords);
    vcRegion* region = event->region;
    vscmTypespecDestroy(event, vcEventVT);
    qxMemFlFree(event, sizeof(vcEvent));
    if (region != nullptr) vcRegionFree(region);
}

/*
 * vcEventDuplicate --
 *     A new event (count 1) like the given one, user text and cached user
 *     position included.
 */
vcEvent* vcEventDuplicate(vcEvent* event) {
    vcEvent* d = vcEventCreate(event->x, event->y, event->code, event->string, event->window,
                               event->region, vcEventRect(event));
    if (event->userCoords != nullptr) d->userCoords = qxStrCpy(event->userCoords);
    if (event->flags & vcEventUserCached) {
        d->userX = event->userX;
        d->userY = event->userY;
        d->flags |= vcEventUserCached;
    }
    return d;
}

// The text form: "Ch=%d .=(%d,%d)" and the parts present.
static void eventFormat(vcEvent* e, qxTypeEmitProc emit, void* context) {
    char buf[160];
    snprintf(buf, sizeof buf, "Ch=%d .=(%d,%d)", e->code, e->x, e->y);
    emit(context, buf);
    if (e->window != nullptr) {
        emit(context, " Win=");
        emit(context, vcWinName(e->window));
    }
    if (e->string != nullptr) {
        emit(context, " String=");
        emit(context, e->string);
    }
    if (e->userCoords != nullptr) {
        emit(context, " UserCoords=");
        emit(context, e->userCoords);
    }
    if (e->flags & vcEventHasRect) {
        snprintf(buf, sizeof buf, " Rect=<%d,%d,%d,%d>", e->rect.x1, e->rect.y1, e->rect.x2,
                 e->rect.y2);
        emit(context, buf);
    }
}

/*
 * ----------------------------------------------------------------------
 * Accessors
 * ----------------------------------------------------------------------
 */

int vcEventX(vcEvent* e) { return e->x; }
int vcEventY(vcEvent* e) { return e->y; }
int vcEventCh(vcEvent* e) { return e->code; }
const char* vcEventString(vcEvent* e) { return e->string; }
vcRegion* vcEventRegion(vcEvent* e) { return e->region; }

vgRect* vcEventRect(vcEvent* e) {
    return (e->flags & vcEventHasRect) ? &e->rect : nullptr;
}

/*
 * vcEventWindow --
 *     The event's window; without one the region's window is stored.
 */
vcWindow* vcEventWindow(vcEvent* e) {
    if (e->window == nullptr && e->region != nullptr && !vcRegionDestroyed(e->region)) {
        e->window = vcRegionWindow(e->region);
    }
    return e->window;
}

/*
 * vcEventUserCoords --
 *     The position in the region's user coordinates as text, computed once:
 *     the facility's pixel-to-user hook, else the region's viewport.
 * Results:
 *     The text (borrowed), or null when there is none.
 */
const char* vcEventUserCoords(vcEvent* e) {
    if (e->userCoords != nullptr || e->region == nullptr) return e->userCoords;
    vcFacConvertProc hook = vcFacPhysToUser(vcRegionFac(e->region));
    if (!qxIsDummyProc(hook)) {
        char buffer[100] = {0};
        reinterpret_cast<vcEventPhysToUserProc>(hook)(e->region, e, buffer, sizeof buffer);
        buffer[sizeof buffer - 1] = '\0';
        e->userCoords = qxStrCpy(buffer);
    } else if (vgUViewport* v = vcRegion_ViewportOf(e->region)) {
        int32_t x = e->x, y = e->y;
        vgUPixelToUser(v, &x, &y);
        char buffer[32];
        snprintf(buffer, sizeof buffer, "%d %d", int(x), int(y));
        e->userCoords = qxStrCpy(buffer);
    }
    return e->userCoords;
}

// Reads and caches the two user integers; 2500 when they cannot be had.
static void eventUserXY(vcEvent* e) {
    if (e->flags & vcEventUserCached) return;
    const char* text = vcEventUserCoords(e);
    int x, y;
    if (text == nullptr || sscanf(text, "%d %d", &x, &y) != 2) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_EVENT_NO_USER_XY,
                       e->region != nullptr ? vcFacName(vcRegionFac(e->region)) : "");
    }
    e->userX = x;
    e->userY = y;
    e->flags |= vcEventUserCached;
}

int vcEventUserX(vcEvent* e) {
    eventUserXY(e);
    return e->userX;
}

int vcEventUserY(vcEvent* e) {
    eventUserXY(e);
    return e->userY;
}

void vcEventSetX(vcEvent* e, int x) { e->x = x; }
void vcEventSetY(vcEvent* e, int y) { e->y = y; }
void vcEventSetCh(vcEvent* e, int code) { e->code = code; }

void vcEventSetString(vcEvent* e, const char* string) {
    char* copy = string != nullptr ? qxStrCpy(string) : nullptr;
    qxStrFree(e->string);
    e->string = copy;
}

void vcEventSetUserCoords(vcEvent* e, const char* text) {
    char* copy = text != nullptr ? qxStrCpy(text) : nullptr;
    qxStrFree(e->userCoords);
    e->userCoords = copy;
}

/*
 * vcEventSetRegion --
 *     Addresses the event to another region.  The user text stays only
 *     when both regions draw in one and the same viewport.
 */
void vcEventSetRegion(vcEvent* e, vcRegion* region) {
    if (region == e->region) return;
    if (e->userCoords != nullptr) {
        vgUViewport* a = e->region != nullptr ? vcRegion_ViewportOf(e->region) : nullptr;
        vgUViewport* b = region != nullptr ? vcRegion_ViewportOf(region) : nullptr;
        if (a == nullptr || a != b) {
            qxStrFree(e->userCoords);
            e->userCoords = nullptr;
            e->flags &= uint8_t(~vcEventUserCached);
        }
    }
    vcRegion* old = e->region;
    e->region = region != nullptr ? vcRegionCopy(region) : nullptr;
    if (old != nullptr) vcRegionFree(old);
}

/*
 * ----------------------------------------------------------------------
 * Script package "vcEvent"
 * ----------------------------------------------------------------------
 */

// A string argument that may be nil.
static const char* optText(vscmSexp x) {
    return x == nullptr ? nullptr : vscmStrText(x);
}

static vcEvent* evCreate(long x, long y, long code, vscmSexp string, vscmSexp window,
                         vcRegion* region, vscmSexp rect) {
    vgRect* r = rect == nullptr ? nullptr : reinterpret_cast<vgRect*>(vscmOptArg(rect, vgRectVT));
    vcWindow* w = window == nullptr ? nullptr
                                    : reinterpret_cast<vcWindow*>(vscmOptArg(window, vcWindowVT));
    return vcEventCreate(int(x), int(y), int(code), optText(string), w, region, r);
}

// An optional text as a script value.
static vscmSexp optString(const char* text) {
    return text != nullptr ? vscmStrcons(text) : nullptr;
}

static vscmSexp evString(vcEvent* e) { return optString(e->string); }
static vscmSexp evUserCoords(vcEvent* e) { return optString(vcEventUserCoords(e)); }
static vcRegion* evRegion(vcEvent* e) { return e->region ? vcRegionCopy(e->region) : nullptr; }

static vscmSexp evRect(vcEvent* e) {
    vgRect* r = vcEventRect(e);
    if (r == nullptr) return nullptr;
    qxWord word = reinterpret_cast<qxWord>(r);
    return vscmTypespecConsCopy(vgRectVT, &word);
}

static vscmSexp evWindow(vcEvent* e) {
    vcWindow* w = vcEventWindow(e);
    if (w == nullptr) return nullptr;
    qxWord word = reinterpret_cast<qxWord>(w);
    return vscmTypespecConsCopy(vcWindowVT, &word);
}

static long evX(vcEvent* e) { return e->x; }
static long evY(vcEvent* e) { return e->y; }
static long evCh(vcEvent* e) { return e->code; }
static long evUserX(vcEvent* e) { return vcEventUserX(e); }
static long evUserY(vcEvent* e) { return vcEventUserY(e); }
static void evSetX(vcEvent* e, long v) { e->x = int32_t(v); }
static void evSetY(vcEvent* e, long v) { e->y = int32_t(v); }
static void evSetCh(vcEvent* e, long v) { e->code = int32_t(v); }
static void evSetString(vcEvent* e, const char* s) { vcEventSetString(e, s); }
static void evSetUserCoords(vcEvent* e, const char* s) { vcEventSetUserCoords(e, s); }

static const vscmCallbackRec eventCallbacks[] = {
    {vcScriptFn<evCreate>, "Create", vcEventVT, 7,
     {qxIntVT, qxIntVT, qxCharVT, vscmVT, vscmVT, vcRegionVT, vscmVT}},
    {vcScriptFn<vcEventDuplicate>, "Duplicate", vcEventVT, 1, {vcEventVT}},
    {vcScriptFn<evX>, "X", qxIntVT, 1, {vcEventVT}},
    {vcScriptFn<evY>, "Y", qxIntVT, 1, {vcEventVT}},
    {vcScriptFn<evUserX>, "UserX", qxIntVT, 1, {vcEventVT}},
    {vcScriptFn<evUserY>, "UserY", qxIntVT, 1, {vcEventVT}},
    {vcScriptFn<evCh>, "Ch", qxCharVT, 1, {vcEventVT}},
    {vcScriptFn<evString>, "String", vscmVT, 1, {vcEventVT}},
    {vcScriptFn<evUserCoords>, "UserCoords", vscmVT, 1, {vcEventVT}},
    {vcScriptFn<evWindow>, "Window", vscmVT, 1, {vcEventVT}},
    {vcScriptFn<evRegion>, "Region", vcRegionVT, 1, {vcEventVT}},
    {vcScriptFn<evRect>, "Rect", vscmVT, 1, {vcEventVT}},
    {vcScriptFn<evSetX>, "SetX", qxVoidVT, 2, {vcEventVT, qxIntVT}},
    {vcScriptFn<evSetY>, "SetY", qxVoidVT, 2, {vcEventVT, qxIntVT}},
    {vcScriptFn<evSetCh>, "SetCh", qxVoidVT, 2, {vcEventVT, qxCharVT}},
    {vcScriptFn<evSetString>, "SetString", qxVoidVT, 2, {vcEventVT, qxStringVT}},
    {vcScriptFn<evSetUserCoords>, "SetUserCoords", qxVoidVT, 2, {vcEventVT, qxStringVT}},
    {vcScriptFn<vcEventSetRegion>, "SetRegion", qxVoidVT, 2, {vcEventVT, vcRegionVT}},
};

/*
 * vcEventInit --
 *     Registers the package "vcEvent", its functions and the typespec
 *     vcEventVT.
 */
void vcEventInit() {
    vscmSexp package = vscmRegisterPackage("vcEvent");
    vscmGcGuard guard(&package);
    vscmRegisterType(vcEventVT, package);
    for (const vscmCallbackRec& row : eventCallbacks) vscmRegisterCallback(package, &row);
}
