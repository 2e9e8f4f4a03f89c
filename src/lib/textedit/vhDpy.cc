// vhDpy.cc -- the help viewer: one help document in a window, a section at
// a time (a title line, the text in a read-only editor, previous and next
// buttons), moving by name, number and order, re-targeted to other help
// files, and searching help files for a regular expression.

#include "vh.h"

#include "quorrMsg.h"
#include "vtxBuf.h"
#include "vtxCmd.h"
#include "vtxLine.h"
#include "vtxPub.h"

#include "vcErr.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcStatus.h"
#include "vcTable.h"
#include "vcWin.h"
#include "vcZb.h"
#include "vcZbUtil.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmStr.h"
#include "vscmSym.h"
#include "vscmType.h"

#include "qxEx.h"
#include "qxErr.h"
#include "qxMem.h"
#include "qxRegexp.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "vsPath.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

// The text of a display: its document's title.
static const char* dpyFormat(qxWord value) {
    const vhDpy* d = reinterpret_cast<const vhDpy*>(value);
    return d == nullptr || d->document == nullptr ? "" : d->document->chapter;
}
static const qxTypePtrOps dpyOps = {dpyFormat, nullptr, nullptr};
constinit qxTypespec vhDpyTS = {"vhDpyVT", &qxPointerNoAllocTB, &dpyOps, 1};

// Which files a search reads, and what of them.
static const char* const topicsNames[] = {"AllTopics", "CurrentTopicOnly"};
static const qxTypeEnumParams topicsParams = {2, topicsNames};
constinit qxTypespec vhSearchTopicsTS = {"vhSearchTopicsVT", &qxEnumTB, &topicsParams, 1};
static const char* const scopeNames[] = {"AllText", "TableOfContentsOnly"};
static const qxTypeEnumParams scopeParams = {2, scopeNames};
constinit qxTypespec vhSearchScopeTS = {"vhSearchScopeVT", &qxEnumTB, &scopeParams, 1};
enum { vhAllTopics = 0, vhCurrentTopicOnly = 1 };
enum { vhAllText = 0, vhTableOfContentsOnly = 1 };

vcFacility* vhFacV;

// The editor attribute of block titles.
enum { kBlockTitleAttr = 80 };

// The help file shown when the one asked for cannot be read.
static const char kFallback[] = "intro";

/*
 * ----------------------------------------------------------------------
 * Showing a section
 * ----------------------------------------------------------------------
 */

// The title line shows text alone.
static void setTitle(vhDpy* d, const char* text) {
    vcStatusClear(d->title);
    vcStatusAdd(d->title, text);
}

// The section reader's line callback: the text into the editor, a
// section title into the title line.
static void sectionLine(qxWord arg, const char* line, int kind) {
    vhDpy* d = reinterpret_cast<vhDpy*>(arg);
    if (kind == vhLineSectionTitle) setTitle(d, line);
    else vtxFastAppend(d->text, line, kind == vhLineBlockTitle ? kBlockTitleAttr : 0);
    vtxFastAppend(d->text, "\n", 0);
}

static void enableButtons(vhDpy* d) {
    int last = d->document->section_count - 1;
    vcRegionEnable(d->prev_button, d->current > 0, 1);
    vcRegionEnable(d->next_button, d->current >= 0 && d->current < last, 1);
}

/*
 * showSection --
 *     Shows section n: its name in the title line (unless a section title
 *     line replaces it) and its lines in the editor.  The section already
 *     shown is shown again only when forced, which moves the editor to its
 *     top.
 * Side effects:
 *     The buttons follow the section; a section that cannot be read
 *     passes its failure on (the editor stays read only).
 */
static void showSection(vhDpy* d,       // the display
                        int n,          // the section, 0 .. count - 1
                        bool force,     // show it again when it is shown
                        bool update) {  // update the editor afterwards
    if (n == d->current) {
        if (!force) return;
        vtxMove(d->text, 1, 0);
        vtxUpdate(d->text);
        return;
    }
    d->current = n;
    setTitle(d, d->document->sections[n].name);
    vtx* e = d->text;
    vtxReadOnly(e, 0);
    qxExTry(qxExAll, [&] {
        vtxClear(e);
        vhFileReadSection(d->document, n, sectionLine, reinterpret_cast<qxWord>(d));
        vtxFastAppendFinished(e);
    }, [&] {
        vtxFastAppendFinished(e);
        vtxReadOnly(e, 1);
        enableButtons(d);
        qxExThrow(qxExTagV, qxExErrV);
    });
    vtxReadOnly(e, 1);
    vtxMove(e, 1, 0);
    if (update) vtxUpdate(e);
    enableButtons(d);
}

