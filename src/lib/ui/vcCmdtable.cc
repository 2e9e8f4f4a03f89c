// vcCmdtable.cc -- command tables: command names to commands, the
// abbreviations of typed command lines, and the running of a typed
// command line: the command found by exact name or unique prefix, dollar
// substitutions, typed arguments.  Also the text form of an argument
// vector that reads back as the same arguments.

#include "vcCmdtable.h"

#include "vcCmd.h"
#include "vcButnRow.h"
#include "vcCmdRun.h"
#include "vcErr.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcPicklist.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcScroll.h"
#include "vcStatus.h"
#include "vcTable.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vgSize.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmEnv.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmSym.h"
#include "vscmPkg.h"
#include "vscmType.h"

#include "qxDlist.h"
#include "qxErr.h"
#include "qxEx.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxMsg.h"
#include "qxStr.h"
#include "qxStrBuf.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static const char* cmdtableFormat(vcCmdtable* table) {
    return table != nullptr && table->name != nullptr ? table->name : "";
}

static const qxTypePtrOps cmdtableOps = {qxTypeAdapt<cmdtableFormat>, nullptr, nullptr};

constinit qxTypespec vcCmdtableTS = {"vcCmdtableVT", &qxPointerNoAllocTB, &cmdtableOps, 1};

// Abbreviation word -> expansion (both copied); made on first use.
static qxSymTable* abbrevTable;

/*
 * vcCmdtableCreate --
 *     Makes an empty table; with a name, it is also bound to that script
 *     variable of the environment.
 */
vcCmdtable* vcCmdtableCreate(const char* name,   // table and variable name, static, or null
                             vscmSexp env)       // where it is bound
{
    vcCmdtable* table = static_cast<vcCmdtable*>(qxMemFlAlloc(sizeof(vcCmdtable), "vcCmdtable"));
    table->table = qxSymCreate(7, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymStCpy, qxSymStFree);
    qxSymDynamic(table->table, 2.0, 2.0);
    table->name = qxStrCpy(name);
    if (name != nullptr) {
        qxWord word = reinterpret_cast<qxWord>(table);
        vscmRegisterVariable(name, vcCmdtableVT, &word, env);
    }
    return table;
}

/*
 * vcCmdtableDestroy --
 *     Frees the name, releases every command and frees the table; script
 *     values that still hold it read as deleted.
 */
void vcCmdtableDestroy(vcCmdtable* table) {
    if (table == nullptr) return;
    vscmTypespecDestroy(table, vcCmdtableVT);
    qxSymDestroy(table->table, qxSymAdapt<vcCmdFree>);
    qxStrFree(table->name);
    qxMemFlFree(table, sizeof(vcCmdtable));
}

/*
 * vcCmdtableAdd --
 *     Stores a command under a name, taking a reference; a command stored
 *     under that name before is released.
 */
void vcCmdtableAdd(vcCmdtable* table, const char* name, vcCmd* cmd) {
    qxWord old = qxSymStore(table->table, name, reinterpret_cast<qxWord>(vcCmdCopy(cmd)));
    if (old != 0) vcCmdFree(reinterpret_cast<vcCmd*>(old));
}

// The command of a name, or null (borrowed).
vcCmd* vcCmdtableGet(vcCmdtable* table, const char* name) {
    return reinterpret_cast<vcCmd*>(qxSymFetch(table->table, name));
}

// Takes the command stored under the name out (released), when it is cmd.
void vcCmdtable_RemoveIf(vcCmdtable* table, const char* name, vcCmd* cmd) {
    if (table == nullptr || name == nullptr || vcCmdtableGet(table, name) != cmd) return;
    qxSymRemove(table->table, name);
    vcCmdFree(cmd);
}

static void abbrevDestroy() {
    if (abbrevTable != nullptr) qxSymDestroy(abbrevTable, qxSymAdapt<qxStrFree>);
    abbrevTable = nullptr;
}

/*
 * vcCmdtableAddAbbrev --
 *     Defines an abbreviation of typed command lines; a later definition
 *     of the same word replaces the earlier one.
 */
void vcCmdtableAddAbbrev(const char* word, const char* expansion) {
    if (word == nullptr || expansion == nullptr) return;
    if (abbrevTable == nullptr) {
        abbrevTable = qxSymCreate(5, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymStCpy, qxSymStFree);
        qxOnExitAdd2(abbrevDestroy);
    }
    qxWord old = qxSymStore(abbrevTable, word, reinterpret_cast<qxWord>(qxStrCpy(expansion)));
    if (old != 0) qxStrFree(reinterpret_cast<const char*>(old));
}

