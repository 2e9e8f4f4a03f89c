// The widget module pattern on a module of the test's own ("vcGadget"):
// the text of a widget value, the type check, the initialisation from a
// description, and the reading of preferences into the record.

#include "vcFac.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcScript.h"
#include "vcTestUtil.h"
#include "vcWidget.h"
#include "vcZb.h"
#include "vcoreMsg.h"

#include "vscmGc.h"
#include "vscmPkg.h"
#include "vscmPrim.h"

#include "qxMem.h"
#include "qxPref.h"
#include "qxStr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The gadget record: region is the field the print ops read (VC_WIDGET_PRINT names it), so a
// gadget value prints as its region's name, "#<vcGadgetVT gauge>"; width and label are filled
// through gadgetFields, and the record owns label's copy.
typedef struct vcGadget {
    vcRegion* region;
    int32_t width;
    char* label;
} vcGadget;

const qxTypePtrOps gadgetOps = VC_WIDGET_PRINT(vcGadget, region);
// The name "vcGadgetVT" is what the script reaches as vcGadget.vcGadgetVT and what the type-check
// failure text names.
constinit qxTypespec vcGadgetTS = {"vcGadgetVT", &qxPointerNoAllocTB, &gadgetOps, 1};
#define vcGadgetVT (&vcGadgetTS)
// Filled by vcWidgetInit through the module's pointer to it; the first test asserts it is set
// after SetUp.
vcFacility* vcGadgetFacV;

// The preference value arrives as a qxWord and is narrowed to the record's int32_t.
void storeWidth(void* r, qxWord v) {
    static_cast<vcGadget*>(r)->width = int32_t(v);
}
// The old label is freed before the copy replaces it, so each later reset that stores a label
// again does not leave the previous copy behind.
void storeLabel(void* r, qxWord v) {
    vcGadget* g = static_cast<vcGadget*>(r);
    qxStrFree(g->label);
    g->label = qxStrCpy(reinterpret_cast<const char*>(v));
}
// The field names match the preference rows' names: "width" and "label" are read into the record
// through these stores.
const vcWidgetField gadgetFields[] = {{"width", storeWidth}, {"label", storeLabel}};

// The record starts with width 0 and no label; vcWidgetAdopt then fills it, so a creation
// preference of width 12 reads back as 12.
vcGadget* gadgetCreate(vscmSexp, vcRegion* region) {
    auto* g = static_cast<vcGadget*>(qxMemFlAlloc(sizeof(vcGadget), "Gadget"));
    *g = vcGadget{region, 0, nullptr};
    vcWidgetAdopt(region, nullptr, g, gadgetFields);
    return g;
}
// As the reset test shows, only the region's own preference values reach the stores here: a
// facility default changed to 30 after creation leaves width at 12.
void gadgetReset(vcGadget* g, vcRegion* region) {
    vcWidgetReset(region, g, gadgetFields);
}
// Frees the label copy, then the record with the same size it was allocated with.
void gadgetClose(vcGadget* g) {
    qxStrFree(g->label);
    qxMemFlFree(g, sizeof(vcGadget));
}
// vcWidgetData checks the region's data type before the read: another facility's region fails with
// 1341, a destroyed one with 1320.
long gadgetWidth(vcRegion* region) {
    return vcWidgetData<vcGadget>(region, vcGadgetVT)->width;
}

// "_Create", "_Reset" and "_Close" are the module's hooks; "Width" is exposed to scripts as
// vcGadget.Width, taking a region and answering an integer.
const vscmCallbackRec gadgetRows[] = {
    {vcScriptFn<gadgetCreate>, "_Create", vcGadgetVT, 2, {vscmVT, vcRegionVT}},
    {vcScriptFn<gadgetReset>, "_Reset", qxVoidVT, 2, {vcGadgetVT, vcRegionVT}},
    {vcScriptFn<gadgetClose>, "_Close", qxVoidVT, 1, {vcGadgetVT}},
    {vcScriptFn<gadgetWidth>, "Width", qxIntVT, 1, {vcRegionVT}},
};
const vcWidgetType gadgetTypes[] = {{vcGadgetVT, 0}};
// Defaults width 7 and label "none", which the first test reads back from the facility's
// preferences.
const qxPrefRow gadgetPrefs[] = {
    {"width", qxIntVT, 7, VCORE_HELP_2001},
    {"label", qxStringVT, reinterpret_cast<qxWord>("none"), VCORE_HELP_2005},
};
const vcWidgetModule gadgetModule = {
    "vcGadget", vcGadgetVT, &vcGadgetFacV, 0, nullptr, nullptr,
    gadgetRows, gadgetTypes, gadgetPrefs};

