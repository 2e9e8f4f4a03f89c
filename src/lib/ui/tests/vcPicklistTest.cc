// Pick lists without a display: filling, picking by index and by label,
// the notifications of exclusive, multiple-choice and range lists, row
// insertion and deletion, "_Get", the script package and its errors.
// Drawing is skipped (no window), the model is live.

#include "vcArrow.h"
#include "vcBind.h"
#include "vcBorder.h"
#include "vcButton.h"
#include "vcCmd.h"
#include "vcCmdtable.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcLabel.h"
#include "vcPicklist.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcRubber.h"
#include "vcScroll.h"
#include "vcSlider.h"
#include "vcSteel.h"
#include "vcTable.h"
#include "vcTestUtil.h"
#include "vcVScroll.h"
#include "vcZb.h"

#include "vgSize.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmParse.h"
#include "vscmPrint.h"
#include "vscmStr.h"
#include "vscmSym.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

static vcBrastile shellV;

static vcRegion* regionOf(vscmSexp cell) {
    qxWord word = 0;
    vscmGetTypespec(cell, &word);
    return reinterpret_cast<vcRegion*>(word);
}

class vcPicklistTest : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vcPicklistTestModules();
        vcLabelInit();
        Script("function pk(a...) note (cons (`pick, a));"
               "function hl(a...) note (cons (`hl, a));"
               "function act(a...) note (cons (`act, a));");
    }
    void TearDown() override {
        for (vcRegion* r : madeV) {
            if (!vcRegionDestroyed(r)) vcRegionDestroy(r);
            vcRegionFree(r);
        }
        madeV.clear();
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
    // A list made from script text of options, bound to the variable l.
    vcRegion* make(const char* options = "nil") {
        std::string text = std::string("l := vcRegion.Create1 (\"l\", vcPicklist.fac, nil, ") +
                           options + ");";
        EXPECT_EQ(Script(text.c_str()).substr(0, 1), "#");
        qxWord word = 0;
        vscmGetTypespec(Global("l"), &word);
        // Our own reference: the script's goes when l is bound again.
        madeV.push_back(vcRegionCopy(reinterpret_cast<vcRegion*>(word)));
        return madeV.back();
    }
    std::vector<vcRegion*> madeV;
    vcPicklist* listOf(vcRegion* r) { return vcPicklist_Of(r); }
    // The notifications noted, typed values shown by their text alone.
    std::string trace() {
        std::string t = std::regex_replace(Script("reverse (trace);"),
                                           std::regex("#<q[A-Za-z]*VT ([^>]*)>"), "$1");
        Script("trace = nil;");
        return t;
    }
};

TEST_F(vcPicklistTest, FillingRowsAndColumns) {
    vcRegion* r = make("list (cons (`rows, 3), cons (`columns, 1))");
    vcPicklist* list = listOf(r);
    EXPECT_EQ(list->rows, 0);
    EXPECT_EQ(list->columns, 1);
    for (int i = 0; i < 3; i++) Script("vcPicklist.Add (l, \"x\", 1);");
    EXPECT_EQ(list->rows, 3);
    EXPECT_EQ(list->fillRow, 3);
    EXPECT_EQ(list->fillColumn, 0);
    // Two columns fill (0,0), (0,1), (1,0).
    make("list (cons (`columns, 2))");
    Script("vcPicklist.Add (l, \"a\", 1); vcPicklist.Add (l, \"b\", 2); vcPicklist.Add (l, \"c\", 3);");
    EXPECT_EQ(Script("list (vcPicklist.Get (l, 0, 0), vcPicklist.Get (l, 0, 1),"
                     " vcPicklist.Get (l, 1, 0), vcPicklist.Get (l, 1, 1));"),
              "`((\"a\" . 1) (\"b\" . 2) (\"c\" . 3) nil)");
    EXPECT_EQ(Script("x := nil; y := nil; vcPicklist.Dimensions (l, &x, &y); list (x, y);"),
              "`(2 2)");
    // Positions past 2^24 cells are refused before anything grows.
    EXPECT_EQ(Script("vcPicklist.Set (l, \"z\", 1, 1000000000, 0);"), "E4209,1080");
    EXPECT_EQ(Script("vcPicklist.InsertRows (l, 0, 1000000000);"), "E4209,1080");
    EXPECT_EQ(Script("vcPicklist.Get (l, 1000000000, 0);"), "E4209,1080");
    EXPECT_EQ(listOf(r)->rows, 3);
    // Made from a list: an element whose first item is a pair is a row.
    r = make("nil");
    Script("vcRegion.Destroy (l); l = vcRegion.Create1 (\"l\", vcPicklist.fac,"
           " list (cons (\"a\", 1), list (cons (\"b\", 2), cons (\"c\", 3)), nil), nil);");
    vcRegionFree(madeV.back());
    madeV.back() = vcRegionCopy(regionOf(Global("l")));
    EXPECT_EQ(Script("x := nil; y := nil; vcPicklist.Dimensions (l, &x, &y); list (x, y);"),
              "`(3 2)");
    EXPECT_EQ(Script("list (vcPicklist.Get (l, 0, 0), vcPicklist.Get (l, 0, 1),"
                     " vcPicklist.Get (l, 1, 1), vcPicklist.Get (l, 2, 0));"),
              "`((\"a\" . 1) nil (\"c\" . 3) nil)");
    Script("vcPicklist.Add (l, \"d\", 4);");
    EXPECT_EQ(Script("vcPicklist.Get (l, 3, 0);"), "`(\"d\" . 4)");
}

