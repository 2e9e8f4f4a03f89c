// vcListEditTest.cc -- list editors without a display: the rows made
// late from the defaults, initial values of every shape, selection and
// its counter, the cut buffer, where Insert, Paste and Delete work, the
// buttons' states and the refusals of rows and fields.

#include "vcButnRow.h"
#include "vcCmdline.h"
#include "vcFstyle.h"
#include "vcLabel.h"
#include "vcListEdit.h"
#include "vcPickEnum.h"
#include "vcPicklist.h"
#include "vcRegionFixture.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmParse.h"
#include "vscmSym.h"

#include <gtest/gtest.h>

#include <string>

static vcBrastile shellV;

// The texts of every error of the failure fn raises, joined by "|".
template <class Fn>
static std::string ChainTexts(Fn&& fn) {
    std::string texts;
    // The handler walks the raised chain from qxExErrV through next, appending each text and a
    // "|", then disposes of it so the failure goes no further; if fn raises nothing the result is
    // empty.
    qxExTry(qxExAll, [&] { fn(); }, [&] {
        for (qxErr* e = qxExErrV; e != nullptr; e = e->next) texts += std::string(qxErrText(e)) + "|";
        qxExDispose();
    });
    return texts;
}

class vcListEditTest : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vcPicklistTestModules();
        vcLabelInit();
        vcPickEnumInit();
        vcFstyleInit();
        vcCmdlineInit();
        vcButnRowInit();
        vcListEditInit();
        // The two leading arguments d and e come before one argument per command parameter: five
        // serves the three-parameter command of makeCommand3, three the one-parameter command of
        // the buffer test.
        Script("function five(d, e, a, b, c) nil; function three(d, e, a) nil;");
    }
    void TearDown() override {
        // The shell global is cleared before the base teardown, so no test leaves it set for the
        // next.
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
    // Binds "cmd3" to a command of three text parameters "A", "B", "C"
    // with the defaults "a", "b", "c".
    static void makeCommand3() {
        // Three parameters on "five", each a text constant whose default fills any field the
        // initial value leaves out.
        vcCmd* cmd = vcCmd_Create(vcListEditFacV, Global("five"), nullptr, nullptr, 3);
        const char* names[] = {"A", "B", "C"};
        const char* defaults[] = {"a", "b", "c"};
        for (int i = 0; i < 3; i++) {
            qxWord d = reinterpret_cast<qxWord>(defaults[i]);
            vcCmd_SetParam(cmd, i, names[i], qxStringVT, vcCmdConstant, &d, nullptr, 0, nullptr, nullptr);
        }
        qxWord word = reinterpret_cast<qxWord>(cmd);
        vscmRegisterVariable("cmd3", vcCmdVT, &word, nullptr);
        // The local command is freed as soon as it is registered; the tests reach it afterwards
        // only through the script variable cmd3.
        vcCmdFree(cmd);
    }
    // Makes list editor "le" of the value text and the option text.
    static std::string make(const char* value, const char* options) {
        // The script text is le := vcRegion.Create1 ("le", vcListEdit.fac, value, options);.
        std::string text = std::string("le := vcRegion.Create1 (\"le\", vcListEdit.fac, ") + value +
                           ", " + options + ");";
        std::string shown = Script(text.c_str());
        // A created region prints as "#" followed by details that vary, so any such result becomes
        // "#"; a failure such as "E4209,1611" is returned whole so its codes can be compared.
        return shown.substr(0, 1) == "#" ? "#" : shown;
    }
    static vcRegion* region() {
        qxWord word = 0;
        // The script variable holds the region pointer as its typespec word.
        vscmGetTypespec(Global("le"), &word);
        return reinterpret_cast<vcRegion*>(word);
    }
    static vcListEdit* record() {
        // vcRegionData leaves the record in qxTypeReturnDataV, which is read at once, before
        // another call can replace it.
        vcRegionData(region(), vcListEditVT);
        return reinterpret_cast<vcListEdit*>(qxTypeReturnDataV);
    }
    static void size() {
        vgSize s{};
        // Sizing the region is what makes the rows left pending by the `rows option, as
        // DefaultRowsComeWithTheFirstSize shows.
        vcRegionSize(region(), &s);
    }
    // The rows' first fields, as "a b c|..." of the text values.
    static std::string rows() {
        // The whole value of the region: one list of field texts per row, as the script prints it.
        return Script("vcRegion.Get (le, vscmVT);");
    }
    // The text of field f of every row, joined by blanks.
    static std::string column(int f) {
        std::string shown;
        for (int r = 0; r < vcListEditNRows(region()); r++) {
            // vcListEditGet returns a new text, freed here once appended.
            char* text = reinterpret_cast<char*>(vcListEditGet(region(), r, f));
            shown += std::string(r > 0 ? " " : "") + text;
            qxStrFree(text);
        }
        return shown;
    }
    static std::string picked() {
        std::string shown;
        for (int r = 0; r < vcListEditNRows(region()); r++) {
            // Selected row numbers are run together, so "35" means rows 3 and 5; the tests never
            // pick a row above 9, where this would become ambiguous.
            if (vcListEditIsSelected(region(), r)) shown += std::to_string(r);
        }
        return shown;
    }
};