// The expansion of an abbreviation (exact, case-sensitive), or null.
const char* vcCmdtableAbbrev(const char* word) {
    if (abbrevTable == nullptr || word == nullptr) return nullptr;
    return reinterpret_cast<const char*>(qxSymFetch(abbrevTable, word));
}

/*
 * ----------------------------------------------------------------------
 * Dollar substitutions
 * ----------------------------------------------------------------------
 */

// The separators of command-line words.
static const char wordSeps[] = " \n\t";

// The value last given to "_SetExpVal", until a substitution takes it.
static char* expValueV;

static void setExpValue(const char* text) {
    char* copy = qxStrCpy(text);
    qxStrFree(expValueV);
    expValueV = copy;
}

/*
 * scanExpr --
 *     The length of the balanced expression at the start of text: three
 *     depths (parentheses, brackets, braces) and two quote states; a
 *     backslash takes the next character as it is.
 * Results:
 *     The characters through the first one at which every depth is back
 *     at zero, or -1 when the text ends first (also when it ends with the
 *     backslash).
 */
static long scanExpr(const char* text) {
    int paren = 0, bracket = 0, brace = 0;
    bool dq = false, sq = false;
    for (const char* p = text; *p != '\0'; p++) {
        char c = *p;
        if (c == '\\') {
            if (p[1] == '\0') return -1;
            p++;
        } else if (c == '"' && !sq) {
            dq = !dq;
        } else if (c == '\'' && !dq) {
            sq = !sq;
        } else if (!dq && !sq) {
            switch (c) {
            case '(': paren++; break;
            case ')': paren--; break;
            case '[': bracket++; break;
            case ']': bracket--; break;
            case '{': brace++; break;
            case '}': brace--; break;
            default: break;
            }
        }
        if (paren == 0 && bracket == 0 && brace == 0 && !dq && !sq) return long(p - text) + 1;
    }
    return -1;
}

/*
 * vcCmdtable_ScanExpr --
 *     The length of the expression at "(" through its closing ")".
 * Side effects:
 *     Message 1213 with the text when it is not closed.
 */
long vcCmdtable_ScanExpr(const char* text) {
    long length = scanExpr(text);
    if (length < 0) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMDLINE_UNBALANCED, text);
    }
    return length;
}

/*
 * evalExpr --
 *     Evaluates the text of a $( ) expression with the script line
 *     "vcCmdtable._SetExpVal (TEXT);" and takes the value it stored.
 * Results:
 *     A new string ("" when nothing was stored).
 * Side effects:
 *     A failure resets the parser and is thrown on.
 */
static char* evalExpr(const std::string& expr, void*) {
    std::string line = "vcCmdtable._SetExpVal (" + expr + ");";
    qxStrFree(expValueV);
    expValueV = nullptr;
    qxExTry(qxExAll, [&] { vscmParseLine(line.c_str(), nullptr); }, [&] {
        vscmParseReset();
        qxExThrow(qxExTagV, qxExErrV);
    });
    char* value = expValueV != nullptr ? expValueV : qxStrCpy("");
    expValueV = nullptr;
    return value;
}

static bool isNameStart(char c) {
    return isalpha(static_cast<unsigned char>(c)) || c == '_';
}

static bool isNameChar(char c) {
    return isalnum(static_cast<unsigned char>(c)) || c == '_';
}

/*
 * vcCmdtable_SubstituteWith --
 *     The text with its dollar forms replaced: $( ) by the value of the
 *     expression (given to eval with its text between the parentheses),
 *     $NAME by the environment variable, $$ by one "$"; any other "$"
 *     stays.  Nothing is cut, whatever the lengths.
 * Results:
 *     A new string.
 * Side effects:
 *     Message 1213 for an expression that is not closed, 1212 for a
 *     variable that is not set (with the text from its name on).
 */
char* vcCmdtable_SubstituteWith(const char* text, vcCmdtableExprProc eval, void* data) {
    std::string out;
    if (text == nullptr) return qxStrCpy("");
    for (const char* p = text; *p != '\0';) {
        if (*p != '$') {
            out += *p++;
            continue;
        }
        char next = p[1];
        if (next == '(') {
            long length = scanExpr(p + 1);
            if (length < 0) {
                qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMDLINE_UNBALANCED, text);
            }
            std::string expr(p + 2, size_t(length - 2));
            char* value = eval(expr, data);
            out += value;
            qxStrFree(value);
            p += 1 + length;
        } else if (isNameStart(next)) {
            const char* name = p + 1;
            const char* end = name;
            while (isNameChar(*end)) end++;
            std::string key(name, size_t(end - name));
            const char* value = getenv(key.c_str());
            if (value == nullptr) {
                qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMDLINE_NO_VARIABLE, name);
            }
            out += value;
            p = end;
        } else if (next == '$') {
            out += '$';
            p += 2;
        } else {
            out += *p++;
        }
    }
    return qxStrCpy(out.c_str());
}

