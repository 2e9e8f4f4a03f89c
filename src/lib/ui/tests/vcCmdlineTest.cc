// Entry lines without a window: the line history on its buffer, typing
// with case folding and a full line, Shift-JIS steps, Return and its
// notifiers, the switch to "ReturnBindings" and a caller's update
// procedure.  Drawing waits for a cell window, so none is made here.

#include "vcCmdline.h"

#include "vcBind.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcNotify.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcTestUtil.h"

#include "vscmCallback.h"
#include "vscmSym.h"

#include "qxEx.h"
#include "qxPref.h"
#include "qxTestProbe.h"

#include "vcZbUtil.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Shell handed to vcRegionTestInit so regions can be made without a display.
vcBrastile shellV;

struct vcCmdlineT : vcUi {
    // Holds an extra reference to each region made, so TearDown can destroy those still alive and
    // then free every one, including regions a notifier destroyed during the test.
    std::vector<vcRegion*> made;

    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vcCmdlineInit();
    }
    void TearDown() override {
        for (vcRegion* r : made) {
            if (!vcRegionDestroyed(r)) vcRegionDestroy(r);
            vcRegionFree(r);
        }
        vcUi::TearDown();
    }
    // An entry line with the given preferences (clear_on_entry off unless
    // given: taking the pending text needs a window's cut buffer).
    vcRegion* line(const char* value, int maxSize = 128, int history = 0, int caseFold = 2,
                   int shiftJis = 0, int clearOnReturn = 0) {
        qxWord v = reinterpret_cast<qxWord>(value);
        // The options are name and value pairs ending in a null const char*; the cast makes the
        // terminator travel as a pointer through the variable arguments.
        vcRegion* r = vcRegionCreate("line", vcCmdlineFacV, qxStringVT, &v, "clear_on_entry",
                                     qxWord(0), "max_size", qxWord(maxSize), "history",
                                     qxWord(history), "case", qxWord(caseFold), "shift_jis",
                                     qxWord(shiftJis), "clear_on_return", qxWord(clearOnReturn),
                                     static_cast<const char*>(nullptr));
        // The fixture keeps its own copy so the region outlives a vcRegionDestroy inside the test.
        made.push_back(vcRegionCopy(r));
        return r;
    }
    // Runs a callback of the facility as a bound command would, with an
    // event of the code, then the region's "after".
    void command(vcRegion* r, const char* op, int code = 0, int x = 0) {
        vcEvent* e = vcEventCreate(x, 0, code, nullptr, nullptr, r, nullptr);
        qxTypespec* types[2] = {vcCmdlineVT, vcEventVT};
        qxWord words[2] = {vcRegionGetData(r), reinterpret_cast<qxWord>(e)};
        // Calls the facility callback named op with the region's data and the event, as a binding
        // would; ASSERT fails the test if no such callback runs.
        ASSERT_TRUE(vcRegion_Call(r, vscmStringToSymbol(op), qxVoidVT, 2, types, words)) << op;
        // A notifier may have destroyed the region during op, and then "after" is not called.
        if (!vcRegionDestroyed(r)) {
            words[0] = vcRegionGetData(r);
            vcRegion_Call(r, vscmStringToSymbol("after"), qxVoidVT, 2, types, words);
        }
        vcEventDestroy(e);
    }
    void type(vcRegion* r, const char* keys) {
        // The signed char cast turns bytes 128-255 into codes -128..-1, the range ins_char takes
        // for high bytes.
        for (const char* k = keys; *k; k++) command(r, "ins_char", static_cast<signed char>(*k));
    }
};

// The entries of a history buffer, newest first.
std::vector<std::string> entries(const char* buffer, int used) {
    std::vector<std::string> out;
    // The buffer holds NUL-terminated entries back to back; each step moves past one entry and its
    // NUL until used is reached.
    for (int i = 0; i < used; i += int(strlen(buffer + i)) + 1) out.push_back(buffer + i);
    return out;
}

