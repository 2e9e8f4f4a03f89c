// vcListEdit.cc -- list editors: rows of field editors in a range pick
// list, filled from the command's defaults or a script value, and the
// insert, copy, cut, paste and delete of rows through a cut buffer.

#include "vcListEdit.h"

#include "vcBorder.h"
#include "vcButnRow.h"
#include "vcCmd.h"
#include "vcCmdline.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcFstyle.h"
#include "vcLabel.h"
#include "vcPicklist.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcScroll.h"
#include "vcTable.h"
#include "vcWidget.h"
#include "vcZb.h"
#include "vcoreMsg.h"

#include "vgDContext.h"
#include "vgRect.h"
#include "vgSize.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmPrim.h"
#include "vscmSym.h"
#include "vscmVector.h"

#include "qxEx.h"
#include "qxErr.h"
#include "qxMem.h"
#include "qxMsg.h"
#include "qxPref.h"
#include "qxSprintf.h"

#include <string>
#include <vector>

static const qxTypePtrOps listEditOps = VC_WIDGET_PRINT(vcListEdit, region);
constinit qxTypespec vcListEditTS = {"vcListEditVT", &qxPointerNoAllocTB, &listEditOps, 1};

vcFacility* vcListEditFacV;

// The font of the header's labels ("mediumb").
enum { headerFont = 6 };

#define fail(where, ...) \
    qxExThrowBuild(qxExFailed, qxErrLocationRoutine(where), VCORE_MSG_FILE, __VA_ARGS__)

static void completePending(vcListEdit* le);

/*
 * ----------------------------------------------------------------------
 * Helpers
 * ----------------------------------------------------------------------
 */

// One preference pair (name . value) in front of list.
static void addPref(vscmGcVar& list, const char* name, qxTypespec* ts, qxWord value) {
    vscmGcVar cell(vscmTypespecConsCopy(ts, &value));
    list.v = vscmCons(vscmCons(vscmStringToSymbol(name), cell.v), list.v);
}

static int prefInt(vcRegion* region, const char* name) {
    return int(int32_t(vcRegionPrefGet(region, name, nullptr)));
}

static vcListEdit* listEditOf(vcRegion* region) {
    return vcWidgetData<vcListEdit>(region, vcListEditVT);
}

// Rows in the list (made so far).
static int rowsOf(vcListEdit* le) {
    int rows = 0;
    vcPicklistDimensions(le->list, &rows, nullptr);
    return rows;
}

// The table of row r, or null for a row whose cell is still empty.
static vcRegion* rowTable(vcListEdit* le, int r) {
    vcPicklist* list = vcPicklist_Of(le->list);
    if (vcPicklist_Cell(list, r, 0)->ts == nullptr) return nullptr;
    return vcPicklist_CellShown(list, r, 0);
}

// The field region f of row r, or null.
static vcRegion* fieldOf(vcListEdit* le, int r, int f) {
    vcRegion* table = rowTable(le, r);
    return table != nullptr ? vcTableGet(table, 0, f + 1) : nullptr;
}

static int isPicked(vcListEdit* le, int r) {
    return vcPicklistIsSet(le->list, r);
}

static int firstPicked(vcListEdit* le) {
    int rows = rowsOf(le);
    for (int r = 0; r < rows; r++) {
        if (isPicked(le, r)) return r;
    }
    return -1;
}

static int countPicked(vcListEdit* le) {
    int rows = rowsOf(le), n = 0;
    for (int r = 0; r < rows; r++) n += isPicked(le, r);
    return n;
}

// Enables or disables a button when its state differs.
static void enableButton(vcRegion* button, int on) {
    if (button == nullptr || vcRegionDestroyed(button)) return;
    if ((vcRegionIsEnabled(button) != 0) != (on != 0)) vcRegionEnable(button, on, 1);
}

// Cut, Copy and Delete follow the selection counter.
static void followSelection(vcListEdit* le) {
    int any = le->selected > 0;
    enableButton(le->cutButton, any && !le->noCut);
    enableButton(le->copyButton, any && !le->noCopy);
    enableButton(le->deleteButton, any && !le->noDelete);
}

// The counter set again from the picked rows, the buttons following.
static void resyncSelection(vcListEdit* le) {
    le->selected = countPicked(le);
    followSelection(le);
}