char* vcCmdtable_SubstituteText(const char* text) {
    return vcCmdtable_SubstituteWith(text, evalExpr, nullptr);
}

/*
 * ----------------------------------------------------------------------
 * Arguments
 * ----------------------------------------------------------------------
 */

// The next quote-aware word of *rest into word; false when none is left.
static bool nextWord(const char** rest, std::string* word) {
    qxStrBuf* buf = qxStrBufCreate(64);
    const char* next = qxStrBufTokQuote(*rest, buf, wordSeps);
    if (next != nullptr) *word = qxStrBufString(buf);
    qxStrBufDestroy(buf);
    *rest = next != nullptr ? next : "";
    return next != nullptr;
}

static const char* skipSeps(const char* text) {
    return text + strspn(text, wordSeps);
}

// A value of the typespec from text (message 1069 when it has no reader).
static qxWord parseValue(qxTypespec* ts, const char* text, const char* line) {
    if (ts->base == nullptr || ts->base->fromString == nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_CMD_ARG_NO_PARSE, ts->name, line);
    }
    ts->base->fromString(text, ts->params);
    return qxTypeReturnDataV;
}

/*
 * vcCmdtable_CutArgs --
 *     Cuts substituted argument text into the values of the command's
 *     parameters, in order, while text remains.
 * Results:
 *     The number filled; values in words (which holds nparams entries).
 * Side effects:
 *     A value that does not convert frees the ones before it and the
 *     failure is thrown on.
 */
int vcCmdtable_CutArgs(vcCmd* cmd, const char* text, const char* line, qxWord* words) {
    int filled = 0;
    const char* rest = text;
    qxExTry(qxExAll, [&] {
        for (int i = 0; i < cmd->nparams; i++) {
            qxTypespec* ts = vcCmdTypespec(cmd, i);
            rest = skipSeps(rest);
            if (ts == qxStringRestOfLineVT) {
                if (*rest == '\0') break;
                words[i] = parseValue(ts, rest, line);
                rest = "";
            } else if (ts == qxStringRestOfLine1VT) {
                std::string trimmed(rest);
                trimmed.erase(trimmed.find_last_not_of(" \t\n\r\f\v") + 1);
                if (trimmed.empty()) break;
                words[i] = parseValue(ts, trimmed.c_str(), line);
                rest = "";
            } else if (ts == qxStrArrayVT) {
                std::vector<std::string> tokens;
                std::string word;
                while (nextWord(&rest, &word)) tokens.push_back(word);
                char** array = static_cast<char**>(qxMemMalloc((tokens.size() + 1) * sizeof(char*),
                                                               "StrArray"));
                for (size_t k = 0; k < tokens.size(); k++) array[k] = qxStrCpy(tokens[k].c_str());
                array[tokens.size()] = nullptr;
                words[i] = reinterpret_cast<qxWord>(array);
            } else {
                std::string word;
                if (*rest == '\0' || !nextWord(&rest, &word)) break;
                words[i] = ts == qxVoidVT ? 0 : parseValue(ts, word.c_str(), line);
            }
            filled = i + 1;
        }
    }, [&] {
        for (int i = 0; i < filled; i++) vcCmd_FreeValue(vcCmdTypespec(cmd, i), words[i]);
        qxExThrow(qxExTagV, qxExErrV);
    });
    return filled;
}

/*
 * vcCmdtable_ParseArgs --
 *     Runs a command found for a command line: the argument text is
 *     substituted and cut into typed values, the window's status line is
 *     cleared, and the command runs on the region's data with a copy of
 *     the event that names the region (and carries the command line when
 *     it has no text of its own).
 * Side effects:
 *     The failures of substitution and conversion are thrown; the
 *     command's own are reported by the run.
 */
