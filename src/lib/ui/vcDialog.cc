// vcDialog.cc -- parameter dialogs: the pop-up in which a command run
// with missing arguments asks for them, the editors' no-default
// registrations and the script functions of the facility "vcDialog".

#include "vcDialog.h"

#include "vcBorder.h"
#include "vcButnRow.h"
#include "vcButton.h"
#include "vcCmd.h"
#include "vcCmdRun.h"
#include "vcErr.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcLabel.h"
#include "vcMac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcTable.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmPrim.h"
#include "vscmSym.h"
#include "vscmType.h"

#include "qxErr.h"
#include "qxExit.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxStr.h"
#include "qxSym.h"

#include <string>
#include <vector>

static const char* dialogName(qxWord value);
static const qxTypePtrOps dialogOps = {dialogName, nullptr, nullptr};
constinit qxTypespec vcDialogTS = {"vcDialogVT", &qxPointerNoAllocTB, &dialogOps, 1};

vcFacility* vcDialogFacV;

static qxSymTable* openV;        // command -> its open dialog's record
static vscmSexp highlightV;      // the label cell operations of the focus change
static vscmSexp unhighlightV;

/*
 * ----------------------------------------------------------------------
 * No-default registrations
 * ----------------------------------------------------------------------
 */

// What an editor facility shows for a parameter without a default.
typedef struct DefaultT {
    qxWord value;                 // a copy of its own for allocated kinds
    qxTypespec* ts;
    int script;                   // 1: the hook is a script procedure
    vcDialogSubscribeFn hook;     // the native hook
    vscmSexp proc;                // the script hook: a collector root
} DefaultT;

static qxSymTable* defaultsV;    // facility name -> DefaultT

static void defaultFree(qxWord word) {
    DefaultT* d = reinterpret_cast<DefaultT*>(word);
    if (d == nullptr) return;
    if (d->ts != nullptr && vcCmd_IsAllocated(d->ts)) vcCmd_FreeValue(d->ts, d->value);
    if (d->script) vscmGcUnsave(&d->proc);
    qxMemFlFree(d, sizeof(DefaultT));
}

static void defaultsDestroy() {
    if (defaultsV != nullptr) qxSymDestroy(defaultsV, defaultFree);
    defaultsV = nullptr;
}

// A new registration for the facility, replacing an older one.
static DefaultT* defaultMake(vcFacility* fac) {
    if (defaultsV == nullptr) {
        defaultsV = qxSymCreate(11, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymAdapt<qxStrCpy>,
                                qxSymAdapt<qxStrFree>);
        qxOnExitAdd2(defaultsDestroy);
    }
    auto* d = static_cast<DefaultT*>(qxMemFlAlloc(sizeof(DefaultT), "DefaultT"));
    *d = DefaultT{0, nullptr, 0, nullptr, nullptr};
    defaultFree(qxSymStore(defaultsV, vcFacName(fac), reinterpret_cast<qxWord>(d)));
    return d;
}

static DefaultT* defaultOf(vcFacility* fac) {
    if (defaultsV == nullptr || fac == nullptr) return nullptr;
    return reinterpret_cast<DefaultT*>(qxSymFetch(defaultsV, vcFacName(fac)));
}

/*
 * vcDialogRegisterNoDefault --
 *     Records (or replaces) an editor facility's registration: the value
 *     its editors show for a parameter without a default, copied by the
 *     typespec for allocated kinds, and the native change hook.
 */
void vcDialogRegisterNoDefault(vcFacility* fac,           // the editor facility
                               qxTypespec* ts,            // the value's typespec
                               qxWord* noDefault,         // the value
                               vcDialogSubscribeFn hook)  // subscribes to an editor's changes
{
    DefaultT* d = defaultMake(fac);
    d->ts = ts;
    d->value = vcCmd_IsAllocated(ts) ? vcCmd_CopyValue(ts, *noDefault) : *noDefault;
    d->hook = hook;
}

int vcDialog_NoDefault(vcFacility* fac, qxTypespec** ts, qxWord** noDefault,
                       vcDialogSubscribeFn* hook) {
    DefaultT* d = defaultOf(fac);
    if (d == nullptr) return 0;
    if (ts != nullptr) *ts = d->ts;
    if (noDefault != nullptr) *noDefault = &d->value;
    if (hook != nullptr) *hook = d->hook;
    return 1;
}

