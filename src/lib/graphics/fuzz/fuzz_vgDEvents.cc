// fuzz_vgDEvents.cc -- libFuzzer target for what the device layer reads from
// other clients: X events (input, structure, focus, client messages of the
// window-manager and drop protocols), selection requests and the answers to
// its own conversions (plain and INCR), dropped texts, and the
// window-manager properties of the root window.
//
// No X server runs: this file defines the few Xlib and X Toolkit calls the
// device layer makes on these paths, over a small model of a server (the
// properties of windows, selection owners, an event queue, event masks of
// other clients' windows and the toolkit's time-outs).  The definitions
// here take the place of the libraries' when the target is linked.  The
// input is a script of steps: the device layer's own actions (paste, copy,
// a window destroyed, window-manager properties written) and the other
// clients' (events, property changes, answers to conversions, pieces of
// an INCR transfer, deletions that ask for the next piece).  Whenever the
// device layer waits for an event the next steps of the script run; time
// passes (the oldest time-out fires) when the script asks for it or is
// used up, so every wait ends.
//
// Checked beyond the sanitizers: a paste's text is terminated at its
// length; a dropped text is terminated and at most 1024 bytes; every text
// sent by INCR to another client arrives whole and unchanged, and its
// announced length is its length; no wait is left without a time-out.

#include "vgDDisplay.h"
#include "vgDSeln.h"
#include "vgDWindow.h"
#include "vgDWm.h"

#include "qxMem.h"
#include "qxPref.h"
#include "qxStr.h"
#include "qxSym.h"
#include "qxDlist.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

/*
 * ----------------------------------------------------------------------
 * The script
 * ----------------------------------------------------------------------
 */

struct fzInput {
    const uint8_t* p;
    size_t n;
};
static fzInput fzIn;

static int fzMore() {
    return fzIn.n > 0;
}
static uint8_t fzU8() {
    if (fzIn.n == 0) return 0;
    fzIn.n--;
    return *fzIn.p++;
}
static uint16_t fzU16() {
    return static_cast<uint16_t>(fzU8() | (fzU8() << 8));
}
static uint32_t fzU32() {
    return static_cast<uint32_t>(fzU16()) | (static_cast<uint32_t>(fzU16()) << 16);
}

// Bytes of a text: up to 127 taken from the script, or a pattern of up to
// 16 bytes repeated to as much as 80 KB (more than a piece of a property
// read, and five times the model server's request).
static std::string fzText() {
    uint8_t kind = fzU8();
    std::string out;
    if (kind & 0x80) {
        size_t pattern = (kind & 15) + 1;
        for (size_t i = 0; i < pattern; i++) out.push_back(static_cast<char>(fzU8()));
        size_t total = (static_cast<size_t>(fzU16() % 5120) + 1) * 16;
        while (out.size() < total) out += out;
        out.resize(total);
    } else {
        for (int i = 0; i < kind && fzMore(); i++) out.push_back(static_cast<char>(fzU8()));
    }
    return out;
}

/*
 * ----------------------------------------------------------------------
 * The model of the server
 * ----------------------------------------------------------------------
 */

enum : Window {
    fzRoot = 0x2a,
    fzForeign0 = 0x400001,   // three windows of other clients
};

struct fzProp {
    Atom type;
    int format;
    std::string bytes;   // as on the wire: format 32 items are four bytes
};

struct fzTimer {
    XtIntervalId id;
    unsigned long due;
    XtTimerCallbackProc proc;
    XtPointer closure;
};

// A text another client receives by INCR from the device layer.
struct fzReceive {
    std::string expected;
    std::string got;
};

static std::remove_pointer_t<_XPrivDisplay> fzDisplayRec;
static Screen fzScreen;
static Display* const fzDpy = reinterpret_cast<Display*>(&fzDisplayRec);

static std::vector<std::string> fzAtomNames;          // by atom; 0 is None
static std::map<std::string, int> fzAtomExists;       // names only some servers have
static std::map<std::pair<Window, Atom>, fzProp> fzProps;
static std::map<Window, long> fzMasks;                // other clients' windows we select on
static std::map<Atom, Window> fzOwners;
static std::deque<XEvent> fzQueue;
static std::vector<fzTimer> fzTimers;
static std::map<std::pair<Window, Atom>, fzReceive> fzReceives;
static std::map<std::pair<Window, Atom>, int> fzAnswersDue;   // requests not answered yet
static XtIntervalId fzNextTimer = 1;
static unsigned long fzNow;
static Window fzNextWindow = 0x100001;
static int fzWaiting;                                 // nesting of event waits
static std::vector<Window> fzTemporaries;             // windows made to carry a wake-up
static vgDDisplay* fzD;
static vgDWindow* fzWins[2];

// The last conversion the device layer asked for.
static XSelectionRequestEvent fzConvert;

static Atom fzAtom(const char* name) {
    for (size_t i = 1; i < fzAtomNames.size(); i++) {
        if (fzAtomNames[i] == name) return static_cast<Atom>(i);
    }
    fzAtomNames.emplace_back(name);
    return static_cast<Atom>(fzAtomNames.size() - 1);
}

/*
 * fzAsked --
 *     Another client's request: one answer into its property is due, and
 *     the requestor gives up what that property was still receiving.
 */
