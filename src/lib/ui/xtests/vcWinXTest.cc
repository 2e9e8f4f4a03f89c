// Framework windows on a real X server: creation over a device window with
// its root region, pop-ups and their names, destruction children first,
// the first configure and exposure drawing the regions, and input given
// before the first configure kept until the first exposure.

#include <gtest/gtest.h>

#include "vcBind.h"
#include "vcCmd.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcShowBind.h"
#include "vcStatus.h"
#include "vcFrame.h"
#include "vcLabel.h"
#include "vcTable.h"
#include "vcXTestUtil.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"

#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDDraw.h"
#include "vgDTimer.h"
#include "vgDWindow.h"

#include "vscmCallback.h"
#include "vscmPkg.h"
#include "vscmSym.h"
#include "vscmParse.h"
#include "vscmStr.h"
#include "vscmPrint.h"
#include "vscmPrim.h"

#include "qxDlist.h"
#include "qxErrReport.h"
#include "qxEx.h"
#include "qxPref.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

vcBrastile shellV;

// A native _Refresh painting the region's area with its drawing context.
void paintRefresh(qxWord* args) {
    vcRegion* r = vcEventRegion(reinterpret_cast<vcEvent*>(args[1]));
    vgDFillRect(vcRegionGC(r), vcRegionArea(r));
}
const vscmCallbackRec paintRow = {paintRefresh, "_Refresh", qxVoidVT, 2, {qxIntVT, vcEventVT}};

// A native command recording each event it runs for, and its data.
std::vector<std::string> ranV;
void recordKey(qxWord* args) {
    qxWord word = args[1];
    vscmSexp cell = vscmTypespecConsCopy(vcEventVT, &word);
    ranV.push_back(vscmSexpToString(cell));
}
const vscmCallbackRec recordRow = {recordKey, "record", qxVoidVT, 2, {qxIntVT, vcEventVT}};

// A "vcWin" command: its data is the window.
vcWindow* windowDataV;
void recordWindow(qxWord* args) {
    windowDataV = reinterpret_cast<vcWindow*>(args[0]);
}
const vscmCallbackRec windowRow = {recordWindow, "recordWindow", qxVoidVT, 2,
                                   {vcWindowVT, vcEventVT}};

// A command failing with an ordinary failure.
void failKey(qxWord*) {
    qxExThrow2(qxExFailed, "test", qxErrSevError, "key failed");
}
const vscmCallbackRec failRow = {failKey, "fail", qxVoidVT, 2, {qxIntVT, vcEventVT}};

// A native _Drop keeping the text it was given.
std::string droppedV;
void keepDrop(qxWord* args) {
    droppedV = vcEventString(reinterpret_cast<vcEvent*>(args[1]));
}
const vscmCallbackRec dropRow = {keepDrop, "_Drop", qxVoidVT, 2, {qxIntVT, vcEventVT}};

// A command throwing a tag of its own (not the ordinary failure).
constexpr long userTag = 0x4000;
void throwTag(qxWord*) {
    qxExThrow2(userTag, "test", qxErrSevError, "own tag");
}
const vscmCallbackRec tagRow = {throwTag, "throwTag", qxVoidVT, 2, {qxIntVT, vcEventVT}};

// Binds code in the region's own table to a native command of fac.
void bindNative(vcRegion* r, vcFacility* fac, int code, const vscmCallbackRec* row) {
    vcBind* table = vcBindDuplicate(vcRegionBindings(r));
    vcCmd* cmd = vcCmd_Create(fac, vscmRegisterCallback(vcFacEnv(fac), row), nullptr, nullptr, 0);
    vcBindSet(table, code, cmd);
    vcCmdFree(cmd);
    vcRegionSetBindings(r, table);
    vcBindDestroy(table);
}

struct vcWinX : vcUiX {
    vcFacility* f = nullptr;

    void SetUp() override {
        start(&shellV, "vcWinXTest");
        open();
        f = vcFacCreate("painted", qxIntVT);
        vscmRegisterCallback(vcFacEnv(f), &paintRow);
        vscmRegisterCallback(vcFacEnv(f), &dropRow);
        ranV.clear();
        windowDataV = nullptr;
        vscmParseLine("function _Size(d, s, r, z) {"
                      "  vgSize.SetIdealWidth (s, 120); vgSize.SetIdealHeight (s, 80); }", vcFacEnv(f));
    }
    vcRegion* make(const char* name) {
        qxWord v = 0;
        return vcRegionAlloc(name, f, &v, 0);
    }
    // The pixel at X point (x, y), y downwards.
    unsigned long pixelAt(vgDWindow* w, int x, int y) { return vcXPixelAt(d, w, x, w->height - 1 - y); }
};

constexpr int plain = vcWinNoStatus | vcWinNoMenus | vcWinNoBindings;

TEST_F(vcWinX, AWindowIsDrawnAtItsFirstExposure) {
    vcRegion* shown = make("main");
    vcWindow* w = vcWinCreateRegion(&shellV, nullptr, shown, plain);
    EXPECT_STREQ(vcWinName(w), "main");
    EXPECT_EQ(vcWinLastWindow(), w);
    EXPECT_EQ(vcWinLastTopLevel(), w);
    EXPECT_EQ(vcWinFind("main"), w);
    EXPECT_EQ(vcWinDwindowToWindow(vcWinDwindow(w)), w);
    EXPECT_EQ(vcWinOwnerRegion(w), shown);
    EXPECT_EQ(vcRegionParent(shown), vcWinRegion(w));
    EXPECT_EQ(shellV.refreshCount, 1);
    EXPECT_EQ(w->refCount, 3);   // device layer, creation, list
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
    EXPECT_EQ(shellV.refreshCount, 0);
    EXPECT_EQ(vcWinDwindow(w)->width, 120);
    EXPECT_EQ(vcWinDwindow(w)->height, 80);
    // The painted region covers the window: a pixel in its middle differs
    // from the window's background at a corner only when the fill ran, so
    // probe both against the context's colour rather than a fixed value.
    vgDFlushDisplay(d);
    unsigned long inside = pixelAt(vcWinDwindow(w), 60, 40);
    EXPECT_EQ(inside, pixelAt(vcWinDwindow(w), 2, 2));
    EXPECT_EQ(inside, BlackPixel(d->dpy, DefaultScreen(d->dpy)));
    if (const char* shot = std::getenv("VCWIN_SCREENSHOT")) {
        std::string cmd = std::string("xwd -root -display \"$DISPLAY\" | /usr/bin/convert xwd:- ") + shot;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    // Windows as values: their name, found again by it, 1056 for none.
    qxWord word = reinterpret_cast<qxWord>(w);
    vscmSexp cell = vscmTypespecConsCopy(vcWindowVT, &word);
    EXPECT_STREQ(vscmSexpToString(cell), "#<vcWindowVT main>");
    auto fromText = [](const char* text) {
        qxWord t = reinterpret_cast<qxWord>(text);
        qxTypeConvert(qxStringVT, vcWindowVT, &t);
        return qxTypeReturnDataV;
    };
    EXPECT_EQ(fromText("main"), word);
    vcWinFree(w);   // the converted value's reference
    EXPECT_EQ(FailureOf([&] { fromText("nowhere"); }), "E1056");
    vcWinDestroy(w, nullptr);
    EXPECT_STREQ(vscmSexpToString(cell), "#<vcWindowVT (destroyed)>");
    EXPECT_EQ(vcWinLastWindow(), nullptr);
    EXPECT_TRUE(vcRegionDestroyed(shown));
}

TEST_F(vcWinX, PopupsAreNamedAfterTheirParentAndDieFirst) {
    vcWindow* main = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, make("main"), plain));
    vcWindow* pop = vcWinCopy(vcWinCreatePopupAt(main, make("pop"), 10, 10, plain));
    EXPECT_STREQ(vcWinName(pop), "main->pop");
    EXPECT_EQ(vcWinParent(pop), main);
    EXPECT_EQ(vcWinLastWindow(), pop);
    EXPECT_EQ(vcWinLastTopLevel(), main);

    // A pop-up of a destroyed pop-up goes under the nearest live ancestor.
    vcWinDestroy(pop, nullptr);
    vcWindow* pop2 = vcWinCopy(vcWinCreatePopupAt(pop, make("pop2"), 0, 0, plain));
    EXPECT_STREQ(vcWinName(pop2), "main->pop2");
    EXPECT_EQ(vcWinParent(pop2), main);

    vcWinDestroy(main, nullptr);
    EXPECT_FALSE(vcWinIsAlive(pop2));
    EXPECT_FALSE(vcWinIsAlive(main));
    EXPECT_STREQ(vcWinName(main), "(destroyed)");
    EXPECT_EQ(vcWinLastWindow(), nullptr);
    EXPECT_EQ(shellV.refreshCount, 0);
    EXPECT_EQ(FailureOf([&] { vcWinRegion(main); }), "E1330");
    EXPECT_EQ(FailureOf([&] { vcWinKey(main, 'a', 1, 1); }), "E1330");
    // Left: the test's references and the pop-ups' links to their parent
    // (the device layer's go when the device windows' end is processed).
    pumpUntil([&] { return main->refCount == 3 && pop2->refCount == 1; });
    EXPECT_EQ(main->refCount, 3);
    EXPECT_EQ(pop2->refCount, 1);
    vcWinFree(pop2);
    vcWinFree(pop);
    vcWinFree(main);
}

