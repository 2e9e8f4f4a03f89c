// vgdrive.cc -- drives the device layer from commands on standard input
// and prints one flushed line per handler call, so that tests can watch
// the event loop on a real X server.  The ten handlers stand in for the
// window layer: each prints its name, the window's name (its client data)
// and its values in order ("input A 515 150 99", "expose A 0 0 299 199",
// "released A"); input code 515 destroys the window, as the window layer
// does.  The loop runs as the framework's main runs it: a failure that
// leaves it prints "error TEXT" and the loop is entered again; its normal
// end ends the program with status 0.
//
// Commands, one per line, read through an input source of the toolkit:
//     win NAME W H [FLAGS [PARENT]]   a window of that ideal size
//     winfixed NAME W H               a window whose size is fixed
//     show|hide|destroy NAME
//     title NAME TEXT
//     geometry-next                   the next window takes -geometry
//     timer ID MS once|repeat N       prints "tick ID K"; a repeating one
//                                     cancels itself in call N
//     cancel ID
//     hook on|off                     the before-blocking hook prints "hook"
//     pause MS                        blocks without serving events
//     hold FILE                       says "holding", blocks until FILE exists, says "held"
//     throw TEXT                      the command fails with TEXT
//     level                           prints "level N" (the loop's nesting)
//     info NAME                       prints "info NAME XID mapped|hidden"
//     pref NAME                       prints "pref NAME VALUE" of the group "x"
//     lefty on|off                    swaps the left and right buttons
// Drawing, through the context each window gets at creation (device
// coordinates, rectangles as X1 Y1 X2 Y2):
//     colors                          prints "colors COUNT HOW PLANEMASK P0 .. P21"
//                                     (HOW: shared, cells, readonly, mono) and
//                                     "rops F0 .. F7" (the X functions)
//     color|bg|rop|fill NAME VALUE    the context's setters
//     style NAME PATTERN CAP JOIN WIDTH
//     clip NAME RECT
//     line NAME X1 Y1 X2 Y2           one batched line
//     lines NAME N                    N pseudo-random segments inside the window,
//                                     then prints "reqs K": the requests they sent
//     frame|fillrect|erase|invert NAME RECT
//     ellipse|fillellipse NAME CX CY RX RY
//     scroll NAME RECT DX DY
//     warp NAME X Y                   moves the pointer
//     query NAME                      prints "pointer NAME X Y"
//     invalidate NAME RECT
//     reqs                            prints "reqs K": requests since the last mark
//     sync                            flushes and waits for the server, prints "synced"
//     store NAME TEXT                 stores TEXT as the window's selection
//     fetch                           prints "fetch LEN TEXT", the paste text
//     storefile NAME PATH             stores the file's bytes as the selection,
//                                     prints "stored LEN"
//     fetchfile PATH                  writes the paste text to PATH, prints
//                                     "fetchfile LEN REASON": why a source with an
//                                     owner gave nothing, or "ok"
//     owner                           prints "owner NAME" or "owner none"
//     sends                           prints "sends N": the transfers by INCR in
//                                     progress
//     wm                              prints "wm KIND W H R B PASTE": the window
//                                     manager, the four decoration sizes and
//                                     "paste_from"
//     font NAME ID                    the context's font
//     fontname ID                     prints "fontname ID XNAME", the id's preference
//     text NAME X Y TEXT              draws TEXT (the rest of the line)
//     extents NAME X Y TEXT           prints "extents X1 Y1 X2 Y2"
//     poly NAME fill|frame X Y ...     one polygon from the pool
//     bitmap NAME FILE RECT           reads FILE (vgDReadBitmapFile) and restores
//                                     it into RECT; prints "bitmap NAME W H FILENAME"
//                                     or "bitmap NAME none"
//     save|restore NAME RECT          saves RECT into the driver's one saved
//                                     image, or puts that image into RECT
//     icon NAME FILE [MASK]           the window's icon (vgDWindowIcon); prints
//                                     "icon NAME" or "icon NAME none"
//     wmprops NAME REMOVE ADD         the window-manager properties again
//     plot NAME FILE                  writes a metafile of a picture using every
//                                     record kind, through a viewport over the
//                                     window; prints "plot STATUS" (0: clean)
//     replay NAME FILE                reads a metafile and draws it into the
//                                     window; prints "replay COUNT" or the failure
//     quit                            destroys every window
// The program serves the device tests; it is not installed.

