// vcRegionFixture.h -- what the region tests share: the modules regions
// need without a display, and a key bound in a region's own table.

#pragma once

#include "vcBind.h"
#include "vcCmd.h"
#include "vcEvent.h"
#include "vcRegion.h"
#include "vcTestUtil.h"
#include "vcZb.h"

#include "vgRectPkg.h"
#include "vgSize.h"

#include "vscmPkg.h"

// After vcTestStart: geometry packages, events and regions, with shell as
// the shell record the region core reads.
inline void vcRegionTestInit(vcBrastile* shell) {
    *shell = vcBrastile{};
    vcBrastileV = shell;
    vgSizeInit();
    vgRectRegisterCallbacks(vscmRegisterPackage("vgRect"));
    vcEventInit();
    vcRegionInit();
    Script("trace := nil; function note(x) trace = cons (x, trace); function noop(d, e) nil;");
}

// After vcRegionTestInit: the modules a scroll viewport stands on (bindings,
// commands, the layout widgets, scroll bars), and the viewport.
void vcViewportTestModules();

// After vcRegionTestInit: the modules a pick list stands on, and the list.
void vcPicklistTestModules();

// Binds code in the region's own table to a command running "noop".
inline void vcRegionTestBindKey(vcRegion* r, int code) {
    vcBind* table = vcBindDuplicate(vcRegionBindings(r));
    vcCmd* cmd = vcCmd_Create(vcRegionFac(r), Global("noop"), vcRegionName(r), nullptr, 0);
    vcBindSet(table, code, cmd);
    vcCmdFree(cmd);
    vcRegionSetBindings(r, table);
    vcBindDestroy(table);
}
