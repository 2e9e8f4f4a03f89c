// Commands, command tables, binding tables and gesture tables: creation
// checks, names and keys, parameters and their defaults, flag lists,
// references held by the tables, and the keyboard count of bindings.

#include "vcBind.h"
#include "vcCmd.h"
#include "vcCmdtable.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcGesture.h"
#include "vcTestUtil.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmStr.h"

#include <gtest/gtest.h>

#include <string>

// Tests command creation and the tables that hold commands, against a facility "tools" whose data
// typespec is qxIntVT. Each test makes commands from the script functions defined in SetUp or from
// native callback records. It then checks, through the accessors, what creation, keys, parameters,
// bindings, abbreviations and gesture tables leave behind. Reference counts are read straight from
// refCount, so the order of creating, binding and freeing within a test fixes the expected
// numbers. Failures come back from FailureOf as error code strings, or "" when nothing failed.
static void nothing(qxWord*) {}

// Native command procedures: (data, event, one user parameter).
static const vscmCallbackRec good = {nothing, "good", qxVoidVT, 3, {qxIntVT, vcEventVT, qxStringVT}};
// The data argument comes first and the event second: wrongData takes a string where the
// facility's data is qxIntVT, and wrongEvent takes an integer where the event goes, so creation is
// expected to fail with E1204 and E1205.
static const vscmCallbackRec wrongData = {nothing, "wrongData", qxVoidVT, 2, {qxStringVT, vcEventVT}};
static const vscmCallbackRec wrongEvent = {nothing, "wrongEvent", qxVoidVT, 2, {qxIntVT, qxIntVT}};

// The fixture's facility data is qxIntVT, matching the first argument of the good record, so only
// the user parameter count decides whether that record fits.
class vcCmdTest : public vcUi {
protected:
    void SetUp() override {
        vcUi::SetUp();
        fac = vcFacCreate("tools", qxIntVT);
        // two takes only data and event, so it fits zero user parameters, and three fits one; any
        // accepts every count, which lets the last two cases reach the range check (E1210) rather
        // than a count mismatch.
        Script("function two(d, e) nil; function three(d, e, x) nil; function any(args...) nil;");
    }
    vcFacility* fac = nullptr;
};

TEST_F(vcCmdTest, CreationChecksTheProcedure) {
    vscmSexp goodCell = vscmRegisterCallback(nullptr, &good);
    // Each case pairs a procedure with a user parameter count; error is "" when creation should
    // succeed, E1203 when the procedure's arity is not count + 2 (three with 0, two with 3, good
    // with 2).
    struct Case {
        vscmSexp function;
        int n;
        const char* error;
    } cases[] = {
        {Global("three"), 1, ""},
        {Global("three"), 0, "E1203"},
        {Global("two"), 3, "E1203"},
        {Global("any"), 5, ""},
        {goodCell, 1, ""},
        {goodCell, 2, "E1203"},
        {vscmRegisterCallback(nullptr, &wrongData), 0, "E1204"},
        {vscmRegisterCallback(nullptr, &wrongEvent), 0, "E1205"},
        {Global("any"), -1, "E1210"},
        {Global("any"), VC_CMD_PARAMS_MAX + 1, "E1210"},
    };
    for (const Case& c : cases) {
        vcCmd* cmd = nullptr;
        EXPECT_EQ(FailureOf([&] { cmd = vcCmd_Create(fac, c.function, nullptr, nullptr, c.n); }),
                  c.error)
            << c.n;
        // cmd stays nullptr when creation failed, and the loop passes it to vcCmdFree either way.
        vcCmdFree(cmd);
    }
}