// "RegisterNoDefault" (facility, typed value, procedure): the script form,
// whose hook is a script procedure given (editor, notifier, parameter).
static void sRegisterNoDefault(vcFacility* fac, vscmSexp value, vscmSexp proc) {
    vscmGcGuard g1(&value);
    vscmGcGuard g2(&proc);
    qxWord word = 0;
    qxTypespec* ts = vscmIsTypespec(value) ? vscmGetTypespec(value, &word) : nullptr;
    if (ts == nullptr) {
        ts = vscmVT;
        word = reinterpret_cast<qxWord>(value);
    }
    DefaultT* d = defaultMake(fac);
    d->ts = ts;
    d->value = ts != vscmVT && vcCmd_IsAllocated(ts) ? vcCmd_CopyValue(ts, word) : word;
    d->script = 1;
    d->proc = proc;
    vscmGcSave(&d->proc);
}

/*
 * ----------------------------------------------------------------------
 * The record
 * ----------------------------------------------------------------------
 */

// The typespec's text: the facility's name and the command's title.
static const char* dialogName(qxWord value) {
    static std::string text;
    const vcDialog* d = reinterpret_cast<const vcDialog*>(value);
    text = "vcDialog";
    if (d != nullptr && d->cmd != nullptr) {
        const char* title = vcCmdTitle(d->cmd);
        text += title != nullptr ? title : vcCmdName(d->cmd);
    }
    return text.c_str();
}

static const char* titleOf(vcCmd* cmd) {
    const char* title = vcCmdTitle(cmd);
    return title != nullptr ? title : vcCmdName(cmd);
}

static void openTableDestroy() {
    if (openV != nullptr) qxSymDestroy(openV, qxSymDummy);
    openV = nullptr;
}

static vcDialog* openOf(vcCmd* cmd) {
    return openV != nullptr ? reinterpret_cast<vcDialog*>(qxSymFetch(openV, cmd)) : nullptr;
}

vcWindow* vcDialogCmdRunning(vcCmd* cmd) {
    vcDialog* d = openOf(cmd);
    return d != nullptr ? d->window : nullptr;
}

// Lets the data go and frees the record (its command reference too).
static void recordFree(vcDialog* d) {
    if (d->event != nullptr) vcEventDestroy(d->event);
    if (d->dataTs == vscmVT) vscmGcUnsave(reinterpret_cast<vscmSexp*>(&d->data));
    if (d->cmd != nullptr) vcCmdFree(d->cmd);
    if (d->owner != nullptr) vcRegionFree(d->owner);
    qxMemFlFree(d, sizeof(vcDialog));
}

/*
 * dialogClose ("_Close") --
 *     The dialog region closes: its parameters without default need values
 *     again, the script wrapper is marked deleted, the record leaves the
 *     open-dialogs table and is freed.
 */
static void dialogClose(vcDialog* d) {
    if (d == nullptr) return;
    // However the dialog ends, a parameter without default edited in it
    // needs a value again (a run has taken the values by now).
    vcCmd_CancelParams(d->cmd);
    vscmTypespecDestroy(d, vcDialogVT);
    if (openV != nullptr && openOf(d->cmd) == d) qxSymRemove(openV, d->cmd);
    recordFree(d);
}

/*
 * ----------------------------------------------------------------------
 * Editors
 * ----------------------------------------------------------------------
 */

static vcRegion* editorAt(vcDialog* d, int i) {
    return vcTableGet(d->editors, i, d->columns - 1);
}

// The first change of an editor gives its parameter a value.
static void noteChanged(qxWord param, qxWord, qxWord, qxWord) {
    vcCmd_NoteAsChanged(reinterpret_cast<vcParameter*>(param));
}

// The preference pairs of a parameter's flag list: the elements that are
// (symbol . value); the other flags are the command's own.
static vscmSexp editorPrefs(vscmSexp flags) {
    vscmGcVar prefs(nullptr);
    vscmGcGuard guard(&flags);
    for (vscmSexp p = flags; vscmIsPair(p); p = vscmCdr(p)) {
        vscmSexp e = vscmCar(p);
        if (vscmIsPair(e) && vscmIsSymbol(vscmCar(e))) prefs.v = vscmCons(e, prefs.v);
    }
    return vscmReverseDestructive(prefs.v);
}