void vcCmdtable_ParseArgs(vcCmd* cmd,            // the command
                          const char* argText,   // the text after its name, or null
                          const char* line,      // the whole command line
                          vcEvent* event,        // the event, or null
                          vcRegion* region)      // the region it runs on
{
    vcRef<vcCmd, vcCmdCopy, vcCmdFree> hold(cmd);
    char* text = vcCmdtable_SubstituteText(argText != nullptr ? argText : "");
    std::vector<qxWord> words(size_t(cmd->nparams) + 1, 0);
    vcCmdArgRoots roots(cmd, words.data(), cmd->nparams);
    int filled = 0;
    qxExTry(qxExAll, [&] { filled = vcCmdtable_CutArgs(cmd, text, line, words.data()); }, [&] {
        qxStrFree(text);
        qxExThrow(qxExTagV, qxExErrV);
    });
    qxStrFree(text);

    vcEvent* copy = event != nullptr ? vcEventDuplicate(event)
                                     : vcEventCreate(0, 0, 0, line, vcRegionWindow(region), region, nullptr);
    vcEventSetRegion(copy, region);
    if (vcEventString(copy) == nullptr) vcEventSetString(copy, line);
    vcWindow* window = vcEventWindow(copy);
    if (window != nullptr && vcWinIsAlive(window)) vcWinClearStatus(window);
    qxExTry(qxExAll, [&] {
        vcCmdRun(cmd, filled, words.data(), copy, vcRegionTypeSpec(region), vcRegionGetData(region));
    }, [&] {
        vcEventDestroy(copy);
        qxExThrow(qxExTagV, qxExErrV);
    });
    vcEventDestroy(copy);
}

/*
 * ----------------------------------------------------------------------
 * Running a command line
 * ----------------------------------------------------------------------
 */

// The commands of a region's facility whose names begin with a word.
struct PrefixMatches {
    vcRegion* region;
    std::vector<vcCmd*> cmds;
    std::vector<std::string> names;
};

struct PrefixSearch {
    const char* word;
    size_t length;
    PrefixMatches* into;
};

static int collectPrefix(qxWord value, const void* key, qxWord data, qxWord) {
    const char* name = static_cast<const char*>(key);
    PrefixSearch* search = reinterpret_cast<PrefixSearch*>(data);
    if (name[0] == '_' || strlen(name) < search->length) return 1;
    if (qxStrNicmp(name, search->word, int(search->length)) != 0) return 1;
    search->into->cmds.push_back(reinterpret_cast<vcCmd*>(value));
    search->into->names.push_back(name);
    return 1;
}

// The window in which a command line's failures are shown.
static vcWindow* lineWindow(vcEvent* event, qxDlistList* regions) {
    if (event != nullptr && vcEventWindow(event) != nullptr) return vcEventWindow(event);
    vcRegion* first = regions != nullptr ? static_cast<vcRegion*>(qxDlistHead(regions)) : nullptr;
    return first != nullptr && !vcRegionDestroyed(first) ? vcRegionWindow(first) : nullptr;
}

/*
 * reportAmbiguous --
 *     Without a display to offer the commands in: they are named in a
 *     Status error in the window, and none runs.
 */
static void reportAmbiguous(const std::string& word, std::vector<PrefixMatches>& found,
                            vcWindow* window) {
    std::string text = word + " matches more than one command (";
    for (PrefixMatches& m : found) {
        if (&m != &found.front()) text += "; ";
        text += std::string(vcRegionFac(m.region)->name) + ":";
        for (const std::string& name : m.names) text += " " + name;
    }
    text += ")";
    vcErrReport(window, nullptr, qxErrCreate2("vcore", qxErrSevStatus, text.c_str()));
}

/*
 * ----------------------------------------------------------------------
 * The "Completions" pop-up
 * ----------------------------------------------------------------------
 */

// What the pop-up offers (allocation tag "vcCmdtableCompletionInfo").  An
// entry's index packs its region's index in the upper 16 bits and the
// command's in the lower 16.
typedef struct vcCmdtableCompletionInfo {
    char* line;                 // the command line (a copy)
    char* argText;              // the text after the command's name (a copy), or null
    vcEvent* event;             // referenced, or null
    int nregions;
    int ncmds;
    vcRegion** regions;         // "CmdRegionArray", each referenced
    vcCmd** cmds;               // "CmdArray", each referenced
    int* firstCmd;              // each region's first command in cmds
    vcWindow* window;           // the pop-up, referenced
    int busy;                   // a picked command is running
    int selected;               // the entry Execute runs
} vcCmdtableCompletionInfo;

static void completionFree(vcCmdtableCompletionInfo* c) {
    qxStrFree(c->line);
    qxStrFree(c->argText);
    if (c->event != nullptr) vcEventDestroy(c->event);
    for (int i = 0; i < c->nregions; i++) vcRegionFree(c->regions[i]);
    for (int i = 0; i < c->ncmds; i++) vcCmdFree(c->cmds[i]);
    qxMemFree(c->regions);
    qxMemFree(c->cmds);
    qxMemFree(c->firstCmd);
    if (c->window != nullptr) vcWinFree(c->window);
    qxMemFlFree(c, sizeof(vcCmdtableCompletionInfo));
}

