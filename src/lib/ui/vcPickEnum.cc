// vcPickEnum.cc -- enumeration and mask pickers: the column rule, the
// cells (names, or swatch regions named by the index), picking by value,
// the change report, and the table binding typespecs to swatch facilities.

#include "vcPickEnum.h"

#include "vcCmd.h"
#include "vcDialog.h"
#include "vcFac.h"
#include "vcLabel.h"
#include "vcNotify.h"
#include "vcPicklist.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"
#include "vcoreMsg.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmSym.h"

#include "qxEx.h"
#include "qxErr.h"
#include "qxMem.h"

#include <string>
#include <unordered_map>

static const qxTypePtrOps pickOps = VC_WIDGET_PRINT(vcPickEnum, region);
constinit qxTypespec vcPickEnumTS = {"vcPickEnumVT", &qxPointerNoAllocTB, &pickOps, 1};

vcFacility* vcPickEnumFacV;

// Typespec -> the facility drawing its cells; each key and facility holds
// one reference.  Made on first use, destroyed when the interpreter ends.
static std::unordered_map<qxTypespec*, vcFacility*>* cellFacilitiesV;
static int registeredV;

#define fail(where, ...) \
    qxExThrowBuild(qxExFailed, qxErrLocationRoutine(where), VCORE_MSG_FILE, __VA_ARGS__)

/*
 * vcPickEnum_Columns --
 *     The column count: columns when given, else count below 8 in one
 *     row, else the first of 4, 5, 7, 3 dividing count, else 5.
 * Results:
 *     The columns (0 for no values and no count given); *rows the rows.
 */
int vcPickEnum_Columns(int count, int columns, int* rows) {
    if (columns <= 0) {
        if (count < 8) columns = count;
        else if (count % 4 == 0) columns = 4;
        else if (count % 5 == 0) columns = 5;
        else if (count % 7 == 0) columns = 7;
        else if (count % 3 == 0) columns = 3;
        else columns = 5;
    }
    *rows = columns > 0 && count > 0 ? (count - 1) / columns + 1 : 0;
    return columns;
}

static int valueCount(qxTypespec* ts) {
    const auto* p = static_cast<const qxTypeEnumParams*>(ts->params);
    return p != nullptr ? p->count : 0;
}

static const char* valueName(qxTypespec* ts, int i) {
    const auto* p = static_cast<const qxTypeEnumParams*>(ts->params);
    return p != nullptr && p->names != nullptr && p->names[i] != nullptr ? p->names[i] : "";
}

static uint32_t bitOf(int i) {
    return uint32_t(1) << (i % 32);
}

// The mask of picked cells.
static qxWord maskOf(vcPickEnum* p) {
    uint32_t mask = 0;
    for (int i = 0; i < p->count; i++) {
        if (vcPicklistIsSet(p->picklist, i)) mask |= bitOf(i);
    }
    return qxWord(mask);
}

// The value: the picked index (-1 for none) or the mask.
static long valueOf(vcPickEnum* p) {
    if (p->isMask) return long(maskOf(p));
    vcPicklist* list = vcPicklist_Of(p->picklist);
    if (list->currentRow == -1) return -1;
    vcPicklistCell* cell = vcPicklist_Cell(list, list->currentRow, list->currentColumn);
    return cell->ts != nullptr ? long(cell->value) : -1;
}

// Makes the picked cells those of value: a mask's bits, or one index.
static void pickValue(vcPickEnum* p, long value) {
    if (!p->isMask) {
        vcPicklistSetPick(p->picklist, value < 0 ? -1 : int(value));
        return;
    }
    for (int i = 0; i < p->count; i++) {
        int want = (uint32_t(value) & bitOf(i)) != 0;
        if (vcPicklistIsSet(p->picklist, i) != want) vcPicklistSetPick(p->picklist, i);
    }
}

static void checkRange(vcPickEnum* p, long value, const char* where) {
    if (!p->isMask && value >= p->count) {
        fail(where, VCORE_PICK_VALUE_RANGE, int(value), p->typespec->name);
    }
}

static void pickFree(vcPickEnum* p) {
    if (p->onChange != nullptr) vcNotifyDestroy(p->onChange);
    vscmTypespecDestroy(p, vcPickEnumVT);
    qxMemFlFree(p, sizeof(vcPickEnum));
}

static void addPref(vscmGcVar& list, const char* name, qxTypespec* ts, qxWord value) {
    vscmGcVar cell(vscmTypespecConsCopy(ts, &value));
    list.v = vscmCons(vscmCons(vscmStringToSymbol(name), cell.v), list.v);
}

