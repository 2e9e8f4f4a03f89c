// vcErrList.cc -- the error list: reading the error file into rows of a
// pick list under a header, keeping the pick across updates, and the pick
// notifications and the visit of an activated row.

#include "vcErrList.h"

#include "vcBorder.h"
#include "vcFac.h"
#include "vcLabel.h"
#include "vcNotify.h"
#include "vcPicklist.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcStatus.h"
#include "vcTable.h"
#include "vcWidget.h"

#include "vgRect.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxErr.h"
#include "qxErrReport.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxPref.h"
#include "qxStr.h"

#include <cstdio>
#include <cstring>
#include <string>

static const char* errListPrint(qxWord) {
    return "ErrList";
}

static const qxTypePtrOps errListOps = {errListPrint, nullptr, nullptr};
constinit qxTypespec vcErrListTS = {"vcErrListVT", &qxPointerNoAllocTB, &errListOps, 1};

vcFacility* vcErrListFacV;

// The script procedure every error list calls on activation (a collector
// root), or nil.
static vscmSexp visitProcV;

// The output context whose text finds a picked error again (the log file's).
enum { matchStyle = qxErrCtxLogFile };

// The widths, in characters, of the placeholder's location and message.
enum { locationWidth = 16, messageWidth = 40 };

/*
 * ----------------------------------------------------------------------
 * References
 * ----------------------------------------------------------------------
 */

static void listFree(vcErrList* el) {
    qxMemFree(el->alignTables);
    if (el->notify != nullptr) vcNotifyDestroy(el->notify);
    qxErrDestroy(el->lastVisited);
    qxErrDestroy(el->picked);
    qxStrFree(el->pickMatch);
    qxStrFree(el->fileName);
    if (el->picklist != nullptr) vcRegionFree(el->picklist);
    vscmTypespecDestroy(el, vcErrListVT);
    qxMemFree(el);
}

// Drops one reference; the last frees the record.
static void listRelease(vcErrList* el) {
    if (--el->refCount <= 0) listFree(el);
}

// Holds a reference on a list while a procedure it calls runs (a name of
// this file alone: other modules have holds of their own).
namespace {
struct errListHold {
    vcErrList* el;
    explicit errListHold(vcErrList* l) : el(l) { el->refCount++; }
    ~errListHold() { listRelease(el); }
    errListHold(const errListHold&) = delete;
    errListHold& operator=(const errListHold&) = delete;
};
}  // namespace

/*
 * ----------------------------------------------------------------------
 * Rows
 * ----------------------------------------------------------------------
 */

// A preference list of one pair (name . value).
static vscmSexp onePref(const char* name, qxTypespec* ts, qxWord value) {
    vscmGcVar cell(vscmTypespecConsCopy(ts, &value));
    return vscmCons(vscmCons(vscmStringToSymbol(name), cell.v), nullptr);
}

// Invisible column borders of 3 to 7 pixels, the cells at the lower left.
static void rowFormat(vcRegion* table) {
    vcTableCol(table, -1, vcTableInvisible, 3, 5, 7, vgAlignLowerLeft);
}

// Static text of font 1.
static vcRegion* staticText(const char* text) {
    vcRegion* r = vcStatusCreate("");
    vcStatusAdd(r, text);
    vcRegionFont(r, 1);
    return r;
}

// Appends a table to the align array, which doubles when full.
static void alignAppend(vcErrList* el, vcRegion* table) {
    if (el->alignCount == el->alignCapacity) {
        int capacity = el->alignCapacity > 0 ? el->alignCapacity * 2 : 16;
        auto* grown = static_cast<vcRegion**>(
            qxMemMalloc(sizeof(vcRegion*) * size_t(capacity), "ErrAlignTables"));
        if (el->alignCount > 0) memcpy(grown, el->alignTables, sizeof(vcRegion*) * size_t(el->alignCount));
        qxMemFree(el->alignTables);
        el->alignTables = grown;
        el->alignCapacity = capacity;
    }
    el->alignTables[el->alignCount++] = table;
}

// Adds a row table to the list with a value (null for the placeholder).
static void addRow(vcErrList* el, vcRegion* row, qxErr* error) {
    rowFormat(row);
    qxWord value = reinterpret_cast<qxWord>(error);
    vcPicklistAdd(el->picklist, nullptr, row, error != nullptr ? qxErrVT : nullptr, &value);
    alignAppend(el, row);
}

