// The window script's native functions on a small tree of menus, without
// a display: answers, picking, the pick lists of submenus, clearing, and
// the checks of the typed directories.

#include <gtest/gtest.h>

#include "callback.h"
#include "qxdti.h"
#include "qxicf.h"

#include "vcFac.h"
#include "vcPicklist.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcStatus.h"
#include "vcTestUtil.h"
#include "vcZb.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmPrint.h"
#include "vscmStr.h"
#include "vscmSym.h"

#include "qxDlist.h"
#include "qxStr.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Main holds a plain entry with help and 120 kbytes, a reference to Extras and a plain entry of
// 300; Extras holds three entries of 40, 50 and 7.
const char* const fixtureIcf =
    "MENU \"Main\"\n"
    "ENTRY \"Core tools\"\n"
    "HELP \"The command-line tools\"\n"
    "FILES bin/a #120\n"
    "ENTRY & \"Extras\"\n"
    "ENTRY \"User guide\"\n"
    "FILES doc/ #300\n"
    "MENU \"Extras\"\n"
    "ENTRY \"Stroke fonts\"\n"
    "FILES fonts/s #40\n"
    "ENTRY \"Filled fonts\"\n"
    "FILES fonts/f #50\n"
    "ENTRY \"Symbols\"\n"
    "FILES fonts/y #7\n";

class Callback : public vcUi {
protected:
    vcBrastile shellV;
    fs::path dir;
    std::string icfPath;
    vcFacility* fac = nullptr;
    qxDlistList* files = nullptr;

    // Region support is set up before picklists and status; readicf's messages are captured only
    // to keep them off the output; SelectedEntries is the global pick list the callbacks edit, and
    // qx_reg_cbacks adds the native functions to the environment of the facility that call()
    // searches.
    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vcViewportTestModules();
        vcPicklistInit();
        vcStatusInit();
        char tmpl[] = "/tmp/qxcallbackXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        icfPath = (dir / "v1.zbicf").string();
        std::ofstream(icfPath) << fixtureIcf;
        files = qxDlistCreate();
        qxDlistAddTail(files, icfPath.data());
        testing::internal::CaptureStdout();
        readicf(files);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(MainMenu, nullptr);
        SelectedEntries = qxDlistCreate();
        fac = vcFacCreate("qxinstall", vcRegionVT);
        qx_reg_cbacks(fac);
    }
    void TearDown() override {
        // A picklist region may already have been destroyed by closing its window, as in
        // MakeSubPicklistShowsPicksAndReplacesTheOldList; it is then only freed. This runs before
        // qxicfFree, which releases the menus that hold the pointers.
        for (IcfMenu* m : menus()) {
            if (m->picklist != nullptr) {
                // The script's references go with the interpreter.
                vcRegion* r = static_cast<vcRegion*>(m->picklist);
                if (!vcRegionDestroyed(r)) vcRegionDestroy(r);
                vcRegionFree(r);
                m->picklist = nullptr;
            }
        }
        qxDlistFreeList(SelectedEntries);
        SelectedEntries = nullptr;
        qxicfFree();
        qxDlistFreeList(files);
        vcBrastileV = nullptr;
        vcUi::TearDown();
        fs::remove_all(dir);
    }

    std::vector<IcfMenu*> menus() {
        std::vector<IcfMenu*> out;
        if (MenuList == nullptr) return out;
        for (qxDlistCell* c = MenuList->head.next; c != &MenuList->tail; c = c->next) {
            out.push_back(static_cast<IcfMenu*>(c->element));
        }
        return out;
    }

    // First entry with exactly this name, searched menu by menu in MenuList order; null if none
    // matches.
    IcfEntry* entry(const char* name) {
        for (IcfMenu* m : menus()) {
            for (qxDlistCell* c = m->entries->head.next; c != &m->entries->tail; c = c->next) {
                IcfEntry* e = static_cast<IcfEntry*>(c->element);
                if (strcmp(e->name, name) == 0) return e;
            }
        }
        return nullptr;
    }

    // Calls the registered function name with the arguments (typespec
    // cells or other script values) and prints the result.
    std::string call(const char* name, std::vector<vscmSexp> args = {}) {
        // The environment binding holds the function in a.sexp; only registered native functions
        // yield a row.
        vscmSexp pair = vscmEnvlookup(vscmStringToSymbol(name), vcFacEnv(fac));
        if (pair == nullptr) return "no such function";
        const vscmCallbackRec* row = vscmGetCallback(pair->a.sexp);
        if (row == nullptr) return "no such function";
        vscmSexp list = nullptr;
        // The guard keeps the list under construction alive across the allocations of vscmCons.
        vscmGcGuard keep(&list);
        // Consing from the last argument backwards leaves the list in argument order.
        for (auto it = args.rbegin(); it != args.rend(); ++it) list = vscmCons(*it, list);
        std::string shown;
        // Any exception is caught and its chain shown as the result, so a failing callback yields
        // text to compare instead of ending the test.
        qxExTry(qxExAll, [&] { shown = vscmSexpToString(vscmRunCallback(row, list)); },
                [&] { shown = vcTest_Chain(); });
        return shown;
    }

    vscmSexp e(const char* name) {
        // The entry pointer travels as the word of an entryVT cell, the form the callbacks take
        // entries in; m() does the same for menus with menuVT.
        qxWord w = reinterpret_cast<qxWord>(entry(name));
        return vscmTypespecCons(entryVT, &w);
    }
    vscmSexp m(IcfMenu* menu) {
        qxWord w = reinterpret_cast<qxWord>(menu);
        return vscmTypespecCons(menuVT, &w);
    }

    std::vector<std::string> selected() {
        std::vector<std::string> out;
        for (qxDlistCell* c = SelectedEntries->head.next; c != &SelectedEntries->tail; c = c->next) {
            out.push_back(static_cast<IcfEntry*>(c->element)->name);
        }
        return out;
    }
};