// The cells, one per value, as names or as regions of the cell facility.
static void addCells(vcPickEnum* p) {
    vcFacility* fac = vcLabelFacV;
    if (cellFacilitiesV != nullptr) {
        auto found = cellFacilitiesV->find(p->typespec);
        if (found != cellFacilitiesV->end()) fac = found->second;
    }
    for (int i = 0; i < p->count; i++) {
        qxWord word = qxWord(i);
        if (fac == vcLabelFacV) {
            vcPicklistAdd(p->picklist, valueName(p->typespec, i), nullptr, p->typespec, &word);
            continue;
        }
        vcRegion* cell = nullptr;
        std::string name = std::to_string(i);
        qxExTry(qxExAll, [&] { cell = vcRegionCreate1(name.c_str(), fac, p->typespec, &word, nullptr); },
                [&] {
                    qxErrDestroy(qxExErrV);
                    qxExErrV = nullptr;
                    fail("_Create", VCORE_PICK_CELL_FAILED);
                });
        // Our hold while the list takes the cell; a refused cell goes.
        vcRegionCopy(cell);
        qxExTry(qxExAll, [&] { vcPicklistAdd(p->picklist, nullptr, cell, p->typespec, &word); },
                [&] {
                    long tag = qxExTagV;
                    qxErr* error = qxExErrV;
                    qxExErrV = nullptr;
                    vcRegionDestroy(cell);
                    vcRegionFree(cell);
                    qxExThrow(tag, error);
                });
        vcRegionFree(cell);
    }
}

/*
 * pickCreate ("_Create") --
 *     A picker of the value's enumeration or mask (else 1402; no values
 *     and no "columns" also 1402), its pick list of rows x columns and one
 *     cell per value, the value picked.  A failing cell region gives 1312;
 *     the region creation that called us then destroys the region.
 */
static vcPickEnum* pickCreate(vscmSexp value, vcRegion* region) {
    qxWord datum = 0;
    qxTypespec* ts = vscmIsTypespec(value) ? vscmGetTypespec(value, &datum) : nullptr;
    if (ts == nullptr || (ts->base != &qxEnumTB && ts->base != &qxMaskTB)) {
        fail("_Create", VCORE_PICK_NOT_ENUM, vscmSexpToString(value));
    }
    int count = valueCount(ts);
    int rows = 0;
    int columns = vcPickEnum_Columns(count, int(long(vcRegionPrefGet(region, "columns", nullptr))), &rows);
    vcRegionPrefClear(region);
    if (columns == 0) fail("_Create", VCORE_PICK_NOT_ENUM, ts->name);
    int isMask = ts->base == &qxMaskTB;
    if (!isMask && long(datum) >= count) fail("_Create", VCORE_PICK_VALUE_RANGE, int(long(datum)), ts->name);

    auto* p = static_cast<vcPickEnum*>(qxMemFlAlloc(sizeof(vcPickEnum), "vcPickEnum"));
    *p = vcPickEnum{nullptr, nullptr, region, ts, isMask, count};
    qxExTry(qxExAll, [&] {
        vscmGcVar prefs(nullptr);
        addPref(prefs, "columns", qxIntVT, qxWord(columns));
        addPref(prefs, "rows", qxIntVT, qxWord(rows));
        if (vcRegionMacroOn(region)) addPref(prefs, "macro_on", qxTrueFalseVT, 1);
        if (isMask) addPref(prefs, "exclusive", qxTrueFalseVT, 0);
        p->picklist = vcRegionCreate1(vcRegionName(region), vcPicklistFacV, vscmVT, nullptr, prefs.v);
        vcRegionAddChild(region, p->picklist);
        addCells(p);
        pickValue(p, long(datum));
    }, [&] {
        long tag = qxExTagV;
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        pickFree(p);
        qxExThrow(tag, error);
    });
    return p;
}

static void pickClose(vcPickEnum* p) {
    pickFree(p);
}

static vscmSexp pickGet(vcPickEnum* p, vcRegion*, qxTypespec*) {
    long value = valueOf(p);
    if (!p->isMask && value < 0) return nullptr;
    qxWord word = qxWord(value);
    return vscmTypespecConsCopy(p->typespec, &word);
}

/*
 * pickSet ("Set") --
 *     Picks a value of the picker's own typespec (else 1402); an
 *     enumeration value not below the count gives 1311.
 */
static void pickSet(vcRegion* region, vscmSexp value) {
    vcPickEnum* p = vcWidgetData<vcPickEnum>(region, vcPickEnumVT);
    qxWord datum = 0;
    qxTypespec* ts = vscmIsTypespec(value) ? vscmGetTypespec(value, &datum) : nullptr;
    if (ts != p->typespec) {
        fail("Set", VCORE_PICK_NOT_ENUM, ts != nullptr ? ts->name : vscmSexpToString(value));
    }
    checkRange(p, long(datum), "Set");
    pickValue(p, long(datum));
}

