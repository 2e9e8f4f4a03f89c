// vcRegion.cc -- regions: the record, the tree and its lifecycle,
// per-region preferences, colours, and the calls of operations by name.

#include "vcRegion.h"

#include "vcBind.h"
#include "vcErr.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcNotify.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgUViewport.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmEvalRec.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmMsg.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "kestrelMsg.h"

#include "qxAssert.h"
#include "qxDlist.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxStrBuf.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unordered_map>

static void regionFormat(vcRegion* region, qxTypeEmitProc emit, void* context);

static const qxTypePtrEmitOps regionOps = {qxTypeAdapt<regionFormat>, qxTypeAdapt<vcRegionCopy>,
                                           qxTypeAdapt<vcRegionFree>, nullptr};

constinit qxTypespec vcRegionTS = {"vcRegionVT", &qxPointer3TB, &regionOps, 1};

vcFacility* vcRegionFacV;

vscmSexp vcRegionOpV[vcOpCount];

// Set while the interpreter shuts down: a region freed by the finalising
// of its script values is torn down without calls into scripts.
static int interpreterGoneV;

// The roots not destroyed yet, each with the number of its turn as a root,
// made on first use: the regions that the interpreter's end tears down,
// oldest first, while their facilities can still run.
static std::unordered_map<vcRegion*, uint64_t>* rootsV;
static uint64_t rootTurnV;

static void rootAdd(vcRegion* r) {
    if (rootsV == nullptr) rootsV = new std::unordered_map<vcRegion*, uint64_t>;
    rootsV->emplace(r, rootTurnV++);
}

static void rootDel(vcRegion* r) {
    if (rootsV != nullptr) rootsV->erase(r);
}

static void regionFormat(vcRegion* region, qxTypeEmitProc emit, void* context) {
    emit(context, vcRegionName(region));
}

/*
 * ----------------------------------------------------------------------
 * Checks and small helpers
 * ----------------------------------------------------------------------
 */

/*
 * vcRegion_Check --
 *     Throws 1320 with the operation's name for a destroyed region.
 */
void vcRegion_Check(vcRegion* region, const char* where) {
    if (region->life & vcRegionDestroyedFlag) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_REGION_DESTROYED, where);
    }
}

/*
 * vcRegion_StackCheck --
 *     Keeps a recursive walk of a deep tree within the native stack: the
 *     interpreter's own nesting error (4321) instead of a crash.
 */
void vcRegion_StackCheck(char* frame) {
    if (__builtin_expect(frame < vscmEvalStackLimitV, 0)) vscmErr(nullptr, KESTREL_MAX_STACK);
}

static inline void stackCheck() {
    vcRegion_StackCheck(static_cast<char*>(__builtin_frame_address(0)));
}

static vcRegionTop* topCreate() {
    vcRegionTop* t = static_cast<vcRegionTop*>(qxMemFlAlloc(sizeof(vcRegionTop), "vcRegionTop"));
    *t = vcRegionTop{};
    t->lastX = t->lastY = -1;
    return t;
}

/*
 * vcRegionRootOf --
 *     The root of a region's tree.
 * Results:
 *     The root.
 * Side effects:
 *     1325 with the region's name when the parents loop back.
 */
vcRegion* vcRegionRootOf(vcRegion* region) {
    vcRegion* r = region;
    while (!(r->life & vcRegionRoot)) {
        r = static_cast<vcRegion*>(r->parent);
        if (r == region) {
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_REGION_NO_ROOT,
                           vcRegionName(region));
        }
    }
    return r;
}

vcRegionTop* vcRegion_Top(vcRegion* region, const char* where) {
    vcRegion_Check(region, where);
    return static_cast<vcRegionTop*>(vcRegionRootOf(region)->parent);
}

/*
 * vcRegion_Extra --
 *     The extension of a region, made with its defaults on first need.
 */
vcRegionExtra* vcRegion_Extra(vcRegion* region) {
    if (region->extra != nullptr) return region->extra;
    vcRegionExtra* x =
        static_cast<vcRegionExtra*>(qxMemFlAlloc(sizeof(vcRegionExtra), "vcRegionExtra"));
    *x = vcRegionExtra{};
    x->ts = vcFacTs(region->facility);
    x->bindings = vcBindCopy(vcFacBindings(region->facility));
    x->font = 1;
    x->colours = (17u << VC_REGION_BG_SHIFT) | (21u << VC_REGION_FG_SHIFT);
    x->prefs = nullptr;
    vscmGcSave(&x->prefs);
    region->extra = x;
    return x;
}

static int focusCursorOn() {
    return vcBrastileV != nullptr && vcZbFocusCursor(vcBrastileV);
}

/*
 * vcRegion_IsUnder --
 *     1 when the region is the ancestor or lies under it.
 */
int vcRegion_IsUnder(vcRegion* region, vcRegion* ancestor) {
    for (vcRegion* r = region; r != nullptr; r = vcRegionParent(r)) {
        if (r == ancestor) return 1;
        if (r->life & vcRegionDestroyedFlag) return 0;
    }
    return 0;
}

// Calls fn on the region and every descendant, pre-order.
template <class Fn>
static void eachInSubtree(vcRegion* region, Fn&& fn) {
    stackCheck();
    fn(region);
    if (region->children == nullptr) return;
    for (qxDlistCell* c = region->children->head.next; c != &region->children->tail; c = c->next) {
        qxAssert(static_cast<vcRegion*>(c->element)->parent == region);
        eachInSubtree(static_cast<vcRegion*>(c->element), fn);
    }
}

// Whether the region is among the elements of a list.
[[maybe_unused]] static bool listedIn(qxDlistList* list, vcRegion* region) {
    if (list == nullptr) return false;
    for (qxDlistCell* c = list->head.next; c != &list->tail; c = c->next) {
        if (c->element == region) return true;
    }
    return false;
}

/*
 * vcRegion_ReleaseUnder --
 *     Takes the region and its subtree out of the top record's grab,
 *     focused slot and focus order.
 */
void vcRegion_ReleaseUnder(vcRegion* region, vcRegionTop* top) {
    if (top->grab == nullptr && top->focused == nullptr &&
        (top->focusOrder == nullptr || qxDlistEmpty(top->focusOrder))) {
        return;   // nothing to take out: no walk
    }
    eachInSubtree(region, [top](vcRegion* r) {
        if (top->grab == r) top->grab = nullptr;
        if (top->focused == r) top->focused = nullptr;
        if ((r->input & vcRegionInFocusOrder) && top->focusOrder != nullptr) {
            qxDlistDelElement(top->focusOrder, r);
            r->input &= uint8_t(~vcRegionInFocusOrder);
        }
    });
}

