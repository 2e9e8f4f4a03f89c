// Menus on a real X server, each group in a process of its own with the
// whole framework started: labels, keys, arrows and the enabled state of
// pop-ups and menu bars; a framed window's menu bar driven by xdotool
// (press-drag-release, click and click, keys), the cache that reopens a
// pop-up in the same X window, the status line's messages, 1340, menus
// updated after a command is disabled, and cyclic submenus.

#include <gtest/gtest.h>

#include "qxTestProbe.h"
#include "vcCmd.h"
#include "vcCmdline.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcFrame.h"
#include "vcMenu.h"
#include "vcMenuPop.h"
#include "vcRegion.h"
#include "vcStatus.h"
#include "vcTable.h"
#include "vcXTestUtil.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"

#include "vgDDisplay.h"
#include "vgColor.h"
#include "vgDWindow.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmSym.h"

#include "qxDlist.h"
#include "qxEx.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string scratchV;
void removeScratch() {
    std::error_code ignored;
    std::filesystem::remove_all(scratchV, ignored);
}

int failuresV;
void check(bool ok, const std::string& what) {
    if (ok) return;
    failuresV++;
    fprintf(stderr, "failed: %s\n", what.c_str());
}
void checkEq(const std::string& got, const std::string& want, const std::string& what) {
    check(got == want, what + ": got \"" + got + "\", want \"" + want + "\"");
}

vcBrastile* shellV;

// The shell started in a scratch folder, with a script facility "probe"
// whose regions ask for 240x120 and whose commands print their names.
void startShell(int motif = 0) {
    char tmpl[] = "/tmp/vcMenuXXXXXX";
    scratchV = mkdtemp(tmpl);
    atexit(removeScratch);
    setenv("WDIR", scratchV.c_str(), 1);
    setenv("QX_LOGDIR", scratchV.c_str(), 1);
    if (chdir(scratchV.c_str()) != 0) exit(90);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    shellV = vcTestInitShell({"-nostate"});
    if (motif) shellV->ui = vcUiMotif;
    vscmSetStdout();
    vcFacility* fac = vcFacCreate("probe", vscmVT);
    vcFacKestrelFile(fac, nullptr);
    vcZbFinishInit(shellV);
    vscmParseLine(
        "function _Create(v, r) v;"
        "function _Size(d, s, r, z) {"
        "  vgSize.SetIdealWidth (s, 240); vgSize.SetIdealHeight (s, 120); }",
        vcFacEnv(fac));
    vscmParseLine(
        "function cmd(name) vcCmd.Create(\"probe\", func(d, e) printf(\"ran %s\\n\", name);,"
        "  name, nil, nil);"
        "function argCmd(name) vcCmd.Create(\"probe\", func(d, e, a) nil;, name, nil,"
        "  list(list(\"What\", qxStringVT, \"Sticky\", \"\")));",
        nullptr);
}

vgDDisplay* display() {
    return shellV->display;
}

template <class Done>
bool pumpUntil(Done done, int seconds = 5) {
    return vcXPumpUntil(display(), done, vcXPump::Tolerant, seconds);
}

// Two round trips: what was typed before has arrived and run.
void settle() {
    vcXSettle(display(), 20000);
}

void xdotool(const std::string& args) {
    std::string cmd = "xdotool " + args;
    check(std::system(cmd.c_str()) == 0, cmd);
}

vcMenu* menuOf(const char* variable) {
    qxWord word = 0;
    vscmSexp v = vscmSymbolValue(vscmStringToSymbol(variable));
    if (!vscmIsTsType(v, vcMenuVT) || vscmGetTypespec(v, &word) == nullptr) return nullptr;
    return reinterpret_cast<vcMenu*>(word);
}