// The typespec an editor is made with for a parameter without a value: the
// parameter's own when both hold plain words, else the registration's.
static bool plainWord(qxTypespec* ts) {
    return ts != vscmVT && !vcCmd_IsAllocated(ts);
}
static qxTypespec* noDefaultTs(qxTypespec* param, const DefaultT* reg) {
    return plainWord(param) && plainWord(reg->ts) ? param : reg->ts;
}

// Focuses the editor that a prompt's button stands for.
static void focusEditor(qxWord editor, vcEvent*) {
    vcRegion* r = reinterpret_cast<vcRegion*>(editor);
    if (!vcRegionDestroyed(r)) vcRegionSetFocus(r, r);
}

/*
 * promptCell --
 *     The prompt of parameter i with ":" in an invisible border (font 9
 *     for a secondary parameter); a button over the label focuses the
 *     editor when clicked.
 */
static vcRegion* promptCell(vcCmd* cmd, int i, vcRegion* editor) {
    std::string text = vcCmdPrompt(cmd, i) != nullptr ? vcCmdPrompt(cmd, i) : "";
    if (text.empty() || text.back() != ':') text += ':';
    vcRegion* label = vcLabelCreate(vcCmdPrompt(cmd, i), text.c_str());
    vcRegion* button = nullptr;
    qxExTry(qxExAll, [&] {
        if (vcCmdSecondary(cmd, i)) vcRegionFont(label, 9);
        button = vcButtonCreate("", focusEditor, reinterpret_cast<qxWord>(editor), 0);
        vcRegionAddChild(button, label);
    }, [&] {
        vcRegionDestroy(button != nullptr ? button : label);
        qxExThrow(qxExTagV, qxExErrV);
    });
    vcRegionFocusInhibit(button);
    qxWord on = 1;
    vscmGcVar invisible(vscmTypespecCons(qxTrueFalseVT, &on));
    vscmGcVar prefs(vscmCons(vscmCons(vscmStaticStringToSymbol("invisible"), invisible.v), nullptr));
    qxWord child = reinterpret_cast<qxWord>(button);
    vcRegion* border = nullptr;
    qxExTry(qxExAll, [&] {
        border = vcRegionCreate1(vcCmdPrompt(cmd, i), vcBorderFacV, vcRegionVT, &child, prefs.v);
    }, [&] {
        if (!vcRegionDestroyed(button) && vcRegionParent(button) == nullptr) vcRegionDestroy(button);
        qxExThrow(qxExTagV, qxExErrV);
    });
    return border;
}

// A facility that made no editor region (or none at all).
[[noreturn]] static void lacksCreate(vcFacility* fac) {
    std::string text = std::string("Facility `") + (fac != nullptr ? vcFacName(fac) : "(none)") +
                       "' lacks create routine.";
    qxExThrow2(qxExFailed, "vcore", qxErrSevError, text.c_str());
}

/*
 * createEditor --
 *     Makes the editor "edit_" + prompt of parameter i showing value (or,
 *     for a parameter that still needs one, the facility's no-default
 *     value) and puts it, with its prompt, into row i of the editors.
 * Side effects:
 *     A default passed in (isDefault) is freed: the editor keeps its own
 *     copy.  1351 for a facility without a registration; a facility that
 *     makes no region is an error of its own.
 */
static void createEditor(vcDialog* d, int i, qxWord value, int isDefault) {
    vcCmd* cmd = d->cmd;
    vcParameter* p = vcCmd_UserParam(cmd, i);
    vcFacility* fac = p->editor != nullptr ? p->editor : vcCmdTsToFac(p->ts);
    std::string name = std::string("edit_") + (p->prompt != nullptr ? p->prompt : "");
    bool needs = vcCmd_NeedsValue(cmd, i) != 0;
    vcRegion* editor = nullptr;
    qxExTry(qxExAll, [&] {
        if (fac == nullptr) lacksCreate(nullptr);
        vscmGcVar prefs(editorPrefs(p->paramFlags));
        if (needs) {
            DefaultT* reg = defaultOf(fac);
            if (reg == nullptr) {
                qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_DIALOG_NO_DEFAULT,
                               vcFacName(fac));
            }
            qxWord shown = reg->value;
            editor = vcRegionCreate1(name.c_str(), fac, noDefaultTs(p->ts, reg), &shown, prefs.v);
            if (reg->script) {
                vcCmd_PrepareToReceiveValueVS(reg->proc, editor, cmd, i);
            } else if (reg->hook != nullptr) {
                reg->hook(editor, noteChanged, reinterpret_cast<qxWord>(p));
            }
        } else {
            editor = vcRegionCreate1(name.c_str(), fac, p->ts, &value, prefs.v);
        }
    }, [&] {
        if (editor != nullptr && !vcRegionDestroyed(editor)) vcRegionDestroy(editor);
        if (isDefault && !needs && p->ts != vscmVT) vcCmd_FreeValue(p->ts, value);
        qxExThrow(qxExTagV, qxExErrV);
    });
    if (isDefault && !needs && p->ts != vscmVT) vcCmd_FreeValue(p->ts, value);
    if (editor == nullptr) lacksCreate(fac);
    qxExTry(qxExAll, [&] {
        if (d->columns == 2) vcTableSet(d->editors, i, 0, promptCell(cmd, i, editor));
        vcTableSet(d->editors, i, d->columns - 1, editor);
    }, [&] {
        if (!vcRegionDestroyed(editor) && vcRegionParent(editor) == nullptr) vcRegionDestroy(editor);
        qxExThrow(qxExTagV, qxExErrV);
    });
}