static void fzAsked(const XSelectionRequestEvent& r) {
    auto key = std::make_pair(r.requestor, r.property != None ? r.property : r.target);
    fzReceives.erase(key);
    fzAnswersDue[key]++;
}

static int fzOurs(Window w) {
    if (w == None) return 0;
    if (std::find(fzTemporaries.begin(), fzTemporaries.end(), w) != fzTemporaries.end()) return 1;
    return fzD != nullptr && vgDX_FindWindow(fzD, w) != nullptr;
}

static void fzQueueEvent(const XEvent& e) {
    fzQueue.push_back(e);
}

// The notification of a property change, to whoever selected it.
static void fzPropertyNotify(Window w, Atom property, int state) {
    auto m = fzMasks.find(w);
    if (!fzOurs(w) && (m == fzMasks.end() || !(m->second & PropertyChangeMask))) return;
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xproperty.type = PropertyNotify;
    e.xproperty.display = fzDpy;
    e.xproperty.window = w;
    e.xproperty.atom = property;
    e.xproperty.state = state;
    e.xproperty.time = fzNow;
    fzQueueEvent(e);
}

static void fzSetProp(Window w, Atom property, Atom type, int format, const std::string& bytes,
                      int mode) {
    auto key = std::make_pair(w, property);
    auto it = fzProps.find(key);
    if (mode == PropModeReplace || it == fzProps.end()) {
        fzProps[key] = fzProp{type, format, bytes};
    } else if (it->second.type != type || it->second.format != format) {
        return;   // BadMatch
    } else if (mode == PropModeAppend) {
        it->second.bytes += bytes;
    } else {
        it->second.bytes = bytes + it->second.bytes;
    }
    fzPropertyNotify(w, property, PropertyNewValue);
}

static void fzDeleteProp(Window w, Atom property) {
    if (fzProps.erase(std::make_pair(w, property)) == 0) return;
    fzPropertyNotify(w, property, PropertyDelete);
}

/*
 * fzFireTimer --
 *     Time passes up to the earliest time-out, which fires.
 * Results:
 *     0 when no time-out is armed.
 */
static int fzFireTimer() {
    if (fzTimers.empty()) return 0;
    size_t first = 0;
    for (size_t i = 1; i < fzTimers.size(); i++) {
        if (fzTimers[i].due < fzTimers[first].due) first = i;
    }
    fzTimer t = fzTimers[first];
    fzTimers.erase(fzTimers.begin() + static_cast<long>(first));
    if (t.due > fzNow) fzNow = t.due;
    XtIntervalId id = t.id;
    t.proc(t.closure, &id);
    return 1;
}

/*
 * ----------------------------------------------------------------------
 * The calls the device layer makes
 * ----------------------------------------------------------------------
 */

Atom XInternAtom(Display*, _Xconst char* name, Bool onlyIfExists) {
    auto known = fzAtomExists.find(name);
    if (onlyIfExists && known != fzAtomExists.end() && !known->second) return None;
    return fzAtom(name);
}

Status XInternAtoms(Display* dpy, char** names, int count, Bool onlyIfExists, Atom* atoms) {
    for (int i = 0; i < count; i++) atoms[i] = XInternAtom(dpy, names[i], onlyIfExists);
    return 1;
}

char* XGetAtomName(Display*, Atom atom) {
    if (atom == None || atom >= fzAtomNames.size()) return nullptr;   // BadAtom
    return strdup(fzAtomNames[atom].c_str());
}

int XFree(void* data) {
    free(data);
    return 1;
}

int XGetWindowProperty(Display*, Window w, Atom property, long offset, long length, Bool del,
                       Atom reqType, Atom* type, int* format, unsigned long* count,
                       unsigned long* after, unsigned char** data) {
    *type = None;
    *format = 0;
    *count = 0;
    *after = 0;
    *data = nullptr;
    auto it = fzProps.find(std::make_pair(w, property));
    if (it == fzProps.end()) return Success;
    const fzProp& p = it->second;
    *type = p.type;
    *format = p.format;
    if (reqType != AnyPropertyType && reqType != p.type) {
        *after = p.bytes.size();
        return Success;
    }
    size_t start = static_cast<size_t>(offset) * 4;
    if (offset < 0 || start > p.bytes.size()) return BadValue;
    size_t take = std::min(p.bytes.size() - start, static_cast<size_t>(length < 0 ? 0 : length) * 4);
    int unit = p.format / 8;
    size_t items = take / static_cast<size_t>(unit);
    *count = items;
    *after = p.bytes.size() - (start + take);
    // Xlib hands format 16 and 32 items as shorts and longs, with a NUL after.
    size_t itemSize = p.format == 8 ? 1 : p.format == 16 ? sizeof(short) : sizeof(long);
    auto* out = static_cast<unsigned char*>(calloc(items * itemSize + 1, 1));
    if (p.format == 8) memcpy(out, p.bytes.data() + start, items);
    for (size_t i = 0; p.format != 8 && i < items; i++) {
        const char* at = p.bytes.data() + start + i * static_cast<size_t>(unit);
        if (p.format == 16) {
            int16_t v;
            memcpy(&v, at, 2);
            reinterpret_cast<short*>(out)[i] = v;
        } else {
            int32_t v;
            memcpy(&v, at, 4);
            reinterpret_cast<long*>(out)[i] = v;
        }
    }
    *data = out;
    if (del && *after == 0) fzDeleteProp(w, property);
    return Success;
}

