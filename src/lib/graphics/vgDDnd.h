// vgDDnd.h -- drops from OpenWindows drag sources: the drag-and-drop
// protocol (a _SUN_DRAGDROP_TRIGGER message followed by conversions of the
// drag's selection) and the older one (_XV_DO_DRAG_LOAD, the text in a
// window property).  Both end in the display's drop handler with the text
// and the drop position in the window's device coordinates.

#pragma once

#include "vgDDisplay.h"

struct vgDWindow;

void vgDDndProcessOpenwinDrop(vgDWindow* w, XClientMessageEvent* e);
void vgDDndProcessOldOpenwinDrop(vgDWindow* w, XClientMessageEvent* e);