TEST_F(vcListEditTest, DefaultRowsComeWithTheFirstSize) {
    makeCommand3();
    ASSERT_EQ(make("nil", "list (cons (`cmd, cmd3), cons (`rows, 2))")  , "#");
    // Before the first size the two default rows do not exist yet, as seen from both C and the
    // script.
    EXPECT_EQ(vcListEditNRows(region()), 0);
    EXPECT_EQ(Script("vcListEdit.NRows (le);"), "#<qxUnsignedIntVT 0>");
    size();
    EXPECT_EQ(vcListEditNRows(region()), 2);
    for (int r = 0; r < 2; r++) {
        for (int f = 0; f < 3; f++) {
            std::string name = "le_" + std::to_string(r) + "_" + std::to_string(f);
            // Each field region is named le_<row>_<field>, for example le_1_2 for field 2 of row
            // 1.
            EXPECT_STREQ(vcRegionName(vcListEditRegion(region(), r, f)), name.c_str());
        }
    }
    EXPECT_EQ(rows(), "`((\"a\" \"b\" \"c\") (\"a\" \"b\" \"c\"))");
    // A second size makes nothing more.
    size();
    EXPECT_EQ(vcListEditNRows(region()), 2);
}

TEST_F(vcListEditTest, ReadingCompletesPendingRows) {
    makeCommand3();
    const char* reads[] = {"vcListEdit.Get (le, 1, 2);", "vcListEdit.Region (le, 1, 0);",
                           "vcRegion.Get (le, vscmVT);"};
    for (const char* read : reads) {
        ASSERT_EQ(make("nil", "list (cons (`cmd, cmd3), cons (`rows, 2))")  , "#");
        // Each read must succeed and must itself create the two pending rows without any size.
        EXPECT_EQ(Script(read).substr(0, 1) != "E", true) << read;
        EXPECT_EQ(vcListEditNRows(region()), 2) << read;
        Script("vcRegion.Destroy (le);");
    }
}

TEST_F(vcListEditTest, InitialValuesOfEveryShapeFillFieldByField) {
    makeCommand3();
    struct { const char* value; const char* rows; } cases[] = {
        {"`((a b c) (d e f))", "`((\"a\" \"b\" \"c\") (\"d\" \"e\" \"f\"))"},
        {"`(a b c d e f)", "`((\"a\" \"b\" \"c\") (\"d\" \"e\" \"f\"))"},
        {"vector (\"x\", \"y\", \"z\")", "`((\"x\" \"y\" \"z\"))"},
        // An atom is one field, the row completed from the defaults.
        {"\"q\"", "`((\"q\" \"b\" \"c\"))"},
        // A partial row is completed; deeper lists are one field each.
        {"`((a) d)", "`((\"a\" \"d\" \"c\"))"},
        {"`(((p q) r))", "`((\"`(p q)\" \"r\" \"c\"))"},
    };
    for (const auto& c : cases) {
        // `rows 0 leaves the initial value as the only source of rows: six flat atoms fill two
        // rows of three, and a vector makes one row.
        ASSERT_EQ(make(c.value, "list (cons (`cmd, cmd3), cons (`rows, 0))")  , "#")
            << c.value;
        EXPECT_EQ(rows(), c.rows) << c.value;
        Script("vcRegion.Destroy (le);");
    }
}