int XChangeProperty(Display*, Window w, Atom property, Atom type, int format, int mode,
                    _Xconst unsigned char* data, int items) {
    if (format != 8 && format != 16 && format != 32) abort();   // BadValue: the caller's fault
    std::string bytes;
    if (format == 8) bytes.assign(reinterpret_cast<const char*>(data), static_cast<size_t>(items));
    for (int i = 0; format != 8 && i < items; i++) {
        if (format == 16) {
            auto v = static_cast<int16_t>(reinterpret_cast<const short*>(data)[i]);
            bytes.append(reinterpret_cast<const char*>(&v), 2);
        } else {
            auto v = static_cast<int32_t>(reinterpret_cast<const long*>(data)[i]);
            bytes.append(reinterpret_cast<const char*>(&v), 4);
        }
    }
    // Another client's property is written only to answer its request or
    // to go on with a transfer it is receiving.
    auto key = std::make_pair(w, property);
    if (!fzOurs(w) && w != fzRoot && fzReceives.count(key) == 0) {
        if (fzAnswersDue[key] <= 0) abort();
        fzAnswersDue[key]--;
    }
    // A text the device layer starts sending by INCR: what should arrive.
    if (!fzOurs(w) && type == fzAtom("INCR") && format == 32 && items == 1 && fzD != nullptr) {
        if (fzD->selectionText == nullptr) abort();
        std::string text(fzD->selectionText, static_cast<size_t>(fzD->selectionLength));
        if (reinterpret_cast<const long*>(data)[0] != static_cast<long>(text.size())) abort();
        fzReceives[std::make_pair(w, property)] = fzReceive{text, ""};
    }
    fzSetProp(w, property, type, format, bytes, mode);
    return 1;
}

int XDeleteProperty(Display*, Window w, Atom property) {
    fzDeleteProp(w, property);
    return 1;
}

int XStoreBytes(Display*, _Xconst char* bytes, int n) {
    fzSetProp(fzRoot, XA_CUT_BUFFER0, XA_STRING, 8, std::string(bytes, static_cast<size_t>(n)),
              PropModeReplace);
    return 1;
}

char* XFetchBytes(Display*, int* n) {
    *n = 0;
    auto it = fzProps.find(std::make_pair(static_cast<Window>(fzRoot), static_cast<Atom>(XA_CUT_BUFFER0)));
    if (it == fzProps.end() || it->second.type != XA_STRING || it->second.format != 8) return nullptr;
    auto* out = static_cast<char*>(malloc(it->second.bytes.size() + 1));
    memcpy(out, it->second.bytes.data(), it->second.bytes.size());
    out[it->second.bytes.size()] = '\0';
    *n = static_cast<int>(it->second.bytes.size());
    return out;
}

long XMaxRequestSize(Display*) {
    return 4096;   // 16 KB: larger texts go by INCR
}

long XExtendedMaxRequestSize(Display*) {
    return 0;
}

int XSetSelectionOwner(Display*, Atom selection, Window owner, Time) {
    fzOwners[selection] = owner;
    return 1;
}

Window XGetSelectionOwner(Display*, Atom selection) {
    auto it = fzOwners.find(selection);
    return it == fzOwners.end() ? None : it->second;
}

int XConvertSelection(Display*, Atom selection, Atom target, Atom property, Window requestor,
                      Time time) {
    memset(&fzConvert, 0, sizeof fzConvert);
    fzConvert.type = SelectionRequest;
    fzConvert.display = fzDpy;
    fzConvert.owner = XGetSelectionOwner(fzDpy, selection);
    fzConvert.requestor = requestor;
    fzConvert.selection = selection;
    fzConvert.target = target;
    fzConvert.property = property;
    fzConvert.time = time;
    XEvent e;
    memset(&e, 0, sizeof e);
    if (fzConvert.owner == None) {
        // The server refuses for an owner that is not there.
        e.xselection.type = SelectionNotify;
        e.xselection.display = fzDpy;
        e.xselection.requestor = requestor;
        e.xselection.selection = selection;
        e.xselection.target = target;
        e.xselection.property = None;
        fzQueueEvent(e);
    } else if (fzOurs(fzConvert.owner)) {
        e.xselectionrequest = fzConvert;
        fzQueueEvent(e);
    }
    return 1;
}

Status XSendEvent(Display*, Window w, Bool, long, XEvent* e) {
    if (fzOurs(w)) {
        XEvent copy = *e;
        copy.xany.send_event = True;
        fzQueueEvent(copy);
    }
    return 1;
}

int XSelectInput(Display*, Window w, long mask) {
    fzMasks[w] = mask;
    return 1;
}

int XFlush(Display*) {
    return 1;
}

int XSync(Display*, Bool) {
    return 1;
}

int XPending(Display*) {
    return static_cast<int>(fzQueue.size());
}

int XPutBackEvent(Display*, XEvent* e) {
    fzQueue.push_front(*e);
    return 1;
}