TEST_F(Callback, EntryQueries) {
    static const struct {
        const char* fn;
        const char* entry;
        const char* want;
    } cases[] = {
        {"HasSubMenu", "Extras", "TRUE"},
        {"HasSubMenu", "Core tools", "FALSE"},
        {"GetMenuTitle", "Extras", "\"Extras\""},
        {"GetMenuTitle", "Core tools", "\"\""},
        {"GetEntryName", "User guide", "\"User guide\""},
        {"GetEntrySpace", "User guide", "#<qxIntVT 300>"},
        {"GetEntryHelp", "Core tools", "\"The command-line tools\""},
        {"GetEntryHelp", "User guide", "nil"},
        {"GetParentMenu", "Stroke fonts", "Extras"},
        {"GetSubMenu", "Core tools", "nil"},
        {"GetEntryList", "Core tools", "nil"},
    };
    for (const auto& c : cases) {
        std::string got = call(c.fn, {e(c.entry)});
        if (std::string(c.want) == "Extras") {
            EXPECT_NE(got.find("Extras"), std::string::npos) << c.fn << " " << c.entry << ": " << got;
        } else {
            EXPECT_EQ(got, c.want) << c.fn << " " << c.entry;
        }
    }
}

TEST_F(Callback, OptionsAndMedium) {
    EXPECT_EQ(call("SetRootpath", {vscmStrcons("/opt/x")}), "nil");
    EXPECT_EQ(call("GetRootpath"), "\"/opt/x\"");
    EXPECT_EQ(call("SetDrive", {vscmStrcons("/dev/nst0")}), "nil");
    EXPECT_EQ(call("GetDrive"), "\"/dev/nst0\"");
    // IsCdrom answers "cdrom" after SetCdrom and "tape" after UnsetCdrom.
    call("SetCdrom");
    EXPECT_EQ(call("IsCdrom"), "\"cdrom\"");
    call("UnsetCdrom");
    EXPECT_EQ(call("IsCdrom"), "\"tape\"");
}

TEST_F(Callback, AddSelDoesNotCheckRepeatsDelSelRemovesOne) {
    call("AddSel", {e("Core tools")});
    call("AddSel", {e("Core tools")});
    call("AddSel", {e("User guide")});
    EXPECT_EQ(selected(), (std::vector<std::string>{"Core tools", "Core tools", "User guide"}));
    // DelSel removes a single copy and clears the entry's selected flag, though a second copy
    // stays in the list.
    call("DelSel", {e("Core tools")});
    EXPECT_EQ(selected(), (std::vector<std::string>{"Core tools", "User guide"}));
    EXPECT_EQ(entry("Core tools")->selected, 0);
    call("DelSel", {e("Stroke fonts")});   // not there: nothing removed
    EXPECT_EQ(selected().size(), 2u);
}

