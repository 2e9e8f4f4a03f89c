// vcScalebar.cc -- scale bars: the table of value box, range labels, end
// boxes and scale, the two change procedures that keep the box and the
// scale in step, and the reader of the box's text.

#include "vcScalebar.h"

#include "vcBorder.h"
#include "vcButton.h"
#include "vcCmdline.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcLabel.h"
#include "vcRegion.h"
#include "vcScale.h"
#include "vcScript.h"
#include "vcTable.h"
#include "vcWidget.h"
#include "vcoreMsg.h"

#include "vgDContext.h"
#include "vgDDraw.h"
#include "vgSize.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxMem.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

static const qxTypePtrOps barOps = VC_WIDGET_PRINT(vcScalebar, region);
constinit qxTypespec vcScalebarTS = {"vcScalebarVT", &qxPointerNoAllocTB, &barOps, 1};

vcFacility* vcScalebarFacV;

/*
 * vcScalebar_ReadValue --
 *     Reads the value box's text: all of it one number by strtod in the C
 *     locale (leading and trailing blanks allowed), finite, within the
 *     range.
 */
int vcScalebar_ReadValue(const char* text, double minimum, double maximum, double* value) {
    if (text == nullptr) return 0;
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    char* end = nullptr;
    double v = c != nullptr ? strtod_l(text, &end, c) : strtod(text, &end);
    if (end == text) return 0;
    while (*end == ' ' || *end == '\t') end++;
    if (*end != '\0' || !std::isfinite(v) || v < minimum || v > maximum) return 0;
    *value = v;
    return 1;
}

static void showValue(vcScalebar* b, double v) {
    if (b->valueBox == nullptr) return;
    char text[64];
    snprintf(text, sizeof text, "%g", v);
    vcCmdlineSetDefault(b->valueBox, text);
}

// The scale changed: the box shows the value, unless the bar itself is
// pushing a value.
static void scaleChanged(qxWord data, qxWord value, qxWord, qxWord) {
    auto* b = reinterpret_cast<vcScalebar*>(data);
    if (!b->updating || value == 0) return;
    b->updating = 0;
    showValue(b, *reinterpret_cast<const double*>(value));
    b->updating = 1;
}

// Return in the box: a number within the range sets the scale.
static void boxReturned(qxWord data, qxWord, qxWord, qxWord) {
    auto* b = reinterpret_cast<vcScalebar*>(data);
    if (!b->updating) return;
    double lo, hi, v;
    vcScaleMinMax(b->scale, &lo, &hi);
    if (!vcScalebar_ReadValue(vcCmdlineContents(b->valueBox), lo, hi, &v)) return;
    b->updating = 0;
    vcScaleSetValue(b->scale, v);
    b->updating = 1;
}

// The end boxes: the fire data is the bar, the scale's end by the name.
static void toMinimum(qxWord data, vcEvent*) {
    auto* b = reinterpret_cast<vcScalebar*>(data);
    double lo, hi;
    vcScaleMinMax(b->scale, &lo, &hi);
    vcScaleSetValue(b->scale, lo);
}

static void toMaximum(qxWord data, vcEvent*) {
    auto* b = reinterpret_cast<vcScalebar*>(data);
    double lo, hi;
    vcScaleMinMax(b->scale, &lo, &hi);
    vcScaleSetValue(b->scale, hi);
}

static void addPref(vscmGcVar& list, const char* name, qxTypespec* ts, qxWord value) {
    vscmGcVar cell(vscmTypespecConsCopy(ts, &value));
    list.v = vscmCons(vscmCons(vscmStringToSymbol(name), cell.v), list.v);
}

static vcRegion* endBox(vcScalebar* b, const char* end, vcButtonFireProc fire, int macro) {
    std::string name = std::string(vcRegionName(b->region)) + "_" + end;
    vcRegion* button = vcButtonCreate(name.c_str(), fire, reinterpret_cast<qxWord>(b), macro ? 8 : 0);
    // No spaces inside the 5-pixel box: with them the button would have
    // no area left to be clicked in.
    vcRegion* border = vcScale_Border(end, button, {{"rounded", 0}, {"left_space", 0}, {"right_space", 0},
                                                    {"bottom_space", 0}, {"top_space", 0}});
    vscmGcVar prefs(nullptr);
    vgSize* size = vgSizeCreate(5, 9, 5, 9, 5, 9);
    addPref(prefs, "size", vgSizeT, reinterpret_cast<qxWord>(size));
    vgSizeFree(size);
    vcRegionPrefSet(border, prefs.v);
    return border;
}

static vcRegion* rangeLabel(const char* name, double v) {
    char text[64];
    snprintf(text, sizeof text, "%g", v);
    return vcLabelCreate(name, text);
}

static int pref(vcRegion* region, const char* name) {
    return vcRegionPrefGet(region, name, nullptr) != 0;
}

/*
 * barCreate ("_Create") --
 *     The scale (region name + "_scale") from the creation value and the
 *     region's own scale preferences, then the table of the parts the
 *     preferences ask for, left to right.
 */
