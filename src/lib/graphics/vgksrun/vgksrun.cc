// vgksrun.cc -- runs Kestrelang scripts with the geometry packages: ksrun's
// start-up, then "vgSize", "vgXform" and "vgRect" made as the framework's
// start-up makes them, then each script named on the command line loaded
// into the global environment, in order.
//
//     vgksrun [preference options] [-nostate | -writestate] script.ks ...
//
// A failure is reported on standard error with its message number and
// ends the run with status 1; otherwise the status is 0.  The program
// serves the geometry script tests; it is not installed.

#include "vgRectPkg.h"
#include "vgSize.h"
#include "vgXform.h"
#include "vgXformPkg.h"

#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmLoad.h"
#include "vscmPkg.h"
#include "vscmPrint.h"
#include "vscmType.h"

#include "qxErr.h"
#include "qxErrReport.h"
#include "qxEx.h"
#include "vsSearch.h"

#include <cstdio>

int main(int argc, char** argv) {
    vsSetexedir(argv[0]);
    qxErrInit(&argc, argv);
    qxExInit(&argc, argv);
    vscmInit(&argc, argv);
    vscmSetStdout();
    int status = 0;
    qxExTry(qxExAll, [&] {
        vgSizeInit();
        vgXformRegisterCallbacks(vscmRegisterPackage("vgXform"));
        vgRectRegisterCallbacks(vscmRegisterPackage("vgRect"));
        vscmRegisterType(vgXformVT, nullptr);
        for (int i = 1; i < argc; i++) vscmLoad(argv[i], nullptr);
    }, [&] {
        fflush(stdout);
        for (qxErr* e = qxExErrV; e != nullptr; e = e->next) {
            fprintf(stderr, "%s\n", qxErrString(e, qxErrCtxStderr));
        }
        if (qxExErrV == nullptr) fprintf(stderr, "vgksrun: %s\n", qxExTagString(qxExTagV));
        qxExDispose();
        status = 1;
    });
    fflush(stdout);
    vscmTerminate();
    return status;
}
