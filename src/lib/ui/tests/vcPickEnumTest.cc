// vcPickEnumTest.cc -- enumeration and mask pickers without a display:
// the column rule, picking by value, the bits of masks, and the refusals.

#include "vcArrow.h"
#include "vcBorder.h"
#include "vcButton.h"
#include "vcCmdtable.h"
#include "vcColor.h"
#include "vcFstyle.h"
#include "vcLabel.h"
#include "vcPickEnum.h"
#include "vcPattern.h"
#include "vcPicklist.h"
#include "vcRegionFixture.h"
#include "vcRubber.h"
#include "vcScroll.h"
#include "vcSlider.h"
#include "vcSteel.h"
#include "vcTable.h"
#include "vcVScroll.h"

#include "vgColor.h"
#include "vgDContext.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmSym.h"

#include <gtest/gtest.h>

#include <string>

// The shell object that SetUp hands to vcRegionTestInit; TearDown sets vcBrastileV to null before
// vcUi::TearDown.
static vcBrastile shellV;

// Every typespec below shares these labels: the eight-value mask uses the first eight, and the
// empty enumeration has a count of 0 and uses none.
static const char* const twelve[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"};
static const qxTypeEnumParams twelveParams = {12, twelve};
// Enumerations are built on qxEnumTB and masks on qxMaskTB, and the refusal tests tell the two
// kinds apart.
static qxTypespec twelveTS = {"twelveVT", &qxEnumTB, &twelveParams, 1};
static const qxTypeEnumParams eightParams = {8, twelve};
static qxTypespec eightMaskTS = {"eightVT", &qxMaskTB, &eightParams, 1};
static const qxTypeEnumParams noParams = {0, twelve};
static qxTypespec emptyTS = {"emptyVT", &qxEnumTB, &noParams, 1};

class vcPickEnumTest : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vcPicklistTestModules();
        vcLabelInit();
        vcPickEnumInit();
    }
    void TearDown() override {
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
    // Binds the script variable name to value word of ts.
    static void bind(const char* name, qxTypespec* ts, long word) {
        // Copies the number into a qxWord and binds the name to a typed value made from it by
        // vscmTypespecConsCopy.
        qxWord w = qxWord(word);
        vscmDefvar(vscmStringToSymbol(name), vscmTypespecConsCopy(ts, &w), nullptr);
    }
    // Makes picker p from the variable v with the option text.
    static std::string make(const char* options = "nil") {
        // Returns the printed result: a leading "#" means the region was made, and "E" with
        // numbers means a failure.
        return Script((std::string("p := vcRegion.Create1 (\"p\", vcPickEnum.fac, v, ") +
                       options + ");").c_str());
    }
    // Reads the region pointer out of the typed value held in the script variable p.
    static vcRegion* picker() {
        qxWord word = 0;
        vscmGetTypespec(Global("p"), &word);
        return reinterpret_cast<vcRegion*>(word);
    }
    static vcPickEnum* record() {
        qxWord word = 0;
        // vcRegionData leaves the record in qxTypeReturnDataV, so it is read right after the call.
        vcRegionData(picker(), vcPickEnumVT);
        word = qxTypeReturnDataV;
        return reinterpret_cast<vcPickEnum*>(word);
    }
};

// With no column count given, 12 values give 4 columns of 3 rows, 10 give 5 by 2, and 11 give 5
// columns and 3 rows (11/5 rounded up). A given count of 3 for 8 values gives 3 rows, and 0 values
// with 4 given give 4 columns and no rows. rows starts at -1 so a row count that is never written
// shows up as a failure.
TEST(vcPickEnumColumns, RuleForEachCount) {
    struct { int count, given, columns, rows; } cases[] = {
        {12, 0, 4, 3}, {10, 0, 5, 2}, {11, 0, 5, 3}, {6, 0, 6, 1}, {21, 0, 7, 3},
        {8, 3, 3, 3},  {9, 0, 3, 3},  {1, 0, 1, 1},  {13, 0, 5, 3}, {0, 0, 0, 0}, {0, 4, 4, 0},
    };
    for (const auto& c : cases) {
        int rows = -1;
        EXPECT_EQ(vcPickEnum_Columns(c.count, c.given, &rows), c.columns) << c.count << "/" << c.given;
        EXPECT_EQ(rows, c.rows) << c.count << "/" << c.given;
    }
}