// Rows came or went in a shown list: its scroll region lays it out again
// over the same area (a viewport whose child asks for a new size only
// measures it again at its next layout).
static void relayout(vcListEdit* le) {
    vcRegion* scroll = vcRegionParent(le->list);
    if (scroll == nullptr || vcRegionDestroyed(scroll) || vcRegionFac(scroll) != vcScrollFacV ||
        !vcRegionHasBeenReframed(scroll)) {
        return;
    }
    vgRect area;
    vcRegionOuterArea(scroll, &area);
    vcRegionReframe(scroll, &area);
}

// The header and every row's table share column widths.
static void realign(vcListEdit* le) {
    std::vector<vcRegion*> tables{le->header};
    int rows = rowsOf(le);
    for (int r = 0; r < rows; r++) {
        if (vcRegion* t = rowTable(le, r)) tables.push_back(t);
    }
    vcTableAlignColumns(tables.data(), int(tables.size()));
    relayout(le);
}

/*
 * ----------------------------------------------------------------------
 * The cut buffer
 * ----------------------------------------------------------------------
 */

// Releases the first n values of a block of the command's fields and
// frees the block.
static void bufferFree(vcListEdit* le, qxWord* block, int64_t n) {
    if (block == nullptr) return;
    for (int64_t i = 0; i < n; i++) {
        qxTypespec* ts = vcCmdTypespec(le->command, int(i % le->fieldsPerRow));
        if (ts == vscmVT) {
            vscmGcUnsave(reinterpret_cast<vscmSexp*>(&block[i]));
        } else {
            vcCmd_FreeValue(ts, block[i]);
        }
    }
    qxMemFree(block);
}

/*
 * ----------------------------------------------------------------------
 * Fields and rows
 * ----------------------------------------------------------------------
 */

/*
 * addField --
 *     Adds one field to the row being filled (a new row table when it is
 *     the first); the last field of a row puts the row into the list at
 *     its fill position, with the row's number as its value.
 * Side effects:
 *     The field editor's failure passes on; the row stays under
 *     construction, the field not counted.
 */
static void addField(vcListEdit* le,          // the list editor
                     qxTypespec* ts,          // the value's typespec
                     qxWord* value,           // the value
                     vcFacility* fac,         // the editor facility, or null: the parameter's
                     vscmSexp options)        // preferences, or nil: the parameter's flags
{
    vscmGcGuard guard(&options);
    if (le->pendingFields > 0) le->pendingFields--;
    int f = le->fieldIndex;
    if (f == 0 && le->row == nullptr) {
        qxWord fill = 4;
        vcRegion* swatch = vcRegionCreate1("", vcFstyleFacV, vgFillVT, &fill, nullptr);
        le->row = vcRegionCopy(vcTableMake("", 1, le->fieldsPerRow + 1, swatch, nullptr));
    }
    if (fac == nullptr) fac = vcCmdParamFac(le->command, f);
    if (fac == nullptr) fac = vcCmdTsToFac(vcCmdTypespec(le->command, f));
    vscmGcVar prefs(options != nullptr ? options : vcCmdParamFlags(le->command, f));
    if (le->macroOn) addPref(prefs, "macro_on", qxTrueFalseVT, 1);
    const char* name = qxSprintfStatic("%s_%d_%d", vcRegionName(le->region), le->rowIndex, f);
    std::string fieldName = name;
    vcRegion* field = vcRegionCreate1(fieldName.c_str(), fac, ts, value, prefs.v);
    vcTableAdd(le->row, field);
    if (++le->fieldIndex < le->fieldsPerRow) return;
    vcRegion* row = le->row;
    le->row = nullptr;
    le->fieldIndex = 0;
    qxWord number = qxWord(le->rowIndex++);
    qxExTry(qxExAll, [&] { vcPicklistAdd(le->list, nullptr, row, qxIntVT, &number); }, [&] {
        long tag = qxExTagV;
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        if (!vcRegionDestroyed(row) && vcRegionParent(row) == nullptr) vcRegionDestroy(row);
        vcRegionFree(row);
        qxExThrow(tag, error);
    });
    vcRegionFree(row);
}