#include "vgColor.h"
#include "vgDBitmap.h"
#include "vgDDisplay.h"
#include "vgDDraw.h"
#include "vgDFont.h"
#include "vgDInput.h"
#include "vgDPoly.h"
#include "vgDSeln.h"
#include "vgDTimer.h"
#include "vgDWindow.h"
#include "vgDWm.h"
#include "vgUDraw.h"
#include "vgUMeta.h"
#include "vgUText.h"
#include "vgUViewport.h"
#include "vspHeader.h"

#include "qxErr.h"
#include "qxErrReport.h"
#include "qxEx.h"
#include "qxPref.h"
#include "qxStr.h"
#include "qxUsage.h"
#include "vsSearch.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

static vgDDisplay* driveDisplay;
static std::map<std::string, vgDWindow*> driveWindows;
static std::map<std::string, vgDContext*> driveContexts;
static unsigned long driveMark;   // request number of the last "reqs"
static std::string driveInput;
static bool driveStarted;   // a window was made: the loop may run

struct DriveTimer {
    vgDTimer* timer;
    int calls;      // calls so far
    int last;       // the call that cancels a repeating timer
    bool repeat;
};
static std::map<std::string, DriveTimer> driveTimers;

static void say(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void say(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    putchar('\n');
    fflush(stdout);
}

static const char* nameOf(void* data) {
    return static_cast<const char*>(data);
}

/*
 * ----------------------------------------------------------------------
 * The ten handlers
 * ----------------------------------------------------------------------
 */

static void dropContext(const std::string& name) {
    auto it = driveContexts.find(name);
    if (it == driveContexts.end()) return;
    vgDDestroyContext(it->second);
    driveContexts.erase(it);
}

static void destroyWindow(vgDWindow* w) {
    dropContext(nameOf(w->data));
    vgDDestroyWindow(w);
}

static void onInput(vgDWindow* w, int code, int x, int y, void* data, int) {
    say("input %s %d %d %d", nameOf(data), code, x, y);
    if (code == 515) destroyWindow(w);
}
static void onConfigure(vgDWindow*, int width, int height, void* data) {
    say("configure %s %d %d", nameOf(data), width, height);
}
static void onExpose(vgDWindow*, const vgRect* r, void* data) {
    say("expose %s %d %d %d %d", nameOf(data), r->x1, r->y1, r->x2, r->y2);
}
static void onEnter(vgDWindow*, int x, int y, void* data) {
    say("enter %s %d %d", nameOf(data), x, y);
}
static void onLeave(vgDWindow*, void* data) {
    say("leave %s", nameOf(data));
}
static void onFocusIn(vgDWindow*, int x, int y, void* data) {
    say("focusin %s %d %d", nameOf(data), x, y);
}
static void onFocusOut(vgDWindow*, void* data) {
    say("focusout %s", nameOf(data));
}
static void onDrop(vgDWindow*, const char* text, int x, int y, void* data) {
    // The text in quotes; a drop without text says null.
    if (text == nullptr) {
        say("drop %s null %d %d", nameOf(data), x, y);
    } else {
        say("drop %s \"%s\" %d %d", nameOf(data), text, x, y);
    }
}
static void onReleased(vgDWindow*, void* data) {
    say("released %s", nameOf(data));
    dropContext(nameOf(data));
    driveWindows.erase(nameOf(data));
    qxStrFree(static_cast<char*>(data));
}
static void onLost(vgDWindow*, void* data) {
    say("sellost %s", nameOf(data));
}
static void onHook(qxWord) {
    say("hook");
}

/*
 * ----------------------------------------------------------------------
 * Commands
 * ----------------------------------------------------------------------
 */

static vgDWindow* windowNamed(const std::string& name) {
    auto it = driveWindows.find(name);
    if (it == driveWindows.end() || it->second->dead) {
        qxExThrow2(qxExFailed, "vgdrive", qxErrSevError, ("no window " + name).c_str());
    }
    return it->second;
}

static void onTick(qxWord arg) {
    std::string id = reinterpret_cast<const char*>(arg);
    auto it = driveTimers.find(id);
    if (it == driveTimers.end()) return;
    DriveTimer& t = it->second;
    t.calls++;
    say("tick %s %d", id.c_str(), t.calls);
    if (!t.repeat) {
        driveTimers.erase(it);   // the handle is gone once a one-shot fires
    } else if (t.calls == t.last) {
        vgDTimerCancel(t.timer);
        driveTimers.erase(it);
    }
}

static vgDContext* contextNamed(const std::string& name) {
    windowNamed(name);
    return driveContexts.at(name);
}

static vgRect readRect(std::istream& in) {
    vgRect r = {0, 0, 0, 0};
    in >> r.x1 >> r.y1 >> r.x2 >> r.y2;
    return r;
}

// Requests made since the last mark; the mark moves on.
static unsigned long requestsSinceMark() {
    unsigned long now = NextRequest(driveDisplay->dpy);
    unsigned long k = now - driveMark;
    driveMark = now;
    return k;
}

/*
 * ----------------------------------------------------------------------
 * Viewports and metafiles
 * ----------------------------------------------------------------------
 */

// A viewport over the whole window, ten user units a pixel.
static vgUViewport* viewportOver(vgDWindow* w, const vgRect* user) {
    vgRect region = {0, 0, w->width - 1, w->height - 1};
    vgRect tenths = {0, 0, 10 * (w->width - 1), 10 * (w->height - 1)};
    return vgUCreateViewport(w, &region, user != nullptr ? user : &tenths, vgUOneToOne);
}

// One picture that writes every kind of record.
static void drawPicture(vgUViewport* v) {
    vgUColor(v, 4);
    vgUFillstyle(v, vgFillSolid);
    vgULineStyle(v, vgLineDash, vgCapRound, vgJoinBevel, 20, nullptr, nullptr, nullptr, nullptr);
    vgRect clip = {100, 100, 2500, 1800};
    vgUClip(v, &clip, nullptr);
    vgULine(v, 200, 200, 1800, 1400);
    vgULineD(v, 200, 300, 1800, 300);    // whole: the reader takes integers
    vgUCircle(v, 600, 900, 300);
    vgUEllipse(v, 1400, 900, 400, 200);
    vgUPoint(v, 1000, 1500);
    vgRect box = {1900, 200, 2400, 600};
    vgUBox(v, &box);
    vgArc* arc = vgArcCreate(300, 1600, 600, 1800, 900, 1600);
    vgUArc(v, arc);
    vgArcFree(arc);
    int32_t xy[] = {2000, 1000, 2400, 1000, 2400, 1400, 2200, 1600, 2000, 1400, 2000, 1000};
    vgU_Poly(v, xy, 6);
    vgUPolyDRec* p = vgUPolyCreateD(0);
    for (int i = 0; i <= 20; i++) vgUPolyPointD(v, p, 200 + 50 * i, 100 + (i % 2) * 40);
    vgUPolyD(v, p);
    vgUPolyDestroyD(p);
    vgUArrowSetWidth(v, 100);
    vgUArrowSetLength(v, 200);
    vgUArrow(v, 300, 1200, 1200, 1200, vgArrowPoint12);
    vgUStkFont(v, vgStkLib(1));
    vgUStkSize(v, 80, 100);
    vgUStkDraw(v, "Plotted text", 2, 300, 700);
    vgUStkDrawD(v, "double", 2, 300, 500);
    vgUStkSymbol(v, vgStkLib(0), 3, 5, 2200, 800);
    vgUStkSymbolD(v, vgStkLib(0), 4, 5, 2300.5, 800.5);
    vgUFont(v, 2);
    vgUDrawText(v, "X text", 5, 1500, 1700);
    vgUChangeUserSpace(v, 0, 0, 2990.5, 2990.5);
    vgUUseDoublePrec(v, 1);
    vgRect user = *vgUUser(v);
    vgUSetUser(v, &user);
}

static void plotCommand(vgDWindow* w, const std::string& file) {
    vgUViewport* v = viewportOver(w, nullptr);
    vspHeader h{};
    snprintf(h.name, sizeof h.name, "%s", file.c_str());
    h.extent = v->user;
    h.area = v->region;
    h.active = &h.area;
    h.units = 0;
    h.width = w->width;
    h.height = w->height;
    h.xScale = h.yScale = 1;
    vgUSetPlottingOn(v);
    int status = vgUMetafileInit(v, &h);
    if (status == 0) {
        drawPicture(v);
        status = vgUMetafileTerm(v);
    }
    vgUSetPlottingOff(v);
    vgUDestroyViewport(v);
    say("plot %d", status);
}

static void replayCommand(vgDWindow* w, const std::string& file) {
    vgUMetafile* m = vgUMetafileRead(file.c_str());
    if (m == nullptr) {
        say("replay cannot open %s", file.c_str());
        return;
    }
    vgUViewport* v = viewportOver(w, vgUMetafileArea(m));
    vgUMetafileDisplay(m, v);
    vgDFlushDisplay(driveDisplay);
    say("replay %d", m->count);
    vgUDestroyViewport(v);
    vgUMetafileDestroy(m);
}

/*
 * drawCommand --
 *     The colour and drawing commands.  Results: false for another verb.
 */
static bool drawCommand(const std::string& verb, std::istream& in) {
    static const char* const sources[] = {"shared", "cells", "readonly", "mono"};
    std::string name;
    if (verb == "colors") {
        const vgDColors& k = driveDisplay->colors;
        std::string line = "colors " + std::to_string(vgDNumColors(&k)) + " " + sources[k.source];
        char mask[32];
        snprintf(mask, sizeof mask, " %lx", k.planeMask);
        line += mask;
        for (unsigned long p : k.pixels) line += " " + std::to_string(p);
        say("%s", line.c_str());
        line = "rops";
        for (int f : k.rasterOps) line += " " + std::to_string(f);
        say("%s", line.c_str());
        return true;
    }
    if (verb == "reqs") {
        say("reqs %lu", requestsSinceMark());
        return true;
    }
    if (verb == "sync") {
        vgDFlushDisplay(driveDisplay);
        XSync(driveDisplay->dpy, False);
        say("synced");
        return true;
    }
    if (verb == "fontname") {
        int id = 0;
        in >> id;
        static const char* const names[] = {"tiny", "small", "medium", "large"};
        std::string pref = std::string(names[id & 3]) + ((id & 4) ? "b" : "") +
                           ((id & 8) ? "i" : "") + ((id & 16) ? "f" : "");
        say("fontname %d %s", id,
            reinterpret_cast<const char*>(qxPrefVal(driveDisplay->prefs, pref.c_str())));
        return true;
    }
    static const char* const verbs[] = {"font", "text", "extents", "poly", "bitmap", "save",
                                        "restore", "icon", "color", "bg", "rop", "fill", "style", "clip", "line",
                                        "lines", "frame", "fillrect", "erase", "invert",
                                        "ellipse", "fillellipse", "scroll", "warp", "query",
                                        "invalidate"};
    if (std::find(std::begin(verbs), std::end(verbs), verb) == std::end(verbs)) return false;
    in >> name;
    vgDWindow* w = windowNamed(name);
    vgDContext* c = contextNamed(name);
    if (verb == "font") {
        int id = 0;
        in >> id;
        vgDFont(c, id);
    } else if (verb == "bitmap") {
        std::string file;
        in >> file;
        vgRect r = readRect(in);
        vgDBitmap* b = vgDReadBitmapFile(driveDisplay, file.c_str());
        if (b == nullptr) {
            say("bitmap %s none", name.c_str());
        } else {
            vgDRestoreImage(c, b, &r);
            say("bitmap %s %d %d %s", name.c_str(), b->width, b->height, vgDGetBitmapFilename(b));
            vgDDestroyBitmap(b);
        }
    } else if (verb == "save" || verb == "restore") {
        vgRect r = readRect(in);
        static vgDBitmap* saved;
        if (saved == nullptr) saved = vgDCreateBitmap(driveDisplay, 1, 1);
        if (verb == "save") {
            vgDEnlargeBitmap(saved, r.x2 - r.x1 + 1, r.y2 - r.y1 + 1);
            vgDSaveImage(c, saved, &r);
        } else {
            vgDRestoreImage(c, saved, &r);
        }
    } else if (verb == "icon") {
        std::string file, maskFile;
        in >> file >> maskFile;
        vgDBitmap* icon = vgDReadBitmapFile(driveDisplay, file.c_str());
        vgDBitmap* mask = maskFile.empty() ? nullptr : vgDReadBitmapFile(driveDisplay, maskFile.c_str());
        vgDWindowIcon(w, icon, mask);   // the display keeps them until it is closed
        say("icon %s%s", name.c_str(), icon == nullptr ? " none" : "");
    } else if (verb == "poly") {
        std::string how;
        in >> how;
        vgDPoly* p = vgDPolyCreate(0);
        int x = 0, y = 0;
        while (in >> x >> y) vgDPolyPoint(p, x, y);
        if (how == "fill") vgDPolyFill(c, p);
        else vgDPolyFrame(c, p);
        vgDPolyDestroy(p);
    } else if (verb == "text" || verb == "extents") {
        int x = 0, y = 0;
        in >> x >> y;
        std::string text;
        std::getline(in >> std::ws, text);
        if (verb == "text") {
            vgDDrawText(c, text.c_str(), x, y);
        } else {
            vgRect r;
            vgDTextExtents(c, text.c_str(), x, y, &r);
            say("extents %d %d %d %d", r.x1, r.y1, r.x2, r.y2);
        }
    } else if (verb == "color" || verb == "bg" || verb == "rop" || verb == "fill") {
        int v = 0;
        in >> v;
        if (verb == "color") vgDColor(c, v);
        if (verb == "bg") vgDBackground(c, v);
        if (verb == "rop") vgDRasterop(c, v);
        if (verb == "fill") vgDFillstyle(c, v);
    } else if (verb == "style") {
        int pattern = 0, cap = 0, join = 0;
        unsigned width = 0;
        in >> pattern >> cap >> join >> width;
        vgDLineStyle(c, pattern, cap, join, width, nullptr, nullptr, nullptr, nullptr);
    } else if (verb == "clip") {
        vgRect r = readRect(in);
        vgDClip(c, &r, nullptr);
    } else if (verb == "line") {
        vgRect r = readRect(in);
        vgDLine(c, r.x1, r.y1, r.x2, r.y2);
    } else if (verb == "lines") {
        long n = 0;
        in >> n;
        unsigned long start = NextRequest(driveDisplay->dpy);
        uint32_t seed = 12345;
        auto next = [&](int range) {
            seed = seed * 1103515245u + 12345u;
            return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range > 0 ? range : 1));
        };
        for (long i = 0; i < n; i++) {
            int x = next(w->width), y = next(w->height);
            vgDLine(c, x, y, std::min(x + next(11), w->width - 1), std::min(y + next(11), w->height - 1));
        }
        say("reqs %lu", NextRequest(driveDisplay->dpy) - start);
    } else if (verb == "frame" || verb == "fillrect" || verb == "erase" || verb == "invert" ||
               verb == "invalidate") {
        vgRect r = readRect(in);
        if (verb == "frame") vgDFrameRect(c, &r);
        if (verb == "fillrect") vgDFillRect(c, &r);
        if (verb == "erase") vgDEraseRect(c, &r);
        if (verb == "invert") vgDInvertRect(c, &r);
        if (verb == "invalidate") vgDInvalidateRect(w, &r);
    } else if (verb == "ellipse" || verb == "fillellipse") {
        int cx = 0, cy = 0, rx = 0, ry = 0;
        in >> cx >> cy >> rx >> ry;
        if (verb == "ellipse") vgDFrameEllipse(c, cx, cy, rx, ry);
        else vgDFillEllipse(c, cx, cy, rx, ry);
    } else if (verb == "scroll") {
        vgRect r = readRect(in);
        int dx = 0, dy = 0;
        in >> dx >> dy;
        vgDScrollRect(c, &r, dx, dy);
    } else if (verb == "warp") {
        int x = 0, y = 0;
        in >> x >> y;
        vgDMoveCursor(w, x, y);
    } else if (verb == "query") {
        int x = 0, y = 0;
        vgDQueryCursor(w, &x, &y);
        say("pointer %s %d %d", name.c_str(), x, y);
    }
    return true;
}