// A document without sections shows nothing.
static void showNothing(vhDpy* d) {
    d->current = -1;
    setTitle(d, "");
    vtxReadOnly(d->text, 0);
    vtxClear(d->text);
    vtxReadOnly(d->text, 1);
    vtxUpdate(d->text);
    enableButtons(d);
}

static void showFirst(vhDpy* d, bool force, bool update) {
    if (d->document->section_count == 0) showNothing(d);
    else showSection(d, 0, force, update);
}

/*
 * ----------------------------------------------------------------------
 * Moving
 * ----------------------------------------------------------------------
 */

/*
 * vhDpyWarpNamed --
 *     Shows the first section whose name equals name, letter case aside
 *     (forced and updated); a null or empty name shows section 0.
 * Side effects:
 *     Throws 1002 (the name, the document title) when there is none.
 */
void vhDpyWarpNamed(vhDpy* d,               // the display
                    const char* name) {     // section name, or null
    if (name == nullptr || *name == '\0') {
        showFirst(d, true, true);
        return;
    }
    quorrDocument* doc = d->document;
    for (int i = 0; i < doc->section_count; i++) {
        if (qxStrIcmp(doc->sections[i].name, name) == 0) {
            showSection(d, i, true, true);
            return;
        }
    }
    qxExThrowBuild(qxExFailed, nullptr, QUORR_MSG_FILE, QUORR_NO_SECTION, name,
                   static_cast<const char*>(vhTitle(doc)));
}

/*
 * vhDpyWarpNext, vhDpyWarpPrev --
 *     Show the next or the previous section.
 * Side effects:
 *     Throw 1010 at the last section (or beyond), 1011 at the first.
 */
void vhDpyWarpNext(vhDpy* d) {
    if (d->current >= d->document->section_count - 1)
        qxExThrowBuild(qxExFailed, nullptr, QUORR_MSG_FILE, QUORR_AT_LAST);
    showSection(d, d->current + 1, false, true);
}

void vhDpyWarpPrev(vhDpy* d) {
    if (d->current <= 0) qxExThrowBuild(qxExFailed, nullptr, QUORR_MSG_FILE, QUORR_AT_FIRST);
    showSection(d, d->current - 1, false, true);
}

/*
 * vhDpyWarpNumber --
 *     Shows section n (forced and updated).
 * Side effects:
 *     Throws 1003 (n, the title, the count) for a number outside
 *     0 .. count - 1; the section shown stays.
 */
void vhDpyWarpNumber(vhDpy* d, long n) {
    quorrDocument* doc = d->document;
    if (n < 0 || n >= doc->section_count) {
        qxExThrowBuild(qxExFailed, nullptr, QUORR_MSG_FILE, QUORR_BAD_NUMBER, n,
                       static_cast<const char*>(vhTitle(doc)), long(doc->section_count));
    }
    showSection(d, int(n), true, true);
}

/*
 * warpNewTopic --
 *     Shows another file and a section of it, reporting every failure in
 *     the display's window: the document is re-read from the file (a new
 *     file re-titles the window); then with a section name the section of
 *     that name (section 0 when there is none, the error reported), else
 *     section number (not forced; updated when update is set), and with no
 *     number (-1) section 0.
 */
static void warpNewTopic(vhDpy* d, const char* file, const char* section, long number,
                         bool update) {
    vcWindow* w = vhDpyWindow(d);
    qxExTry(qxExFailed, [&] {
        if (vhFileReread(d->document, file)) {
            d->current = -1;
            if (w != nullptr) vcWinSetTitle(w, vhTitle(d->document));
        }
        if (section != nullptr && *section != '\0') {
            qxExTry(qxExFailed, [&] { vhDpyWarpNamed(d, section); }, [&] {
                qxErr* error = qxExErrV;
                qxExErrV = nullptr;
                showFirst(d, false, true);
                vcErrReport(w, nullptr, error);
            });
        } else if (number >= 0 && number < d->document->section_count) {
            showSection(d, int(number), false, update);
        } else {
            showFirst(d, false, true);
        }
    }, [&] {
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        vcErrReport(w, nullptr, error);
    });
}