// The cell region of display cell (r, c) and part i of its inner table.
vcRegion* cellOf(vcMenuPop* d, int r, int c) {
    return vcTableGet(d->table, r, c);
}
vcRegion* partOf(vcMenuPop* d, int r, int c, int i) {
    vcRegion* cell = cellOf(d, r, c);
    if (cell == nullptr || cell->children == nullptr) return nullptr;
    auto* inner = static_cast<vcRegion*>(qxDlistHead(cell->children));
    int rows, cols;
    vcTableDimensions(inner, &rows, &cols);
    return i < cols ? vcTableGet(inner, 0, i) : nullptr;
}
int partsOf(vcMenuPop* d, int r, int c) {
    vcRegion* cell = cellOf(d, r, c);
    if (cell == nullptr || cell->children == nullptr) return 0;
    int rows, cols;
    vcTableDimensions(static_cast<vcRegion*>(qxDlistHead(cell->children)), &rows, &cols);
    return cols;
}
std::string labelOf(vcMenuPop* d, int r, int c) {
    vcRegion* label = partOf(d, r, c, 0);
    return label != nullptr ? vcRegionName(label) : "(none)";
}

// The pixels of a region's area in its window, row by row from the top.
std::vector<unsigned long> pixelsOf(vcWindow* w, vcRegion* r) {
    vgDFlushDisplay(display());
    XSync(display()->dpy, False);
    const vgRect* a = vcRegionArea(r);
    vgDWindow* dw = vcWinDwindow(w);
    int width = a->x2 - a->x1 + 1, height = a->y2 - a->y1 + 1;
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display()->dpy, dw->xid, a->x1, dw->height - 1 - a->y2,
                              unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr) return pixels;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) pixels.push_back(XGetPixel(image, x, y));
    }
    XDestroyImage(image);
    return pixels;
}

long countOf(const std::vector<unsigned long>& pixels, unsigned long value) {
    return std::count(pixels.begin(), pixels.end(), value);
}

std::string xidOf(vcWindow* w) {
    return std::to_string(vcWinDwindow(w)->xid);
}

// The pointer onto the centre of display cell (r, c), in X's coordinates.
void pointAt(vcMenuPop* d, int r, int c) {
    vcWindow* w = d->window != nullptr ? d->window : vcRegionWindow(d->region);
    const vgRect* a = vcRegionArea(cellOf(d, r, c));
    int y = vcWinDwindow(w)->height - 1 - (a->y1 + a->y2) / 2;
    xdotool("mousemove --window " + xidOf(w) + " " + std::to_string((a->x1 + a->x2) / 2) + " " +
            std::to_string(y));
}

// The file menu of every group: "..." rules, a disabled entry, a submenu
// of disabled entries, a command line, a submenu.
void makeMenus() {
    vscmParseLine(
        "dis := cmd(\"Dis\"); vcCmd.Enable(dis, FALSE);"
        "off := vcMenu.Create(\"Off\", list(list(\"D\", dis)));"
        "sub := vcMenu.Create(\"Sub\", list(list(\"Inner\", cmd(\"Inner\")), list(\"Two\", \"echo\")));"
        "open := cmd(\"Open\");"
        "file := vcMenu.Create(\"File\", list(list(\"Open\", open),"
        "  list(\"Save...\", argCmd(\"Save\")), list(\"Load...\", argCmd(\"Load\")),"
        "  list(\"Go\", argCmd(\"Go\")), list(\"...\", argCmd(\"Dots\")), list(\"Opener\", argCmd(\"Opener\")),"
        "  list(\"Nothing\", nil), list(\"Off\", off), list(\"Sub\", sub), list(\"Line\", \"echo\")));"
        "edit := vcMenu.Create(\"Edit\", list(list(\"Copy\", cmd(\"Copy\"))));"
        "now := cmd(\"Now\"); cmd(\"echo\");"
        "bar := vcMenu.Create(\"bar\", list(list(\"File\", file), list(\"Edit\", edit), list(\"Now\", now)));"
        "vcFac.SetMenus(\"probe\", bar);",
        nullptr);
}