static void command(const std::string& line) {
    std::istringstream in(line);
    std::string verb, name;
    in >> verb;
    if (verb.empty()) return;
    if (verb == "win" || verb == "winfixed") {
        int width = 0, height = 0, flags = 0;
        std::string parent;
        in >> name >> width >> height >> flags >> parent;
        vgSize* size = vgSizeAlloc();
        size->idealWidth = width;
        size->idealHeight = height;
        size->set = vgSizeIdealWidthSet | vgSizeIdealHeightSet;
        if (verb == "winfixed") {
            size->minWidth = size->maxWidth = width;
            size->minHeight = size->maxHeight = height;
            size->set |= vgSizeMinWidthSet | vgSizeMaxWidthSet | vgSizeMinHeightSet |
                         vgSizeMaxHeightSet;
        }
        vgDWindow* p = parent.empty() ? nullptr : windowNamed(parent);
        vgDWindow* w = vgDCreateWindow(driveDisplay, name.c_str(), flags, qxStrCpy(name.c_str()),
                                       p, size, nullptr, nullptr, nullptr, nullptr);
        vgSizeFree(size);
        driveWindows[name] = w;
        driveContexts[name] = vgDCreateContext(w);
        driveStarted = true;
    } else if (verb == "show" || verb == "hide" || verb == "destroy") {
        in >> name;
        vgDWindow* w = windowNamed(name);
        if (verb == "show") vgDWindowShow(w);
        if (verb == "hide") vgDWindowHide(w);
        if (verb == "destroy") destroyWindow(w);
    } else if (verb == "title") {
        in >> name;
        std::string text;
        std::getline(in >> std::ws, text);
        vgDWindowSetTitle(windowNamed(name), text.c_str());
    } else if (verb == "geometry-next") {
        vgDUseGeometrySpec();
    } else if (verb == "timer") {
        std::string ms, mode;
        int last = 0;
        in >> name >> ms >> mode >> last;
        auto [it, fresh] = driveTimers.try_emplace(name);
        if (!fresh) vgDTimerCancel(it->second.timer);
        it->second = DriveTimer{nullptr, 0, last, mode == "repeat"};
        it->second.timer = vgDTimerRegister(driveDisplay, strtoul(ms.c_str(), nullptr, 10), onTick,
                                            reinterpret_cast<qxWord>(it->first.c_str()),
                                            mode == "repeat");
    } else if (verb == "cancel") {
        in >> name;
        auto it = driveTimers.find(name);
        if (it != driveTimers.end()) {
            vgDTimerCancel(it->second.timer);
            driveTimers.erase(it);
        }
    } else if (verb == "hook") {
        in >> name;
        vgDCallBeforeBlocking(driveDisplay, name == "on" ? onHook : nullptr, 0);
    } else if (verb == "pause") {
        int ms = 0;
        in >> ms;
        usleep(static_cast<useconds_t>(ms) * 1000);
    } else if (verb == "hold") {
        // Blocks without serving events until the file exists (60 s at
        // most), so that a test can queue events while nothing reads them.
        std::string file;
        in >> file;
        say("holding");
        for (int i = 0; i < 6000 && access(file.c_str(), F_OK) != 0; i++) usleep(10000);
        say("held");
    } else if (verb == "throw") {
        std::string text;
        std::getline(in >> std::ws, text);
        qxExThrow2(qxExFailed, "vgdrive", qxErrSevError, text.c_str());
    } else if (verb == "level") {
        say("level %d", vgDLoopLevel());
    } else if (verb == "info") {
        in >> name;
        vgDWindow* w = windowNamed(name);
        say("info %s %lu %s", name.c_str(), static_cast<unsigned long>(w->xid),
            vgDWindowIsMapped(w) ? "mapped" : "hidden");
    } else if (verb == "pref") {
        in >> name;
        say("pref %s %ld", name.c_str(), static_cast<long>(qxPrefVal(driveDisplay->prefs, name.c_str())));
    } else if (verb == "lefty") {
        in >> name;
        vgDLefty(name == "on");
    } else if (verb == "store") {
        in >> name;
        std::string text;
        std::getline(in >> std::ws, text);
        vgDStoreCutBuffer(windowNamed(name), text.c_str(), static_cast<int>(text.size()));
    } else if (verb == "fetch") {
        int length = -1;
        char* text = vgDFetchCutBuffer(driveDisplay, &length);
        say("fetch %d %s", length, text);
        vgDFreeCutBuffer(driveDisplay, text);
    } else if (verb == "storefile") {
        std::string path;
        in >> name >> path;
        std::ifstream file(path, std::ios::binary | std::ios::ate);
        std::string text(static_cast<size_t>(std::max<std::streamoff>(file.tellg(), 0)), '\0');
        file.seekg(0).read(text.data(), static_cast<std::streamsize>(text.size()));
        vgDStoreCutBuffer(windowNamed(name), text.data(), static_cast<int>(text.size()));
        say("stored %zu", text.size());
    } else if (verb == "fetchfile") {
        std::string path;
        in >> path;
        int length = -1;
        char* text = vgDFetchCutBuffer(driveDisplay, &length);
        std::ofstream(path, std::ios::binary).write(text, length);
        const char* failure = vgDPasteFailure();
        say("fetchfile %d %s", length, failure != nullptr ? failure : "ok");
        vgDFreeCutBuffer(driveDisplay, text);
    } else if (verb == "sends") {
        say("sends %d", vgD_SelnSendCount());
    } else if (verb == "owner") {
        vgDWindow* w = vgDSelectionOwner(driveDisplay);
        say("owner %s", w != nullptr ? nameOf(w->data) : "none");
    } else if (verb == "wm") {
        static const char* const kinds[] = {"OpenLook", "Motif", "other"};
        static const char* const pastes[] = {"clipboardOnly", "clipboardFirst", "primaryFirst",
                                             "primaryFirstIgnoreClipboard"};
        qxPrefDB* p = driveDisplay->prefs;
        say("wm %s %ld %ld %ld %ld %s", kinds[driveDisplay->wmKind],
            static_cast<long>(qxPrefVal(p, "decowidth")), static_cast<long>(qxPrefVal(p, "decoheight")),
            static_cast<long>(qxPrefVal(p, "decoright")), static_cast<long>(qxPrefVal(p, "decobottom")),
            pastes[qxPrefVal(p, "paste_from") & 3]);
    } else if (verb == "wmprops") {
        int remove = 0, add = 0;
        in >> name >> remove >> add;
        vgDWindow* w = windowNamed(name);
        vgDWmSetProperties(w, w->parent, w->parent != nullptr, nullptr, remove, add);
    } else if (verb == "plot" || verb == "replay") {
        std::string file;
        in >> name >> file;
        vgDWindow* w = windowNamed(name);
        if (verb == "plot") plotCommand(w, file);
        else replayCommand(w, file);
    } else if (drawCommand(verb, in)) {
        // done
    } else if (verb == "quit") {
        auto all = driveWindows;
        for (auto& [n, w] : all) destroyWindow(w);
        driveStarted = true;
    } else {
        qxExThrow2(qxExFailed, "vgdrive", qxErrSevError, ("unknown command " + verb).c_str());
    }
}