// Adds field f of the row being filled from its parameter's default.
static void addDefault(vcListEdit* le) {
    int f = le->fieldIndex;
    qxTypespec* ts = vcCmdTypespec(le->command, f);
    qxWord none = 0;
    qxWord value = vcCmdGetDefault(le->command, f, vscmVT, &none);
    if (ts == vscmVT) {
        vscmSexp cell = reinterpret_cast<vscmSexp>(value);
        vscmGcGuard guard(&cell);
        qxWord word = reinterpret_cast<qxWord>(cell);
        addField(le, ts, &word, nullptr, nullptr);
        return;
    }
    qxExTry(qxExAll, [&] { addField(le, ts, &value, nullptr, nullptr); }, [&] {
        long tag = qxExTagV;
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        vcCmd_FreeValue(ts, value);
        qxExThrow(tag, error);
    });
    vcCmd_FreeValue(ts, value);
}

/*
 * completePending --
 *     Finishes the row being filled and makes the "rows" rows still to
 *     be made, each field from its parameter's default.
 */
static void completePending(vcListEdit* le) {
    while (le->fieldIndex != 0 || le->pendingFields > 0) addDefault(le);
}

// Opens count rows at the first picked row (else at the end) and points
// the filling there.
static int openRows(vcListEdit* le, int count) {
    int at = firstPicked(le);
    if (at < 0) at = rowsOf(le);
    vcPicklistInsertRows(le->list, at, count);
    le->rowIndex = at;
    le->fieldIndex = 0;
    return at;
}

/*
 * ----------------------------------------------------------------------
 * The operations
 * ----------------------------------------------------------------------
 */

[[noreturn]] static void badField() {
    qxExThrow2(qxExFailed, VCORE_MSG_FILE, qxErrSevError, "vcListEditRegion: Invalid row/field_number");
}

// Throws the row/field refusal unless (row, field) is a field of the list.
static void checkField(vcListEdit* le, int64_t row, int64_t field) {
    if (row < 0 || field < 0 || row >= rowsOf(le) || field >= le->fieldsPerRow) badField();
}

int vcListEditNRows(vcRegion* region) {
    return rowsOf(listEditOf(region));
}

/*
 * vcListEditRegion --
 *     The region of field `field` of row `row`, the pending rows made
 *     first.
 * Results:
 *     The region (borrowed).
 */
vcRegion* vcListEditRegion(vcRegion* region, int row, int field) {
    vcListEdit* le = listEditOf(region);
    completePending(le);
    checkField(le, row, field);
    vcRegion* r = fieldOf(le, row, field);
    // A row left empty by a field editor that failed has no fields.
    if (r == nullptr) badField();
    return r;
}

/*
 * vcListEditGet --
 *     The value of a field as its parameter's typespec.
 * Results:
 *     The value word (a new value for allocated types).
 */
qxWord vcListEditGet(vcRegion* region, int row, int field) {
    vcRegion* r = vcListEditRegion(region, row, field);
    return vcRegionGet(r, vcCmdTypespec(listEditOf(region)->command, field));
}

void vcListEditAdd(vcRegion* region, qxTypespec* ts, qxWord* value, vcFacility* fac,
                   vscmSexp options) {
    addField(listEditOf(region), ts, value, fac, options);
}

/*
 * insertRow --
 *     The Insert button: a row of defaults before the first picked row,
 *     or at the end, with the keyboard focus in its first field.  Under
 *     "no_insert" the button is disabled instead.
 */
static void insertRow(vcListEdit* le) {
    if (le->noInsert) {
        if (le->insertButton != nullptr && !vcRegionDestroyed(le->insertButton)) {
            vcRegionEnable(le->insertButton, 0, 1);
        }
        return;
    }
    completePending(le);
    int at = openRows(le, 1);
    for (int f = 0; f < le->fieldsPerRow; f++) addDefault(le);
    realign(le);
    resyncSelection(le);
    if (vcRegion* first = fieldOf(le, at, 0)) vcRegionSetFocus(le->region, first);
}

void vcListEditInsert(vcRegion* region) {
    insertRow(listEditOf(region));
}

/*
 * copyRows --
 *     Copies the fields of the picked rows into a new cut buffer, which
 *     replaces the old one.  The rows are counted now, so the buffer
 *     holds exactly their values.
 * Side effects:
 *     The first copy enables Paste (unless "no_paste").  A field that
 *     cannot be read leaves the old buffer in place; the failure passes on.
 */