/*
 * rowBuild --
 *     The row of one error read from the file: tool (with its message
 *     number), severity ("-" for the tool "-"), location and message.
 *     The row of the pending pick match is picked.
 * Results:
 *     1: reading goes on; 0 when a notifier destroyed the list.
 * Side effects:
 *     Consumes the reader's reference to the error (the list keeps a
 *     copy of its own; a picked error is kept as the picked one).
 */
static int rowBuild(qxErr* error,    // the chain read, ours
                    qxWord data)     // the error list
{
    auto* el = reinterpret_cast<vcErrList*>(data);
    qxExTry(qxExAll, [&] {
        std::string tool = qxErrApp(error) != nullptr ? qxErrApp(error) : "";
        if (qxErrNum(error) != 0) tool += " " + std::to_string(qxErrNum(error));
        const char* severity = tool == "-" ? "-" : qxErrSeverityToString(qxErrSeverity(error));
        const char* location = qxErrLocation(error);
        const char* text = qxErrText(error);
        vcRegion* row = vcTableMake("", 1, 4, vcLabelCreate("", tool.c_str()),
                                    vcLabelCreate("", severity != nullptr ? severity : ""),
                                    staticText(location != nullptr ? location : ""),
                                    staticText(text != nullptr ? text : ""), nullptr);
        addRow(el, row, error);
        if (el->pickMatch != nullptr && strcmp(el->pickMatch, qxErrString(error, matchStyle)) == 0) {
            qxStrFree(el->pickMatch);
            el->pickMatch = nullptr;
            int rows = 0;
            vcPicklistDimensions(el->picklist, &rows, nullptr);
            vcPicklistSetPick(el->picklist, rows - 1);
        }
    }, [&] {
        qxErrDestroy(error);
        qxExThrow(qxExTagV, qxExErrV);
    });
    qxErrDestroy(error);
    // A notifier of the pick may have destroyed the list: reading stops.
    return !el->destroyed;
}

// The placeholder of a list without errors: empty, no value.
static void placeholderRow(vcErrList* el) {
    std::string location(locationWidth, ' '), message(messageWidth, ' ');
    vcRegion* row = vcTableMake("", 1, 4, vcLabelCreate("", ""), vcLabelCreate("", ""),
                                staticText(location.c_str()), staticText(message.c_str()), nullptr);
    addRow(el, row, nullptr);
    vcRegionEnable(el->picklist, 0, 0);
}

/*
 * countLines --
 *     The lines of a file, the last one counted also without its newline;
 *     lines of any length.  The file is rewound.
 */
static long countLines(FILE* file) {
    long lines = 0;
    int c, last = '\n';
    while ((c = getc(file)) != EOF) {
        if (c == '\n') lines++;
        last = c;
    }
    if (last != '\n') lines++;
    rewind(file);
    return lines;
}

/*
 * ----------------------------------------------------------------------
 * Notifications
 * ----------------------------------------------------------------------
 */

/*
 * pickChanged --
 *     The pick list's notifier: the picked error follows the pick, then
 *     the notify procedures get the error and the state.  Picking the
 *     row that is picked already tells nothing.
 */
static void pickChanged(qxWord data, qxWord value, qxWord state, qxWord) {
    auto* el = reinterpret_cast<vcErrList*>(data);
    auto* error = reinterpret_cast<qxErr*>(value);
    // A click on the row already picked picks nothing new.
    if (el->destroyed || (state != 0 && error == el->picked)) return;
    errListHold hold(el);
    if (state != 0) {
        qxErrDestroy(el->picked);
        el->picked = qxErrCopy(error);
    } else if (el->picked == error) {
        qxErrDestroy(el->picked);
        el->picked = nullptr;
    }
    if (el->notify == nullptr) return;
    qxErr* kept = qxErrCopy(error);
    qxWord word = reinterpret_cast<qxWord>(kept), on = state != 0;
    qxExTry(qxExAll, [&] { vcNotifyCall2(el->notify, qxErrVT, &word, qxOnOffVT, &on); }, [&] {
        qxErrDestroy(kept);
        qxExThrow(qxExTagV, qxExErrV);
    });
    qxErrDestroy(kept);
}

/*
 * visit --
 *     The pick list's activation: the visit procedure with the list and
 *     the row's error; its result is ignored.
 */