// Runs every complete line read so far.  A failing line stops the run:
// the lines after it wait until the loop has reported the failure, so
// that every answer comes in the order of the commands.
static void runLines() {
    for (size_t end = driveInput.find('\n'); end != std::string::npos && !qxExHasKept();
         end = driveInput.find('\n')) {
        std::string line = driveInput.substr(0, end);
        driveInput.erase(0, end + 1);
        command(line);
    }
}

/*
 * onStdin --
 *     The input source of standard input: runs every complete line.  End
 *     of file acts as "quit".  A failure is kept for the loop; the wake-up
 *     event follows every call.
 */
static void onStdin(XtPointer, int* fd, XtInputId* id) {
    qxExCallbackFromC([&] {
        char buffer[4096];
        ssize_t n = read(*fd, buffer, sizeof buffer);
        if (n <= 0) {
            XtRemoveInput(*id);
            driveInput += "\nquit\n";
        } else {
            driveInput.append(buffer, static_cast<size_t>(n));
        }
        runLines();
    });
    vgD_GenDummyEvent();
}

// The lines read after a failing one, run once the loop runs again.
static void onPending(XtPointer, XtIntervalId*) {
    qxExCallbackFromC(runLines);
    vgD_GenDummyEvent();
}

static const qxUsageOption driveOptions[] = {
    {"-geometry WxH+X+Y", "the place of the window after \"geometry-next\""},
    {"-x.NAME VALUE", "sets a device preference (+x.NAME: On)"},
    {"-display NAME", "the X display (and the other toolkit options)"},
    {nullptr, nullptr},
};
static const qxUsage driveUsage = {"vgdrive", "[options] < commands (one answer per line)",
                                   driveOptions, nullptr};