static int packIndex(int region, int cmd) {
    return region << 16 | cmd;
}

static vcCmd* cmdOf(vcCmdtableCompletionInfo* c, int packed) {
    return c->cmds[c->firstCmd[packed >> 16] + (packed & 0xffff)];
}

// The pop-up's destruction frees the record, unless a picked command is
// running (the run frees it afterwards).
static void completionGone(qxWord data, qxWord, qxWord, qxWord) {
    auto* c = reinterpret_cast<vcCmdtableCompletionInfo*>(data);
    if (!c->busy) completionFree(c);
}

/*
 * completionRun --
 *     Runs an entry with the line's arguments on its region, then closes
 *     the pop-up (or frees the record when the command closed it).
 */
static void completionRun(vcCmdtableCompletionInfo* c, int packed) {
    int region = packed >> 16;
    if (region < 0 || region >= c->nregions) return;
    vcCmd* cmd = cmdOf(c, packed);
    auto finish = [c] {
        c->busy = 0;
        if (c->window != nullptr && vcWinIsAlive(c->window)) {
            vcWinDestroy(c->window, nullptr);   // its notifier frees the record
        } else {
            completionFree(c);
        }
    };
    c->busy = 1;
    qxExTry(qxExAll, [&] {
        vcCmdtable_ParseArgs(cmd, c->argText, c->line, c->event, c->regions[region]);
    }, [&] {
        finish();
        qxExThrow(qxExTagV, qxExErrV);
    });
    finish();
}

static void executeFire(qxWord data, vcEvent*) {
    auto* c = reinterpret_cast<vcCmdtableCompletionInfo*>(data);
    completionRun(c, c->selected);
}

static void dismissFire(qxWord data, vcEvent*) {
    auto* c = reinterpret_cast<vcCmdtableCompletionInfo*>(data);
    if (c->window != nullptr && vcWinIsAlive(c->window)) vcWinDestroy(c->window, nullptr);
}

static void entryActivated(qxWord data, qxWord value, qxWord, qxWord) {
    completionRun(reinterpret_cast<vcCmdtableCompletionInfo*>(data), int(value));
}

// A highlighted entry becomes the selection, and its help shows in the
// pop-up's status line.
static void entryHighlighted(qxWord data, qxWord value, qxWord on, qxWord) {
    auto* c = reinterpret_cast<vcCmdtableCompletionInfo*>(data);
    if (!on) return;
    c->selected = int(value);
    if (c->window == nullptr || !vcWinIsAlive(c->window)) return;
    vcWinClearStatus(c->window);
    const char* help = vcCmdHelp(cmdOf(c, int(value)));
    if (help != nullptr) vcWinAddStatus(c->window, help);
}

static std::string messageText(int number, const char* arg) {
    char* text = arg != nullptr ? qxMsgAlloc(vcZbMsgFile(), number, arg)
                                : qxMsgAlloc(vcZbMsgFile(), number);
    std::string result = text != nullptr ? text : "";
    qxStrFree(text);
    // The text shown without its severity bracket.
    if (result.size() >= 3 && result[0] == '[' && result[2] == ']') result.erase(0, 3);
    return result;
}

static vcRegion* staticText(const char* name, const std::string& text) {
    qxWord value = reinterpret_cast<qxWord>(text.c_str());
    return vcRegionCreate1(name, vcStatusFacV, qxStringVT, &value, nullptr);
}

/*
 * completionTable --
 *     Per region a heading and a pick list of its commands (five to a
 *     row), in a table of one column.
 */
static vcRegion* completionTable(vcCmdtableCompletionInfo* c) {
    vcRegion* table = vcTableCreate("commands", 2 * c->nregions, 1);
    qxExTry(qxExAll, [&] {
        for (int r = 0; r < c->nregions; r++) {
            const char* facName = vcRegionFac(c->regions[r])->name;
            vcTableAdd(table, staticText(facName, messageText(VCORE_CMDLINE_FACILITY, facName)));
            int count = (r + 1 < c->nregions ? c->firstCmd[r + 1] : c->ncmds) - c->firstCmd[r];
            vcRegion* picks = vcPicklistCreate("picks", (count + 4) / 5, 5, nullptr);
            vcTableAdd(table, picks);
            for (int k = 0; k < count; k++) {
                qxWord packed = qxWord(packIndex(r, k));
                vcPicklistAdd(picks, vcCmdName(c->cmds[c->firstCmd[r] + k]), nullptr, qxIntVT, &packed);
            }
            qxWord data = reinterpret_cast<qxWord>(c);
            vcPicklistActivateNotify(picks, entryActivated, data);
            vcPicklistHighlightNotify(picks, entryHighlighted, data);
        }
    }, [&] {
        vcRegionDestroy(table);
        qxExThrow(qxExTagV, qxExErrV);
    });
    return table;
}