TEST_F(Callback, CheckCdRomPathAndRootPath) {
    std::string cd = (dir / "cd").string();
    fs::create_directory(cd);
    call("SetCdromPath", {vscmStrcons(cd.c_str())});
    // The path is accepted only when it holds a regular file named like TAPE7.TAR, with an
    // optional ";1" suffix; a directory of such a name does not count, nor does a path of more
    // than 300 characters.
    EXPECT_EQ(call("CheckCdRomPath"), "\"SNAFU\"");
    std::ofstream(cd + "/TAPE7.TAR") << "x";
    EXPECT_EQ(call("CheckCdRomPath"), "\"A-OK\"");
    fs::remove(cd + "/TAPE7.TAR");
    fs::create_directory(cd + "/tape3.tar");   // a directory is no archive
    EXPECT_EQ(call("CheckCdRomPath"), "\"SNAFU\"");
    std::ofstream(cd + "/TAPE99.TAR;1") << "x";
    EXPECT_EQ(call("CheckCdRomPath"), "\"A-OK\"");
    std::string longPath(300, 'a');
    call("SetCdromPath", {vscmStrcons(("/" + longPath).c_str())});
    EXPECT_EQ(call("CheckCdRomPath"), "\"SNAFU\"");

    std::string root = (dir / "new").string();
    call("SetRootpath", {vscmStrcons(root.c_str())});
    // CheckRootPath creates a missing directory and answers "A-OK"; the same call again finds it
    // and answers "already exists".
    EXPECT_EQ(call("CheckRootPath"), "\"A-OK\"");
    EXPECT_TRUE(fs::is_directory(root));
    EXPECT_EQ(call("CheckRootPath"), "\"already exists\"");
    call("SetRootpath", {vscmStrcons(icfPath.c_str())});
    EXPECT_EQ(call("CheckRootPath"), "\"is not dir\"");
    call("SetRootpath", {vscmStrcons((icfPath + "/below").c_str())});
    // A path below a regular file cannot be created.
    EXPECT_EQ(call("CheckRootPath"), "\"can't create\"");
}

TEST_F(Callback, MakeSubPicklistShowsPicksAndReplacesTheOldList) {
    // Symbols is picked before the list is built, so its row, index 2, comes up set; picklistIndex
    // follows the order of the entries in the menu.
    entry("Symbols")->selected = 1;
    std::string got = call("MakeSubPicklist", {e("Extras")});
    IcfMenu* extras = entry("Extras")->submenu;
    ASSERT_NE(extras->picklist, nullptr);
    vcRegion* list = static_cast<vcRegion*>(extras->picklist);
    int rows = 0, cols = 0;
    vcPicklistDimensions(list, &rows, &cols);
    EXPECT_EQ(rows * cols, 3);
    EXPECT_EQ(vcPicklistIsSet(list, 2), 1);
    EXPECT_EQ(vcPicklistIsSet(list, 0), 0);
    EXPECT_EQ(entry("Symbols")->picklistIndex, 2);
    EXPECT_EQ(entry("Filled fonts")->picklistIndex, 1);
    const char* label = nullptr;
    qxTypespec* ts = nullptr;
    qxWord value = 0;
    // Row 1, column 0: each row carries the entry's name as label and the entry pointer as an
    // entryVT value.
    vcPicklistGet(list, 1, 0, &label, &ts, &value);
    EXPECT_STREQ(label, "Filled fonts");
    EXPECT_EQ(ts, entryVT);
    EXPECT_EQ(reinterpret_cast<IcfEntry*>(value), entry("Filled fonts"));
    // The main menu: a reference is labelled with "...".
    static IcfEntry top;
    top.submenu = MainMenu;
    qxWord w = reinterpret_cast<qxWord>(&top);
    call("MakeSubPicklist", {vscmTypespecCons(entryVT, &w)});
    vcPicklistGet(static_cast<vcRegion*>(MainMenu->picklist), 1, 0, &label, &ts, &value);
    EXPECT_STREQ(label, "Extras...");
    // The window showing it closed; made again, the new list replaces it.
    vcRegionDestroy(list);
    call("MakeSubPicklist", {e("Extras")});
    ASSERT_NE(extras->picklist, nullptr);
    EXPECT_NE(extras->picklist, list);
    EXPECT_FALSE(vcRegionDestroyed(static_cast<vcRegion*>(extras->picklist)));
    EXPECT_NE(call("GetEntryList", {e("Symbols")}), "nil");
}

