// vgDDisplay.cc -- the device display: set-up of the X connection through
// the X Toolkit, the preference group "x", the event loop with its
// dispatch of X events to the window layer's handlers, and the wake-up
// event that makes a blocked wait return.

#include "vgDDisplay.h"

#include "vgColor.h"
#include "vgDBitmap.h"
#include "vgDContext.h"
#include "vgDFont.h"

#include "vgDInput.h"
#include "vgDSeln.h"
#include "vgDTimer.h"
#include "vgDWindow.h"
#include "vgDWm.h"

#include "qxDlist.h"
#include "qxErrReport.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxPref.h"
#include "qxStr.h"
#include "qxSym.h"
#include "vipcEvXt.h"
#include "vipcEvent.h"
#include "vsPath.h"

#include <X11/Shell.h>
#include <X11/StringDefs.h>
#include <X11/cursorfont.h>
// The connection's output buffer, to tell whether a flush has anything to
// send; the header's min and max macros are not wanted here.
#include <X11/Xlibint.h>
#undef min
#undef max

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static void displayPrefs(vgDDisplay* d, int* argc, char** argv);
static void displayCursors(vgDDisplay* d);
static void displayReadResources(vgDDisplay* d);
static void displayFlushContexts(vgDDisplay* d);
static int displayXError(Display* dpy, XErrorEvent* e);
static int displayFilter(vgDDisplay* d, vgDWindow* w, XEvent* e);
static void displayStep(vgDDisplay* d);
static void displayForeign(vgDDisplay* d, XEvent* e);
static void processStructure(vgDDisplay* d, vgDWindow* w, XEvent* e);
static void processClientMessage(vgDDisplay* d, vgDWindow* w, XEvent* e);
static void focusProcess(vgDWindow* w, XEvent* e);
static void displayWakeFromIpc(XtPointer wrapper, int* source, XtInputId* id);

/*
 * ----------------------------------------------------------------------
 * Process-wide state
 * ----------------------------------------------------------------------
 */

static vgDDisplay* displayCurrent;     // the display the wake-up event goes to
static int displayNesting;             // nesting level of vgDLoop
static int displayExitLevel;           // the level that is to run
vgDGeometry vgD_GeometryV;

const vgDContextOps* vgDContextOpsV;
const vgDSelectionOps* vgDSelectionOpsV = &vgDSelnOps;
const vgDClientOps* vgDClientOpsV = &vgDWmClientOps;

/*
 * ----------------------------------------------------------------------
 * Typespecs
 * ----------------------------------------------------------------------
 */

static const char* displayNoText(qxWord) {
    return "";
}
static const qxTypePtrOps displayPtrOps = {displayNoText, nullptr, nullptr};
constinit qxTypespec vgDDisplayTS = {"vgDDisplayVT", &qxPointerNoAllocTB, &displayPtrOps, 1};
constinit qxTypespec vgDWindowTS = {"vgDWindowVT", &qxPointerNoAllocTB, &displayPtrOps, 1};

static const char* const cursorNames[] = {"Null", "Arrow", "Cross", "IBeam", "Icon",
                                          "UpArrow", "Wait", "Hand", "Slash"};
static const qxTypeEnumParams cursorParams = {vgDCursorCount, cursorNames};
constinit qxTypespec vgCursorTS = {"vgCursorVT", &qxEnumTB, &cursorParams, 1};

static const char* const pasteNames[] = {"clipboardOnly", "clipboardFirst", "primaryFirst",
                                         "primaryFirstIgnoreClipboard"};
static const qxTypeEnumParams pasteParams = {4, pasteNames};
constinit qxTypespec vgDPasteFromTS = {"vgDPasteFromVT", &qxEnumTB, &pasteParams, 1};

static const char* const bsNames[] = {"Never", "WhenMapped", "Always", "PerWindow"};
static const qxTypeEnumParams bsParams = {4, bsNames};
constinit qxTypespec vgDBackingStoreTS = {"vgDBackingStoreVT", &qxEnumTB, &bsParams, 1};

/*
 * ----------------------------------------------------------------------
 * The program's own bits: the 48x48 default icon and the 16x16 Slash
 * cursor (a circle struck through), with its mask.
 * ----------------------------------------------------------------------
 */

static const unsigned char displayIconBits[] = {
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
    0x03, 0x00, 0x00, 0x00, 0x00, 0xc0, 0x03, 0x00, 0x00, 0x00, 0x00, 0xc0,
    0x03, 0x00, 0x00, 0x00, 0x00, 0xc0, 0x03, 0x00, 0x00, 0x00, 0x00, 0xc0,
    0x03, 0x00, 0x00, 0x00, 0x00, 0xc0, 0x03, 0x00, 0xf8, 0x1f, 0x00, 0xc0,
    0x03, 0x00, 0xff, 0xff, 0x00, 0xc0, 0x03, 0x80, 0xff, 0xff, 0x01, 0xc0,
    0x03, 0xc0, 0x1f, 0xf8, 0x03, 0xc0, 0x03, 0xe0, 0x03, 0xc0, 0x07, 0xc0,
    0x03, 0xf0, 0x01, 0x80, 0x0f, 0xc0, 0x03, 0xf8, 0x00, 0x00, 0x1f, 0xc0,
    0x03, 0x7c, 0x00, 0x00, 0x3e, 0xc0, 0x03, 0x3c, 0x00, 0x00, 0x3c, 0xc0,
    0x03, 0x1c, 0x00, 0x00, 0x38, 0xc0, 0x03, 0x1e, 0x00, 0x00, 0x78, 0xc0,
    0x03, 0x1e, 0x00, 0x00, 0x78, 0xc0, 0x03, 0x0e, 0x00, 0x00, 0x70, 0xc0,
    0x03, 0x0e, 0x00, 0x00, 0x70, 0xc0, 0x03, 0x0e, 0x00, 0x00, 0x70, 0xc0,
    0x03, 0x0e, 0x00, 0x00, 0x70, 0xc0, 0x03, 0x0e, 0x00, 0x00, 0x70, 0xc0,
    0x03, 0x0e, 0x00, 0x00, 0x70, 0xc0, 0x03, 0x1e, 0x00, 0x00, 0x78, 0xc0,
    0x03, 0x1e, 0x00, 0x00, 0x78, 0xc0, 0x03, 0x1c, 0x00, 0x10, 0x38, 0xc0,
    0x03, 0x3c, 0x00, 0x30, 0x3c, 0xc0, 0x03, 0x7c, 0x00, 0x70, 0x3e, 0xc0,
    0x03, 0xf8, 0x00, 0xe0, 0x1f, 0xc0, 0x03, 0xf0, 0x01, 0xc0, 0x0f, 0xc0,
    0x03, 0xe0, 0x03, 0xc0, 0x07, 0xc0, 0x03, 0xc0, 0x1f, 0xf8, 0x07, 0xc0,
    0x03, 0x80, 0xff, 0xff, 0x0f, 0xc0, 0x03, 0x00, 0xff, 0xff, 0x1c, 0xc0,
    0x03, 0x00, 0xf8, 0x1f, 0x38, 0xc0, 0x03, 0x00, 0x00, 0x00, 0x70, 0xc0,
    0x03, 0x00, 0x00, 0x00, 0xe0, 0xc0, 0x03, 0x00, 0x00, 0x00, 0xc0, 0xc1,
    0x03, 0x00, 0x00, 0x00, 0x80, 0xc1, 0x03, 0x00, 0x00, 0x00, 0x00, 0xc1,
    0x03, 0x00, 0x00, 0x00, 0x00, 0xc0, 0x03, 0x00, 0x00, 0x00, 0x00, 0xc0,
    0x03, 0x00, 0x00, 0x00, 0x00, 0xc0, 0x03, 0x00, 0x00, 0x00, 0x00, 0xc0,
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
};
static_assert(sizeof displayIconBits == 48 * 48 / 8);