TEST_F(vcCmdTest, NamedCommandsAreRecordableAndInTheirTable) {
    vcCmd* named = vcCmd_Create(fac, Global("three"), "Edit", "Edit it", 1);
    EXPECT_EQ(vcCmdtableGet(vcFacCommands(fac), "Edit"), named);
    // Two references: the one returned to the creator and the one held by the facility's command
    // table.
    EXPECT_EQ(named->refCount, 2u);
    EXPECT_TRUE(vcCmdMacroFlag(named));
    EXPECT_STREQ(vcCmdTitle(named), "Edit it");
    EXPECT_EQ(vcCmdFac(named), fac);
    // A script function's parameter that was never described reads back as vscmVT; index 1 lies
    // past the single parameter, hence E1214.
    EXPECT_EQ(vcCmdTypespec(named, 0), vscmVT);
    EXPECT_EQ(FailureOf([&] { vcCmdTypespec(named, 1); }), "E1214");

    // Created with no name: it has a placeholder name, is not recordable, and refuses both macro
    // (E1207) and apply (E1208) enabling, while the named command takes apply.
    vcCmd* bare = vcCmd_Create(fac, Global("two"), nullptr, nullptr, 0);
    EXPECT_STREQ(vcCmdName(bare), "<unnamed command>");
    EXPECT_FALSE(vcCmdMacroFlag(bare));
    EXPECT_EQ(FailureOf([&] { vcCmdEnableMacro(bare, 1); }), "E1207");
    EXPECT_EQ(FailureOf([&] { vcCmdEnableApply(bare, 1); }), "E1208");
    vcCmdEnableApply(named, 1);
    EXPECT_TRUE(vcCmdApplyEnabled(named));

    // With no name given, the native command shows the record's name "good" and takes its
    // parameter typespec from the record's third argument, qxStringVT; it still refuses macro
    // enabling.
    vcCmd* native = vcCmd_Create(fac, vscmRegisterCallback(nullptr, &good), nullptr, nullptr, 1);
    EXPECT_STREQ(vcCmdName(native), "good");
    EXPECT_EQ(vcCmdTypespec(native, 0), qxStringVT);
    EXPECT_EQ(FailureOf([&] { vcCmdEnableMacro(native, 1); }), "E1207");

    // A second command of the same name replaces the first in the table.
    vcCmd* again = vcCmd_Create(fac, Global("two"), "Edit", nullptr, 0);
    // The table's reference moves to again, so named drops from 2 to 1, leaving only the
    // creator's.
    EXPECT_EQ(named->refCount, 1u);
    EXPECT_EQ(Script("tools.commands;"), "#<vcCmdtableVT commands>");
    for (vcCmd* c : {named, bare, native, again}) vcCmdFree(c);
}

TEST_F(vcCmdTest, KeysAndFlags) {
    vcCmd* cmd = vcCmd_Create(fac, Global("two"), "k", nullptr, 0);
    EXPECT_EQ(vcCmdKey(cmd), -1);
    // 0x200 + 0x80 + 295 = 935 fits the key field; 1024 does not and leaves 935 in place, while -1
    // clears the key.
    vcCmdSetKey(cmd, 0x200 + 0x80 + 295);
    EXPECT_EQ(vcCmdKey(cmd), 0x200 + 0x80 + 295);
    vcCmdSetKey(cmd, 1024);   // too wide for the key field: no key stored
    EXPECT_EQ(vcCmdKey(cmd), 0x200 + 0x80 + 295);
    vcCmdSetKey(cmd, -1);
    EXPECT_EQ(vcCmdKey(cmd), -1);
    EXPECT_TRUE(vcCmdEnabled(cmd));
    EXPECT_TRUE(vcCmdMacroFlag(cmd));
    // Disabling and shell echo leave the macro flag as it was.
    vcCmdEnable(cmd, 0);
    vcCmdEchoShell(cmd, 1);
    EXPECT_FALSE(vcCmdEnabled(cmd));
    EXPECT_TRUE(vcCmdMacroFlag(cmd));
    vcCmdSetHelp(cmd, "helps");
    vcCmdSetHelp(cmd, "helps more");
    vcCmdSetDisabledMsg(cmd, "not now");
    EXPECT_STREQ(vcCmdHelp(cmd), "helps more");
    vcCmdFree(cmd);
}