TEST_F(vcWinX, APopupsTitleBarShowsTheLastPartOfItsNameAndTheWindowLayerTheWhole) {
    vcWindow* sized = vcWinCreateRegion(&shellV, nullptr, make("sized"), plain);
    vcWindow* pop = vcWinCreatePopupAt(sized, make("pop"), 10, 10, plain);
    vcWindow* deeper = vcWinCreatePopupAt(pop, make("deeper"), 0, 0, plain);
    EXPECT_STREQ(vcWinTitle(pop), "sized->pop");
    EXPECT_STREQ(vcWinTitle(deeper), "sized->pop->deeper");
    EXPECT_EQ(vcXProperty(sized, "WM_NAME"), "WM_NAME(STRING) = \"sized\"\n");
    EXPECT_EQ(vcXProperty(pop, "WM_NAME"), "WM_NAME(STRING) = \"pop\"\n");
    EXPECT_EQ(vcXProperty(deeper, "WM_NAME"), "WM_NAME(STRING) = \"deeper\"\n");
    // A new title: the window layer keeps the whole text, the title bar
    // shows it by the same rule; a top-level window shows all of it.
    vcWinSetTitle(pop, "Find->File name");
    EXPECT_STREQ(vcWinTitle(pop), "Find->File name");
    EXPECT_EQ(vcXProperty(pop, "WM_NAME"), "WM_NAME(STRING) = \"File name\"\n");
    vcWinSetTitle(sized, "at->10 20");
    EXPECT_EQ(vcXProperty(sized, "WM_NAME"), "WM_NAME(STRING) = \"at->10 20\"\n");
    // The icon name is never cut.
    vcWinSetIconName(pop, "sized->pop");
    EXPECT_EQ(vcXProperty(pop, "WM_ICON_NAME"), "WM_ICON_NAME(STRING) = \"sized->pop\"\n");
    vcWinDestroy(sized, nullptr);
}

TEST_F(vcWinX, CreationErrors) {
    vcRegion* a = vcRegionCopy(make("a"));
    EXPECT_EQ(FailureOf([&] { vcWinCreateRegion(nullptr, nullptr, a, plain); }), "E1332");
    vcRegionDestroy(a);
    vcRegionFree(a);
    vcRegion* dead = vcRegionCopy(make("dead"));
    vcRegionDestroy(dead);
    EXPECT_EQ(FailureOf([&] { vcWinCreateRegion(&shellV, nullptr, dead, plain); }), "E1333");
    vcRegionFree(dead);
    EXPECT_EQ(vcWinLastWindow(), nullptr);
    EXPECT_EQ(shellV.refreshCount, 0);
}

TEST_F(vcWinX, InputBeforeTheFirstConfigureWaitsForTheFirstExposure) {
    vcRegion* shown = make("main");
    bindNative(shown, f, 'a', &recordRow);
    bindNative(shown, f, 'b', &recordRow);
    bindNative(shown, f, 296, &recordRow);
    vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, shown, plain));
    vcWinKey(w, 'a', 5, 6);
    vcWinKey(w, 296, 7, 8);
    vcWinKey(w, 'b', 9, 10);
    vcWinKey(w, 296, 11, 12);
    ASSERT_NE(w->queuedInput, nullptr);
    ASSERT_EQ(qxDlistSize(w->queuedInput), 2);
    auto* first = static_cast<vcEvent*>(qxDlistHead(w->queuedInput));
    EXPECT_EQ(vcEventCh(first), 'a');
    EXPECT_EQ(vcEventX(first), 5);
    EXPECT_EQ(w->stateA & vcWinMotionPending, vcWinMotionPending);
    EXPECT_EQ(w->pointerX, 11);
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
    EXPECT_EQ(w->queuedInput, nullptr);
    EXPECT_EQ(w->stateA & vcWinMotionPending, 0);
    // The motion first, once, at its last place; then the keys in order.
    EXPECT_EQ(ranV, (std::vector<std::string>{"#<vcEventVT Ch=296 .=(11,12) Win=main>",
                                              "#<vcEventVT Ch=97 .=(5,6) Win=main>",
                                              "#<vcEventVT Ch=98 .=(9,10) Win=main>"}));
    vcWinDestroy(w, nullptr);
    vcWinFree(w);
}

TEST_F(vcWinX, KeysRunTheirCommandsWithTheRightData) {
    vcRegion* shown = make("main");
    bindNative(shown, f, 'a', &recordRow);
    bindNative(shown, vcWinFacV, 'w', &windowRow);
    bindNative(shown, f, 'x', &failRow);
    vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, shown, plain));
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));

    vcWinKey(w, 'a', 5, 6);
    EXPECT_EQ(ranV, std::vector<std::string>{"#<vcEventVT Ch=97 .=(5,6) Win=main>"});
    vcWinKey(w, 'w', 1, 1);
    EXPECT_EQ(windowDataV, w);
    vcWinKey(w, 'q', 1, 1);   // bound nowhere: nothing runs
    EXPECT_EQ(ranV.size(), 1u);

    // A failing command is reported and the next key still runs.
    {
        vcReportCapture capture;
        vcWinKey(w, 'x', 1, 1);
        EXPECT_NE(capture.text().find("key failed"), std::string::npos) << capture.text();
    }
    // A command line matching no command: 1331 reported, or 0 answered.
    {
        vcReportCapture capture;
        vcWinRunCmdline(w, nullptr, "no such %s command");
        EXPECT_NE(capture.text().find("no such %s command"), std::string::npos)
            << capture.text();
        EXPECT_EQ(vcWinRunCmdline2(w, nullptr, "nothing"), 0);
    }
    vcWinKey(w, 'a', 7, 8);
    EXPECT_EQ(ranV.size(), 2u);

    // With a window grab only the grab's bindings count.
    vcBind* grab = vcBindCreate(nullptr, nullptr);
    w->grabTs = qxIntVT;
    w->grabBindings = grab;
    vcWinKey(w, 'a', 5, 6);
    EXPECT_EQ(ranV.size(), 2u);
    w->grabTs = nullptr;
    w->grabBindings = nullptr;
    vcBindDestroy(grab);

    // Typed on the real server: xdotool's key reaches the command.
    std::string cmd = "xdotool key --window " + std::to_string(vcWinDwindow(w)->xid) + " a";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ASSERT_TRUE(pumpUntil([&] { return ranV.size() == 3; }));
    EXPECT_EQ(ranV[2].rfind("#<vcEventVT Ch=97 ", 0), 0u);
    vcWinDestroy(w, nullptr);
    vcWinFree(w);
}