static void copyRows(vcListEdit* le) {
    completePending(le);
    int rows = rowsOf(le), n = le->fieldsPerRow;
    std::vector<int> picked;
    for (int r = 0; r < rows; r++) {
        if (isPicked(le, r) && rowTable(le, r) != nullptr) picked.push_back(r);
    }
    size_t count = picked.size() * size_t(n);
    auto* block = static_cast<qxWord*>(
        qxMemMalloc(sizeof(qxWord) * (count > 0 ? count : 1), "vcListEditCutBuf"));
    int64_t stored = 0;
    qxExTry(qxExAll, [&] {
        for (int r : picked) {
            for (int f = 0; f < n; f++) {
                qxTypespec* ts = vcCmdTypespec(le->command, f);
                qxWord value = vcRegionGet(fieldOf(le, r, f), ts);
                block[stored] = value;
                if (ts == vscmVT) vscmGcSave(reinterpret_cast<vscmSexp*>(&block[stored]));
                stored++;
            }
        }
    }, [&] {
        long tag = qxExTagV;
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        bufferFree(le, block, stored);
        qxExThrow(tag, error);
    });
    if (le->cutBuffer != nullptr) {
        bufferFree(le, le->cutBuffer, int64_t(le->cutRows) * n);
    } else if (!le->noPaste) {
        enableButton(le->pasteButton, 1);
    }
    le->cutBuffer = block;
    le->cutRows = int(picked.size());
    resyncSelection(le);
}

/*
 * deleteRows --
 *     Deletes the picked rows, each run of neighbours in one step.
 */
static void deleteRows(vcListEdit* le) {
    completePending(le);
    int r = 0;
    while (r < rowsOf(le)) {
        if (!isPicked(le, r)) {
            r++;
            continue;
        }
        int end = r;
        while (end < rowsOf(le) && isPicked(le, end)) end++;
        vcPicklistDeleteRows(le->list, r, end - r);
    }
    realign(le);
    resyncSelection(le);
}

/*
 * pasteRows --
 *     Inserts the cut buffer's rows before the first picked row, or at
 *     the end; the buffer stays for further pastes.
 */
static void pasteRows(vcListEdit* le) {
    if (le->cutBuffer == nullptr) return;
    completePending(le);
    if (le->cutRows > 0) {
        openRows(le, le->cutRows);
        int64_t n = int64_t(le->cutRows) * le->fieldsPerRow;
        for (int64_t i = 0; i < n; i++) {
            int f = int(i % le->fieldsPerRow);
            addField(le, vcCmdTypespec(le->command, f), &le->cutBuffer[i], nullptr, nullptr);
        }
        realign(le);
    }
    resyncSelection(le);
}

void vcListEditCopy(vcRegion* region) {
    copyRows(listEditOf(region));
}

void vcListEditCut(vcRegion* region) {
    vcListEdit* le = listEditOf(region);
    copyRows(le);
    deleteRows(le);
}

void vcListEditPaste(vcRegion* region) {
    pasteRows(listEditOf(region));
}

void vcListEditDelete(vcRegion* region) {
    deleteRows(listEditOf(region));
}

// Checks a row number of the selection calls.
static void checkRow(vcListEdit* le, int64_t row) {
    completePending(le);
    checkField(le, row, 0);
}

void vcListEditSelect(vcRegion* region, int row) {
    vcListEdit* le = listEditOf(region);
    checkRow(le, row);
    if (!isPicked(le, row)) vcPicklistSetPick(le->list, row);
}

void vcListEditUnselect(vcRegion* region, int row) {
    vcListEdit* le = listEditOf(region);
    checkRow(le, row);
    if (isPicked(le, row)) vcPicklistSetPick(le->list, row);
}

int vcListEditIsSelected(vcRegion* region, int row) {
    vcListEdit* le = listEditOf(region);
    checkRow(le, row);
    return isPicked(le, row);
}

/*
 * ----------------------------------------------------------------------
 * Creation and the region operations
 * ----------------------------------------------------------------------
 */

// The pick notifier: the counter is the number of picked rows.
static void selectionChanged(qxWord data, qxWord, qxWord, qxWord) {
    resyncSelection(reinterpret_cast<vcListEdit*>(data));
}

// The buttons' actions.
static void fireInsert(qxWord data, vcEvent*) { insertRow(reinterpret_cast<vcListEdit*>(data)); }
static void fireCopy(qxWord data, vcEvent*) { copyRows(reinterpret_cast<vcListEdit*>(data)); }
static void fireCut(qxWord data, vcEvent*) {
    auto* le = reinterpret_cast<vcListEdit*>(data);
    copyRows(le);
    deleteRows(le);
}
static void firePaste(qxWord data, vcEvent*) { pasteRows(reinterpret_cast<vcListEdit*>(data)); }
static void fireDelete(qxWord data, vcEvent*) { deleteRows(reinterpret_cast<vcListEdit*>(data)); }