// Cells are filled row-major, so cell (2, 3) of the 3 by 4 grid is index 2*4+3 = 11, label "l".
// Set reports one change. Value 12 is refused as out of range (1311) and a mask value as the wrong
// type (1402), and both leave 9 picked.
TEST_F(vcPickEnumTest, EnumerationPicksOneAndReports) {
    bind("v", &twelveTS, 5);
    ASSERT_EQ(make().substr(0, 1), "#");
    vcPickEnum* p = record();
    int rows = 0, columns = 0;
    vcPicklistDimensions(p->picklist, &rows, &columns);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(columns, 4);
    EXPECT_EQ(vcPickGet(picker()), 5);
    EXPECT_EQ(vcPickGetTS(picker(), &twelveTS), 5);
    const char* label = nullptr;
    qxTypespec* ts = nullptr;
    qxWord value = 0;
    vcPicklistGet(p->picklist, 2, 3, &label, &ts, &value);
    EXPECT_STREQ(label, "l");
    EXPECT_EQ(value, 11u);
    Script("trace = nil; vcPickEnum.CallOnChange (p, note);");
    bind("w", &twelveTS, 9);
    EXPECT_EQ(Script("vcPickEnum.Set (p, w); length (trace);"), "1");
    EXPECT_EQ(vcPickGet(picker()), 9);
    EXPECT_EQ(Script("vcRegion.Get (p, vscmVT);"), Script("w;"));
    EXPECT_EQ(Script("car (trace);"), Script("w;"));
    bind("w", &twelveTS, 12);
    EXPECT_EQ(Script("vcPickEnum.Set (p, w);"), "E1311");
    bind("w", &eightMaskTS, 1);
    EXPECT_EQ(Script("vcPickEnum.Set (p, w);"), "E1402");
    EXPECT_EQ(vcPickGet(picker()), 9);
}

// Value 5 sets bits 0 and 2. With 3 columns, the 8 cells take 3 rows. 0x82 sets bits 1 and 7, and
// picking cell 3 adds 0x8, giving 0x8a.
TEST_F(vcPickEnumTest, MaskPicksItsBits) {
    bind("v", &eightMaskTS, 5);
    ASSERT_EQ(make("list (cons (`columns, 3))").substr(0, 1), "#");
    vcPickEnum* p = record();
    int rows = 0, columns = 0;
    vcPicklistDimensions(p->picklist, &rows, &columns);
    EXPECT_EQ(columns, 3);
    EXPECT_EQ(rows, 3);
    for (int i = 0; i < 8; i++) EXPECT_EQ(vcPicklistIsSet(p->picklist, i), i == 0 || i == 2) << i;
    EXPECT_EQ(vcPickGet(picker()), 5);
    bind("w", &eightMaskTS, 0x82);
    Script("vcPickEnum.Set (p, w);");
    EXPECT_EQ(vcPickGet(picker()), 0x82);
    vcPicklistSetPick(p->picklist, 3);
    EXPECT_EQ(vcPickGet(picker()), 0x8a);
}

// Bits repeat every 32 values: cells 0 and 32 of a 33-value mask are one bit.
static const char* const many[] = {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                                   "11", "12", "13", "14", "15", "16", "17", "18", "19", "20", "21",
                                   "22", "23", "24", "25", "26", "27", "28", "29", "30", "31", "32"};
static const qxTypeEnumParams manyParams = {33, many};
static qxTypespec manyMaskTS = {"manyVT", &qxMaskTB, &manyParams, 1};