// Shows another file at a section (by name; the first one without).
void vhDpyWarpNewTopic(vhDpy* d, const char* file, const char* section) {
    warpNewTopic(d, file, section, -1, true);
}

/*
 * ----------------------------------------------------------------------
 * Errors shown once the window is drawn
 * ----------------------------------------------------------------------
 */

// An error waiting for its window's next refresh.  It lives as long as the
// window: the refresh reports the error, the window's end frees the record
// (and the error, when no refresh came).
typedef struct vhQueued {
    vcWindow* window;
    qxErr* error;
} vhQueued;

static void queuedRefresh(qxWord data, qxWord, qxWord, qxWord) {
    vhQueued* q = reinterpret_cast<vhQueued*>(data);
    qxErr* error = q->error;
    q->error = nullptr;
    if (error != nullptr) vcErrReport(q->window, nullptr, error);
}

static void queuedGone(qxWord data, qxWord, qxWord, qxWord) {
    vhQueued* q = reinterpret_cast<vhQueued*>(data);
    if (q->error != nullptr) qxErrDestroy(q->error);
    qxMemFree(q);
}

/*
 * vhDpyQueueError --
 *     Asks the display's window to report an error at its next refresh.
 * Side effects:
 *     Takes the error over.
 */
void vhDpyQueueError(vhDpy* d, qxErr* error) {
    vcWindow* w = vhDpyWindow(d);
    if (w == nullptr) {
        vcErrReport(nullptr, nullptr, error);
        return;
    }
    vhQueued* q = static_cast<vhQueued*>(qxMemCalloc(1, sizeof(vhQueued), "vhQueued"));
    q->window = w;
    q->error = error;
    vcWinDestroyNotify(w, queuedGone, reinterpret_cast<qxWord>(q));
    vcWinCallOnRefresh(w, queuedRefresh, reinterpret_cast<qxWord>(q));
}

/*
 * ----------------------------------------------------------------------
 * Displays
 * ----------------------------------------------------------------------
 */

static void prevFire(qxWord data, vcEvent*) {
    vhDpyWarpPrev(reinterpret_cast<vhDpy*>(data));
}

static void nextFire(qxWord data, vcEvent*) {
    vhDpyWarpNext(reinterpret_cast<vhDpy*>(data));
}

/*
 * vhDpyCreate --
 *     Makes a display of a document in a top-level window of its own: the
 *     display region (named by the title) holding the table "quorrTable"
 *     of the title line, the text region "quorrText" and the button table
 *     "quorrButtons" (previous, next).
 * Results:
 *     The display, in the document's display list; nothing shown yet.
 * Side effects:
 *     Calls the facility's script function "SetMainWindow" with the
 *     window.  A failure leaves nothing behind but the document.
 */
vhDpy* vhDpyCreate(vcWindow* parent,          // the window asking (its shell)
                   quorrDocument* doc) {      // the document to show
    vhDpy* d = static_cast<vhDpy*>(qxMemCalloc(1, sizeof(vhDpy), "quorrDisplay"));
    d->document = doc;
    d->current = -1;
    qxWord word = reinterpret_cast<qxWord>(d);
    d->region = vcRegionAlloc(vhTitle(doc), vhFacV, &word, 1);
    // From here the region owns the record: its "_Destroy" frees it.
    qxExTry(qxExAll, [&] {
        d->title = vcStatusCreate("quorrTitle");
        vcRegion* body = d->title;
        d->table = vcTableCreate("quorrTable", 3, 1);
        vcRegionAddChild(d->region, d->table);
        vcTableAdd(d->table, body);
        qxWord empty = reinterpret_cast<qxWord>("");
        vcRegion* text = vcRegionCreate("quorrText", vtxFacV, qxStringVT, &empty, "width", qxWord(85),
                                        "height", qxWord(20), "scratch", qxWord(1), "macro_on",
                                        qxWord(1), static_cast<const char*>(nullptr));
        vcTableAdd(d->table, text);
        vcRegionFocusInhibit(text);
        vcRegionData(text, vtxVT);
        d->text = reinterpret_cast<vtx*>(qxTypeReturnDataV);
        vtxReadOnly(d->text, 1);
        vcRegion* buttons = vcTableCreate("quorrButtons", 1, 2);
        vcTableAdd(d->table, buttons);
        d->prev_button = vcZbIconButtonCreate("quorr.left_button", "arrow-l", nullptr, prevFire, word,
                                              nullptr);
        vcTableAdd(buttons, d->prev_button);
        d->next_button = vcZbIconButtonCreate("quorr.right_button", "arrow-r", nullptr, nextFire, word,
                                              nullptr);
        vcTableAdd(buttons, d->next_button);
        vcTableCol(buttons, 0, 0, 1, 1, 1, 9);
        vcTableCol(buttons, 1, 0, 1, 1, 1, 3);
        vcBrastile* shell = parent != nullptr && vcWinIsAlive(parent) ? parent->shell : vcBrastileV;
        d->window = vcWinCreateRegion(shell, nullptr, d->region, vcWinNoBindings);
    }, [&] {
        d->document = nullptr;   // not the display's to free
        if (!vcRegionDestroyed(d->region)) vcRegionDestroy(d->region);
        qxExThrow(qxExTagV, qxExErrV);
    });
    vhAddDpy(doc, d);
    enableButtons(d);
    qxWord window = reinterpret_cast<qxWord>(d->window);
    qxTypespec* const types[] = {vcWindowVT};
    vscmFuncall(vscmStringToSymbol("SetMainWindow"), vcFacEnv(vhFacV), qxVoidVT, 1, types, &window);
    return d;
}