// A region of ours: destroyed when nothing holds it, then our reference dropped.
static void dropRegion(vcRegion* r) {
    if (r == nullptr) return;
    if (!vcRegionDestroyed(r) && vcRegionParent(r) == nullptr) vcRegionDestroy(r);
    vcRegionFree(r);
}

static void listEditFree(vcListEdit* le) {
    if (le->cutBuffer != nullptr && le->command != nullptr) {
        bufferFree(le, le->cutBuffer, int64_t(le->cutRows) * le->fieldsPerRow);
    }
    dropRegion(le->row);
    dropRegion(le->list);
    dropRegion(le->frame);
    if (le->command != nullptr) vcCmdFree(le->command);
    vscmTypespecDestroy(le, vcListEditVT);
    qxMemFlFree(le, sizeof(vcListEdit));
}

// One field of an initial value.
static int addMember(vscmSexp member, qxWord data) {
    auto* le = reinterpret_cast<vcListEdit*>(data);
    int f = le->fieldIndex;
    qxWord word = reinterpret_cast<qxWord>(member);
    addField(le, vscmVT, &word, vcCmdParamFac(le->command, f), vcCmdParamFlags(le->command, f));
    return 1;
}

static int isWalked(vscmSexp x) {
    return vscmIsPair(x) || (vscmIsVector(x) && vscmVectorLength(x) > 0);
}

// One element of an initial value: a list or vector gives one field per
// member, anything else one field.
static int addElement(vscmSexp element, qxWord data) {
    if (isWalked(element)) return vscmListVectIter(element, addMember, data);
    return addMember(element, data);
}

// The fields of an initial value: its elements in order; an atom is one.
static void addInitial(vcListEdit* le, vscmSexp value) {
    qxWord data = reinterpret_cast<qxWord>(le);
    if (isWalked(value)) {
        vscmListVectIter(value, addElement, data);
    } else {
        addMember(value, data);
    }
}

// Builds the header, the list, the frame and the buttons.
static void build(vcListEdit* le, int rows) {
    vcRegion* region = le->region;
    int n = le->fieldsPerRow;
    le->header = vcTableCreate("", 1, n + 1);
    vcRegion* select = vcLabelCreate("", "Select");
    vcRegionFont(select, headerFont);
    vcTableAdd(le->header, select);
    for (int f = 0; f < n; f++) {
        const char* prompt = vcCmdPrompt(le->command, f);
        vcRegion* label = vcLabelCreate("", prompt != nullptr ? prompt : "");
        vcRegionFont(label, headerFont);
        vcTableAdd(le->header, label);
    }

    vscmGcVar listPrefs(nullptr);
    addPref(listPrefs, "will_scroll", qxTrueFalseVT, 1);
    addPref(listPrefs, "range", qxTrueFalseVT, 1);
    addPref(listPrefs, "exclusive", qxTrueFalseVT, 0);
    addPref(listPrefs, "rows", qxIntVT, qxWord(rows > 0 ? rows : 1));
    addPref(listPrefs, "columns", qxIntVT, 1);
    addPref(listPrefs, "macro_on", qxTrueFalseVT, qxWord(le->macroOn != 0));
    std::string listName = std::string(vcRegionName(region)) + "_picklist";
    le->list = vcRegionCopy(vcRegionCreate1(listName.c_str(), vcPicklistFacV, vscmVT, nullptr,
                                            listPrefs.v));
    le->selected = 0;
    vcPicklistNotify(le->list, selectionChanged, reinterpret_cast<qxWord>(le));

    vscmGcVar borderPrefs(nullptr);
    addPref(borderPrefs, "rounded", qxTrueFalseVT, 0);
    qxWord child = reinterpret_cast<qxWord>(le->header);
    vcRegion* border = vcRegionCreate1("", vcBorderFacV, vcRegionVT, &child, borderPrefs.v);
    le->frame = vcRegionCopy(vcTableMake("", 3, 1, border, nullptr));
    vcTableRow(le->frame, 1, vcTableVisible, 1, 3, 5, vgAlignMiddleCenter);

    vscmGcVar rowPrefs(nullptr);
    addPref(rowPrefs, "macro_on", qxTrueFalseVT, qxWord(le->macroOn != 0));
    qxWord self = reinterpret_cast<qxWord>(le);
    vcRegion* buttons = vcButnRowCreate("buttons", rowPrefs.v, "Insert", "Insert", fireInsert, self,
                                        "Copy", "Copy", fireCopy, self, "Cut", "Cut", fireCut, self,
                                        "Paste", "Paste", firePaste, self, "Delete", "Delete",
                                        fireDelete, self, static_cast<const char*>(nullptr));
    vcRegion** slots[] = {&le->insertButton, &le->copyButton, &le->cutButton, &le->pasteButton,
                          &le->deleteButton};
    static const int helps[] = {VCORE_HELP_2085, VCORE_HELP_2086, VCORE_HELP_2087,
                                VCORE_HELP_2088, VCORE_HELP_2089};
    for (int i = 0; i < 5; i++) {
        *slots[i] = vcButnRowGet(buttons, i);
        const char* text = qxMsgStatic(qxMsgFileNamed(VCORE_MSG_FILE), helps[i]);
        vscmGcVar help(nullptr);
        addPref(help, "help", qxStringVT, reinterpret_cast<qxWord>(text != nullptr ? text : ""));
        vcRegionPrefSet(*slots[i], help.v);
    }
    vcRegionEnable(le->pasteButton, 0, 0);
    vcRegionEnable(le->cutButton, 0, 0);
    vcRegionEnable(le->deleteButton, 0, 0);
    vcRegionEnable(le->copyButton, 0, 0);
    if (le->noInsert) vcRegionEnable(le->insertButton, 0, 0);
    vcTableSet(le->frame, 2, 0, buttons);
}

