// vcCanvas.cc -- canvases: a region that erases what is exposed and calls
// its refresh and reframe lists.

#include "vcCanvas.h"

#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"

#include "vgDDraw.h"

#include "vscmPrim.h"

#include "qxMem.h"

static const qxTypePtrOps canvasOps = VC_WIDGET_PRINT(vcCanvas, region);
constinit qxTypespec vcCanvasTS = {"vcCanvasVT", &qxPointerNoAllocTB, &canvasOps, 1};

vcFacility* vcCanvasFacV;

// "_Create": the record with its two lists; the value is not used.
static vcCanvas* canvasCreate(vscmSexp, vcRegion* region) {
    auto* c = static_cast<vcCanvas*>(qxMemFlAlloc(sizeof(vcCanvas), "vcCanvas"));
    c->region = region;
    c->refresh = vcNotifyCreate();
    c->reframe = vcNotifyCreate();
    return c;
}

// "_Destroy": the lists and the record.
static void canvasDestroy(vcCanvas* c) {
    vcNotifyDestroy(c->refresh);
    vcNotifyDestroy(c->reframe);
    vscmTypespecDestroy(c, vcCanvasVT);
    qxMemFlFree(c, sizeof(vcCanvas));
}

// Calls a canvas list with the event.
void vcCanvas_Notify(vcNotify* list, vcEvent* event) {
    qxWord word = reinterpret_cast<qxWord>(event);
    vcNotifyCall1(list, vcEventVT, &word);
}

static void canvasReframe(vcCanvas* c, vcEvent* event) {
    vcCanvas_Notify(c->reframe, event);
}

// "_Refresh": the exposed rectangle erased, then the refresh list.
static void canvasRefresh(vcCanvas* c, vcEvent* event) {
    if (const vgRect* r = vcEventRect(event)) vgDEraseRect(vcRegionGC(c->region), r);
    vcCanvas_Notify(c->refresh, event);
}

static void canvasReframeProc(vcCanvas* c, vscmSexp proc) {
    vcNotifyAddKestrel(c->reframe, proc);
}

static void canvasRefreshProc(vcCanvas* c, vscmSexp proc) {
    vcNotifyAddKestrel(c->refresh, proc);
}

/*
 * vcCanvasRefreshProc, vcCanvasReframeProc --
 *     Append a callback pair to the canvas's list.
 * Side effects:
 *     1341 when the region is no canvas.
 */
void vcCanvasRefreshProc(vcRegion* region, vcNotifyProc fn, qxWord data) {
    vcNotifyAddPair(vcWidgetData<vcCanvas>(region, vcCanvasVT)->refresh, fn, data);
}

void vcCanvasReframeProc(vcRegion* region, vcNotifyProc fn, qxWord data) {
    vcNotifyAddPair(vcWidgetData<vcCanvas>(region, vcCanvasVT)->reframe, fn, data);
}

static const vscmCallbackRec canvasCallbacks[] = {
    {vcScriptFn<canvasCreate>, "_Create", vcCanvasVT, 2, {vscmVT, vcRegionVT}},
    {vcScriptFn<canvasDestroy>, "_Destroy", qxVoidVT, 1, {vcCanvasVT}},
    {vcScriptFn<canvasReframe>, "_Reframe", qxVoidVT, 2, {vcCanvasVT, vcEventVT}},
    {vcScriptFn<canvasRefresh>, "_Refresh", qxVoidVT, 2, {vcCanvasVT, vcEventVT}},
    {vcScriptFn<canvasReframeProc>, "ReframeProc", qxVoidVT, 2, {vcCanvasVT, vscmVT}},
    {vcScriptFn<canvasRefreshProc>, "RefreshProc", qxVoidVT, 2, {vcCanvasVT, vscmVT}},
};

static const vcWidgetType canvasTypes[] = {{vcCanvasVT, 0}};

static const vcWidgetModule canvasModule = {
    "vcCanvas", vcCanvasVT, &vcCanvasFacV, 1, nullptr, nullptr, canvasCallbacks, canvasTypes, {}};

/*
 * vcCanvasInit --
 *     Makes the facility "vcCanvas" with its region operations and list
 *     functions.
 */
void vcCanvasInit() {
    vcWidgetInit(&canvasModule);
}