vcEvent* eventAt(vcWindow* w, int x, int y, int code) {
    return vcEventCreate(x, y, code, nullptr, w, vcWinRegion(w), nullptr);
}

// A framed window of a "probe" region: the facility's menu bar and a
// status line.
vcWindow* framedWindow(vcMenuPop** bar) {
    qxWord nil = 0;
    vcRegion* region = vcRegionAlloc("main", vcFacFind("probe"), &nil, 0);
    vcWindow* w = vcWinCreateRegion(shellV, nullptr, region, vcWinNoBindings);
    check(pumpUntil([&] { return vcWinEverRefreshed(w) != 0; }), "the window is drawn");
    vcRegion* r = vcRegionFindFac(vcWinRegion(w), vcMenuPopFacV);
    check(r != nullptr, "the frame has a menu bar");
    *bar = r != nullptr ? reinterpret_cast<vcMenuPop*>(vcRegionGetData(r)) : nullptr;
    return w;
}

std::string statusOf(vcWindow* w) {
    return w->status != nullptr ? vcStatusText(w->status) : "(no status line)";
}

std::string newestHistory() {
    vcRegion* r = vcZbGetCmdline(shellV);
    vcCmdline* c = r != nullptr ? vcCmdlineData(r) : nullptr;
    if (c == nullptr || c->history == nullptr || c->history_used == 0) return "";
    return c->history;
}

int shownFor(vcWindow* w) {
    return w != nullptr && vcWinIsAlive(w) && vcWinIsMapped(w) && !vcWinIsHidden(w);
}

}  // namespace

// Labels of a pop-up: "..." added to commands that ask for arguments
// unless the label already ends in it (4 characters or more); keys and
// arrows; entries without action and submenus of disabled entries are
// disabled.  Under Motif a menu bar shows neither keys nor arrows.
QX_PROBE(menuLabels) {
    startShell(getenv("PROBE_MOTIF") != nullptr);
    makeMenus();
    vscmParseLine("vcBind.Set(vcFac.Bindings(\"probe\"), 'k', open);",
                  nullptr);
    vcMenu* file = menuOf("file");
    vcMenuPop* pop = vcMenuPop_BuildDisplay(file, vcMenuVertical, nullptr);
    vcRegionCopy(pop->region);
    const char* labels[] = {"Open", "Save...", "Load...", "Go...", "......", "Opener...",
                            "Nothing", "Off", "Sub", "Line"};
    const int enabled[] = {1, 1, 1, 1, 1, 1, 0, 0, 1, 1};
    for (int r = 0; r < 10; r++) {
        checkEq(labelOf(pop, r, 0), labels[r], "label " + std::to_string(r));
        check(vcRegionIsEnabled(cellOf(pop, r, 0)) == enabled[r],
              "enabled " + std::to_string(r));
    }
    vcRegion* key = partOf(pop, 0, 0, 2);
    checkEq(key != nullptr ? vcRegionName(key) : "(none)", "key", "key label of Open");
    checkEq(std::to_string(partsOf(pop, 8, 0)), "3", "parts of a submenu entry");
    vcRegion* arrow = partOf(pop, 8, 0, 2);
    check(arrow != nullptr && vcRegionFac(arrow) == vcFacFind("vcArrow"), "arrow of Sub");

    // Label procedures: a region is shown as made, a failure shows its
    // text, a value that is no region "Error: " and the procedure.
    vscmParseLine("procs := vcMenu.Create(\"Procs\", list("
                  " list(func() vcRegion.Create(\"made\", vcLabel.fac, \"Made\");, \"echo\"),"
                  " list(func() error(\"boom\", 1);, \"echo\"), list(func() 5;, \"echo\")));",
                  nullptr);
    vcMenuPop* procs = vcMenuPop_BuildDisplay(menuOf("procs"), vcMenuVertical, nullptr);
    vcRegionCopy(procs->region);
    checkEq(labelOf(procs, 0, 0), "made", "a label procedure's region");
    check(labelOf(procs, 1, 0).find("boom") != std::string::npos,
          "a failing label procedure: " + labelOf(procs, 1, 0));
    check(labelOf(procs, 2, 0).rfind("Error: ", 0) == 0,
          "a label procedure without a region: " + labelOf(procs, 2, 0));
    vcRegion* procsRegion = procs->region;
    vcRegionDestroy(procsRegion);
    vcRegionFree(procsRegion);

    vcMenu* bar = menuOf("bar");
    vcMenuPop* horizontal = vcMenuPop_BuildDisplay(bar, vcMenuHorizontal, nullptr);
    vcRegionCopy(horizontal->region);
    checkEq(std::to_string(horizontal->rows) + "x" + std::to_string(horizontal->columns), "1x3",
            "a bar of three");
    int motif = vcZbUI(shellV) == vcUiMotif;
    checkEq(std::to_string(partsOf(horizontal, 0, 0)), motif ? "1" : "2", "bar submenu parts");
    checkEq(std::to_string(partsOf(horizontal, 0, 2)), "1", "bar command parts");
    for (vcRegion* r : {pop->region, horizontal->region}) {
        vcRegionDestroy(r);
        vcRegionFree(r);
    }
    vcZbTerminate(shellV);
    return failuresV;
}