TEST_F(Callback, ClearMenuWithoutLiveListTellsTheScript) {
    // Both script functions record their argument in the global trace, which the checks below
    // read.
    Script("function remove_from_list(x) note (list (`remove, x));"
           "function update_nec_space(n) note (list (`space, n));");
    call("AddSel", {e("Stroke fonts")});
    call("AddSel", {e("Core tools")});
    call("ClearMenu", {m(MainMenu)});
    // Newest first: the main menu's entry, then the submenu's.
    EXPECT_STREQ(vscmSexpToString(Global("trace")),
                 "`((space #<qxIntVT -40>) (remove #<entry_VT Stroke fonts>)"
                 " (space #<qxIntVT -120>) (remove #<entry_VT Core tools>))");
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(entry("Stroke fonts")->selected, 0);
}

// With a live picklist the pick is cleared in the list, and remove_from_list is not called, so
// "removed" never reaches the trace.
TEST_F(Callback, ClearMenuWithLiveListUnpicksThroughTheList) {
    call("MakeSubPicklist", {e("Extras")});
    vcRegion* list = static_cast<vcRegion*>(entry("Extras")->submenu->picklist);
    vcPicklistSetPick(list, 1);
    entry("Filled fonts")->selected = 1;
    Script("function remove_from_list(x) note (`removed);");
    call("ClearMenu", {m(entry("Extras")->submenu)});
    EXPECT_EQ(vcPicklistIsSet(list, 1), 0);
    EXPECT_EQ(std::string(vscmSexpToString(Global("trace"))).find("removed"), std::string::npos);
}

TEST_F(Callback, GetAvailSpaceIsKbytesAndCreatesTheDirectory) {
    std::string d = (dir / "space").string();
    std::string got = call("GetAvailSpace", {vscmStrcons(d.c_str())});
    EXPECT_TRUE(fs::is_directory(d));
    // stat -f prints the available blocks and the block size; their product over 1024 is the
    // expected kbytes, capped at the largest 32-bit value as the callback's result is.
    FILE* p = popen(("stat -f -c '%a %S' " + d).c_str(), "r");
    ASSERT_NE(p, nullptr);
    unsigned long long avail = 0, size = 0;
    ASSERT_EQ(fscanf(p, "%llu %llu", &avail, &size), 2);
    pclose(p);
    long long want = std::min<long long>(avail * size / 1024, 2147483647LL);
    // Other writers change the free space between the two readings.
    ASSERT_EQ(got.rfind("#<qxIntVT ", 0), 0u) << got;
    // The prefix "#<qxIntVT " is 10 characters; stoll stops at the closing ">". The tolerance is
    // 65536 kbytes plus 1 percent.
    EXPECT_NEAR(std::stoll(got.substr(10)), want, 65536 + want / 100);
    testing::internal::CaptureStdout();
    // A path below a regular file cannot be reached: the answer is 0 with a warning on standard
    // output.
    got = call("GetAvailSpace", {vscmStrcons((icfPath + "/x").c_str())});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, "#<qxIntVT 0>");
    EXPECT_EQ(out, "Warning: Could not access file system " + icfPath + "/x\n");
}

}   // namespace

namespace {

TEST_F(Callback, MessagesGoToTheTranscriptOrElseToStandardOutput) {
    Script("function print_to_shell(t) note (t);");
    // With this hook every message goes to the script's print_to_shell instead of standard output.
    qxdtiShowV = qxinstallPrintToShell;
    testing::internal::CaptureStdout();
    call("PrintMessage", {vscmStrcons("Extracting a\n")});
    // The literal holds five characters, the zero byte among them; the two parts reach the script
    // as two calls, "x" and "y\r\n".
    qxinstallPrintToShell("x\0y\r\n", 5);   // a zero byte splits the chunk
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_STREQ(vscmSexpToString(Global("trace")), "`(\"y\\r\\n\" \"x\" \"Extracting a\\n\")");
    // A failing script is reported; the text is not lost.
    Script("function print_to_shell(t) nosuchfunction (t);");
    testing::internal::CaptureStdout();
    call("PrintMessage", {vscmStrcons("kept\n")});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "kept\n");
    // The hook is global; once it is cleared, messages go straight to standard output.
    qxdtiShowV = nullptr;
    testing::internal::CaptureStdout();
    call("PrintMessage", {vscmStrcons("terminal\n")});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "terminal\n");
}

}   // namespace