/*
 * vhDpyDestroy --
 *     Takes the display from its document (which goes with its last
 *     display) and frees the record.
 */
void vhDpyDestroy(vhDpy* d) {
    if (d->document != nullptr) vhRemoveDpy(d->document, d);
    qxMemFree(d);
}

quorrDocument* vhDpyHlp(vhDpy* d) {
    return d->document;
}

vcRegion* vhDpyRegion(vhDpy* d) {
    return d->region;
}

// The window of the display's region (null once it has none).
vcWindow* vhDpyWindow(vhDpy* d) {
    if (d == nullptr || d->region == nullptr || vcRegionDestroyed(d->region)) return nullptr;
    vcWindow* w = vcRegionWindow(d->region);
    return w != nullptr ? w : d->window;
}

/*
 * vhCreateDisplay --
 *     Opens help on a section of a help file in a new display.  A file
 *     that cannot be read gives the help file "intro" instead (at its
 *     first section), and its failure is reported in the new window once
 *     it is drawn; so is a section that the file does not have (the first
 *     one is shown).
 * Results:
 *     The display.
 * Side effects:
 *     Throws the file's own failure when "intro" cannot be read either.
 */
vhDpy* vhCreateDisplay(vcWindow* parent,        // the window asking
                       const char* file,        // help file name
                       const char* section) {   // section name, or null
    qxErr* kept = nullptr;
    quorrDocument* doc = nullptr;
    qxExTry(qxExFailed, [&] { doc = vhFileRead(file); }, [&] {
        kept = qxExErrV;
        qxExErrV = nullptr;
    });
    if (doc == nullptr) {
        qxExTry(qxExFailed, [&] { doc = vhFileRead(kFallback); }, [&] {
            qxExDispose();
            qxExThrow(qxExFailed, kept);
        });
    }
    vhDpy* d = nullptr;
    qxExTry(qxExAll, [&] { d = vhDpyCreate(parent, doc); }, [&] {
        vhFree(doc);
        if (kept != nullptr) qxErrDestroy(kept);
        qxExThrow(qxExTagV, qxExErrV);
    });
    qxExTry(qxExFailed, [&] {
        if (kept == nullptr) vhDpyWarpNamed(d, section);
        else showFirst(d, false, true);
    }, [&] {
        kept = qxExErrV;
        qxExErrV = nullptr;
        qxExTry(qxExFailed, [&] { showFirst(d, false, true); }, [&] {
            kept = qxErrAppend(kept, qxExErrV);
            qxExErrV = nullptr;
        });
    });
    if (kept != nullptr) vhDpyQueueError(d, kept);
    return d;
}

/*
 * ----------------------------------------------------------------------
 * Searching
 * ----------------------------------------------------------------------
 */

/*
 * vhDpyIgnoreCase --
 *     Rewrites a pattern to match letters of either case: each letter
 *     outside a bracket expression and not after a backslash becomes
 *     "[" upper lower "]"; everything else stays as it is.
 * Results:
 *     The rewritten pattern.
 */
