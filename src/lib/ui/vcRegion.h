// vcRegion.h -- regions: the nodes of the widget tree.
//
// A region binds a name, a facility (its widget class) and the facility's
// object for it (the data word) into a tree whose root is shown in one
// window.  The root carries a vcRegionTop record with the window-wide
// state (grab, focus order, focused region, drawing context, focus-change
// notifiers, last pointer position, macro regions); rarely used settings
// live in a lazily made vcRegionExtra.
//
// Behaviour is found by name: every operation ("_Create", "_Size",
// "_Refresh" ...) is looked up in the facility's script environment at
// each call, so a script or a native callback may bind any of them, and
// the older lower-case names are tried where they exist.
//
// Ownership: Copy/Free pairs; a region is freed when its count reaches 0
// after it was destroyed (or at destroy when nothing holds it).  Parents,
// the refresh queue, macro lists, viewport borrowers and script values
// hold one reference each.  A destroyed region keeps its record while
// referenced: its name reads "(destroyed)" and other operations throw
// 1320.  Failures are ordinary failures with messages of "vcore":
// 1320 destroyed (operation name), 1321 never reframed, 1322 no drawing
// context, 1323 missing operation (facility, operation), 1324 no window,
// 1325 broken parent chain, 1068 duplicate macro region.

#pragma once

#include "vscmCell.h"

#include "vgRect.h"
#include "vgSize.h"

#include "qxPref.h"
#include "qxType.h"

#include <cstdarg>
#include <cstdint>

struct vcFacility;
struct vcBind;
struct vcNotify;
struct vcEvent;
struct vcWindow;
struct vcCmd;
struct qxDlistList;
struct vgDContext;
struct vgDWindow;

// State flags.
enum : uint8_t {
    vcRegionAlignMask = 0xf0,       // alignment code << 4
    vcRegionVisible = 0x08,
    vcRegionReframed = 0x04,
    vcRegionEntered = 0x02,
    vcRegionFocusInFlag = 0x01
};

// Lifecycle flags.
enum : uint8_t {
    vcRegionRefreshing = 0x80,
    vcRegionQueued = 0x40,
    vcRegionDestroyedFlag = 0x20,
    vcRegionCreated = 0x10,
    vcRegionSizeCached = 0x08,
    vcRegionRoot = 0x04,
    vcRegionCloseOnReframe = 0x02,
    vcRegionFocusInhibited = 0x01
};

// Input flags.
enum : uint8_t {
    vcRegionInFocusOrder = 0x80,
    vcRegionFocusCursorInhibited = 0x40,
    vcRegionDisabled = 0x20,
    vcRegionMacroOnFlag = 0x10,
    vcRegionListed = 0x08,
    vcRegionNarrower = 0x04
};

// Window-wide state, hung on a root in place of a parent (tag "vcRegionTop").
typedef struct vcRegionTop {
    struct vcRegion* grab;
    struct qxDlistList* focusOrder;     // null until first use
    struct vcRegion* focused;
    struct vgDContext* context;         // owned
    struct vcNotify* focusNotifiers;
    int32_t lastX, lastY;               // -1 when unknown
    struct qxDlistList* macroRegions;   // one reference each
    int32_t focusDeferred;
} vcRegionTop;

// Colour word of the extension.
#define VC_REGION_BG_SHIFT 27
#define VC_REGION_FG_SHIFT 22
#define VC_REGION_SIZE_STALE (1u << 21)

// Rarely used settings (tag "vcRegionExtra").
typedef struct vcRegionExtra {
    struct vgUViewport* viewport;       // the user-coordinate viewport (one reference), or null
    struct vcNotify* destroyNotifiers;
    qxTypespec* ts;                     // typespec of the data word
    struct vcBind* bindings;            // one reference
    struct vcRegion* viewportOwner;     // one reference, or null
    vgSize sizeCache;
    int32_t font;
    uint32_t colours;                   // background, foreground, stale bit
    vscmSexp prefs;                     // ((symbol . typed value) ...), a collector root
} vcRegionExtra;

// A region (tag "vcRegion").
typedef struct vcRegion {
    char* name;
    void* parent;                       // vcRegion*, or vcRegionTop* for a root
    vcRegionExtra* extra;
    struct qxDlistList* children;
    struct vcFacility* facility;        // one reference
    qxWord data;                        // a collector root when typed vscmVT
    vgRect area;
    vgRect visibleArea;
    vgRect visiblePart;
    uint16_t refCount;
    uint8_t state;
    uint8_t life;
    uint8_t input;
} vcRegion;

extern qxTypespec vcRegionTS;
#define vcRegionVT (&vcRegionTS)

extern struct vcFacility* vcRegionFacV;

// Holds one reference for a scope: the temporary reference around calls
// that may drop the others.
template <class T, T* (*Copy)(T*), void (*Free)(T*)>
struct vcRef {
    T* p;
    explicit vcRef(T* object) : p(object ? Copy(object) : nullptr) {}
    ~vcRef() {
        if (p) Free(p);
    }
    vcRef(const vcRef&) = delete;
    vcRef& operator=(const vcRef&) = delete;
};

