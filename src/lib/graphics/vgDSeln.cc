// vgDSeln.cc -- selections and cut buffer 0: storing the program's text,
// fetching text in the order "paste_from" chooses, answering other
// clients' requests and noticing when the selection is lost.

#include "vgDSeln.h"

#include "vgDWindow.h"

#include "qxMem.h"
#include "qxPref.h"
#include "qxSym.h"

#include <X11/Xatom.h>

#include <chrono>
#include <cstring>

static void selnClear(vgDDisplay* d, vgDWindow* w, XEvent* e);
static void selnRequest(vgDDisplay* d, vgDWindow* w, XEvent* e);

const vgDSelectionOps vgDSelnOps = {selnClear, selnRequest, vgDSelnWindowDestroyed};

// The most a property read takes: 256 32-bit units.
enum { selnMaxUnits = 256 };

/*
 * ----------------------------------------------------------------------
 * Helpers
 * ----------------------------------------------------------------------
 */

// A managed copy of length bytes and a terminating NUL.
static char* selnCopy(const char* text, int length) {
    auto* copy = static_cast<char*>(qxMemMalloc(static_cast<size_t>(length) + 1, "Clipboard"));
    if (length > 0) memcpy(copy, text, static_cast<size_t>(length));
    copy[length] = '\0';
    return copy;
}

static void selnFreeOwnText(vgDDisplay* d) {
    if (d->selectionText != nullptr) qxMemFree(d->selectionText);
    d->selectionText = nullptr;
    d->selectionLength = 0;
}

// Any live window of the display, to receive conversions.
static int selnFindLive(qxWord value, const void*, qxWord found, qxWord) {
    auto* w = reinterpret_cast<vgDWindow*>(value);
    if (w->dead) return 1;
    *reinterpret_cast<vgDWindow**>(found) = w;
    return 0;
}

static vgDWindow* selnRequestor(vgDDisplay* d) {
    vgDWindow* found = nullptr;
    qxSymLoop(d->windows, selnFindLive, reinterpret_cast<qxWord>(&found), 0);
    return found;
}

/*
 * ----------------------------------------------------------------------
 * Storing
 * ----------------------------------------------------------------------
 */

/*
 * vgDStoreCutBuffer --
 *     Stores text in cut buffer 0 and makes the window the owner of
 *     PRIMARY and CLIPBOARD, keeping a copy to answer requests.
 * Side effects:
 *     A window of the display that owned the selection before is told
 *     through the selection-lost handler.  When the server refuses
 *     PRIMARY only the cut buffer changes.
 */
void vgDStoreCutBuffer(vgDWindow* w,         // the new owner
                       const char* text,     // the text, length bytes
                       int length)
{
    vgDDisplay* d = w->display;
    Display* dpy = d->dpy;
    if (length < 0) length = 0;
    vgDWindow* old = d->selectionOwner;
    if (old != nullptr && old != w) {
        // The display is consistent before the handler runs: it may fail.
        d->ownSelection = 0;
        d->selectionOwner = nullptr;
        selnFreeOwnText(d);
        d->selectionLost(old, old->data);
    }
    XStoreBytes(dpy, text, length);
    if (w->dead) return;
    XSetSelectionOwner(dpy, XA_PRIMARY, w->xid, CurrentTime);
    if (XGetSelectionOwner(dpy, XA_PRIMARY) != w->xid) return;
    d->selectionOwner = w;
    d->ownSelection |= vgDOwnPrimary;
    char* copy = selnCopy(text, length);
    selnFreeOwnText(d);
    d->selectionText = copy;
    d->selectionLength = length;
    Atom clipboard = d->atoms[vgDAtomClipboard];
    XSetSelectionOwner(dpy, clipboard, w->xid, CurrentTime);
    if (XGetSelectionOwner(dpy, clipboard) == w->xid) d->ownSelection |= vgDOwnClipboard;
}

vgDWindow* vgDSelectionOwner(vgDDisplay* d) {
    return d->selectionOwner;
}

/*
 * ----------------------------------------------------------------------
 * Fetching
 * ----------------------------------------------------------------------
 */

/*
 * vgDGetStringFromProperty --
 *     Reads the text of a property: at most 1024 bytes from offset 0,
 *     type STRING, deleting it.
 * Results:
 *     The text, NUL-terminated by Xlib (free it with XFree), or null for
 *     a None property, a failed read, or data of another type or format.
 */
