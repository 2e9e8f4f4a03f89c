// vcTxShellTest.cc -- command shells without a window: the transcript read
// back from the editor after output, typing, recall and Return.

#include <gtest/gtest.h>

#include "vcTxShell.h"
#include "vcCmd.h"
#include "vcCmdRun.h"
#include "vcEvent.h"
#include "vcFac.h"

#include "vtxBuf.h"
#include "vtxCmd.h"
#include "vtxPub.h"

#include "vcNotify.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcTestUtil.h"
#include "vcZb.h"

#include "vscmCallback.h"

#include "qxStrBuf.h"

#include <string>
#include <vector>

namespace {

// Tests drive a command shell region with no window: each test builds a shell with the shell
// helper, feeds it output through vcTxShellPrintString, typing through vcTxShellTypeIn and Return
// through vcTxShell_Process, then reads the whole editor buffer back and compares it as a string.
// Notifiers registered with vcTxShellCallOnReturn land in record, which appends each delivered
// line to the shared calls vector and can destroy a chosen region in the middle of a run. Every
// shell the helper creates is also copied into made, so TearDown can destroy whatever a test
// leaves alive and free each copy. SetUp clears calls and destroyOnCall because they are static
// and would otherwise carry over from one test to the next.
vcBrastile shellV;

struct vcTxShellT : vcUi {
    // One copied handle per shell; TearDown destroys only those not yet destroyed and frees every
    // copy, so a test may destroy its shell itself without a second destroy.
    std::vector<vcRegion*> made;
    // Static because record is a plain callback with no fixture object to reach; each delivered
    // line is appended in order.
    static inline std::vector<std::string> calls;
    // When set, record destroys this region on its first call; later calls see it destroyed and
    // skip the destroy.
    static inline vcRegion* destroyOnCall = nullptr;