// The edge cases of picking, one list per row of the table: the options,
// the script that fills and picks, and the notifications it gives.
TEST_F(vcPicklistTest, PickingAndItsNotifications) {
    struct Case {
        const char* what;
        const char* options;
        const char* script;
        const char* trace;
    } cases[] = {
        {"index 7 on 2x3 wraps to (0, 1)", "list (cons (`columns, 3), cons (`exclusive, 0))",
         "i := 0; while (i < 6) { vcPicklist.Add (l, \"c\", i); i = i + 1; }"
         "vcPicklist.SetPick (l, 7);",
         "`((pick 1 On))"},
        {"twice on a multiple-choice cell: on then off",
         "list (cons (`columns, 2), cons (`exclusive, 0))",
         "vcPicklist.Add (l, \"a\", `A); vcPicklist.SetPick (l, 0); vcPicklist.SetPick (l, 0);",
         "`((pick A On) (pick A Off))"},
        {"an empty cell's index changes nothing", "list (cons (`columns, 2))",
         "vcPicklist.Add (l, \"a\", `A); vcPicklist.Set (l, \"b\", `B, 1, 1);"
         "vcPicklist.SetPick (l, 1);",
         "nil"},
        {"exclusive: A then B unpicks A; B again picks B again", "list (cons (`columns, 2))",
         "vcPicklist.Add (l, \"a\", `A); vcPicklist.Add (l, \"b\", `B);"
         "vcPicklist.SetPick (l, 0); vcPicklist.SetPick (l, 1); vcPicklist.SetPick (l, 1);",
         "`((pick A On) (pick A Off) (pick B On) (pick B On))"},
        {"a negative index unpicks the current cell", "list (cons (`columns, 2))",
         "vcPicklist.Add (l, \"a\", `A); vcPicklist.SetPick (l, 0);"
         "vcPicklist.SetPick (l, vcPicklist.NotSet);",
         "`((pick A On) (pick A Off))"},
        {"enhanced_notify adds the index", "list (cons (`columns, 2), cons (`enhanced_notify, 1))",
         "vcPicklist.Add (l, \"a\", `A); vcPicklist.Add (l, \"b\", `B); vcPicklist.SetPick (l, 1);",
         "`((pick B On 1))"},
        {"by label; no match is false and silent", "list (cons (`columns, 2))",
         "vcPicklist.Add (l, \"a\", `A); vcPicklist.Add (l, \"b\", `B);"
         "note (vcPicklist.SetByString (l, \"zz\")); note (vcPicklist.SetByString (l, \"b\"));",
         "`(False (pick B On) True)"},
    };
    for (const Case& k : cases) {
        Script("trace = nil;");
        make(k.options);
        Script("vcPicklist.Notify (l, pk);");
        std::string out = Script(k.script);
        EXPECT_EQ(out.substr(0, 1) == "E" ? out : trace(), k.trace) << k.what;
    }
}

// A range list: the highlight stretches from the anchor; the pick toggles
// the rectangle, an empty cell silently.
TEST_F(vcPicklistTest, ARangeTogglesItsRectangle) {
    vcRegion* r = make("list (cons (`columns, 2), cons (`exclusive, 0), cons (`range, 1))");
    Script("vcPicklist.Add (l, \"a\", `A); vcPicklist.Add (l, \"b\", `B);"
           "vcPicklist.Add (l, \"c\", `C); vcPicklist.Notify (l, pk);"
           "vcPicklist.HighlightNotify (l, hl);");
    vcPicklist* list = listOf(r);
    vcPicklist_MoveHighlight(list, 0, 0);
    vcPicklist_MoveHighlight(list, 1, 1);
    EXPECT_EQ(trace(), "`((hl A On 0) (hl B On 1) (hl C On 2))");
    vcPicklist_Pick(list, 1, 1);
    EXPECT_EQ(trace(), "`((pick A On) (pick B On) (pick C On))");
    EXPECT_EQ(list->currentRow, -1);
    EXPECT_EQ(vcPicklistIsSet(r, 3), 1);
    EXPECT_EQ(Script("vcRegion.Get (l, vscmVT);"), "`(A B C)");
    // A new range from the empty corner upwards: picked cells highlighted
    // show the state a pick would give them (off).
    vcPicklist_MoveHighlight(list, 1, 1);
    vcPicklist_MoveHighlight(list, 0, 0);
    EXPECT_EQ(trace(), "`((hl C Off 2) (hl B Off 1) (hl A Off 0))");
    // Shrinking and turning: cells leaving the rectangle are drawn plain,
    // cells entering it highlighted.
    vcPicklist_MoveHighlight(list, 1, 0);
    vcPicklist_MoveHighlight(list, 0, 1);
    EXPECT_EQ(trace(), "`((hl B On 1) (hl A On 0) (hl C On 2) (hl B Off 1))");
    // Across the anchor: the range collapses to the anchor first.
    list = listOf(make("list (cons (`columns, 3), cons (`exclusive, 0), cons (`range, 1))"));
    Script("i := 0; while (i < 3) { vcPicklist.Add (l, \"x\", i); i = i + 1; }"
           "vcPicklist.HighlightNotify (l, hl);");
    vcPicklist_MoveHighlight(list, 0, 1);
    vcPicklist_MoveHighlight(list, 0, 2);
    vcPicklist_MoveHighlight(list, 0, 0);
    EXPECT_EQ(trace(), "`((hl 1 On 1) (hl 2 On 2) (hl 2 Off 2) (hl 0 On 0))");
}

