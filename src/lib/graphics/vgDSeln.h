// vgDSeln.h -- cut and paste between the program and other X clients: the
// PRIMARY and CLIPBOARD selections and cut buffer 0.
//
// Storing text puts it into cut buffer 0 and makes one device window the
// owner of both selections; the display keeps a copy (tag "Clipboard")
// to answer requests for STRING and LENGTH.  Fetching asks the sources
// in the order of the preference "paste_from"; the display's own text is
// returned without asking the server.  Losing PRIMARY calls the display's
// selection-lost handler.

#pragma once

#include "vgDDisplay.h"

struct vgDWindow;

void vgDStoreCutBuffer(vgDWindow* w, const char* text, int length);
char* vgDFetchCutBuffer(vgDDisplay* d, int* length);
void vgDFreeCutBuffer(vgDDisplay* d, char* text);
vgDWindow* vgDSelectionOwner(vgDDisplay* d);

// From the dispatch and from window destruction.
void vgDProcessSelectionRequest(vgDDisplay* d, XEvent* e);
void vgDProcessLose(vgDWindow* w, Atom selection);
void vgDSelnWindowDestroyed(vgDWindow* w);

// The text of a property (STRING, format 8, the whole of it), deleting
// it; null for None, a failed read or data of another type or format.
// Free the text with qxMemFree.
char* vgDGetStringFromProperty(vgDDisplay* d, Window window, Atom property);

// The text an owner answered a STRING conversion with, in the property of
// the requestor: the property's text, or the pieces of an INCR transfer,
// each waited for at most a second.  A managed string (qxMemFree) and its
// length, or null; a failed transfer keeps its reason for vgDPasteFailure.
char* vgD_ReadSelectionText(vgDDisplay* d, Window requestor, Atom property, int* length);

// Why the last fetch (or drop) could not get the text of a source that
// has an owner, or null when nothing failed.
const char* vgDPasteFailure();
void vgD_PasteFailureClear();

// Asks for a conversion of selection to target into property of the
// requestor and waits up to 1000 ms for the matching SelectionNotify.
// Results: 0 with the notification in out, 2 on time-out; events that
// came meanwhile stay queued.
int vgD_ConvertAndWait(vgDDisplay* d, Window requestor, Atom selection, Atom target,
                       Atom property, Time time, XSelectionEvent* out);

// The transfers by INCR in progress.  A transfer ends when its last piece
// is taken, when the requestor's window goes, or when the requestor has
// not taken a piece for five seconds.
int vgD_SelnSendCount();

// The hooks the dispatch and window destruction call.
extern const vgDSelectionOps vgDSelnOps;