std::string vhDpyIgnoreCase(const char* pattern) {
    std::string out;
    const char* p = pattern;
    while (*p != '\0') {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\\') {
            out += *p++;
            if (*p != '\0') out += *p++;
        } else if (c == '[') {
            // A bracket expression runs to the "]" that is not its first
            // character (after a "^").
            const char* q = p + 1;
            if (*q == '^') q++;
            if (*q == ']') q++;
            while (*q != '\0' && *q != ']') q++;
            if (*q == ']') q++;
            out.append(p, size_t(q - p));
            p = q;
        } else if (isalpha(c)) {
            out += '[';
            out += char(toupper(c));
            out += char(tolower(c));
            out += ']';
            p++;
        } else {
            out += *p++;
        }
    }
    return out;
}

// vhDpySearchLine's walk, with fn taking each match.
template <class Fn>
static int searchLine(qxRegexp* re, const char* line, Fn&& fn) {
    size_t length = strlen(line);
    size_t from = 0;
    int found = 0;
    qxRegexpMatch m;
    while (from <= length && qxRegexpExecFrom(re, &m, line, from)) {
        size_t start = size_t(m.startp[0] - line), end = size_t(m.endp[0] - line);
        fn(start, end);
        found++;
        from = end > start ? end : end + 1;
    }
    return found;
}

/*
 * vhDpySearchLine --
 *     Finds every match of a program in a line, from its start: the
 *     search starts again where a match ended, one byte further after an
 *     empty match, and "^" stands only for the line's own start.
 * Results:
 *     The number of matches; fn (start, end) gets each one in order.
 */
int vhDpySearchLine(qxRegexp* re, const char* line, void (*fn)(qxWord, long, long), qxWord arg) {
    return searchLine(re, line, [&](size_t start, size_t end) { fn(arg, long(start), long(end)); });
}

namespace {
// One search hit.
struct Hit {
    std::string label, file, section;
    long number, line, start, end;
};

// What the line callback of a search needs.
struct SectionSearch {
    qxRegexp* re;
    std::vector<Hit>* hits;
    const std::string* label;     // "%s : %d" is made of it
    const std::string* file;
    const char* section;
    long number;
    long line;                    // lines delivered so far
    long* running;                // the hit number
};
}  // namespace

static void searchSectionLine(qxWord arg, const char* line, int) {
    SectionSearch* s = reinterpret_cast<SectionSearch*>(arg);
    s->line++;
    searchLine(s->re, line, [&](size_t start, size_t end) {
        ++*s->running;
        std::string label = *s->label + " : " + std::to_string(*s->running);
        s->hits->push_back({label, *s->file, s->section, s->number, s->line, long(start), long(end)});
    });
}

/*
 * searchDocument --
 *     Adds the hits of one document: per section, its name when it
 *     matches (line 1, start and end 0), then with all the text every
 *     match of every line.
 */
static void searchDocument(quorrDocument* doc, const std::string& file, qxRegexp* re,
                           int topics, int scope, std::vector<Hit>* hits) {
    long running = 0;
    for (int i = 0; i < doc->section_count; i++) {
        const char* name = doc->sections[i].name;
        std::string label = topics == vhCurrentTopicOnly ? name : vhTitle(doc);
        qxRegexpMatch m;
        if (qxRegexpExec(re, &m, name)) hits->push_back({label, file, name, i, 1, 0, 0});
        if (scope != vhAllText) continue;
        if (topics == vhCurrentTopicOnly) running = 0;
        SectionSearch s{re, hits, &label, &file, name, i, 0, &running};
        vhFileReadSection(doc, i, searchSectionLine, reinterpret_cast<qxWord>(&s));
    }
}

// The help file named by an element of a topic list: its second item.
static const char* topicFile(vscmSexp element) {
    if (vscmIsPair(element) && vscmIsPair(vscmCdr(element))) {
        const char* text = vscmStrText(vscmCar(vscmCdr(element)));
        if (text != nullptr) return text;
    }
    qxExThrowBuild(qxExFailed, nullptr, QUORR_MSG_FILE, QUORR_BAD_TOPIC,
                   static_cast<const char*>(vscmSexpToString(element)));
}

/*
 * searchFile --
 *     Searches one help file: the display's own document when the name
 *     leads to its open file, else the file read for the search and freed
 *     afterwards, however the search ends.
 */