    void SetUp() override {
        vcUi::SetUp();
        vcRegionTestInit(&shellV);
        vtxInit();
        vcTxShellInit();
        vcZb_ConnectEditor();   // the command echo, as start-up connects it
        calls.clear();
        destroyOnCall = nullptr;
    }
    void TearDown() override {
        for (vcRegion* r : made) {
            if (!vcRegionDestroyed(r)) vcRegionDestroy(r);
            vcRegionFree(r);
        }
        vcBrastileV = nullptr;
        vcUi::TearDown();
    }
    // Prompt, commands, split_lines and max_lines go in as creation attributes, with the null
    // pointer ending the variadic list; the defaults give no commands, no line splitting and 1000
    // kept lines.
    vcRegion* shell(const char* prompt, int commands = 0, int split = 0, int maxLines = 1000,
                    const char* value = "") {
        qxWord v = reinterpret_cast<qxWord>(value);
        vcRegion* r = vcRegionCreate("shell", vcTxShellFacV, qxStringVT, &v, "prompt",
                                     reinterpret_cast<qxWord>(prompt), "commands", qxWord(commands),
                                     "split_lines", qxWord(split), "max_lines", qxWord(maxLines),
                                     static_cast<const char*>(nullptr));
        made.push_back(vcRegionCopy(r));
        return r;
    }
    static std::string text(vcRegion* r) {
        // The buffer is an allocated copy released with qxStrFree; a null buffer reads as an empty
        // transcript.
        char* b = vtxGetBuffer(vcTxShellData(r)->editor);
        std::string s = b != nullptr ? b : "";
        qxStrFree(b);
        return s;
    }
    // Only the third argument, the line text, is used.
    static void record(qxWord, qxWord, qxWord text, qxWord) {
        calls.emplace_back(reinterpret_cast<const char*>(text));
        if (destroyOnCall != nullptr && !vcRegionDestroyed(destroyOnCall)) vcRegionDestroy(destroyOnCall);
    }
    static void type(vcRegion* r, const char* s) { vcTxShellTypeIn(r, s, 0, nullptr); }
    // Runs the Return step directly on the shell data, with no event.
    static void ret(vcRegion* r) { vcTxShell_Process(vcTxShellData(r), nullptr); }
    static long cursorCol(vcRegion* r) {
        long line = 0, col = 0;
        vtxGetCursor(vcTxShellData(r)->editor, &line, &col);
        return col;
    }
};

TEST_F(vcTxShellT, OutputGoesAboveThePromptAndKeepsTheInput) {
    vcRegion* r = shell("> ");
    EXPECT_EQ(text(r), "> ");
    type(r, "ab");
    vtxPrevChar(vcTxShellData(r)->editor);   // cursor between a and b
    vcTxShellPrintString(r, "out 1\nout 2\n");
    EXPECT_EQ(text(r), "out 1\nout 2\n> ab");
    // The cursor stays between a and b after the output goes above: "> a" is 3 columns, and after
    // "part" joins the prompt line, "part> a" is 7.
    EXPECT_EQ(cursorCol(r), 3);
    vcTxShellPrintString(r, "part");
    EXPECT_EQ(text(r), "out 1\nout 2\npart> ab");
    EXPECT_EQ(cursorCol(r), 7);
}

TEST_F(vcTxShellT, CarriageReturns) {
    // Each case gets a fresh shell with an empty prompt and feeds its chunks in order. "\r"
    // rewinds to the line start and the next text replaces the whole line ("long line\rab\n"
    // leaves only "ab\n"), a pending "\r" followed by "x" replaces "20%", and "\r\n" counts as one
    // newline even when split across chunks.
    struct Case {
        std::vector<const char*> chunks;
        const char* want;
    } cases[] = {
        {{"10%\r20%\r"}, "20%"},
        {{"10%\r20%\r", "x"}, "x"},
        {{"a\r\nb\n"}, "a\nb\n"},
        {{"a\r", "\nb\n"}, "a\nb\n"},
        {{"long line\rab\n"}, "ab\n"},
    };
    for (const Case& c : cases) {
        vcRegion* r = shell("");
        for (const char* chunk : c.chunks) vcTxShellPrintString(r, chunk);
        EXPECT_EQ(text(r), c.want) << c.chunks[0];
    }
}

TEST_F(vcTxShellT, CarriageReturnInFrontOfAPromptKeepsPromptAndInput) {
    vcRegion* r = shell("> ");
    vcTxShellCallOnReturn(r, record, 0);
    type(r, "ab");
    // Output carrying carriage returns still lands in front of the prompt, and the typed "ab" is
    // kept.
    vcTxShellPrintString(r, "10%\r20%\r");
    EXPECT_EQ(text(r), "20%> ab");
    vcTxShellPrintString(r, "x\n");
    EXPECT_EQ(text(r), "x\n> ab");
    ret(r);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "ab");
    EXPECT_EQ(text(r), "x\n> ab\n> ");
}

TEST_F(vcTxShellT, ContinuationDamagedPromptAndEmptyReturn) {
    vcRegion* r = shell("> ");
    vcTxShellCallOnReturn(r, record, 0);
    // A trailing single backslash continues the input, so no notifier runs yet; the joined text
    // keeps the newline and drops that backslash.
    type(r, "one \\");
    ret(r);
    EXPECT_TRUE(calls.empty());
    // A doubled backslash at the end does not continue the line, and it is delivered as typed.
    type(r, "two \\\\");
    ret(r);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "one \ntwo \\\\");
    // An empty Return calls the notifiers with "".
    ret(r);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], "");
    EXPECT_EQ(text(r), "> one \ntwo \\\\\n> \n> ");
    // The prompt edited away: a fresh prompt, nothing run.
    vtx* e = vcTxShellData(r)->editor;
    // Read-only is lifted only to delete one character of the prompt, leaving ">" on the input
    // line, and is then restored.
    vtxReadOnly(e, 0);
    vtxDeletePrevChar(e);
    vtxReadOnly(e, 1);
    ret(r);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(text(r), "> one \ntwo \\\\\n> \n>\n> ");
}