TEST_F(vcWinX, AForwardingWindowRunsTheTargetsCommandAtTranslatedPoints) {
    vcRegion* shown = make("target");
    bindNative(shown, f, 'a', &recordRow);
    vcWindow* target = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, shown, plain));
    int at = 30;
    vcWindow* from = vcWinCopy(vcWinCreatePopupAt(target, make("from"), at, at, plain));
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(target) && vcWinEverRefreshed(from); }));
    vcWinForward(from, target);
    EXPECT_EQ(target->forwardFrom, from);
    int x = 5, y = 6;
    vgDWindowTranslate(vcWinDwindow(from), vcWinDwindow(target), &x, &y);
    vcWinKey(from, 'a', 5, 6);
    ASSERT_EQ(ranV.size(), 1u);
    EXPECT_EQ(ranV[0], "#<vcEventVT Ch=97 .=(" + std::to_string(x) + "," + std::to_string(y) +
                           ") Win=target>");
    // Destroying the source ends the forwarding and its references.
    vcWinDestroy(from, nullptr);
    EXPECT_EQ(target->forwardFrom, nullptr);
    EXPECT_EQ(from->forwardTo, nullptr);
    vcWinDestroy(target, nullptr);
    vcWinFree(from);
    vcWinFree(target);
}

TEST_F(vcWinX, DropsAreHandedOnAsData) {
    vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, make("main"), plain));
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
    for (const std::string& text : {std::string("50%s %n %d%%"), std::string(100000, 'x')}) {
        droppedV.clear();
        vgDProcessDrop(vcWinDwindow(w), text.c_str(), 10, 10);
        EXPECT_EQ(droppedV, text);
    }
    vcWinDestroy(w, nullptr);
    vcWinFree(w);
}

TEST_F(vcWinX, QueuedRedrawsAndResizesRunBeforeBlocking) {
    vcRegion* shown = make("main");
    vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, shown, plain));
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
    int before = w->refCount;
    // Queued twice, redrawn at once: the queue's entry only drops its
    // reference at the next run.
    vcWinQueueRedraw(w);
    vcWinQueueRedraw(w);
    EXPECT_EQ(w->refCount, before + 1);
    vcWinRedraw(w);
    EXPECT_EQ(w->stateA & vcWinRedrawQueued, 0);
    vcWinBeforeBlocking(0);
    EXPECT_EQ(w->refCount, before);

    // A larger request reaches the device window through the resize queue.
    vscmParseLine("function _Size(d, s, r, z) {"
                  "  vgSize.SetIdealWidth (s, 150); vgSize.SetIdealHeight (s, 90); }",
                  vcFacEnv(f));
    vcRegionRequestSize(shown);   // queues the window's resize
    EXPECT_EQ(w->stateA & vcWinResizeQueued, vcWinResizeQueued);
    vcWinBeforeBlocking(0);
    EXPECT_EQ(w->refCount, before);
    ASSERT_TRUE(pumpUntil([&] { return vcWinDwindow(w)->width == 150; }));
    EXPECT_EQ(vcWinDwindow(w)->height, 90);
    // Queued, then destroyed: the run only drops the reference.
    vcWinQueueResize(w);
    vcWinDestroy(w, nullptr);
    vcWinBeforeBlocking(0);
    vcWinFree(w);
}

// A destroy, close or refresh notifier noting its label (the data) and
// whether the window it is told of is still alive.
std::vector<std::string> notedV;
void noteWindow(qxWord label, qxWord window, qxWord, qxWord) {
    auto* w = reinterpret_cast<vcWindow*>(window);
    notedV.push_back(std::string(reinterpret_cast<const char*>(label)) +
                     (vcWinIsAlive(w) ? " alive" : " destroyed"));
}
qxWord label(const char* text) {
    return reinterpret_cast<qxWord>(text);
}

TEST_F(vcWinX, NotifiersTellOfDestroyingClosingAndTheFirstDrawing) {
    notedV.clear();
    vcWindow* main = vcWinCreateRegion(&shellV, nullptr, make("main"), plain);
    vcWindow* pop = vcWinCreatePopupAt(main, make("pop"), 0, 0, plain);
    vcWinCallOnRefresh(main, noteWindow, label("drawn"));
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(main) && vcWinEverRefreshed(pop); }));
    EXPECT_EQ(notedV, std::vector<std::string>{"drawn alive"});
    EXPECT_EQ(main->refreshNotifiers, nullptr);   // called once, then freed

    // With close notifiers a close leaves the window alive; without, it
    // destroys it.
    notedV.clear();
    vcWinCallOnClose(main, noteWindow, label("close"));
    vcWinDestroyNotify(pop, noteWindow, label("pop"));
    vcWinClose(main);
    vcWinClose(pop);
    EXPECT_TRUE(vcWinIsAlive(main));
    EXPECT_EQ(notedV, (std::vector<std::string>{"close alive", "pop destroyed"}));

    // The parent's notifiers run before its children are destroyed.
    notedV.clear();
    vcWindow* pop2 = vcWinCreatePopupAt(main, make("pop2"), 0, 0, plain);
    vcWinDestroyNotify(pop2, noteWindow, label("child"));
    vcWinDestroyNotify(main, noteWindow, label("parent"));
    vcWinDestroy(main, nullptr);
    EXPECT_EQ(notedV, (std::vector<std::string>{"parent destroyed", "child destroyed"}));
}

TEST_F(vcWinX, AHiddenWindowShownBeforeItsFirstDrawingIsWaitedFor) {
    vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, make("main"), plain | vcWinHidden));
    EXPECT_EQ(shellV.refreshCount, 0);   // not counted while hidden
    EXPECT_FALSE(vcWinIsMapped(w));
    vcWinShow(w);
    EXPECT_EQ(shellV.refreshCount, 1);
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
    EXPECT_EQ(shellV.refreshCount, 0);
    EXPECT_TRUE(vcWinIsMapped(w));
    vcWinHide(w);
    vcWinShow(w);   // drawn already: not counted again
    EXPECT_EQ(shellV.refreshCount, 0);

    EXPECT_EQ(vcWinDdisplay(w), d);
    EXPECT_EQ(vcWinBrastile(w), &shellV);
    EXPECT_TRUE(vcWinHasCmdline(w));
    EXPECT_FALSE(vcWinIsBusy(w));
    EXPECT_FALSE(vcWinIsIconified(w));
    vcWinSetConfirmMessage(w, "sure?");
    EXPECT_STREQ(vcWinConfirmMessage(w), "sure?");
    vcWinSetTitle(w, "renamed");
    EXPECT_STREQ(vcWinTitle(w), "renamed");
    EXPECT_EQ(vcWinFind("renamed"), w);
    vcWindow* pop = vcWinCreatePopupAt(w, make("pop"), 0, 0, plain);
    vcWindow* pop2 = vcWinCreatePopupAt(pop, make("pop2"), 0, 0, plain);
    EXPECT_EQ(vcWinAncestor(pop2), w);
    EXPECT_EQ(vcWinLastNthWindow(1), pop2);
    EXPECT_EQ(vcWinLastNthWindow(0), pop2);
    EXPECT_EQ(vcWinLastNthWindow(2), pop);
    EXPECT_EQ(vcWinLastNthWindow(99), w);
    vcWinDestroy(w, nullptr);
    EXPECT_EQ(vcWinLastNthWindow(1), nullptr);
    vcWinFree(w);
}