// The viewport of the commands, its size limited to 640 by 480.
static vcRegion* completionViewport(vcRegion* table) {
    vcRegion* scroll = vcScrollCreate(table, 10, 10, 0, 1);
    vgSize size;
    size.set = 0;
    if (!vcRegionSize(table, &size) || !(size.set & vgSizeIdealWidthSet)) return scroll;
    int32_t width = size.idealWidth, height = size.idealHeight;
    if (height > 480) {
        height = 480;
        width += 50;
    }
    if (width > 640) {
        width = 640;
        height = std::min(height + 50, 480);
    }
    vgSize* limited = vgSizeCreate(width, height, width, height, width, height);
    qxWord word = reinterpret_cast<qxWord>(limited);
    qxExTry(qxExAll, [&] {
        vscmGcVar value(vscmTypespecConsCopy(vgSizeT, &word));
        vscmGcVar prefs(vscmCons(vscmCons(vscmStaticStringToSymbol("size"), value.v), nullptr));
        vcRegionPrefSet(scroll, prefs.v);
    }, [&] {
        vgSizeFree(limited);
        vcRegionDestroy(scroll);
        qxExThrow(qxExTagV, qxExErrV);
    });
    vgSizeFree(limited);
    return scroll;
}

/*
 * vcCmdtable_Completions --
 *     Offers the commands that a command line's first word begins with in
 *     a pop-up "Completions" over the event's window: a text, per region
 *     (sorted by facility name) its commands sorted by name, and the
 *     buttons Execute (the highlighted command, at first the first one)
 *     and Dismiss.  Activating an entry runs it too.
 */
static void vcCmdtable_Completions(const char* line, const char* argText, vcEvent* event,
                                   std::vector<PrefixMatches>& found, vcWindow* window) {
    auto* c = static_cast<vcCmdtableCompletionInfo*>(
        qxMemFlAlloc(sizeof(vcCmdtableCompletionInfo), "vcCmdtableCompletionInfo"));
    size_t total = 0;
    for (const PrefixMatches& m : found) total += m.cmds.size();
    *c = vcCmdtableCompletionInfo{
        qxStrCpy(line),
        argText != nullptr && *argText != '\0' ? qxStrCpy(argText) : nullptr,
        event != nullptr ? vcEventCopy(event) : nullptr,
        int(found.size()),
        int(total),
        static_cast<vcRegion**>(qxMemMalloc(found.size() * sizeof(vcRegion*), "CmdRegionArray")),
        static_cast<vcCmd**>(qxMemMalloc(total * sizeof(vcCmd*), "CmdArray")),
        static_cast<int*>(qxMemMalloc(found.size() * sizeof(int), "CmdArray")),
        nullptr,
        0,
        0};
    int k = 0;
    for (size_t r = 0; r < found.size(); r++) {
        c->regions[r] = vcRegionCopy(found[r].region);
        c->firstCmd[r] = k;
        for (vcCmd* cmd : found[r].cmds) c->cmds[k++] = vcCmdCopy(cmd);
    }
    vcRegion* outer = nullptr;
    qxExTry(qxExAll, [&] {
        qxWord data = reinterpret_cast<qxWord>(c);
        std::string text;
        if (c->argText != nullptr) text = messageText(VCORE_CMDLINE_TEXT, line) + "\n";
        text += messageText(VCORE_CMDLINE_PICK, nullptr);
        outer = vcTableCreate("Completions", 3, 1);
        vcTableAdd(outer, staticText("text", text));
        vcTableAdd(outer, completionViewport(completionTable(c)));
        vcTableAdd(outer, vcButnRowCreate("cancel", nullptr, "Execute", "Execute", executeFire, data,
                                          "Dismiss", "Dismiss", dismissFire, data,
                                          static_cast<const char*>(nullptr)));
        vcTableRow(outer, -1, 1, 3, 5, 7, 5);
        int flags = vcWinNoCmdline | vcWinNoMacros;
        vcWindow* w = window != nullptr ? vcWinCreatePopup(window, outer, nullptr, flags)
                                        : vcWinCreateRegion(vcBrastileV, nullptr, outer, flags);
        c->window = vcWinCopy(w);
        vcWinDestroyNotify(w, completionGone, data);
        // The keys move the highlight in the first list from the start.
        vcRegionSetFocus(outer, vcRegionFindFac(outer, vcPicklistFacV));
    }, [&] {
        if (c->window != nullptr) {
            vcWinDestroy(c->window, nullptr);   // frees the record
        } else {
            if (outer != nullptr && !vcRegionDestroyed(outer)) vcRegionDestroy(outer);
            completionFree(c);
        }
        qxExThrow(qxExTagV, qxExErrV);
    });
}