static void visit(qxWord data, qxWord value, qxWord, qxWord) {
    auto* el = reinterpret_cast<vcErrList*>(data);
    if (el->destroyed || visitProcV == nullptr || value == 0) return;
    errListHold hold(el);
    qxErr* kept = qxErrCopy(reinterpret_cast<qxErr*>(value));
    vscmSexp proc = visitProcV;
    vscmGcGuard guard(&proc);
    qxWord self = reinterpret_cast<qxWord>(el), word = reinterpret_cast<qxWord>(kept);
    qxExTry(qxExAll, [&] {
        vscmFuncall2(proc, vcFacEnv(vcErrListFacV), qxVoidVT, vcErrListVT, &self, qxErrVT, &word);
    }, [&] {
        qxErrDestroy(kept);
        qxExThrow(qxExTagV, qxExErrV);
    });
    qxErrDestroy(kept);
}

/*
 * ----------------------------------------------------------------------
 * Update and creation
 * ----------------------------------------------------------------------
 */

/*
 * vcErrListUpdate --
 *     Reads the error file again: a new pick list of one row per error
 *     (or the placeholder) replaces the old one, and the row whose error
 *     has the text of the error picked before is picked.
 * Side effects:
 *     A picked error that no row matched is dropped.  A file that cannot
 *     be read, or holds no error, gives the placeholder; nothing is
 *     reported.
 */
void vcErrListUpdate(vcErrList* el) {
    errListHold hold(el);
    FILE* file = el->fileName != nullptr ? fopen(el->fileName, "r") : nullptr;
    long lines = file != nullptr ? countLines(file) : 0;
    if (file != nullptr && lines == 0) {
        fclose(file);
        file = nullptr;
    }
    long rows = lines > 0 ? lines : 1;
    if (rows > VC_PICKLIST_MAX_LINES) rows = VC_PICKLIST_MAX_LINES;
    qxExTry(qxExAll, [&] {
        if (el->picklist != nullptr) {
            vcRegion* old = el->picklist;
            el->picklist = nullptr;
            vcTableSet(el->layout, 1, 0, nullptr);
            if (!vcRegionDestroyed(old)) vcRegionDestroy(old);
            vcRegionFree(old);
        }
        vscmGcVar prefs(onePref("will_scroll", qxTrueFalseVT, 1));
        qxWord one = 1, count = qxWord(rows);
        vscmGcVar cell(vscmTypespecConsCopy(qxIntVT, &one));
        prefs = vscmCons(vscmCons(vscmStringToSymbol("columns"), cell.v), prefs.v);
        cell = vscmTypespecConsCopy(qxIntVT, &count);
        prefs = vscmCons(vscmCons(vscmStringToSymbol("rows"), cell.v), prefs.v);
        el->picklist = vcRegionCopy(vcRegionCreate1("Errors", vcPicklistFacV, vscmVT, nullptr, prefs.v));
        el->alignCount = 0;
        alignAppend(el, el->header);
        qxStrFree(el->pickMatch);
        el->pickMatch = el->picked != nullptr ? qxStrCpy(qxErrString(el->picked, matchStyle)) : nullptr;
        if (file != nullptr) {
            vcPicklistActivateNotify(el->picklist, visit, reinterpret_cast<qxWord>(el));
            vcPicklistNotify(el->picklist, pickChanged, reinterpret_cast<qxWord>(el));
            FILE* reading = file;
            file = nullptr;
            qxExTry(qxExAll, [&] { qxErrReadErrorFile(reading, rowBuild, reinterpret_cast<qxWord>(el)); },
                    [&] {
                        fclose(reading);
                        qxExThrow(qxExTagV, qxExErrV);
                    });
            fclose(reading);
            if (el->destroyed) return;
        }
        // Lines but no error among them look as an empty file does.
        int made = 0;
        vcPicklistDimensions(el->picklist, &made, nullptr);
        if (made == 0) placeholderRow(el);
        vcTableAlignColumns(el->alignTables, el->alignCount);
        vcRegion* scroll = vcPicklistScroll("", el->picklist, 4, 12, 0);
        vcTableSet(el->layout, 1, 0, scroll);
    }, [&] {
        if (file != nullptr) fclose(file);
        qxExThrow(qxExTagV, qxExErrV);
    });
    if (el->pickMatch != nullptr) {
        qxStrFree(el->pickMatch);
        el->pickMatch = nullptr;
        qxErrDestroy(el->picked);
        el->picked = nullptr;
    }
}

/*
 * listCreate ("_Create") --
 *     An error list of the file in the region: the header, the layout
 *     table added to the region, and the rows of one update.
 * Results:
 *     The record.
 */