// Registers a region in a top record's macro list (the list's reference
// given or taken by the caller); 1068 for a duplicate.
static void macroRegister(vcRegionTop* top, vcRegion* region, int takeReference) {
    if (top->macroRegions == nullptr) top->macroRegions = qxDlistCreate();
    for (qxDlistCell* c = top->macroRegions->head.next; c != &top->macroRegions->tail; c = c->next) {
        vcRegion* m = static_cast<vcRegion*>(c->element);
        if (m != region && m->facility == region->facility &&
            strcmp(vcRegionName(m), vcRegionName(region)) == 0) {
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_REGION_MACRO_DUPLICATE,
                           vcRegionName(region));
        }
    }
    if (takeReference) vcRegionCopy(region);
    qxDlistAddHead(top->macroRegions, region);
}

/*
 * ----------------------------------------------------------------------
 * Creation
 * ----------------------------------------------------------------------
 */

static vcRegion* regionMake(const char* name, vcFacility* fac) {
    vcRegion* r = static_cast<vcRegion*>(qxMemFlAlloc(sizeof(vcRegion), "vcRegion"));
    *r = vcRegion{};
    r->name = qxStrCpy(name != nullptr ? name : "");
    r->facility = vcFacCopy(fac);
    r->parent = topCreate();
    r->life = vcRegionRoot;
    rootAdd(r);
    r->input = vcRegionListed;
    if (!focusCursorOn()) r->input |= vcRegionFocusCursorInhibited;
    return r;
}

// Stores the data word, a collector root when it is a script value.
static void storeData(vcRegion* r, qxWord word) {
    r->data = word;
    if (vcRegionTypeSpec(r) == vscmVT) vscmGcSave(reinterpret_cast<vscmSexp*>(&r->data));
}

/*
 * vcRegionAlloc --
 *     Makes a root region around an existing object, without _Create.
 * Results:
 *     The region, created, reference count 0.
 */
vcRegion* vcRegionAlloc(const char* name,       // copied
                        vcFacility* fac,        // its facility
                        qxWord* data,           // the object
                        int flags)              // 1 focus inhibited, 2 close on reframe
{
    vcRegion* r = regionMake(name, fac);
    if (flags & 1) r->life |= vcRegionFocusInhibited;
    if (flags & 2) r->life |= vcRegionCloseOnReframe;
    storeData(r, data != nullptr ? *data : 0);
    r->life |= vcRegionCreated;
    return r;
}

/*
 * vcRegionCreate1 --
 *     Makes a region: applies the preference list, then calls the
 *     facility's _Create with the value and the region.
 * Results:
 *     The region, reference count 0.
 * Side effects:
 *     1323 when the facility has no _Create; nothing is left behind when
 *     the creation fails.
 */
vcRegion* vcRegionCreate1(const char* name,      // copied
                          vcFacility* fac,       // the widget class
                          qxTypespec* ts,        // typespec of the creation value
                          qxWord* value,         // the creation value
                          vscmSexp prefs)        // ((name . value) ...), or nil
{
    vcRegion* r = regionMake(name, fac);
    vscmGcGuard guard(&prefs);
    int found = 0;
    qxExTry(qxExAll, [&] {
        if (prefs != nullptr) vcRegionPrefSet(r, prefs);
        qxWord self = reinterpret_cast<qxWord>(r);
        qxTypespec* types[2] = {ts, vcRegionVT};
        qxWord words[2] = {value != nullptr ? *value : 0, self};
        r->refCount++;   // the creation's own hold
        found = vscmFuncall(vcRegionOpV[vcOpCreate], vcFacEnv(fac), vcFacTs(fac), 2, types, words);
        r->refCount--;
    }, [&] {
        long tag = qxExTagV;
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        if (r->refCount > 0) r->refCount--;
        vcRegionDestroy(r);
        qxExThrow(tag, error);
    });
    if (!found) {
        vcRegionDestroy(r);
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_REGION_NO_OPERATION,
                       vcFacName(fac), "_Create");
    }
    storeData(r, qxTypeReturnDataV);
    r->life |= vcRegionCreated;
    return r;
}

/*
 * vcArgsVa --
 *     Reads pairs of preference name and value up to a null name.
 * Results:
 *     ((symbol . typed value) ...) in reverse order of the arguments.
 */
vscmSexp vcArgsVa(qxPrefDB* db,          // the facility's preferences
                  va_list* args)         // at the first name
{
    vscmGcVar list;
    for (;;) {
        const char* name = va_arg(*args, const char*);
        if (name == nullptr) break;
        qxTypespec* ts = strcmp(name, "size") == 0       ? vgSizeT
                         : strcmp(name, "macro_on") == 0 ? qxTrueFalseVT
                                                         : qxPrefTypespec(db, name);
        qxWord word;
        if (ts->base == &qxFloatTB) {
            double* boxed = qxTypeAllocDouble(va_arg(*args, double));
            word = reinterpret_cast<qxWord>(boxed);
            vscmGcVar cell(vscmTypespecConsCopy(ts, &word));
            qxTypeFreeDouble(boxed);
            list = vscmCons(vscmCons(vscmStringToSymbol(name), cell), list);
        } else {
            word = va_arg(*args, qxWord);
            vscmGcVar cell(vscmTypespecConsCopy(ts, &word));
            list = vscmCons(vscmCons(vscmStringToSymbol(name), cell), list);
        }
    }
    return list;
}

/*
 * vcRegionCreate --
 *     vcRegionCreate1 with the preferences as pairs of arguments ending
 *     with a null name.
 */
vcRegion* vcRegionCreate(const char* name, vcFacility* fac, qxTypespec* ts, qxWord* value, ...) {
    va_list args;
    va_start(args, value);
    vscmGcVar prefs;
    qxExTry(qxExAll, [&] { prefs = vcArgsVa(vcFacPreferences(fac), &args); }, [&] {
        va_end(args);
        qxExThrow(qxExTagV, qxExErrV);
    });
    va_end(args);
    return vcRegionCreate1(name, fac, ts, value, prefs);
}

/*
 * ----------------------------------------------------------------------
 * References and destruction
 * ----------------------------------------------------------------------
 */

vcRegion* vcRegionCopy(vcRegion* region) {
    region->refCount++;
    return region;
}

static void recordFree(vcRegion* r) {
    vscmTypespecDestroy(r, vcRegionVT);
    qxMemFlFree(r, sizeof(vcRegion));
}