// A string default is copied in, replaced by a sticky update and freed
// with the command (LeakSanitizer sees any copy left behind).
TEST_F(vcCmdTest, ParametersKeepCopiesOfTheirDefaults) {
    // vcCmd_Params is offset by two: user parameter i is element i + 2, so parameter 0 is read at
    // [2] and parameter 2 at [4].
    vcCmd* cmd = vcCmd_Create(fac, Global("any"), "p", nullptr, 3);
    std::string text = "first";
    qxWord word = reinterpret_cast<qxWord>(text.c_str());
    vcCmd_SetParam(cmd, 0, "Name", qxStringVT, vcCmdSticky, &word, nullptr, 1, "the name", nullptr);
    // Changing the source string after SetParam leaves "first" in the parameter, which shows the
    // default was copied.
    text = "changed";
    EXPECT_STREQ(reinterpret_cast<const char*>(vcCmd_Params(cmd)[2].value.word), "first");
    qxWord update = reinterpret_cast<qxWord>("second");
    vcCmdUpdateStickyParameter(cmd, 0, &update);
    EXPECT_STREQ(reinterpret_cast<const char*>(vcCmd_Params(cmd)[2].value.word), "second");
    EXPECT_STREQ(vcCmdPrompt(cmd, 0), "Name");
    EXPECT_STREQ(vcCmdParamHelp(cmd, 0), "the name");
    EXPECT_TRUE(vcCmdSecondary(cmd, 0));
    EXPECT_FALSE(vcCmd_NeedsValue(cmd, 0));

    // No default: a value is needed.  A constant is not updated.
    vcCmd_SetParam(cmd, 1, "Count", qxIntVT, vcCmdConstant, nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_TRUE(vcCmd_NeedsValue(cmd, 1));
    qxWord seven = 7;
    vcCmdUpdateStickyParameter(cmd, 1, &seven);
    EXPECT_EQ(vcCmd_Params(cmd)[3].value.word, 0);

    // A script default is kept across collections.
    qxWord cell = reinterpret_cast<qxWord>(vscmStrcons("kept"));
    // A null typespec is stored as vscmVT, and the cell given as default is still readable after
    // vscmGc(0).
    vcCmd_SetParam(cmd, 2, "Any", nullptr, vcCmdSticky, &cell, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(vcCmdTypespec(cmd, 2), vscmVT);
    vscmGc(0);
    EXPECT_STREQ(vscmSexpToString(vcCmd_Params(cmd)[4].value.sexp), "\"kept\"");
    vcCmdFree(cmd);
}

TEST_F(vcCmdTest, FlagListsAreSearchedByTypespec) {
    // The list holds two strings: FlagCheck finds the first of the asked typespec ("wide") and
    // returns 0 when none is an integer; FlagMatch tells whether the given value is in the list.
    vscmSexp flags = vscmCons(vscmStrcons("wide"), vscmCons(vscmStrcons("tall"), nullptr));
    qxWord value = 0;
    EXPECT_EQ(vcCmdFlagCheck(&flags, qxStringVT, &value), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(value), "wide");
    EXPECT_EQ(vcCmdFlagCheck(&flags, qxIntVT, &value), 0);
    qxWord tall = reinterpret_cast<qxWord>("tall");
    qxWord flat = reinterpret_cast<qxWord>("flat");
    EXPECT_EQ(vcCmdFlagMatch(&flags, qxStringVT, &tall), 1);
    EXPECT_EQ(vcCmdFlagMatch(&flags, qxStringVT, &flat), 0);
}

TEST_F(vcCmdTest, EditorsAreFoundByTypespecThenTypeBaseThenCmdline) {
    // Before any registration, and before a "vcCmdline" facility exists, a float finds no editor.
    EXPECT_EQ(vcCmdTsToFac(qxFloatVT), nullptr);
    vcFacility* line = vcFacCreate("vcCmdline", qxStringVT);
    vcFacility* files = vcFacCreate("vcFilePop", vscmVT);
    // The type base qxFileTB covers both qxFileReadVT and qxFileWriteVT, while the exact
    // registration is only for qxIntVT; qxFloatVT, matching neither, falls back to the facility
    // named "vcCmdline".
    vcCmdRegisterFacilityTb(&qxFileTB, files);
    vcCmdRegisterFacility(qxIntVT, fac);
    EXPECT_EQ(vcCmdTsToFac(qxFileReadVT), files);
    EXPECT_EQ(vcCmdTsToFac(qxIntVT), fac);
    EXPECT_EQ(vcCmdTsToFac(qxFloatVT), line);
    vcCmd* cmd = vcCmd_Create(fac, Global("three"), "e", nullptr, 1);
    // A parameter with no strategy still finds its editor facility through the type base.
    vcCmd_SetParam(cmd, 0, "File", qxFileWriteVT, vcCmdNoStrategy, nullptr, nullptr, 0, nullptr, nullptr);
    EXPECT_EQ(vcCmdParamFac(cmd, 0), files);
    vcCmdFree(cmd);
    // Registering nullptr removes both registrations, so later tests start without them.
    vcCmdRegisterFacilityTb(&qxFileTB, nullptr);
    vcCmdRegisterFacility(qxIntVT, nullptr);
}

TEST_F(vcCmdTest, BindingsCountKeysNotMouseCodes) {
    // Step codes are bound one at a time and the keyboard count checked after each; per the step
    // notes, codes carrying the mouse bits are never counted, and the count is not expected to
    // drop on an unbind.
    vcBind* table = vcBindCreate(nullptr, nullptr);
    vcCmd* a = vcCmd_Create(fac, Global("two"), "a", nullptr, 0);
    vcCmd* b = vcCmd_Create(fac, Global("two"), "b", nullptr, 0);
    struct Step {
        int code;
        vcCmd* cmd;
        int count;
    } steps[] = {
        {291 + 0x80, a, 0},        // Control-press of button 1: mouse
        {0x200 + 303 + 0x40, a, 0},   // Meta-Shift double click: mouse
        {1, b, 1},                 // Control-A: a key
        {1, a, 1},                 // rebinding keeps the count
        {97, nullptr, 1},          // removing what is not there changes nothing
        {1, nullptr, 1},           // removing keeps the count
        {300, b, 2},
    };
    for (const Step& s : steps) {
        vcBindSet(table, s.code, s.cmd);
        EXPECT_EQ(vcBindKbdCount(table), s.count) << s.code;
    }
    // b lost its key 1 when a replaced it, and took 300 later; a lost its
    // key when code 1 was unbound.
    EXPECT_EQ(vcCmdKey(a), -1);
    // After a took code 1 from b, b gets a key again only by its later binding to 300.
    EXPECT_EQ(vcCmdKey(b), 300);
    EXPECT_EQ(vcBindGet(table, 1), nullptr);
    EXPECT_EQ(vcBindGet(table, 291 + 0x80), a);
    EXPECT_EQ(a->refCount, 4u);   // creation, the facility's table and two bindings
    vcBind* copy = vcBindDuplicate(table);
    // The duplicate, made after the unbind of code 1, holds one keyboard binding, b at 300.
    EXPECT_EQ(vcBindKbdCount(copy), 1);
    EXPECT_EQ(vcBindGet(copy, 300), b);
    vcBindClear(table);
    EXPECT_EQ(vcBindKbdCount(table), 0);
    EXPECT_EQ(vcBindGet(table, 300), nullptr);
    // Clearing the table also resets the key of the command it had bound.
    EXPECT_EQ(vcCmdKey(b), -1);
    vcBindDestroy(copy);
    vcBindDestroy(table);
    // With both tables destroyed, only the creator's and the facility table's references remain.
    EXPECT_EQ(a->refCount, 2u);
    vcCmdFree(a);
    vcCmdFree(b);
}

// A rebind drops the first command's reference and resets its key.
TEST_F(vcCmdTest, ARebindDropsTheOldCommand) {
    vcBind* table = vcBindCreate(nullptr, nullptr);
    vcCmd* a = vcCmd_Create(fac, Global("two"), "a", nullptr, 0);
    vcCmd* b = vcCmd_Create(fac, Global("two"), "b", nullptr, 0);
    vcBindSet(table, 5, b);
    EXPECT_EQ(vcCmdKey(b), 5);
    // Three references: the creator's, the facility command table's and the binding at code 5.
    EXPECT_EQ(b->refCount, 3u);
    vcBindSet(table, 5, a);
    EXPECT_EQ(vcCmdKey(b), -1);
    EXPECT_EQ(b->refCount, 2u);
    EXPECT_EQ(vcCmdKey(a), 5);
    EXPECT_EQ(vcBindKbdCount(table), 1);
    vcBindSet(table, 5, a);   // the same command again keeps its key
    EXPECT_EQ(vcCmdKey(a), 5);
    // Binding the same command to the same code adds no reference: a stays at creator, facility
    // table and one binding.
    EXPECT_EQ(a->refCount, 3u);
    vcBindDestroy(table);
    vcCmdFree(a);
    vcCmdFree(b);
}

TEST_F(vcCmdTest, BindingTablesPrintTheirBindings) {
    vcBind* table = vcBindCreate(nullptr, nullptr);
    vcCmd* a = vcCmd_Create(fac, Global("two"), "open", nullptr, 0);
    vcBindSet(table, 15, a);
    qxWord word = reinterpret_cast<qxWord>(table);
    // The printed form lists each binding as code=name after the type name.
    EXPECT_STREQ(vscmSexpToString(vscmTypespecConsCopy(vcBindVT, &word)), "#<vcBindVT  15=open>");
    vcBindDestroy(table);
    vcCmdFree(a);
}

TEST_F(vcCmdTest, AbbreviationsAndGestureTables) {
    vcCmdtableAddAbbrev("q", "quit now");
    // A second abbreviation of the same name replaces the first, and lookup is by exact case, so
    // "Q" finds nothing.
    vcCmdtableAddAbbrev("q", "quit");
    EXPECT_STREQ(vcCmdtableAbbrev("q"), "quit");
    EXPECT_EQ(vcCmdtableAbbrev("Q"), nullptr);
    // A new facility's gesture table starts empty and is visible to scripts as tools.gestures.
    EXPECT_EQ(vcGestureGet(vcFacGestures(fac), "159"), nullptr);
    EXPECT_EQ(Script("tools.gestures;"), "#<vcGestureTableVT vcGestureTable>");
}