TEST(vcCmdlineHistory, AddingDropsTheOldestAndKeepsItsEnd) {
    // Capacity 10 with one spare byte: "ab" and "cde" give used 7; "fghij" has no room beside
    // both, so the oldest, "ab", goes, used becomes 9 and h[used] is a NUL.
    char h[11] = {};
    int used = 0, recall = 0;
    vcCmdlineHistoryAdd(h, 10, &used, &recall, "ab");
    vcCmdlineHistoryAdd(h, 10, &used, &recall, "cde");
    EXPECT_EQ(used, 7);
    EXPECT_EQ(entries(h, used), (std::vector<std::string>{"cde", "ab"}));
    vcCmdlineHistoryAdd(h, 10, &used, &recall, "fghij");
    EXPECT_EQ(used, 9);
    EXPECT_EQ(entries(h, used), (std::vector<std::string>{"fghij", "cde"}));
    EXPECT_EQ(h[used], '\0');
    // Adding a line resets the recall position to -1.
    EXPECT_EQ(recall, -1);
}

TEST(vcCmdlineHistory, EqualLinesEmptyLinesAndTooLongLines) {
    char h[11] = {};
    int used = 0, recall = 0;
    for (const char* l : {"one", "two"}) vcCmdlineHistoryAdd(h, 10, &used, &recall, l);
    // Adding the newest line again adds nothing; adding a recalled older one moves it to the
    // front, giving used 8 for "one" and "two" with their NULs.
    vcCmdlineHistoryAdd(h, 10, &used, &recall, "two");          // the newest again
    EXPECT_EQ(entries(h, used), (std::vector<std::string>{"two", "one"}));
    EXPECT_STREQ(vcCmdlineHistoryPrev(h, 10, used, &recall), "two");
    EXPECT_STREQ(vcCmdlineHistoryPrev(h, 10, used, &recall), "one");
    vcCmdlineHistoryAdd(h, 10, &used, &recall, "one");          // the recalled one moves up
    EXPECT_EQ(entries(h, used), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(used, 8);
    // Neither the empty line nor a 10-byte line, which cannot fit with its NUL, is added.
    for (const char* l : {"", "1234567890"}) vcCmdlineHistoryAdd(h, 10, &used, &recall, l);
    EXPECT_EQ(entries(h, used), (std::vector<std::string>{"one", "two"}));
    // A 9-byte line fills the buffer with its NUL, so every older entry is dropped.
    vcCmdlineHistoryAdd(h, 10, &used, &recall, "123456789");   // fills it alone
    EXPECT_EQ(entries(h, used), (std::vector<std::string>{"123456789"}));
}

// The walk back over the oldest entry stops at the buffer's start: the
// buffer then holds the new line alone.
TEST(vcCmdlineHistory, TheWalkStopsAtTheStart) {
    char h[11];
    // Bytes past the first entry are filled with 'z' so the walk cannot lean on stray NULs;
    // "abcdefgh" gives used 9, and "xy" leaves room for nothing older, so used is 3.
    memset(h, 'z', sizeof h);
    h[0] = '\0';
    int used = 0, recall = 0;
    vcCmdlineHistoryAdd(h, 10, &used, &recall, "abcdefgh");
    EXPECT_EQ(used, 9);
    vcCmdlineHistoryAdd(h, 10, &used, &recall, "xy");
    EXPECT_EQ(used, 3);
    EXPECT_EQ(h[3], '\0');
    EXPECT_EQ(entries(h, used), (std::vector<std::string>{"xy"}));
}

TEST(vcCmdlineHistory, RecallPastEitherEnd) {
    char h[21] = {};
    int used = 0, recall = 0;
    for (const char* l : {"old", "mid", "new"}) vcCmdlineHistoryAdd(h, 20, &used, &recall, l);
    std::vector<std::string> seen;
    auto show = [&](const char* e) { seen.push_back(e != nullptr ? e : "(empty)"); };
    // Prev goes newest to oldest and returns null past the oldest; Next then runs back up and
    // returns null past the newest, leaving recall at -1.
    for (int i = 0; i < 4; i++) show(vcCmdlineHistoryPrev(h, 20, used, &recall));
    show(vcCmdlineHistoryNext(h, 20, used, &recall));
    show(vcCmdlineHistoryNext(h, 20, used, &recall));
    show(vcCmdlineHistoryNext(h, 20, used, &recall));
    show(vcCmdlineHistoryNext(h, 20, used, &recall));
    EXPECT_EQ(seen, (std::vector<std::string>{"new", "mid", "old", "(empty)", "old", "mid",
                                              "new", "(empty)"}));
    EXPECT_EQ(recall, -1);
    // A null buffer with size 0 gives nothing to recall.
    EXPECT_EQ(vcCmdlineHistoryPrev(nullptr, 0, 0, &recall), nullptr);
}

TEST(vcCmdlineLead, ShiftJisCharacterStarts) {
    // Indices 1 and 3 are expected to start two-byte characters; their second bytes, the lone byte
    // at 5, the final "b", the index past the end and -1 are not.
    const char text[] = "a\x82\xA0\xE0\x40\xF0" "b";
    int n = int(strlen(text));
    struct Case {
        int i;
        int lead;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {-1, 0}};
    for (const Case& c : cases) EXPECT_EQ(vcCmdline_IsLead(text, n, c.i), c.lead) << c.i;
}

TEST_F(vcCmdlineT, CaseFoldingOfTypedLetters) {
    struct Case {
        int fold;
        const char* typed;
        const char* stored;
    } cases[] = {{vcCmdlineUpper, "aZ1", "AZ1"}, {vcCmdlineLower, "aZ1", "az1"},
                 {vcCmdlineEither, "aZ1", "aZ1"}};
    for (const Case& c : cases) {
        // Only the case option changes between cases: typed letters are stored upper, lower or as
        // typed, and the digit never changes.
        vcRegion* r = line("", 128, 0, c.fold);
        type(r, c.typed);
        EXPECT_STREQ(vcCmdlineGet(r), c.stored) << c.fold;
    }
}

void countChange(qxWord data, qxWord, qxWord, qxWord) {
    // Counts change notifications through the int pointed to by the data word.
    ++*reinterpret_cast<int*>(data);
}

TEST_F(vcCmdlineT, AFullLineTakesNothingButNotifies) {
    vcRegion* r = line("", 3);
    int changes = 0;
    vcCmdlineCallOnChange(r, countChange, reinterpret_cast<qxWord>(&changes));
    type(r, "abcd");
    EXPECT_STREQ(vcCmdlineGet(r), "abc");
    // With max_size 3 the fourth key inserts nothing, yet the notifier still runs four times.
    EXPECT_EQ(changes, 4);
    command(r, "back_char");
    type(r, "x");
    EXPECT_STREQ(vcCmdlineGet(r), "abc");
    // On a full line, typing after a back_char also inserts nothing, and the cursor stays at 2.
    EXPECT_EQ(vcCmdlineData(r)->cursor, 2);
}

// Bytes 128-255 arrive as codes -128..-1 and are inserted; codes outside
// the byte range are not.
TEST_F(vcCmdlineT, HighBytesAreTypedOtherCodesIgnored) {
    vcRegion* r = line("");
    // -0x7E arrives as byte 0x82 and 0x41 as "A"; 0, 256, 291 and -129 lie outside the byte codes
    // and insert nothing.
    for (int code : {-0x7E, 0x41, 0, 256, 291, -129}) command(r, "ins_char", code);
    EXPECT_STREQ(vcCmdlineGet(r), "\x82" "A");
}

TEST_F(vcCmdlineT, ShiftJisStepsOverPairs) {
    // With shift_jis on, back_char from the end (6) visits 5, 3, 1, 0, stepping over each two-byte
    // pair as one character.
    vcRegion* r = line("a\x82\xA0\xE0\x40\xF0", 128, 0, 2, 1);
    vcCmdline* obj = vcCmdlineData(r);
    std::vector<int> cursors;
    for (int i = 0; i < 4; i++) {
        command(r, "back_char");
        cursors.push_back(obj->cursor);
    }
    EXPECT_EQ(cursors, (std::vector<int>{5, 3, 1, 0}));
    command(r, "forward_char");
    command(r, "forward_char");
    EXPECT_EQ(obj->cursor, 3);
    // At cursor 3, del_char removes the whole pair \xE0\x40; two del_previous from the end remove
    // \xF0, then the pair \x82\xA0.
    command(r, "del_char");
    EXPECT_STREQ(vcCmdlineGet(r), "a\x82\xA0\xF0");
    command(r, "end_of_line");
    command(r, "del_previous");
    command(r, "del_previous");
    EXPECT_STREQ(vcCmdlineGet(r), "a");
}

TEST_F(vcCmdlineT, EditingCallbacks) {
    vcRegion* r = line("hello world");
    vcCmdline* obj = vcCmdlineData(r);
    command(r, "beginning_of_line");
    command(r, "forward_char");
    // At cursor 1, del_to_beginning removes "h" and leaves the cursor at 0.
    command(r, "del_to_beginning");
    EXPECT_STREQ(vcCmdlineGet(r), "ello world");
    EXPECT_EQ(obj->cursor, 0);
    // The two calls give the selection 4 to 9 of "ello world", so cut removes " worl" and leaves
    // the cursor at 4.
    vcCmdline_Select(obj, 0, 4);
    vcCmdline_Select(obj, 1, 9);
    command(r, "cut");
    EXPECT_STREQ(vcCmdlineGet(r), "ellod");
    EXPECT_EQ(obj->cursor, 4);
    vcCmdline_Select(obj, 0, 1);
    vcCmdline_Select(obj, 2, 3);
    // A typed key replaces the selection 1 to 3 ("ll") with "Z".
    type(r, "Z");
    EXPECT_STREQ(vcCmdlineGet(r), "eZod");
    command(r, "del_to_end");
    EXPECT_STREQ(vcCmdlineGet(r), "eZ");
    command(r, "del_all");
    EXPECT_STREQ(vcCmdlineGet(r), "");
}

void keepReturn(qxWord data, qxWord, qxWord text, qxWord) {
    // Return notifier: appends the line's text, the third word, to the vector passed as data.
    reinterpret_cast<std::vector<std::string>*>(data)->push_back(reinterpret_cast<const char*>(text));
}

TEST_F(vcCmdlineT, ReturnAddsToHistoryOnlyWithNotifiers) {
    vcRegion* r = line("first", 128, 64, 2, 0, 1);
    vcCmdline* obj = vcCmdlineData(r);
    // With no return notifier yet, Return neither adds to the history nor clears the line.
    command(r, "process", 13);
    EXPECT_EQ(obj->history_used, 0);
    EXPECT_STREQ(vcCmdlineGet(r), "first");
    std::vector<std::string> got;
    vcBind* before = vcRegionBindings(r);
    // Only the first registration switches the region to vcCmdlineReturnBindingsV; the second
    // keeps the bindings set just before it.
    vcCmdlineCallOnReturn(r, keepReturn, reinterpret_cast<qxWord>(&got));
    EXPECT_EQ(vcRegionBindings(r), vcCmdlineReturnBindingsV);
    EXPECT_NE(before, vcCmdlineReturnBindingsV);
    // A later registration does not switch again.
    vcBind* other = vcBindCreate(nullptr, nullptr);
    vcRegionSetBindings(r, other);
    vcCmdlineCallOnReturn(r, keepReturn, reinterpret_cast<qxWord>(&got));
    EXPECT_EQ(vcRegionBindings(r), other);
    vcBindDestroy(other);
    command(r, "process", 13);
    // Both notifiers get the text; with clear_on_return the line then empties, and prev_line
    // brings the entry back.
    EXPECT_EQ(got, (std::vector<std::string>{"first", "first"}));
    EXPECT_STREQ(vcCmdlineGet(r), "");    // clear on return
    EXPECT_EQ(entries(obj->history, obj->history_used), (std::vector<std::string>{"first"}));
    command(r, "prev_line");
    EXPECT_STREQ(vcCmdlineGet(r), "first");
}

// A return notifier that closes the region: the object lives until the
// notification has returned.
void closeRegion(qxWord data, qxWord, qxWord, qxWord) {
    // Return or change notifier that destroys the region passed as its data.
    vcRegionDestroy(reinterpret_cast<vcRegion*>(data));
}

TEST_F(vcCmdlineT, ANotifierThatClosesTheRegionIsSafe) {
    vcRegion* r = line("bye", 128, 16, 2, 0, 1);
    vcCmdlineCallOnReturn(r, closeRegion, reinterpret_cast<qxWord>(r));
    // The fixture's own reference keeps the object for TearDown, and command skips "after" once
    // the region is destroyed.
    command(r, "process", 13);
    EXPECT_TRUE(vcRegionDestroyed(r));
    vcRegion* s = line("x");
    vcCmdlineCallOnChange(s, closeRegion, reinterpret_cast<qxWord>(s));
    type(s, "y");                        // the change closes it
    EXPECT_TRUE(vcRegionDestroyed(s));
}

// A recalled entry holds at most max_size - 1 bytes: one of max_size
// bytes comes back one byte shorter.
TEST_F(vcCmdlineT, RecallGivesAtMostOneByteLessThanMaxSize) {
    // max_size 4: each recalled entry is cut to 3 bytes, and past the oldest the line is empty
    // until next_line brings "abc" back.
    vcRegion* r = line("", 4, 32);
    vcCmdlineSaveHistory(r, "abcd");
    vcCmdlineSaveHistory(r, "toolong");
    vcCmdlineSaveHistory(r, "ab");
    command(r, "prev_line");
    EXPECT_STREQ(vcCmdlineGet(r), "ab");
    command(r, "prev_line");
    EXPECT_STREQ(vcCmdlineGet(r), "too");
    command(r, "prev_line");
    EXPECT_STREQ(vcCmdlineGet(r), "abc");
    command(r, "prev_line");
    EXPECT_STREQ(vcCmdlineGet(r), "");
    command(r, "next_line");
    EXPECT_STREQ(vcCmdlineGet(r), "abc");
}

struct Updates {
    std::vector<std::string> seen;
};
void update(qxWord data, const char* text, int cursor) {
    // Records each update as text@cursor.
    reinterpret_cast<Updates*>(data)->seen.push_back(std::string(text) + "@" + std::to_string(cursor));
}

TEST_F(vcCmdlineT, AnUpdateProcedureIsCalledOncePerCommand) {
    vcRegion* r = line("");
    Updates u;
    vcCmdlineUpdateProc(r, update, reinterpret_cast<qxWord>(&u));
    type(r, "ab");
    command(r, "back_char");
    command(r, "hstart", 0, 100);   // the pointer selection is off
    // One update per command: two keys, back_char, and hstart at x 100, which changes neither text
    // nor cursor; with no cells, hstart leaves no anchor.
    EXPECT_EQ(u.seen, (std::vector<std::string>{"a@1", "ab@2", "ab@1", "ab@1"}));
    EXPECT_EQ(vcCmdlineData(r)->cells, nullptr);
    EXPECT_EQ(vcCmdlineData(r)->anchor, -1);
}

TEST_F(vcCmdlineT, ScriptInterfaceAndErrors) {
    vcRegion* r = line("text");
    // Binds the script name cl, in the facility's environment, to this region's data so the script
    // calls can reach it.
    vscmRegisterVariable("cl", vcCmdlineVT, &r->data, vcFacEnv(vcCmdlineFacV));
    EXPECT_EQ(Script("vcCmdline.Set(vcCmdline.cl, \"new\"); vcCmdline.Get(vcCmdline.cl);"), "\"new\"");
    // hbuf gives nil when nothing is selected.
    EXPECT_EQ(Script("vcCmdline.hbuf(vcCmdline.cl);"), "nil");
    // A region of another facility, and a user coordinate that is no number.
    vcFacility* other = vcFacCreate("notAline", qxStringVT);
    vcRegion* notLine = vcRegionAlloc("x", other, nullptr, 0);
    // Asking for the text of a region of another facility fails with E1341.
    EXPECT_EQ(FailureOf([&] { vcCmdlineGet(notLine); }), "E1341");
    vcRegionDestroy(notLine);
    auto toPhys = reinterpret_cast<void (*)(vcRegion*, const char*, int*, int*)>(
        vcFacUserToPhys(vcCmdlineFacV));
    int x = -1, y = -1;
    EXPECT_EQ(FailureOf([&] { toPhys(r, "two", &x, &y); }), "E1073");
    EXPECT_EQ(FailureOf([&] { toPhys(r, "3", &x, &y); }), "");
}

// A read-only line refuses every change silently; motions still work.
TEST_F(vcCmdlineT, AReadOnlyLineRefusesChanges) {
    qxWord v = reinterpret_cast<qxWord>("fixed");
    vcRegion* r = vcRegionCreate("ro", vcCmdlineFacV, qxStringVT, &v, "read_only", qxWord(1),
                                 static_cast<const char*>(nullptr));
    made.push_back(vcRegionCopy(r));
    vcCmdline* obj = vcCmdlineData(r);
    // A read-only line is also inhibited from taking focus.
    EXPECT_TRUE(r->life & vcRegionFocusInhibited);
    // Each editing callback, and the direct vcCmdlineInsert, leaves "fixed" unchanged, while the
    // motions still move the cursor.
    for (const char* op : {"ins_char", "del_char", "del_previous", "cut", "del_all", "del_to_end"}) {
        command(r, op, 'x');
    }
    vcCmdlineInsert(r, "more");
    EXPECT_STREQ(vcCmdlineGet(r), "fixed");
    command(r, "back_char");
    command(r, "beginning_of_line");
    EXPECT_EQ(obj->cursor, 0);
    vcCmdline_Select(obj, 0, 1);
    vcCmdline_Select(obj, 2, 4);
    vscmRegisterVariable("ro", vcCmdlineVT, &r->data, vcFacEnv(vcCmdlineFacV));
    // The selection 1 to 4 of "fixed" reads back through hbuf as "ixe".
    EXPECT_EQ(Script("vcCmdline.hbuf(vcCmdline.ro);"), "\"ixe\"");
}

// Pointer entry re-arms the replacement only with "reset_clear_on_entry".
TEST_F(vcCmdlineT, EnteringReArmsTheReplacement) {
    for (int reset : {0, 1}) {
        qxWord v = reinterpret_cast<qxWord>("text");
        vcRegion* r = vcRegionCreate("enter", vcCmdlineFacV, qxStringVT, &v, "clear_on_entry",
                                     qxWord(0), "reset_clear_on_entry", qxWord(reset),
                                     static_cast<const char*>(nullptr));
        made.push_back(vcRegionCopy(r));
        command(r, "_Enter");
        // Entering sets the pending replacement only when reset_clear_on_entry was 1.
        EXPECT_EQ((vcCmdlineData(r)->flags & vcCmdlineClearPending) != 0, reset == 1);
    }
}

// Sizes from preferences are capped: an ini value cannot exhaust memory.
TEST_F(vcCmdlineT, HugeSizesAreCapped) {
    vcRegion* r = line("", 1 << 30, 1 << 30);
    // Both sizes were asked as 1 << 30 and are held at 1 << 20.
    EXPECT_EQ(vcCmdlineData(r)->max_size, 1 << 20);
    EXPECT_EQ(vcCmdlineData(r)->history_size, 1 << 20);
}

// After the framework's start-up: the facility's preferences with their
// help texts, sorted, and the shell's "Command Line" line made once.
QX_PROBE(commandLineRegion) {
    // Runs in a probe after the shell's start-up; each failed check returns its own code from 40
    // to 46, and 0 means all passed.
    vcBrastile* shell = vcTestInitShell();
    qxPrefDB* db = vcFacPreferences(vcCmdlineFacV);
    qxPrefOption* width = qxPref_Find(db, "width");
    if (width == nullptr || std::string(qxPref_Help(width)).find("columns") == std::string::npos) {
        return 40;
    }
    if (qxPrefVal(db, "max_size") != 128 || qxPrefVal(db, "clear_on_entry") != 1) return 41;
    vcRegion* r = vcZbGetCmdline(shell);
    // Asking twice gives the same region, so the line is made once.
    if (r == nullptr || vcZbGetCmdline(shell) != r) return 42;
    if (std::string(vcRegionName(r)) != "Command Line") return 43;
    vcCmdline* obj = vcCmdlineData(r);
    if (obj->history_size != 512 || obj->width != 50) return 44;
    if (!(obj->flags & vcCmdlineClearOnReturn) || !(obj->flags & vcCmdlineClearPending)) return 45;
    // The history preference is no longer marked changed once the region exists.
    if (vcRegionPrefChanged(r, "history")) return 46;   // dropped after creation
    vcZbTerminate(shell);
    return 0;
}

TEST(vcZbGetCmdline, TheShellsCommandLine) {
    // The probe's status is checked, and its error text is shown on failure.
    qxTestProbeResult r = qxRunProbe("commandLineRegion");
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