/*
 * ----------------------------------------------------------------------
 * Values and the status line
 * ----------------------------------------------------------------------
 */

// Shows the last error of a chain in the dialog's status line, destroys
// the chain and gives the faulty editor the focus.
static void showError(vcDialog* d, qxErr* error, int i) {
    qxErr* last = error;
    while (last->next != nullptr) last = last->next;
    std::string text = qxErrString(last, 1);
    qxErrDestroy(error);
    if (i >= 0 && i < d->cmd->nparams) vcRegionSetFocus(d->region, editorAt(d, i));
    if (d->window != nullptr && vcWinIsAlive(d->window)) {
        vcWinClearStatus(d->window);
        vcWinAddStatus(d->window, text.c_str());
    }
}

// The value of parameter i from its editor; 1350 when it still needs one.
static qxWord valueOf(vcDialog* d, int i) {
    if (vcCmd_NeedsValue(d->cmd, i)) {
        const char* prompt = vcCmdPrompt(d->cmd, i);
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_DIALOG_NEEDS_VALUE,
                       prompt != nullptr && *prompt != '\0' ? prompt : vcCmdName(d->cmd));
    }
    return vcRegionGet(editorAt(d, i), vcCmdTypespec(d->cmd, i));
}

// Frees values of allocated kinds.
static void freeValues(vcCmd* cmd, const std::vector<qxWord>& values) {
    for (size_t i = 0; i < values.size(); i++) {
        qxTypespec* ts = vcCmdTypespec(cmd, int(i));
        if (ts != vscmVT) vcCmd_FreeValue(ts, values[i]);
    }
}

// Calls the command's verification procedure with the data, the event
// and the values collected.
static void verify(vcDialog* d, std::vector<qxWord>& values, const std::vector<vscmSexp>& cells) {
    vcCmd* cmd = d->cmd;
    std::vector<qxTypespec*> types = {d->dataTs, vcEventVT};
    std::vector<qxWord> words = {d->data, reinterpret_cast<qxWord>(d->event)};
    for (int i = 0; i < cmd->nparams; i++) {
        qxTypespec* ts = vcCmdTypespec(cmd, i);
        types.push_back(ts);
        words.push_back(ts == vscmVT ? reinterpret_cast<qxWord>(cells[size_t(i)]) : values[size_t(i)]);
    }
    vscmFuncall(cmd->verify, nullptr, qxVoidVT, int(words.size()), types.data(), words.data());
}

/*
 * submit --
 *     Accept (close 1) and Apply (close 0): collects every editor's value
 *     and runs the command with them.
 * Side effects:
 *     A missing or unreadable value shows its message in the status line
 *     and moves the focus to its editor; nothing runs.  A refusal of the
 *     command's verification is thrown on with the dialog open.  With
 *     close the dialog's window is destroyed before the run.  When the
 *     region the command ran on has been destroyed meanwhile, the dialog
 *     closes and nothing runs.
 */
