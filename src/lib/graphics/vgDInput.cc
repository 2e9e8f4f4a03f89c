// vgDInput.cc -- input codes: X key, button and motion events become one
// integer code each, with the pointer and modifier state kept in the
// display record, the multi-click rule, and the input path to the
// window layer's input handler.

#include "vgDInput.h"

#include "vgDWindow.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

/*
 * ----------------------------------------------------------------------
 * Tables
 * ----------------------------------------------------------------------
 */

// Release and press codes of buttons 1 to 3 (process-wide; vgDLefty).
static int inputButtons[3][2] = {{290, 291}, {292, 293}, {294, 295}};

// Home .. Help (0xFF50 .. 0xFF6A).
static const int inputCursorTable[] = {
    276, 280, 282, 281, 283, 284, 285, 277,     // Home Left Up Right Down Prior Next End
    1024,                                       // Begin
    1024, 1024, 1024, 1024, 1024, 1024, 1024,   // 0xFF59 .. 0xFF5F
    288, 1024, 289, 278, 1024, 1024, 1024,      // Select Print Execute Insert 0xFF64 Undo Redo
    1024, 287, 3, 286};                         // Menu Find Cancel Help
static_assert(sizeof inputCursorTable / sizeof(int) == XK_Help - XK_Home + 1);

// KP_1 .. KP_9.
static const int inputKeypadTable[] = {277, 283, 285, 280, 1024, 281, 276, 282, 284};

// F21 .. F35.
static const int inputF21Table[] = {265, 278, 279, 287, 289, 286, 276, 282,
                                    284, 280, 288, 281, 277, 283, 285};
static_assert(sizeof inputF21Table / sizeof(int) == XK_F35 - XK_F21 + 1);

// The named keys, after their keysyms in lower case.
const vgDKeyName vgDKeyNamesV[] = {
    {256, "f1"},      {257, "f2"},       {258, "f3"},     {259, "f4"},     {260, "f5"},
    {261, "f6"},      {262, "f7"},       {263, "f8"},     {264, "f9"},     {265, "f10"},
    {266, "f11"},     {267, "f12"},      {268, "f13"},    {269, "f14"},    {270, "f15"},
    {271, "f16"},     {272, "f17"},      {273, "f18"},    {274, "f19"},    {275, "f20"},
    {276, "home"},    {277, "end"},      {278, "insert"}, {279, "remove"}, {280, "left"},
    {281, "right"},   {282, "up"},       {283, "down"},   {284, "prior"},  {285, "next"},
    {286, "help"},    {287, "find"},     {288, "select"}, {289, "execute"},
    {306, "tab"},     {307, "return"}};
const int vgDKeyNameCountV = sizeof vgDKeyNamesV / sizeof vgDKeyNamesV[0];

/*
 * ----------------------------------------------------------------------
 * Translation
 * ----------------------------------------------------------------------
 */

/*
 * vgD_KeysymCode --
 *     The code of a keysym by the key tables, without modifier flags.
 * Results:
 *     The code, or 1024 for a keysym without one.
 */
int vgD_KeysymCode(KeySym sym)   // keysym of a pressed key
{
    switch (sym) {
    case XK_Tab:
    case XK_ISO_Left_Tab:
        return vgDCodeTab;
    case XK_Return:
    case XK_KP_Enter:
        return vgDCodeReturn;
    case XK_F2:
        return vgDCodeB1Down;
    case XK_F3:
        return vgDCodeB2Down;
    case XK_F4:
        return vgDCodeB3Down;
    case XK_KP_Decimal:
    case 0x1000FF00:
    case XK_Delete:
    case XK_KP_Delete:
        return vgDCodeRemove;
    case XK_BackSpace:
        return 127;
    case XK_Shift_L:
    case XK_Shift_R:
        return vgDCodeShiftDown;
    case XK_Control_L:
    case XK_Control_R:
        return vgDCodeCtrlDown;
    case XK_Meta_L:
    case XK_Meta_R:
    case XK_Alt_L:
    case XK_Alt_R:
        return vgDCodeMetaDown;
    default:
        break;
    }
    if (sym >= XK_Home && sym <= XK_Help) return inputCursorTable[sym - XK_Home];
    if (sym >= XK_KP_1 && sym <= XK_KP_9) return inputKeypadTable[sym - XK_KP_1];
    if (sym >= XK_F1 && sym <= XK_F20) return static_cast<int>(sym - XK_F1) + vgDCodeF1;
    if (sym >= XK_F21 && sym <= XK_F35) return inputF21Table[sym - XK_F21];
    return vgDCodeNone;
}