static vcScalebar* barCreate(vscmSexp value, vcRegion* region) {
    int macro = vcRegionMacroOn(region);
    vscmGcVar initial(value);
    vscmGcVar prefs(vcRegionPrefCopyChanged(region, vcScaleFacV));
    if (macro) addPref(prefs, "macro_on", qxTrueFalseVT, 1);
    std::string base = vcRegionName(region);
    qxWord word = reinterpret_cast<qxWord>(initial.v);
    vcRegion* scale = vcRegionCreate1((base + "_scale").c_str(), vcScaleFacV, vscmVT, &word, prefs.v);
    int readOnly = pref(region, "read_only");
    int ends = pref(region, "end_boxes") && !readOnly;
    int range = pref(region, "range"), showValueBox = pref(region, "value");
    auto* b = static_cast<vcScalebar*>(qxMemFlAlloc(sizeof(vcScalebar), "vcScalebar"));
    *b = vcScalebar{};
    b->region = region;
    b->scale = scale;
    b->clip = pref(region, "clip");
    b->updating = 1;
    double lo, hi;
    vcScaleMinMax(scale, &lo, &hi);
    b->table = vcTableCreate("table", 1, (ends ? 3 : 1) + (range ? 2 : 0) + (showValueBox ? 1 : 0));
    if (showValueBox) {
        // An entry line reads its width and read-only state when created.
        vscmGcVar boxPrefs(nullptr);
        addPref(boxPrefs, "width", qxPositiveIntVT, 6);
        addPref(boxPrefs, "macro_on", qxTrueFalseVT, 1);
        addPref(boxPrefs, "read_only", qxTrueFalseVT, qxWord(readOnly));
        qxWord empty = reinterpret_cast<qxWord>("");
        b->valueBox = vcRegionCreate1((base + "_cmdline").c_str(), vcCmdlineFacV, qxStringVT, &empty,
                                      boxPrefs.v);
        vcTableAdd(b->table, b->valueBox);
    }
    if (range) vcTableAdd(b->table, rangeLabel("min", lo));
    if (ends) vcTableAdd(b->table, endBox(b, "min", toMinimum, macro));
    vcTableAdd(b->table, scale);
    if (ends) vcTableAdd(b->table, endBox(b, "max", toMaximum, macro));
    if (range) vcTableAdd(b->table, rangeLabel("max", hi));
    vcRegionAddChild(region, b->table);
    if (b->valueBox != nullptr) {
        showValue(b, vcScaleValue(scale));
        vcScaleCallOnChange(scale, scaleChanged, reinterpret_cast<qxWord>(b));
        // A read-only bar's box only shows the value.
        if (!readOnly) vcCmdlineCallOnReturn(b->valueBox, boxReturned, reinterpret_cast<qxWord>(b));
    }
    return b;
}

static void barDestroy(vcScalebar* b) {
    vscmTypespecDestroy(b, vcScalebarVT);
    qxMemFlFree(b, sizeof(vcScalebar));
}

/*
 * barGet ("_Get") --
 *     With clip on (or no value box), the scale's value; with clip off,
 *     the value box's.
 */
static vscmSexp barGet(vcScalebar* b, vcRegion*, qxTypespec* ts) {
    vcRegion* from = b->clip || b->valueBox == nullptr ? b->scale : b->valueBox;
    if (ts == nullptr) ts = vscmVT;
    qxWord w = vcRegionGet(from, ts);
    return vscmTypespecConsCopy(ts, &w);
}

static void barSet(vcScalebar* b, const double* value) {
    if (value != nullptr) vcScaleSetValue(b->scale, *value);
}

static void barRefresh(vcScalebar* b, vcEvent* event) {
    if (vcRegionDestroyed(b->region)) return;
    if (vgDContext* c = vcRegionGC(b->region)) vgDEraseRect(c, vcEventRect(event));
}

static void barCallOnChangeFloat(vcScalebar* b, vscmSexp proc) {
    vcScaleCallOnChangeKestrel(b->scale, proc);
}

/*
 * vcScalebarSet --
 *     Sets the value of a scale region, or of a scale bar's scale.
 */
void vcScalebarSet(vcRegion* region, double value) {
    if (vcRegionData(region, vcScalebarVT)) {
        vcScaleSetValue(reinterpret_cast<vcScalebar*>(qxTypeReturnDataV)->scale, value);
        return;
    }
    vcScaleSetValue(region, value);
}

static const vscmCallbackRec barCallbacks[] = {
    {vcScriptFn<barSet>, "Set", qxVoidVT, 2, {vcScalebarVT, qxFloatVT}},
    {vcScriptFn<barCreate>, "_Create", vcScalebarVT, 2, {vscmVT, vcRegionVT}},
    {vcScriptFn<barGet>, "_Get", vscmVT, 3, {vcScalebarVT, vcRegionVT, qxTypespecVT}},
    {vcScriptFn<barDestroy>, "_Destroy", qxVoidVT, 1, {vcScalebarVT}},
    {vcScriptFn<barRefresh>, "_Refresh", qxVoidVT, 2, {vcScalebarVT, vcEventVT}},
    {vcScriptFn<barCallOnChangeFloat>, "CallOnChangeFloat", qxVoidVT, 2, {vcScalebarVT, vscmVT}},
};

static const vcWidgetType barTypes[] = {{vcScalebarVT, 1}};

static const qxPrefRow barPrefs[] = {
    {"range", qxOnOffVT, 1, VCORE_HELP_2107},
    {"value", qxOnOffVT, 1, VCORE_HELP_2108},
    {"end_boxes", qxOnOffVT, 1, VCORE_HELP_2109},
    {"clip", qxOnOffVT, 1, VCORE_HELP_2110},
};

static const vcWidgetModule barModule = {"vcScalebar", vcScalebarVT, &vcScalebarFacV, 1,
                                         nullptr, nullptr, barCallbacks, barTypes, barPrefs};

/*
 * vcScalebarInit --
 *     Makes the facility "vcScalebar"; it takes copies of the scale's
 *     preferences, so that they may be set on a bar.
 */
void vcScalebarInit() {
    vcWidgetInit(&barModule);
    vcFacCopyPrefs(vcScaleFacV, vcScalebarFacV);
}