TEST_F(vcWinX, LosingTheSelectionTellsTheOwningRegionOnce) {
    vscmParseLine("function _ClearSelection(r) note (vcRegion.Name (r));", vcFacEnv(f));
    vcRegion* shown = make("owner");
    vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, shown, plain));
    w->selectionOwner = vcRegionCopy(shown);
    d->selectionLost(vcWinDwindow(w), w);
    EXPECT_EQ(w->selectionOwner, nullptr);
    d->selectionLost(vcWinDwindow(w), w);   // no owner: nothing
    EXPECT_EQ(Script("trace;"), "`(\"owner\")");
    vcWinDestroy(w, nullptr);
    EXPECT_EQ(FailureOf([&] { d->selectionLost(w->dwindow, w); }), "E1330");
    vcWinFree(w);
}

TEST_F(vcWinX, AnOwnTagPassesThroughTheDeviceLayerToTheLoopsFrame) {
    vcRegion* shown = make("main");
    bindNative(shown, f, 't', &tagRow);
    bindNative(shown, f, 'a', &recordRow);
    vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, shown, plain));
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
    long tag = 0;
    EXPECT_EQ(FailureOf([&] { vcWinKey(w, 't', 1, 1); }, &tag), "E0");
    EXPECT_EQ(tag, userTag);

    // Typed: the tag leaves the X dispatch and reaches this frame; the next
    // key still runs.
    std::string cmd = "xdotool key --window " + std::to_string(vcWinDwindow(w)->xid) + " t a";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    tag = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (tag == 0 && std::chrono::steady_clock::now() < end) {
        FailureOf([&] { pumpUntil([] { return false; }); }, &tag);
    }
    EXPECT_EQ(tag, userTag);
    ASSERT_TRUE(pumpUntil([&] { return ranV.size() == 1; }));
    vcWinDestroy(w, nullptr);
    vcWinFree(w);
}

// The cursor a device window was last given.
int cursorOf(vcWindow* w) {
    return vcWinDwindow(w)->cursor;
}

TEST_F(vcWinX, WhileAnyWindowIsBusyEveryWindowShowsTheWaitCursor) {
    vcWindow* a = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, make("a"), plain));
    vcWindow* b = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, make("b"), plain));
    vcWindow* c = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, make("c"), plain));
    vcWinForward(c, a);
    EXPECT_EQ(cursorOf(c), 8);   // Slash while forwarding
    EXPECT_EQ(vcWinSetCursor(a, 3), 1);
    struct Step {
        vcWindow* w;
        int on;
        int a, b, c;
    } steps[] = {
        {a, 1, 6, 6, 6}, {b, 1, 6, 6, 6}, {a, 0, 6, 6, 6},   // one still busy: all Wait
        {b, 0, 3, 1, 8},                                     // none: their own, Slash
        {a, 1, 6, 6, 6}, {a, 1, 6, 6, 6}, {a, 0, 3, 1, 8},   // twice on counts once
    };
    for (const Step& s : steps) {
        vcWinBusy(s.w, s.on);
        EXPECT_EQ(cursorOf(a), s.a) << vcWinName(s.w) << s.on;
        EXPECT_EQ(cursorOf(b), s.b) << vcWinName(s.w) << s.on;
        EXPECT_EQ(cursorOf(c), s.c) << vcWinName(s.w) << s.on;
        EXPECT_EQ(vcWinIsBusy(s.w), s.on);
    }
    // The busy mark alone shows Wait on its window only.
    vcWinBusy1(b, 1);
    EXPECT_EQ(cursorOf(b), 6);
    EXPECT_EQ(cursorOf(a), 3);
    vcWinBusy1(b, 0);
    // A window made while one is busy shows Wait; destroying the busy
    // window gives every other window its own cursor back.
    vcWinBusy(b, 1);
    vcWindow* d2 = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, make("d"), plain));
    EXPECT_EQ(cursorOf(d2), 6);
    vcWinDestroy(b, nullptr);
    EXPECT_EQ(cursorOf(a), 3);
    EXPECT_EQ(cursorOf(d2), 1);
    EXPECT_EQ(cursorOf(c), 8);
    vcWinUnforward(c);
    EXPECT_EQ(cursorOf(c), 1);
    for (vcWindow* w : {a, b, c, d2}) {
        vcWinDestroy(w, nullptr);
        vcWinFree(w);
    }
}

TEST_F(vcWinX, ForwardingMovesTheFocusAndEndingItMovesItBackOnlyWhenItArrivedThere) {
    vcWindow* target = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, make("target"), plain));
    vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, make("w"), plain));
    w->stateB |= vcWinFocus;
    vcWinForward(w, target);
    EXPECT_FALSE(vcWinHasFocus(w));
    EXPECT_TRUE(vcWinHasFocus(target));
    vcWinUnforward(w);   // the focus never arrived on w itself
    EXPECT_TRUE(vcWinHasFocus(target));
    EXPECT_FALSE(vcWinHasFocus(w));
    vcWinForward(w, target);
    w->stateB |= vcWinFocusArrived;
    vcWinUnforward(w);
    EXPECT_FALSE(vcWinHasFocus(target));
    EXPECT_TRUE(vcWinHasFocus(w));
    EXPECT_EQ(target->forwardFrom, nullptr);
    vcWinDestroy(target, nullptr);
    EXPECT_EQ(FailureOf([&] { vcWinForward(w, target); }), "E1330");
    vcWinDestroy(w, nullptr);
    vcWinFree(w);
    vcWinFree(target);
}

TEST_F(vcWinX, GrabsKeepTheirBindingsAndUnwrapNativeScriptValues) {
    vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, make("main"), plain));
    vcBind* table = vcBindCreate(nullptr, nullptr);
    qxWord seven = 7;
    qxWord cell = reinterpret_cast<qxWord>(vscmTypespecConsCopy(qxIntVT, &seven));
    vcWinGrabData(w, table, vscmVT, &cell);
    EXPECT_EQ(w->grabTs, qxIntVT);
    EXPECT_EQ(w->grabData, 7u);
    EXPECT_EQ(table->refCount, 2u);
    // A plain script value is kept as one, a collector root meanwhile.
    qxWord list = reinterpret_cast<qxWord>(vscmParseLine("list (1, 2);", nullptr));
    vcWinGrabData(w, table, vscmVT, &list);   // the first grab is released
    EXPECT_EQ(w->grabTs, vscmVT);
    EXPECT_EQ(table->refCount, 2u);
    vcWinGrab(w, nullptr);
    EXPECT_EQ(w->grabTs, nullptr);
    EXPECT_EQ(table->refCount, 1u);
    testing::internal::CaptureStderr();
    vcWinUngrabData(w);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vcWinUnGrabRegion called without a grab active\n");
    // vcWinGrab grabs with the shown region's data.
    vcWinGrab(w, table);
    EXPECT_EQ(w->grabTs, qxIntVT);
    vcWinUngrabData(w);
    vcBindDestroy(table);
    vcWinDestroy(w, nullptr);
    vcWinFree(w);
}

