// Menus without a display, after the framework's start-up: building from
// lists (well formed and malformed), appending and replacing entries,
// the references menus hold, labels that are procedures across
// collections, and whether entries can be chosen (cyclic submenus too).

#include "qxTestProbe.h"
#include "vcCmd.h"
#include "vcMenu.h"
#include "vcTestUtil.h"
#include "vcZb.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmSym.h"

#include "qxType.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

vcMenu* menuOf(const char* variable) {
    qxWord word = 0;
    vscmSexp v = Global(variable);
    if (!vscmIsTsType(v, vcMenuVT) || vscmGetTypespec(v, &word) == nullptr) return nullptr;
    return reinterpret_cast<vcMenu*>(word);
}

// "RxC" and each entry by rows: s (command line), c (command), m
// (submenu), e (empty), then ":" and a text label or "*" for a script
// value; rows are separated by "|".
std::string describe(vcMenu* m) {
    if (m == nullptr) return "no menu";
    int rows, columns;
    vcMenuDimensions(m, &rows, &columns);
    std::string s = std::to_string(rows) + "x" + std::to_string(columns);
    for (int r = 0; r < rows; r++) {
        if (r > 0) s += " |";
        for (int c = 0; c < columns; c++) {
            vcMenuEntry* e = vcMenuGetEntry(m, r, c);
            s += " ";
            s += "csme"[vcMenuEntryKind(e)];
            if (e->flags & vcMenuLabelIsSexp) {
                s += ":*";
            } else if (e->label != 0) {
                s += ":" + std::string(reinterpret_cast<const char*>(e->label));
            }
        }
    }
    return s;
}

int failuresV;

void expectEq(const std::string& what, const std::string& got, const std::string& want) {
    if (got == want) return;
    failuresV++;
    fprintf(stderr, "%s\n  got:  %s\n  want: %s\n", what.c_str(), got.c_str(), want.c_str());
}

// The script text run, then m described (or the failure's numbers).
std::string built(const std::string& text) {
    std::string shown = Script(text.c_str());
    if (shown.rfind("E", 0) == 0) return shown;
    return describe(menuOf("m"));
}

// The texts of the pending failure's chain, joined by "; ".
template <class Fn>
std::string chainText(Fn&& fn) {
    std::string text;
    qxExTry(qxExAll, [&] { fn(); }, [&] {
        for (qxErr* e = qxExErrV; e != nullptr; e = e->next) text += std::string(qxErrText(e)) + "; ";
        qxExDispose();
    });
    return text;
}

// Calls the label procedure of entry (r, c) of m: its result printed.
std::string callLabel(vcMenu* m, int r, int c) {
    vcMenuEntry* e = vcMenuGetEntry(m, r, c);
    if (e == nullptr || !(e->flags & vcMenuLabelIsSexp)) return "no procedure";
    vscmSexp proc = reinterpret_cast<vscmSexp>(e->label);
    if (!vscmFuncall(proc, nullptr, vscmVT, 0, nullptr, nullptr)) return "no result";
    return vscmSexpToString(reinterpret_cast<vscmSexp>(qxTypeReturnDataV));
}

}   // namespace

