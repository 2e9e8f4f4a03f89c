// vgksrun.cc -- runs Kestrelang scripts with the geometry packages: ksrun's
// start-up, then "vgSize", "vgXform" and "vgRect" made as the framework's
// start-up makes them, then each script named on the command line loaded
// into the global environment, in order.
//
//     vgksrun [preference options] [-nostate | -writestate] [--window W H] script.ks ...
//
// With --window the display is opened (its handlers trace each call on
// standard error), a W by H window is shown and bound to the global
// variable "window", and the package "vgU" is made with the graphics
// typespecs registered globally, as the framework's start-up does.
//
// A failure is reported on standard error with its message number and
// ends the run with status 1; otherwise the status is 0.  The program
// serves the geometry script tests; it is not installed.

#include "vgColor.h"
#include "vgDContext.h"
#include "vgDDisplay.h"
#include "vgDFont.h"
#include "vgDWindow.h"
#include "vgRectPkg.h"
#include "vgUDraw.h"
#include "vgUPkg.h"
#include "vgUViewport.h"
#include "vgSize.h"
#include "vgXform.h"
#include "vgXformPkg.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmLoad.h"
#include "vscmPkg.h"
#include "vscmPrint.h"
#include "vscmType.h"

#include "qxErr.h"
#include "qxErrReport.h"
#include "qxEx.h"
#include "qxUsage.h"
#include "vsSearch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

void onInput(vgDWindow*, int code, int x, int y, void*, int) {
    fprintf(stderr, "input %d %d %d\n", code, x, y);
}
void onConfigure(vgDWindow*, int w, int h, void*) { fprintf(stderr, "configure %d %d\n", w, h); }
void onExpose(vgDWindow*, const vgRect* r, void*) {
    fprintf(stderr, "expose %d %d %d %d\n", r->x1, r->y1, r->x2, r->y2);
}
void onPoint(vgDWindow*, int x, int y, void*) { fprintf(stderr, "point %d %d\n", x, y); }
void onData(vgDWindow*, void*) { fprintf(stderr, "event\n"); }
void onDrop(vgDWindow*, const char* text, int x, int y, void*) {
    fprintf(stderr, "drop %s %d %d\n", text, x, y);
}

// Opens the display and shows a w by h window bound to "window".
vgDDisplay* openWindow(int* argc, char** argv, int w, int h) {
    vgDDisplay* d = vgDCreateDisplay(argc, argv, onInput, onConfigure, onExpose, onPoint, onData,
                                     onPoint, onData, onDrop, onData, onData);
    vgSize* size = vgSizeAlloc();
    size->idealWidth = w;
    size->idealHeight = h;
    size->set = vgSizeIdealWidthSet | vgSizeIdealHeightSet;
    vgDWindow* win = vgDCreateWindow(d, "vgksrun", vgDWinNoDecoration, nullptr, nullptr, size,
                                     nullptr, nullptr, nullptr, nullptr);
    vgSizeFree(size);
    XEvent e;
    vgDWaitForEvent(d, Expose, &e);
    vgDProcessPending(d);
    qxWord word = reinterpret_cast<qxWord>(win);
    vscmRegisterVariable("window", vgDWindowVT, &word, nullptr);
    return d;
}

// The graphics typespecs, globally, in the framework's order.
void registerGraphicsTypes() {
    for (qxTypespec* ts : {vgLinePatternVT, vgLineJoinVT, vgLineCapVT, vgFillVT, vgColorVT,
                           vgAllColorVT, vgCursorVT, vgFontVT, vgStkVT, vgRasteropVT, vgArrowVT}) {
        vscmRegisterType(ts, nullptr);
    }
}

}  // namespace

static const qxUsageOption vgksrunOptions[] = {
    {"--window W H", "opens the display and shows a W by H window first"},
    {"-nostate", "reads every script from its source"},
    {"-writestate", "writes the state file of every script read"},
    {"-readstate FILE", "starts from the state file FILE"},
    {"-kestrel.NAME VALUE", "sets an interpreter preference (+kestrel.NAME: On)"},
    {nullptr, nullptr},
};
static const qxUsage vgksrunUsage = {"vgksrun", "[options] [--window W H] script.ks ...",
                                     vgksrunOptions, nullptr};

int main(int argc, char** argv) {
    qxUsageCheck(&vgksrunUsage, argc, argv, qxUsageOpen, 2);
    vsSetexedir(argv[0]);
    qxErrInit(&argc, argv);
    qxExInit(&argc, argv);
    vscmInit(&argc, argv);
    // What the start-up left are the window and the scripts.
    qxUsageCheck(&vgksrunUsage, argc, argv, qxUsageClosed, 2);
    vscmSetStdout();
    int status = 0;
    int width = 0, height = 0;
    int first = 1;
    if (argc > 3 && strcmp(argv[1], "--window") == 0) {
        width = atoi(argv[2]);
        height = atoi(argv[3]);
        first = 4;
    }
    if (first >= argc) qxUsageRefuse(&vgksrunUsage, "no script to run", 2);
    vgDDisplay* display = nullptr;
    qxExTry(qxExAll, [&] {
        vgSizeInit();
        vgXformRegisterCallbacks(vscmRegisterPackage("vgXform"));
        vgRectRegisterCallbacks(vscmRegisterPackage("vgRect"));
        vscmRegisterType(vgXformVT, nullptr);
        if (width > 0 && height > 0) {
            registerGraphicsTypes();
            vgURegisterCallbacks(vscmRegisterPackage("vgU"));
            vscmRegisterType(vgUViewportT, nullptr);
            int dargc = 1;
            display = openWindow(&dargc, argv, width, height);
        }
        for (int i = first; i < argc; i++) vscmLoad(argv[i], nullptr);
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
    if (display != nullptr) vgDDestroyDisplay(display);
    return status;
}
