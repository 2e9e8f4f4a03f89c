// vcMenu.cc -- menus: the record and its entries, building a menu from a
// script list, editing its entries, whether an entry can be chosen, and
// the script package "vcMenu".  Displays of menus are vcMenuPop.cc.

#include "vcMenu.h"

#include "vcArray.h"
#include "vcCmd.h"
#include "vcMenuPop.h"
#include "vcScript.h"
#include "vcoreMsg.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmPkg.h"
#include "vscmSym.h"
#include "vscmType.h"
#include "vscmPrim.h"

#include "qxEx.h"
#include "qxMem.h"
#include "qxStrBuf.h"

#include <vector>

static const char* menuFormat(vcMenu* menu) {
    return menu != nullptr && menu->name != nullptr ? menu->name : "";
}

static const qxTypePtrOps menuOps = {qxTypeAdapt<menuFormat>, qxTypeAdapt<vcMenuCopy>,
                                     qxTypeAdapt<vcMenuDestroy>};
constinit qxTypespec vcMenuTS = {"vcMenuVT", &qxPointerTB, &menuOps, 1};

/*
 * ----------------------------------------------------------------------
 * The record and its entries
 * ----------------------------------------------------------------------
 */

static void entryClear(vcMenuEntry* e) {
    e->flags = uint8_t(vcMenuEntryEmpty << 6);
    e->label = 0;
    e->action = nullptr;
}

static vscmSexp* labelRoot(vcMenuEntry* e) {
    return reinterpret_cast<vscmSexp*>(&e->label);
}

/*
 * vcMenuAlloc --
 *     A menu of rows x columns empty entries, reference count 1, no
 *     default entry and no display.
 */
vcMenu* vcMenuAlloc(const char* name,   // copied
                    int rows, int columns)
{
    auto* m = static_cast<vcMenu*>(qxMemFlAlloc(sizeof(vcMenu), "Menu"));
    *m = vcMenu{};
    m->entries = vcArrayCreate(rows, columns, int(sizeof(vcMenuEntry)));
    m->name = qxStrCpy(name != nullptr ? name : "");
    m->refcount = 1;
    m->defaultRow = m->defaultColumn = -1;
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < columns; c++) {
            entryClear(static_cast<vcMenuEntry*>(vcArrayGet(m->entries, r, c)));
        }
    }
    return m;
}

vcMenu* vcMenuCopy(vcMenu* menu) {
    if (menu != nullptr) menu->refcount++;
    return menu;
}

static void entryFreeProc(void* entry) {
    vcMenuEntryFree(static_cast<vcMenuEntry*>(entry));
}

/*
 * vcMenuDestroy --
 *     Drops one reference; the last destroys the windows of the pinned
 *     and the cached display and frees the entries and the record.
 */
void vcMenuDestroy(vcMenu* menu) {
    if (menu == nullptr || --menu->refcount > 0) return;
    // A display's freeing reaches back into the menu's slots: keep the
    // menu alive while its windows go.
    menu->refcount = 1;
    if (vcMenuPop* p = menu->pinned) vcMenuPop_Destroy(p);
    if (vcMenuPop* c = menu->cached) vcMenuPop_Destroy(c);
    if (--menu->refcount > 0) return;
    vscmTypespecDestroy(menu, vcMenuVT);
    qxStrFree(menu->name);
    vcArrayDestroy(menu->entries, entryFreeProc);
    qxMemFlFree(menu, sizeof(vcMenu));
}

/*
 * vcMenuEntryFree --
 *     Frees what the entry holds: its label (unregistering a script
 *     value) and its action by kind.  The entry is left empty.
 */