QX_PROBE(menuModel) {
    vcBrastile* shell = vcTestInitShell({"-nostate"});
    Script("cmdOpen := vcCmd.Create(\"vcMenuPop\", func(d, e) nil;, \"Open\", nil, nil);");

    static const struct {
        const char* text;
        const char* want;
    } cases[] = {
        {"m := vcMenu.Create(\"e\", nil);", "0x1"},
        {"m := vcMenu.create(\"e\", list(nil, nil));", "0x1"},
        {"m := vcMenu.Create(\"f\", list(list(\"Open\", \"open\"), list(\"Save\", cmdOpen)));",
         "2x1 s:Open | c:Save"},
        // Pairs take a row each, rows as many columns as their longest row.
        {"m := vcMenu.Create(\"g\", list(list(\"A\", \"a\"),"
         " list(list(\"B\", \"b\"), list(\"C\", \"c\"), list(\"D\", \"d\")), nil,"
         " list(list(\"E\", \"e\"))));",
         "3x3 s:A e e | s:B s:C s:D | s:E e e"},
        // Null items of a row are skipped; (nil nil) is a pair with a null label.
        {"m := vcMenu.Create(\"h\", list(list(list(\"B\", \"b\"), nil, list(\"C\", \"c\")),"
         " list(nil, nil), list(\"D\", \"d\")));",
         "3x2 s:B s:C | e:* e | s:D e"},
        // A label without an action is an empty entry with a label.
        {"m := vcMenu.Create(\"i\", list(list(\"X\"), list(\"Y\", nil)));", "2x1 e:X | e:Y"},
        {"m := vcMenu.Create(\"j\", list(list(func() 1;, \"one\")));", "1x1 s:*"},
        {"s := vcMenu.Create(\"s\", list(list(\"a\", \"a\")));"
         " m := vcMenu.Create(\"k\", list(list(\"Sub\", s)));",
         "1x1 m:Sub"},
        // Malformed lists: a bad action, an element that is no list.
        {"m := nil; m := vcMenu.Create(\"bad\", list(list(\"A\", \"a\"), list(\"X\", 5)));",
         "E4209,1301"},
        {"m := vcMenu.Create(\"bad\", list(list(\"A\", \"a\"), list(list(\"X\", 1.5))));", "E4209,1301"},
        {"m := vcMenu.Create(\"bad\", list(\"X\"));", "E"},
        {"m := vcMenu.Create(\"bad\", 7);", "E"},
        {"m := vcMenu.Create(\"bad\", cons(list(\"A\", \"a\"), 7));", "E"},
        // Circular lists end, after as many elements as the interpreter's
        // length counts for them.
        {"c := list(list(\"A\", \"a\"), list(\"B\", \"b\")); set_cdr(cdr(c), c);"
         " m := vcMenu.Create(\"circle\", c);",
         "4x1 s:A | s:B | s:A | s:B"},
        {"r := list(list(\"A\", \"a\"), list(\"B\", \"b\")); set_cdr(cdr(r), r);"
         " m := vcMenu.Create(\"ring\", list(r));",
         "1x4 s:A s:B s:A s:B"},
        // Appending: a row to one column, a column to more.
        {"m := vcMenu.Create(\"l\", list(list(\"A\", \"a\")));"
         " vcMenu.AppendEntry(m, \"B\", \"b\");",
         "2x1 s:A | s:B"},
        {"m := vcMenu.Create(\"n\", list(list(list(\"A\", \"a\"), list(\"B\", \"b\")),"
         " list(list(\"C\", \"c\"))));"
         " vcMenu.AppendEntry(m, \"D\", \"d\");",
         "2x3 s:A s:B e | s:C e s:D"},
        {"m := vcMenu.Create(\"o\", nil); vcMenu.AppendEntry(m, \"A\", nil);", "1x1 e:A"},
        {"m := vcMenu.Create(\"p\", nil); vcMenu.AppendEntry(m, \"A\", 3);", "E1301"},
        // Replacing entry n of rows x columns, row-major from 0.
        {"m := vcMenu.Create(\"q\", list(list(list(\"A\", \"a\"), list(\"B\", \"b\"), list(\"C\","
         " \"c\")), list(list(\"D\", \"d\"), list(\"E\", \"e\"), list(\"F\", \"f\"))));"
         " vcMenu.ReplaceEntry(m, 5, \"Z\", cmdOpen); vcMenu.ReplaceEntry(m, 1, \"Y\", nil);",
         "2x3 s:A e:Y s:C | s:D s:E c:Z"},
        {"vcMenu.ReplaceEntry(m, 6, \"Z\", \"z\");", "E4209,1303"},
        {"vcMenu.ReplaceEntry(m, 4, \"Z\", 2);", "E4209,1301"},
    };
    for (const auto& c : cases) {
        std::string got = built(c.text);
        std::string want = c.want;
        if (want == "E") got = got.substr(0, 1);
        expectEq(c.text, got, want);
    }

    // The failing texts name the menu and the number.
    expectEq("1301 text",
             chainText([] { vscmParseLine("vcMenu.Create(\"Bad Menu\", list(list(\"X\", 5)));",
                                          nullptr); }).find("Bad Menu") != std::string::npos
                 ? "named"
                 : "not named",
             "named");
    Script("m := vcMenu.Create(\"r\", list(list(list(\"A\", \"a\"), list(\"B\", \"b\"),"
           " list(\"C\", \"c\")), list(list(\"D\", \"d\"), list(\"E\", \"e\"), list(\"F\", \"f\"))));");
    expectEq("entry number text",
             chainText([] { vscmParseLine("vcMenu.ReplaceEntry(m, 6, \"Z\", \"z\");", nullptr); })
                     .find("Invalid entry number: 6; ") != std::string::npos
                 ? "found"
                 : "missing",
             "found");

    // References: a menu used as a submenu twice is held by both entries.
    Script("s := vcMenu.Create(\"s\", list(list(\"a\", \"a\")));"
           "m := vcMenu.Create(\"t\", list(list(\"One\", s), list(\"Two\", s)));");
    vcMenu* sub = menuOf("s");
    expectEq("submenu references", std::to_string(sub->refcount), "3");
    Script("vcMenu.ReplaceEntry(m, 0, \"One\", \"one\");");
    expectEq("reference dropped by replacing", std::to_string(sub->refcount), "2");
    expectEq("printed as its name", Script("s;").find("s") != std::string::npos ? "yes" : "no",
             "yes");

    // Procedure labels survive collections, also after the grid has moved.
    vscmGcAlwaysV = 1;
    Script("m := vcMenu.Create(\"u\", list(list(func() \"first\";, \"a\")));"
           "i := 0; while (i < 40) { vcMenu.AppendEntry(m, func() sprintf(\"label %d\", 7);, \"x\");"
           " i = i + 1; }");
    vscmGc(0);
    Script("junk := nil; i := 0; while (i < 200) { junk = cons(list(i, \"garbage\"), junk); i = i + 1; }");
    vscmGc(0);
    vcMenu* m = menuOf("m");
    expectEq("grown", describe(m).substr(0, 5), "41x1 ");
    expectEq("first label", callLabel(m, 0, 0), "\"first\"");
    expectEq("last label", callLabel(m, 40, 0), "\"label 7\"");
    vscmGcAlwaysV = 0;

    // Entries that can be chosen: commands by their state, command lines
    // always, submenus through their entries, cycles ending the walk.
    Script("dis := vcCmd.Create(\"vcMenuPop\", func(d, e) nil;, \"Dis\", nil, nil);"
           "vcCmd.Enable(dis, FALSE);"
           "off := vcMenu.Create(\"off\", list(list(\"D\", dis), list(\"N\", nil)));"
           "a := vcMenu.Create(\"a\", list(list(\"D\", dis)));"
           "b := vcMenu.Create(\"b\", list(list(\"ToA\", a)));"
           "vcMenu.AppendEntry(a, \"ToB\", b);"
           "m := vcMenu.Create(\"v\", list(list(\"Off\", off), list(\"Dis\", dis),"
           " list(\"Line\", \"ls\"), list(\"Cycle\", a), list(\"Empty\", nil)));");
    m = menuOf("m");
    std::string enabled;
    for (int r = 0; r < 5; r++) enabled += std::to_string(vcMenuEntryEnabled(vcMenuGetEntry(m, r, 0)));
    expectEq("enabled", enabled, "00100");
    Script("vcMenu.AppendEntry(a, \"Line\", \"ls\");");
    enabled.clear();
    for (int r = 0; r < 5; r++) enabled += std::to_string(vcMenuEntryEnabled(vcMenuGetEntry(m, r, 0)));
    expectEq("enabled through the cycle", enabled, "00110");

    Script("m := nil; s := nil; a := nil; b := nil; off := nil;");
    vscmGc(0);
    vcZbTerminate(shell);
    return failuresV;
}

TEST(vcMenu, ModelFromScripts) {
    qxTestProbeResult r = qxRunProbe("menuModel");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}