static const unsigned char displaySlashBits[] = {
    0x00, 0x00, 0xe0, 0x07, 0xf8, 0x1f, 0x3c, 0x3c, 0x3c, 0x30, 0x7e, 0x70,
    0xe6, 0x60, 0xc6, 0x61, 0x86, 0x63, 0x06, 0x67, 0x0e, 0x7e, 0x0c, 0x3c,
    0x3c, 0x3c, 0xf8, 0x1f, 0xe0, 0x07, 0x00, 0x00,
};
static const unsigned char displaySlashMaskBits[] = {
    0xe0, 0x07, 0xf8, 0x1f, 0xfc, 0x3f, 0xfe, 0x7f, 0xfe, 0x7f, 0xff, 0xff,
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xfe, 0x7f,
    0xfe, 0x7f, 0xfc, 0x3f, 0xf8, 0x1f, 0xe0, 0x07,
};
static_assert(sizeof displaySlashBits == 32 && sizeof displaySlashMaskBits == 32);

const char* const vgD_AtomNamesV[vgDAtomCount] = {
    "WM_PROTOCOLS", "WM_DELETE_WINDOW", "CLIPBOARD", "LENGTH", "_SUN_DRAGDROP_TRIGGER",
    "_SUN_DRAGDROP_INTEREST", "_XV_DO_DRAG_LOAD", "_OL_DECOR_RESIZE", "_OL_DECOR_HEADER",
    "_OL_DECOR_CLOSE", "_OL_DECOR_PIN", "_OL_DECOR_ADD", "_OL_DECOR_DEL", "_OL_WT_CMD",
    "_OL_MENU_LIMITED", "_OL_WIN_ATTR", "_OL_WIN_BUSY", "_MOTIF_WM_HINTS",
    "_MOTIF_WM_MESSAGES", "_MOTIF_WM_OFFSET"};

/*
 * vgD_SatMul --
 *     The product of two outside values, saturated to the 32-bit range.
 */
int64_t vgD_SatMul(int64_t a,   // first factor
                   int64_t b)   // second factor
{
    __int128 p = static_cast<__int128>(a) * b;
    if (p > INT32_MAX) return INT32_MAX;
    if (p < INT32_MIN) return INT32_MIN;
    return static_cast<int64_t>(p);
}

/*
 * ----------------------------------------------------------------------
 * Set-up and destruction
 * ----------------------------------------------------------------------
 */

/*
 * displayNameTried --
 *     The display a program asks for: the word after "-display" on its
 *     command line, else the value of DISPLAY.
 * Results:
 *     The name; empty when neither gives one.
 */
static std::string displayNameTried(int argc,       // number of words
                                    char** argv)    // the words
{
    for (int i = 1; i + 1 < argc; i++) {
        if (strcmp(argv[i], "-display") == 0) return argv[i + 1];
    }
    const char* name = getenv("DISPLAY");
    return name != nullptr ? name : "";
}

/*
 * vgDCreateDisplay --
 *     Opens the X display through the X Toolkit and makes the display
 *     record with every per-display table of the device layer.
 * Results:
 *     The new display, which becomes the current display.
 * Side effects:
 *     The toolkit and the preference options are taken off the command
 *     line; the preference group "x" is registered; the X error handler is
 *     installed; the inter-tool layer's hand-over, when set, is called.
 *     An unparsable program path is a Fatal report (the run ends), and
 *     so is a display that cannot be opened, named in the report.
 */