// The masks that select each event type, as Xlib's window-event search
// uses them.
static long fzMaskOf(int type) {
    switch (type) {
    case Expose:
    case GraphicsExpose:
    case NoExpose:
        return ExposureMask;
    case ConfigureNotify:
    case DestroyNotify:
    case MapNotify:
    case UnmapNotify:
    case ReparentNotify:
    case GravityNotify:
    case CirculateNotify:
        return StructureNotifyMask;
    default:
        return 0;
    }
}

Bool XCheckWindowEvent(Display*, Window w, long mask, XEvent* out) {
    for (auto it = fzQueue.begin(); it != fzQueue.end(); ++it) {
        if (it->xany.window == w && (fzMaskOf(it->type) & mask)) {
            *out = *it;
            fzQueue.erase(it);
            return True;
        }
    }
    return False;
}

static int fzKnownWindow(Window w) {
    return w == fzRoot || fzOurs(w) || (w >= fzForeign0 && w < fzForeign0 + 3);
}

Bool XTranslateCoordinates(Display*, Window from, Window to, int x, int y, int* ox, int* oy,
                           Window* child) {
    *child = None;
    if (!fzKnownWindow(from) || !fzKnownWindow(to)) return False;
    *ox = x - 7;
    *oy = y - 11;
    return True;
}

Bool XQueryPointer(Display*, Window w, Window* root, Window* child, int* rx, int* ry, int* wx,
                   int* wy, unsigned int* mask) {
    if (!fzKnownWindow(w)) return False;
    *root = fzRoot;
    *child = None;
    *rx = 40;
    *ry = 50;
    *wx = 33;
    *wy = 39;
    *mask = 0;
    return True;
}

// A keyboard of letters, with the function and editing keys the tables
// name at the codes after them.
KeySym XkbKeycodeToKeysym(Display*,
#if NeedWidePrototypes
                          unsigned int code,
#else
                          KeyCode code,
#endif
                          int, int) {
    static const KeySym special[] = {XK_Tab, XK_Return, XK_BackSpace, XK_F1, XK_F2, XK_F3,
                                     XK_Left, XK_Up, XK_KP_Enter, XK_KP_Decimal, XK_Shift_L,
                                     XK_Control_L, XK_Alt_L, XK_Caps_Lock, XK_Help, 0x1000FF00};
    if (code < 8) return NoSymbol;
    if (code < 8 + 26) return XK_a + (code - 8);
    if (code < 8 + 26 + 16) return special[code - 8 - 26];
    return NoSymbol;
}

int XLookupString(XKeyEvent* e, char* buffer, int size, KeySym* sym, XComposeStatus*) {
    KeySym s = XkbKeycodeToKeysym(e->display, static_cast<KeyCode>(e->keycode), 0, 0);
    if (sym != nullptr) *sym = s;
    if (s >= XK_a && s <= XK_z && size > 0) {
        buffer[0] = static_cast<char>((e->state & ShiftMask) ? s - XK_a + 'A' : s - XK_a + 'a');
        return 1;
    }
    if ((s == XK_Tab || s == XK_Return || s == XK_BackSpace) && size > 0) {
        buffer[0] = s == XK_Tab ? '\t' : s == XK_Return ? '\r' : '\b';
        return 1;
    }
    return 0;
}

int XRefreshKeyboardMapping(XMappingEvent*) {
    return 1;
}

int XSetTransientForHint(Display*, Window, Window) {
    return 1;
}

int XMoveWindow(Display*, Window, int, int) {
    return 1;
}

int XRaiseWindow(Display*, Window) {
    return 1;
}

Window XCreateSimpleWindow(Display*, Window, int, int, unsigned int, unsigned int, unsigned int,
                           unsigned long, unsigned long) {
    fzTemporaries.push_back(fzNextWindow);
    return fzNextWindow++;
}

int XDestroyWindow(Display*, Window w) {
    if (std::erase(fzTemporaries, w) != 0) return 1;
    if (!fzOurs(w)) return 1;
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xdestroywindow.type = DestroyNotify;
    e.xdestroywindow.display = fzDpy;
    e.xdestroywindow.event = w;
    e.xdestroywindow.window = w;
    fzQueueEvent(e);
    return 1;
}

int XFreeGC(Display*, GC) {
    return 1;
}

int XFreeCursor(Display*, Cursor) {
    return 1;
}

int XFreePixmap(Display*, Pixmap) {
    return 1;
}

int XNextEvent(Display*, XEvent* e) {
    if (fzQueue.empty()) abort();   // only called with events queued
    *e = fzQueue.front();
    fzQueue.pop_front();
    return 0;
}

XtIntervalId XtAppAddTimeOut(XtAppContext, unsigned long ms, XtTimerCallbackProc proc,
                             XtPointer closure) {
    fzTimers.push_back(fzTimer{fzNextTimer, fzNow + ms, proc, closure});
    return fzNextTimer++;
}

void XtRemoveTimeOut(XtIntervalId id) {
    std::erase_if(fzTimers, [id](const fzTimer& t) { return t.id == id; });
}

static void fzWorldStep(int op);

/*
 * XtAppNextEvent --
 *     The next queued event; with none, the script's next step of the
 *     other clients, or, once it is used up, the next time-out.
 */
