// Start-up makes the geometry packages: "vgSize" (also "vcSize"),
// "vgXform" with the operator "*", "vgRect", and the global types vgXformVT
// and the graphics typespecs that exist (vgStkVT).

#include "qxTestProbe.h"
#include "vcZb.h"
#include "vscmCell.h"
#include "vscmParse.h"
#include "vscmSym.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

// Full start-up runs in a probe process of its own; argv[0] is the test executable found through
// /proc/self/exe.
QX_PROBE(geometryPackages) {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink writes no terminator and leaves room for one; a failed readlink (n of -1) leaves an
    // empty path.
    path[n > 0 ? n : 0] = '\0';
    char* argv[] = {path, nullptr};
    int argc = 1;
    vcBrastile* shell = vcZbInit(&argc, argv, nullptr);
    // One expression joins every check with &&, so geomOk is TRUE only when all of them hold.
    vscmParseLine(
        "geomOk := vcSize == vgSize"
        " && vgSize.GetMaxHeight(vgSize.Create(1, 2, 3, 4, 5, 6)) == 6"
        " && vgXform.GetRotation(vgXform.Rotate(90) * vgXform.Rotate(90)) == 180"
        " && vgXform.GetIndex(convert(vgXformVT, \"[0 1 1 0] [0 0] rot=270 scale=1 mirror=1\"))"
        "    == vgXform.vgXOrient.Mx170"
        " && vgRect.Xmax(vgRect.Create(9, 8, 1, 2)) == 9"
        " && convert(vgStkVT, \"RomanBold\") == vgStk.RomanBold"
        " && vgU.Region == vgU.Area && vgU.OneToOne == vgU.vgUAspect.OneToOne"
        " && convert(vgArrowVT, \"Point12\") == vgArrow.Point12;",
        nullptr);
    vscmSexp ok = vscmSymbolValue(vscmStringToSymbol("geomOk"));
    // Status 0 only when geomOk holds the same value as the global TRUE; the shell is terminated
    // before returning.
    int status = ok == vscmSymbolValue(vscmStringToSymbol("TRUE")) ? 0 : 1;
    vcZbTerminate(shell);
    return status;
}

TEST(vcZbInit, MakesTheGeometryPackages) {
    qxTestProbeResult r = qxRunProbe("geometryPackages");
    // On failure, the probe's output and error text are printed with the status.
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}