/*
 * vcRegionFree --
 *     Drops one reference: the last destroys the region (or frees the
 *     record of a region destroyed already).
 */
void vcRegionFree(vcRegion* region) {
    if (region == nullptr) return;
    if (region->refCount > 0) region->refCount--;
    if (region->refCount > 0) return;
    if (region->life & vcRegionDestroyedFlag) {
        recordFree(region);
    } else {
        vcRegionDestroy(region);
    }
}

static void topFree(vcRegionTop* t) {
    if (t->context != nullptr) vgDDestroyContext(t->context);
    if (t->focusOrder != nullptr) qxDlistFreeList(t->focusOrder);
    if (t->focusNotifiers != nullptr) vcNotifyDestroy(t->focusNotifiers);
    if (t->macroRegions != nullptr) {
        qxDlistList* l = t->macroRegions;
        t->macroRegions = nullptr;
        while (!qxDlistEmpty(l)) vcRegionFree(static_cast<vcRegion*>(qxDlistRemHead(l)));
        qxDlistFreeList(l);
    }
    qxMemFlFree(t, sizeof(vcRegionTop));
}

// Detaches a child from its parent and makes it a root; answers the
// parent's reference, which the caller drops or passes on.
static void detach(vcRegion* r) {
    vcRegion* parent = static_cast<vcRegion*>(r->parent);
    vcRegion* oldRoot = vcRegionRootOf(r);
    vcRegionTop* oldTop = static_cast<vcRegionTop*>(oldRoot->parent);
    int wasMacro = 0;
    if (!(oldRoot->life & vcRegionDestroyedFlag)) {
        vcRegion_ReleaseUnder(r, oldTop);
        if (oldTop->macroRegions != nullptr && qxDlistDelElement(oldTop->macroRegions, r)) {
            wasMacro = 1;
        }
    }
    if ((r->input & vcRegionListed) && parent->children != nullptr) {
        qxDlistDelElement(parent->children, r);
    }
    r->life |= vcRegionRoot;
    rootAdd(r);
    r->state &= uint8_t(~(vcRegionReframed | vcRegionVisible));
    vcRegionTop* top = topCreate();
    r->parent = top;
    if (wasMacro) macroRegister(top, r, 0);
    qxAssert(!listedIn(parent->children, r));
}

/*
 * vcRegionRemoveChild --
 *     Detaches a region from its parent, making it a root, and drops the
 *     parent's reference (which destroys a region held by nothing else).
 *     Nothing happens for a destroyed region or a root.
 */
void vcRegionRemoveChild(vcRegion* region) {
    if ((region->life & vcRegionDestroyedFlag) || (region->life & vcRegionRoot)) return;
    detach(region);
    vcRegionFree(region);
}

// Calls _Destroy, else _Close, else "close" (with the compatibility text).
// Each is looked up as every operation is, so a value under the old name
// that is no procedure counts as unbound.
static void callDestroy(vcRegion* r, vcFacility* fac) {
    qxTypespec* ts = vcRegionTypeSpec(r);
    qxWord data = r->data;
    if (vcRegion_Call(r, vcRegionOpV[vcOpDestroy], qxVoidVT, 1, &ts, &data)) return;
    if (vcRegion_Call(r, vcRegionOpV[vcOpClose], qxVoidVT, 1, &ts, &data)) return;
    if (vcRegion_Call(r, vcRegionOpV[vcOpCloseOld], qxVoidVT, 1, &ts, &data)) {
        fprintf(stderr, "Compatibility mode _Close call for %s\n", vcFacName(fac));
    }
}

/*
 * vcRegionDestroy --
 *     Tears a region down at once: children, parent link, top record,
 *     the facility's object, the extension, the facility reference.
 * Side effects:
 *     Frees the record when nothing references it; otherwise it stays,
 *     marked destroyed, until the last vcRegionFree.  A failure of the
 *     facility's destroy operation is reported and destruction goes on.
 */
void vcRegionDestroy(vcRegion* region) {
    if (region->life & vcRegionDestroyedFlag) return;
    stackCheck();
    // A hold for the whole teardown: references dropped on the way (the
    // parent's, a macro list's) never free the record under our feet.
    region->refCount++;
    // 1: the children, each once.
    if (region->children != nullptr) {
        while (!qxDlistEmpty(region->children)) {
            vcRegion* child = static_cast<vcRegion*>(qxDlistRemHead(region->children));
            qxAssert(child->parent == region && !(child->life & vcRegionRoot));
            child->input &= uint8_t(~vcRegionListed);
            vcRegionDestroy(child);
        }
        qxDlistFreeList(region->children);
        region->children = nullptr;
    }
    // 2: away from the parent; the temporary hold keeps the record.
    if (!(region->life & vcRegionRoot)) {
        detach(region);
        region->refCount--;   // the parent's reference
    }
    // 3: the top record.
    rootDel(region);
    topFree(static_cast<vcRegionTop*>(region->parent));
    region->parent = nullptr;
    // 4
    region->life |= vcRegionDestroyedFlag;
    qxStrFree(region->name);
    region->name = nullptr;
    qxTypespec* ts = vcRegionTypeSpec(region);
    if (ts == vscmVT) vscm_GcRelease(reinterpret_cast<vscmSexp*>(&region->data));
    // 5: the facility's object.
    if ((region->life & vcRegionCreated) && !interpreterGoneV) {
        qxExTry(qxExAll, [&] { callDestroy(region, region->facility); }, [&] {
            qxErr* error = qxExErrV;
            qxExErrV = nullptr;
            vcErrReport(nullptr, nullptr, error);
        });
    }
    // 6: the extension.
    if (vcRegionExtra* x = region->extra) {
        if (x->destroyNotifiers != nullptr && !interpreterGoneV) {
            qxWord self = reinterpret_cast<qxWord>(region);
            qxExTry(qxExAll, [&] { vcNotifyCall1(x->destroyNotifiers, vcRegionVT, &self); },
                    [&] {
                        qxErr* error = qxExErrV;
                        qxExErrV = nullptr;
                        vcErrReport(nullptr, nullptr, error);
                    });
        }
        if (x->destroyNotifiers != nullptr) vcNotifyDestroy(x->destroyNotifiers);
        if (x->viewport != nullptr) vgUDestroyViewport(x->viewport);
        x->viewport = nullptr;
        vcBindDestroy(x->bindings);
        if (x->viewportOwner != nullptr) vcRegionFree(x->viewportOwner);
        vscm_GcRelease(&x->prefs);
        qxMemFlFree(x, sizeof(vcRegionExtra));
        region->extra = nullptr;
    }
    // 7
    vcFacFree(region->facility);
    region->facility = nullptr;
    vscmTypespecDestroy(region, vcRegionVT);
    // 8
    if (--region->refCount == 0) recordFree(region);
}