// Rows inserted: highlight, current and cursor cells stay on their cells
// (rows after the block move with them).  Rows deleted: a current cell
// inside the block or in the last rows is unpicked with its notification;
// one between keeps its index, now naming the cell that moved up into it,
// and the pick mark goes with it.
TEST_F(vcPicklistTest, InsertingAndDeletingRows) {
    struct Case {
        const char* what;
        const char* edit;
        int pickedRow;      // the exclusive list's current row before the edit
        int currentRow;     // after
        const char* value;  // "_Get" after
        const char* trace;
    } cases[] = {
        {"insert at 1 moves a current row 1", "vcPicklist.InsertRows (l, 1, 1);", 1, 2, "\"r1\"", "nil"},
        {"insert at 1 moves a current row 3", "vcPicklist.InsertRows (l, 1, 1);", 3, 4, "\"r3\"", "nil"},
        {"insert at 1 keeps a current row 0", "vcPicklist.InsertRows (l, 1, 1);", 0, 0, "\"r0\"", "nil"},
        {"delete 0-1: row 2 keeps its index", "vcPicklist.DeleteRows (l, 0, 2);", 2, 2, "\"r4\"",
         "nil"},
        {"delete 0: row 2 keeps its index", "vcPicklist.DeleteRows (l, 0, 1);", 2, 2, "\"r3\"",
         "nil"},
        {"delete 3: row 2 stays", "vcPicklist.DeleteRows (l, 3, 1);", 2, 2, "\"r2\"", "nil"},
        {"delete 0-1 unpicks row 1", "vcPicklist.DeleteRows (l, 0, 2);", 1, -1, "nil",
         "`((pick \"r1\" Off))"},
        {"delete 0-1 unpicks row 3", "vcPicklist.DeleteRows (l, 0, 2);", 3, -1, "nil",
         "`((pick \"r3\" Off))"},
        {"delete 0-1 unpicks row 4", "vcPicklist.DeleteRows (l, 0, 2);", 4, -1, "nil",
         "`((pick \"r4\" Off))"},
        {"delete past the end is cut", "vcPicklist.DeleteRows (l, 3, 100);", 4, -1, "nil",
         "`((pick \"r4\" Off))"},
    };
    for (const Case& k : cases) {
        vcRegion* r = make("list (cons (`columns, 1))");
        EXPECT_EQ(Script("i := 0; while (i < 5) {"
                         " vcPicklist.Add (l, \"row\", sprintf (\"r%d\", i)); i = i + 1; }"),
                  "nil");
        vcPicklistSetPick(r, k.pickedRow);
        Script("trace = nil; vcPicklist.Notify (l, pk);");
        Script(k.edit);
        vcPicklist* list = listOf(r);
        EXPECT_EQ(list->currentRow, k.currentRow) << k.what;
        EXPECT_EQ(list->highlightRow, k.currentRow) << k.what;
        EXPECT_EQ(Script("vcRegion.Get (l, vscmVT);"), k.value) << k.what;
        EXPECT_EQ(trace(), k.trace) << k.what;
        // The pick mark is on the current cell, and only there.
        std::string marks;
        for (int i = 0; i < list->rows; i++) marks += vcPicklistIsSet(r, i) ? '1' : '0';
        std::string want(size_t(list->rows), '0');
        if (k.currentRow != -1) want[size_t(k.currentRow)] = '1';
        EXPECT_EQ(marks, want) << k.what;
    }
    // New rows are empty and the next add fills the first of them.
    vcRegion* r = make("list (cons (`columns, 2), cons (`exclusive, 0))");
    Script("vcPicklist.Add (l, \"a\", 1); vcPicklist.Add (l, \"b\", 2);"
           "vcPicklist.Add (l, \"c\", 3); vcPicklist.InsertRows (l, 1, 2);"
           "vcPicklist.Add (l, \"n\", 9);");
    EXPECT_EQ(Script("list (vcPicklist.Get (l, 1, 0), vcPicklist.Get (l, 1, 1),"
                     " vcPicklist.Get (l, 2, 0), vcPicklist.Get (l, 3, 0));"),
              "`((\"n\" . 9) nil nil (\"c\" . 3))");
    vcPicklistSetPick(r, 6);
    EXPECT_EQ(Script("vcRegion.Get (l, vscmVT);"), "`(3)");
    EXPECT_EQ(listOf(r)->rows, 4);
    EXPECT_EQ(listOf(r)->cursorRow, 3);
}