vgDDisplay* vgDCreateDisplay(int* argc,                    // address of the argument count
                             char** argv,                  // argument vector
                             vgDInputProc input,           // the ten handlers, in slot order
                             vgDConfigureProc configure,
                             vgDExposeProc expose,
                             vgDPointProc enter,
                             vgDDataProc leave,
                             vgDPointProc focusIn,
                             vgDDataProc focusOut,
                             vgDDropProc drop,
                             vgDDataProc released,
                             vgDDataProc selectionLost)
{
    char node[VS_PATH_SIZE], dir[VS_PATH_SIZE], name[VS_PATH_SIZE], ext[VS_PATH_SIZE];
    const char* path = (argv != nullptr && argv[0] != nullptr) ? argv[0] : "";
    if (vsParse(path, node, dir, name, ext) != 0) {
        // The path is too long to parse: the text holds all of it.
        std::string text = std::string("Unable to parse program name: ") + path + "\n";
        qxErrReport2("vgD", qxErrSevFatal, text.c_str());
    }
    // Step 2: the toolkit, in the steps of XtAppInitialize, so that a
    // display that cannot be opened is reported here with its name.
    XtToolkitInitialize();
    XtAppContext app = XtCreateApplicationContext();
    // The shell keeps the command line as given, before the toolkit
    // takes its options off it.
    std::vector<char*> givenArgv(argv, argv + *argc);
    givenArgv.push_back(nullptr);
    int givenArgc = *argc;
    Display* dpy = XtOpenDisplay(app, nullptr, nullptr, "Brastile", nullptr, 0, argc, argv);
    if (dpy == nullptr) {
        std::string tried = displayNameTried(*argc, argv);
        std::string text = tried.empty() ? std::string("Cannot open display: DISPLAY is unset\n")
                                         : "Cannot open display \"" + tried + "\"\n";
        qxErrReport2("vgD", qxErrSevFatal, text.c_str());
    }
    Arg shellArgs[3];
    XtSetArg(shellArgs[0], XtNscreen, DefaultScreenOfDisplay(dpy));
    XtSetArg(shellArgs[1], XtNargc, givenArgc);
    XtSetArg(shellArgs[2], XtNargv, givenArgv.data());

    auto* d = static_cast<vgDDisplay*>(qxMemCalloc(1, sizeof(vgDDisplay), "vgDDisplay"));
    d->programName = qxStrCpy(name);
    d->input = input;
    d->configure = configure;
    d->expose = expose;
    d->enter = enter;
    d->leave = leave;
    d->focusIn = focusIn;
    d->focusOut = focusOut;
    d->drop = drop;
    d->released = released;
    d->selectionLost = selectionLost;

    // The toolkit's top-level widget, and the hand-over to the inter-tool
    // layer.
    d->app = app;
    d->toplevel = XtAppCreateShell(nullptr, "Brastile", applicationShellWidgetClass, dpy,
                                   shellArgs, 3);
    displayCurrent = d;
    vipcEvXtEventGenerator = displayWakeFromIpc;
    vipcEventEnvXt(d->app);

    // Steps 3 to 7.
    d->dpy = XtDisplay(d->toplevel);
    displayReadResources(d);
    displayPrefs(d, argc, argv);
    if (!qxPrefChanged(d->prefs, "decowidth") && !qxPrefChanged(d->prefs, "decoheight") &&
        !qxPrefChanged(d->prefs, "decoright") && !qxPrefChanged(d->prefs, "decobottom")) {
        d->decoAuto = 0x80;
    }
    XSetErrorHandler(displayXError);
    if (qxPrefVal(d->prefs, "debug") != 0) XSynchronize(d->dpy, True);

    // Step 8: fonts empty (calloc); colours.
    int screen = DefaultScreen(d->dpy);
    vgDX_InitColors(d, qxPrefVal(d->prefs, "pseudo") != 0);

    // Steps 9 to 11.
    d->windows = qxSymCreate(29, qxSymPtrHash, qxSymPtrCmp, qxSymReturn, qxSymDummy);
    Window root = RootWindow(d->dpy, screen);
    XGCValues gcv;
    gcv.foreground = d->colors.fg;
    gcv.background = d->colors.bg;
    gcv.plane_mask = AllPlanes;
    d->defaultGC = XCreateGC(d->dpy, root, GCForeground | GCBackground | GCPlaneMask, &gcv);
    d->atoms = static_cast<Atom*>(qxMemMalloc(sizeof(Atom) * vgDAtomCount, "vgDAtomList"));
    XInternAtoms(d->dpy, const_cast<char**>(vgD_AtomNamesV), vgDAtomCount, False, d->atoms);
    d->defaultIcon = XCreateBitmapFromData(d->dpy, root,
                                           reinterpret_cast<const char*>(displayIconBits), 48, 48);
    d->timers = qxDlistCreate();
    d->bitmaps = qxDlistCreate();

    // Step 12: click memory, time-out and distance.
    d->lastClickCode = -1;
    d->clickTimeout = 400;
    const char* mct = XGetDefault(d->dpy, "OpenWindows", "MultiClickTimeout");
    int tenths;
    if (mct != nullptr && sscanf(mct, "%d", &tenths) == 1) d->clickTimeout = vgD_SatMul(tenths, 100);
    long dist = static_cast<long>(qxPrefVal(d->prefs, "dbl_click_distance"));
    d->clickDistance2 = vgD_SatMul(dist, dist);

    // Step 13.
    d->hook = qxDummyProcAs<vgDHookProc>();
    d->largeEllipse = VGD_LARGE_ELLIPSE;

    displayCursors(d);
    return d;
}

/*
 * displayReadResources --
 *     Reads the geometry and iconic resources of the program from the
 *     toolkit's database into the process-wide geometry.
 */
static void displayReadResources(vgDDisplay* d)   // display being set up
{
    XrmDatabase db = XtDatabase(d->dpy);
    auto lookup = [&](const char* suffix, const char* classSuffix) -> const char* {
        char* rname = qxStrCpy(qxStrCat(d->programName, suffix));
        char* rclass = qxStrUpc(qxStrCpy(qxStrCat(d->programName, classSuffix)));
        char* type = nullptr;
        XrmValue value;
        Bool found = db != nullptr && XrmGetResource(db, rname, rclass, &type, &value);
        qxStrFree(rname);
        qxStrFree(rclass);
        return found ? static_cast<const char*>(value.addr) : nullptr;
    };
    const char* geometry = lookup(".geometry", ".Geometry");
    if (geometry != nullptr) {
        vgD_GeometryV.mask = XParseGeometry(geometry, &vgD_GeometryV.x, &vgD_GeometryV.y,
                                            &vgD_GeometryV.width, &vgD_GeometryV.height);
    }
    const char* iconic = lookup(".iconic", ".Iconic");
    if (iconic != nullptr && strcmp(iconic, "on") == 0) vgD_GeometryV.iconic = 1;
}

/*
 * displayPrefs --
 *     Registers the preference group "x": the window manager's options
 *     first, then the display's own, then parses the command line.
 */