/*
 * Record, tree and lifecycle.
 */
vcRegion* vcRegionAlloc(const char* name, struct vcFacility* fac, qxWord* data, int flags);
vcRegion* vcRegionCreate1(const char* name, struct vcFacility* fac, qxTypespec* ts, qxWord* value,
                          vscmSexp prefs);
vcRegion* vcRegionCreate(const char* name, struct vcFacility* fac, qxTypespec* ts, qxWord* value,
                         ...);
vscmSexp vcArgsVa(qxPrefDB* db, va_list* args);
void vcRegionDestroy(vcRegion* region);
vcRegion* vcRegionCopy(vcRegion* region);
void vcRegionFree(vcRegion* region);
void vcRegionAddChild(vcRegion* parent, vcRegion* child);
void vcRegionRemoveChild(vcRegion* region);
vcRegion* vcRegionParent(vcRegion* region);
vcRegion* vcRegionRootOf(vcRegion* region);
vcRegionTop* vcRegion_Top(vcRegion* region, const char* where);
const char* vcRegionName(vcRegion* region);
int vcRegionDestroyed(vcRegion* region);
struct vcFacility* vcRegionFac(vcRegion* region);
qxTypespec* vcRegionTypeSpec(vcRegion* region);
void vcRegionSetTs(vcRegion* region, qxTypespec* ts);
qxWord vcRegionGetData(vcRegion* region);
int vcRegionData(vcRegion* region, qxTypespec* ts);
void vcRegionSetBindings(vcRegion* region, struct vcBind* table);
struct vcBind* vcRegionBindings(vcRegion* region);
int vcRegion_HasKeys(vcRegion* region);
void vcRegionDestroyNotify(vcRegion* region, void (*fn)(qxWord, qxWord, qxWord, qxWord),
                           qxWord data);
void vcRegionDestroyNotifyKestrel(vcRegion* region, vscmSexp proc);
vcRegion* vcRegionFindFac(vcRegion* region, struct vcFacility* fac);
typedef int (*vcRegionVisitProc)(vcRegion* child, qxWord data);
int vcRegionForEachChild(vcRegion* region, vcRegionVisitProc fn, qxWord data, int recursive);
vcRegion* vcRegionGetMacroRegion(vcRegion* region, const char* name, struct vcFacility* fac);
int vcRegionMacroOn(vcRegion* region);
vcRegionExtra* vcRegion_Extra(vcRegion* region);
void vcRegion_Check(vcRegion* region, const char* where);
void vcRegion_StackCheck(char* frame);

/*
 * Preferences, colours and font.
 */
void vcRegionPrefSet(vcRegion* region, vscmSexp list);
qxWord vcRegionPrefGet(vcRegion* region, const char* name, qxTypespec** ts);
int vcRegionPrefChanged(vcRegion* region, const char* name);
void vcRegionPrefClear(vcRegion* region);
vscmSexp vcRegionPrefCopyChanged(vcRegion* region, struct vcFacility* fac);
int vcRegionForeground(vcRegion* region, int colour, int descendants);
int vcRegionColor(vcRegion* region, int colour);
int vcRegionBackground(vcRegion* region, int colour, int descendants);
int vcRegionGetForeground(vcRegion* region);
int vcRegionGetBackground(vcRegion* region);
int vcRegionFont(vcRegion* region, int font);
int vcRegionGetFont(vcRegion* region);

/*
 * Operations by name.
 */
// The interned operation names, in start-up order.
enum vcRegionOp {
    vcOpEnter, vcOpEnterOld, vcOpLeave, vcOpLeaveOld, vcOpReframe, vcOpReframeOld,
    vcOpRefresh, vcOpRefreshOld, vcOpCreate, vcOpCreateOld, vcOpClose, vcOpCloseOld,
    vcOpDrop, vcOpDropOld, vcOpSize, vcOpSizeOld, vcOpGet, vcOpGetOld, vcOpBefore,
    vcOpBeforeOld, vcOpAfter, vcOpAfterOld, vcOpReset, vcOpSet, vcOpSetOld, vcOpResetPrefs,
    vcOpDestroy, vcOpFocusIn, vcOpFocusOut, vcOpRequestSize, vcOpHighlight, vcOpHighlightOld,
    vcOpUnhighlight, vcOpUnhighlightOld, vcOpActivate, vcOpInitial, vcOpShowFocus,
    vcOpUnshowFocus, vcOpCount
};
extern vscmSexp vcRegionOpV[vcOpCount];
void vcRegionInitSymbols();

int vcRegion_Call(vcRegion* region, vscmSexp op, qxTypespec* want, int n,
                  qxTypespec* const* types, const qxWord* words);
int vcRegion_CallEvent(vcRegion* region, int op, int oldOp, qxTypespec* want, int x, int y,
                       const char* string, struct vcWindow* window, const vgRect* rect);