char* vgDGetStringFromProperty(vgDDisplay* d,       // display
                               Window window,       // window holding the property
                               Atom property)       // the property
{
    if (property == None) return nullptr;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(d->dpy, window, property, 0, selnMaxUnits, True, XA_STRING,
                                    &type, &format, &count, &after, &data);
    if (status != Success || type != XA_STRING || format != 8 || data == nullptr) {
        if (data != nullptr) XFree(data);
        return nullptr;
    }
    return reinterpret_cast<char*>(data);
}

/*
 * vgD_ConvertAndWait --
 *     Asks the owner of a selection for a conversion and waits for its
 *     notification; notifications of other conversions (late answers to
 *     earlier requests) are dropped.
 * Results:
 *     0 with the notification, or 2 when none came within a second.
 */
int vgD_ConvertAndWait(vgDDisplay* d,             // display
                       Window requestor,          // window that receives the property
                       Atom selection,            // selection to convert
                       Atom target,               // type wanted
                       Atom property,             // property to hold the answer
                       Time time,                 // time of the request
                       XSelectionEvent* out)      // out: the notification
{
    using clock = std::chrono::steady_clock;
    XConvertSelection(d->dpy, selection, target, property, requestor, time);
    auto start = clock::now();
    for (;;) {
        XEvent e;
        if (vgDWaitForEvent(d, SelectionNotify, &e) != 0) return 2;
        if (e.xselection.requestor == requestor && e.xselection.selection == selection &&
            e.xselection.target == target) {
            *out = e.xselection;
            return 0;
        }
        if (clock::now() - start >= std::chrono::milliseconds(1000)) return 2;
    }
}

/*
 * selnFromSelection --
 *     The text of one selection: the own copy when the display owns it,
 *     else the answer of its owner to a STRING conversion.
 * Results:
 *     A managed string and its length, or null when the source gives
 *     nothing.
 */
static char* selnFromSelection(vgDDisplay* d, Atom selection, int ownFlag, int* length) {
    if ((d->ownSelection & ownFlag) && d->selectionText != nullptr) {
        *length = d->selectionLength;
        return selnCopy(d->selectionText, d->selectionLength);
    }
    vgDWindow* requestor = selnRequestor(d);
    if (requestor == nullptr) return nullptr;
    XSelectionEvent n;
    if (vgD_ConvertAndWait(d, requestor->xid, selection, XA_STRING, selection, CurrentTime, &n) != 0) {
        return nullptr;
    }
    char* text = vgDGetStringFromProperty(d, requestor->xid, n.property);
    if (text == nullptr) return nullptr;
    *length = static_cast<int>(strlen(text));
    char* copy = selnCopy(text, *length);
    XFree(text);
    return copy;
}

// The text of cut buffer 0, or null when it is empty.
static char* selnFromCutBuffer(vgDDisplay* d, int* length) {
    int n = 0;
    char* bytes = XFetchBytes(d->dpy, &n);
    char* copy = nullptr;
    if (bytes != nullptr && n > 0) {
        copy = selnCopy(bytes, n);
        *length = n;
    }
    if (bytes != nullptr) XFree(bytes);
    return copy;
}

/*
 * vgDFetchCutBuffer --
 *     The text to paste: the first of the sources "paste_from" names that
 *     yields a string.
 * Results:
 *     A new string, never null (an empty one when no source had text),
 *     and its length.
 */
char* vgDFetchCutBuffer(vgDDisplay* d,    // display
                        int* length)      // out: the length of the text
{
    enum { srcPrimary, srcClipboard, srcCutBuffer, srcEnd };
    static const int orders[4][4] = {
        {srcClipboard, srcEnd},                                // clipboardOnly
        {srcClipboard, srcPrimary, srcCutBuffer, srcEnd},      // clipboardFirst
        {srcPrimary, srcClipboard, srcCutBuffer, srcEnd},      // primaryFirst
        {srcPrimary, srcCutBuffer, srcEnd},                    // primaryFirstIgnoreClipboard
    };
    long paste = static_cast<long>(qxPrefVal(d->prefs, "paste_from"));
    if (paste < 0 || paste > 3) paste = vgDPrimaryFirstIgnoreClipboard;
    int n = 0;
    for (const int* src = orders[paste]; *src != srcEnd; src++) {
        char* text = *src == srcPrimary ? selnFromSelection(d, XA_PRIMARY, vgDOwnPrimary, &n)
                     : *src == srcClipboard
                         ? selnFromSelection(d, d->atoms[vgDAtomClipboard], vgDOwnClipboard, &n)
                         : selnFromCutBuffer(d, &n);
        if (text != nullptr) {
            *length = n;
            return text;
        }
    }
    *length = 0;
    return selnCopy("", 0);
}