static void submit(vcDialog* d, int close) {
    vcCmd* cmd = d->cmd;
    if (d->owner != nullptr && vcRegionDestroyed(d->owner)) {
        // The region whose data the command would run on is gone, and
        // its data with it: the dialog closes without running.
        vcWinDestroy(d->window, nullptr);
        return;
    }
    int n = cmd->nparams;
    std::vector<qxWord> values;
    values.reserve(size_t(n));
    // Script values among them are roots until the run takes them.
    std::vector<vscmSexp> cells(size_t(n), nullptr);
    for (vscmSexp& c : cells) vscm_GuardPush(&c);
    struct Unguard {
        int count;
        ~Unguard() { vscm_GuardPopN(count); }
    } unguard{n};
    int failed = -1;
    qxExTry(qxExFailed, [&] {
        for (int i = 0; i < n; i++) {
            failed = i;
            qxWord v = valueOf(d, i);
            if (vcCmdTypespec(cmd, i) == vscmVT) cells[size_t(i)] = reinterpret_cast<vscmSexp>(v);
            values.push_back(v);
        }
        failed = -1;
    }, [&] {
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        freeValues(cmd, values);
        values.clear();
        showError(d, error, failed);
    });
    if (failed >= 0) return;
    if (cmd->verify != nullptr) {
        // The command's own check, before the dialog goes: a refusal
        // leaves it open.
        qxExTry(qxExAll, [&] { verify(d, values, cells); }, [&] {
            freeValues(cmd, values);
            qxExThrow(qxExTagV, qxExErrV);
        });
    }
    int resume = vcMacIsReplayingOn() || vcMacIsSuspended();
    vcRef<vcCmd, vcCmdCopy, vcCmdFree> hold(cmd);
    qxTypespec* ts = d->dataTs;
    qxWord data = d->data;
    vscmSexp dataCell = ts == vscmVT ? reinterpret_cast<vscmSexp>(data) : nullptr;
    vscmGcGuard dataGuard(&dataCell);
    vcEvent* event = d->event != nullptr ? vcEventDuplicate(d->event) : nullptr;
    if (close) vcWinDestroy(d->window, nullptr);   // "_Close" frees d
    // Script values where the collector has left them.
    if (ts == vscmVT) data = reinterpret_cast<qxWord>(dataCell);
    for (int i = 0; i < n; i++) {
        if (vcCmdTypespec(cmd, i) == vscmVT) values[size_t(i)] = reinterpret_cast<qxWord>(cells[size_t(i)]);
    }
    qxExTry(qxExAll, [&] { vcCmdRun(cmd, n, values.data(), event, ts, data); }, [&] {
        if (event != nullptr) vcEventDestroy(event);
        qxExThrow(qxExTagV, qxExErrV);
    });
    if (event != nullptr) vcEventDestroy(event);
    if (!close && openOf(cmd) == d) {
        // The editors still show the values the run was given: Apply
        // again takes them, whatever the run made of the parameters.
        for (int i = 0; i < n; i++) vcCmd_NoteAsChanged(vcCmd_UserParam(cmd, i));
    }
    if (resume) vcMacResume();
}

static void acceptFire(qxWord data, vcEvent*) {
    submit(reinterpret_cast<vcDialog*>(data), 1);
}

static void applyFire(qxWord data, vcEvent*) {
    submit(reinterpret_cast<vcDialog*>(data), 0);
}

static void cancelFire(qxWord data, vcEvent*) {
    vcDialog* d = reinterpret_cast<vcDialog*>(data);
    vcCmd_CancelParams(d->cmd);
    vcWinDestroy(d->window, nullptr);
    vcMacResume();
}

static void helpFire(qxWord data, vcEvent* event);

/*
 * ----------------------------------------------------------------------
 * Focus and the next argument
 * ----------------------------------------------------------------------
 */

// The row whose editor is region or holds it, else -1.
static int rowOf(vcDialog* d, vcRegion* region) {
    for (vcRegion* r = region; r != nullptr; r = vcRegionParent(r)) {
        for (int i = 0; i < d->cmd->nparams; i++) {
            if (editorAt(d, i) == r) return i;
        }
        if (r == d->region) break;
    }
    return -1;
}

/*
 * focusChanged --
 *     Focus-change notifier of the dialog region: follows the focused row,
 *     moves the labels' highlight (two columns, no focus cursor) and shows
 *     the parameter's help in the status line.
 */