/*
 * listEditCreate ("_Create") --
 *     A list editor of the region's "cmd", with no rows yet: the "rows"
 *     default rows wait for the first sizing or reading.  The value, when
 *     not nil, gives the first fields: an atom one field, a list or
 *     vector one field per member.
 * Results:
 *     The record.
 * Side effects:
 *     1610 when "cmd" holds no command, 1611 for a command without
 *     parameters, 1612 for more rows than a list holds; the region's
 *     own preferences are cleared.
 */
static vcListEdit* listEditCreate(vscmSexp value,      // nil, or the first field values
                                  vcRegion* region)    // the new region
{
    vscmGcGuard guard(&value);
    qxTypespec* cmdTs = nullptr;
    auto* command = reinterpret_cast<vcCmd*>(vcRegionPrefGet(region, "cmd", &cmdTs));
    if (cmdTs != vcCmdVT || command == nullptr) {
        fail("_Create", VCORE_LISTEDIT_NO_CMD, vcRegionName(region));
    }
    int fields = vcCmdRequiredArgs(command);
    if (fields < 1) fail("_Create", VCORE_LISTEDIT_NO_FIELDS, vcCmdName(command), vcRegionName(region));
    uint32_t rows = uint32_t(vcRegionPrefGet(region, "rows", nullptr));
    if (rows > VC_PICKLIST_MAX_LINES || int64_t(rows) * fields > INT32_MAX) {
        fail("_Create", VCORE_LISTEDIT_TOO_MANY, vcRegionName(region), std::to_string(rows).c_str(),
             fields);
    }
    auto* le = static_cast<vcListEdit*>(qxMemFlAlloc(sizeof(vcListEdit), "vcListEdit"));
    *le = vcListEdit{};
    le->command = vcCmdCopy(command);
    le->region = region;
    le->fieldsPerRow = fields;
    le->macroOn = vcRegionMacroOn(region);
    le->scroll = prefInt(region, "scroll") != 0;
    le->minRows = prefInt(region, "min_rows");
    le->idealRows = prefInt(region, "ideal_rows");
    le->maxRows = prefInt(region, "max_rows");
    le->noInsert = prefInt(region, "no_insert") != 0;
    le->noCut = prefInt(region, "no_cut") != 0;
    le->noDelete = prefInt(region, "no_delete") != 0;
    le->noPaste = prefInt(region, "no_paste") != 0;
    le->noCopy = prefInt(region, "no_copy") != 0;
    le->pendingFields = int32_t(int64_t(rows) * fields);
    le->framePending = 1;
    vcRegionPrefClear(region);
    qxExTry(qxExAll, [&] {
        build(le, int(rows));
        if (value != nullptr) addInitial(le, value);
    }, [&] {
        long tag = qxExTagV;
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        listEditFree(le);
        qxExThrow(tag, error);
    });
    return le;
}