void vcMenuEntryFree(vcMenuEntry* e) {
    if (e->flags & vcMenuLabelIsSexp) {
        vscm_GcRelease(labelRoot(e));
    } else if (e->label != 0) {
        qxStrFree(reinterpret_cast<const char*>(e->label));
    }
    void* action = e->action;
    int kind = vcMenuEntryKind(e);
    entryClear(e);
    if (action == nullptr) return;
    switch (kind) {
    case vcMenuEntryCommand: vcCmdFree(static_cast<vcCmd*>(action)); break;
    case vcMenuEntryString: qxStrFree(static_cast<const char*>(action)); break;
    case vcMenuEntrySubmenu: vcMenuDestroy(static_cast<vcMenu*>(action)); break;
    default: break;
    }
}

void vcMenuDimensions(vcMenu* menu, int* rows, int* columns) {
    vcArrayDimensions(menu->entries, rows, columns);
}

vcMenuEntry* vcMenuGetEntry(vcMenu* menu, int row, int column) {
    int rows, columns;
    vcArrayDimensions(menu->entries, &rows, &columns);
    if (row < 0 || column < 0 || row >= rows || column >= columns) return nullptr;
    return static_cast<vcMenuEntry*>(vcArrayGet(menu->entries, row, column));
}

const char* vcMenuEntryLabelText(const vcMenuEntry* e) {
    if (e->flags & vcMenuLabelIsSexp) return nullptr;
    return reinterpret_cast<const char*>(e->label);
}

/*
 * ----------------------------------------------------------------------
 * Setting entries
 * ----------------------------------------------------------------------
 */

static const char* stringOf(vscmSexp x) {
    qxWord datum = 0;
    if (x != nullptr && vscmIsTypespec(x) && vscmGetTypebase(x, &datum) == &qxStringTB) {
        return reinterpret_cast<const char*>(datum);
    }
    return nullptr;
}

/*
 * vcMenuEntrySet --
 *     Sets an entry from a label and an action.  A string label is
 *     copied; any other label is kept as a script value, a root at the
 *     entry.  A string action makes a command line, a command or a menu
 *     a reference; a null action leaves the kind as it was.
 * Side effects:
 *     1301 (the menu's name) for an action of another type, before
 *     anything of the entry has changed.
 */
void vcMenuEntrySet(vcMenu* menu,         // the menu, for the message
                    vscmSexp label,       // string, procedure or any value
                    vscmSexp action,      // string, command, menu or null
                    vcMenuEntry* e)       // the entry
{
    int kind = -1;
    void* held = nullptr;
    qxWord datum = 0;
    if (action != nullptr) {
        if (const char* text = stringOf(action)) {
            kind = vcMenuEntryString;
            held = qxStrCpy(text);
        } else if (vscmIsTsType(action, vcCmdVT) && vscmGetTypespec(action, &datum) && datum) {
            kind = vcMenuEntryCommand;
            held = vcCmdCopy(reinterpret_cast<vcCmd*>(datum));
        } else if (vscmIsTsType(action, vcMenuVT) && vscmGetTypespec(action, &datum) && datum) {
            kind = vcMenuEntrySubmenu;
            held = vcMenuCopy(reinterpret_cast<vcMenu*>(datum));
        } else {
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MENU_BAD_ACTION,
                           menu->name);
        }
    }
    // The new label.
    if (e->flags & vcMenuLabelIsSexp) {
        vscm_GcRelease(labelRoot(e));
    } else if (e->label != 0) {
        qxStrFree(reinterpret_cast<const char*>(e->label));
    }
    if (const char* text = stringOf(label)) {
        e->label = reinterpret_cast<qxWord>(qxStrCpy(text));
        e->flags = uint8_t(e->flags & ~vcMenuLabelIsSexp);
    } else {
        e->label = reinterpret_cast<qxWord>(label);
        e->flags = uint8_t(e->flags | vcMenuLabelIsSexp);
        vscmGcSave(labelRoot(e));
    }
    if (kind < 0) return;
    // The new action, the old one released.
    uint8_t labelBit = uint8_t(e->flags & vcMenuLabelIsSexp);
    qxWord keptLabel = e->label;
    e->flags = uint8_t(e->flags & ~vcMenuLabelIsSexp);
    e->label = 0;
    vcMenuEntryFree(e);          // the action alone: the label was taken out
    e->label = keptLabel;
    e->flags = uint8_t((kind << 6) | labelBit);
    e->action = held;
}