static void focusChanged(qxWord data, qxWord focus, qxWord, qxWord) {
    vcDialog* d = reinterpret_cast<vcDialog*>(data);
    if (d->editors == nullptr || vcRegionDestroyed(d->editors)) return;
    int old = d->focused;
    d->focused = focus != 0 ? rowOf(d, reinterpret_cast<vcRegion*>(focus)) : -1;
    if (d->columns == 2 && !vcZbFocusCursor(vcBrastileV) && old != d->focused) {
        if (old >= 0) vcRegionCall1(vcTableGet(d->editors, old, 0), unhighlightV, qxVoidVT);
        if (d->focused >= 0) vcRegionCall1(vcTableGet(d->editors, d->focused, 0), highlightV, qxVoidVT);
    }
    if (d->window == nullptr || !vcWinIsAlive(d->window)) return;
    vcWinClearStatus(d->window);
    const char* help = d->focused >= 0 ? vcCmdParamHelp(d->cmd, d->focused) : nullptr;
    if (help != nullptr) vcWinAddStatus(d->window, help);
}

/*
 * nextArgExit ("next_arg_exit") --
 *     Checks the focused editor's value, then moves to the next parameter
 *     that is not secondary; after the last, the window's default action
 *     (Accept) runs.
 */
static void nextArgExit(vcDialog* d, vcEvent* event) {
    if (d->focused >= 0) {
        int bad = 0;
        qxExTry(qxExFailed, [&] {
            qxWord v = valueOf(d, d->focused);
            qxTypespec* ts = vcCmdTypespec(d->cmd, d->focused);
            if (ts != vscmVT) vcCmd_FreeValue(ts, v);
        }, [&] {
            qxErr* error = qxExErrV;
            qxExErrV = nullptr;
            bad = 1;
            showError(d, error, d->focused);
        });
        if (bad) return;
    }
    for (int i = d->focused + 1; i < d->cmd->nparams; i++) {
        if (!vcCmdSecondary(d->cmd, i)) {
            vcRegionSetFocus(d->region, editorAt(d, i));
            return;
        }
    }
    vcWinDefaultAction(d->window, event);
}

/*
 * ----------------------------------------------------------------------
 * Opening
 * ----------------------------------------------------------------------
 */

// The editors of every parameter: given arguments, then defaults.
static void fillEditors(vcDialog* d, const qxWord* args, int nargs) {
    vcCmd* cmd = d->cmd;
    for (int i = 0; i < cmd->nparams; i++) {
        if (i < nargs) {
            createEditor(d, i, args[i], 0);
        } else {
            qxWord value = vcCmd_NeedsValue(cmd, i) ? 0 : vcCmdGetDefault(cmd, i, d->dataTs, &d->data);
            vscmSexp cell = vcCmdTypespec(cmd, i) == vscmVT ? reinterpret_cast<vscmSexp>(value) : nullptr;
            vscmGcGuard guard(&cell);
            if (cell != nullptr) value = reinterpret_cast<qxWord>(cell);
            createEditor(d, i, value, 1);
        }
    }
}

// The button row: Accept, Apply with the command's Apply flag, Cancel,
// Help when help exists for the command.
static vcRegion* buttonRow(vcDialog* d) {
    qxWord data = reinterpret_cast<qxWord>(d);
    vcRegion* row = vcButnRowCreate("buttons", nullptr, "Accept", "Accept", acceptFire, data,
                                    static_cast<const char*>(nullptr));
    qxExTry(qxExAll, [&] {
        if (vcCmdApplyEnabled(d->cmd)) vcButnRowAdd(row, "Apply", "Apply", applyFire, data);
        vcButnRowAdd(row, "Cancel", "Cancel", cancelFire, data);
        if (vcErrHelpAvailable(vcFacName(vcCmdFac(d->cmd)), vcCmdName(d->cmd))) {
            vcButnRowAdd(row, "Help", "Help", helpFire, data);
        }
    }, [&] {
        vcRegionDestroy(row);
        qxExThrow(qxExTagV, qxExErrV);
    });
    return row;
}

// Finds the region whose data the command runs on.
struct DataSearch {
    qxTypespec* ts;
    qxWord data;
    vcRegion* found;
};
static int matchesData(vcRegion* r, qxWord word) {
    auto* search = reinterpret_cast<DataSearch*>(word);
    if (vcRegionDestroyed(r) || vcRegionTypeSpec(r) != search->ts || vcRegionGetData(r) != search->data) {
        return 1;
    }
    search->found = r;
    return 0;
}

/*
 * ownerOf --
 *     The region in the event's window that holds the data (a new
 *     reference), so that a run after its destruction can be refused;
 *     null for script values (the dialog keeps those itself) and when no
 *     region holds it.
 */