/*
 * ----------------------------------------------------------------------
 * The tree
 * ----------------------------------------------------------------------
 */

/*
 * vcRegionAddChild --
 *     Puts child at the tail of parent's children, detaching it from a
 *     former parent and merging its window-wide state into parent's root.
 * Side effects:
 *     1320 for a destroyed parent or child; 1325 with the child's name
 *     when the parent lies at or under the child (nothing is changed).
 *     A child shown in another window loses that window's drawing context
 *     and the reparenting text is written to standard error.
 */
void vcRegionAddChild(vcRegion* parent, vcRegion* child) {
    vcRegion_Check(parent, "vcRegionAddChild (parent,)");
    vcRegion_Check(child, "vcRegionAddChild (,child)");
    vcRegion* root = vcRegionRootOf(parent);
    if (vcRegion_IsUnder(parent, child)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_REGION_NO_ROOT,
                       vcRegionName(child));
    }
    int formerRoot = (child->life & vcRegionRoot) != 0;
    if (!formerRoot) detach(child);   // the old parent's reference passes on
    vcRegionTop* top = static_cast<vcRegionTop*>(root->parent);
    vcRegionTop* ct = static_cast<vcRegionTop*>(child->parent);
    if (ct->context != nullptr && ct->context != top->context) {
        vgDDestroyContext(ct->context);
        fprintf(stderr,
                "vcRegionAddChild: unexepected reparenting of region from one window to "
                "another: %s: %s\n",
                vcFacName(child->facility), vcRegionName(child));
    }
    ct->context = nullptr;
    if (top->grab == nullptr) top->grab = ct->grab;
    if (top->focused == nullptr) top->focused = ct->focused;
    if (ct->focusNotifiers != nullptr) {
        if (top->focusNotifiers == nullptr) {
            top->focusNotifiers = ct->focusNotifiers;
        } else {
            vcNotifyMoveAll(top->focusNotifiers, ct->focusNotifiers);
            vcNotifyDestroy(ct->focusNotifiers);
        }
        ct->focusNotifiers = nullptr;
    }
    if (ct->focusOrder != nullptr) {
        if (top->focusOrder == nullptr) {
            top->focusOrder = ct->focusOrder;
        } else {
            qxDlistMoveAll(top->focusOrder, ct->focusOrder);
            qxDlistFreeList(ct->focusOrder);
        }
        ct->focusOrder = nullptr;
    }
    if (ct->macroRegions != nullptr) {
        if (top->macroRegions == nullptr) {
            top->macroRegions = ct->macroRegions;
        } else {
            qxDlistMoveAll(top->macroRegions, ct->macroRegions);
            qxDlistFreeList(ct->macroRegions);
        }
        ct->macroRegions = nullptr;
    }
    topFree(ct);
    child->life &= uint8_t(~vcRegionRoot);
    rootDel(child);
    child->parent = parent;
    if (parent->children == nullptr) parent->children = qxDlistCreate();
    qxDlistAddTail(parent->children, child);
    child->input |= vcRegionListed;
    qxAssert(child->parent == parent && parent->children->tail.prev->element == child);
    if (formerRoot) vcRegionCopy(child);
    if (vcRegion_HasKeys(child) && !(child->life & vcRegionFocusInhibited) &&
        !(child->input & vcRegionInFocusOrder)) {
        if (top->focusOrder == nullptr) top->focusOrder = qxDlistCreate();
        qxDlistAddTail(top->focusOrder, child);
        child->input |= vcRegionInFocusOrder;
    }
}

vcRegion* vcRegionParent(vcRegion* region) {
    vcRegion_Check(region, "vcRegionParent");
    return (region->life & vcRegionRoot) ? nullptr : static_cast<vcRegion*>(region->parent);
}

const char* vcRegionName(vcRegion* region) {
    return (region->life & vcRegionDestroyedFlag) ? "(destroyed)" : region->name;
}

int vcRegionDestroyed(vcRegion* region) {
    return (region->life & vcRegionDestroyedFlag) ? 1 : 0;
}

vcFacility* vcRegionFac(vcRegion* region) {
    vcRegion_Check(region, "vcRegionFac");
    return region->facility;
}

qxTypespec* vcRegionTypeSpec(vcRegion* region) {
    if (region->extra != nullptr) return region->extra->ts;
    return region->facility != nullptr ? vcFacTs(region->facility) : nullptr;
}

/*
 * vcRegionSetTs --
 *     Overrides the typespec of the data word, moving its collector
 *     registration along.
 */
void vcRegionSetTs(vcRegion* region, qxTypespec* ts) {
    vcRegion_Check(region, "vcRegionSetTs");
    qxTypespec* old = vcRegionTypeSpec(region);
    vcRegion_Extra(region)->ts = ts;
    if (old == vscmVT && ts != vscmVT) vscm_GcRelease(reinterpret_cast<vscmSexp*>(&region->data));
    if (old != vscmVT && ts == vscmVT) vscmGcSave(reinterpret_cast<vscmSexp*>(&region->data));
}

qxWord vcRegionGetData(vcRegion* region) {
    return region->data;
}

static int dataFind(vcRegion* r, qxTypespec* ts) {
    stackCheck();
    if (vcRegionTypeSpec(r) == ts) {
        qxTypeReturnDataV = r->data;
        return 1;
    }
    if (r->children == nullptr) return 0;
    for (qxDlistCell* c = r->children->head.next; c != &r->children->tail; c = c->next) {
        if (dataFind(static_cast<vcRegion*>(c->element), ts)) return 1;
    }
    return 0;
}

/*
 * vcRegionData --
 *     Finds data of a typespec: the region itself, (for a root) the
 *     focused region, else the first match depth-first among the children.
 * Results:
 *     1 with the value in qxTypeReturnDataV, or 0.
 */
int vcRegionData(vcRegion* region, qxTypespec* ts) {
    vcRegion_Check(region, "vcRegionData");
    if (vcRegionTypeSpec(region) == ts) {
        qxTypeReturnDataV = region->data;
        return 1;
    }
    if (region->life & vcRegionRoot) {
        vcRegion* f = static_cast<vcRegionTop*>(region->parent)->focused;
        if (f != nullptr && vcRegionTypeSpec(f) == ts) {
            qxTypeReturnDataV = f->data;
            return 1;
        }
    }
    return dataFind(region, ts);
}

