// vcShowBind.cc -- the bindings display: its record, layout and refresh,
// and the facility "vcShowBind".

#include "vcShowBind.h"

#include "vcCmd.h"
#include "vcFac.h"
#include "vcGesture.h"
#include "vcLabel.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcStatus.h"
#include "vcTable.h"
#include "vcWin.h"
#include "vcoreMsg.h"

#include "vgDDisplay.h"
#include "vgDInput.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmList.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmSym.h"
#include "vscmType.h"

#include "qxEx.h"
#include "qxMem.h"
#include "qxExit.h"
#include "qxStrBuf.h"

#include <cstring>

static const char* showBindFormat(qxWord value) {
    auto* b = reinterpret_cast<vcShowBind*>(value);
    return b != nullptr && b->region != nullptr ? vcRegionName(b->region) : "";
}
static const qxTypePtrOps showBindOps = {showBindFormat, nullptr, nullptr};
constinit qxTypespec vcShowBindTS = {"vcShowBindVT", &qxPointerNoAllocTB, &showBindOps, 1};

vcFacility* vcShowBindFacV;

// The gesture commands, one reference each, released at exit.
static vcCmd* gestureStartV;
static vcCmd* gestureFinishV;

vcCmd* vcShowBind_GestureStart() { return gestureStartV; }
vcCmd* vcShowBind_GestureFinish() { return gestureFinishV; }

static void releaseGestureCommands() {
    if (gestureStartV != nullptr) vcCmdFree(gestureStartV);
    if (gestureFinishV != nullptr) vcCmdFree(gestureFinishV);
    gestureStartV = gestureFinishV = nullptr;
}

static void keep(vcCmd** slot, vcCmd* cmd) {
    static bool registered;
    if (!registered) {
        qxOnExitAdd2(releaseGestureCommands);
        registered = true;
    }
    vcCmdCopy(cmd);
    if (*slot != nullptr) vcCmdFree(*slot);
    *slot = cmd;
}

static void sbSetGestureStart(vcCmd* cmd) { keep(&gestureStartV, cmd); }
static void sbSetGestureFinish(vcCmd* cmd) { keep(&gestureFinishV, cmd); }

/*
 * ----------------------------------------------------------------------
 * The texts
 * ----------------------------------------------------------------------
 */

// The command a button's code would run, seen through the gesture commands.
static vcCmd* shownCommand(vcWindow* w, int code, int x, int y) {
    qxTypespec* ts = nullptr;
    qxWord data = 0;
    vcRegion* region = nullptr;
    vcCmd* cmd = vcWinFindCommand(w, code, x, y, &ts, &data, &region, 0);
    if (cmd == nullptr || region == nullptr) return cmd;
    if (cmd == gestureStartV) {
        vcGestureTable* gestures = vcFacGestures(vcRegionFac(region));
        return gestures != nullptr ? vcGestureGet(gestures, "") : nullptr;
    }
    if (cmd == gestureFinishV) return vcGestureCmd(region);
    return cmd;
}

/*
 * vcShowBind_Texts --
 *     The modifier words ("Alt Control Shift", each present when held) and
 *     the names of the commands the three buttons would run: the release
 *     code of a button held down, else its press code, with the modifiers
 *     added.  The lookup moves no focus.
 */
void vcShowBind_Texts(vcWindow* w, int x, int y, int modifiers, int buttons, std::string texts[4]) {
    texts[0].clear();
    static const struct { int bit; const char* word; } words[] = {
        {4, "Alt"}, {2, "Control"}, {1, "Shift"}};
    for (const auto& m : words) {
        if (!(modifiers & m.bit)) continue;
        if (!texts[0].empty()) texts[0] += " ";
        texts[0] += m.word;
    }
    int added = ((modifiers & 1) ? 0x40 : 0) | ((modifiers & 2) ? 0x80 : 0) |
                ((modifiers & 4) ? 0x200 : 0);
    for (int button = 0; button < 3; button++) {
        int code = (buttons & (1 << button)) ? 290 + 2 * button : 291 + 2 * button;
        vcCmd* cmd = shownCommand(w, code + added, x, y);
        const char* name = cmd != nullptr ? vcCmdName(cmd) : nullptr;
        texts[1 + button] = name != nullptr ? name : "";
    }
}

// Shows text in a field when it differs from what the field shows.
static void setField(vcShowBind* b, int i, vcRegion* field, const std::string& text) {
    if (b->shown[i] != nullptr && text == b->shown[i]) return;
    qxStrFree(b->shown[i]);
    b->shown[i] = qxStrCpy(text.c_str());
    if (field == nullptr || vcRegionDestroyed(field)) return;
    qxTypespec* types[2] = {vcRegionVT, qxStringVT};
    qxWord words[2] = {reinterpret_cast<qxWord>(field), reinterpret_cast<qxWord>(text.c_str())};
    // (The environment is fetched for each call: a call may move it.)
    vscmFuncall(vscmStaticStringToSymbol("Clear"), vcFacEnv(vcStatusFacV), qxVoidVT, 1, types,
                words);
    vscmFuncall(vscmStaticStringToSymbol("Add"), vcFacEnv(vcStatusFacV), qxVoidVT, 2, types, words);
}