static vcRegion* ownerOf(vcEvent* event, qxTypespec* ts, qxWord data) {
    if (event == nullptr || ts == vscmVT || data == 0) return nullptr;
    vcWindow* w = vcEventWindow(event);
    vcRegion* root = w != nullptr && vcWinIsAlive(w) ? vcWinRegion(w) : nullptr;
    if (root == nullptr) return nullptr;
    DataSearch search{ts, data, nullptr};
    if (matchesData(root, reinterpret_cast<qxWord>(&search))) {
        vcRegionForEachChild(root, matchesData, reinterpret_cast<qxWord>(&search), 1);
    }
    return search.found != nullptr ? vcRegionCopy(search.found) : nullptr;
}

// Whether some user parameter has a prompt to show.
static int columnsOf(vcCmd* cmd) {
    for (int i = 0; i < cmd->nparams; i++) {
        const char* prompt = vcCmdPrompt(cmd, i);
        if (prompt != nullptr && *prompt != '\0') return 2;
    }
    return 1;
}

/*
 * vcDialogRun --
 *     Opens the dialog of a command run with nargs arguments: a pop-up
 *     over the event's window with an editor per parameter (the given
 *     arguments, then the defaults) over the buttons.
 * Side effects:
 *     Without a display, 1342 for too many arguments, else 1350 for the
 *     first one missing.  Run from inside the command's own dialog,
 *     nothing happens; an open
 *     dialog of the command elsewhere is closed first.  A failure while
 *     building frees everything made so far and is thrown on.
 */
void vcDialogRun(vcCmd* cmd,             // the command
                 const qxWord* args,     // the arguments given
                 int nargs,              // how many
                 vcEvent* event,         // the event it ran for
                 qxTypespec* ts,         // the data's typespec
                 qxWord* data)           // the data
{
    if (vcBrastileV == nullptr || vcZbDdisplay(vcBrastileV) == nullptr) {
        // No display to show a dialog on: the run fails as one would.
        if (nargs > cmd->nparams) {
            qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMD_TOO_MANY_ARGS,
                           vcCmdName(cmd));
        }
        const char* prompt = vcCmdPrompt(cmd, nargs);
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_DIALOG_NEEDS_VALUE,
                       prompt != nullptr ? prompt : vcCmdName(cmd));
    }
    if (vcDialog* old = openOf(cmd)) {
        if (event != nullptr && vcEventWindow(event) == old->window) return;
        vcWinDestroy(old->window, nullptr);
    }
    if (nargs > cmd->nparams) nargs = cmd->nparams;
    auto* d = static_cast<vcDialog*>(qxMemFlAlloc(sizeof(vcDialog), "Dialog Info"));
    *d = vcDialog{nullptr, ts, *data, vcCmdCopy(cmd), nullptr, nullptr, nullptr, -1, columnsOf(cmd),
                  nullptr};
    if (ts == vscmVT) vscmGcSave(reinterpret_cast<vscmSexp*>(&d->data));
    vcRegion* outer = nullptr;
    qxExTry(qxExAll, [&] {
        d->editors = vcTableCreate("editors", cmd->nparams > 0 ? cmd->nparams : 1, d->columns);
        vcTableCol(d->editors, 0, 0, 1, 3, 5, 7);
        vcTableRow(d->editors, -1, 0, 1, 3, 5, 4);
        if (d->columns == 2) vcTableCol(d->editors, 1, 0, 1, 3, 5, 1);
        fillEditors(d, args, nargs);
        vcRegion* buttons = buttonRow(d);
        outer = vcTableCreate("button_and_table", 2, 1);
        vcTableAdd(outer, d->editors);
        vcTableAdd(outer, buttons);
    }, [&] {
        if (outer != nullptr) {
            vcRegionDestroy(outer);
        } else if (d->editors != nullptr) {
            vcRegionDestroy(d->editors);
        }
        recordFree(d);
        qxExThrow(qxExTagV, qxExErrV);
    });
    qxWord word = reinterpret_cast<qxWord>(d);
    d->region = vcRegionAlloc(titleOf(cmd), vcDialogFacV, &word, 1);
    vcRegionFocusInhibit(d->region);
    vcRegionAddChild(d->region, outer);
    d->event = event != nullptr ? vcEventCopy(event) : nullptr;
    d->owner = ownerOf(event, ts, *data);
    // From here the region owns the record: its "_Close" frees it.
    vcWindow* parent = event != nullptr ? vcEventWindow(event) : nullptr;
    if (parent != nullptr && !vcWinIsAlive(parent)) parent = nullptr;
    qxExTry(qxExAll, [&] {
        vcRegionCallOnFocusChange(d->region, focusChanged, word);
        int flags = vcWinNoCmdline | vcWinNoMacros;
        d->window = parent != nullptr
                        ? vcWinCreatePopup(parent, d->region, nullptr, flags)
                        : vcWinCreateRegion(vcBrastileV, nullptr, d->region, flags);
    }, [&] {
        if (!vcRegionDestroyed(d->region)) vcRegionDestroy(d->region);
        qxExThrow(qxExTagV, qxExErrV);
    });
    if (parent != nullptr && !vcCmdApplyEnabled(cmd)) vcWinForward(parent, d->window);
    d->focused = -1;
    if (nargs > 0 && nargs < cmd->nparams) {
        vcRegionSetFocus(d->region, editorAt(d, nargs));
    } else {
        vcRegionSetFocus(d->region, d->editors);
    }
    if (openV == nullptr) {
        openV = qxSymCreate(5, qxSymPtrHash, qxSymPtrCmp, qxSymReturn, qxSymDummy);
        qxOnExitAdd2(openTableDestroy);
    }
    qxSymStore(openV, cmd, word);
}