// Sorts the matches: regions by facility name, each one's commands by name.
static void sortMatches(std::vector<PrefixMatches>& found) {
    auto less = [](const char* a, const char* b) { return qxStrNicmp(a, b, 1 << 30) < 0; };
    std::sort(found.begin(), found.end(), [&](const PrefixMatches& a, const PrefixMatches& b) {
        return less(vcRegionFac(a.region)->name, vcRegionFac(b.region)->name);
    });
    for (PrefixMatches& m : found) {
        std::vector<size_t> order(m.cmds.size());
        for (size_t i = 0; i < order.size(); i++) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](size_t a, size_t b) { return less(m.names[a].c_str(), m.names[b].c_str()); });
        PrefixMatches sorted{m.region, {}, {}};
        for (size_t i : order) {
            sorted.cmds.push_back(m.cmds[i]);
            sorted.names.push_back(m.names[i]);
        }
        m = std::move(sorted);
    }
}

/*
 * vcCmdtableRun --
 *     Runs a typed command line with the command tables of the listed
 *     regions (one region per facility, in order).  The first word, after
 *     one abbreviation expansion and in lower case, is a command's exact
 *     name in the first table that has it, else the unique prefix (of any
 *     case) of one command name not beginning with "_".
 * Results:
 *     1 when the line was handled (empty, run, or ambiguous: the
 *     commands offered in a "Completions" pop-up), 0 when nothing matched.
 * Side effects:
 *     Frees the list.  Substitution and conversion failures are thrown.
 */
int vcCmdtableRun(qxDlistList* regions,   // the regions, consumed
                  const char* text,       // the command line
                  vcEvent* event)         // the event, or null
{
    std::vector<vcRegion*> list;
    if (regions != nullptr) {
        for (void* e = qxDlistHead(regions); e != nullptr; e = qxDlistNxtElement(regions)) {
            list.push_back(static_cast<vcRegion*>(e));
        }
    }
    vcWindow* window = lineWindow(event, regions);
    if (regions != nullptr) qxDlistFreeList(regions);

    std::string line = text != nullptr ? text : "";
    const char* rest = line.c_str();
    std::string word;
    if (!nextWord(&rest, &word)) return 1;
    const char* expansion = vcCmdtableAbbrev(word.c_str());
    if (expansion != nullptr) {
        line = std::string(expansion) + " " + rest;
        rest = line.c_str();
        if (!nextWord(&rest, &word)) return 1;
    }
    std::string restText = rest;
    for (char& c : word) c = char(tolower(static_cast<unsigned char>(c)));

    for (vcRegion* region : list) {
        vcFacility* fac = vcRegionFac(region);
        vcCmd* cmd = fac != nullptr && fac->commands != nullptr ? vcCmdtableGet(fac->commands, word.c_str())
                                                                 : nullptr;
        if (cmd != nullptr) {
            vcCmdtable_ParseArgs(cmd, restText.c_str(), line.c_str(), event, region);
            return 1;
        }
    }

    std::vector<PrefixMatches> found;
    size_t total = 0;
    for (vcRegion* region : list) {
        vcFacility* fac = vcRegionFac(region);
        if (fac == nullptr || fac->commands == nullptr) continue;
        PrefixMatches m{region, {}, {}};
        PrefixSearch search{word.c_str(), word.size(), &m};
        qxSymLoop(fac->commands->table, collectPrefix, reinterpret_cast<qxWord>(&search), 0);
        if (m.cmds.empty()) continue;
        total += m.cmds.size();
        found.push_back(std::move(m));
    }
    if (total == 0) return 0;
    if (total > 1) {
        sortMatches(found);
        if (vcBrastileV == nullptr || vcZbDdisplay(vcBrastileV) == nullptr) {
            reportAmbiguous(word, found, window);
        } else {
            vcCmdtable_Completions(line.c_str(), restText.c_str(), event, found,
                                   window != nullptr && vcWinIsAlive(window) ? window : nullptr);
        }
        return 1;
    }
    vcCmdtable_ParseArgs(found[0].cmds[0], restText.c_str(), line.c_str(), event, found[0].region);
    return 1;
}