// A list of many choices has no current cell: each pick stays with its
// entry when rows above it go, and goes with a deleted row.
TEST_F(vcPicklistTest, ManyChoicePicksMoveWithTheirEntries) {
    struct Case {
        const char* edit;
        const char* value;
        const char* marks;
    } cases[] = {
        {"vcPicklist.DeleteRows (l, 0, 2);", "`(\"r3\")", "010"},          // across 1, above 3
        {"vcPicklist.DeleteRows (l, 4, 1);", "`(\"r1\" \"r3\")", "0101"},  // below both
        {"vcPicklist.DeleteRows (l, 1, 3);", "nil", "00"},                   // across both
    };
    for (const Case& k : cases) {
        vcRegion* r = make("list (cons (`columns, 1), cons (`exclusive, 0))");
        Script("i := 0; while (i < 5) { vcPicklist.Add (l, \"row\", sprintf (\"r%d\", i)); i = i + 1; }");
        vcPicklistSetPick(r, 1);
        vcPicklistSetPick(r, 3);
        Script(k.edit);
        EXPECT_EQ(Script("vcRegion.Get (l, vscmVT);"), k.value) << k.edit;
        vcPicklist* list = listOf(r);
        std::string marks;
        for (int i = 0; i < list->rows; i++) marks += vcPicklistIsSet(r, i) ? '1' : '0';
        EXPECT_EQ(marks, k.marks) << k.edit;
    }
}

// Failures: each leaves the list as it was.
TEST_F(vcPicklistTest, Failures) {
    vcRegion* r = make("list (cons (`columns, 2))");
    Script("vcPicklist.Add (l, \"a\", 1);");
    struct Case {
        const char* script;
        const char* failure;
    } cases[] = {
        {"vcPicklist.Get (l, 0, 2);", "E4209,1080"},
        {"vcPicklist.Get (l, 1, 0);", "E4209,1080"},
        {"vcPicklist.IsSet (l, 2);", "E4209,0"},
        {"vcPicklist.IsSet (l, -1);", "E4209,0"},
        {"vcPicklist.SetPick (vcRegion.Create1 (\"other\", vcBorder.fac, nil, nil), 0);",
         "E4209,4209,4202"},
        {"function mkNil() nil; vcPicklist.Set (l, mkNil, 1, 0, 0);", "E4209,1347"},
        {"function mkErr() error (\"no\"); vcPicklist.Set (l, mkErr, 1, 0, 0);", "E4209,1346"},
        {"vcPicklist.Set (l, 5, 1, 0, 0);", "E4209,1346"},
        {"vcPicklist.Scroll3VA (list (1, l, 1, 2, 3, 0, 0, 0));", "E0"},
        {"vcPicklist.Scroll3VA (list (\"s\", 2, 1, 2, 3, 0, 0, 0));", "E0"},
    };
    for (const Case& k : cases) EXPECT_EQ(Script(k.script), k.failure) << k.script;
    vcPicklist* list = listOf(r);
    EXPECT_EQ(list->rows, 1);
    EXPECT_EQ(list->flags & vcPicklistWillScroll, 0);
    EXPECT_EQ(Script("vcPicklist.Get (l, 0, 0);"), "`(\"a\" . 1)");
    // The texts of the failures without numbers.
    qxExTry(qxExAll, [&] { vcPicklistIsSet(r, 9); }, [&] {
        EXPECT_STREQ(qxExErrV->text, "vcPicklistIsSet: pick out of range");
        qxExDispose();
    });
    // 1341: a region that holds no pick list; 1072 and 1071 natively.
    qxWord v = 0;
    vcRegion* other = vcRegionAlloc("other", vcBorderFacV, &v, 0);
    EXPECT_EQ(FailureOf([&] { vcPicklistSetPick(other, 0); }), "E1341");
    vcRegionDestroy(other);
    EXPECT_EQ(FailureOf([&] { vcPicklistGet(r, 0, 1, nullptr, nullptr, nullptr); }), "E1072");
    qxWord word = 7;
    vcPicklistClear(r, 0, 1);
    EXPECT_EQ(FailureOf([&] { vcPicklistGet(r, 0, 1, nullptr, nullptr, nullptr); }), "E1072");
    const char* label = nullptr;
    qxTypespec* ts = nullptr;
    vcPicklistSet(r, "seven", nullptr, qxIntVT, &word, 0, 1);
    vcPicklistGet(r, 0, 1, &label, &ts, &v);
    EXPECT_STREQ(label, "seven");
    EXPECT_EQ(ts, qxIntVT);
    EXPECT_EQ(v, 7);
    // A cell region that holds the list would hold itself: refused before
    // the list changes to a table.
    EXPECT_EQ(FailureOf([&] { vcPicklistSet(r, nullptr, r, qxIntVT, &word, 0, 0); }), "E1325");
    EXPECT_NE(list->flags & vcPicklistTextMode, 0);
    EXPECT_EQ(Script("vcPicklist.Get (l, 0, 0);"), "`(\"a\" . 1)");
    // Wrapped in a scroll region, the list scrolls from then on.
    EXPECT_EQ(Script("s := vcPicklist.Scroll3VA (list (\"s\", l, 1, 2, 3, 0, 0, 0));"),
              "#<vcRegionVT s>");
    EXPECT_NE(list->flags & vcPicklistWillScroll, 0);
    Script("vcRegion.Destroy (s);");
}

// The border of a cell of a list in table mode, or null.
static vcBorder* borderAt(vcPicklist* list, int row, int column) {
    vcRegion* b = vcPicklist_CellBorder(list, row, column);
    if (b == nullptr || !vcRegionData(b, vcBorderVT)) return nullptr;
    return reinterpret_cast<vcBorder*>(qxTypeReturnDataV);
}