TEST_F(vcListEditTest, WithoutCmdARowIsOneEmptyEntryLine) {
    ASSERT_EQ(make("nil", "list (cons (`rows, 2))")  , "#");
    size();
    EXPECT_EQ(rows(), "`((\"\") (\"\"))");
    EXPECT_EQ(vcRegionFac(vcListEditRegion(region(), 1, 0)), vcCmdlineFacV);
    // Without a command each row has one field, so field 1 of row 0 is out of range.
    EXPECT_EQ(FailureText([] { vcListEditRegion(region(), 0, 1); }),
              "vcListEditRegion: Invalid row/field_number");
    // A field added with a facility of its own.
    EXPECT_EQ(Script("vcListEdit.Add (le, \"shown\", vcLabel.fac, nil);"), "nil");
    // Add appends a third row whose one field belongs to the label facility.
    EXPECT_EQ(vcRegionFac(vcListEditRegion(region(), 2, 0)), vcLabelFacV);
    EXPECT_EQ(rows(), "`((\"\") (\"\") (\"shown\"))");
}

TEST_F(vcListEditTest, BadRowsAndFieldsAreRefusedBeforeAnyCell) {
    makeCommand3();
    ASSERT_EQ(make("nil", "list (cons (`cmd, cmd3), cons (`rows, 2))")  , "#");
    const char* calls[] = {
        "vcListEdit.Get (le, 2, 0);",       "vcListEdit.Get (le, 0, 3);",
        "vcListEdit.Region (le, -1, 0);",   "vcListEdit.Region (le, 0, -1);",
        "vcListEdit.Get (le, 2147483648, 0);", "vcListEdit.Select (le, 4294967295);",
        "vcListEdit.IsSelected (le, 7);",
    };
    for (const char* call : calls) {
        // Each call goes through the script parser; the row/field message must appear somewhere in
        // the raised chain, whether the index is one past the end, negative, or beyond 32 bits
        // (2147483648, 4294967295).
        EXPECT_NE(ChainTexts([&] { vscmParseLine(call, nullptr); }).find(
                      "vcListEditRegion: Invalid row/field_number"),
                  std::string::npos)
            << call;
    }
    // None of the refused calls, the Select among them, left a row selected.
    EXPECT_EQ(picked(), "");
}

TEST_F(vcListEditTest, SelectAndUnselectAreIdempotent) {
    makeCommand3();
    ASSERT_EQ(make("nil", "list (cons (`cmd, cmd3), cons (`rows, 3))")  , "#");
    vcListEditSelect(region(), 1);
    vcListEditSelect(region(), 1);
    EXPECT_EQ(picked(), "1");
    // selected counts selected rows, so the second Select of row 1 adds nothing, and unselecting
    // row 2, which was never selected, takes nothing away.
    EXPECT_EQ(record()->selected, 1);
    vcListEditUnselect(region(), 2);
    EXPECT_EQ(picked(), "1");
    vcListEditUnselect(region(), 1);
    vcListEditUnselect(region(), 1);
    EXPECT_EQ(picked(), "");
    EXPECT_EQ(record()->selected, 0);
}

TEST_F(vcListEditTest, InsertAppendsOrGoesBeforeTheFirstSelected) {
    makeCommand3();
    ASSERT_EQ(make("`(r0 x x r1 x x r2 x x r3 x x r4 x x)", "list (cons (`cmd, cmd3), cons (`rows, 0))"),
              "#");
    // With nothing selected the new row goes at the end, filled from the defaults, so its first
    // field is "a".
    vcListEditInsert(region());
    EXPECT_EQ(vcListEditNRows(region()), 6);
    EXPECT_EQ(column(0), "r0 r1 r2 r3 r4 a");
    // The new row's first field has the keyboard focus.
    EXPECT_EQ(vcRegionGetFocus(region()), vcListEditRegion(region(), 5, 0));

    vcListEditSelect(region(), 2);
    vcListEditSelect(region(), 4);
    // Rows 2 and 4 are selected, so the new row goes before row 2; rows 2 and 4 shift to 3 and 5
    // and the counter stays at 2.
    vcListEditInsert(region());
    EXPECT_EQ(column(0), "r0 r1 a r2 r3 r4 a");
    // The picked rows moved down with their contents.
    EXPECT_EQ(picked(), "35");
    EXPECT_EQ(record()->selected, 2);
}