static void displayPrefs(vgDDisplay* d,    // display being set up
                         int* argc,        // command line
                         char** argv)
{
    d->prefs = qxPrefCreate("x");
    vgDWmInitPrefs(d);
    qxPrefDB* p = d->prefs;
    qxWord w;
    qxPrefAdd(p, "debug", qxOnOffVT, "X Debugging/Synchronization", qxTypeLongToTypedata(&w, 0));
    qxPrefAdd(p, "circle", qxOnOffVT, "Use X Server Circles", qxTypeLongToTypedata(&w, 1));
    qxPrefAdd(p, "limit", qxOnOffVT, "Allow Cursor Limiting", qxTypeLongToTypedata(&w, 1));
    qxPrefAdd(p, "pseudo", qxOnOffVT, "Force PseudoColor Visual", qxTypeLongToTypedata(&w, 0));
    qxPrefAdd(p, "transients", qxOnOffVT, "Use X TransientFor hint",
              qxTypeLongToTypedata(&w, 1));
    qxPrefAdd(p, "dbl_click_distance", qxIntVT,
              "Maximum distance^2 in pixels between double-clicks", qxTypeLongToTypedata(&w, 3));
    qxPrefAdd(p, "saveunder_limit", qxIntVT,
              "Maximum number of square pixels in window to get save-under",
              qxTypeLongToTypedata(&w, 100000));
    vgDFont_Init(d, argc, argv);
    vgDX_InitColorPrefs(d, argc, argv);
    qxPrefAdd(p, "paste_from", vgDPasteFromVT,
              "This controls how we obtain data for paste operations -- clipboardOnly = only "
              "look for data in the clipboard; clipboardFirst = look for data in the clipboard "
              "first, primary second, cutbuffer0 third; primaryFirst = look for data in primary "
              "first, clipboard second, cutbuffer0 third; primaryFirstIgnoreClipboard = look for "
              "data in primary first, cutbuffer0 second",
              qxTypeLongToTypedata(&w, d->wmKind == vgDWmOpenLook
                                           ? vgDClipboardOnly
                                           : vgDPrimaryFirstIgnoreClipboard));
    qxPrefAdd(p, "backingstore", qxOnOffVT, "~~Obsolete -- see \"backing_store\" preference",
              qxTypeLongToTypedata(&w, 1));
    qxPrefAdd(p, "backing_store", vgDBackingStoreVT,
              "When to request X server backing-store -- Never = never request it; WhenMapped "
              "= request it for all windows when they are mapped, but not when they are "
              "iconified; Always = request it for all windows, iconified or not; PerWindow = "
              "request it only for windows which were created with the flag "
              "vcWin.BackingStore set",
              qxTypeLongToTypedata(&w, vgDBsPerWindow));
    qxPrefParse(nullptr, argc, argv);
}

/*
 * displayCursors --
 *     Creates the nine cursors: eight from the cursor font, the Slash
 *     cursor from the program's bits, red on white.
 */
static void displayCursors(vgDDisplay* d)   // display being set up
{
    static const unsigned int shapes[vgDCursorSlash] = {
        XC_circle, XC_top_left_arrow, XC_crosshair, XC_xterm, XC_box_spiral, XC_center_ptr,
        XC_watch, XC_hand2};
    for (int i = 0; i < vgDCursorSlash; i++) d->cursors[i] = XCreateFontCursor(d->dpy, shapes[i]);
    Window root = DefaultRootWindow(d->dpy);
    Pixmap source = XCreateBitmapFromData(d->dpy, root,
                                          reinterpret_cast<const char*>(displaySlashBits), 16, 16);
    Pixmap mask = XCreateBitmapFromData(
        d->dpy, root, reinterpret_cast<const char*>(displaySlashMaskBits), 16, 16);
    XColor fg, bg;
    fg.pixel = d->colors.red;
    bg.pixel = d->colors.white;
    XQueryColor(d->dpy, d->colors.colormap, &fg);
    XQueryColor(d->dpy, d->colors.colormap, &bg);
    // Until the colour module allocates red, ask for it by its values.
    fg.red = 0xffff;
    fg.green = fg.blue = 0;
    d->cursors[vgDCursorSlash] = XCreatePixmapCursor(d->dpy, source, mask, &fg, &bg, 0, 0);
    XFreePixmap(d->dpy, source);
    XFreePixmap(d->dpy, mask);
}

static int displayCollect(qxWord value, const void*, qxWord list, qxWord) {
    reinterpret_cast<std::vector<vgDWindow*>*>(list)->push_back(
        reinterpret_cast<vgDWindow*>(value));
    return 1;
}

// The windows of the table, in a list the caller may walk while the
// table changes.
static std::vector<vgDWindow*> displayWindows(vgDDisplay* d) {
    std::vector<vgDWindow*> all;
    qxSymLoop(d->windows, displayCollect, reinterpret_cast<qxWord>(&all), 0);
    return all;
}

/*
 * vgDDestroyDisplay --
 *     Destroys the display and everything it holds.
 * Side effects:
 *     Every device window is destroyed and released (window-released
 *     handler); every timer is cancelled; the toolkit's context closes the
 *     X connection; the preference group loses a reference.
 */
void vgDDestroyDisplay(vgDDisplay* d)   // display to destroy
{
    vgD_ContextDisplayGone(d);
    qxStrFree(d->programName);
    qxMemFree(d->atoms);
    for (vgDWindow* w : displayWindows(d)) {
        vgDDestroyWindow(w);
        vgD_FreeWindow(w);   // its own reference: no DestroyNotify will come now
    }
    qxSymDestroy(d->windows, qxSymDummy);
    if (vgDSelectionOpsV != nullptr && vgDSelectionOpsV->displayGone != nullptr) {
        vgDSelectionOpsV->displayGone(d);
    }
    // The text kept for CLIPBOARD after PRIMARY went to another client.
    if (d->selectionText != nullptr) qxMemFree(d->selectionText);
    vgDFont_Terminate(d);
    XFreeGC(d->dpy, d->defaultGC);
    for (Cursor c : d->cursors) XFreeCursor(d->dpy, c);
    XFreePixmap(d->dpy, d->defaultIcon);
    vgD_TimerCancelAll(d);
    qxDlistFreeList(d->timers);
    while (!qxDlistEmpty(d->bitmaps)) {
        vgDDestroyBitmap(static_cast<vgDBitmap*>(qxDlistHead(d->bitmaps)));
    }
    qxDlistFreeList(d->bitmaps);
    if (displayCurrent == d) displayCurrent = nullptr;
    // The inter-tool layer goes back to its own loop: the context dies here.
    if (vipcEvXtAppContextV == d->app) {
        vipcEvXtEventGenerator = qxDummyProcAs<vipcEvXtGenProc>();
        vipcEvXtAppContextV = nullptr;
        vipcEventEnvSa();
    }
    XtDestroyWidget(d->toplevel);
    XtDestroyApplicationContext(d->app);
    qxPrefDestroy(d->prefs);
    qxMemFree(d);
}