/*
 * vcMenu_SetEntry --
 *     Sets the entry at (row, column) from a (label action) list.
 */
void vcMenu_SetEntry(vcMenu* menu, vscmSexp pair, int row, int column) {
    vscmGcGuard guard(&pair);
    vscmSexp label = vscmCar(pair);
    vscmSexp action = vscmCar(vscmCdr(pair));
    vcMenuEntrySet(menu, label, action,
                   static_cast<vcMenuEntry*>(vcArrayGet(menu->entries, row, column)));
}

/*
 * vcMenu_CreateFromList --
 *     A menu from a list whose elements are (label action) pairs, each a
 *     row of its own, or rows of such pairs; null elements and items are
 *     skipped.  The grid has as many columns as the longest row (at least
 *     one); shorter rows leave empty entries at their ends.
 * Results:
 *     The menu, reference count 1.
 * Side effects:
 *     A failure (1301, an element that is no list) destroys the partial
 *     menu and passes on.
 */
vcMenu* vcMenu_CreateFromList(const char* name, vscmSexp list) {
    vscmGcGuard guard(&list);
    // Lists are walked by their counts, so that a circular one ends.
    int count = vscmIlength(list);
    int rows = 0, columns = 1;
    vscmSexp l = list;
    for (int i = 0; i < count; i++, l = vscmCdr(l)) {
        vscmSexp element = vscmCar(l);
        if (element == nullptr) continue;
        rows++;
        if (vscmIsPair(vscmCar(element))) {
            int n = 0, items = vscmIlength(element);
            vscmSexp item = element;
            for (int j = 0; j < items; j++, item = vscmCdr(item)) n += vscmCar(item) != nullptr;
            if (n > columns) columns = n;
        }
    }
    vcMenu* menu = vcMenuAlloc(name, rows, columns);
    try {
        int row = 0;
        l = list;
        for (int i = 0; i < count; i++, l = vscmCdr(l)) {
            vscmSexp element = vscmCar(l);
            if (element == nullptr) continue;
            if (vscmIsPair(vscmCar(element))) {
                int column = 0, items = vscmIlength(element);
                vscmSexp item = element;
                for (int j = 0; j < items; j++, item = vscmCdr(item)) {
                    if (vscmCar(item) != nullptr) vcMenu_SetEntry(menu, vscmCar(item), row, column++);
                }
                if (column > 0) row++;
            } else {
                vcMenu_SetEntry(menu, element, row++, 0);
            }
        }
    } catch (...) {
        vcMenuDestroy(menu);
        throw;
    }
    return menu;
}

/*
 * ----------------------------------------------------------------------
 * Whether an entry can be chosen
 * ----------------------------------------------------------------------
 */

static int entryEnabled(vcMenuEntry* e, std::vector<vcMenu*>& path) {
    switch (vcMenuEntryKind(e)) {
    case vcMenuEntryCommand: return vcCmdEnabled(static_cast<vcCmd*>(e->action)) != 0;
    case vcMenuEntryString: return 1;
    case vcMenuEntrySubmenu: {
        auto* sub = static_cast<vcMenu*>(e->action);
        for (vcMenu* m : path) {
            if (m == sub) return 0;
        }
        path.push_back(sub);
        int rows, columns, found = 0;
        vcMenuDimensions(sub, &rows, &columns);
        for (int r = 0; r < rows && !found; r++) {
            for (int c = 0; c < columns && !found; c++) {
                found = entryEnabled(vcMenuGetEntry(sub, r, c), path);
            }
        }
        path.pop_back();
        return found;
    }
    default: return 0;
    }
}

int vcMenuEntryEnabled(vcMenuEntry* e) {
    std::vector<vcMenu*> path;
    return e != nullptr && entryEnabled(e, path);
}

/*
 * ----------------------------------------------------------------------
 * The script package
 * ----------------------------------------------------------------------
 */