static void searchFile(vhDpy* d, const char* name, qxRegexp* re, int topics, int scope,
                       std::vector<Hit>* hits) {
    char path[VS_PATH_SIZE];
    vhFileFind(name, path);
    if (d->document->file != nullptr && strcmp(path, d->document->file_name) == 0) {
        searchDocument(d->document, name, re, topics, scope, hits);
        return;
    }
    quorrDocument* doc = vhFileRead(path);
    qxExTry(qxExAll, [&] { searchDocument(doc, name, re, topics, scope, hits); }, [&] {
        vhFree(doc);
        qxExThrow(qxExTagV, qxExErrV);
    });
    vhFree(doc);
}

/*
 * vhDpyGetSearchHits --
 *     Searches help files for a regular expression ("GetSearchHits").
 * Results:
 *     The list of hits in the order found, each (label, file name, section
 *     name, section number, line number, start, end).
 * Side effects:
 *     Throws the regular expression's failure for a bad pattern, 1004 for
 *     a topic list element without a file name, and the failures of the
 *     files read.
 */
static vscmSexp vhDpyGetSearchHits(vhDpy* d, const char* pattern, int ignoreCase, int topics,
                                   int scope, vscmSexp topicList) {
    vscmGcGuard guardList(&topicList);
    std::string source = ignoreCase ? vhDpyIgnoreCase(pattern != nullptr ? pattern : "")
                                    : std::string(pattern != nullptr ? pattern : "");
    qxRegexp* re = qxRegexpCompile(source.c_str());
    std::vector<Hit> hits;
    qxExTry(qxExAll, [&] {
        if (topics == vhCurrentTopicOnly) {
            searchDocument(d->document, d->document->file_name, re, topics, scope, &hits);
        } else {
            for (vscmSexp p = topicList; vscmIsPair(p); p = vscmCdr(p)) {
                std::string file = topicFile(vscmCar(p));
                searchFile(d, file.c_str(), re, topics, scope, &hits);
            }
        }
    }, [&] {
        qxRegexpDestroy(re);
        qxExThrow(qxExTagV, qxExErrV);
    });
    qxRegexpDestroy(re);
    vscmGcVar list(nullptr);
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
        vscmGcVar item(nullptr);
        for (double n : {double(it->end), double(it->start), double(it->line), double(it->number)})
            item = vscmCons(vscmFlocons(n), item);
        item = vscmCons(vscmStrcons(it->section.c_str()), item);
        item = vscmCons(vscmStrcons(it->file.c_str()), item);
        item = vscmCons(vscmStrcons(it->label.c_str()), item);
        list = vscmCons(item, list);
    }
    return list;
}

/*
 * vhDpyHiliteSearchHit --
 *     Shows a hit: the file's section by number (as a new-topic warp
 *     without a name), then the cursor at (line, start) for an empty hit,
 *     else the hit selected; the editor updated.
 */
static void vhDpyHiliteSearchHit(vhDpy* d, const char* file, const char*, long number, long line,
                                 long start, long end) {
    vtx* e = d->text;
    vtxClearSelection(e);
    warpNewTopic(d, file, nullptr, number, false);
    vtxLine* l = line >= 1 && line <= long(e->line_count) ? vtx_LineNumbered(e, line) : nullptr;
    long length = l != nullptr ? vtx_LineLength(l) : 0;
    long c1 = l != nullptr ? vtx_LineColOfIndex(l, std::clamp(start, 0L, length)) : 0;
    long c2 = l != nullptr ? vtx_LineColOfIndex(l, std::clamp(end, 0L, length)) : 0;
    if (start == end) vtxMove(e, line, c1);
    else vtxSelectSpan(e, line, c1, c2);
    vtxUpdate(e);
}

/*
 * ----------------------------------------------------------------------
 * Script callbacks
 * ----------------------------------------------------------------------
 */

static void sDestroy(vhDpy* d) { vhDpyDestroy(d); }
static void sWarpNext(vhDpy* d, vcEvent*) { vhDpyWarpNext(d); }
static void sWarpPrev(vhDpy* d, vcEvent*) { vhDpyWarpPrev(d); }
static void sWarpNamed(vhDpy* d, vcEvent*, const char* name) { vhDpyWarpNamed(d, name); }
static void sWarpNumber(vhDpy* d, vcEvent*, unsigned long n) {
    vhDpyWarpNumber(d, n > unsigned(INT_MAX) ? -1L : long(n));
}