static bool lit(vcPicklist* list, int row, int column) {
    vcBorder* b = borderAt(list, row, column);
    return b != nullptr && (b->packed & vcBorderHighlighted) != 0;
}

// The first label-less cell turns the list into a table of bordered cells:
// the table itself, or a "picklist-margin" around it for a multiple-choice
// list without will scroll; labels become "text" regions; "Get" answers
// the cell's own region.
TEST_F(vcPicklistTest, ALabelLessCellMakesATable) {
    struct Case {
        const char* options;
        const char* child;
        int labelAcross, labelUp, regionAcross, regionUp;
    } cases[] = {
        {"list (cons (`columns, 2))", "table", 6, 2, 4, 4},
        {"list (cons (`columns, 2), cons (`exclusive, 0))", "picklist-margin", 6, 2, 4, 4},
        {"list (cons (`columns, 2), cons (`exclusive, 0), cons (`will_scroll, 1))", "table", 2, 0, 0, 0},
    };
    for (const Case& k : cases) {
        vcRegion* r = make(k.options);
        vcPicklist* list = listOf(r);
        Script("vcPicklist.Add (l, \"a\", 1); vcPicklist.Add (l, \"b\", 2); vcPicklist.Add (l, \"c\", 3);"
               "sw := vcRegion.Create1 (\"sw\", vcLabel.fac, \"swatch\", nil);");
        EXPECT_EQ(Script("vcPicklist.Add (l, sw, 4); vcPicklist.Get (l, 1, 1);"),
                  "`(#<vcRegionVT sw> . 4)") << k.options;
        EXPECT_EQ(Script("vcPicklist.Get (l, 0, 1);"), "`(\"b\" . 2)");
        EXPECT_EQ(list->flags & vcPicklistTextMode, 0);
        std::vector<std::string> children;
        vcRegionForEachChild(r, [](vcRegion* c, qxWord out) {
            reinterpret_cast<std::vector<std::string>*>(out)->push_back(vcRegionName(c));
            return 1;
        }, reinterpret_cast<qxWord>(&children), 0);
        EXPECT_EQ(children, std::vector<std::string>{k.child}) << k.options;
        vcRegion* table = vcPicklist_Table(list);
        ASSERT_NE(table, nullptr);
        EXPECT_STREQ(vcRegionName(table), "table");
        int rows = 0, columns = 0;
        vcTableDimensions(table, &rows, &columns);
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(columns, 2);
        for (int i = 0; i < 4; i++) {
            vcBorder* b = borderAt(list, i / 2, i % 2);
            ASSERT_NE(b, nullptr) << i;
            vcRegion* shown = vcPicklist_CellShown(list, i / 2, i % 2);
            EXPECT_STREQ(vcRegionName(shown), i < 3 ? "text" : "sw");
            EXPECT_EQ(b->left, i < 3 ? k.labelAcross : k.regionAcross) << k.options << i;
            EXPECT_EQ(b->top, i < 3 ? k.labelUp : k.regionUp) << k.options << i;
            EXPECT_EQ((b->packed & vcBorderInvisible) != 0, (list->flags & vcPicklistWillScroll) != 0);
            EXPECT_EQ(b->packed & vcBorderRounded, 0u);
        }
        // The gaps are the table's borders: a line between will-scroll columns.
        vcTable* t = vcTable_Of(table);
        EXPECT_EQ(t->colLines[1].border.minWidth, list->columnGap);
        EXPECT_EQ(t->rowLines[1].border.minHeight, list->rowGap);
        EXPECT_EQ(t->colLines[1].kind, (list->flags & vcPicklistWillScroll) ? vcTableVisible
                                                                          : vcTableInvisible);
        // Labels set later are labels in borders too; the mode stays.
        Script("vcPicklist.Add (l, \"e\", 5);");
        EXPECT_STREQ(vcRegionName(vcPicklist_CellShown(list, 2, 0)), "text");
        EXPECT_EQ(list->flags & vcPicklistTextMode, 0);
    }
}