void XtAppNextEvent(XtAppContext, XEvent* e) {
    fzWaiting++;
    while (fzQueue.empty()) {
        if (fzMore()) {
            fzWorldStep(fzU8());
        } else if (!fzFireTimer()) {
            abort();   // a wait that nothing can end
        }
    }
    fzWaiting--;
    *e = fzQueue.front();
    fzQueue.pop_front();
}

void XtDestroyWidget(Widget) {}

void XtDestroyApplicationContext(XtAppContext) {}

/*
 * ----------------------------------------------------------------------
 * The other clients
 * ----------------------------------------------------------------------
 */

// A window: the root, ours, another client's, or any number.
static Window fzPickWindow() {
    uint8_t b = fzU8();
    switch (b % 8) {
    case 0: return fzRoot;
    case 1: return fzWins[0] != nullptr ? fzWins[0]->xid : 0x100000;
    case 2: return fzWins[1] != nullptr ? fzWins[1]->xid : 0x100000;
    case 3:
    case 4:
    case 5: return fzForeign0 + (b % 8) - 3;
    case 6: return fzU32();
    default: return None;
    }
}

static Window fzPickForeign() {
    return fzForeign0 + fzU8() % 3;
}

static Atom fzPickAtom() {
    static const char* const names[] = {
        "PRIMARY", "CLIPBOARD", "STRING", "INCR", "TEXT", "ATOM", "LENGTH", "TARGETS",
        "WM_PROTOCOLS", "WM_DELETE_WINDOW", "_MOTIF_WM_MESSAGES", "_MOTIF_WM_OFFSET",
        "_SUN_DRAGDROP_TRIGGER", "_XV_DO_DRAG_LOAD", "_SUN_DRAGDROP_ACK", "FILE_NAME",
        "_MOTIF_WM_INFO", "_SUN_WM_PROTOCOLS", "_SUN_OL_WIN_ATTR_5", "CUT_BUFFER0", "INTEGER"};
    enum { count = sizeof names / sizeof names[0] };
    uint8_t b = fzU8();
    if (b < count) return fzAtom(names[b]);
    if (b == 250) return 1;   // the wake-up message type
    if (b == 251) return fzU32();
    return None;
}

static int fzPickFormat() {
    static const int formats[] = {8, 16, 32};
    return formats[fzU8() % 3];
}

// A property's value in the script: type, format and bytes, whole items.
static fzProp fzPropValue() {
    fzProp p;
    uint8_t t = fzU8();
    p.type = t < 128 ? XA_STRING : t < 160 ? fzAtom("INCR") : fzPickAtom();
    p.format = t < 128 ? 8 : t < 160 ? 32 : fzPickFormat();
    p.bytes = fzText();
    p.bytes.resize(p.bytes.size() / static_cast<size_t>(p.format / 8) * static_cast<size_t>(p.format / 8));
    return p;
}

static XEvent fzBlank(int type, Window w) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xany.type = type;
    e.xany.display = fzDpy;
    e.xany.window = w;
    return e;
}

// An event of any type the device layer meets, its fields as the wire
// can carry them.
static XEvent fzAnyEvent() {
    static const int types[] = {KeyPress, KeyRelease, ButtonPress, ButtonRelease, MotionNotify,
                                EnterNotify, LeaveNotify, FocusIn, FocusOut, Expose,
                                GraphicsExpose, UnmapNotify, MapNotify, ReparentNotify,
                                ConfigureNotify, VisibilityNotify, DestroyNotify, SelectionClear,
                                SelectionRequest, SelectionNotify, PropertyNotify, ClientMessage,
                                MappingNotify, NoExpose};
    int type = types[fzU8() % (sizeof types / sizeof types[0])];
    XEvent e = fzBlank(type, fzPickWindow());
    e.xany.send_event = fzU8() & 1;
    auto s16 = [] { return static_cast<int>(static_cast<int16_t>(fzU16())); };
    switch (type) {
    case KeyPress:
    case KeyRelease:
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
        // Key, button and motion events share their layout.
        e.xkey.x = s16();
        e.xkey.y = s16();
        e.xkey.x_root = s16();
        e.xkey.y_root = s16();
        e.xkey.state = fzU16();
        e.xkey.keycode = fzU8();
        e.xkey.time = fzU32();
        e.xkey.root = fzRoot;
        e.xkey.same_screen = True;
        if (type == MotionNotify) e.xmotion.is_hint = fzU8() & 1;
        break;
    case EnterNotify:
    case LeaveNotify:
        e.xcrossing.x = s16();
        e.xcrossing.y = s16();
        e.xcrossing.detail = fzU8() % 5;
        e.xcrossing.mode = fzU8() % 3;
        e.xcrossing.focus = fzU8() & 1;
        break;
    case FocusIn:
    case FocusOut:
        e.xfocus.detail = fzU8() % 8;
        e.xfocus.mode = fzU8() % 4;
        break;
    case Expose:
    case GraphicsExpose:
        e.xexpose.x = fzU16();
        e.xexpose.y = fzU16();
        e.xexpose.width = fzU16();
        e.xexpose.height = fzU16();
        e.xexpose.count = fzU8();
        break;
    case ConfigureNotify:
        e.xconfigure.event = e.xany.window;
        e.xconfigure.x = s16();
        e.xconfigure.y = s16();
        e.xconfigure.width = fzU16();
        e.xconfigure.height = fzU16();
        e.xconfigure.border_width = fzU16();
        break;
    case UnmapNotify:
    case MapNotify:
    case ReparentNotify:
        e.xmap.event = e.xany.window;
        break;
    case VisibilityNotify:
        e.xvisibility.state = fzU8() % 4;
        break;
    case DestroyNotify:
        e.xdestroywindow.event = e.xany.window;
        if (fzU8() & 1) e.xdestroywindow.window = fzPickWindow();
        break;
    case SelectionClear:
        e.xselectionclear.selection = fzPickAtom();
        e.xselectionclear.time = fzU32();
        break;
    case SelectionRequest:
        e.xselectionrequest.owner = e.xany.window;
        e.xselectionrequest.requestor = fzPickWindow();
        e.xselectionrequest.selection = fzPickAtom();
        e.xselectionrequest.target = fzPickAtom();
        e.xselectionrequest.property = fzPickAtom();
        e.xselectionrequest.time = fzU32();
        fzAsked(e.xselectionrequest);
        break;
    case SelectionNotify:
        e.xselection.selection = fzPickAtom();
        e.xselection.target = fzPickAtom();
        e.xselection.property = fzPickAtom();
        break;
    case PropertyNotify:
        e.xproperty.atom = fzPickAtom();
        e.xproperty.state = fzU8() & 1;
        break;
    case ClientMessage:
        e.xclient.message_type = fzPickAtom();
        e.xclient.format = fzPickFormat();
        for (long& l : e.xclient.data.l) {
            uint8_t how = fzU8();
            l = how < 64 ? static_cast<long>(fzPickAtom())
                         : static_cast<long>(static_cast<int32_t>(fzU32()));
        }
        break;
    case MappingNotify:
        e.xmapping.request = fzU8() % 3;
        e.xmapping.first_keycode = fzU8();
        e.xmapping.count = fzU8();
        break;
    default:
        break;
    }
    return e;
}