// "GetContents": (section name, section number) per section.
static vscmSexp sGetContents(vhDpy* d) {
    quorrDocument* doc = d->document;
    vscmGcVar list(nullptr);
    for (int i = doc->section_count - 1; i >= 0; i--) {
        vscmGcVar pair(vscmCons(vscmFlocons(i), nullptr));
        pair = vscmCons(vscmStrcons(doc->sections[i].name), pair);
        list = vscmCons(pair, list);
    }
    return list;
}

// "FileGetTitle": a copy of a help file's title.
static char* sFileGetTitle(const char* file) {
    quorrDocument* doc = vhFileRead(file);
    char* title = qxStrCpy(vhTitle(doc));
    vhFree(doc);
    return title;
}

static void sWarpNewTopic(vhDpy* d, const char* file, const char* section) {
    vhDpyWarpNewTopic(d, file, section);
}

static vhDpy* sCreateDisplay(vcWindow* w, const char* file, const char* section) {
    return vhCreateDisplay(w, file, section);
}

static vscmSexp sDpyRegion(vhDpy* d) {
    qxWord word = reinterpret_cast<qxWord>(d->region);
    return vscmTypespecConsCopy(vcRegionVT, &word);
}

static vscmSexp sDpyVtx(vhDpy* d) {
    qxWord word = reinterpret_cast<qxWord>(d->text);
    return vscmTypespecConsCopy(vtxVT, &word);
}

#define DPY_EVENT {vhDpyVT, vcEventVT}

static const vscmCallbackRec callbacks[] = {
    {vcScriptFn<sDestroy>, "_Destroy", qxVoidVT, 1, {vhDpyVT}},
    {vcScriptFn<sWarpNext>, "WarpNext", qxVoidVT, 2, DPY_EVENT},
    {vcScriptFn<sWarpPrev>, "WarpPrev", qxVoidVT, 2, DPY_EVENT},
    {vcScriptFn<sWarpNamed>, "WarpNamed", qxVoidVT, 3, {vhDpyVT, vcEventVT, qxStringVT}},
    {vcScriptFn<sWarpNumber>, "WarpNumber", qxVoidVT, 3, {vhDpyVT, vcEventVT, qxUnsignedIntVT}},
    {vcScriptFn<sGetContents>, "GetContents", vscmVT, 1, {vhDpyVT}},
    {vcScriptFn<vhDpyGetSearchHits>, "GetSearchHits", vscmVT, 6,
     {vhDpyVT, qxStringVT, qxYesNoVT, &vhSearchTopicsTS, &vhSearchScopeTS, vscmVT}},
    {vcScriptFn<vhDpyHiliteSearchHit>, "HiliteSearchHit", qxVoidVT, 7,
     {vhDpyVT, qxStringVT, qxStringVT, qxIntVT, qxIntVT, qxIntVT, qxIntVT}},
    {vcScriptFn<sFileGetTitle>, "FileGetTitle", qxStringVT, 1, {qxStringVT}},
    {vcScriptFn<sWarpNewTopic>, "WarpNewTopic", qxVoidVT, 3, {vhDpyVT, qxStringVT, qxStringVT}},
    {vcScriptFn<sCreateDisplay>, "CreateDisplay", vhDpyVT, 3, {vcWindowVT, qxStringVT, qxStringVT}},
    {vcScriptFn<sDpyRegion>, "DpyRegion", vscmVT, 1, {vhDpyVT}},
    {vcScriptFn<sDpyVtx>, "DpyVtx", vscmVT, 1, {vhDpyVT}},
};
static_assert(sizeof callbacks / sizeof callbacks[0] == 13, "the facility's 13 callbacks");

/*
 * vhInit --
 *     Creates the facility "quorr" over vhDpyVT with its callbacks and the
 *     two enumerations of searches.
 */
void vhInit() {
    vhFacV = vcFacCreate("quorr", vhDpyVT);
    vscmSexp env = vcFacEnv(vhFacV);
    vscmRegisterType(vhDpyVT, env);
    vscmRegisterType(&vhSearchTopicsTS, env);
    vscmRegisterType(&vhSearchScopeTS, env);
    for (const vscmCallbackRec& row : callbacks) vscmRegisterCallback(env, &row);
}