void vcRegionSetBindings(vcRegion* region, vcBind* table) {
    vcRegion_Check(region, "vcRegionSetBindings");
    vcRegionExtra* x = vcRegion_Extra(region);
    vcBind* old = x->bindings;
    x->bindings = vcBindCopy(table);
    vcBindDestroy(old);
}

vcBind* vcRegionBindings(vcRegion* region) {
    if (region->extra != nullptr) return region->extra->bindings;
    return vcFacBindings(region->facility);
}

// 1 when the region's table binds at least one key.
int vcRegion_HasKeys(vcRegion* region) {
    vcBind* b = vcRegionBindings(region);
    return b != nullptr && vcBindKbdCount(b) > 0;
}

void vcRegionDestroyNotify(vcRegion* region, void (*fn)(qxWord, qxWord, qxWord, qxWord),
                           qxWord data) {
    vcRegion_Check(region, "vcRegionDestroyNotify");
    vcRegionExtra* x = vcRegion_Extra(region);
    if (x->destroyNotifiers == nullptr) x->destroyNotifiers = vcNotifyCreate();
    vcNotifyAddPair(x->destroyNotifiers, fn, data);
}

void vcRegionDestroyNotifyKestrel(vcRegion* region, vscmSexp proc) {
    vcRegion_Check(region, "vcRegionDestroyNotifyKestrel");
    vcRegionExtra* x = vcRegion_Extra(region);
    if (x->destroyNotifiers == nullptr) x->destroyNotifiers = vcNotifyCreate();
    vcNotifyAddKestrel(x->destroyNotifiers, proc);
}

static vcRegion* facFind(vcRegion* r, vcFacility* fac) {
    stackCheck();
    if (r == nullptr) return nullptr;
    if (r->facility == fac) return r;
    if (r->children == nullptr) return nullptr;
    for (qxDlistCell* c = r->children->head.next; c != &r->children->tail; c = c->next) {
        if (vcRegion* f = facFind(static_cast<vcRegion*>(c->element), fac)) return f;
    }
    return nullptr;
}

/*
 * vcRegionFindFac --
 *     The first region of a facility: the region itself, (for a root) the
 *     grab's subtree, the focused region's subtree, then the children.
 * Results:
 *     The region, or null.
 */
vcRegion* vcRegionFindFac(vcRegion* region, vcFacility* fac) {
    vcRegion_Check(region, "vcRegionFindFac");
    if (region->facility == fac) return region;
    if (region->life & vcRegionRoot) {
        vcRegionTop* t = static_cast<vcRegionTop*>(region->parent);
        if (vcRegion* f = facFind(t->grab, fac)) return f;
        if (vcRegion* f = facFind(t->focused, fac)) return f;
    }
    return facFind(region, fac);
}

/*
 * vcRegionForEachChild --
 *     Calls fn on each child in order (recursive: each child's subtree
 *     right after it) until a call answers 0.
 * Results:
 *     0 when a call stopped the walk, else 1.
 */
int vcRegionForEachChild(vcRegion* region, vcRegionVisitProc fn, qxWord data, int recursive) {
    vcRegion_Check(region, "vcRegionForEachChild");
    stackCheck();
    if (region->children == nullptr) return 1;
    for (qxDlistCell* c = region->children->head.next; c != &region->children->tail;) {
        vcRegion* child = static_cast<vcRegion*>(c->element);
        c = c->next;
        if (fn(child, data) == 0) return 0;
        if (recursive && !(child->life & vcRegionDestroyedFlag) &&
            vcRegionForEachChild(child, fn, data, 1) == 0) {
            return 0;
        }
    }
    return 1;
}

vcRegion* vcRegionGetMacroRegion(vcRegion* region, const char* name, vcFacility* fac) {
    vcRegionTop* t = vcRegion_Top(region, "vcRegionGetMacroRegion");
    if (t->macroRegions == nullptr) return nullptr;
    for (qxDlistCell* c = t->macroRegions->head.next; c != &t->macroRegions->tail; c = c->next) {
        vcRegion* m = static_cast<vcRegion*>(c->element);
        if (m->facility == fac && strcmp(vcRegionName(m), name) == 0) return m;
    }
    return nullptr;
}

int vcRegionMacroOn(vcRegion* region) {
    return (region->input & vcRegionMacroOnFlag) ? 1 : 0;
}

/*
 * ----------------------------------------------------------------------
 * Per-region preferences
 * ----------------------------------------------------------------------
 */

// The typed word of a script value for a typespec; the caller owns a
// kind-2 result.
static qxWord valueAs(qxTypespec* ts, vscmSexp value) {
    qxWord word = 0;
    qxTypespec* has = vscmIsTypespec(value) ? vscmGetTypespec(value, &word) : nullptr;
    if (has == ts) {
        const qxTypeBase* b = ts->base;
        if (b != nullptr && b->kind == qxTypeKindOwned && b->copyValue != nullptr && word != 0) {
            return b->copyValue(word, ts->params);
        }
        return word;
    }
    if (has != nullptr) {
        qxTypeConvert(has, ts, &word);
        return qxTypeReturnDataV;
    }
    vscmSexpToTypespec(ts, value);
    return qxTypeReturnDataV;
}

static void freeTyped(qxTypespec* ts, qxWord word) {
    const qxTypeBase* b = ts->base;
    if (b != nullptr && b->kind == qxTypeKindOwned && b->freeValue != nullptr && word != 0) {
        b->freeValue(word, ts->params);
    }
}

/*
 * vcRegionPrefSet --
 *     Applies a list of (name . value) pairs in order: "size" fills the
 *     size cache, "macro_on" registers the region for macros, any other
 *     name is converted to its preference's typespec and put at the head
 *     of the region's list.  A created region is then told through
 *     _ResetPrefs (else _Reset).
 * Side effects:
 *     Pairs applied before a failing conversion stay applied.
 */