/*
 * ----------------------------------------------------------------------
 * Script functions
 * ----------------------------------------------------------------------
 */

/*
 * doHelp --
 *     "do_help": the command's help (the section named after the command
 *     in the help file named after its facility) in the help display of
 *     the alert boxes.
 * Side effects:
 *     Throws 1106 when no such help is available.
 */
static void doHelp(vcDialog* d, vcEvent*) {
    const char* file = vcFacName(vcCmdFac(d->cmd));
    const char* topic = vcCmdName(d->cmd);
    if (!vcErrHelpAvailable(file, topic))
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_DIALOG_NO_HELP, topic);
    vcAlertSpawnHelp(d->window, file, topic, 1);
}

static void helpFire(qxWord data, vcEvent* event) {
    doHelp(reinterpret_cast<vcDialog*>(data), event);
}

// "data": a typed copy of the dialog's data.
static vscmSexp sData(vcDialog* d) {
    if (d->dataTs == vscmVT) return reinterpret_cast<vscmSexp>(d->data);
    qxWord word = d->data;
    return vscmTypespecConsCopy(d->dataTs, &word);
}

// "CmdRunning": the window of the command's open dialog, or nil.
static vscmSexp sCmdRunning(vcCmd* cmd) {
    vcWindow* w = vcDialogCmdRunning(cmd);
    if (w == nullptr) return nullptr;
    qxWord word = reinterpret_cast<qxWord>(w);
    return vscmTypespecConsCopy(vcWindowVT, &word);
}

static const vscmCallbackRec dialogCallbacks[] = {
    {vcScriptFn<dialogClose>, "_Close", qxVoidVT, 1, {vcDialogVT}},
    {vcScriptFn<nextArgExit>, "next_arg_exit", qxVoidVT, 2, {vcDialogVT, vcEventVT}},
    {vcScriptFn<sData>, "data", vscmVT, 1, {vcDialogVT}},
    {vcScriptFn<sCmdRunning>, "CmdRunning", vscmVT, 1, {vcCmdVT}},
    {vcScriptFn<doHelp>, "do_help", qxVoidVT, 2, {vcDialogVT, vcEventVT}},
    {vcScriptFn<sRegisterNoDefault>, "RegisterNoDefault", qxVoidVT, 3,
     {vcFacilityVT, vscmVT, vscmVT}},
};

/*
 * vcDialogInit --
 *     Creates the facility "vcDialog" and its script functions, interns
 *     the labels' highlight operations and readies the open-dialogs table.
 */
void vcDialogInit() {
    vcDialogFacV = vcFacCreate("vcDialog", vcDialogVT);
    vscmSexp env = vcFacEnv(vcDialogFacV);
    vscmRegisterType(vcDialogVT, env);
    for (const vscmCallbackRec& row : dialogCallbacks) vscmRegisterCallback(env, &row);
    highlightV = vscmStaticStringToSymbol("highlight");
    unhighlightV = vscmStaticStringToSymbol("unhighlight");
    openTableDestroy();
}