// Picks in table mode light the cell borders (through their "highlight"
// and "unhighlight"); setting the highlighted cell anew lights its new
// display; the hook finds no region in an empty table cell.
TEST_F(vcPicklistTest, TableModeLightsTheBorders) {
    vcRegion* r = make("list (cons (`columns, 2))");
    vcPicklist* list = listOf(r);
    Script("sw := vcRegion.Create1 (\"sw\", vcLabel.fac, \"swatch\", nil);"
           "vcPicklist.Add (l, sw, 0); vcPicklist.Add (l, \"b\", 1); vcPicklist.Add (l, \"c\", 2);");
    vcPicklistSetPick(r, 1);
    EXPECT_TRUE(lit(list, 0, 1));
    vcPicklistSetPick(r, 0);
    EXPECT_FALSE(lit(list, 0, 1));
    EXPECT_TRUE(lit(list, 0, 0));
    EXPECT_EQ(Script("vcRegion.Get (l, vscmVT);"), "0");
    qxWord word = 9;
    vcRegion* old = vcRegionCopy(vcPicklist_CellBorder(list, 0, 0));
    vcPicklistSet(r, "new", nullptr, qxIntVT, &word, 0, 0);
    EXPECT_EQ(vcRegionParent(old), nullptr);
    vcRegionFree(old);
    EXPECT_TRUE(lit(list, 0, 0));
    EXPECT_EQ(list->highlightRow, 0);
    // The swatch went with its border.
    EXPECT_EQ(Script("vcRegion.Destroyed (sw);"), "TRUE");
    auto back = reinterpret_cast<void (*)(vcRegion*, const char*, int*, int*)>(
        vcFacUserToPhys(vcPicklistFacV));
    int x = 0, y = 0;
    EXPECT_EQ(FailureOf([&] { back(r, "1 1", &x, &y); }), "E1086");
    EXPECT_EQ(FailureOf([&] { back(r, "2 0", &x, &y); }), "E1080");

    // A multiple-choice list shows a picked cell lit, and lit again after
    // the highlight has gone elsewhere.
    r = make("list (cons (`columns, 2), cons (`exclusive, 0), cons (`will_scroll, 1))");
    list = listOf(r);
    Script("vcPicklist.Add (l, \"a\", 0); vcPicklist.Add (l, \"b\", 1);"
           "vcPicklist.Add (l, vcRegion.Create1 (\"sw\", vcLabel.fac, \"swatch\", nil), 2);");
    vcPicklistSetPick(r, 2);
    vcPicklistSetPick(r, 0);
    EXPECT_TRUE(lit(list, 1, 0));
    EXPECT_TRUE(lit(list, 0, 0));
    vcPicklistSetPick(r, 2);
    EXPECT_FALSE(lit(list, 1, 0));
    EXPECT_EQ(Script("vcRegion.Get (l, vscmVT);"), "`(0)");

    // A range dragged across the table lights its rectangle, shrinking
    // unlights what it leaves; applying it toggles the cells.
    r = make("list (cons (`columns, 2), cons (`exclusive, 0), cons (`range, 1))");
    list = listOf(r);
    Script("vcPicklist.Add (l, vcRegion.Create1 (\"sw\", vcLabel.fac, \"swatch\", nil), 0);"
           "vcPicklist.Add (l, \"b\", 1); vcPicklist.Add (l, \"c\", 2); vcPicklist.Add (l, \"d\", 3);");
    vcPicklist_MoveHighlight(list, 0, 0);
    vcPicklist_MoveHighlight(list, 1, 1);
    for (int i = 0; i < 4; i++) EXPECT_TRUE(lit(list, i / 2, i % 2)) << i;
    vcPicklist_MoveHighlight(list, 1, 0);
    EXPECT_FALSE(lit(list, 0, 1));
    EXPECT_FALSE(lit(list, 1, 1));
    vcPicklist_Pick(list, 1, 0);
    EXPECT_EQ(Script("vcRegion.Get (l, vscmVT);"), "`(0 2)");
    EXPECT_TRUE(lit(list, 0, 0));
    EXPECT_TRUE(lit(list, 1, 0));
}

// Rows inserted and deleted in table mode move the cell borders with their
// cells; deleted borders go with their regions.
TEST_F(vcPicklistTest, TableRowsFollowTheCells) {
    vcRegion* r = make("list (cons (`columns, 1))");
    vcPicklist* list = listOf(r);
    Script("vcPicklist.Add (l, vcRegion.Create1 (\"s0\", vcLabel.fac, \"zero\", nil), 0);"
           "vcPicklist.Add (l, \"one\", 1); vcPicklist.Add (l, \"two\", 2);");
    vcPicklistSetPick(r, 2);
    vcRegion* one = vcPicklist_CellBorder(list, 1, 0);
    vcPicklistInsertRows(r, 1, 2);
    int rows = 0, columns = 0;
    vcTableDimensions(vcPicklist_Table(list), &rows, &columns);
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(vcPicklist_CellBorder(list, 3, 0), one);
    EXPECT_EQ(vcPicklist_CellBorder(list, 1, 0), nullptr);
    EXPECT_EQ(list->currentRow, 4);
    EXPECT_TRUE(lit(list, 4, 0));
    EXPECT_EQ(Script("list (vcPicklist.Get (l, 3, 0), vcPicklist.Get (l, 1, 0));"),
              "`((\"one\" . 1) nil)");
    // Deleting a row above the current one: the current index stays, and
    // its border, not the one that moved up, is drawn picked, quietly.
    vcPicklistSetPick(r, 3);
    vcRegion* zero = vcRegionCopy(vcPicklist_CellShown(list, 0, 0));
    Script("trace = nil; vcPicklist.HighlightNotify (l, hl);");
    vcPicklistDeleteRows(r, 0, 1);
    vcTableDimensions(vcPicklist_Table(list), &rows, &columns);
    EXPECT_EQ(rows, 4);
    EXPECT_TRUE(vcRegionDestroyed(zero));
    vcRegionFree(zero);
    EXPECT_EQ(vcPicklist_CellBorder(list, 2, 0), one);
    EXPECT_EQ(list->currentRow, 3);
    EXPECT_TRUE(lit(list, 3, 0));
    EXPECT_FALSE(lit(list, 2, 0));
    EXPECT_EQ(trace(), "nil");
    EXPECT_EQ(Script("vcRegion.Get (l, vscmVT);"), "2");
    // A current cell in the last rows goes.
    vcPicklistDeleteRows(r, 0, 1);
    EXPECT_EQ(list->currentRow, -1);
    EXPECT_FALSE(lit(list, 2, 0));
    // A range being dragged keeps its cells' indices too, and is drawn
    // there.
    vcRegion* ranged = make("list (cons (`columns, 1), cons (`exclusive, 0), cons (`range, 1))");
    vcPicklist* rl = listOf(ranged);
    Script("vcPicklist.Add (l, vcRegion.Create1 (\"sw\", vcLabel.fac, \"swatch\", nil), 0);"
           "i := 1; while (i < 5) { vcPicklist.Add (l, \"x\", i); i = i + 1; }");
    vcPicklist_MoveHighlight(rl, 2, 0);
    vcPicklistDeleteRows(ranged, 0, 1);
    EXPECT_EQ(rl->currentRow, 2);
    EXPECT_TRUE(lit(rl, 2, 0));
    EXPECT_FALSE(lit(rl, 1, 0));
    // Cells set past the end grow the table with them.
    qxWord word = 7;
    vcPicklistSet(r, "far", nullptr, qxIntVT, &word, 6, 1);
    vcTableDimensions(vcPicklist_Table(list), &rows, &columns);
    EXPECT_EQ(rows, 7);
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(vcTable_Of(vcPicklist_Table(list))->rowLines[6].border.minHeight, list->rowGap);
    // Beyond what a table holds: refused before anything grows.
    EXPECT_EQ(Script("vcPicklist.Set (l, \"z\", 1, 1100000, 0);"), "E4209,1080");
    EXPECT_EQ(Script("vcPicklist.InsertRows (l, 0, 1100000);"), "E4209,1080");
    EXPECT_EQ(list->rows, 7);
}