// The menu bar of a framed window driven with the pointer and keys.
int menuBarSteps();
QX_PROBE(menuBar) {
    int status = 0;
    qxExTry(qxExAll, [&] { status = menuBarSteps(); }, [&] {
        fprintf(stderr, "failed with %s\n", vcTest_Chain().c_str());
        status = 1;
    });
    return status;
}

int menuBarSteps() {
    startShell();
    makeMenus();
    vcMenuPop* bar = nullptr;
    vcWindow* w = framedWindow(&bar);
    if (bar == nullptr) return 1;
    vcMenu* file = menuOf("file");

    // Press on "File", drag onto "Open", release: Open runs once and
    // becomes the newest line of the command line's history.
    pointAt(bar, 0, 0);
    xdotool("mousedown 1");
    check(pumpUntil([&] { return bar->openChild != nullptr && shownFor(bar->openChild->window); }),
          "press opens File");
    checkEq(std::to_string(vcWinDwindow(w)->cursor), std::to_string(vgDCursorHand),
            "a hand over the window while File is up");
    vcMenuPop* pop = bar->openChild;
    if (pop == nullptr) return failuresV;
    std::string firstXid = xidOf(pop->window);
    if (const char* shot = getenv("VCMENU_SCREENSHOT")) {
        settle();
        std::string cmd = std::string("xwd -root -display \"$DISPLAY\" | /usr/bin/convert xwd:- ") + shot;
        check(std::system(cmd.c_str()) == 0, "screenshot");
    }
    // Drawn: the enabled entries' text is black, the disabled entries'
    // is not; making Open current changes its cell and no other.
    settle();
    unsigned long black = display()->colors.pixels[vgColorBlack];
    check(countOf(pixelsOf(pop->window, cellOf(pop, 0, 0)), black) > 0, "Open drawn in black");
    // "Off" (a submenu of a disabled command) is drawn greyed: enabling the
    // command and updating the window's menus draws it with more black.
    long offGrey = countOf(pixelsOf(pop->window, cellOf(pop, 7, 0)), black);
    vscmParseLine("vcCmd.Enable(dis, TRUE);", nullptr);
    vcWinUpdateMenus(w);
    settle();
    long offBlack = countOf(pixelsOf(pop->window, cellOf(pop, 7, 0)), black);
    check(offBlack > offGrey, "Off greyed: " + std::to_string(offGrey) + " black pixels, " +
                                  std::to_string(offBlack) + " when enabled");
    vscmParseLine("vcCmd.Enable(dis, FALSE);", nullptr);
    vcWinUpdateMenus(w);
    settle();
    checkEq(std::to_string(countOf(pixelsOf(pop->window, cellOf(pop, 7, 0)), black)),
            std::to_string(offGrey), "Off greyed again");
    std::vector<unsigned long> openBefore = pixelsOf(pop->window, cellOf(pop, 0, 0));
    std::vector<unsigned long> saveBefore = pixelsOf(pop->window, cellOf(pop, 1, 0));
    // The pop-up hangs below File, its left edge at File's.
    int px = 0, py = 0, bx = 0, by = 0;
    Window child;
    XTranslateCoordinates(display()->dpy, vcWinDwindow(pop->window)->xid,
                          DefaultRootWindow(display()->dpy), 0, 0, &px, &py, &child);
    const vgRect* fileArea = vcRegionArea(cellOf(bar, 0, 0));
    XTranslateCoordinates(display()->dpy, vcWinDwindow(w)->xid, DefaultRootWindow(display()->dpy),
                          fileArea->x1, vcWinDwindow(w)->height - 1 - fileArea->y1, &bx, &by,
                          &child);
    checkEq(std::to_string(px), std::to_string(bx), "the pop-up's left edge");
    check(py >= by && py <= by + 2, "the pop-up's top under File: " + std::to_string(py) +
                                        " from " + std::to_string(by));
    pointAt(pop, 0, 0);
    check(pumpUntil([&] { return pop->shownRow == 0; }), "dragging onto Open makes it current");
    settle();
    check(pixelsOf(pop->window, cellOf(pop, 0, 0)) != openBefore, "Open highlighted");
    check(pixelsOf(pop->window, cellOf(pop, 1, 0)) == saveBefore, "Save unchanged");
    xdotool("mouseup 1");
    check(pumpUntil([&] { return file->cached == pop; }), "the release closes File into its cache");
    settle();
    checkEq(newestHistory(), "Open", "history after Open");
    check(!shownFor(pop->window), "the cached pop-up is hidden");
    checkEq(std::to_string(vcWinDwindow(w)->cursor), std::to_string(w->cursor),
            "the window's own pointer is back");

    // Click and click: the pop-up stays up after the first click and
    // reopens in the same X window.
    pointAt(bar, 0, 0);
    xdotool("click 1");
    check(pumpUntil([&] { return bar->openChild == pop && shownFor(pop->window); }),
          "a click opens File again");
    settle();
    check(bar->openChild == pop && shownFor(pop->window), "File stays up after the click");
    // The release over File moved the pointer onto File's default entry,
    // Open, the entry last run.
    {
        Window rootW, childW;
        int rx, ry, wx = -1, wy = -1;
        unsigned mask;
        XQueryPointer(display()->dpy, vcWinDwindow(pop->window)->xid, &rootW, &childW, &rx, &ry,
                      &wx, &wy, &mask);
        const vgRect* a = vcRegionArea(cellOf(pop, 0, 0));
        int cy = vcWinDwindow(pop->window)->height - 1 - (a->y1 + a->y2) / 2;
        checkEq(std::to_string(wx) + "," + std::to_string(wy),
                std::to_string((a->x1 + a->x2) / 2) + "," + std::to_string(cy),
                "the pointer on the default entry");
    }
    checkEq(xidOf(pop->window), firstXid, "the same X window");
    pointAt(pop, 9, 0);
    xdotool("click 1");
    check(pumpUntil([&] { return file->cached == pop; }), "the second click runs Line");
    settle();
    checkEq(newestHistory(), "echo", "history after a command line");

    // Keys: Down from the last entry wraps to the first enabled one.
    pointAt(bar, 0, 0);
    xdotool("click 1");
    check(pumpUntil([&] { return bar->openChild == pop && shownFor(pop->window); }), "File up");
    vcMenuPop_SetCurrent(pop, 9, 0);
    xdotool("key --window " + xidOf(w) + " Down");
    check(pumpUntil([&] { return pop->shownRow == 0; }), "Down wraps from Line to Open");
    xdotool("key --window " + xidOf(w) + " Up");
    check(pumpUntil([&] { return pop->shownRow == 9; }), "Up wraps back to Line");
    xdotool("key --window " + xidOf(w) + " Up");
    check(pumpUntil([&] { return pop->shownRow == 8; }), "Up skips nothing enabled: Sub");
    xdotool("key --window " + xidOf(w) + " Up");
    check(pumpUntil([&] { return pop->shownRow == 5; }), "Up skips Off and Nothing");
    // Right on Sub opens it; Left in it closes only it.
    vcMenuPop_SetCurrent(pop, 8, 0);
    xdotool("key --window " + xidOf(w) + " Right");
    check(pumpUntil([&] { return pop->openChild != nullptr && shownFor(pop->openChild->window); }),
          "Right opens Sub");
    vcMenuPop* sub = pop->openChild;
    if (sub != nullptr) {
        check(pumpUntil([&] { return sub->shownRow == -1 || sub->shownRow == 0; }), "Sub up");
        vcMenuPop_SetCurrent(sub, 0, 0);
        xdotool("key --window " + xidOf(w) + " Left");
        check(pumpUntil([&] { return pop->openChild == nullptr; }), "Left closes Sub");
        check(bar->openChild == pop && shownFor(pop->window), "Left keeps File up");
    }
    // Left in File (hanging from the bar) opens the bar's previous menu.
    xdotool("key --window " + xidOf(w) + " Left");
    check(pumpUntil([&] { return bar->shownColumn == 1 && bar->openChild != nullptr; }),
          "Left from File opens Edit");

    // Return without a current entry: the status line says so.
    vcMenuPop* edit = bar->openChild;
    if (edit != nullptr) {
        vcMenuPop_SetCurrent(edit, -1, -1);
        edit->row = edit->column = -1;
        xdotool("key --window " + xidOf(w) + " Return");
        check(pumpUntil([&] { return statusOf(w) == "execute: no valid current entry"; }),
              "status: " + statusOf(w));
        xdotool("key --window " + xidOf(w) + " Escape");
        check(pumpUntil([&] { return bar->openChild == nullptr; }), "Esc closes the chain");
    }

    // Right on a command entry in File's last column moves the bar on to
    // its next menu (Edit).
    pointAt(bar, 0, 0);
    xdotool("click 1");
    check(pumpUntil([&] { return bar->openChild == pop && shownFor(pop->window); }), "File up again");
    vcMenuPop_SetCurrent(pop, 0, 0);
    xdotool("key --window " + xidOf(w) + " Right");
    check(pumpUntil([&] { return bar->shownColumn == 1 && bar->openChild != nullptr &&
                                 bar->openChild->menu == menuOf("edit"); }),
          "Right on Open opens Edit");
    xdotool("key --window " + xidOf(w) + " Escape");
    check(pumpUntil([&] { return bar->openChild == nullptr && !bar->grabbed; }), "Esc again");
    // F10 over the bar enters it (its first entry current, the grab taken)
    // and leaves it again.
    pointAt(bar, 0, 2);
    xdotool("key --window " + xidOf(w) + " F10");
    check(pumpUntil([&] { return bar->grabbed && bar->shownColumn == 0; }), "F10 enters the bar");
    xdotool("key --window " + xidOf(w) + " F10");
    check(pumpUntil([&] { return !bar->grabbed && bar->shownColumn == -1; }), "F10 leaves the bar");

    // Disabling a command and updating the window's menus disables its cell.
    check(vcRegionIsEnabled(cellOf(bar, 0, 2)), "Now enabled");
    vscmParseLine("vcCmd.Enable(now, FALSE);", nullptr);
    vcWinUpdateMenus(w);
    check(!vcRegionIsEnabled(cellOf(bar, 0, 2)), "Now disabled after the update");

    // A command of a facility no region of the window serves: 1340.
    vscmParseLine("lost := vcMenu.Create(\"Lost\", list(list(\"Lost\","
                  " vcCmd.Create(\"vcSlider\", func(d, e) nil;, \"lost\", nil, nil))));",
                  nullptr);
    vcEvent* e = eventAt(w, 20, 20, 296);
    vcMenuPop* lost = vcMenuPop_Open(nullptr, w, menuOf("lost"), e, 296);
    vcMenuPop_SetCurrent(lost, 0, 0);
    checkEq(FailureOf([&] { vcMenuPop_Execute(lost, e); }), "E1340", "no region for the command");

    // The script's "Create" pops a menu up at an event (Sub's display,
    // cached since Left closed it), its button state clear.
    vcMenu* subMenu = menuOf("sub");
    vcMenuPop* subPop = subMenu->cached;
    check(subPop != nullptr, "Sub cached");
    qxWord mw = reinterpret_cast<qxWord>(subMenu), ew0 = reinterpret_cast<qxWord>(e);
    vscmSexp create = vscmParseLine("Create;", vcFacEnv(vcMenuPopFacV));
    vscmFuncall2(create, nullptr, qxVoidVT, vcMenuVT, &mw, vcEventVT, &ew0);
    settle();
    check(subPop != nullptr && subMenu->cached == nullptr && shownFor(subPop->window) &&
              subPop->buttonState == 0 && subPop->grabbed && subPop->parent == nullptr,
          "Create pops the menu up");
    if (subPop != nullptr) vcMenuPop_Close(subPop);
    check(subMenu->cached == subPop, "closed into the cache again");

    // Two pop-ups of one menu at once: the first to close is cached, the
    // other destroyed when it closes.
    vcMenu* editMenu = menuOf("edit");
    vcMenuPop* one = vcMenuPop_Open(nullptr, w, editMenu, e, 296);
    vcMenuPop* two = vcMenuPop_Open(nullptr, w, editMenu, e, 296);
    settle();
    check(one != two, "two displays");
    vcRegion* twoRegion = vcRegionCopy(two->region);
    vcMenuPop_Close(one);
    check(editMenu->cached == one, "the first to close is cached");
    vcMenuPop_Close(two);
    check(editMenu->cached == one && vcRegionDestroyed(twoRegion), "the second is destroyed");
    vcRegionFree(twoRegion);
    // Pinning a shown pop-up makes it the menu's pinned display; it stays
    // up when closed; unpinning destroys it.
    vcMenuPop* pinned = vcMenuPop_Open(nullptr, w, editMenu, e, 296);
    settle();
    qxWord pw = reinterpret_cast<qxWord>(pinned), ew = reinterpret_cast<qxWord>(e);
    vscmSexp pinup = vscmParseLine("_Pinup;", vcFacEnv(vcMenuPopFacV));
    vscmFuncall2(pinup, nullptr, vscmVT, vcMenuPopVT, &pw, vcEventVT, &ew);
    check(editMenu->pinned == pinned && pinned->pinned && !pinned->grabbed, "pinned");
    vcMenuPop_Close(pinned);
    check(shownFor(pinned->window), "a pinned pop-up stays up");
    vcRegion* pinnedRegion = vcRegionCopy(pinned->region);
    vscmFuncall2(pinup, nullptr, vscmVT, vcMenuPopVT, &pw, vcEventVT, &ew);
    check(vcRegionDestroyed(pinnedRegion) && editMenu->pinned == nullptr, "unpinned and gone");
    vcRegionFree(pinnedRegion);

    // The frame's "ResetMenus" puts a bar of another menu in place.
    vcRegion* frame = vcRegionFindFac(vcWinRegion(w), vcFrameFacV);
    check(frame != nullptr, "the window has a frame");
    if (frame != nullptr) {
        qxWord fw = vcRegionGetData(frame), mw2 = reinterpret_cast<qxWord>(menuOf("edit"));
        vscmSexp reset = vscmParseLine("ResetMenus;", vcFacEnv(vcFrameFacV));
        vscmFuncall2(reset, nullptr, qxVoidVT, vcFrameVT, &fw, vcMenuVT, &mw2);
        settle();
        vcRegion* r = vcRegionFindFac(vcWinRegion(w), vcMenuPopFacV);
        vcMenuPop* newBar = r != nullptr ? reinterpret_cast<vcMenuPop*>(vcRegionGetData(r)) : nullptr;
        check(newBar != nullptr && newBar->menu == menuOf("edit") && labelOf(newBar, 0, 0) == "Copy",
              "the new bar shows Edit's entries");
    }

    // An empty menu pops up; keys and running find no entry.
    vscmParseLine("empty := vcMenu.Create(\"Empty\", nil);", nullptr);
    vcMenuPop* emptyPop = vcMenuPop_Open(nullptr, w, menuOf("empty"), e, 296);
    settle();
    vcMenuPop_Move(emptyPop, 0, 1, e);
    vcMenuPop_Move(emptyPop, 1, 0, e);
    vcMenuPop_Execute(emptyPop, e);
    checkEq(std::to_string(emptyPop->shownRow), "-1", "no entry in an empty menu");
    vcMenuPop_Close(emptyPop);

    // The default entry of a long menu is remembered whole (row 299).
    vscmParseLine("long := vcMenu.Create(\"Long\", nil);"
                  "for (i := 0; i < 300; i += 1) vcMenu.AppendEntry(long, sprintf(\"L%d\", i), \"echo\");",
                  nullptr);
    vcMenuPop* longPop = vcMenuPop_BuildDisplay(menuOf("long"), vcMenuVertical, nullptr);
    vcRegion* longRegion = vcRegionCopy(longPop->region);
    vcMenuPop_SetCurrent(longPop, 299, 0);
    vcMenuPop_RememberDefault(longPop);
    vcMenu* longMenu = menuOf("long");
    checkEq(std::to_string(longMenu->defaultRow) + "," + std::to_string(longMenu->defaultColumn) +
                (longMenu->hasDefault ? " set" : " unset"),
            "299,0 set", "the default entry of row 299");
    vcRegionDestroy(longRegion);
    vcRegionFree(longRegion);

    // A cyclic submenu pair builds and opens.
    vscmParseLine("ca := vcMenu.Create(\"CA\", list(list(\"Line\", \"echo\")));"
                  "cb := vcMenu.Create(\"CB\", list(list(\"ToA\", ca)));"
                  "vcMenu.AppendEntry(ca, \"ToB\", cb);",
                  nullptr);
    vcMenuPop* ca = vcMenuPop_Open(nullptr, w, menuOf("ca"), e, 296);
    settle();
    vcMenuPop_SetCurrent(ca, 1, 0);
    vcMenuPop_Execute(ca, e);
    check(ca->openChild != nullptr && ca->openChild->menu == menuOf("cb"), "CB opens from CA");
    if (ca->openChild != nullptr) {
        vcMenuPop* cb = ca->openChild;
        vcMenuPop_SetCurrent(cb, 0, 0);
        vcMenuPop_Execute(cb, e);
        check(cb->openChild != nullptr && cb->openChild->menu == menuOf("ca"),
              "CA opens again from CB");
    }
    vcMenuPop_CloseChain(ca);
    vcEventDestroy(e);
    settle();
    vcZbTerminate(shellV);
    return failuresV;
}

TEST(vcMenuX, LabelsKeysArrowsAndEnabledState) {
    qxTestProbeResult r = qxRunProbe("menuLabels");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    qxTestProbeOpts motif;
    motif.env = {"PROBE_MOTIF=1"};
    r = qxRunProbe("menuLabels", motif);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

TEST(vcMenuX, MenuBarDrivenByThePointerAndKeys) {
    qxTestProbeResult r = qxRunProbe("menuBar");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("ran Open\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("ran Open\nran Open"), std::string::npos) << r.out;
}