TEST_F(vcWinX, ServicesWithoutAStatusLineDefaultActionAndSelection) {
    vscmParseLine("function _ClearSelection(r) note (vcRegion.Name (r));"
                  "function _Activate(d, e) note (\"activated\");", vcFacEnv(f));
    vcRegion* shown = make("main");
    vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, shown, plain));
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
    // No status line here or above: status calls do nothing.
    vcWindow* pop = vcWinCreatePopupAt(w, make("pop"), 0, 0, plain);
    EXPECT_FALSE(vcWinHasStatus(pop));
    vcWinClearStatus(pop);
    vcWinAddStatus(pop, "text %s");
    status_msg(pop, "more");
    vcWinModified(w, 3);
    EXPECT_TRUE(vcWinIsModified(w));
    vcWinModified(w, 2);
    EXPECT_FALSE(vcWinIsModified(w));

    EXPECT_EQ(vcWinDefaultAction(w, nullptr), 0);
    vcWinSetDefaultAction(w, shown);
    EXPECT_EQ(vcWinGetDefaultAction(w), shown);
    vcEvent* e = vcEventCreate(1, 1, 307, nullptr, w, shown, nullptr);
    EXPECT_EQ(vcWinDefaultAction(w, e), 1);
    vcEventDestroy(e);
    vcWinSetDefaultAction(w, nullptr);

    // The selection: a new owner tells the one before it.
    vcRegion* other = make("other");
    vcRegionAddChild(shown, other);
    vcWinStoreCutBuffer(w, shown, "abc", 3);
    vcWinStoreCutBuffer(w, shown, "abcd", 4);   // the same owner: told nothing
    vcWinStoreCutBuffer(w, other, "xyz%s", 5);
    EXPECT_EQ(vcWinSelectionOwner(&shellV), other);
    EXPECT_EQ(Script("trace;"), "`(\"main\" \"activated\")");
    EXPECT_EQ(vcWinInterrupt(w, f), 0);
    vcWinVisualBell(w);
    vcWinDestroy(w, nullptr);
    EXPECT_EQ(FailureOf([&] { vcWinVisualBell(w); }), "E1330");
    vcWinFree(w);
}

TEST_F(vcWinX, PopupsMoveBetweenParents) {
    vcWindow* a = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, make("a"), plain));
    vcWindow* b = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, make("b"), plain));
    vcRegion* owner = make("owner");
    vcRegionAddChild(vcWinOwnerRegion(a), owner);
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(a) != 0; }));
    vcWindow* pop = vcWinCopy(vcWinCreatePopup(a, make("pop"), owner, plain));
    EXPECT_STREQ(vcWinName(pop), "a->pop");
    vcWinMoveReparent(pop, b, 5, 5);
    EXPECT_EQ(vcWinParent(pop), b);
    EXPECT_EQ(qxDlistSize(a->children), 0);
    EXPECT_EQ(qxDlistSize(b->children), 1);
    vcWinPinup(pop, nullptr);
    EXPECT_EQ(vcWinParent(pop), nullptr);
    EXPECT_EQ(qxDlistSize(b->children), 0);
    vcWinPinup(pop, a);
    EXPECT_EQ(vcWinParent(pop), a);
    vcWinDestroy(b, nullptr);
    EXPECT_EQ(FailureOf([&] { vcWinPinup(pop, b); }), "E1330");
    EXPECT_TRUE(vcWinIsAlive(pop));
    vcWinMove(pop, 20, 20);
    vcWinDestroy(a, nullptr);   // takes the pop-up with it
    EXPECT_FALSE(vcWinIsAlive(pop));
    vcWinMove(pop, 1, 1);       // nothing left to move
    for (vcWindow* w : {a, b, pop}) vcWinFree(w);
}

// A shell refresh notifier counting its calls.
int shellDrawnV;
void shellDrawn(qxWord, qxWord, qxWord, qxWord) {
    shellDrawnV++;
}

TEST_F(vcWinX, CreationVariantsIconsMacrosAndTheShellsFirstDrawing) {
    shellDrawnV = 0;
    vcZbCallOnRefresh(&shellV, shellDrawn, 0);
    vcWindow* data = vcWinCopy(vcWinCreateData(&shellV, f, "data", nullptr, 5, 70, 50, plain));
    vcWindow* hidden = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, make("hidden"),
                                                   plain | vcWinHidden | vcWinNoMacros));
    EXPECT_EQ(vcRegionGetData(vcWinOwnerRegion(data)), 5u);
    EXPECT_TRUE(vcRegionMacroOn(vcWinRegion(data)));
    EXPECT_TRUE(vcRegionMacroOn(vcWinOwnerRegion(data)));
    EXPECT_FALSE(vcRegionMacroOn(vcWinOwnerRegion(hidden)));
    vcWinShow(hidden);
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(data) != 0; }));
    EXPECT_EQ(vcWinDwindow(data)->width, 70);
    EXPECT_EQ(vcWinDwindow(data)->height, 50);
    // The shell's notifiers wait for the hidden window shown meanwhile.
    EXPECT_EQ(shellDrawnV, vcWinEverRefreshed(hidden) ? 1 : 0);
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(hidden) != 0; }));
    EXPECT_EQ(shellDrawnV, 1);

    // Icons: a bitmap file and its mask; a name that does not read keeps
    // the old icon.
    char dir[] = "/tmp/vcwinXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string icon = std::string(dir) + "/icon";
    for (const std::string& path : {icon, icon + "_mask"}) {
        FILE* file = fopen(path.c_str(), "w");
        fputs("#define i_width 2\n#define i_height 2\nstatic char i_bits[] = {\n0x01, 0x02};\n",
              file);
        fclose(file);
    }
    EXPECT_EQ(vcWinIcon(data, icon.c_str()), 1);
    EXPECT_NE(data->icon, nullptr);
    EXPECT_NE(data->iconMask, nullptr);
    EXPECT_EQ(vcWinIcon(data, (std::string(dir) + "/none").c_str()), 0);
    EXPECT_NE(data->icon, nullptr);
    vcWinSetIconName(data, "iconic");
    vcWindow* withIcon = vcWinCopy(vcWinCreate(&shellV, nullptr, make("i"), icon.c_str(), plain));
    EXPECT_NE(withIcon->icon, nullptr);
    EXPECT_EQ(vcWinIcon(withIcon, nullptr), 1);
    EXPECT_EQ(withIcon->icon, nullptr);
    std::system((std::string("rm -rf ") + dir).c_str());
    for (vcWindow* w : {data, hidden, withIcon}) {
        vcWinDestroy(w, nullptr);
        vcWinFree(w);
    }
}

// The device timers of the display, as their functions.
std::vector<vgDTimerProc> timersOf(vgDDisplay* d) {
    std::vector<vgDTimerProc> fns;
    for (qxDlistCell* c = d->timers->head.next; c != &d->timers->tail; c = c->next) {
        fns.push_back(static_cast<vgDTimer*>(c->element)->fn);
    }
    return fns;
}

