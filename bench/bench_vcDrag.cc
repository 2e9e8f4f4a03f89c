// bench_vcDrag.cc -- a Box drag moved 2,000 times: each move is pointer
// motion (code 296) handed to the window with vcWinKey, which finds the
// drag's bound move command under the grab and redraws the exclusive-or
// outline, and is flushed to the server; one round trip at the end.
// Against Tk 8.6 changing a canvas rectangle's coords 2,000 times with
// "update idletasks" after each, then "winfo pointerxy".  Both on one X
// server of their own; each prints its time per move.
//
// Why the peer is this: a Tk program drags an outline by moving a canvas
// rectangle with "coords" and lets it redraw with "update idletasks" per
// move (no round trip per move, as ours flushes without waiting), the loop
// in a proc; one round trip at the end on both sides.

#include "qxBench.h"
#include "vcBenchUi.h"
#include "vgBenchX.h"

#include "vcBind.h"
#include "vcCmd.h"
#include "vcDrag.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcSteel.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgColor.h"
#include "vgDDisplay.h"
#include "vgRectPkg.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmParse.h"
#include "vscmPkg.h"
#include "vscmPrim.h"

#include <X11/Xlib.h>

namespace {

constexpr int kMoves = 2000;
constexpr int kMotion = 296;

struct Scene {
    vcBrastile shell{};
    vgDDisplay* d = nullptr;
    vcRegion* pad = nullptr;
    vcWindow* window = nullptr;
    vscmSexp create = nullptr;      // func (e, r): a Box drag, returned
    vscmSexp finish = nullptr;      // func (g, e): the drag finished
};

// The time of one move, as a counter of the run.
void perMove(benchmark::State& state) {
    state.counters["ms_per_move"] =
        benchmark::Counter(double(kMoves), benchmark::Counter::kIsIterationInvariantRate |
                                               benchmark::Counter::kInvert);
}

Scene& scene() {
    static Scene* s = nullptr;
    if (s != nullptr) return *s;
    s = new Scene;
    vcBenchStartWindows("bench_vcDrag", &s->shell);
    vcSteelInit();
    vcDragInit();
    int argc = 1;
    s->d = vcWinCreateDisplay(&argc, qxBenchStart("bench_vcDrag"));
    s->shell.display = s->d;
    // The motion binding of the facility's script file.
    vscmSexp env = vcFacEnv(vcDragFacV);
    vscmSexp fn = vscmParseLine("func (d, e) { move (d, e); };", env);
    vcCmd* cmd = vcCmd_Create(vcDragFacV, fn, nullptr, nullptr, 0);
    vcBindSet(vcFacBindings(vcDragFacV), kMotion, cmd);
    vcCmdFree(cmd);
    s->create = vscmParseLine("func (e, r) { Create (e, r, 4, nil, `Box, nil, nil, nil); };", env);
    s->finish = vscmParseLine("func (r, e) { finish (vcRegion.GetData (r), e); };", env);
    vscmGcSave(&s->create);
    vscmGcSave(&s->finish);
    s->pad = vcRegionCopy(vcSteelCreate("pad", 400, 400));
    s->window = vcWinCreateRegion(&s->shell, nullptr, s->pad,
                                  vcWinNoStatus | vcWinNoMenus | vcWinNoBindings);
    while (!vcWinEverRefreshed(s->window)) vcBenchLoopStep(s->d);
    return *s;
}

// A Box drag pressed at (50, 50) of the pad.
vcRegion* startDrag(Scene& s) {
    vcEvent* press = vcEventCreate(50, 50, 291, nullptr, s.window, s.pad, nullptr);
    vgRect bounds = *vcRegionArea(s.pad);
    qxTypespec* types[2] = {vcEventVT, vgRectVT};
    qxWord words[2] = {reinterpret_cast<qxWord>(press), reinterpret_cast<qxWord>(&bounds)};
    vscmFuncall(s.create, vcFacEnv(vcDragFacV), vcRegionVT, 2, types, words);
    vcEventDestroy(press);
    return reinterpret_cast<vcRegion*>(qxTypeReturnDataV);
}

void movesOurs(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        state.PauseTiming();
        vcRegion* drag = startDrag(s);
        vcBenchLoopStep(s.d);
        XSync(s.d->dpy, False);
        state.ResumeTiming();
        for (int i = 0; i < kMoves; i++) {
            vcWinKey(s.window, kMotion, 60 + i % 300, 60 + (i * 7) % 300);
            vgDFlushDisplay(s.d);
        }
        XSync(s.d->dpy, False);
        state.PauseTiming();
        // The moves reached the drag: its corner is the last point.
        const vcDrag* g = reinterpret_cast<const vcDrag*>(vcRegionGetData(drag));
        if (g->shape[2] != 60 + (kMoves - 1) % 300) {
            state.SkipWithError("the moves did not reach the drag");
        }
        vcEvent* release = vcEventCreate(60, 60, 290, nullptr, s.window, s.pad, nullptr);
        qxTypespec* types[2] = {vcRegionVT, vcEventVT};
        qxWord words[2] = {reinterpret_cast<qxWord>(drag), reinterpret_cast<qxWord>(release)};
        vscmFuncall(s.finish, vcFacEnv(vcDragFacV), qxVoidVT, 2, types, words);
        vcEventDestroy(release);
        if (!vcRegionDestroyed(drag)) state.SkipWithError("the drag did not end");
        vcRegionFree(drag);
        vcBenchLoopStep(s.d);
        state.ResumeTiming();
    }
    perMove(state);
}

void movesPeer(benchmark::State& state) {
    vgBenchWish(state, "",
                "# %s\n"
                "canvas .c -height 400 -width 400\n"
                "pack .c\n"
                "set r [.c create rectangle 50 50 50 50 -outline blue]\n"
                "update\n"
                "proc moves {r} {\n"
                "    for {set i 0} {$i < 2000} {incr i} {\n"
                "        .c coords $r 50 50 [expr {60 + $i % 300}] [expr {60 + ($i * 7) % 300}]\n"
                "        update idletasks\n"
                "    }\n"
                "}\n"
                "set t0 [clock microseconds]\n"
                "moves $r\n"
                "winfo pointerxy .\n"
                "puts [expr {[clock microseconds] - $t0}]\n"
                "exit 0\n");
    perMove(state);
}

struct Startup {
    Startup() { vgBenchOnOwnServer("bench_vcDrag", vgBenchArgs()); }
} startup;

}  // namespace

BENCHMARK(movesOurs)->Name("box_drag_2000_moves/ours")->Iterations(3)->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(movesPeer)->Name("box_drag_2000_moves/peer")->Iterations(3)->UseManualTime()
    ->Unit(benchmark::kMillisecond);