/*
 * ----------------------------------------------------------------------
 * Arguments as command-line text
 * ----------------------------------------------------------------------
 */

static const char* formatValue(qxTypespec* ts, qxWord value, qxStrBuf* buf) {
    qxStrBufClear(buf);
    if (ts->base != nullptr && ts->base->toString != nullptr) {
        ts->base->toString(&value, ts->params, qxTypeEmitStrBuf, buf);
    }
    qxStrBufAppendChar(buf, '\0');
    return qxStrBufString(buf);
}

/*
 * vcCmdlineArgsToString --
 *     The command-line text of an argument vector: each value in its
 *     typespec's text form, separated by blanks, written so that the
 *     command line reads the same arguments back: words holding blanks or
 *     quotes are quoted, every "$" is doubled, the elements of a string
 *     array are words of their own, rest-of-line texts go as they are.
 * Results:
 *     A new string ("" for no arguments).
 */
char* vcCmdlineArgsToString(vcCmd* cmd, const qxWord* args, int count) {
    qxStrBuf* out = qxStrBufCreate(64);
    qxStrBuf* token = qxStrBufCreate(64);
    for (int i = 0; i < count && i < cmd->nparams; i++) {
        qxTypespec* ts = vcCmdTypespec(cmd, i);
        if (i > 0) qxStrBufAppendChar(out, ' ');
        if (ts == qxStrArrayVT) {
            char** array = reinterpret_cast<char**>(args[i]);
            for (int k = 0; array != nullptr && array[k] != nullptr; k++) {
                if (k > 0) qxStrBufAppendChar(out, ' ');
                qxStrBufUntokQuote(array[k], out, QX_STR_UNTOK_DOLLAR | QX_STR_UNTOK_QUOTE, wordSeps);
            }
            continue;
        }
        bool rest = ts == qxStringRestOfLineVT || ts == qxStringRestOfLine1VT;
        qxStrBufUntokQuote(formatValue(ts, args[i], token), out,
                           rest ? QX_STR_UNTOK_DOLLAR : QX_STR_UNTOK_DOLLAR | QX_STR_UNTOK_QUOTE,
                           wordSeps);
    }
    qxStrBufAppendChar(out, '\0');
    char* result = qxStrCpy(qxStrBufString(out));
    qxStrBufDestroy(token);
    qxStrBufDestroy(out);
    return result;
}

/*
 * ----------------------------------------------------------------------
 * The script package "vcCmdtable"
 * ----------------------------------------------------------------------
 */

static vcCmdtable* sCreate(const char* name, vscmSexp env) {
    return vcCmdtableCreate(name != nullptr ? vscmSymbolToString(vscmStringToSymbol(name)) : nullptr,
                            env);
}

static void sDestroy(vcCmdtable* table) { vcCmdtableDestroy(table); }
static void sAdd(vcCmdtable* table, const char* name, vcCmd* cmd) { vcCmdtableAdd(table, name, cmd); }
static void sSetExpVal(const char* text) { setExpValue(text); }
static char* sSubstitute(const char* text) { return vcCmdtable_SubstituteText(text); }

static const vscmCallbackRec tableRows[] = {
    {vcScriptFn<sCreate>, "Create", vcCmdtableVT, 2, {qxStringVT, vscmVT}},
    {vcScriptFn<sDestroy>, "Destroy", qxVoidVT, 1, {vcCmdtableVT}},
    {vcScriptFn<sAdd>, "Add", qxVoidVT, 3, {vcCmdtableVT, qxStringVT, vcCmdVT}},
    {vcScriptFn<sSetExpVal>, "_SetExpVal", qxVoidVT, 1, {qxStringVT}},
    {vcScriptFn<sSubstitute>, "Substitute", qxStringVT, 1, {qxStringVT}},
};

static void expValueFree() {
    qxStrFree(expValueV);
    expValueV = nullptr;
}

/*
 * vcCmdtableInit --
 *     Registers the script package "vcCmdtable" with the typespec of
 *     command tables, its functions and the global variable
 *     "_cmdline_exp"; the first initialiser of start-up, because every
 *     facility gets a table.
 */
void vcCmdtableInit() {
    vscmSexp package = vscmRegisterPackage("vcCmdtable");
    vscmRegisterType(vcCmdtableVT, package);
    for (const vscmCallbackRec& row : tableRows) vscmRegisterCallback(package, &row);
    vscmDefvar(vscmStaticStringToSymbol("_cmdline_exp"), nullptr, nullptr);
    qxOnExitAdd2(expValueFree);
}