/*
 * vcShowBindUpdate --
 *     Refreshes the display for the pointer at (x, y) of the window, with
 *     the modifiers and buttons of the display's last event.
 * Side effects:
 *     1341 for a region that is no bindings display.
 */
void vcShowBindUpdate(vcRegion* display, vcWindow* w, int x, int y) {
    vgDDisplay* d = vcWinDdisplay(w);
    int modifiers = vgDModifierState(d);
    int buttons = vgDMouseState(d);
    if (vcRegionFac(display) != vcShowBindFacV) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_REGION_DATA_TYPE, "vcShowBindVT",
                       vcFacName(vcRegionFac(display)), vcRegionName(display));
    }
    auto* b = reinterpret_cast<vcShowBind*>(vcRegionGetData(display));
    std::string texts[4];
    vcShowBind_Texts(w, x, y, modifiers, buttons, texts);
    vcRegion* fields[4] = {b->modifiers, b->left, b->middle, b->right};
    for (int i = 0; i < 4; i++) setField(b, i, fields[i], texts[i]);
}

/*
 * ----------------------------------------------------------------------
 * Layout and the facility
 * ----------------------------------------------------------------------
 */

/*
 * fieldCell --
 *     One cell of the display: a small table holding a label with the text
 *     and the field "val" beside it (static text, width 6, font smallb).
 * Results:
 *     The field, or null without static text.
 */
static vcRegion* fieldCell(vcRegion* table, const char* text) {
    vcRegion* cell = vcTableCreate(text, 1, 2);
    vcTableAdd(table, cell);
    if (vcLabelFacV != nullptr) vcTableAdd(cell, vcLabelCreate(text, text));
    if (!vcFacMakesRegions(vcStatusFacV)) return nullptr;
    const char* empty = "";
    qxWord six = 6;
    vscmGcVar width(vscmTypespecCons(qxIntVT, &six));
    vscmGcVar prefs(vscmCons(vscmCons(vscmStaticStringToSymbol("width"), width.v), nullptr));
    qxWord value = reinterpret_cast<qxWord>(empty);
    vcRegion* val = vcRegionCreate1("val", vcStatusFacV, qxStringVT, &value, prefs.v);
    vcRegionFont(val, 5);   // smallb
    vcTableAdd(cell, val);
    return val;
}

/*
 * sbCreate --
 *     The region operation _Create: the record, and the table
 *     "mouse_keys" of the modifier field and the L, M and R fields.
 */
static vcShowBind* sbCreate(long, vcRegion* region) {
    auto* b = static_cast<vcShowBind*>(qxMemFlAlloc(sizeof(vcShowBind), "vcShowBind"));
    std::memset(b, 0, sizeof *b);
    b->region = region;
    b->flags = 0x80;
    qxExTry(qxExAll, [&] {
        b->table = vcTableCreate("mouse_keys", 1, 4);
        vcRegionAddChild(region, b->table);
        b->modifiers = fieldCell(b->table, "");
        b->left = fieldCell(b->table, "L:");
        b->middle = fieldCell(b->table, "M:");
        b->right = fieldCell(b->table, "R:");
    }, [&] {
        qxMemFlFree(b, sizeof(vcShowBind));
        qxExThrow(qxExTagV, qxExErrV);
    });
    return b;
}

static void sbDestroy(vcShowBind* b) {
    vscmTypespecDestroy(b, vcShowBindVT);
    for (char*& text : b->shown) qxStrFree(text);
    qxMemFlFree(b, sizeof(vcShowBind));
}

static const vscmCallbackRec showBindCallbacks[] = {
    {vcScriptFn<sbCreate>, "_Create", vcShowBindVT, 2, {qxIntVT, vcRegionVT}},
    {vcScriptFn<sbDestroy>, "_Destroy", qxVoidVT, 1, {vcShowBindVT}},
    {vcScriptFn<sbSetGestureStart>, "SetGestureStart", qxVoidVT, 1, {vcCmdVT}},
    {vcScriptFn<sbSetGestureFinish>, "SetGestureFinish", qxVoidVT, 1, {vcCmdVT}},
};

/*
 * vcShowBindInit --
 *     Creates the facility "vcShowBind" (no script file of its own) with
 *     its functions, and makes its typespec known to scripts.
 */
void vcShowBindInit() {
    vcShowBindFacV = vcFacCreate("vcShowBind", vcShowBindVT);
    vcFacKestrelFile(vcShowBindFacV, nullptr);
    vscmGcVar env(vcFacEnv(vcShowBindFacV));
    for (const vscmCallbackRec& row : showBindCallbacks) vscmRegisterCallback(env.v, &row);
    vscmRegisterType(vcShowBindVT, nullptr);
}