/*
 * listEditSize ("_Size") --
 *     The frame's size, the pending rows made first; the first call
 *     puts the frame into the region and the list (in its scroll region
 *     under "scroll") into the frame.
 */
static void listEditSize(vcListEdit* le, vgSize* size, vcRegion*, vcBrastile*) {
    completePending(le);
    if (le->framePending) {
        vcRegionAddChild(le->region, le->frame);
        vcRegion* shown = le->list;
        if (le->scroll) {
            std::string name = std::string(vcRegionName(le->region)) + "_scroll";
            shown = vcPicklistScroll(name.c_str(), le->list, le->minRows, le->idealRows,
                                     le->maxRows);
        }
        vcTableSet(le->frame, 1, 0, shown);
        realign(le);
        le->framePending = 0;
    }
    vcRegionSize(le->frame, size);
}

/*
 * listEditGet ("_Get") --
 *     A list with one element per row, each the list of the row's field
 *     values as script values.
 */
static vscmSexp listEditGet(vcListEdit* le, vcRegion*, qxTypespec*) {
    completePending(le);
    vscmGcVar all(nullptr);
    for (int r = rowsOf(le) - 1; r >= 0; r--) {
        vscmGcVar row(nullptr);
        for (int f = le->fieldsPerRow - 1; f >= 0; f--) {
            vcRegion* field = fieldOf(le, r, f);
            if (field == nullptr) continue;
            qxTypespec* ts = vcCmdTypespec(le->command, f);
            qxWord value = vcRegionGet(field, ts);
            vscmGcVar cell(vscmTypespecCons(ts, &value));
            row = vscmCons(cell, row);
        }
        all = vscmCons(row, all);
    }
    return all;
}

static void listEditClose(vcListEdit* le) {
    listEditFree(le);
}

static void listEditDummy(vcListEdit*, vcEvent*, const char*) {}

/*
 * ----------------------------------------------------------------------
 * The script package
 * ----------------------------------------------------------------------
 */

static int sNRows(vcRegion* region) {
    return vcListEditNRows(region);
}

/*
 * scriptIndex --
 *     A row or field number given by a script: a number that is no whole
 *     number from 0 to 2^31 - 1 gives -1, which the operations refuse
 *     with their own text; other values are converted as unsigned
 *     integers (the conversion's failure passes on).
 */
static int scriptIndex(vscmSexp x) {
    if (vscmTypeOf(x) == vscmTypeFlonum) {
        double d = vscmSexpToDouble(x);
        return d >= 0 && d <= double(INT32_MAX) && d == double(int64_t(d)) ? int(d) : -1;
    }
    vscmSexpToTypespec(qxUnsignedIntVT, x);
    return int(int32_t(qxTypeReturnDataV));
}

static vscmSexp sGet(vcRegion* region, vscmSexp row, vscmSexp field) {
    vcListEdit* le = listEditOf(region);
    int f = scriptIndex(field);
    qxWord value = vcListEditGet(region, scriptIndex(row), f);
    return vscmTypespecCons(vcCmdTypespec(le->command, f), &value);
}

static vcRegion* sRegion(vcRegion* region, vscmSexp row, vscmSexp field) {
    return vcRegionCopy(vcListEditRegion(region, scriptIndex(row), scriptIndex(field)));
}

static void sAdd(vcRegion* region, vscmSexp value, vscmSexp fac, vscmSexp options) {
    vscmGcGuard g1(&value), g2(&fac), g3(&options);
    vcFacility* facility = fac != nullptr ? reinterpret_cast<vcFacility*>(vscmOptArg(fac, vcFacilityVT))
                                          : nullptr;
    qxWord word = reinterpret_cast<qxWord>(value);
    vcListEditAdd(region, vscmVT, &word, facility, options);
}

static void sSelect(vcRegion* region, vscmSexp row) {
    vcListEditSelect(region, scriptIndex(row));
}

static void sUnselect(vcRegion* region, vscmSexp row) {
    vcListEditUnselect(region, scriptIndex(row));
}