static vcErrList* listCreate(const char* fileName,    // the error file
                             vcRegion* region)        // the new region
{
    auto* el = static_cast<vcErrList*>(qxMemMalloc(sizeof(vcErrList), "vcErrList"));
    *el = vcErrList{};
    el->region = region;
    el->refCount = 1;
    qxExTry(qxExAll, [&] {
        static const char* const titles[] = {"Test", "Severity", "Location", "Message"};
        el->header = vcTableMake("", 1, 4, vcLabelCreate("", titles[0]), vcLabelCreate("", titles[1]),
                                 vcLabelCreate("", titles[2]), vcLabelCreate("", titles[3]), nullptr);
        rowFormat(el->header);
        vscmGcVar prefs(onePref("rounded", qxTrueFalseVT, 0));
        qxWord child = reinterpret_cast<qxWord>(el->header);
        vcRegion* border = vcRegionCreate1("", vcBorderFacV, vcRegionVT, &child, prefs.v);
        el->notify = vcNotifyCreate();
        el->layout = vcTableMake("", 2, 1, border, nullptr);
        vcRegionAddChild(region, el->layout);
        vcErrListUpdate(el);
        el->fileName = qxStrCpy(fileName != nullptr ? fileName : "");
    }, [&] {
        long tag = qxExTagV;
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        listFree(el);
        qxExThrow(tag, error);
    });
    return el;
}

// "_Destroy": the region is gone; a running call-out keeps the record.
static void listDestroy(vcErrList* el) {
    el->destroyed = 1;
    listRelease(el);
}

/*
 * ----------------------------------------------------------------------
 * The script package
 * ----------------------------------------------------------------------
 */

static void sNotify(vcErrList* el, vscmSexp proc) {
    vcNotifyAddKestrel(el->notify, proc);
}

static void sSetVisit(vscmSexp proc) {
    visitProcV = proc;
}

static qxErr* sLastVisited(vcErrList* el) {
    return el->lastVisited != nullptr ? qxErrCopy(el->lastVisited) : nullptr;
}

static void sSetLastVisited(vcErrList* el, qxErr* error) {
    qxErr* old = el->lastVisited;
    el->lastVisited = error != nullptr ? qxErrCopy(error) : nullptr;
    qxErrDestroy(old);
}

static vcRegion* sPicklist(vcErrList* el) {
    return el->picklist != nullptr ? vcRegionCopy(el->picklist) : nullptr;
}

static vcRegion* sRegion(vcErrList* el) {
    return vcRegionCopy(el->region);
}

static const vscmCallbackRec errListRows[] = {
    {vcScriptFn<listCreate>, "_Create", vcErrListVT, 2, {qxStringVT, vcRegionVT}},
    {vcScriptFn<listDestroy>, "_Destroy", qxVoidVT, 1, {vcErrListVT}},
    {vcScriptFn<vcErrListUpdate>, "Update", qxVoidVT, 1, {vcErrListVT}},
    {vcScriptFn<sNotify>, "Notify", qxVoidVT, 2, {vcErrListVT, vscmVT}},
    {vcScriptFn<sSetVisit>, "set_visit_function", qxVoidVT, 1, {vscmVT}},
    {vcScriptFn<sLastVisited>, "last_visited", qxErrVT, 1, {vcErrListVT}},
    {vcScriptFn<sSetLastVisited>, "set_last_visited", qxVoidVT, 2, {vcErrListVT, qxErrVT}},
    {vcScriptFn<sPicklist>, "picklist", vcRegionVT, 1, {vcErrListVT}},
    {vcScriptFn<sRegion>, "region", vcRegionVT, 1, {vcErrListVT}},
};

static const vcWidgetType errListTypes[] = {{qxErrVT, 1}, {vcErrListVT, 1}};

static const vcWidgetModule errListModule = {"vcErrList", vcErrListVT, &vcErrListFacV, 1, nullptr,
                                             nullptr, errListRows, errListTypes, {}};

static void visitForget() {
    vscm_GcRelease(&visitProcV);
    visitProcV = nullptr;
}

/*
 * vcErrListInit --
 *     Makes the facility "vcErrList": its callbacks, the types of errors
 *     and error lists, the preference "pop_pennaril" (read by the visit
 *     procedures scripts install) and the root of the visit procedure.
 */
void vcErrListInit() {
    vcWidgetInit(&errListModule);
    qxWord pop = 1;
    qxPrefAdd(vcFacPreferences(vcErrListFacV), "pop_pennaril", qxTrueFalseVT,
              "~~Pop the Pennaril window to the front when navigating to errors", &pop);
    visitProcV = nullptr;
    vscmGcSave(&visitProcV);
    vscmAtTerminate(visitForget);
}