// The shell given to vcRegionTestInit; TearDown clears vcBrastileV so the next test does not reach
// this one's shell.
vcBrastile shellV;

}  // namespace

class vcWidgetTest : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vcWidgetInit(&gadgetModule);
    }
    void TearDown() override {
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
};

TEST_F(vcWidgetTest, InitialisationMakesTheFacilityWithItsRowsTypesAndPreferences) {
    ASSERT_NE(vcGadgetFacV, nullptr);
    EXPECT_EQ(vcFacFind("vcGadget"), vcGadgetFacV);
    EXPECT_EQ(vcFacTs(vcGadgetFacV), vcGadgetVT);
    EXPECT_EQ(Script("vcGadget.vcGadgetVT;"), "#<qxTypespecVT vcGadgetVT>");
    qxPrefDB* db = vcFacPreferences(vcGadgetFacV);
    EXPECT_EQ(qxPrefVal(db, "width"), 7u);
    EXPECT_STREQ(reinterpret_cast<const char*>(qxPrefVal(db, "label")), "none");
}

TEST_F(vcWidgetTest, AWidgetValuePrintsAsItsRegionsName) {
    Script("g := vcRegion.Create (\"gauge\", vcGadget.fac, 0);");
    EXPECT_EQ(Script("vcRegion.Data (g, vcGadget.vcGadgetVT);"), "#<vcGadgetVT gauge>");
    Script("vcRegion.Destroy (g); g = nil;");
}

TEST_F(vcWidgetTest, PreferencesAreReadAtCreationAndOwnValuesAtReset) {
    Script("g := vcRegion.Create (\"gauge\", vcGadget.fac, 0, cons (`width, 12));");
    EXPECT_EQ(Script("vcGadget.Width (g);"), "#<qxIntVT 12>");
    EXPECT_EQ(Script("vcRegion.PrefChanged (g, \"width\");"), "FALSE");
    // Only the region's own values replace the record's at a reset.
    qxWord thirty = 30;
    // The facility default changes after creation, so the next reset shows whether the record
    // reads defaults or the region's own values.
    qxPrefSetval(vcFacPreferences(vcGadgetFacV), "width", &thirty);
    Script("vcRegion.PrefSet (g, list (cons (`label, \"x\")));");
    EXPECT_EQ(Script("vcGadget.Width (g);"), "#<qxIntVT 12>");
    Script("vcRegion.PrefSet (g, list (cons (`width, 40)));");
    EXPECT_EQ(Script("vcGadget.Width (g);"), "#<qxIntVT 40>");
    Script("vcRegion.Destroy (g); g = nil;");
}

TEST_F(vcWidgetTest, AnotherKindOfRegionFailsWith1341NamingTypeFacilityAndRegion) {
    vcFacility* other = vcFacCreate("vcOther", vscmVT);
    qxWord v = 0;
    vcRegion* r = vcRegionCopy(vcRegionAlloc("dial", other, &v, 0));
    EXPECT_EQ(FailureText([&] { vcWidgetData<vcGadget>(r, vcGadgetVT); }),
              "Region data of vcGadgetVT expected (facility vcOther, region dial).");
    EXPECT_EQ(FailureOf([&] { gadgetWidth(r); }), "E1341");
    // The handle from vcRegionCopy stays valid after the destroy, so the second call reaches the
    // 1320 check; vcRegionFree releases it afterwards.
    vcRegionDestroy(r);
    EXPECT_EQ(FailureOf([&] { gadgetWidth(r); }), "E1320");
    vcRegionFree(r);
}