TEST_F(vcWinX, EachInputStartsTheCollectionCycleAgain) {
    shellV.fac = vcFacCreate("vcZb", vcWindowVT);
    vcZbAddPrefs(&shellV);
    qxWord ms = 40;
    qxPrefSetval(vcFacPreferences(shellV.fac), "gc_timeout", &ms);
    vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, make("main"), plain));
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
    EXPECT_TRUE(timersOf(d).empty());
    vcWinKey(w, 'q', 1, 1);
    std::vector<vgDTimerProc> armed = timersOf(d);
    ASSERT_EQ(armed.size(), 1u);
    vgDTimerProc collection = armed[0];
    // Input before it fires cancels it and arms it again: still one.
    vcWinKey(w, 296, 2, 2);
    EXPECT_EQ(timersOf(d), armed);
    int gc = 0, bindings = 0;
    vcWin_TimersArmed(&gc, &bindings);
    EXPECT_EQ(gc, 1);
    EXPECT_EQ(bindings, 0);   // no bindings display in this window
    // gc_timeout after the last input the collection runs and arms the
    // purge, which arms the next look a minute later.
    // (Each step waits in the loop: a timer is armed all along, and its
    // expiry wakes the loop.)
    Script("garbage := list (1, 2, 3); garbage = nil;");
    auto waitFor = [&](auto done) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end) vgDProcess(d);
        return done();
    };
    ASSERT_TRUE(waitFor([&] { return timersOf(d).size() == 1 && timersOf(d)[0] != collection; }));
    ASSERT_TRUE(waitFor([&] { return timersOf(d).size() == 1 && timersOf(d)[0] == collection; }));
    vcWinKey(w, 'q', 1, 1);
    EXPECT_EQ(timersOf(d).size(), 1u);
    vcWinDestroy(w, nullptr);
    vcWinFree(w);
}

TEST_F(vcWinX, StatusTextGoesToTheNearestStatusLineAndTellsOfFailedDrops) {
    vcStatusFacV = vcFacCreate("vcStaticText", vscmVT);
    vscmParseLine("function Clear(r) note (\"clear\"); function Add(r, t) note (t);",
                  vcFacEnv(vcStatusFacV));
    vcFacility* plainFac = vcFacCreate("plain", qxIntVT);
    qxWord v = 0;
    vcRegion* shown = vcRegionAlloc("main", plainFac, &v, 0);
    vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, shown, plain));
    // The frame is not built yet: the window is given a status line by hand.
    vcRegion* status = vcRegionAlloc("status", vcStatusFacV, &v, 0);
    vcRegionAddChild(shown, status);
    w->status = status;
    vcWindow* pop = vcWinCreatePopupAt(w, make("pop"), 0, 0, plain);
    EXPECT_TRUE(vcWinHasStatus(pop));
    status_msg(pop, "from the pop-up");
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
    vgDProcessDrop(vcWinDwindow(w), "50%s %n", 3, 4);
    // (The device layer turns X's downward y into the window's upward y.)
    std::string y = std::to_string(vcWinDwindow(w)->height - 1 - 4);
    EXPECT_EQ(Script("reverse (trace);"), "`(\"clear\" \"from the pop-up\" \"clear\" \"Drop failed (3, " +
                                              y + "): 50%s %n\")");
    w->status = nullptr;
    vcWinDestroy(w, nullptr);
    vcWinFree(w);
}

// Binds code in the region's own table to a named native command.
vcCmd* bindNamed(vcRegion* r, vcFacility* fac, int code, const char* name) {
    vcBind* table = vcBindDuplicate(vcRegionBindings(r));
    vcCmd* cmd = vcCmd_Create(fac, vscmRegisterCallback(vcFacEnv(fac), &recordRow), name, nullptr, 0);
    vcBindSet(table, code, cmd);
    vcCmdFree(cmd);
    vcRegionSetBindings(r, table);
    vcBindDestroy(table);
    return cmd;
}

TEST_F(vcWinX, TheBindingsDisplayShowsTheButtonsCommandsUnderTheModifiers) {
    vcShowBindInit();
    vcRegion* shown = make("main");
    bindNamed(shown, f, 291, "open");
    bindNamed(shown, f, 290, "close");
    bindNamed(shown, f, 291 + 0x80, "ctl-open");
    bindNamed(shown, f, 295 + 0x40 + 0x200, "alt-shift-right");
    vcCmd* start = bindNamed(shown, f, 293, "gesture-start");
    vcCmd* stroke = vcCmd_Create(f, vscmRegisterCallback(vcFacEnv(f), &recordRow), "stroke", nullptr, 0);
    qxSymStore(vcFacGestures(f), "", reinterpret_cast<qxWord>(stroke));   // the table's reference
    vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, shown, plain));
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
    struct Case {
        int modifiers, buttons;
        std::vector<std::string> texts;
    } cases[] = {
        {0, 0, {"", "open", "gesture-start", ""}},
        {0, 1, {"", "close", "gesture-start", ""}},   // button 1 held: its release
        {2, 0, {"Control", "ctl-open", "", ""}},
        {5, 0, {"Alt Shift", "", "", "alt-shift-right"}},
        {7, 0, {"Alt Control Shift", "", "", ""}},
    };
    for (const Case& c : cases) {
        std::string texts[4];
        vcShowBind_Texts(w, 10, 10, c.modifiers, c.buttons, texts);
        EXPECT_EQ(std::vector<std::string>(texts, texts + 4), c.texts) << c.modifiers << c.buttons;
    }
    // The gesture-start command shows the command of the empty stroke.
    qxWord word = reinterpret_cast<qxWord>(start);
    vscmFuncall1(vscmStaticStringToSymbol("SetGestureStart"), vcFacEnv(vcShowBindFacV), qxVoidVT,
                 vcCmdVT, &word);
    std::string texts[4];
    vcShowBind_Texts(w, 10, 10, 0, 0, texts);
    EXPECT_EQ(texts[2], "stroke");
    // The lookup moved no focus; a region that is no display is refused.
    EXPECT_EQ(FailureOf([&] { vcShowBindUpdate(shown, w, 1, 1); }), "E1341");
    vcWinUpdateBindings(w, 1, 1);   // no display in this window: nothing
    vcWinDestroy(w, nullptr);
    vcWinFree(w);
}

// A command that records its event and destroys its window.
void recordAndClose(qxWord* args) {
    recordKey(args);
    vcWinDestroy(vcEventWindow(reinterpret_cast<vcEvent*>(args[1])), nullptr);
}
const vscmCallbackRec closeRow = {recordAndClose, "recordAndClose", qxVoidVT, 2,
                                  {qxIntVT, vcEventVT}};

// The time limit of a loop that waits for typed keys.
void giveUp(qxWord window) {
    vcWinDestroy(reinterpret_cast<vcWindow*>(window), nullptr);
}

TEST_F(vcWinX, MainsLoopFrameReportsAnOwnTagAndTheNextKeyStillRuns) {
    vcRegion* shown = make("main");
    bindNative(shown, f, 't', &tagRow);
    bindNative(shown, f, 'a', &closeRow);
    vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, shown, plain));
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
    vgDTimer* limit = vgDTimerRegister(d, 20000, giveUp, reinterpret_cast<qxWord>(w), 0);
    std::string cmd = "xdotool key --window " + std::to_string(vcWinDwindow(w)->xid) + " t a &";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    vcReportCapture capture;
    vcZb_Loop(&shellV);   // returns once the window is gone
    vgDTimerCancel(limit);
    EXPECT_NE(capture.text().find("own tag"), std::string::npos) << capture.text();
    ASSERT_EQ(ranV.size(), 1u);
    EXPECT_EQ(ranV[0].rfind("#<vcEventVT Ch=97 ", 0), 0u);
    EXPECT_FALSE(vcWinIsAlive(w));
    vcWinFree(w);
}