// Scroll regions: a text list's viewport passes to its table when the
// list changes mode; a list in table mode scrolls its table by rows.
TEST_F(vcPicklistTest, TableModeScrollsItsTable) {
    vcRegion* r = make("list (cons (`columns, 1), cons (`exclusive, 0))");
    vcPicklist* list = listOf(r);
    Script("vcPicklist.Add (l, \"a\", 0); vcPicklist.Add (l, \"b\", 1);");
    vcRegion* s = vcRegionCopy(vcPicklistScroll("s", r, 1, 2, 3));
    Script("vcPicklist.Add (l, vcRegion.Create1 (\"sw\", vcLabel.fac, \"swatch\", nil), 2);");
    vcTable* t = vcTable_Of(vcPicklist_Table(list));
    ASSERT_NE(t->scroll, nullptr);
    EXPECT_EQ(t->scroll->region, s);
    EXPECT_EQ(t->scroll->idealRows, 2);
    vcRegionDestroy(s);
    vcRegionFree(s);

    r = make("list (cons (`columns, 1))");
    list = listOf(r);
    Script("vcPicklist.Add (l, vcRegion.Create1 (\"sw\", vcLabel.fac, \"swatch\", nil), 2);");
    EXPECT_EQ(Script("s := vcPicklist.Scroll (\"s\", l, 1, 4, 0);"), "#<vcRegionVT s>");
    t = vcTable_Of(vcPicklist_Table(list));
    ASSERT_NE(t->scroll, nullptr);
    EXPECT_EQ(t->scroll->region, list->scroll);
    EXPECT_EQ(t->scroll->maxRows, 0);
    Script("vcRegion.Destroy (s);");
}

// Script values in cells survive collections at every step, through
// growth of the cell array and row moves; allocated values are copied.
TEST_F(vcPicklistTest, ScriptValuesSurviveCollection) {
    vcRegion* r = make("list (cons (`columns, 3), cons (`exclusive, 0))");
    vscmGcAlwaysV = 1;
    EXPECT_EQ(Script("i := 0; while (i < 40) {"
                     " vcPicklist.Add (l, sprintf (\"%d\", i), list (i, sprintf (\"v%d\", i)));"
                     " i = i + 1; }"
                     "vcPicklist.InsertRows (l, 2, 3); vcPicklist.DeleteRows (l, 0, 1);"
                     "vcPicklist.Get (l, 13, 1);"),
              "`(\"34\" 34 \"v34\")");
    vscmGcAlwaysV = 0;
    std::string text = "a string value";
    qxWord word = reinterpret_cast<qxWord>(text.c_str());
    vcPicklistSet(r, "s", nullptr, qxStringVT, &word, 20, 0);
    text = "changed";
    qxWord held = 0;
    vcPicklistGet(r, 20, 0, nullptr, nullptr, &held);
    EXPECT_STREQ(reinterpret_cast<const char*>(held), "a string value");
}

// A notifier may close the list it was called by.
TEST_F(vcPicklistTest, ANotifierMayCloseTheList) {
    vcRegion* r = make("list (cons (`columns, 1))");
    Script("vcPicklist.Add (l, \"a\", 1);"
           "function closing(a...) { note (a); vcRegion.Destroy (l); }"
           "vcPicklist.Notify (l, closing); vcPicklist.HighlightNotify (l, hl);");
    vcPicklistSetPick(r, 0);
    EXPECT_EQ(trace(), "`((hl 1 On 0) (1 On))");
    EXPECT_EQ(Script("vcRegion.Name (l);"), "\"(destroyed)\"");
}