static int sIsSelected(vcRegion* region, vscmSexp row) {
    return vcListEditIsSelected(region, scriptIndex(row));
}

static const vscmCallbackRec listEditRows[] = {
    {vcScriptFn<listEditCreate>, "_Create", vcListEditVT, 2, {vscmVT, vcRegionVT}},
    {vcScriptFn<listEditSize>, "_Size", qxVoidVT, 4,
     {vcListEditVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<listEditGet>, "_Get", vscmVT, 3, {vcListEditVT, vcRegionVT, qxTypespecVT}},
    {vcScriptFn<listEditClose>, "_Close", qxVoidVT, 1, {vcListEditVT}},
    {vcScriptFn<listEditDummy>, "_dummy", qxVoidVT, 3, {vcListEditVT, vcEventVT, qxStringVT}},
    {vcScriptFn<sNRows>, "NRows", qxUnsignedIntVT, 1, {vcRegionVT}},
    {vcScriptFn<sGet>, "Get", vscmVT, 3, {vcRegionVT, vscmVT, vscmVT}},
    {vcScriptFn<sRegion>, "Region", vcRegionVT, 3, {vcRegionVT, vscmVT, vscmVT}},
    {vcScriptFn<sAdd>, "Add", qxVoidVT, 4, {vcRegionVT, vscmVT, vscmVT, vscmVT}},
    {vcScriptFn<vcListEditCopy>, "Copy", qxVoidVT, 1, {vcRegionVT}},
    {vcScriptFn<vcListEditCut>, "Cut", qxVoidVT, 1, {vcRegionVT}},
    {vcScriptFn<vcListEditPaste>, "Paste", qxVoidVT, 1, {vcRegionVT}},
    {vcScriptFn<vcListEditDelete>, "Delete", qxVoidVT, 1, {vcRegionVT}},
    {vcScriptFn<sSelect>, "Select", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<sUnselect>, "Unselect", qxVoidVT, 2, {vcRegionVT, vscmVT}},
    {vcScriptFn<sIsSelected>, "IsSelected", qxTrueFalseVT, 2, {vcRegionVT, vscmVT}},
};

// The row of "_dummy", the action of the default command.
enum { dummyRow = 4 };

static const vcWidgetType listEditTypes[] = {{vcListEditVT, 1}};

static const qxPrefRow listEditPrefs[] = {
    {"rows", qxUnsignedIntVT, 1, VCORE_HELP_2080},
    {"min_rows", qxUnsignedIntVT, 3, VCORE_HELP_2081},
    {"ideal_rows", qxUnsignedIntVT, 6, VCORE_HELP_2082},
    {"max_rows", qxUnsignedIntVT, 0, VCORE_HELP_2083},
    {"scroll", qxTrueFalseVT, 1, VCORE_HELP_2084},
    {"no_insert", qxTrueFalseVT, 0, VCORE_HELP_2090},
    {"no_copy", qxTrueFalseVT, 0, VCORE_HELP_2091},
    {"no_paste", qxTrueFalseVT, 0, VCORE_HELP_2092},
    {"no_delete", qxTrueFalseVT, 0, VCORE_HELP_2093},
    {"no_cut", qxTrueFalseVT, 0, VCORE_HELP_2094},
};

static const vcWidgetModule listEditModule = {"vcListEdit", vcListEditVT, &vcListEditFacV, 1,
                                              nullptr, nullptr, listEditRows, listEditTypes,
                                              listEditPrefs};

/*
 * vcListEditInit --
 *     Makes the facility "vcListEdit": its callbacks, typespec and
 *     preferences, and the default command of "cmd" (one text field
 *     edited by an entry line, default "").
 */
void vcListEditInit() {
    vcWidgetInit(&listEditModule);
    vcCmd* command = vcCmd_Create(vcListEditFacV, vscmRegisterCallback(nullptr, &listEditRows[dummyRow]),
                                  nullptr, nullptr, 1);
    qxWord empty = reinterpret_cast<qxWord>("");
    vcCmd_SetParam(command, 0, "", qxStringVT, vcCmdConstant, &empty, vcCmdlineFacV, 0, nullptr,
                   nullptr);
    qxWord word = reinterpret_cast<qxWord>(command);
    qxPrefAdd2(vcFacPreferences(vcListEditFacV), "cmd", vcCmdVT, VCORE_MSG_FILE, VCORE_HELP_2610,
               &word);
    vcCmdFree(command);
}