void vgDFreeCutBuffer(vgDDisplay*, char* text) {
    if (text != nullptr) qxMemFree(text);
}

/*
 * ----------------------------------------------------------------------
 * Requests and losses
 * ----------------------------------------------------------------------
 */

/*
 * vgDProcessSelectionRequest --
 *     Answers another client's request: STRING gets the own text, LENGTH
 *     its length; every other target, and any request once the own text
 *     is gone, is refused with property None.
 */
void vgDProcessSelectionRequest(vgDDisplay* d,   // display
                                XEvent* e)       // the SelectionRequest
{
    XSelectionRequestEvent* r = &e->xselectionrequest;
    XEvent reply;
    memset(&reply, 0, sizeof reply);
    XSelectionEvent* n = &reply.xselection;
    n->type = SelectionNotify;
    n->display = d->dpy;
    n->requestor = r->requestor;
    n->selection = r->selection;
    n->target = r->target;
    n->time = r->time;
    n->property = r->property != None ? r->property : r->target;
    if (d->selectionText == nullptr) {
        n->property = None;
    } else if (r->target == XA_STRING) {
        XChangeProperty(d->dpy, r->requestor, n->property, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<unsigned char*>(d->selectionText), d->selectionLength);
    } else if (r->target == d->atoms[vgDAtomLength]) {
        long length = d->selectionLength;
        XChangeProperty(d->dpy, r->requestor, n->property, d->atoms[vgDAtomLength], 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&length), 1);
    } else {
        n->property = None;
    }
    XSendEvent(d->dpy, r->requestor, False, 0, &reply);
}

/*
 * vgDProcessLose --
 *     The window lost a selection: PRIMARY (or None) ends its ownership
 *     and calls the selection-lost handler, CLIPBOARD only clears its
 *     flag; the own text goes when neither is owned.  A loss reported to
 *     a window that no longer owns the selection, or that owns it again
 *     by the time the report is read, is stale and changes nothing.
 */
void vgDProcessLose(vgDWindow* w,        // window that owned the selection
                    Atom selection)      // the selection, or None for both
{
    vgDDisplay* d = w->display;
    int primary = selection == None || selection == XA_PRIMARY;
    // Another window of ours took the selection (its store told this one).
    if (d->selectionOwner != w && (primary || d->selectionOwner != nullptr)) return;
    if (selection != None && XGetSelectionOwner(d->dpy, selection) == w->xid) return;
    if (selection == None) d->ownSelection = 0;
    if (primary) {
        d->ownSelection &= static_cast<uint8_t>(~vgDOwnPrimary);
        d->selectionOwner = nullptr;
    } else {
        d->ownSelection &= static_cast<uint8_t>(~vgDOwnClipboard);
    }
    if (!(d->ownSelection & (vgDOwnPrimary | vgDOwnClipboard))) selnFreeOwnText(d);
    // Last: the handler may fail.
    if (primary) d->selectionLost(w, w->data);
}

/*
 * vgDSelnWindowDestroyed --
 *     A dying owner gives up the selection without a handler call.
 */
void vgDSelnWindowDestroyed(vgDWindow* w)   // window being destroyed
{
    vgDDisplay* d = w->display;
    if (d->selectionOwner != w) return;
    d->selectionOwner = nullptr;
    d->ownSelection = 0;
    selnFreeOwnText(d);
}

static void selnClear(vgDDisplay*, vgDWindow* w, XEvent* e) {
    if (w != nullptr) vgDProcessLose(w, e->xselectionclear.selection);
}

static void selnRequest(vgDDisplay* d, vgDWindow*, XEvent* e) {
    vgDProcessSelectionRequest(d, e);
}
