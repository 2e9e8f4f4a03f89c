// vgDSeln.cc -- selections and cut buffer 0: storing the program's text,
// fetching text in the order "paste_from" chooses, answering other
// clients' requests and noticing when the selection is lost.

#include "vgDSeln.h"

#include "vgDTimer.h"
#include "vgDWindow.h"

#include "qxMem.h"
#include "qxPref.h"
#include "qxSym.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

static void selnClear(vgDDisplay* d, vgDWindow* w, XEvent* e);
static void selnRequest(vgDDisplay* d, vgDWindow* w, XEvent* e);
static int selnForeign(vgDDisplay* d, XEvent* e);
static void selnDisplayGone(vgDDisplay* d);

const vgDSelectionOps vgDSelnOps = {selnClear, selnRequest, vgDSelnWindowDestroyed, selnForeign,
                                    selnDisplayGone};

// The bytes of one piece of a property read, and of one piece of a text
// sent by INCR (a text longer than the server takes in one request).
enum { selnPiece = 65536 };

// How long a paste waits for the owner's next sign of progress, and a
// transfer out for the requestor to take its last piece, in milliseconds.
enum { selnWaitMs = 1000, selnSendWaitMs = 5000 };

// Why the last fetch or drop got no text from a source that has an owner,
// empty when nothing failed.
static std::string selnFailureV;

static Atom selnIncr(vgDDisplay* d) {
    return XInternAtom(d->dpy, "INCR", False);
}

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

// The most bytes of text one property change may carry.
static int selnOneRequest(vgDDisplay* d) {
    long units = XExtendedMaxRequestSize(d->dpy);
    if (units == 0) units = XMaxRequestSize(d->dpy);
    long bytes = units * 4 - 1024;
    return bytes > INT32_MAX ? INT32_MAX : static_cast<int>(bytes);
}

// Cut buffer 0 gets the whole text, in as many requests as it takes.
static void selnStoreCutBuffer(vgDDisplay* d, const char* text, int length) {
    int piece = selnOneRequest(d);
    if (length <= piece) {
        XStoreBytes(d->dpy, text, length);
        return;
    }
    for (int at = 0; at < length; at += piece) {
        XChangeProperty(d->dpy, DefaultRootWindow(d->dpy), XA_CUT_BUFFER0, XA_STRING, 8,
                        at == 0 ? PropModeReplace : PropModeAppend,
                        reinterpret_cast<const unsigned char*>(text + at), std::min(piece, length - at));
    }
}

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
    selnStoreCutBuffer(d, text, length);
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
 * selnReadProperty --
 *     Reads the whole of a property in pieces and deletes it.
 * Results:
 *     1 with its type and format and, for format 8, its bytes appended to
 *     out (for format 32, the first value in *first); 0 when there is no
 *     such property or the read failed.
 */
static int selnReadProperty(vgDDisplay* d, Window window, Atom property, Atom* type, int* format,
                            std::string* out, long* first) {
    long offset = 0;
    *type = None;
    for (;;) {
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        int status = XGetWindowProperty(d->dpy, window, property, offset, selnPiece / 4, False,
                                        AnyPropertyType, type, format, &count, &after, &data);
        if (status != Success || *type == None) {
            if (data != nullptr) XFree(data);
            return 0;
        }
        if (*format == 8) {
            out->append(reinterpret_cast<char*>(data), count);
            offset += static_cast<long>(count / 4);
        } else if (*format == 32 && count > 0 && offset == 0) {
            // Xlib gives format-32 data as longs.
            *first = *reinterpret_cast<long*>(data);
        }
        if (data != nullptr) XFree(data);
        if (after == 0 || *format != 8) break;
    }
    XDeleteProperty(d->dpy, window, property);
    return 1;
}

/*
 * vgDGetStringFromProperty --
 *     Reads the text of a property: the whole of it, type STRING, deleting
 *     it.
 * Results:
 *     The text, a managed string with a terminating NUL (free it with
 *     qxMemFree), or null for a None property, a failed read, or data of
 *     another type or format.
 */
char* vgDGetStringFromProperty(vgDDisplay* d,       // display
                               Window window,       // window holding the property
                               Atom property)       // the property
{
    if (property == None) return nullptr;
    Atom type = None;
    int format = 0;
    long first = 0;
    std::string text;
    if (!selnReadProperty(d, window, property, &type, &format, &text, &first) ||
        type != XA_STRING || format != 8) {
        return nullptr;
    }
    return selnCopy(text.data(), static_cast<int>(text.size()));
}

/*
 * selnOtherNotice --
 *     A PropertyNotify met while waiting for another: one of another
 *     client's window goes to the transfers out (a requestor asking for
 *     its next piece); those of our windows are dropped (no window of ours
 *     uses them).
 */