/*
 * vgD_AddModifiers --
 *     Adds the modifier flags of an X state mask to a code: Shift 64 to
 *     codes from 256 up, Control 128 to those and the control character
 *     of "@" to "_" and of the lower-case letters, Meta 0x200 to any.
 */
int vgD_AddModifiers(int code,             // code without flags
                     unsigned int state)   // X modifier mask
{
    if ((state & ShiftMask) && (code & ~vgDFlagMeta) >= 256) code += vgDFlagShift;
    if (state & ControlMask) {
        int b = code & ~vgDFlagMeta;
        if (b >= 256) {
            code += vgDFlagControl;
        } else if (b >= 64 && b <= 95) {
            code &= ~64;
        } else if (b >= 'a' && b <= 'z') {
            code = (code - 32) & ~64;
        }
    }
    if (state & Mod1Mask) code += vgDFlagMeta;
    return code;
}

/*
 * vgDX_ScanCvt --
 *     The code of a key or button event, with modifier flags where the
 *     code space has them.
 */
int vgDX_ScanCvt(XEvent* event)   // KeyPress, KeyRelease, ButtonPress or ButtonRelease
{
    switch (event->type) {
    case KeyPress: {
        XKeyEvent copy = event->xkey;
        copy.state &= ~(ControlMask | Mod1Mask);
        char buffer[10];
        KeySym sym = NoSymbol;
        int n = XLookupString(&copy, buffer, sizeof buffer, &sym, nullptr);
        int code;
        // Delete gives the same byte as BackSpace; it deletes forward, so it
        // takes the code of the Remove key instead.
        if (n == 1 && sym != XK_Tab && sym != XK_ISO_Left_Tab && sym != XK_Return &&
            sym != XK_KP_Enter && sym != XK_KP_Decimal && sym != XK_BackSpace &&
            sym != XK_Delete && sym != XK_KP_Delete) {
            code = static_cast<signed char>(buffer[0]);
        } else {
            code = vgD_KeysymCode(sym);
            if (code == vgDCodeNone || (code >= vgDCodeShiftDown && code <= vgDCodeMetaDown &&
                                        code % 2 == 0)) {
                return code;
            }
        }
        return vgD_AddModifiers(code, event->xkey.state);
    }
    case KeyRelease: {
        KeySym sym = XkbKeycodeToKeysym(event->xkey.display,
                                        static_cast<KeyCode>(event->xkey.keycode), 0, 0);
        switch (sym) {
        case XK_F2: return vgDCodeB1Up;
        case XK_F3: return vgDCodeB2Up;
        case XK_F4: return vgDCodeB3Up;
        case XK_Shift_L:
        case XK_Shift_R: return vgDCodeShiftUp;
        case XK_Control_L:
        case XK_Control_R: return vgDCodeCtrlUp;
        case XK_Meta_L:
        case XK_Meta_R:
        case XK_Alt_L:
        case XK_Alt_R: return vgDCodeMetaUp;
        default: return vgDCodeNone;
        }
    }
    case ButtonPress:
    case ButtonRelease: {
        unsigned int b = event->xbutton.button;
        if (b == 0 || b > 3) return vgDCodeNone;
        if (event->type == ButtonRelease) return inputButtons[b - 1][0];
        return vgD_AddModifiers(inputButtons[b - 1][1], event->xbutton.state);
    }
    default:
        return vgDCodeNone;
    }
}

/*
 * vgD_TranslateInput --
 *     The code of an input event; with a display, the pointer state
 *     follows the event; with out pointers, the position (X coordinates).
 * Results:
 *     The code, or 0 for an event of another type.
 */
int vgD_TranslateInput(vgDDisplay* d,    // display whose state follows, or null
                       Display* dpy,     // connection
                       XEvent* e,        // the event
                       int* x,           // out: x, or null
                       int* y)           // out: y, or null
{
    switch (e->type) {
    case KeyPress:
    case KeyRelease: {
        int code = vgDX_ScanCvt(e);
        if (d != nullptr) {
            d->pointerState = e->xkey.state;
            static const unsigned int masks[] = {ShiftMask, ControlMask, Mod1Mask};
            int base = code & ~(vgDFlagShift | vgDFlagControl | vgDFlagMeta);
            if (base >= vgDCodeShiftUp && base <= vgDCodeMetaDown) {
                unsigned int mask = masks[(base - vgDCodeShiftUp) / 2];
                if ((base - vgDCodeShiftUp) % 2) {
                    d->pointerState |= mask;
                } else {
                    d->pointerState &= ~mask;
                }
                code = base;
            }
        }
        if (x != nullptr) *x = e->xkey.x;
        if (y != nullptr) *y = e->xkey.y;
        return code;
    }
    case ButtonPress:
    case ButtonRelease: {
        if (d != nullptr) {
            unsigned int b = e->xbutton.button;
            unsigned int mask = b == 1 ? Button1Mask : b == 2 ? Button2Mask : Button3Mask;
            d->pointerState = e->xbutton.state;
            if (e->type == ButtonPress) {
                d->pointerState |= mask;
            } else {
                d->pointerState &= ~mask;
            }
        }
        if (x != nullptr) *x = e->xbutton.x;
        if (y != nullptr) *y = e->xbutton.y;
        return vgDX_ScanCvt(e);
    }
    case MotionNotify: {
        if (d != nullptr) d->pointerState = e->xmotion.state;
        if (x != nullptr || y != nullptr) {
            Window root, child;
            int rx, ry, wx, wy;
            unsigned int mask;
            if (!XQueryPointer(dpy, e->xmotion.window, &root, &child, &rx, &ry, &wx, &wy, &mask)) {
                wx = e->xmotion.x;
                wy = e->xmotion.y;
            }
            if (x != nullptr) *x = wx;
            if (y != nullptr) *y = wy;
        }
        return vgDCodeMotion;
    }
    default:
        return 0;
    }
}