int vcRegionCall1(vcRegion* region, vscmSexp op, qxTypespec* want);
int vcRegionCall2(vcRegion* region, vscmSexp op, qxTypespec* want, qxTypespec* ts, qxWord* arg);
int vcRegionActivate(vcRegion* region, struct vcEvent* event);
int vcRegionHighlight(vcRegion* region);
int vcRegionUnhighlight(vcRegion* region);
qxWord vcRegionGet(vcRegion* region, qxTypespec* ts);
void vcRegionSet(vcRegion* region, qxTypespec* ts, qxWord* value);
int vcRegionWindowMapped(vcRegion* region, struct vcWindow* window);

/*
 * Sizing, reframing and the refresh queue.
 */
void vcRegionSetWindow(vcRegion* region, struct vgDWindow* window);
int vcRegionSize(vcRegion* region, vgSize* size);
int vcRegionRequestSize(vcRegion* region);
void vcRegionAlign(vcRegion* region, int code);
void vcRegionReframeVisible(vcRegion* region, const vgRect* area, const vgRect* clip);
void vcRegionReframe(vcRegion* region, const vgRect* area);
void vcRegionSetVisible(vcRegion* region, const vgRect* clip);
void vcRegionSetInvisible(vcRegion* region);
void vcRegionEnable(vcRegion* region, int enable, int refresh);
int vcRegionIsEnabled(vcRegion* region);
void vcRegionRefresh(vcRegion* region, const vgRect* clip);
void vcRegionQueueForRefresh(vcRegion* region);
void vcRegionExecuteRefreshQueue();
void vcRegionRefreshLast(vcRegion* region);
struct vgDContext* vcRegionGC(vcRegion* region);
int vcRegionHasViewport(vcRegion* region);
struct vgUViewport* vcRegionViewport(vcRegion* region, const vgRect* user, int aspect);
void vcRegionViewportForward(vcRegion* owner, vcRegion* borrower);
// The viewport the region draws in: its own, else its owner's; or null.
struct vgUViewport* vcRegion_ViewportOf(vcRegion* region);
vgRect* vcRegionArea(vcRegion* region);
void vcRegionOuterArea(vcRegion* region, vgRect* out);
vgRect* vcRegionVisibleArea(vcRegion* region);
int vcRegionIsVisible(vcRegion* region);
int vcRegionHasBeenReframed(vcRegion* region);
struct vcWindow* vcRegionWindow(vcRegion* region);
void vcRegion_Hide(vcRegion* region);

/*
 * Focus, grab, pointer tracking and command lookup.
 */
void vcRegionEventMaskInit();
int vcRegionIsPointerCode(int code);
void vcRegionSetFocus(vcRegion* region, vcRegion* focus);
vcRegion* vcRegionGetFocus(vcRegion* region);
int vcRegionIsFocus(vcRegion* region, vcRegion* other);
int vcRegionTakeFocus(vcRegion* region);
void vcRegionFocusNext(vcRegion* region);
void vcRegionFocusPrev(vcRegion* region);
void vcRegionFocusXY(vcRegion* region, int x, int y);
void vcRegionFocusInhibit(vcRegion* region);
void vcRegionFocusCursorInhibit(vcRegion* region);
int vcRegionShouldShowFocusCursor(vcRegion* region);
void vcRegionFocusCursorRender(struct vgDContext* context, const vgRect* r);
void vcRegion_RemoveFocusCursor(vcRegion* region);
void vcRegion_ShowFocus(vcRegion* region, int show);
void vcRegionCallOnFocusChange(vcRegion* region, void (*fn)(qxWord, qxWord, qxWord, qxWord),
                               qxWord data);
void vcRegionCallOnFocusChangeKestrel(vcRegion* region, vscmSexp proc);
void vcRegionSetGrab(vcRegion* region, vcRegion* grab);
void vcRegionFocusIn(vcRegion* region, int x, int y, struct vcWindow* window);
void vcRegionFocusOut(vcRegion* region, struct vcWindow* window);
void vcRegionEnter(vcRegion* region, int x, int y, struct vcWindow* window);
void vcRegionLeave(vcRegion* region, struct vcWindow* window);
int vcRegionIsEntered(vcRegion* region);
void vcRegionProcessMove(vcRegion* root, int x, int y);
int vcRegionDrop(vcRegion* region, int x, int y, const char* text, struct vcWindow* window);
struct vcCmd* vcRegionFindCommand(vcRegion* region, int code, int x, int y, qxWord* data,
                                  qxTypespec** ts, vcRegion** found, int clickToFocus);
int vcRegionRunCmdline(vcRegion* region, const char* text, struct vcEvent* event);
void vcRegion_ReleaseUnder(vcRegion* region, vcRegionTop* top);
int vcRegion_IsUnder(vcRegion* region, vcRegion* ancestor);
void vcRegionStoreCutBuffer(vcRegion* region, const char* text, int length);

void vcRegionRegisterCallbacks(vscmSexp package);
void vcRegionInit();
