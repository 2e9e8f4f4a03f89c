// vcBenchHolder.h -- what the benchmarks of shown widgets share: a window
// on the benchmark's display whose region is a holder of fixed size that
// gives its children its whole area, and one step of the loop.
//
//     vcBenchHolderScene s;              // after the widgets' initialisers
//     vcBenchHolderOpen(&s, "bench_vcThing", 300, 200);
//     vcRegionAddChild(s.holder, r);
//     vcRegionReframe(s.holder, vcRegionArea(s.holder));
//     vcBenchHolderStep(s);              // drawn

#pragma once

#include "qxBench.h"
#include "vcBenchUi.h"

#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcViewportInit.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgDDisplay.h"
#include "vgRectPkg.h"
#include "vgSize.h"

#include "vscmCallback.h"
#include "vscmPkg.h"

#include <X11/Xlib.h>

// The holder's size, set by vcBenchHolderOpen.
inline int vcBenchHolderWidthV = 300, vcBenchHolderHeightV = 200;

inline void vcBenchHolder_Create(qxWord* args) {
    qxTypeReturnDataV = args[0];
}
inline void vcBenchHolder_Size(qxWord* args) {
    int w = vcBenchHolderWidthV, h = vcBenchHolderHeightV;
    vgSizeSet(reinterpret_cast<vgSize*>(args[1]), w, h, w, h, w, h);
}
inline void vcBenchHolder_Reframe(qxWord* args) {
    vcEvent* e = reinterpret_cast<vcEvent*>(args[1]);
    const vgRect* area = vcEventRect(e);
    vcRegionForEachChild(vcEventRegion(e), [](vcRegion* c, qxWord a) {
        vgSize size{};
        vcRegionSize(c, &size);
        vcRegionReframe(c, reinterpret_cast<const vgRect*>(a));
        return 1;
    }, reinterpret_cast<qxWord>(area), 0);
}
inline const vscmCallbackRec vcBenchHolderRows[] = {
    {vcBenchHolder_Create, "_Create", qxIntVT, 2, {qxIntVT, vcRegionVT}},
    {vcBenchHolder_Size, "_Size", qxVoidVT, 4, {qxIntVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcBenchHolder_Reframe, "_Reframe", qxVoidVT, 2, {qxIntVT, vcEventVT}},
};

struct vcBenchHolderScene {
    vcBrastile shell{};
    vgDDisplay* d = nullptr;
    vcRegion* holder = nullptr;
    vcWindow* window = nullptr;
};

// Starts the shell for the program named (call first, before the widgets'
// initialisers): the interpreter, the region core and "vgRect".
inline void vcBenchHolderStart(vcBenchHolderScene* s, const char* name) {
    vcBenchStartShell(name, &s->shell);
    vgRectRegisterCallbacks(vscmRegisterPackage("vgRect"));
}

// The window core and the modules of a scrolled view (bindings, commands,
// the scroll bars and their parts), after vcBenchHolderStart.
inline void vcBenchViewportModules() {
    vcWinInit();
    vcViewportModulesInit();
}

// Opens the display and a window of a holder of width x height, drawn once.
inline void vcBenchHolderOpen(vcBenchHolderScene* s, const char* name, int width, int height) {
    vcBenchHolderWidthV = width;
    vcBenchHolderHeightV = height;
    int argc = 1;
    s->d = vcWinCreateDisplay(&argc, qxBenchStart(name));
    s->shell.display = s->d;
    vcFacility* fac = vcFacCreate("benchHolder", qxIntVT);
    for (const vscmCallbackRec& row : vcBenchHolderRows) vscmRegisterCallback(vcFacEnv(fac), &row);
    qxWord zero = 0;
    s->holder = vcRegionCreate1("holder", fac, qxIntVT, &zero, nullptr);
    s->window = vcWinCreateRegion(&s->shell, nullptr, s->holder,
                                  vcWinNoStatus | vcWinNoMenus | vcWinNoBindings);
    while (!vcWinEverRefreshed(s->window)) {
        vgDFlushDisplay(s->d);
        vgDProcessPending(s->d);
        vcWinBeforeBlocking(0);
    }
}

// One step of the loop: queued drawing done, and the server caught up.
inline void vcBenchHolderStep(vcBenchHolderScene& s) {
    vcWinBeforeBlocking(0);
    vgDFlushDisplay(s.d);
    XSync(s.d->dpy, False);
    vgDProcessPending(s.d);
}
