// bench_vcRegion.cc -- a tree of 10,000 regions created, sized, reframed,
// drawn in a window and destroyed against Tk 8.6 packing the same tree of
// frames in a shown toplevel (wish on the benchmark's own X server, timed
// inside its script); and a region's size asked
// through the operation "_Size" found by name: bound to a native callback
// against a direct C++ call of that callback, and bound to a script
// procedure against Lua 5.4 calling a Lua function by name from C.
//
// Why the peers are these: a Tk programmer lays out such a tree as frames
// packed in a toplevel and lets Tk map and draw them with "update", as ours
// is drawn in a window; a C program calling a Lua function by name from C
// fetches it with lua_getfield from its table and calls it with lua_call,
// the documented way; the native peer is the direct C++ call itself.

#include "qxBench.h"
#include "vcBenchHolder.h"
#include "vcBenchUi.h"
#include "vgBenchX.h"

#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcZb.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmParse.h"
#include "vscmPkg.h"
#include "vscmPrim.h"

#include "vgDDraw.h"
#include "vgSize.h"

#include "qxType.h"

#include <lua5.4/lauxlib.h>
#include <lua5.4/lua.h>
#include <lua5.4/lualib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// The tree's extent: a row of 100 columns of 100 leaves of 20 by 10.
enum { kColumns = 100, kLeaves = 100 };

// The shell and a window whose holder takes the tree, opened by whichever
// benchmark runs first.
vcBenchHolderScene& scene() {
    static vcBenchHolderScene* s = nullptr;
    if (s != nullptr) return *s;
    s = new vcBenchHolderScene;
    vcBenchStartWindows("bench_vcRegion", &s->shell);
    vcBenchHolderOpen(s, "bench_vcRegion", kColumns * 20, kLeaves * 10);
    return *s;
}

void startInterpreter() {
    scene();
}

// The native size operation: (data, size, region, shell).
void nativeSize(qxWord* args) {
    vgSize* s = reinterpret_cast<vgSize*>(args[1]);
    vgSizeSet(s, 10, 10, 1, 1, 100, 100);
}

const vscmCallbackRec sizeRow = {nativeSize, "_Size", qxVoidVT, 4,
                                 {qxIntVT, vgSizeT, vcRegionVT, vcBrastileVT}};

vcRegion* regionOf(const char* facName) {
    vcFacility* fac = vcFacFind(facName);
    qxWord v = 0;
    return vcRegionCopy(vcRegionAlloc(facName, fac, &v, 0));
}

// Asks a region of the facility for its size, the facility made first
// with its "_Size" by bind.
template <class Bind>
void askSize(benchmark::State& state, const char* facName, Bind&& bind) {
    startInterpreter();
    if (vcFacFind(facName) == nullptr) bind(vcFacCreate(facName, qxIntVT));
    vcRegion* r = regionOf(facName);
    vgSize size{};
    for (auto _ : state) {
        vcRegionSize(r, &size);
        benchmark::DoNotOptimize(size.idealWidth);
    }
    vcRegionDestroy(r);
    vcRegionFree(r);
}

void nativeOurs(benchmark::State& state) {
    askSize(state, "benchNative",
            [](vcFacility* fac) { vscmRegisterCallback(vcFacEnv(fac), &sizeRow); });
}

void nativePeer(benchmark::State& state) {
    vgSize* size = vgSizeAlloc();
    qxWord args[4] = {0, reinterpret_cast<qxWord>(size), 0, 0};
    for (auto _ : state) {
        nativeSize(args);
        benchmark::DoNotOptimize(size->idealWidth);
    }
    vgSizeFree(size);
}

QX_BENCH_PAIR("region_size_native", nativeOurs, nativePeer);

void scriptOurs(benchmark::State& state) {
    askSize(state, "benchScript", [](vcFacility* fac) {
        vscmParseLine("function _Size(d, s, r, z) vgSize.Set (s, 10, 10, 1, 1, 100, 100);",
                      vcFacEnv(fac));
    });
}