/*
 * vgDCallBeforeBlocking --
 *     Sets the hook called with its argument before every blocking wait.
 */
void vgDCallBeforeBlocking(vgDDisplay* d,     // display
                           vgDHookProc fn,    // hook; qxDummyProc for none
                           qxWord arg)        // its argument
{
    d->hook = fn != nullptr ? fn : qxDummyProcAs<vgDHookProc>();
    d->hookArg = arg;
}

/*
 * displayXError --
 *     The X error handler: prints the error and lets the program go on.
 */
static int displayXError(Display* dpy,       // connection
                         XErrorEvent* e)     // the error
{
    qxExCallbackFromC([&] {
        char text[1024];
        XGetErrorText(dpy, e->error_code, text, sizeof text);
        qxErrYell("vgD: Internal Error: Error in X call -- %s", text);
    });
    return 0;
}

/*
 * ----------------------------------------------------------------------
 * The loop
 * ----------------------------------------------------------------------
 */

/*
 * vgDFlushDisplay --
 *     Sends batched lines and points of every context and flushes the
 *     connection.
 */
void vgDFlushDisplay(vgDDisplay* d)   // display
{
    displayFlushContexts(d);
    XFlush(d->dpy);
}

// Sends the batched lines and points of one window's contexts (a step of
// a walk over the window table).
static int displayFlushWindow(qxWord value, const void*, qxWord, qxWord) {
    vgDWindow* w = reinterpret_cast<vgDWindow*>(value);
    if (w->contexts == nullptr) return 1;
    for (void* c = qxDlistHead(w->contexts); c != nullptr; c = qxDlistNxtElement(w->contexts)) {
        vgDContextOpsV->flush(c);
    }
    return 1;
}

// Sends the batched lines and points of every context into the
// connection's buffer; sending them to the server is the caller's flush.
static void displayFlushContexts(vgDDisplay* d) {
    if (vgDContextOpsV != nullptr && vgDContextOpsV->flush != nullptr) {
        qxSymLoop(d->windows, displayFlushWindow, 0, 0);
    }
}

/*
 * displayBeforeWait --
 *     Steps 1 and 2 of a loop step: batched drawing out, then the hook.
 *     The connection is flushed only when its buffer holds requests: a
 *     flush of an empty buffer sends nothing but still tries to read the
 *     socket, one system call per event for a program that draws nothing
 *     in answer (the toolkit reads the socket itself before it waits).
 */
static void displayBeforeWait(vgDDisplay* d) {
    displayFlushContexts(d);
    if (d->dpy->bufptr != d->dpy->buffer) XFlush(d->dpy);
    if (!qxIsDummyProc(d->hook)) d->hook(d->hookArg);
}

/*
 * vgDNextEvent --
 *     Flushes batched drawing, calls the hook and waits for the next X
 *     event, serving timers and input sources meanwhile; no dispatch.
 * Side effects:
 *     A failure kept by a timer or input callback is thrown again once
 *     the toolkit has returned.
 */
void vgDNextEvent(vgDDisplay* d,      // display
                  XEvent* event)      // out: the event
{
    displayBeforeWait(d);
    XtAppNextEvent(d->app, event);
    qxExThrowKept();
}

/*
 * vgDProcess --
 *     One loop step: flush, hook, wait, filter, dispatch.
 */
void vgDProcess(vgDDisplay* d)   // display
{
    XEvent event;
    vgDNextEvent(d, &event);
    vgDWindow* w = vgDX_FindWindow(d, event.xany.window);
    if (displayFilter(d, w, &event)) vgD_DispatchEvent(d, w, &event);
    else if (w == nullptr) displayForeign(d, &event);
}

// One step on an event already queued (no wait).
static void displayStep(vgDDisplay* d) {
    displayBeforeWait(d);
    XEvent event;
    XNextEvent(d->dpy, &event);
    vgDWindow* w = vgDX_FindWindow(d, event.xany.window);
    if (displayFilter(d, w, &event)) vgD_DispatchEvent(d, w, &event);
    else if (w == nullptr) displayForeign(d, &event);
}

// Events of other clients' windows go to the selection transfers.
static void displayForeign(vgDDisplay* d, XEvent* e) {
    if (vgDSelectionOpsV != nullptr && vgDSelectionOpsV->foreign != nullptr) {
        vgDSelectionOpsV->foreign(d, e);
    }
}

/*
 * displayFilter --
 *     Whether an event goes on to the dispatch: a live known window, the
 *     DestroyNotify of any known window, crossing and focus events of
 *     the root window (without a device window), and MappingNotify, which
 *     has no window at all but must refresh the keyboard map.
 */
static int displayFilter(vgDDisplay* d, vgDWindow* w, XEvent* e) {
    if (e->type == MappingNotify) return 1;
    if (w != nullptr) return !w->dead || e->type == DestroyNotify;
    if (e->xany.window != DefaultRootWindow(d->dpy)) return 0;
    return e->type == EnterNotify || e->type == LeaveNotify || e->type == FocusIn ||
           e->type == FocusOut;
}

/*
 * vgDProcessPending --
 *     Dispatches every X event already queued, without blocking.
 */
void vgDProcessPending(vgDDisplay* d)   // display
{
    while (XPending(d->dpy) > 0) displayStep(d);
}

/*
 * vgDProcessPendingAll --
 *     Serves everything the toolkit has pending (X events, timers, input
 *     sources) without blocking.  Only our dispatcher dispatches X events:
 *     the toolkit is asked for timers and input sources alone.
 */