/*
 * fzWorldStep --
 *     One step of the other clients (or of time).
 */
static void fzWorldStep(int op) {
    switch (op % 10) {
    case 0:
        // Time passes.
        fzFireTimer();
        break;
    case 1: {
        // The owner answers the last conversion: a property and the notice,
        // or a refusal.
        fzProp p = fzPropValue();
        uint8_t how = fzU8();
        Window requestor = fzConvert.requestor;
        Atom property = fzConvert.property;
        if (how & 1) fzSetProp(requestor, property, p.type, p.format, p.bytes, PropModeReplace);
        XEvent e = fzBlank(SelectionNotify, requestor);
        e.xselection.requestor = requestor;
        e.xselection.selection = (how & 2) ? fzPickAtom() : fzConvert.selection;
        e.xselection.target = (how & 4) ? fzPickAtom() : fzConvert.target;
        e.xselection.property = (how & 8) ? None : property;
        if (fzOurs(requestor)) fzQueueEvent(e);
        break;
    }
    case 2: {
        // The owner sends the next piece of an INCR answer.
        fzProp p = fzPropValue();
        if (fzU8() & 1) p.type = XA_STRING, p.format = 8;
        fzSetProp(fzConvert.requestor, fzConvert.property, p.type, p.format, p.bytes, PropModeReplace);
        break;
    }
    case 3:
        fzQueueEvent(fzAnyEvent());
        break;
    case 4: {
        // A property of any window changes.
        Window w = fzPickWindow();
        Atom property = fzPickAtom();
        fzProp p = fzPropValue();
        if (property != None) fzSetProp(w, property, p.type, p.format, p.bytes, PropModeReplace);
        break;
    }
    case 5: {
        // Another client asks our owner for the selection.
        XEvent e = fzBlank(SelectionRequest, fzPickWindow());
        e.xselectionrequest.owner = e.xany.window;
        e.xselectionrequest.requestor = fzPickForeign();
        uint8_t b = fzU8();
        e.xselectionrequest.selection = (b & 1) ? XA_PRIMARY : fzAtom("CLIPBOARD");
        e.xselectionrequest.target = (b & 6) == 0 ? fzAtom("LENGTH") : (b & 6) == 2 ? fzPickAtom() : XA_STRING;
        e.xselectionrequest.property = (b & 8) ? None : fzPickAtom();
        fzAsked(e.xselectionrequest);
        fzQueueEvent(e);
        break;
    }
    case 6: {
        // A requestor takes the piece it was sent: reads and deletes it;
        // or any property of another client's window goes.
        uint8_t b = fzU8();
        if (fzReceives.empty() || (b & 0x80)) {
            Window w = fzPickForeign();
            fzDeleteProp(w, fzPickAtom());
            break;
        }
        auto it = fzReceives.begin();
        std::advance(it, b % fzReceives.size());
        auto key = it->first;
        auto prop = fzProps.find(key);
        if (prop == fzProps.end()) break;
        if (prop->second.type == XA_STRING && prop->second.format == 8) {
            if (prop->second.bytes.empty()) {
                // The last piece: the whole text must have come.
                if (it->second.got != it->second.expected) abort();
                fzReceives.erase(it);
            } else {
                it->second.got += prop->second.bytes;
                if (it->second.got.size() > it->second.expected.size()) abort();
            }
        }
        fzDeleteProp(key.first, key.second);
        break;
    }
    case 7: {
        // A window-manager or drop message to one of our windows.
        static const char* const types[] = {"WM_PROTOCOLS", "_MOTIF_WM_MESSAGES",
                                            "_SUN_DRAGDROP_TRIGGER", "_XV_DO_DRAG_LOAD"};
        XEvent e = fzBlank(ClientMessage, fzPickWindow());
        uint8_t b = fzU8();
        e.xclient.message_type = fzAtom(types[b % 4]);
        e.xclient.format = (b & 4) ? fzPickFormat() : 32;
        static const char* const first[] = {"WM_DELETE_WINDOW", "_MOTIF_WM_OFFSET", "PRIMARY",
                                            "PRIMARY"};
        e.xclient.data.l[0] = static_cast<long>(fzAtom(first[b % 4]));
        for (int i = 1; i < 5; i++) e.xclient.data.l[i] = static_cast<long>(static_cast<int32_t>(fzU32()));
        if (b & 8) e.xclient.data.l[3] = static_cast<long>(fzPickForeign());
        if (b & 16) e.xclient.data.l[4] = static_cast<long>(fzPickAtom());
        fzQueueEvent(e);
        break;
    }
    case 8: {
        // Another client takes a selection: our owner hears of it.
        Atom selection = (fzU8() & 1) ? XA_PRIMARY : fzAtom("CLIPBOARD");
        Window old = XGetSelectionOwner(fzDpy, selection);
        fzOwners[selection] = fzPickForeign();
        if (fzOurs(old)) {
            XEvent e = fzBlank(SelectionClear, old);
            e.xselectionclear.selection = selection;
            fzQueueEvent(e);
        }
        break;
    }
    default: {
        // Another client's window goes.
        Window w = fzPickForeign();
        auto m = fzMasks.find(w);
        if (m != fzMasks.end() && (m->second & StructureNotifyMask)) {
            XEvent e = fzBlank(DestroyNotify, w);
            e.xdestroywindow.event = w;
            fzQueueEvent(e);
        }
        fzMasks.erase(w);
        std::erase_if(fzProps, [w](const auto& p) { return p.first.first == w; });
        std::erase_if(fzReceives, [w](const auto& r) { return r.first.first == w; });
        break;
    }
    }
}