TEST_F(vcTxShellT, SplitLinesAndNoNotifiers) {
    vcRegion* r = shell("$ ", 0, 1);
    ret(r);   // no notifiers, no commands: a fresh prompt line, nothing recorded
    EXPECT_EQ(text(r), "$ \n$ ");
    EXPECT_EQ(vcTxShellLastHistory(r), nullptr);
    vcTxShellCallOnReturn(r, record, 0);
    ret(r);   // empty input with split lines runs nothing
    EXPECT_TRUE(calls.empty());
    std::string longLine(600, 'x');
    // With split lines the input goes out one line at a time: the empty line is skipped and the
    // 600-character line arrives whole, which gives three calls.
    type(r, ("a\nb\n\n" + longLine).c_str());
    ret(r);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "a");
    EXPECT_EQ(calls[1], "b");
    EXPECT_EQ(calls[2], longLine);
    type(r, "c\nd");
    ret(r);
    // History keeps the input unsplit, line feed included.
    EXPECT_STREQ(vcTxShellLastHistory(r), "c\nd");
}

TEST_F(vcTxShellT, CommandsWithoutAMatchShow1331) {
    vcRegion* r = shell("> ", 1);
    type(r, "nosuchcommand");
    ret(r);
    std::string t = text(r);
    EXPECT_NE(t.find("nosuchcommand"), std::string::npos);
    // 16 is the length of "> nosuchcommand\n": the typed line stays first, followed by the error
    // text and a new prompt.
    EXPECT_EQ(t.substr(0, 16), "> nosuchcommand\n");
    EXPECT_EQ(t.substr(t.size() - 3), "\n> ") << t;
    EXPECT_NE(t.find("Unknown command: nosuchcommand\n> "), std::string::npos) << t;
}

TEST_F(vcTxShellT, NotifierDestroyingTheShellStopsTheRun) {
    vcRegion* r = shell("> ", 0, 1);
    vcTxShellCallOnReturn(r, record, 0);
    // The notifier destroys the shell on its first line.
    destroyOnCall = r;
    type(r, "a\nb\nc");
    ret(r);
    // Three lines were typed but only one call came: the run stops once the shell is gone.
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_TRUE(vcRegionDestroyed(r));
}

TEST_F(vcTxShellT, HistoryRecallAndDeletionsStopAtTheInput) {
    vcRegion* r = shell("> ");
    vcTxShellCallOnReturn(r, record, 0);
    type(r, "first");
    ret(r);
    type(r, "second");
    ret(r);
    vcTxShell* sh = vcTxShellData(r);
    // Recall with 1 steps to an older entry, so the first step shows the newest, "second"; recall
    // with 0 steps back toward newer entries.
    vcTxShell_Recall(sh, 1);
    EXPECT_EQ(text(r), "> first\n> second\n> second");
    vcTxShell_Recall(sh, 1);
    EXPECT_EQ(text(r), "> first\n> second\n> first");
    vcTxShell_Recall(sh, 0);
    EXPECT_EQ(text(r), "> first\n> second\n> second");
    // The default replaces the input text after the prompt.
    vcTxShellSetDefault(r, "ab cd");
    EXPECT_EQ(text(r), "> first\n> second\n> ab cd");
    vtx* e = sh->editor;
    vtxMove(e, 3, 2);   // input start
    // Empty output with the cursor at the input start leaves the transcript unchanged.
    vcTxShellPrintString(r, "");
    EXPECT_EQ(text(r), "> first\n> second\n> ab cd");
}

TEST_F(vcTxShellT, MaxLinesKeepsTheNewest) {
    vcRegion* r = shell("> ", 0, 0, 1000);
    std::string out;
    for (int i = 1; i <= 1500; i++) out += "line " + std::to_string(i) + "\n";
    vcTxShellPrintString(r, out.c_str());
    type(r, "x");
    vcTxShellPrintString(r, "tail\n");
    std::string t = text(r);
    vtx* e = vcTxShellData(r)->editor;
    EXPECT_EQ(e->line_count, 1000u);
    EXPECT_EQ(t.substr(t.size() - 8), "tail\n> x");
    EXPECT_EQ(t.substr(0, 9), "line 503\n");
}