TEST_F(vcListEditTest, DeleteRemovesRunsThenTheRest) {
    makeCommand3();
    ASSERT_EQ(make("`(r0 x x r1 x x r2 x x r3 x x r4 x x)", "list (cons (`cmd, cmd3), cons (`rows, 0))"),
              "#");
    for (int r : {1, 2, 4}) vcListEditSelect(region(), r);
    EXPECT_EQ(record()->selected, 3);
    // All three selected rows go at once, r1 and r2 as one run and then r4, leaving r0 and r3.
    vcListEditDelete(region());
    EXPECT_EQ(column(0), "r0 r3");
    EXPECT_EQ(record()->selected, 0);
    EXPECT_EQ(picked(), "");
}

TEST_F(vcListEditTest, CopyPasteAndCutThroughTheBuffer) {
    makeCommand3();
    ASSERT_EQ(make("`(r0 x x r1 y y r2 z z)", "list (cons (`cmd, cmd3), cons (`rows, 0))").substr(0, 1),
              "#");
    vcListEdit* le = record();
    // Copy with nothing selected: an empty buffer, and Paste enabled.
    EXPECT_FALSE(vcRegionIsEnabled(le->pasteButton));
    // Copy with nothing selected still makes a buffer of zero rows, which enables Paste; pasting
    // it adds no rows.
    vcListEditCopy(region());
    EXPECT_NE(le->cutBuffer, nullptr);
    EXPECT_EQ(le->cutRows, 0);
    EXPECT_TRUE(vcRegionIsEnabled(le->pasteButton));
    vcListEditPaste(region());
    EXPECT_EQ(vcListEditNRows(region()), 3);

    vcListEditSelect(region(), 0);
    vcListEditSelect(region(), 2);
    // Rows 0 and 2 (r0, r2) are copied into the buffer.
    vcListEditCopy(region());
    EXPECT_EQ(le->cutRows, 2);
    vcListEditUnselect(region(), 0);
    vcListEditUnselect(region(), 2);
    vcListEditSelect(region(), 1);
    // With row 1 selected, the copied rows go before it: r0, then r0 and r2, then the old r1 (now
    // row 3, still selected), then r2.
    vcListEditPaste(region());
    EXPECT_EQ(Script("vcRegion.Get (le, vscmVT);"),
              "`((\"r0\" \"x\" \"x\") (\"r0\" \"x\" \"x\") (\"r2\" \"z\" \"z\") (\"r1\" \"y\" \"y\") "
              "(\"r2\" \"z\" \"z\"))");
    // Pastes again from the same buffer, at the end with nothing picked.
    vcListEditUnselect(region(), 3);
    // Nothing is selected now, so the same two rows are appended, giving 7.
    vcListEditPaste(region());
    EXPECT_EQ(vcListEditNRows(region()), 7);

    vcListEditSelect(region(), 0);
    // Cut removes row 0 and replaces the buffer with that one row; r0 r0 r2 r1 r2 r0 r2 becomes r0
    // r2 r1 r2 r0 r2.
    vcListEditCut(region());
    EXPECT_EQ(vcListEditNRows(region()), 6);
    EXPECT_EQ(le->cutRows, 1);
    EXPECT_EQ(column(0), "r0 r2 r1 r2 r0 r2");
    EXPECT_EQ(le->selected, 0);
}

