// vgDInput.h -- input codes: the translation of X key, button and motion
// events into the one integer code the window layer binds, the pointer and
// modifier state, the multi-click rule and the input path.
//
// Code space: -128..255 characters (signed bytes), 256..275 F1..F20,
// 276..289 named keys, 290/292/294 buttons 1-3 released, 291/293/295
// pressed, 296 motion, 297..302 Shift, Control, Meta released/pressed,
// 303..305 double clicks, 306 Tab, 307 Return, 515 close request, 1024 no
// code.  Shift adds 64 and Control 128 to codes from 256 up; Meta adds
// 0x200 to any code.

#pragma once

#include "vgDDisplay.h"

struct vgDWindow;

enum {
    vgDCodeF1 = 256,
    vgDCodeHome = 276, vgDCodeEnd = 277, vgDCodeInsert = 278, vgDCodeRemove = 279,
    vgDCodeLeft = 280, vgDCodeRight = 281, vgDCodeUp = 282, vgDCodeDown = 283,
    vgDCodePrior = 284, vgDCodeNext = 285, vgDCodeHelp = 286, vgDCodeFind = 287,
    vgDCodeSelect = 288, vgDCodeExecute = 289,
    vgDCodeB1Up = 290, vgDCodeB1Down = 291, vgDCodeB2Up = 292, vgDCodeB2Down = 293,
    vgDCodeB3Up = 294, vgDCodeB3Down = 295, vgDCodeMotion = 296,
    vgDCodeShiftUp = 297, vgDCodeShiftDown = 298, vgDCodeCtrlUp = 299,
    vgDCodeCtrlDown = 300, vgDCodeMetaUp = 301, vgDCodeMetaDown = 302,
    vgDCodeB1Double = 303, vgDCodeB2Double = 304, vgDCodeB3Double = 305,
    vgDCodeTab = 306, vgDCodeReturn = 307,
    vgDCodeClose = 515,
    vgDCodeNone = 1024
};
enum { vgDFlagShift = 64, vgDFlagControl = 128, vgDFlagMeta = 0x200 };

// The named keys that the command-line text of a code names ("home",
// "left", "f1"): one entry per named code of the key tables.
typedef struct vgDKeyName {
    int code;
    const char* name;
} vgDKeyName;
extern const vgDKeyName vgDKeyNamesV[];
extern const int vgDKeyNameCountV;

int vgD_TranslateInput(vgDDisplay* d, Display* dpy, XEvent* event, int* x, int* y);
int vgDX_ScanCvt(XEvent* event);
void vgDProcessKey(vgDWindow* w, int code, int x, int y);
int vgDClickTogether(vgDDisplay* d, int x1, int y1, int x2, int y2);
int vgDMouseState(vgDDisplay* d);
int vgDModifierState(vgDDisplay* d);
void vgDLefty(int flag);

// The dispatch of one input event: translate, the input path, then the
// multi-click rule.
void vgD_InputEvent(vgDDisplay* d, vgDWindow* w, XEvent* event);

// The code of a keysym by the key tables (no modifier flags); 1024 for a
// keysym without one.  The base step of vgDX_ScanCvt for keys whose text
// is not a single character.
int vgD_KeysymCode(KeySym sym);

// Adds the modifier flags of an X state mask to a code.
int vgD_AddModifiers(int code, unsigned int state);