TEST_F(vcPickEnumTest, CellsThirtyTwoApartShareABit) {
    // Value 1 marks cell 0 and cell 32, since both map to bit 0.
    bind("v", &manyMaskTS, 1);
    ASSERT_EQ(make().substr(0, 1), "#");
    vcPickEnum* p = record();
    for (int i = 0; i < 33; i++) EXPECT_EQ(vcPicklistIsSet(p->picklist, i), i == 0 || i == 32) << i;
    EXPECT_EQ(vcPickGet(picker()), 1);
}

TEST_F(vcPickEnumTest, Refusals) {
    // A plain integer is refused for its type (1402). The empty enumeration and the out-of-range
    // value fail one wrapping level deeper, as the extra 4209 shows.
    Script("v := 3;");
    EXPECT_EQ(make(), "E4209,1402");
    bind("v", &emptyTS, 0);
    EXPECT_EQ(make(), "E4209,4209,1402");
    bind("v", &twelveTS, 12);
    EXPECT_EQ(make(), "E4209,4209,1311");
    EXPECT_EQ(Script("vcPickMask == vcPickEnum;"), "TRUE");
    // Commands edit enumerations and masks with pickers.
    EXPECT_EQ(vcCmdTsToFac(&twelveTS), vcPickEnumFacV);
    EXPECT_EQ(vcCmdTsToFac(&eightMaskTS), vcPickEnumFacV);
}

// Adds the colour, fill-style and pattern modules on top of the picker set-up.
class vcSwatchTest : public vcPickEnumTest {
protected:
    void SetUp() override {
        vcPickEnumTest::SetUp();
        vcColorInit();
        vcFstyleInit();
        vcPatternInit();
    }
};

// Cell i sits at row i/4, column i%4, and its colour region holds i as its data.
TEST_F(vcSwatchTest, SwatchSizesAndPickersOfSwatches) {
    // A picker of colours: a 4 x 4 table of swatch cells, each a colour
    // region holding its index, the value's cell picked.
    bind("v", vgColorVT, vgColorRed);
    ASSERT_EQ(make(), "#<vcRegionVT p>");
    vcPicklist* list = vcPicklist_Of(record()->picklist);
    EXPECT_EQ(list->rows, 4);
    EXPECT_EQ(list->columns, 4);
    EXPECT_EQ(list->flags & vcPicklistTextMode, 0);
    for (int i = 0; i < 16; i++) {
        vcRegion* swatch = vcPicklist_CellShown(list, i / 4, i % 4);
        ASSERT_NE(swatch, nullptr) << i;
        EXPECT_EQ(vcRegionFac(swatch), vcColorFacV);
        EXPECT_EQ(long(vcRegionGetData(swatch)), i);
    }
    EXPECT_EQ(vcPickGet(picker()), vgColorRed);
    bind("w", vgColorVT, vgColorBlue);
    Script("vcPickEnum.Set (p, w);");
    EXPECT_EQ(vcPickGet(picker()), vgColorBlue);
    Script("vcRegion.Destroy (p);");

    // A minW of -1 means the foreground colour is checked instead of the minimum width.
    struct { vcRegion* region; int w, h, minW, maxW; } cases[] = {
        {vcColorCreate("c", vgColorBlue), 16, 16, -1, 256},
        {vcRegionCreate1("f", vcFstyleFacV, vgFillVT, nullptr, nullptr), 20, 10, 5, 200},
        {vcPatternCreate("l", 2), 40, 10, 10, 400},
    };
    for (const auto& c : cases) {
        // The extra reference taken here is the one vcRegionFree gives back after vcRegionDestroy.
        vcRegionCopy(c.region);
        vgSize size{};
        vcRegionSize(c.region, &size);
        EXPECT_EQ(size.idealWidth, c.w) << vcRegionName(c.region);
        EXPECT_EQ(size.idealHeight, c.h) << vcRegionName(c.region);
        if (c.minW >= 0) {
            EXPECT_EQ(size.minWidth, c.minW) << vcRegionName(c.region);
        } else {
            EXPECT_EQ(vcRegionGetForeground(c.region), vgColorBlue);
        }
        EXPECT_EQ(size.maxWidth, c.maxW) << vcRegionName(c.region);
        vcRegionDestroy(c.region);
        vcRegionFree(c.region);
    }
}