/*
 * ----------------------------------------------------------------------
 * The device layer's side
 * ----------------------------------------------------------------------
 */

static void fzInputProc(vgDWindow*, int, int, int, void*, int) {}
static void fzConfigureProc(vgDWindow*, int, int, void*) {}
static void fzExposeProc(vgDWindow*, const vgRect*, void*) {}
static void fzPointProc(vgDWindow*, int, int, void*) {}
static void fzDataProc(vgDWindow*, void*) {}

static void fzDropProc(vgDWindow*, const char* text, int, int, void*) {
    if (text != nullptr && strlen(text) > 1024) abort();
}

static void fzReleasedProc(vgDWindow* w, void*) {
    for (vgDWindow*& slot : fzWins) {
        if (slot == w) slot = nullptr;
    }
}

// A device window of our own, as the window layer makes it.
static vgDWindow* fzMakeWindow() {
    auto* w = static_cast<vgDWindow*>(qxMemCalloc(1, sizeof(vgDWindow), "vgDWindow"));
    w->display = fzD;
    w->xid = fzNextWindow++;
    w->width = 200;
    w->height = 100;
    w->refCount = 1;
    w->border = 1;
    w->state = vgDWinMapped | vgDWinSized;
    w->contexts = qxDlistCreate();
    w->children = qxDlistCreate();
    qxSymStore(fzD->windows, reinterpret_cast<const void*>(static_cast<uintptr_t>(w->xid)),
               reinterpret_cast<qxWord>(w));
    fzD->mappedCount++;
    return w;
}

// The display as set-up makes it, without the toolkit's connection.
static vgDDisplay* fzMakeDisplay() {
    auto* d = static_cast<vgDDisplay*>(qxMemCalloc(1, sizeof(vgDDisplay), "vgDDisplay"));
    fzD = d;
    d->dpy = fzDpy;
    d->programName = qxStrCpy("fuzz");
    d->input = fzInputProc;
    d->configure = fzConfigureProc;
    d->expose = fzExposeProc;
    d->enter = fzPointProc;
    d->leave = fzDataProc;
    d->focusIn = fzPointProc;
    d->focusOut = fzDataProc;
    d->drop = fzDropProc;
    d->released = fzReleasedProc;
    d->selectionLost = fzDataProc;
    d->app = reinterpret_cast<XtAppContext>(&fzDisplayRec);
    d->prefs = qxPrefCreate("x");
    vgDWmInitPrefs(d);
    qxWord v;
    qxPrefAdd(d->prefs, "transients", qxOnOffVT, "", qxTypeLongToTypedata(&v, 1));
    qxPrefAdd(d->prefs, "paste_from", vgDPasteFromVT, "", qxTypeLongToTypedata(&v, vgDPrimaryFirst));
    d->windows = qxSymCreate(29, qxSymPtrHash, qxSymPtrCmp, qxSymReturn, qxSymDummy);
    d->atoms = static_cast<Atom*>(qxMemMalloc(sizeof(Atom) * vgDAtomCount, "vgDAtomList"));
    XInternAtoms(fzDpy, const_cast<char**>(vgD_AtomNamesV), vgDAtomCount, False, d->atoms);
    d->timers = qxDlistCreate();
    d->bitmaps = qxDlistCreate();
    d->lastClickCode = -1;
    d->clickTimeout = 400;
    d->clickDistance2 = 9;
    d->hook = qxDummyProcAs<vgDHookProc>();
    d->largeEllipse = VGD_LARGE_ELLIPSE;
    vgD_AdoptDisplay(d);
    return d;
}