static void selnOtherNotice(vgDDisplay* d, XEvent* e) {
    if (vgDX_FindWindow(d, e->xproperty.window) == nullptr) selnForeign(d, e);
}

/*
 * selnWaitNewValue --
 *     Waits for the next piece of an INCR transfer: a new value of the
 *     property on the requestor, within a second.  Other events stay
 *     queued, but for PropertyNotify events (selnOtherNotice).
 * Results:
 *     1 when the piece is there, 0 on time-out.
 */
static int selnWaitNewValue(vgDDisplay* d, Window requestor, Atom property) {
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    for (;;) {
        XEvent e;
        if (vgDWaitForEvent(d, PropertyNotify, &e) != 0) return 0;
        if (e.xproperty.window == requestor && e.xproperty.atom == property &&
            e.xproperty.state == PropertyNewValue) {
            return 1;
        }
        selnOtherNotice(d, &e);
        if (clock::now() - start >= std::chrono::milliseconds(selnWaitMs)) return 0;
    }
}

/*
 * vgD_ReadSelectionText --
 *     The text a selection owner put into a property of the requestor in
 *     answer to a STRING conversion: the property itself, or, when its
 *     type is INCR, the pieces the owner sends one after another, each
 *     waited for at most a second.
 * Results:
 *     A managed string and its length, or null: no text (property None,
 *     another type) or a failed transfer, whose reason is kept for
 *     vgDPasteFailure.
 */
char* vgD_ReadSelectionText(vgDDisplay* d, Window requestor, Atom property, int* length) {
    if (property == None) return nullptr;
    Atom type = None;
    int format = 0;
    long first = 0;
    std::string text;
    if (!selnReadProperty(d, requestor, property, &type, &format, &text, &first)) {
        selnFailureV = "the owner's answer could not be read";
        return nullptr;
    }
    if (type == selnIncr(d)) {
        // Deleting the property (done) asks for the first piece; an empty
        // piece ends the transfer.
        text.clear();
        // The announced length is the owner's word only: room for at most
        // 16 MB is made ahead of the pieces.
        if (first > 0) text.reserve(static_cast<size_t>(std::min(first, 16L << 20)));
        for (;;) {
            if (!selnWaitNewValue(d, requestor, property)) {
                selnFailureV = "the owner stopped sending after " + std::to_string(text.size()) +
                               " bytes";
                return nullptr;
            }
            size_t before = text.size();
            // The notice of the INCR value itself may come first: the
            // property is gone by now.
            if (!selnReadProperty(d, requestor, property, &type, &format, &text, &first)) continue;
            if (type != XA_STRING || format != 8) {
                char* name = XGetAtomName(d->dpy, type);
                selnFailureV = std::string("the owner sent a piece of type ") + (name ? name : "?") +
                               " format " + std::to_string(format);
                if (name != nullptr) XFree(name);
                return nullptr;
            }
            if (text.size() == before) break;
            if (text.size() > INT32_MAX / 2) {
                selnFailureV = "the text is larger than a paste can hold";
                return nullptr;
            }
        }
    } else if (type != XA_STRING || format != 8) {
        return nullptr;
    }
    *length = static_cast<int>(text.size());
    return selnCopy(text.data(), *length);
}

const char* vgDPasteFailure() {
    return selnFailureV.empty() ? nullptr : selnFailureV.c_str();
}

void vgD_PasteFailureClear() {
    selnFailureV.clear();
}

/*
 * vgD_ConvertAndWait --
 *     Asks the owner of a selection for a conversion and waits for its
 *     notification; notifications of other conversions (late answers to
 *     earlier requests) are dropped.  An owner that writes its answer in
 *     pieces shows progress with each (a new value of the property): the
 *     second it is given counts from the last piece.
 * Results:
 *     0 with the notification, or 2 when neither it nor a piece came
 *     within a second.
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
        if (vgD_WaitForEvents(d, SelectionNotify, PropertyNotify, &e) != 0) {
            selnFailureV = "the owner did not answer within a second";
            return 2;
        }
        if (e.type == PropertyNotify) {
            if (e.xproperty.window == requestor && e.xproperty.atom == property &&
                e.xproperty.state == PropertyNewValue) {
                start = clock::now();
            } else {
                selnOtherNotice(d, &e);
            }
        } else if (e.xselection.requestor == requestor && e.xselection.selection == selection &&
                   e.xselection.target == target) {
            *out = e.xselection;
            return 0;
        }
        if (clock::now() - start >= std::chrono::milliseconds(selnWaitMs)) {
            selnFailureV = "the owner did not answer within a second";
            return 2;
        }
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
    return vgD_ReadSelectionText(d, requestor->xid, n.property, length);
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
    selnFailureV.clear();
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
 * ----------------------------------------------------------------------
 * Sending a large text by INCR
 * ----------------------------------------------------------------------
 *
 * A text longer than the server takes in one request goes in pieces: the
 * requestor's property first holds INCR and the length; each time the
 * requestor deletes the property the next piece goes in, and an empty
 * piece ends the transfer.  The text is copied at the start, so that
 * storing another text meanwhile does not change what is sent.
 */