void vcRegionPrefSet(vcRegion* region, vscmSexp list) {
    vcRegion_Check(region, "vcRegionPrefSet");
    vscmGcGuard guard(&list);
    vcRegionExtra* x = vcRegion_Extra(region);
    qxPrefDB* db = vcFacPreferences(region->facility);
    for (vscmSexp p = list; vscmIsPair(p); p = vscmCdr(p)) {
        vscmSexp pair = vscmCar(p);
        vscmSexp sym = vscmCar(pair);
        const char* name = vscmSymbolToString(sym);
        vscmSexp value = vscmCdr(pair);
        if (strcmp(name, "size") == 0) {
            qxWord w = valueAs(vgSizeT, value);
            vgSizeDuplicate(&x->sizeCache, reinterpret_cast<vgSize*>(w));
            freeTyped(vgSizeT, w);
            region->life |= vcRegionSizeCached;
            x->colours &= ~VC_REGION_SIZE_STALE;
        } else if (strcmp(name, "macro_on") == 0) {
            int on = valueAs(qxTrueFalseVT, value) != 0;
            if (on && !(region->input & vcRegionMacroOnFlag)) {
                macroRegister(vcRegion_Top(region, "vcRegionPrefSet"), region, 1);
            }
            if (on) {
                region->input |= vcRegionMacroOnFlag;
            } else {
                region->input &= uint8_t(~vcRegionMacroOnFlag);
            }
        } else {
            qxTypespec* ts = qxPrefTypespec(db, name);
            qxWord w = valueAs(ts, value);
            vscmGcVar cell(vscmTypespecCons(ts, &w));
            x->prefs = vscmCons(vscmCons(sym, cell), x->prefs);
        }
    }
    if (region->life & vcRegionCreated) {
        qxWord words[4] = {region->data, reinterpret_cast<qxWord>(region),
                           reinterpret_cast<qxWord>(db), 0};
        qxTypespec* types[4] = {vcRegionTypeSpec(region), vcRegionVT, qxPrefVT, vscmVT};
        vscmSexp env = vcFacEnv(region->facility);
        if (!vscmFuncall(vcRegionOpV[vcOpResetPrefs], env, qxVoidVT, 4, types, words)) {
            vscmFuncall(vcRegionOpV[vcOpReset], env, qxVoidVT, 2, types, words);
        }
    }
}

static vscmSexp prefPair(vcRegion* region, const char* name) {
    if (region->extra == nullptr) return nullptr;
    for (vscmSexp p = region->extra->prefs; vscmIsPair(p); p = vscmCdr(p)) {
        vscmSexp pair = vscmCar(p);
        if (strcmp(vscmSymbolToString(vscmCar(pair)), name) == 0) return pair;
    }
    return nullptr;
}

/*
 * vcRegionPrefGet --
 *     The region's own value of a preference, else the facility's.
 * Results:
 *     The value word (borrowed); its typespec through ts when not null.
 */
qxWord vcRegionPrefGet(vcRegion* region, const char* name, qxTypespec** ts) {
    vcRegion_Check(region, "vcRegionPrefGet");
    if (vscmSexp pair = prefPair(region, name)) {
        qxWord word = 0;
        // A preference of script values (vscmVT) is kept as the value itself.
        if (!vscmIsTypespec(vscmCdr(pair))) {
            if (ts != nullptr) *ts = vscmVT;
            return reinterpret_cast<qxWord>(vscmCdr(pair));
        }
        qxTypespec* t = vscmGetTypespec(vscmCdr(pair), &word);
        if (ts != nullptr) *ts = t;
        return word;
    }
    qxPrefDB* db = vcFacPreferences(region->facility);
    if (ts != nullptr) *ts = qxPrefTypespec(db, name);
    return qxPrefVal(db, name);
}

int vcRegionPrefChanged(vcRegion* region, const char* name) {
    vcRegion_Check(region, "vcRegionPrefChanged");
    return prefPair(region, name) != nullptr;
}

/*
 * vcRegionPrefClear --
 *     Empties the preference list; an extension left with only defaults
 *     is freed.
 */
void vcRegionPrefClear(vcRegion* region) {
    vcRegion_Check(region, "vcRegionPrefClear");
    vcRegionExtra* x = region->extra;
    if (x == nullptr) return;
    x->prefs = nullptr;
    uint32_t defaults = (17u << VC_REGION_BG_SHIFT) | (21u << VC_REGION_FG_SHIFT);
    if (x->viewport == nullptr && x->destroyNotifiers == nullptr && x->viewportOwner == nullptr &&
        (x->colours & ~VC_REGION_SIZE_STALE) == defaults && x->font == 1 &&
        x->ts == vcFacTs(region->facility) && x->bindings == vcFacBindings(region->facility) &&
        !(region->life & vcRegionSizeCached)) {
        vcBindDestroy(x->bindings);
        vscm_GcRelease(&x->prefs);
        qxMemFlFree(x, sizeof(vcRegionExtra));
        region->extra = nullptr;
    }
}

/*
 * vcRegionPrefCopyChanged --
 *     The region's own values of the options of a facility's database, in
 *     reverse name order of the options (each put at the head).
 */
vscmSexp vcRegionPrefCopyChanged(vcRegion* region, vcFacility* fac) {
    vcRegion_Check(region, "vcRegionPrefCopyChanged");
    uint32_t count = 0;
    qxPrefOption** sorted = qxPref_Sorted(vcFacPreferences(fac), &count);
    std::sort(sorted, sorted + count,
              [](qxPrefOption* a, qxPrefOption* b) { return strcmp(a->name, b->name) < 0; });
    vscmGcVar list;
    for (uint32_t i = 0; i < count; i++) {
        vscmSexp pair = prefPair(region, sorted[i]->name);
        if (pair == nullptr) continue;
        vscmGcVar value(vscmCdr(pair));
        qxWord w = valueAs(sorted[i]->ts, value);
        vscmGcVar cell(vscmTypespecCons(sorted[i]->ts, &w));
        list = vscmCons(vscmCons(vscmStringToSymbol(sorted[i]->name), cell), list);
    }
    qxMemFree(sorted);
    return list;
}

/*
 * ----------------------------------------------------------------------
 * Colours and font
 * ----------------------------------------------------------------------
 */

static int colourGet(vcRegion* r, int shift, int fallback) {
    return r->extra != nullptr ? int((r->extra->colours >> shift) & 31u) : fallback;
}

static void colourSet(vcRegion* r, int shift, int colour) {
    vcRegionExtra* x = vcRegion_Extra(r);
    x->colours = (x->colours & ~(31u << shift)) | (uint32_t(colour & 31) << shift);
}

static vgDContext* rootContext(vcRegion* r) {
    return static_cast<vcRegionTop*>(vcRegionRootOf(r)->parent)->context;
}

static void colourTree(vcRegion* r, int shift, int colour, int descendants) {
    stackCheck();
    if (colourGet(r, shift, shift == VC_REGION_FG_SHIFT ? 21 : 17) != colour) {
        colourSet(r, shift, colour);
    }
    if (!descendants || r->children == nullptr) return;
    for (qxDlistCell* c = r->children->head.next; c != &r->children->tail; c = c->next) {
        colourTree(static_cast<vcRegion*>(c->element), shift, colour, 1);
    }
}