// The pointer's place on the screen, as xdotool tells it.
std::pair<int, int> pointerOnScreen() {
    FILE* out = popen("xdotool getmouselocation", "r");
    int x = -1, y = -1;
    if (out != nullptr) {
        if (fscanf(out, "x:%d y:%d", &x, &y) != 2) x = y = -1;
        pclose(out);
    }
    return {x, y};
}

TEST_F(vcWinX, ArrowMovesThePointerOnePixel) {
    vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, make("main"), plain));
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
    // (The device layer moves the pointer only while it is on the window.)
    std::string cmd = "xdotool mousemove --window " + std::to_string(vcWinDwindow(w)->xid) + " 20 20";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    struct Step {
        int code, dx, dy;   // screen y grows downwards
    } steps[] = {{280, -1, 0}, {281, 1, 0}, {282, 0, -1}, {283, 0, 1}, {'a', 0, 0}};
    for (const Step& s : steps) {
        std::pair<int, int> before = pointerOnScreen();
        vcEvent* e = vcEventCreate(0, 0, s.code, nullptr, w, vcWinRegion(w), nullptr);
        qxWord window = reinterpret_cast<qxWord>(w), event = reinterpret_cast<qxWord>(e);
        vscmFuncall2(vscmStaticStringToSymbol("Arrow"), vcFacEnv(vcWinFacV), qxVoidVT, vcWindowVT,
                     &window, vcEventVT, &event);
        vcEventDestroy(e);
        vgDFlushDisplay(d);
        std::pair<int, int> after = pointerOnScreen();
        EXPECT_EQ(after.first - before.first, s.dx) << s.code;
        EXPECT_EQ(after.second - before.second, s.dy) << s.code;
    }
    vcWinDestroy(w, nullptr);
    vcWinFree(w);
}

TEST_F(vcWinX, ErrorFilesAreReportedIntoTheWindowWhichIsBusyMeanwhile) {
    vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, make("main"), plain));
    char dir[] = "/tmp/vcwinerrXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/errors";
    FILE* file = fopen(path.c_str(), "w");
    fputs("test: Error 5: first %s %n\ntest: Warning 6: second\n", file);
    fclose(file);
    {
        vcReportCapture capture;
        vcZbReadErrorFile(w, path.c_str());
        std::string text = capture.text();
        EXPECT_NE(text.find("first %s %n"), std::string::npos) << text;
        EXPECT_NE(text.find("second"), std::string::npos) << text;
    }
    EXPECT_FALSE(vcWinIsBusy(w));
    EXPECT_EQ(FailureOf([&] { vcZbReadErrorFile(w, (std::string(dir) + "/none").c_str()); }),
              "E1001");
    EXPECT_EQ(FailureOf([&] { vcZbReadErrorFile(w, ""); }), "E1001");
    std::string tooLong = std::string(dir) + "/" + std::string(300, 'e');
    EXPECT_EQ(FailureOf([&] { vcZbReadErrorFile(w, tooLong.c_str()); }), "E1001");
    EXPECT_FALSE(vcWinIsBusy(w));
    EXPECT_EQ(vcWin_BusyCount(), 0);
    std::system((std::string("rm -rf ") + dir).c_str());

    // Clicks close together; the paste text comes back as stored.
    vcEvent* a = vcEventCreate(10, 10, 291, nullptr, w, vcWinRegion(w), nullptr);
    vcEvent* b = vcEventCreate(11, 10, 291, nullptr, w, vcWinRegion(w), nullptr);
    vcEvent* far = vcEventCreate(60, 60, 291, nullptr, w, vcWinRegion(w), nullptr);
    EXPECT_TRUE(vcZbClickTogether(&shellV, a, b));
    EXPECT_FALSE(vcZbClickTogether(&shellV, a, far));
    for (vcEvent* e : {a, b, far}) vcEventDestroy(e);
    vcZbProcessPendingAll(&shellV);
    vcWinDestroy(w, nullptr);
    vcWinFree(w);
}

// The label widget; its facility also answers "Create", which the frame
// asks for before it makes a bindings display.
void labelStandIn() {
    vcLabelInit();
    vscmParseLine("function Create(n, t) vcRegion.Create1 (n, fac, t, nil);",
                  vcFacEnv(vcLabelFacV));
}

TEST_F(vcWinX, ABindingsDisplayIsLaidOutAndWritesAFieldOnlyWhenItChanges) {
    // Stand-ins for the label and static-text widgets, not built yet:
    // plain regions; the static text notes what its fields are told.
    vcShowBindInit();
    vcTableInit();
    vcStatusFacV = vcFacCreate("vcStaticText", vscmVT);
    labelStandIn();
    qxWord noWidth = 0;
    qxPrefAdd(vcFacPreferences(vcStatusFacV), "width", qxUnsignedIntVT, "~~Width", &noWidth);
    vscmParseLine("function _Create(v, r) v;"
                  "function Clear(r) note (list (\"clear\", vcRegion.Name (vcRegion.Parent (r))));"
                  "function Add(r, t) note (t);",
                  vcFacEnv(vcStatusFacV));
    vcRegion* shown = make("main");
    bindNamed(shown, f, 291, "open");
    vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, shown, plain));
    qxWord zero = 0;
    vcRegion* display = vcRegionCreate1("bindings", vcShowBindFacV, qxIntVT, &zero, nullptr);
    vcRegionAddChild(shown, display);
    vcRegion* table = static_cast<vcRegion*>(qxDlistHead(display->children));
    EXPECT_STREQ(vcRegionName(table), "mouse_keys");
    EXPECT_EQ(qxDlistSize(table->children), 4);
    w->bindings = display;   // the frame is not built yet: given by hand
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
    Script("trace = nil;");
    vcWinUpdateBindings(w, 5, 5);
    EXPECT_EQ(Script("reverse (trace);"),
              "`((\"clear\" \"\") \"\" (\"clear\" \"L:\") \"open\" (\"clear\" \"M:\") \"\" "
              "(\"clear\" \"R:\") \"\")");
    Script("trace = nil;");
    vcWinUpdateBindings(w, 6, 6);   // the same texts: nothing written
    EXPECT_EQ(Script("trace;"), "nil");
    // The pointer entering over a region of its own bindings: the display
    // follows at once.
    vcRegion* quiet = make("quiet");
    vcRegionAddChild(shown, quiet);
    vgRect all = {0, 0, vcWinDwindow(w)->width - 1, vcWinDwindow(w)->height - 1};
    vcRegionReframeVisible(quiet, &all, &all);
    bindNamed(quiet, f, 291, "other");
    d->enter(vcWinDwindow(w), 7, 7, w);
    EXPECT_NE(Script("trace;").find("\"other\""), std::string::npos) << Script("trace;");
    // A key arms the bindings-display timer, which holds the window.
    int before = w->refCount;
    vcWinKey(w, 'q', 1, 1);
    int gc = 0, bindings = 0;
    vcWin_TimersArmed(&gc, &bindings);
    EXPECT_EQ(bindings, 1);
    EXPECT_EQ(w->refCount, before + 1);
    w->bindings = nullptr;
    vcWinDestroy(w, nullptr);   // cancels the timer and drops its reference
    vcWin_TimersArmed(&gc, &bindings);
    EXPECT_EQ(bindings, 0);
    vcWinFree(w);
}