// Only an exclusive list without will scroll shows no focus cursor of its
// own: it answers "_ShowFocus" and "_UnshowFocus" false.
TEST_F(vcPicklistTest, WhoShowsItsOwnFocusCursor) {
    struct Case {
        const char* options;
        int own;
    } cases[] = {
        {"list (cons (`exclusive, 1))", 0},
        {"list (cons (`exclusive, 1), cons (`will_scroll, 1))", 1},
        {"list (cons (`exclusive, 0))", 1},
    };
    for (const Case& k : cases) {
        vcRegion* r = make(k.options);
        for (int op : {vcOpShowFocus, vcOpUnshowFocus}) {
            qxTypeReturnDataV = 7;
            EXPECT_EQ(vcRegion_CallEvent(r, op, -1, qxTrueFalseVT, -1, -1, nullptr, nullptr, nullptr), 1);
            EXPECT_EQ(qxTypeReturnDataV, qxWord(k.own)) << k.options;
        }
    }
}

// The keyboard and pointer commands without a display (no cell is under
// any point): cursor moves wrap round each axis, an exclusive list picks
// only non-empty targets, space toggles the cursor cell (an empty one
// silently), and a double click needs a current cell.
TEST_F(vcPicklistTest, KeyboardCommands) {
    Script("function key(command) {"
           "  e := vcEvent.Create (0, 0, 32, nil, nil, l, nil);"
           "  command (vcRegion.GetData (l), e); }");
    struct Case {
        const char* what;
        const char* options;
        const char* keys;
        int cursorRow, cursorColumn;
        const char* trace;
    } cases[] = {
        {"right on the last column wraps", "list (cons (`columns, 3), cons (`exclusive, 0))",
         "key (vcPicklist.right); key (vcPicklist.right); key (vcPicklist.right);", 0, 0, "nil"},
        {"up on row 0 goes to the last row", "list (cons (`columns, 3), cons (`exclusive, 0))",
         "key (vcPicklist.up);", 1, 0, "nil"},
        {"left on column 0 goes to the last column", "list (cons (`columns, 3), cons (`exclusive, 0))",
         "key (vcPicklist.left);", 0, 2, "nil"},
        {"space toggles the cursor cell, twice off again",
         "list (cons (`columns, 3), cons (`exclusive, 0))",
         "key (vcPicklist.down); key (vcPicklist.space); key (vcPicklist.space);", 1, 0, "`((pick D On) (pick D Off))"},
        {"space on an empty cell is silent", "list (cons (`columns, 3), cons (`exclusive, 0))",
         "key (vcPicklist.down); key (vcPicklist.right); key (vcPicklist.right); key (vcPicklist.space);", 1, 2, "nil"},
        {"exclusive: down onto a cell picks it", "list (cons (`columns, 3))",
         "vcPicklist.SetPick (l, 1); key (vcPicklist.down);", 1, 1, "`((pick B On) (pick B Off) (pick E On))"},
        {"exclusive: onto an empty cell only the cursor moves", "list (cons (`columns, 3))",
         "vcPicklist.SetPick (l, 2); key (vcPicklist.down);", 1, 2, "`((pick C On))"},
        {"a double click without activate notifiers does nothing", "list (cons (`columns, 3))",
         "vcPicklist.SetPick (l, 0); key (vcPicklist.dblclick);", 0, 0, "`((pick A On))"},
        {"Return activates the current cell", "list (cons (`columns, 3))",
         "vcPicklist.ActivateNotify (l, act); vcPicklist.SetPick (l, 0); key (vcPicklist.dblclick);", 0, 0,
         "`((pick A On) (act A 0))"},
        {"multiple choice has no current cell to activate",
         "list (cons (`columns, 3), cons (`exclusive, 0))",
         "vcPicklist.ActivateNotify (l, act); vcPicklist.SetPick (l, 0); key (vcPicklist.dblclick);", 0, 0,
         "`((pick A On))"},
    };
    for (const Case& k : cases) {
        vcRegion* r = make(k.options);
        Script("vcPicklist.Add (l, \"a\", `A); vcPicklist.Add (l, \"b\", `B);"
               "vcPicklist.Add (l, \"c\", `C); vcPicklist.Add (l, \"d\", `D);"
               "vcPicklist.Add (l, \"e\", `E); vcPicklist.Notify (l, pk); trace = nil;");
        std::string out = Script(k.keys);
        EXPECT_NE(out.substr(0, 1), "E") << k.what << out;
        EXPECT_EQ(trace(), k.trace) << k.what;
        EXPECT_EQ(listOf(r)->cursorRow, k.cursorRow) << k.what;
        EXPECT_EQ(listOf(r)->cursorColumn, k.cursorColumn) << k.what;
    }
    // Three labelled cells: the list draws them itself, no child region.
    vcRegion* r = make("list (cons (`columns, 3))");
    Script("vcPicklist.Add (l, \"a\", 1); vcPicklist.Add (l, \"b\", 2); vcPicklist.Add (l, \"c\", 3);");
    int children = 0;
    vcRegionForEachChild(r, [](vcRegion*, qxWord n) {
        ++*reinterpret_cast<int*>(n);
        return 1;
    }, reinterpret_cast<qxWord>(&children), 1);
    EXPECT_EQ(children, 0);
}