int vcRegionForeground(vcRegion* region, int colour, int descendants) {
    vcRegion_Check(region, "vcRegionForeground");
    colourTree(region, VC_REGION_FG_SHIFT, colour, descendants);
    if (vgDContext* c = rootContext(region)) vgDColor(c, colour);
    return colour;
}

int vcRegionColor(vcRegion* region, int colour) {
    vcRegion_Check(region, "vcRegionColor");
    int old = vcRegionGetForeground(region);
    colourSet(region, VC_REGION_FG_SHIFT, colour);
    if (vgDContext* c = rootContext(region)) vgDColor(c, colour);
    return old;
}

int vcRegionBackground(vcRegion* region, int colour, int descendants) {
    vcRegion_Check(region, "vcRegionBackground");
    colourTree(region, VC_REGION_BG_SHIFT, colour, descendants);
    if (vgDContext* c = rootContext(region)) vgDBackground(c, colour);
    return colour;
}

int vcRegionGetForeground(vcRegion* region) {
    return colourGet(region, VC_REGION_FG_SHIFT, 21);
}

int vcRegionGetBackground(vcRegion* region) {
    return colourGet(region, VC_REGION_BG_SHIFT, 17);
}

/*
 * vcRegionFont --
 *     Sets the region's font id (the device font is selected when the
 *     region's drawing context is prepared).
 */
int vcRegionFont(vcRegion* region, int font) {
    vcRegion_Check(region, "vcRegionFont");
    vcRegion_Extra(region)->font = font;
    return font;
}

int vcRegionGetFont(vcRegion* region) {
    return region->extra != nullptr ? region->extra->font : 1;
}

/*
 * ----------------------------------------------------------------------
 * Operations by name
 * ----------------------------------------------------------------------
 */

static const char* const opNames[vcOpCount] = {
    "_Enter", "enter", "_Leave", "leave", "_Reframe", "reframe", "_Refresh", "refresh",
    "_Create", "create", "_Close", "close", "_Drop", "drop", "_Size", "size", "_Get", "get",
    "_Before", "before", "_After", "after", "_Reset", "_Set", "Set", "_ResetPrefs", "_Destroy",
    "_FocusIn", "_FocusOut", "_RequestSize", "_Highlight", "highlight", "_Unhighlight",
    "unhighlight", "_Activate", "_Initial", "_ShowFocus", "_UnshowFocus"};

/*
 * vcRegionInitSymbols --
 *     Interns the operation names once, in their fixed order.
 */
void vcRegionInitSymbols() {
    for (int i = 0; i < vcOpCount; i++) vcRegionOpV[i] = vscmStaticStringToSymbol(opNames[i]);
}

// The older names are common words ("size", "get", "close" ...) that a
// script may bind globally to a value of its own, and a facility's
// environment sees the globals: under an older name only a procedure is
// taken for the operation, anything else counts as unbound.
static bool takenForOperation(vscmSexp op, vscmSexp value) {
    int type = vscmTypeOf(value);
    if ((type >= vscmTypeSubr0 && type <= vscmTypeLsubr) || type == vscmTypeClosure ||
        type == vscmTypeCallback) {
        return true;
    }
    static constexpr int older[] = {vcOpEnterOld,  vcOpLeaveOld,      vcOpReframeOld,
                                    vcOpRefreshOld, vcOpCreateOld,   vcOpCloseOld,
                                    vcOpDropOld,   vcOpSizeOld,       vcOpGetOld,
                                    vcOpBeforeOld, vcOpAfterOld,      vcOpSetOld,
                                    vcOpHighlightOld, vcOpUnhighlightOld};
    return std::none_of(std::begin(older), std::end(older),
                        [&](int i) { return vcRegionOpV[i] == op; });
}

/*
 * vcRegion_Call --
 *     One call of an operation in the region's facility environment; the
 *     first argument is normally the region's data.  The operation's
 *     binding is kept in the facility's method table.
 * Results:
 *     Nonzero when the operation is bound (its result in qxTypeReturnDataV).
 */
int vcRegion_Call(vcRegion* region, vscmSexp op, qxTypespec* want, int n,
                  qxTypespec* const* types, const qxWord* words) {
    vcFacility* fac = region->facility;
    return vscmMethodCall(fac->methods, op, vcFacEnv(fac), takenForOperation, want, n, types,
                          words);
}

/*
 * vcRegion_CallEvent --
 *     An operation called with (data, event): the event is made for the
 *     call and destroyed after it whatever happens; when the new name is
 *     unbound the old form is tried and the compatibility text written.
 * Results:
 *     1 for the new name, the length of the compatibility text for the
 *     old one, 0 when neither is bound.
 */
int vcRegion_CallEvent(vcRegion* region, int op, int oldOp, qxTypespec* want, int x, int y,
                       const char* string, vcWindow* window, const vgRect* rect) {
    vcEvent* event = vcEventCreate(x, y, -1, string, window, region, rect);
    int answer = 0;
    qxExTry(qxExAll, [&] {
        qxTypespec* ts = vcRegionTypeSpec(region);
        qxTypespec* types[3] = {ts, vcEventVT, nullptr};
        qxWord words[3] = {region->data, reinterpret_cast<qxWord>(event), 0};
        if (vcRegion_Call(region, vcRegionOpV[op], want, 2, types, words)) {
            answer = 1;
            return;
        }
        if (oldOp < 0) return;
        int found = 0;
        qxWord self = reinterpret_cast<qxWord>(region);
        qxWord area = reinterpret_cast<qxWord>(rect);
        switch (oldOp) {
        case vcOpReframeOld: {
            qxTypespec* t[3] = {ts, vgRectVT, vcRegionVT};
            qxWord w[3] = {region->data, area, self};
            found = vcRegion_Call(region, vcRegionOpV[oldOp], want, 3, t, w);
            break;
        }
        case vcOpRefreshOld: {
            qxTypespec* t[2] = {vcRegionVT, vgRectVT};
            qxWord w[2] = {self, area};
            found = vcRegion_Call(region, vcRegionOpV[oldOp], want, 2, t, w);
            break;
        }
        case vcOpDropOld:
            found = vcRegion_Call(region, vcRegionOpV[oldOp], want, 2, types, words);
            break;
        default:
            found = vcRegion_Call(region, vcRegionOpV[oldOp], want, 1, types, words);
            break;
        }
        if (found) {
            answer = fprintf(stderr, "Compatibility mode %s call for %s\n", opNames[op],
                             vcFacName(region->facility));
            if (answer <= 0) answer = 1;
        }
    }, [&] {
        long tag = qxExTagV;
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        vcEventDestroy(event);
        qxExThrow(tag, error);
    });
    vcEventDestroy(event);
    return answer;
}

