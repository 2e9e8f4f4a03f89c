// vcWin.cc -- windows: the display with the window layer's handlers, the
// before-blocking hook and the walk over the framework's windows.
//
// The window records, their regions and their event handling come with
// the windows module; until then the list of windows stays empty.

#include "vcWin.h"

#include "vcFac.h"
#include "vcPlaceholder.h"
#include "vcRegion.h"

#include "vgDDisplay.h"
#include "vgDWindow.h"

#include "qxDlist.h"

constinit qxTypespec vcWindowTS = {"vcWindowVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcWinFacV;

// The framework's windows, oldest first.
static qxDlistList* winListV;

/*
 * vcWinInit --
 *     Creates the facility "vcWin" and the (empty) list of windows.
 */
void vcWinInit() {
    vcWinFacV = vcFacCreate("vcWin", vcWindowVT);
    if (winListV == nullptr) winListV = qxDlistCreate();
}

/*
 * The ten handlers of the device display.  Each gets the framework window
 * as its client data; no device window carries one yet.
 */
static void winInput(vgDWindow*, int, int, int, void*, int) {}
static void winConfigure(vgDWindow*, int, int, void*) {}
static void winExpose(vgDWindow*, const vgRect*, void*) {}
static void winEnter(vgDWindow*, int, int, void*) {}
static void winLeave(vgDWindow*, void*) {}
static void winFocusIn(vgDWindow*, int, int, void*) {}
static void winFocusOut(vgDWindow*, void*) {}
static void winDrop(vgDWindow*, const char*, int, int, void*) {}
static void winReleased(vgDWindow*, void*) {}
static void winSelectionLost(vgDWindow*, void*) {}

/*
 * vcWinCreateDisplay --
 *     Opens the device display with the window layer's handlers and sets
 *     its before-blocking hook.  The toolkit removes the words it knows
 *     from the command line.
 * Results:
 *     The display.
 * Side effects:
 *     Hands the toolkit's context to the inter-tool layer; ends the
 *     program when the X server cannot be reached.
 */
vgDDisplay* vcWinCreateDisplay(int* argc,      // in/out: the argument count
                               char** argv)    // the arguments
{
    vgDDisplay* d = vgDCreateDisplay(argc, argv, winInput, winConfigure, winExpose, winEnter,
                                     winLeave, winFocusIn, winFocusOut, winDrop, winReleased,
                                     winSelectionLost);
    vgDCallBeforeBlocking(d, vcWinBeforeBlocking, 0);
    return d;
}

/*
 * vcWinBeforeBlocking --
 *     The work of one turn of the loop before it waits: the queued window
 *     redraws, the region refresh queue and the queued window resizes.
 *     The two window queues are empty while no window exists.
 */
void vcWinBeforeBlocking(qxWord) {
    vcRegionExecuteRefreshQueue();
}

/*
 * vcWinForEachWindow --
 *     Calls fn on every framework window, oldest first, until it answers 0.
 * Results:
 *     1 when every window was visited, else 0.
 */
int vcWinForEachWindow(vcWinVisitProc fn,   // the visitor
                       void* data)          // passed on
{
    if (winListV == nullptr) return 1;
    for (qxDlistCell* cell = winListV->head.next; cell != &winListV->tail; cell = cell->next) {
        if (fn(static_cast<vcWindow*>(cell->element), data) == 0) return 0;
    }
    return 1;
}

/*
 * vcWinDestroy --
 *     Destroys a window; as a visitor it answers "continue".
 * Results:
 *     1.
 */
int vcWinDestroy(vcWindow* window, void*) {
    if (winListV != nullptr) qxDlistDelElement(winListV, window);
    return 1;
}

/*
 * vcWinOwnerRegion --
 *     The root region of a window: none while windows have no regions.
 */
vcRegion* vcWinOwnerRegion(vcWindow*) {
    return nullptr;
}

/*
 * vcWinLastTopLevel --
 *     The most recent top-level window, or null.
 */
vcWindow* vcWinLastTopLevel() {
    if (winListV == nullptr || qxDlistEmpty(winListV)) return nullptr;
    return static_cast<vcWindow*>(qxDlistTail(winListV));
}

/*
 * vcWinRunCmdline --
 *     Runs a typed command line in a window.  Command lines run with the
 *     command tables of the window's regions; no window has any yet.
 */
void vcWinRunCmdline(vcWindow*, vcEvent*, const char*) {}

/*
 * vcWinDwindowToWindow --
 *     The framework window of a device window: none exists yet.
 */
vcWindow* vcWinDwindowToWindow(vgDWindow*) {
    return nullptr;
}

// Window state and resizing: no framework window exists yet.
int vcWinHasFocus(vcWindow*) {
    return 0;
}
void vcWinQueueResize(vcWindow*) {}
void vcWinResize(vcWindow*, int) {}