void vgDProcessPendingAll(vgDDisplay* d)   // display
{
    for (;;) {
        XtInputMask pending = XtAppPending(d->app);
        if (pending == 0) return;
        if (pending & XtIMXEvent) {
            displayStep(d);
        } else {
            XtAppProcessEvent(d->app, pending & (XtIMTimer | XtIMAlternateInput | XtIMSignal));
            qxExThrowKept();
        }
    }
}

/*
 * vgDLoop --
 *     The event loop: steps while its level is the one to run and a
 *     window is mapped.  When the last mapped window of the outermost
 *     level goes, every remaining window gets the close request, and the
 *     loop runs until the window table is empty.
 * Side effects:
 *     An exception that leaves a step resets the nesting level to 0; a
 *     normal return lowers it by one, so that an outer loop goes on.
 */
void vgDLoop(vgDDisplay* d)   // display
{
    qxExTry(0x10fffff2, [&] {
        displayNesting++;
        displayExitLevel = displayNesting;
        while (displayExitLevel == displayNesting && d->mappedCount >= 1) vgDProcess(d);
        if (displayNesting == 1 && d->mappedCount == 0 && qxSymSize(d->windows) != 0) {
            std::vector<vgDWindow*> all = displayWindows(d);
            for (vgDWindow* w : all) vgD_CopyWindow(w);
            for (vgDWindow* w : all) {
                // Counted as mapped again, so that the count keeps matching
                // the flags when the window is freed.
                if (!(w->state & vgDWinMapped)) {
                    w->state |= vgDWinMapped;
                    d->mappedCount++;
                }
                vgDProcessKey(w, vgDCodeClose, w->width / 2, w->height / 2);
            }
            for (vgDWindow* w : all) vgD_FreeWindow(w);
            while (displayExitLevel == displayNesting && qxSymSize(d->windows) != 0) {
                vgDProcess(d);
            }
        }
        // Back to the level of the caller, whose loop goes on.
        displayNesting--;
        displayExitLevel = displayNesting;
    }, [&] {
        displayNesting = 0;
        qxExThrow(qxExTagV, qxExErrV);
    });
}

/*
 * vgDLoopPop --
 *     Ends the innermost running vgDLoop after its current step.
 */
void vgDLoopPop() {
    displayExitLevel--;
}

int vgDLoopLevel() {
    return displayNesting;
}

vgDDisplay* vgDCurrentDisplay() {
    return displayCurrent;
}

/*
 * vgD_AdoptDisplay --
 *     Makes a display record built without vgDCreateDisplay (a harness's,
 *     over a connection of its own) the current display; null for none.
 */
void vgD_AdoptDisplay(vgDDisplay* d)   // the record, or null
{
    displayCurrent = d;
}

/*
 * vgD_GenDummyEvent --
 *     Wakes a blocked wait: sends a window of the current display a client
 *     message of type 1, through a temporary 1x1 window when every window
 *     is dead or there is none.
 */
void vgD_GenDummyEvent() {
    vgDDisplay* d = displayCurrent;
    if (d == nullptr) return;
    Window target = None;
    for (vgDWindow* w : displayWindows(d)) {
        if (!w->dead) {
            target = w->xid;
            break;
        }
    }
    Window temporary = None;
    if (target == None) {
        temporary = XCreateSimpleWindow(d->dpy, DefaultRootWindow(d->dpy), 0, 0, 1, 1, 0, 0, 0);
        target = temporary;
    }
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = 1;
    e.xclient.format = 8;
    XSendEvent(d->dpy, target, False, 0, &e);
    if (temporary != None) XDestroyWindow(d->dpy, temporary);
    XFlush(d->dpy);
}

// The inter-tool layer's event generator: the wake-up event after each of
// its input handlers.
static void displayWakeFromIpc(XtPointer, int*, XtInputId*) {
    vgD_GenDummyEvent();
}

// The wait's time-out: the flag is set.
static void waitTimedOut(qxWord flag) {
    *reinterpret_cast<int*>(flag) = 1;
}

/*
 * vgDWaitForEvent --
 *     Waits up to 1000 ms for an event of one type without dispatching
 *     anything; every other event that arrives meanwhile goes back to the
 *     head of the queue in the order it came.
 * Results:
 *     0 and the event copied out, or 2 on time-out.
 */
int vgDWaitForEvent(vgDDisplay* d,     // display
                    int type,          // X event type wanted
                    XEvent* event)     // out: the event
{
    return vgD_WaitForEvents(d, type, type, event);
}

/*
 * vgD_WaitForEvents --
 *     vgDWaitForEvent for an event of either of two types.
 */
int vgD_WaitForEvents(vgDDisplay* d,     // display
                      int type,          // X event type wanted
                      int other,         // the other type wanted
                      XEvent* event)     // out: the event
{
    int timedOut = 0;
    int result = 2;
    vgDTimer* timer = vgDTimerRegister(d, 1000, waitTimedOut, reinterpret_cast<qxWord>(&timedOut), 0);
    qxDlistList* deferred = qxDlistCreate();
    auto restore = [&] {
        for (void* e = qxDlistTail(deferred); e != nullptr; e = qxDlistTail(deferred)) {
            XPutBackEvent(d->dpy, static_cast<XEvent*>(e));
            qxDlistDelCurrent(deferred);
            qxMemFree(e);
        }
        qxDlistFreeList(deferred);
    };
    qxExTry(qxExAll, [&] {
        for (;;) {
            XEvent e;
            vgDNextEvent(d, &e);
            if (e.type == type || e.type == other) {
                vgDTimerCancel(timer);
                *event = e;
                result = 0;
                break;
            }
            auto* copy = static_cast<XEvent*>(qxMemMalloc(sizeof(XEvent), "XEvent"));
            *copy = e;
            qxDlistAddTail(deferred, copy);
            if (timedOut) break;
        }
    }, [&] {
        if (!timedOut) vgDTimerCancel(timer);
        restore();
        qxExThrow(qxExTagV, qxExErrV);
    });
    restore();
    return result;
}