TEST_F(vcTxShellT, InhibitedInputTakesNoTypingButOutputAndPrompts) {
    vcRegion* r = shell("> ");
    vcTxShellCallOnReturn(r, record, 0);
    type(r, "ab");
    // While input is inhibited, typing, a default and recall all leave "> ab" as it is, yet output
    // still goes above the prompt and Return still delivers the existing input.
    vcTxShellInhibitInput(r, 1);
    type(r, "cd");
    vcTxShellSetDefault(r, "zz");
    vcTxShell_Recall(vcTxShellData(r), 1);
    EXPECT_EQ(text(r), "> ab");
    vcTxShellPrintString(r, "out\n");
    EXPECT_EQ(text(r), "out\n> ab");
    ret(r);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "ab");
    EXPECT_EQ(text(r), "out\n> ab\n> ");
    vcTxShellInhibitInput(r, 0);
    type(r, "x");
    EXPECT_EQ(text(r), "out\n> ab\n> x");
}

TEST_F(vcTxShellT, EchoedCommandGoesBeforeItsOutputAndThePrompt) {
    vcRegion* r = shell("> ");
    // The returned region is the one handed to vcTxShellEndProcessing; between the two calls the
    // shell reports processing, and the command is echoed after the prompt, its output follows,
    // and the command is recorded as history.
    vcRegion* held = vcTxShellBeginProcessing(r, nullptr, "ls -l");
    EXPECT_EQ(vcTxShellIsProcessing(r), 1);
    vcTxShellPrintString(r, "file\n");
    vcTxShellEndProcessing(held);
    EXPECT_EQ(vcTxShellIsProcessing(r), 0);
    EXPECT_EQ(text(r), "> ls -l\nfile\n> ");
    EXPECT_STREQ(vcTxShellLastHistory(r), "ls -l");
}

// A command with echo on, run for an event in the shell: its line goes in
// first, then what it prints, then a new prompt.
void listInto(qxWord* args) {
    // The arguments follow listRow's types (shell, event, string); the output goes to the event's
    // region, which is the shell.
    vcEvent* e = reinterpret_cast<vcEvent*>(args[1]);
    std::string line = std::string("listing ") + reinterpret_cast<const char*>(args[2]) + "\n";
    vcTxShellPrintString(vcEventRegion(e), line.c_str());
}
// Describes listInto to the callback layer: no result and three arguments of the listed types.
const vscmCallbackRec listRow = {listInto, "listInto", qxVoidVT, 3,
                                 {vcTxShellVT, vcEventVT, qxStringVT}};

TEST_F(vcTxShellT, ACommandWithEchoWritesItsLineFirst) {
    vcCmdInit();
    vcRegion* r = shell("> ");
    vscmSexp cell = vscmRegisterCallback(vcFacEnv(vcTxShellFacV), &listRow);
    // A "list" command with one sticky string parameter, bound to listInto through the registered
    // cell.
    vcCmd* cmd = vcCmd_Create(vcTxShellFacV, cell, "list", nullptr, 1);
    vcCmd_SetParam(cmd, 0, "Files", qxStringVT, vcCmdSticky, nullptr, nullptr, 0, nullptr, nullptr);
    vcCmdEchoShell(cmd, 1);
    // The event's region is the shell, so listInto prints into it.
    vcEvent* e = vcEventCreate(0, 0, 0, nullptr, nullptr, r, nullptr);
    qxWord arg = reinterpret_cast<qxWord>(qxStrCpy("a b"));
    EXPECT_EQ(vcCmdRun(cmd, 1, &arg, e, vcTxShellVT, reinterpret_cast<qxWord>(vcTxShellData(r))), 1);
    // The echoed line shows the argument quoted because it contains a space, then the output, then
    // a fresh prompt.
    EXPECT_EQ(text(r), "> list \"a b\"\nlisting a b\n> ");
    EXPECT_EQ(vcTxShellIsProcessing(r), 0);
    // Off: nothing but the output.
    vcCmdEchoShell(cmd, 0);
    arg = reinterpret_cast<qxWord>(qxStrCpy("c"));
    vcCmdRun(cmd, 1, &arg, e, vcTxShellVT, reinterpret_cast<qxWord>(vcTxShellData(r)));
    EXPECT_EQ(text(r), "> list \"a b\"\nlisting a b\nlisting c\n> ");
    vcEventDestroy(e);
    vcCmdFree(cmd);
}

}   // namespace
