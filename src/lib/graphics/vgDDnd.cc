// vgDDnd.cc -- drops from OpenWindows drag sources, in the drag-and-drop
// protocol and in the older property protocol.  Windows announce
// themselves as drop sites through the window-manager layer.

#include "vgDDnd.h"

#include "vgDSeln.h"
#include "vgDWindow.h"

#include "qxMem.h"

#include <X11/Xatom.h>

#include <cstdio>
#include <memory>

// The atoms of the protocol, interned on the first drop of the run.
enum {
    dndTargets, dndFileName, dndName, dndDelete, dndTimestamp, dndText, dndLength,
    dndEnumerationCount, dndEnumerationItem, dndAvailableTypes, dndDataLabel, dndFileHostName,
    dndLoad, dndAck, dndDone, dndAtomCount
};
static const char* const dndAtomNames[dndAtomCount] = {
    "TARGETS", "FILE_NAME", "NAME", "DELETE", "TIMESTAMP", "TEXT", "LENGTH",
    "_SUN_ENUMERATION_COUNT", "_SUN_ENUMERATION_ITEM", "_SUN_AVAILABLE_TYPES",
    "_SUN_DATA_LABEL", "_SUN_FILE_HOST_NAME", "_SUN_LOAD", "_SUN_DRAGDROP_ACK",
    "_SUN_DRAGDROP_DONE"};
static Atom dndAtoms[dndAtomCount];

// The most bytes of a dropped file name or text that a drop takes.
enum { dndMaxText = 1024 };
static int dndInterned;

// Text read from a property, a managed string.
struct dndFree {
    void operator()(char* text) const { qxMemFree(text); }
};
using dndOwnedText = std::unique_ptr<char, dndFree>;

/*
 * dndConvert --
 *     One conversion of the drag's selection, with the window as
 *     requestor.
 * Results:
 *     1 with the notification when it came within a second and the
 *     window still lives; 0 when the drop is to end.
 */
static int dndConvert(vgDWindow* w, Atom selection, Atom target, Time time, XSelectionEvent* n) {
    if (vgD_ConvertAndWait(w->display, w->xid, selection, target, target, time, n) != 0) {
        fprintf(stderr, "drop: %s\n", vgDPasteFailure());
        return 0;
    }
    // The window may have been destroyed by a callback served in the wait.
    return !w->dead;
}

/*
 * vgDDndProcessOpenwinDrop --
 *     A drop in the drag-and-drop protocol: acknowledges the drag, asks
 *     for a file name and else for the text, and hands the text and the
 *     drop point to the drop path.
 * Side effects:
 *     Up to three conversions, each waited for at most a second; events
 *     that arrive meanwhile stay queued.  A reply without text or a
 *     window that dies ends the drop silently; a source that does not
 *     answer, or stops part-way through a large text, ends it with a
 *     line on standard error.
 */
void vgDDndProcessOpenwinDrop(vgDWindow* w,              // window dropped on
                              XClientMessageEvent* e)    // the trigger message
{
    vgDDisplay* d = w->display;
    if (e->format != 32 || w->dead) return;
    if (!dndInterned) {
        XInternAtoms(d->dpy, const_cast<char**>(dndAtomNames), dndAtomCount, False, dndAtoms);
        dndInterned = 1;
    }
    Atom selection = static_cast<Atom>(e->data.l[0]);
    if (selection == None) return;   // nothing to convert: the server would refuse
    Time time = static_cast<Time>(e->data.l[1]);
    auto packed = static_cast<unsigned long>(e->data.l[2]);
    int x = static_cast<int>((packed >> 16) & 0xffff);
    int y = static_cast<int>(packed & 0xffff);

    XSelectionEvent n;
    vgD_PasteFailureClear();
    if (!dndConvert(w, selection, dndAtoms[dndAck], time, &n)) return;
    if (!dndConvert(w, selection, dndAtoms[dndFileName], time, &n)) return;
    if (n.property == None && !dndConvert(w, selection, XA_STRING, time, &n)) return;
    int length = 0;
    dndOwnedText text(vgD_ReadSelectionText(d, w->xid, n.property, &length));
    if (text == nullptr) {
        if (vgDPasteFailure() != nullptr) fprintf(stderr, "drop: %s\n", vgDPasteFailure());
        return;
    }
    if (length > dndMaxText) {
        fprintf(stderr, "drop: the dropped text has %d bytes; only the first %d are taken\n",
                length, dndMaxText);
        text.get()[dndMaxText] = '\0';
    }

    int wx, wy;
    Window child;
    if (!XTranslateCoordinates(d->dpy, DefaultRootWindow(d->dpy), w->xid, x - w->border,
                               y - w->border, &wx, &wy, &child)) {
        wx = x;
        wy = y;
    }
    vgDProcessDrop(w, text.get(), wx, wy);
}

/*
 * vgDDndProcessOldOpenwinDrop --
 *     A drop in the older protocol: the text is in a property of the
 *     source's window, the position is where the pointer is.
 * Side effects:
 *     The property is read and deleted.  With the pointer on another
 *     screen the drop lands at (-1, -1), with a message on standard error.
 */
void vgDDndProcessOldOpenwinDrop(vgDWindow* w,              // window dropped on
                                 XClientMessageEvent* e)    // the message
{
    vgDDisplay* d = w->display;
    if (e->format != 32 || w->dead) return;
    Window source = static_cast<Window>(e->data.l[3]);
    Atom property = static_cast<Atom>(e->data.l[4]);
    dndOwnedText text(source != None ? vgDGetStringFromProperty(d, source, property) : nullptr);
    Window root, child;
    int rx, ry, wx, wy;
    unsigned int mask;
    if (!XQueryPointer(d->dpy, w->xid, &root, &child, &rx, &ry, &wx, &wy, &mask)) {
        fputs("drop: Unable to find drop-coordinates\n", stderr);
        wx = -1;
        wy = -1;
    }
    vgDProcessDrop(w, text.get(), wx, wy);
}