// The pick list's notification (data, cell value, on/off): the picker's
// value to on_change.  An enumeration reports its new pick, not the
// unpicking of the old cell that comes first.
static void changed(qxWord data, qxWord, qxWord state, qxWord) {
    auto* p = reinterpret_cast<vcPickEnum*>(data);
    if (p->onChange == nullptr || (!p->isMask && state == 0)) return;
    qxWord value = qxWord(valueOf(p));
    vcNotifyCall1(p->onChange, p->typespec, &value);
}

static void pickCallOnChange(vcRegion* region, vscmSexp proc) {
    vcPickEnum* p = vcWidgetData<vcPickEnum>(region, vcPickEnumVT);
    if (p->onChange == nullptr) {
        p->onChange = vcNotifyCreate();
        vcPicklistNotify(p->picklist, changed, reinterpret_cast<qxWord>(p));
    }
    vcNotifyAddKestrel(p->onChange, proc);
}

void vcPickEnumCallOnChange(vcRegion* region, vcDialogChangeFn fn, qxWord data) {
    vcPicklistNotify(vcWidgetData<vcPickEnum>(region, vcPickEnumVT)->picklist, fn, data);
}

long vcPickGet(vcRegion* region) {
    return valueOf(vcWidgetData<vcPickEnum>(region, vcPickEnumVT));
}

long vcPickGetTS(vcRegion* region, qxTypespec*) {
    vcPickEnum* p = vcWidgetData<vcPickEnum>(region, vcPickEnumVT);
    long value = valueOf(p);
    checkRange(p, value, "vcPickGetTS");
    return value;
}

long vcPickEnum_SwatchCreate(long value, vcRegion*) {
    return value;
}

static void destroyTable() {
    if (cellFacilitiesV != nullptr) {
        for (auto& [ts, fac] : *cellFacilitiesV) {
            vcFacFree(fac);
            qxTypeTSFree(ts);
        }
        delete cellFacilitiesV;
        cellFacilitiesV = nullptr;
    }
    registeredV = 0;
    vcPickEnumFacV = nullptr;
}

static void registerOnce();

/*
 * vcPickEnumRegisterFacility --
 *     Cells of ts are made by regions of fac, and pickers edit ts.
 */
void vcPickEnumRegisterFacility(qxTypespec* ts, vcFacility* fac) {
    registerOnce();
    if (cellFacilitiesV == nullptr) cellFacilitiesV = new std::unordered_map<qxTypespec*, vcFacility*>;
    vcFacility*& slot = (*cellFacilitiesV)[ts];
    if (slot == nullptr) {
        qxTypeTSCopy(ts);
    } else {
        vcFacFree(slot);
    }
    slot = vcFacCopy(fac);
    vcCmdRegisterFacility(ts, vcPickEnumFacV);
}

static const vscmCallbackRec pickCallbacks[] = {
    {vcScriptFn<pickClose>, "_Close", qxVoidVT, 1, {vcPickEnumVT}},
    {vcScriptFn<pickCreate>, "_Create", vcPickEnumVT, 2, {vscmVT, vcRegionVT}},
    {vcScriptFn<pickGet>, "_Get", vscmVT, 3, {vcPickEnumVT, vcRegionVT, qxTypespecVT}},
    {vcScriptFn<pickSet>, "Set", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<pickCallOnChange>, "CallOnChange", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<vcPickEnumRegisterFacility>, "RegisterFacility", qxVoidVT, 2,
     {qxTypespecVT, vcFacilityVT}},
};

static const vcWidgetType pickTypes[] = {{vcPickEnumVT, 1}};

static const qxPrefRow pickPrefs[] = {
    {"columns", qxUnsignedIntVT, 0, VCORE_HELP_2010},
};

static const vcWidgetModule pickModule = {"vcPickEnum", vcPickEnumVT, &vcPickEnumFacV, 0,
                                          nullptr, nullptr, pickCallbacks, pickTypes, pickPrefs};

static void registerOnce() {
    if (registeredV) return;
    registeredV = 1;
    vcWidgetInit(&pickModule);
    vcCmdRegisterFacilityTb(&qxEnumTB, vcPickEnumFacV);
    static qxWord noDefault = qxWord(-1L);
    vcDialogRegisterNoDefault(vcPickEnumFacV, qxIntVT, &noDefault, vcPickEnumCallOnChange);
    vscmAtTerminate(destroyTable);
    vcCmdRegisterFacilityTb(&qxMaskTB, vcPickEnumFacV);
    vscmDefvar(vscmStaticStringToSymbol("vcPickMask"), vcFacEnv(vcPickEnumFacV), nullptr);
}

/*
 * vcPickEnumInit --
 *     Makes the facility "vcPickEnum", the editor of enumerations and
 *     masks (the script name "vcPickMask" reaches it too).
 */
void vcPickEnumInit() {
    registerOnce();
}

// Mask pickers are served by "vcPickEnum"; this stands in the start-up order.
void vcPickMaskInit() {}