/*
 * ----------------------------------------------------------------------
 * The input path and the multi-click rule
 * ----------------------------------------------------------------------
 */

/*
 * vgDProcessKey --
 *     The input path: calls the input handler with the code and device
 *     coordinates, for a live mapped window.
 */
void vgDProcessKey(vgDWindow* w,   // window
                   int code,       // input code
                   int x,          // X coordinates
                   int y)
{
    if (w->dead || !(w->state & vgDWinMapped)) return;
    w->lastX = x;
    w->lastY = y;
    w->display->input(w, code, x, w->height - y - 1, w->data, vgD_WindowStateWord(w));
}

/*
 * vgDClickTogether --
 *     Whether two points lie within the double-click distance.
 */
int vgDClickTogether(vgDDisplay* d, int x1, int y1, int x2, int y2) {
    int64_t dx = static_cast<int64_t>(x1) - x2, dy = static_cast<int64_t>(y1) - y2;
    int64_t dist2 = vgD_SatMul(dx, dx);
    dist2 = vgD_SatMul(1, dist2 + vgD_SatMul(dy, dy));
    return dist2 < d->clickDistance2;
}

int vgDMouseState(vgDDisplay* d) {
    return static_cast<int>((d->pointerState >> 8) & 0x1f);
}

int vgDModifierState(vgDDisplay* d) {
    unsigned int s = d->pointerState;
    return ((s & ShiftMask) ? 1 : 0) | ((s & ControlMask) ? 2 : 0) | ((s & Mod1Mask) ? 4 : 0);
}

/*
 * vgDLefty --
 *     Swaps the codes of buttons 1 and 3 (nonzero), or gives the defaults
 *     back (0).
 */
void vgDLefty(int flag) {
    int left = flag ? 2 : 0, right = flag ? 0 : 2;
    inputButtons[0][0] = 290 + 2 * left;
    inputButtons[0][1] = 291 + 2 * left;
    inputButtons[2][0] = 290 + 2 * right;
    inputButtons[2][1] = 291 + 2 * right;
}

/*
 * vgD_InputEvent --
 *     Dispatch of one input event: translate, drop code 1024, the input
 *     path, then the multi-click rule for releases of buttons and of the
 *     keys that act as buttons.
 */
void vgD_InputEvent(vgDDisplay* d,   // display
                    vgDWindow* w,    // the event's window
                    XEvent* e)       // the event
{
    int x = 0, y = 0;
    int code = vgD_TranslateInput(d, d->dpy, e, &x, &y);
    if (code == vgDCodeNone) return;
    vgDProcessKey(w, code, x, y);

    int base = code & ~(vgDFlagShift | vgDFlagControl | vgDFlagMeta);
    if (e->type != ButtonRelease &&
        !(e->type == KeyRelease && (code == 290 || code == 292 || code == 294))) {
        return;
    }
    Time t = e->type == ButtonRelease ? e->xbutton.time : e->xkey.time;
    uint32_t elapsed = static_cast<uint32_t>(t) - static_cast<uint32_t>(d->lastClickTime);
    if (d->lastClickCode == code && elapsed <= d->clickTimeout && d->lastClickWindow == w &&
        vgDClickTogether(d, x, y, d->lastClickX, d->lastClickY)) {
        int dbl = base == 290 ? 303 : base == 292 ? 304 : 305;
        vgDProcessKey(w, dbl | (code & (vgDFlagShift | vgDFlagControl | vgDFlagMeta)), x, y);
        return;
    }
    d->lastClickCode = code;
    d->lastClickTime = t;
    d->lastClickX = x;
    d->lastClickY = y;
    d->lastClickWindow = w;
}