/*
 * vgDPending --
 *     Whether a queued input event translates to a code of the global set,
 *     or, for events of the given window, of the window set.  Sets are 32
 *     words of bits (codes 0 to 1023); negative codes match nothing.
 * Results:
 *     1 with the matching event moved to the head of the queue, else 0.
 */
struct displayPendingArgs {
    vgDDisplay* d;
    vgDWindow* w;
    const uint32_t* globalSet;
    const uint32_t* windowSet;
};

static int pendingInSet(const uint32_t* set, int code) {
    return set != nullptr && code >= 0 && code < 1024 && ((set[code / 32] >> (code % 32)) & 1);
}

static Bool pendingMatch(Display* dpy, XEvent* e, XPointer arg) {
    auto* a = reinterpret_cast<displayPendingArgs*>(arg);
    if (e->type < KeyPress || e->type > MotionNotify) return False;
    int code = vgD_TranslateInput(nullptr, dpy, e, nullptr, nullptr);
    if (code == vgDCodeNone) return False;
    if (pendingInSet(a->globalSet, code)) return True;
    return a->w != nullptr && e->xany.window == a->w->xid && pendingInSet(a->windowSet, code);
}

int vgDPending(vgDDisplay* d,                // display, or null for the window's
               vgDWindow* w,                 // window, or null
               const uint32_t* globalSet,    // codes of any window, or null
               const uint32_t* windowSet)    // codes of the window's events, or null
{
    if (d == nullptr) d = w != nullptr ? w->display : nullptr;
    if (d == nullptr || XPending(d->dpy) == 0) return 0;
    // The predicate translates keys, which must not ask the server for the
    // keyboard map in the middle of the queue scan: load it first.
    int minCode, maxCode;
    XDisplayKeycodes(d->dpy, &minCode, &maxCode);
    XKeyEvent probe;
    memset(&probe, 0, sizeof probe);
    probe.type = KeyPress;
    probe.display = d->dpy;
    probe.keycode = static_cast<unsigned int>(minCode);
    char text[10];
    KeySym sym;
    XLookupString(&probe, text, sizeof text, &sym, nullptr);
    displayPendingArgs args = {d, w, globalSet, windowSet};
    XEvent e;
    if (!XCheckIfEvent(d->dpy, &e, pendingMatch, reinterpret_cast<XPointer>(&args))) return 0;
    XPutBackEvent(d->dpy, &e);
    return 1;
}

/*
 * ----------------------------------------------------------------------
 * Dispatch
 * ----------------------------------------------------------------------
 */

/*
 * vgD_DispatchEvent --
 *     Dispatches one event by type to the processing of its window, which
 *     holds a reference for the duration.
 */
void vgD_DispatchEvent(vgDDisplay* d,    // display
                       vgDWindow* w,     // the event's window, or null
                       XEvent* e)        // the event
{
    if (w != nullptr) vgD_CopyWindow(w);
    qxExTry(qxExAll, [&] {
        switch (e->type) {
        case KeyPress:
        case KeyRelease:
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
            vgD_InputEvent(d, w, e);
            break;
        case EnterNotify:
        case LeaveNotify:
        case FocusIn:
        case FocusOut:
            if (w != nullptr) focusProcess(w, e);
            break;
        case Expose:
        case GraphicsExpose:
        case UnmapNotify:
        case MapNotify:
        case ReparentNotify:
        case ConfigureNotify:
            processStructure(d, w, e);
            break;
        case VisibilityNotify:
            w->state &= ~vgDWinVisibility;
            w->state |= e->xvisibility.state == VisibilityUnobscured          ? vgDVisUnobscured
                        : e->xvisibility.state == VisibilityPartiallyObscured ? vgDVisPartial
                                                                              : vgDVisObscured;
            break;
        case DestroyNotify:
            // Any client can send a notice: only the server's ends a record.
            if (e->xdestroywindow.window != w->xid || e->xany.send_event) break;
            // Destroyed by another client: what the record owned goes first.
            if (!w->dead && vgDSelectionOpsV != nullptr && vgDSelectionOpsV->giveUp != nullptr) {
                vgDSelectionOpsV->giveUp(w);
            }
            w->dead = 1;
            vgD_FreeWindow(w);
            break;
        case SelectionClear:
            if (vgDSelectionOpsV != nullptr) vgDSelectionOpsV->clear(d, w, e);
            break;
        case SelectionRequest:
            if (vgDSelectionOpsV != nullptr) vgDSelectionOpsV->request(d, w, e);
            break;
        case ClientMessage:
            processClientMessage(d, w, e);
            break;
        case MappingNotify:
            XRefreshKeyboardMapping(&e->xmapping);
            break;
        default:
            break;
        }
    }, [&] {
        if (w != nullptr) vgD_FreeWindow(w);
        qxExThrow(qxExTagV, qxExErrV);
    });
    if (w != nullptr) vgD_FreeWindow(w);
}

/*
 * processStructure --
 *     Coalesces the event and every queued structure and exposure event of
 *     its window into at most one configure call and one expose call.
 *     The event in hand is taken first, then the queue is drained; a
 *     DestroyNotify met on the way goes back to the queue, so that the
 *     record is still freed by its own dispatch.
 */