void scriptPeer(benchmark::State& state) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, "fac = {} function fac._Size(d, s, r, z)"
                     " s.iw = 10 s.ih = 10 s.nw = 1 s.nh = 1 s.xw = 100 s.xh = 100 end");
    lua_getglobal(L, "fac");
    int fac = lua_gettop(L);
    lua_newtable(L);
    int size = lua_gettop(L);
    for (auto _ : state) {
        lua_getfield(L, fac, "_Size");
        lua_pushinteger(L, 0);
        lua_pushvalue(L, size);
        lua_pushnil(L);
        lua_pushnil(L);
        lua_call(L, 4, 0);
    }
    lua_close(L);
}

QX_BENCH_PAIR("region_size_script", scriptOurs, scriptPeer);

/*
 * The tree: a row of 100 columns of 100 leaves.  A container's data says
 * how it stacks its children: 0 across, 1 down; leaves hold 2.
 */
enum { kAcross = 0, kDown = 1, kLeaf = 2 };

struct Stack {
    qxWord how;
    int32_t width, height;      // sizes summed along the axis
    int32_t at;                 // reframing: the next free coordinate
    const vgRect* area;
};

void boxCreate(qxWord* args) {
    qxTypeReturnDataV = args[0];
}

// A leaf asks 20 by 10; a container the sum of its children along its axis.
void boxSize(qxWord* args) {
    vgSize* s = reinterpret_cast<vgSize*>(args[1]);
    if (args[0] == kLeaf) {
        vgSizeSet(s, 20, 10, 20, 10, 20, 10);
        return;
    }
    Stack st = {args[0], 0, 0, 0, nullptr};
    vcRegionForEachChild(reinterpret_cast<vcRegion*>(args[2]), [](vcRegion* c, qxWord acc) {
        Stack* st = reinterpret_cast<Stack*>(acc);
        vgSize cs{};
        vcRegionSize(c, &cs);
        if (st->how == kAcross) {
            st->width += cs.idealWidth;
            if (cs.idealHeight > st->height) st->height = cs.idealHeight;
        } else {
            st->height += cs.idealHeight;
            if (cs.idealWidth > st->width) st->width = cs.idealWidth;
        }
        return 1;
    }, reinterpret_cast<qxWord>(&st), 0);
    vgSizeSet(s, st.width, st.height, st.width, st.height, st.width, st.height);
}

// Gives each child its size along the axis, from the left or the top.
void boxReframe(qxWord* args) {
    vcEvent* e = reinterpret_cast<vcEvent*>(args[1]);
    if (args[0] == kLeaf) return;
    const vgRect* a = vcEventRect(e);
    Stack st = {args[0], 0, 0, args[0] == kAcross ? a->x1 : a->y2, a};
    vcRegionForEachChild(vcEventRegion(e), [](vcRegion* c, qxWord acc) {
        Stack* st = reinterpret_cast<Stack*>(acc);
        vgSize cs{};
        vcRegionSize(c, &cs);
        vgRect r = *st->area;
        if (st->how == kAcross) {
            r.x1 = st->at;
            r.x2 = st->at + cs.idealWidth - 1;
            st->at = r.x2 + 1;
        } else {
            r.y2 = st->at;
            r.y1 = st->at - cs.idealHeight + 1;
            st->at = r.y1 - 1;
        }
        vcRegionReframe(c, &r);
        return 1;
    }, reinterpret_cast<qxWord>(&st), 0);
}

long boxDrawnV;     // boxes drawn so far

// A box paints its area in the background colour, as the server paints a
// frame's window.
void boxRefresh(qxWord* args) {
    vcRegion* r = vcEventRegion(reinterpret_cast<vcEvent*>(args[1]));
    vgDContext* c = r != nullptr ? vcRegionGC(r) : nullptr;
    if (c == nullptr) return;
    vgDEraseRect(c, vcRegionArea(r));
    boxDrawnV++;
}