static vcMenu* scriptCreate(const char* name, vscmSexp list) {
    return vcMenu_CreateFromList(name, list);
}

// Every label root of the grid, unregistered (on 0) or registered again.
static void labelRoots(vcMenu* menu, int save) {
    int rows, columns;
    vcMenuDimensions(menu, &rows, &columns);
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < columns; c++) {
            vcMenuEntry* e = vcMenuGetEntry(menu, r, c);
            if (!(e->flags & vcMenuLabelIsSexp)) continue;
            if (save) {
                vscmGcSave(labelRoot(e));
            } else {
                vscmGcUnsave(labelRoot(e));
            }
        }
    }
}

/*
 * scriptAppendEntry ("AppendEntry") --
 *     A new entry: a new row of a one-column menu, else a new column in
 *     the last row.  Cells the growth adds elsewhere are empty entries.
 */
static void scriptAppendEntry(vcMenu* menu, vscmSexp label, vscmSexp action) {
    vscmGcGuard g1(&label);
    vscmGcGuard g2(&action);
    int rows, columns;
    vcMenuDimensions(menu, &rows, &columns);
    int row = columns == 1 ? rows : rows - 1;
    int column = columns == 1 ? 0 : columns;
    if (row < 0) row = 0;
    labelRoots(menu, 0);
    try {
        vcArrayGet(menu->entries, row, column);
    } catch (...) {
        labelRoots(menu, 1);
        throw;
    }
    int newRows, newColumns;
    vcMenuDimensions(menu, &newRows, &newColumns);
    for (int r = 0; r < newRows; r++) {
        for (int c = 0; c < newColumns; c++) {
            if (r >= rows || c >= columns) entryClear(vcMenuGetEntry(menu, r, c));
        }
    }
    labelRoots(menu, 1);
    vcMenuEntrySet(menu, label, action, vcMenuGetEntry(menu, row, column));
}

/*
 * scriptReplaceEntry ("ReplaceEntry") --
 *     Entry n, counted row by row from 0, freed and set anew.
 * Side effects:
 *     "Invalid entry number: %d" for a number outside the grid.
 */
static void scriptReplaceEntry(vcMenu* menu, unsigned long n, vscmSexp label, vscmSexp action) {
    vscmGcGuard g1(&label);
    vscmGcGuard g2(&action);
    int rows, columns;
    vcMenuDimensions(menu, &rows, &columns);
    unsigned long column = n % unsigned(columns), row = n / unsigned(columns);
    if (column >= unsigned(columns) || row >= unsigned(rows)) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MENU_ENTRY_NUMBER, int(n));
    }
    vcMenuEntry* e = vcMenuGetEntry(menu, int(row), int(column));
    vcMenuEntryFree(e);
    vcMenuEntrySet(menu, label, action, e);
}

static const vscmCallbackRec menuCallbacks[] = {
    {vcScriptFn<scriptCreate>, "Create", vcMenuVT, 2, {qxStringVT, vscmVT}},
    {vcScriptFn<scriptAppendEntry>, "AppendEntry", qxVoidVT, 3, {vcMenuVT, vscmVT, vscmVT}},
    {vcScriptFn<scriptReplaceEntry>, "ReplaceEntry", qxVoidVT, 4,
     {vcMenuVT, qxUnsignedIntVT, vscmVT, vscmVT}},
};

/*
 * vcMenuInit --
 *     Registers the package "vcMenu": its functions, the type vcMenuVT
 *     and the variable "create" (the same procedure as "Create"); then
 *     the displays' facility.
 */
void vcMenuInit() {
    vscmSexp package = vscmRegisterPackage("vcMenu");
    vscmSexp create = nullptr;
    for (const vscmCallbackRec& row : menuCallbacks) {
        vscmSexp cell = vscmRegisterCallback(package, &row);
        if (create == nullptr) create = cell;
    }
    vscmRegisterType(vcMenuVT, package);
    vscmDefvar(vscmStringToSymbol("create"), create, package);
    vcMenuPopInit();
}