struct selnSend {
    vgDDisplay* display;
    Window requestor;
    Atom property;
    std::string text;
    size_t at;             // the bytes sent so far
    vgDTimer* timer;       // the requestor's time to take the last piece
};
static std::vector<selnSend*> selnSendsV;

static void selnSendEnd(vgDDisplay* d, selnSend* s, int select);

// A requestor that took no piece for selnSendWaitMs has stopped: its
// transfer, and the copy of the text, go.
static void selnSendTimedOut(qxWord arg) {
    auto* s = reinterpret_cast<selnSend*>(arg);
    s->timer = nullptr;   // fired: the timer module has freed it
    selnSendEnd(s->display, s, 1);
}

// Gives the requestor its time to take the piece just sent.
static void selnSendArm(selnSend* s) {
    if (s->timer != nullptr) vgDTimerCancel(s->timer);
    s->timer = vgDTimerRegister(s->display, selnSendWaitMs, selnSendTimedOut,
                                reinterpret_cast<qxWord>(s), 0);
}

// A new request into the property of a transfer still running there
// ends that transfer: its next piece would land on the new answer.
static void selnSendSuperseded(vgDDisplay* d, Window requestor, Atom property) {
    for (selnSend* o : std::vector<selnSend*>(selnSendsV)) {
        if (o->requestor == requestor && o->property == property) selnSendEnd(d, o, 0);
    }
}

static void selnSendStart(vgDDisplay* d, Window requestor, Atom property) {
    auto* s = new selnSend{d, requestor, property,
                           std::string(d->selectionText, static_cast<size_t>(d->selectionLength)), 0,
                           nullptr};
    selnSendsV.push_back(s);
    XSelectInput(d->dpy, requestor, PropertyChangeMask | StructureNotifyMask);
    long length = d->selectionLength;
    XChangeProperty(d->dpy, requestor, property, selnIncr(d), 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&length), 1);
    selnSendArm(s);
}

static void selnSendEnd(vgDDisplay* d, selnSend* s, int select) {
    std::erase(selnSendsV, s);
    if (s->timer != nullptr) vgDTimerCancel(s->timer);
    // Another transfer to the same window still needs its events.
    for (selnSend* o : selnSendsV) if (o->requestor == s->requestor) select = 0;
    if (select) XSelectInput(d->dpy, s->requestor, NoEventMask);
    delete s;
}

// Every transfer of a display that goes ends.
static void selnDisplayGone(vgDDisplay* d) {
    for (selnSend* s : std::vector<selnSend*>(selnSendsV)) {
        if (s->display == d) selnSendEnd(d, s, 0);
    }
}

int vgD_SelnSendCount() {
    return static_cast<int>(selnSendsV.size());
}

/*
 * selnForeign --
 *     An event of another client's window: the deletion of a property a
 *     transfer writes to asks for its next piece; a requestor that goes
 *     ends its transfers.
 * Results:
 *     1 when a transfer took the event.
 */
static int selnForeign(vgDDisplay* d, XEvent* e) {
    if (e->type == DestroyNotify) {
        int taken = 0;
        for (selnSend* s : std::vector<selnSend*>(selnSendsV)) {
            if (s->requestor == e->xdestroywindow.window) {
                selnSendEnd(d, s, 0);
                taken = 1;
            }
        }
        return taken;
    }
    if (e->type != PropertyNotify || e->xproperty.state != PropertyDelete) return 0;
    for (selnSend* s : selnSendsV) {
        if (s->requestor != e->xproperty.window || s->property != e->xproperty.atom) continue;
        size_t most = static_cast<size_t>(std::min(4 * selnPiece, selnOneRequest(d)));
        size_t piece = std::min(s->text.size() - s->at, most);
        XChangeProperty(d->dpy, s->requestor, s->property, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(s->text.data() + s->at),
                        static_cast<int>(piece));
        s->at += piece;
        if (piece == 0) {
            selnSendEnd(d, s, 1);
        } else {
            selnSendArm(s);
        }
        return 1;
    }
    return 0;
}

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
    selnSendSuperseded(d, r->requestor, n->property);
    if (d->selectionText == nullptr) {
        n->property = None;
    } else if (r->target == XA_STRING && d->selectionLength > selnOneRequest(d)) {
        selnSendStart(d, r->requestor, n->property);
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