int main(int argc, char** argv) {
    qxUsageCheck(&driveUsage, argc, argv, qxUsageOpen, 2);
    vsSetexedir(argv[0]);   // the stroke fonts lie beside the program
    qxErrInit(&argc, argv);
    qxExInit(&argc, argv);
    driveDisplay = vgDCreateDisplay(&argc, argv, onInput, onConfigure, onExpose, onEnter,
                                    onLeave, onFocusIn, onFocusOut, onDrop, onReleased, onLost);
    XtAppAddInput(driveDisplay->app, 0, reinterpret_cast<XtPointer>(XtInputReadMask), onStdin,
                  nullptr);
    say("ready");
    bool ended = false;
    while (!ended) {
        qxExTry(~static_cast<uint32_t>(qxExPreCond), [&] {
            while (!driveStarted) vgDProcess(driveDisplay);
            vgDLoop(driveDisplay);
            ended = true;
        }, [&] {
            say("error %s", qxExErrV != nullptr ? qxExErrV->text : qxExTagString(qxExTagV));
            qxExDispose();
            if (driveInput.find('\n') != std::string::npos) {
                XtAppAddTimeOut(driveDisplay->app, 0, onPending, nullptr);
            }
        });
    }
    vgDDestroyDisplay(driveDisplay);
    return 0;
}