// Script values in the buffer are roots: they survive collections that
// move them (LeakSanitizer sees one left behind after the close).
TEST_F(vcListEditTest, ScriptValuesInTheBufferSurviveCollections) {
    // A one-parameter command on "three" whose field holds a script value, with a script string as
    // its default and the command-line facility for its field.
    vcCmd* cmd = vcCmd_Create(vcListEditFacV, Global("three"), nullptr, nullptr, 1);
    qxWord none = reinterpret_cast<qxWord>(vscmStrcons("none"));
    vcCmd_SetParam(cmd, 0, "V", vscmVT, vcCmdConstant, &none, vcCmdlineFacV, 0, nullptr, nullptr);
    qxWord word = reinterpret_cast<qxWord>(cmd);
    vscmRegisterVariable("cmdv", vcCmdVT, &word, nullptr);
    vcCmdFree(cmd);
    // Two atoms against one field per row make two rows.
    ASSERT_EQ(make("`(\"kept\" \"also\")", "list (cons (`cmd, cmdv), cons (`rows, 0))"), "#");
    vcListEditSelect(region(), 0);
    vcListEditSelect(region(), 1);
    // Every permitted point collects, so a value that is no root is lost.
    struct Restore {
        int always;
        ~Restore() { vscmGcAlwaysV = always; }
    } restore{vscmGcAlwaysV};
    vscmGcAlwaysV = 1;
    vcListEditCopy(region());
    // A 2000-element vector and an explicit collection between Copy and Paste make the collector
    // run while the buffer holds its values.
    Script("v := make-vector (2000, \"filler\");");
    vscmGc(0);
    // Rows 0 and 1 are still selected, so this paste goes before row 0 and moves them to 2 and 3.
    vcListEditPaste(region());
    // The picked rows moved down to 2 and 3: the paste goes before them.
    vcListEditPaste(region());
    EXPECT_EQ(rows(), "`((\"kept\") (\"also\") (\"kept\") (\"also\") (\"kept\") (\"also\"))");
    EXPECT_EQ(picked(), "45");
}

TEST_F(vcListEditTest, ButtonStatesFollowPreferencesAndSelection) {
    makeCommand3();
    // Columns: Insert, Copy, Cut, Paste, Delete enabled.
    struct { const char* prefs; const char* atStart; const char* oneSelected; const char* afterCopy; } cases[] = {
        {"nil", "10000", "11101", "11111"},
        {"list (cons (`no_insert, TRUE))", "00000", "01101", "01111"},
        {"list (cons (`no_copy, TRUE), cons (`no_cut, TRUE))", "10000", "10001", "10011"},
        {"list (cons (`no_paste, TRUE), cons (`no_delete, TRUE))", "10000", "11100", "11100"},
    };
    for (const auto& c : cases) {
        // The preference pairs are appended to the command and two default rows.
        std::string options = std::string("append (list (cons (`cmd, cmd3), cons (`rows, 2)), ") + c.prefs + ")";
        ASSERT_EQ(make("nil", options.c_str())  , "#") << c.prefs;
        vcListEdit* le = record();
        auto states = [&] {
            std::string s;
            for (vcRegion* b : {le->insertButton, le->copyButton, le->cutButton, le->pasteButton,
                                le->deleteButton}) {
                s += vcRegionIsEnabled(b) ? "1" : "0";
            }
            return s;
        };
        // With nothing selected only Insert can be enabled, and only when no_insert is absent.
        EXPECT_EQ(states(), c.atStart) << c.prefs;
        vcListEditSelect(region(), 0);
        EXPECT_EQ(states(), c.oneSelected) << c.prefs;
        // Copy fills the buffer, which enables Paste unless no_paste is set; under no_copy nothing
        // is copied, so Paste stays off.
        vcListEditCopy(region());
        EXPECT_EQ(states(), c.afterCopy) << c.prefs;
        vcListEditUnselect(region(), 0);
        // After unselecting, Copy, Cut and Delete are off again in every case; Insert and Paste
        // are not checked here.
        EXPECT_EQ(states().substr(1, 2) + states().substr(4), "000") << c.prefs;
        // Insert under no_insert adds nothing.
        int before = vcListEditNRows(region());
        vcListEditInsert(region());
        // The record's noInsert reflects the no_insert preference, so Insert adds a row only
        // without it.
        EXPECT_EQ(vcListEditNRows(region()), before + (le->noInsert ? 0 : 1)) << c.prefs;
        Script("vcRegion.Destroy (le);");
    }
}

TEST_F(vcListEditTest, RefusesACmdThatMakesNoFields) {
    Script("function two(d, e) nil;");
    vcCmd* cmd = vcCmd_Create(vcListEditFacV, Global("two"), nullptr, nullptr, 0);
    qxWord word = reinterpret_cast<qxWord>(cmd);
    vscmRegisterVariable("cmd0", vcCmdVT, &word, nullptr);
    vcCmdFree(cmd);
    // A command with no parameters is refused, as is a row count of 2147483647, each with its own
    // second code.
    EXPECT_EQ(make("nil", "list (cons (`cmd, cmd0))"), "E4209,1611");
    EXPECT_EQ(make("nil", "list (cons (`rows, 2147483647))"), "E4209,1612");
}