const vscmCallbackRec boxRows[] = {
    {boxCreate, "_Create", qxIntVT, 2, {qxIntVT, vcRegionVT}},
    {boxSize, "_Size", qxVoidVT, 4, {qxIntVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {boxReframe, "_Reframe", qxVoidVT, 2, {qxIntVT, vcEventVT}},
    {boxRefresh, "_Refresh", qxVoidVT, 2, {qxIntVT, vcEventVT}},
};

vcRegion* box(vcFacility* fac, qxWord how) {
    return vcRegionCreate1("box", fac, qxIntVT, &how, nullptr);
}

// The tree built in the window's holder, sized, reframed and drawn with the
// server caught up, then destroyed and the window brought up to date.
void treeOurs(benchmark::State& state) {
    vcBenchHolderScene& s = scene();
    vcFacility* fac = vcFacFind("benchBox");
    if (fac == nullptr) {
        fac = vcFacCreate("benchBox", qxIntVT);
        for (const vscmCallbackRec& row : boxRows) vscmRegisterCallback(vcFacEnv(fac), &row);
    }
    long drawn = 0;
    for (auto _ : state) {
        long before = boxDrawnV;
        vcRegion* root = vcRegionCopy(box(fac, kAcross));
        for (int c = 0; c < kColumns; c++) {
            vcRegion* column = box(fac, kDown);
            vcRegionAddChild(root, column);
            for (int l = 0; l < kLeaves; l++) vcRegionAddChild(column, box(fac, kLeaf));
        }
        vcRegionAddChild(s.holder, root);
        vcRegionReframe(s.holder, vcRegionArea(s.holder));
        vcRegionQueueForRefresh(root);
        vcBenchHolderStep(s);
        drawn = boxDrawnV - before;
        vcRegionDestroy(root);
        vcRegionFree(root);
        vcBenchHolderStep(s);
    }
    if (drawn < kColumns * kLeaves) state.SkipWithError("the tree was not drawn");
    state.counters["drawn"] = double(drawn);
}

// The same tree of frames packed by Tk in a shown toplevel: built, laid
// out and mapped, the server caught up (one round trip), destroyed and the
// display brought up to date; the script prints the microseconds of it.
// The timed loops stand in procs, where Tcl compiles variables to local
// slots, as a Tcl programmer writes any loop that matters.
const char* kTkTree =
    "wm withdraw .\n"
    "proc build {} {\n"
    "  for {set c 0} {$c < 100} {incr c} {\n"
    "    frame .t.c$c; pack .t.c$c -side left -anchor n\n"
    "    for {set l 0} {$l < 100} {incr l} {\n"
    "      frame .t.c$c.l$l -width 20 -height 10; pack .t.c$c.l$l -side top } } }\n"
    "set t0 [clock microseconds]\n"
    "toplevel .t\n"
    "wm geometry .t +0+0\n"
    "build\n"
    "update\n"
    "winfo pointerxy .t\n"
    "destroy .t\n"
    "update\n"
    "winfo pointerxy .\n"
    "puts [expr {[clock microseconds] - $t0}]\n"
    "exit 0\n";

void treePeer(benchmark::State& state) {
    char tmpl[] = "/tmp/benchRegionXXXXXX";
    int fd = mkstemp(tmpl);
    if (fd < 0 || write(fd, kTkTree, strlen(kTkTree)) < 0) {
        state.SkipWithError("no script file");
        return;
    }
    close(fd);
    qxBenchSelfTimed(state, std::string("/usr/bin/wish8.6 ") + tmpl + " 2>/dev/null");
    unlink(tmpl);
}

/*
 * Start-up: the benchmark on a server of its own, with room for the tree.
 */
struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vcRegion", vgBenchArgs(), "2400x1400x24"); }
} startup;

BENCHMARK(treeOurs)->Name("region_tree_10000/ours")->Iterations(10)->UseRealTime();
BENCHMARK(treePeer)->Name("region_tree_10000/peer")->Iterations(10)->UseManualTime();

}  // namespace