static void fzReset() {
    if (fzAtomNames.empty()) {
        fzAtomNames.resize(XA_LAST_PREDEFINED + 1);
        fzAtomNames[XA_PRIMARY] = "PRIMARY";
        fzAtomNames[XA_ATOM] = "ATOM";
        fzAtomNames[XA_CUT_BUFFER0] = "CUT_BUFFER0";
        fzAtomNames[XA_INTEGER] = "INTEGER";
        fzAtomNames[XA_STRING] = "STRING";
        for (size_t i = 1; i < fzAtomNames.size(); i++) {
            if (fzAtomNames[i].empty()) fzAtomNames[i] = "PREDEFINED_" + std::to_string(i);
        }
        fzScreen.root = fzRoot;
        fzScreen.display = fzDpy;
        fzDisplayRec.screens = &fzScreen;
        fzDisplayRec.nscreens = 1;
        fzDisplayRec.default_screen = 0;
        fzDisplayRec.fd = -1;
    }
    fzProps.clear();
    fzMasks.clear();
    fzOwners.clear();
    fzQueue.clear();
    fzTimers.clear();
    fzReceives.clear();
    fzAnswersDue.clear();
    fzNow = 0;
    fzWaiting = 0;
    memset(&fzConvert, 0, sizeof fzConvert);
}

// Serves what is queued, as the loop would.
static void fzServe() {
    vgDProcessPending(fzD);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fzIn = fzInput{data, size};
    fzReset();

    // The window manager's marks on the server, read at set-up.
    static const char* const marks[] = {"_MOTIF_WM_INFO", "HP", "DEC_WM_OLD_ICCCM",
                                        "_OLWM_TIMESTAMP", "_SUN_OL_WIN_ATTR_5",
                                        "_SUN_WM_PROTOCOLS"};
    uint8_t present = fzU8();
    for (int i = 0; i < 6; i++) fzAtomExists[marks[i]] = (present >> i) & 1;
    if (present & 0x40) {
        fzProp p = fzPropValue();
        fzProps[{fzRoot, fzAtom("_MOTIF_WM_INFO")}] =
            fzProp{(present & 0x80) ? fzAtom("_MOTIF_WM_INFO") : p.type, 32, p.bytes};
    }
    vgDDisplay* d = fzMakeDisplay();
    fzWins[0] = fzMakeWindow();
    fzWins[1] = fzMakeWindow();
    XSelectInput(fzDpy, fzWins[0]->xid, PropertyChangeMask);

    while (fzMore()) {
        for (vgDWindow*& slot : fzWins) {
            if (slot == nullptr) slot = fzMakeWindow();
        }
        uint8_t op = fzU8();
        if (op < 200) {
            fzWorldStep(op);
        } else if (op < 215) {
            // A paste from the sources the preference names.
            qxWord v;
            qxPrefSetval(d->prefs, "paste_from", qxTypeLongToTypedata(&v, fzU8() % 4));
            int length = -1;
            char* text = vgDFetchCutBuffer(d, &length);
            if (text == nullptr || length < 0 || text[length] != '\0') abort();
            vgDFreeCutBuffer(d, text);
        } else if (op < 230) {
            // A copy: our window owns the selection with a text.
            std::string text = fzText();
            vgDStoreCutBuffer(fzWins[fzU8() & 1], text.data(), static_cast<int>(text.size()));
        } else if (op < 240) {
            // One of our windows is destroyed.
            vgDDestroyWindow(fzWins[fzU8() & 1]);
        } else {
            // The window-manager properties of a window.
            d->wmKind = fzU8() % 3;
            int hasParent = fzU8() & 1;
            vgDWmSetProperties(fzWins[0], hasParent ? fzWins[1] : nullptr, hasParent, nullptr,
                               fzU8() & 3, fzU8() & 3);
        }
        fzServe();
    }

    // Every other client's window goes, and time runs out for what waits.
    for (Window w = fzForeign0; w < fzForeign0 + 3; w++) {
        XEvent e;
        memset(&e, 0, sizeof e);
        e.xdestroywindow.type = DestroyNotify;
        e.xdestroywindow.display = fzDpy;
        e.xdestroywindow.event = w;
        e.xdestroywindow.window = w;
        fzQueueEvent(e);
    }
    fzServe();
    while (fzFireTimer()) fzServe();
    fzWins[0] = fzWins[1] = nullptr;
    vgDDestroyDisplay(d);
    fzD = nullptr;
    fzQueue.clear();
    return 0;
}