TEST_F(vcWinX, TheFocusFrameShowsInTheForegroundOnlyWhenThereIsAChoice) {
    shellV.flags |= vcZbFocusCursorFlag;
    vcFacility* keys = vcFacCreate("keys", qxIntVT);
    struct Case {
        int regions;
        int colour;   // of the frame around the focused region
    } cases[] = {{2, 21}, {1, 17}};
    vcFacility* bare = vcFacCreate("bare", qxIntVT);
    for (const Case& c : cases) {
        qxWord zero = 0;
        vcRegion* shown = vcRegionAlloc("main", bare, &zero, 0);
        std::vector<vcRegion*> focusable;
        for (int i = 0; i < c.regions; i++) {
            qxWord v = 0;
            vcRegion* k = vcRegionAlloc(i == 0 ? "k0" : "k1", keys, &v, 0);
            bindNative(k, keys, 'a', &recordRow);
            vcRegionAddChild(shown, k);
            focusable.push_back(k);
        }
        vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, shown, plain));
        ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
        // Side by side, each given its half of the window.
        vgDWindow* dw = vcWinDwindow(w);
        vgRect whole = {0, 0, dw->width - 1, dw->height - 1};
        int half = dw->width / 2;
        for (int i = 0; i < c.regions; i++) {
            vgRect part = {i * half, 0, i * half + half - 1, dw->height - 1};
            vcRegionReframeVisible(focusable[i], c.regions == 1 ? &whole : &part, &whole);
        }
        vcRegionRefresh(vcWinRegion(w), &whole);
        vcRegionSetFocus(vcWinRegion(w), focusable[0]);
        d->focusIn(dw, 1, 1, w);
        vgDFlushDisplay(d);
        // The outer pixel columns of the focused region are its frame (the
        // window's background is white).
        EXPECT_EQ(pixelAt(dw, 0, dw->height / 2), d->colors.pixels[c.colour]) << c.regions;
        EXPECT_EQ(pixelAt(dw, 1, dw->height / 2), d->colors.pixels[c.colour]) << c.regions;
        const char* shot = std::getenv("VCWIN_FOCUS_SCREENSHOT");
        if (shot != nullptr && c.regions == 2) {
            std::string cmd = std::string("xwd -root -display \"$DISPLAY\" | /usr/bin/convert xwd:- ") + shot;
            EXPECT_EQ(std::system(cmd.c_str()), 0);
        }
        vcWinDestroy(w, nullptr);
        vcWinFree(w);
    }
}

TEST_F(vcWinX, GlobalBindingsRunWithoutAGrabAndAForwardingChainStopsAtADestroyedWindow) {
    // (A shell facility without the time-out preferences: the defaults hold.)
    shellV.fac = vcFacCreate("vcZb", vcWindowVT);
    vcBind* globals = vcFacBindings(shellV.fac);
    vcCmd* global = vcCmd_Create(vcWinFacV, vscmRegisterCallback(vcFacEnv(vcWinFacV), &windowRow),
                                 "global", nullptr, 0);
    vcBindSet(globals, 'g', global);
    vcCmdFree(global);
    vcWindow* a = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, make("a"), plain));
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(a) != 0; }));
    vcWinKey(a, 'g', 1, 1);
    EXPECT_EQ(windowDataV, a);   // found in the global bindings, with the window as data
    windowDataV = nullptr;
    vcBind* grab = vcBindCreate(nullptr, nullptr);
    vcWinGrab(a, grab);
    vcWinKey(a, 'g', 1, 1);
    EXPECT_EQ(windowDataV, nullptr);   // a grab consults its own bindings only
    vcWinUngrabData(a);
    vcBindDestroy(grab);

    // a -> b -> c: with c destroyed the input stops at b.
    vcRegion* bShown = make("b");
    bindNative(bShown, f, 'k', &recordRow);
    vcWindow* b = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, bShown, plain));
    vcWindow* c = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, make("c"), plain));
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(b) && vcWinEverRefreshed(c); }));
    vcWinForward(a, b);
    vcWinForward(b, c);
    vcWinDestroy(c, nullptr);
    vcWinKey(a, 'k', 1, 1);
    ASSERT_EQ(ranV.size(), 1u);
    EXPECT_NE(ranV[0].find("Win=b"), std::string::npos) << ranV[0];
    for (vcWindow* w : {a, b, c}) {
        vcWinDestroy(w, nullptr);
        vcWinFree(w);
    }
}

TEST_F(vcWinX, AWindowWithABindingsDisplayIsFramed) {
    vcTableInit();
    vcShowBindInit();
    vcFrameInit();
    labelStandIn();
    vcRegion* shown = make("main");
    bindNamed(shown, f, 291, "open");
    vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, shown, vcWinNoMenus));
    // root -> frame "main" -> table "window" -> the shown region; the
    // bindings display is the frame's.  (No static text yet: no status line.)
    vcRegion* table = vcRegionParent(shown);
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(vcRegionName(table), "window");
    vcRegion* frame = vcRegionParent(table);
    EXPECT_EQ(vcRegionFac(frame), vcFrameFacV);
    EXPECT_EQ(vcRegionParent(frame), vcWinRegion(w));
    ASSERT_NE(w->bindings, nullptr);
    EXPECT_EQ(vcRegionFac(w->bindings), vcShowBindFacV);
    EXPECT_FALSE(vcWinHasStatus(w));
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
    // A key arms the bindings-display timer, which holds the window; it
    // fires, clears its slot and lets the window go.
    int before = w->refCount;
    vcWinKey(w, 'q', 3, 3);
    int gc = 0, bindings = 0;
    vcWin_TimersArmed(&gc, &bindings);
    EXPECT_EQ(bindings, 1);
    EXPECT_EQ(w->refCount, before + 1);
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (bindings && std::chrono::steady_clock::now() < end) {
        vgDProcess(d);
        vcWin_TimersArmed(&gc, &bindings);
    }
    EXPECT_EQ(bindings, 0);
    EXPECT_EQ(w->refCount, before);
    // A pop-up has none unless it asks for one.
    vcWindow* pop = vcWinCreatePopupAt(w, make("pop"), 0, 0, vcWinNoMenus | vcWinNoStatus);
    EXPECT_EQ(pop->bindings, nullptr);
    EXPECT_EQ(vcRegionParent(vcWinOwnerRegion(pop)), vcWinRegion(pop));
    vcWindow* pop2 = vcWinCreatePopupAt(w, make("pop2"), 0, 0,
                                        vcWinNoMenus | vcWinNoStatus | vcWinBindings);
    EXPECT_NE(pop2->bindings, nullptr);
    vcWinDestroy(w, nullptr);
    vcWinFree(w);
}

TEST_F(vcWinX, AnInterruptKeyWaitingForTheWindowIsSeen) {
    vcWindow* w = vcWinCopy(vcWinCreateRegion(&shellV, nullptr, make("main"), plain));
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }));
    uint32_t* keys = vcFacInterrupts(f);
    keys['c' / 32] |= 1u << ('c' % 32);
    std::string cmd = "xdotool key --window " + std::to_string(vcWinDwindow(w)->xid) + " x c";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // The keys wait in the queue, unread: only the facility's key counts.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!vcWinInterrupt(w, f) && std::chrono::steady_clock::now() < end) {
        XSync(d->dpy, False);
    }
    EXPECT_TRUE(vcWinInterrupt(w, f));
    keys['c' / 32] &= ~(1u << ('c' % 32));
    EXPECT_FALSE(vcWinInterrupt(w, f));
    vcWinDestroy(w, nullptr);
    EXPECT_EQ(FailureOf([&] { vcWinInterrupt(w, f); }), "E1330");
    vcWinFree(w);
}

}  // namespace