static void processStructure(vgDDisplay* d, vgDWindow* w, XEvent* e) {
    int oldWidth = w->width, oldHeight = w->height;
    int oldX = w->x, oldY = w->y;
    vgRect area;
    int haveArea = 0;
    int destroyed = 0;
    XEvent destroy;
    XSync(d->dpy, False);

    auto take = [&](XEvent* ev) {
        vgRect r;
        switch (ev->type) {
        case Expose:
            vgSetRect(&r, ev->xexpose.x, w->height - (ev->xexpose.y + ev->xexpose.height),
                      ev->xexpose.x + ev->xexpose.width - 1, w->height - ev->xexpose.y - 1);
            break;
        case GraphicsExpose:
            vgSetRect(&r, 0, 0, w->width - 1, w->height - 1);
            break;
        case ConfigureNotify: {
            w->width = ev->xconfigure.width;
            w->height = ev->xconfigure.height;
            w->border = static_cast<int16_t>(ev->xconfigure.border_width);
            int rx, ry;
            Window child;
            if (XTranslateCoordinates(d->dpy, w->xid, DefaultRootWindow(d->dpy), -w->border,
                                      -w->border, &rx, &ry, &child)) {
                w->x = rx;
                w->y = ry;
            } else {
                w->x = ev->xconfigure.x;
                w->y = ev->xconfigure.y;
                fputs("XTranslate coordinates failed!\n", stderr);
            }
            return;
        }
        case MapNotify:
            w->state &= ~vgDWinIconified;
            return;
        case UnmapNotify:
            if (w->state & vgDWinUnmapExpected) {
                w->state &= ~vgDWinUnmapExpected;
            } else if (w->state & vgDWinMapped) {
                w->state |= vgDWinIconified;
            }
            return;
        case DestroyNotify:
            destroy = *ev;
            destroyed = 1;
            return;
        default:
            return;
        }
        if (haveArea) {
            vgMaxRect(&area, &r, &area);
        } else {
            area = r;
            haveArea = 1;
        }
    };

    take(e);
    XEvent ev;
    while (!destroyed && XCheckWindowEvent(d->dpy, w->xid, StructureNotifyMask, &ev)) take(&ev);
    while (!destroyed && XCheckWindowEvent(d->dpy, w->xid, ExposureMask, &ev)) take(&ev);
    if (destroyed) XPutBackEvent(d->dpy, &destroy);

    if (w->width != oldWidth || w->height != oldHeight || !(w->state & vgDWinSized)) {
        w->state |= vgDWinSized;
        vgDProcessResize(w, w->width, w->height);
    }
    if (haveArea) vgDProcessRefresh(w, &area);

    int dx = w->x - oldX, dy = w->y - oldY;
    if ((dx != 0 || dy != 0) && w->children != nullptr) {
        for (void* c = qxDlistHead(w->children); c != nullptr; c = qxDlistNxtElement(w->children)) {
            auto* child = static_cast<vgDWindow*>(c);
            if (child->dead || (child->state & vgDWinDecorated)) continue;
            child->x += dx;
            child->y += dy;
            XMoveWindow(d->dpy, child->xid, child->x, child->y);
            XRaiseWindow(d->dpy, child->xid);
        }
    }
}

/*
 * processClientMessage --
 *     Close requests become input code 515 at the window's centre; the
 *     wake-up event is ignored; the window-manager and drop protocols go
 *     to their modules.
 */
static void processClientMessage(vgDDisplay* d, vgDWindow* w, XEvent* e) {
    XClientMessageEvent* m = &e->xclient;
    if (w == nullptr) return;
    if (m->message_type == d->atoms[vgDAtomWmProtocols]) {
        if (m->format == 32 && static_cast<Atom>(m->data.l[0]) == d->atoms[vgDAtomWmDeleteWindow]) {
            vgDProcessKey(w, vgDCodeClose, w->width / 2, w->height / 2);
        }
    } else if (m->message_type == 1) {
        // the wake-up event
    } else if (vgDClientOpsV == nullptr) {
        return;
    } else if (m->message_type == d->atoms[vgDAtomMotifWmMessages]) {
        if (vgDClientOpsV->motif != nullptr) vgDClientOpsV->motif(d, w, m);
    } else if (m->message_type == d->atoms[vgDAtomSunDragdropTrigger]) {
        if (vgDClientOpsV->sunDrop != nullptr) vgDClientOpsV->sunDrop(d, w, m);
    } else if (m->message_type == d->atoms[vgDAtomXvDoDragLoad]) {
        if (vgDClientOpsV->xvDrop != nullptr) vgDClientOpsV->xvDrop(d, w, m);
    }
}

/*
 * focusProcess --
 *     Crossing and focus events: enter, leave, focus-in and focus-out
 *     handlers, with a focus change implied by a crossing event.
 */
static void focusProcess(vgDWindow* w, XEvent* e) {
    switch (e->type) {
    case EnterNotify: {
        XCrossingEvent* c = &e->xcrossing;
        vgDProcessEnter(w, c->x, c->y);
        if (!(w->focus & vgDWinHasFocus) && c->focus && c->detail != NotifyInferior) {
            vgDProcessFocusIn(w, w->lastX, w->lastY);
        }
        break;
    }
    case LeaveNotify: {
        XCrossingEvent* c = &e->xcrossing;
        vgDProcessLeave(w);
        if (!(w->focus & vgDWinHasFocus) && c->focus && c->detail != NotifyInferior) {
            vgDProcessFocusOut(w);
        }
        break;
    }
    case FocusIn:
        if (e->xfocus.detail != NotifyPointer) w->focus |= vgDWinHasFocus;
        vgDProcessFocusIn(w, w->lastX, w->lastY);
        break;
    case FocusOut:
        if (e->xfocus.detail != NotifyPointer) w->focus &= ~vgDWinHasFocus;
        vgDProcessFocusOut(w);
        break;
    default:
        break;
    }
}

/*
 * ----------------------------------------------------------------------
 * Small queries
 * ----------------------------------------------------------------------
 */

vgDWindow* vgDX_FindWindow(vgDDisplay* d, Window id) {
    return reinterpret_cast<vgDWindow*>(
        qxSymFetch(d->windows, reinterpret_cast<const void*>(static_cast<uintptr_t>(id))));
}

XrmDatabase vgDDisplayDatabase(vgDDisplay* d) {
    return XtDatabase(d->dpy);
}

const char* vgDDisplayName(vgDDisplay* d) {
    return DisplayString(d->dpy);
}

void vgDDisplaySize(vgDDisplay* d, int* width, int* height) {
    int screen = DefaultScreen(d->dpy);
    *width = DisplayWidth(d->dpy, screen);
    *height = DisplayHeight(d->dpy, screen);
}

void vgDResolution(vgDDisplay* d, double* x, double* y) {
    int screen = DefaultScreen(d->dpy);
    int wmm = DisplayWidthMM(d->dpy, screen), hmm = DisplayHeightMM(d->dpy, screen);
    *x = wmm > 0 ? DisplayWidth(d->dpy, screen) * 25.4 / wmm : 0.0;
    *y = hmm > 0 ? DisplayHeight(d->dpy, screen) * 25.4 / hmm : 0.0;
}

int vgDDrawable() {
    return 1;
}