// Calls op up the parent chain with each region's data and the extra
// arguments; the first facility that binds it is the only one called.
static int callUp(vcRegion* region, vscmSexp op, qxTypespec* want, int n, qxTypespec** types,
                  qxWord* words) {
    for (vcRegion* r = region; r != nullptr; r = vcRegionParent(r)) {
        types[0] = vcRegionTypeSpec(r);
        words[0] = r->data;
        if (vcRegion_Call(r, op, want, n, types, words)) return 1;
        if (r->life & vcRegionRoot) break;
    }
    return 0;
}

int vcRegionCall1(vcRegion* region, vscmSexp op, qxTypespec* want) {
    vcRegion_Check(region, "vcRegionCall1");
    qxTypespec* types[1];
    qxWord words[1];
    return callUp(region, op, want, 1, types, words);
}

int vcRegionCall2(vcRegion* region, vscmSexp op, qxTypespec* want, qxTypespec* ts, qxWord* arg) {
    vcRegion_Check(region, "vcRegionCall2");
    qxTypespec* types[2] = {nullptr, ts};
    qxWord words[2] = {0, *arg};
    return callUp(region, op, want, 2, types, words);
}

int vcRegionActivate(vcRegion* region, vcEvent* event) {
    qxWord e = reinterpret_cast<qxWord>(event);
    return vcRegionCall2(region, vcRegionOpV[vcOpActivate], qxVoidVT, vcEventVT, &e);
}

int vcRegionHighlight(vcRegion* region) {
    return vcRegionCall1(region, vcRegionOpV[vcOpHighlight], qxVoidVT) ||
           vcRegionCall1(region, vcRegionOpV[vcOpHighlightOld], qxVoidVT);
}

int vcRegionUnhighlight(vcRegion* region) {
    return vcRegionCall1(region, vcRegionOpV[vcOpUnhighlight], qxVoidVT) ||
           vcRegionCall1(region, vcRegionOpV[vcOpUnhighlightOld], qxVoidVT);
}

/*
 * vcRegionGet --
 *     The region's value as the wanted typespec: _Get, else "get" (with
 *     the compatibility text), else 1323.
 * Results:
 *     The value word (also in qxTypeReturnDataV).
 */
qxWord vcRegionGet(vcRegion* region, qxTypespec* ts) {
    vcRegion_Check(region, "vcRegionGet");
    qxTypespec* types[3] = {vcRegionTypeSpec(region), vcRegionVT, qxTypespecVT};
    qxWord words[3] = {region->data, reinterpret_cast<qxWord>(region),
                       reinterpret_cast<qxWord>(ts)};
    if (vcRegion_Call(region, vcRegionOpV[vcOpGet], ts, 3, types, words)) return qxTypeReturnDataV;
    types[1] = qxTypespecVT;
    words[1] = reinterpret_cast<qxWord>(ts);
    if (vcRegion_Call(region, vcRegionOpV[vcOpGetOld], ts, 2, types, words)) {
        qxWord result = qxTypeReturnDataV;
        fprintf(stderr, "Compatibility mode _Get call for %s\n", vcFacName(region->facility));
        return qxTypeReturnDataV = result;
    }
    qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_REGION_NO_OPERATION,
                   vcFacName(region->facility), "_Get");
}

/*
 * vcRegionSet --
 *     Gives the region a new value: _Set, else "Set", else 1323.
 */
void vcRegionSet(vcRegion* region, qxTypespec* ts, qxWord* value) {
    vcRegion_Check(region, "vcRegionSet");
    qxTypespec* types[2] = {vcRegionTypeSpec(region), ts};
    qxWord words[2] = {region->data, *value};
    if (vcRegion_Call(region, vcRegionOpV[vcOpSet], qxVoidVT, 2, types, words)) return;
    types[0] = vcRegionVT;
    words[0] = reinterpret_cast<qxWord>(region);
    if (vcRegion_Call(region, vcRegionOpV[vcOpSetOld], qxVoidVT, 2, types, words)) return;
    qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_REGION_NO_OPERATION,
                   vcFacName(region->facility), "_Set");
}

/*
 * vcRegionWindowMapped --
 *     The region's window was mapped for the first time: _Initial.
 */
int vcRegionWindowMapped(vcRegion* region, vcWindow* window) {
    vcRegion_Check(region, "vcRegionWindowMapped");
    return vcRegion_CallEvent(region, vcOpInitial, -1, qxVoidVT, 0, 0, nullptr, window, nullptr);
}

/*
 * ----------------------------------------------------------------------
 * Start-up
 * ----------------------------------------------------------------------
 */

// The device window of a region's root, through its drawing context.
static void regionToDwindow(qxTypespec*, qxTypespec*, qxWord* value) {
    vcRegion* r = reinterpret_cast<vcRegion*>(*value);
    vgDContext* c = r != nullptr && !vcRegionDestroyed(r) ? rootContext(r) : nullptr;
    qxTypeReturnDataV = reinterpret_cast<qxWord>(c != nullptr ? vgDContextWindow(c) : nullptr);
}

/*
 * interpreterEnds --
 *     The interpreter is about to end: every region still alive (held
 *     only by script values or native holders) is destroyed now, so that
 *     its facility's destroy operation still frees the widget's record.
 *     Regions freed by the finalising of script values afterwards are
 *     torn down without calls into scripts.
 */
static void interpreterEnds() {
    while (rootsV != nullptr && !rootsV->empty()) {
        auto oldest = std::min_element(rootsV->begin(), rootsV->end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
        vcRegionDestroy(oldest->first);
    }
    delete rootsV;
    rootsV = nullptr;
    interpreterGoneV = 1;
}

/*
 * vcRegionInit --
 *     Module start: the pointer codes, the operation names, the converter
 *     to device windows, the facility "vcRegion" and its script functions.
 */
void vcRegionInit() {
    interpreterGoneV = 0;
    vscmAtTerminate(interpreterEnds);
    vcRegionEventMaskInit();
    vcRegionInitSymbols();
    qxTypeAddConverter(regionToDwindow, vcRegionVT, vgDWindowVT);
    vcRegionFacV = vcFacCreate("vcRegion", vcRegionVT);
    vcRegionRegisterCallbacks(vcFacEnv(vcRegionFacV));
}
