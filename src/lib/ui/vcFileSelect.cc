// vcFileSelect.cc -- the file selector: creation from the region's
// preferences, reading the directory into the two pick lists, entering and
// setting directories, the selected path, change notifiers, the headings'
// focus display, and the facility with its dialog registration.

#include "vcFileSelect.h"

#include "vcCmdline.h"
#include "vcDialog.h"
#include "vcEvent.h"
#include "vcFac.h"
#include "vcLabel.h"
#include "vcNotify.h"
#include "vcPicklist.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcTable.h"
#include "vcWidget.h"
#include "vcWin.h"
#include "vcZbUtil.h"
#include "vcoreMsg.h"

#include "vscmGc.h"
#include "vscmPrim.h"
#include "vscmSym.h"
#include "vscmType.h"

#include "vgRect.h"

#include "qxDlist.h"
#include "qxEx.h"
#include "qxErr.h"
#include "qxMem.h"
#include "qxMsg.h"
#include "qxStr.h"

#include "vsDir.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

static const qxTypePtrOps selectOps = VC_WIDGET_PRINT(vcFileSelect, region);
constinit qxTypespec vcFileSelectTS = {"vcFileSelectVT", &qxPointerNoAllocTB, &selectOps, 1};

static const char* const styleNames[] = {"Files", "Directories", "Both"};
static const qxTypeEnumParams styleParams = {3, styleNames};
constinit qxTypespec vcFileSelectStyleTS = {"StyleVT", &qxEnumTB, &styleParams, 1};

vcFacility* vcFileSelectFacV;

static const char* const tagV = "vcFileSelect";

// The six failures, plain texts of "vcore".
static const char* const parseErrorV = "vsParse error";
static const char* const mergeErrorV = "vsMerge error";
static const char* const badDirlistV = "Invalid pathname -- ";
static const char* const noColumnsV = "vcFileSelect: dir_columns and file_columns cannot both be 0";
static const char* const noNameV = "File name not specified";
static const char* const absErrorV = "Error absolutifying pathname";

// The entry lines hold any path the library takes and more, so that a
// longer one is refused whole rather than cut to another path.
static const long fieldSizeV = 4 * VS_PATH_SIZE;

// Live selectors by key: the focus-change notifier, which outlives a
// selector destroyed inside a window that stays, finds its record here.
static std::unordered_map<long, vcFileSelect*> liveV;
static long nextIdV;

[[noreturn]] static void fail(const std::string& text) {
    qxExThrow2(qxExFailed, VCORE_MSG_FILE, qxErrSevError, text.c_str());
}

/*
 * ----------------------------------------------------------------------
 * Path composition
 * ----------------------------------------------------------------------
 */

// Makes text absolute in a path buffer; false when the library refuses it
// (too long, unknown user, no current directory).
static bool absolute(const std::string& text, char* buffer) {
    if (text.size() >= VS_PATH_SIZE) return false;
    memcpy(buffer, text.c_str(), text.size() + 1);
    return vsAbsPath(buffer) == vsOk;
}

/*
 * vcFileSelect_Compose --
 *     The selected path: the directory (with a "/" when it lacks one),
 *     the directory part of the filter, and the name, made absolute.  A
 *     name beginning with "/" or "~" stands alone.
 * Results:
 *     Null with out set; else "File name not specified" for an empty name
 *     (when there is a name), "Error absolutifying pathname" for a path
 *     the library cannot make absolute, a long one among them.
 */
const char* vcFileSelect_Compose(const char* directory,   // the directory text, or null
                                 const char* name,        // the name field's text, or null
                                 const char* filter,      // the filter field's text, or null
                                 std::string& out)
{
    if (name != nullptr && *name == '\0') return noNameV;
    std::string path;
    bool alone = name != nullptr && (name[0] == '/' || name[0] == '~');
    if (!alone) {
        if (directory != nullptr && *directory != '\0') {
            path = directory;
            if (path.back() != '/') path += '/';
        }
        const char* slash = filter != nullptr ? strrchr(filter, '/') : nullptr;
        if (slash != nullptr) path.append(filter, size_t(slash - filter) + 1);
    }
    if (name != nullptr) path += name;
    char buffer[VS_PATH_SIZE];
    if (!absolute(path, buffer)) return absErrorV;
    out = buffer;
    return nullptr;
}

/*
 * vcFileSelect_Directory --
 *     The directory a text names: a "/" added when missing, made
 *     absolute, split into node and directory and joined again.
 * Results:
 *     Null with out set; else "vsParse error" (a text the library cannot
 *     make absolute or split) or "vsMerge error".
 */
const char* vcFileSelect_Directory(const char* text, std::string& out) {
    std::string s = text != nullptr ? text : "";
    if (s.empty() || s.back() != '/') s += '/';
    char buffer[VS_PATH_SIZE], node[VS_PATH_SIZE], dir[VS_PATH_SIZE];
    if (!absolute(s, buffer) || vsParse(buffer, node, dir, nullptr, nullptr) != vsOk) {
        return parseErrorV;
    }
    if (vsMerge(buffer, node, dir, nullptr, nullptr) != vsOk) return mergeErrorV;
    out = buffer;
    return nullptr;
}

// The node part of a split (empty for local paths), as the record holds it.
static void copyNode(vcFileSelect* fs, const char* node) {
    size_t n = std::min(strlen(node), sizeof fs->node - 1);
    memcpy(fs->node, node, n);
    fs->node[n] = '\0';
}

// Sets the record's node and directory from a path ending in "/".
static void takeDirectory(vcFileSelect* fs, const char* path) {
    char node[VS_PATH_SIZE], dir[VS_PATH_SIZE];
    if (vsParse(path, node, dir, nullptr, nullptr) != vsOk) fail(parseErrorV);
    copyNode(fs, node);
    memcpy(fs->directory, dir, strlen(dir) + 1);
}

/*
 * ----------------------------------------------------------------------
 * Change notifiers
 * ----------------------------------------------------------------------
 */

// The selected path of a record (as "_Get"); throws its failure.
static char* selected(vcFileSelect* fs) {
    const char* dir = fs->pathField != nullptr ? vcCmdlineGet(fs->pathField) : fs->directory;
    const char* name = fs->nameField != nullptr ? vcCmdlineGet(fs->nameField) : nullptr;
    const char* filter = fs->filterField != nullptr ? vcCmdlineGet(fs->filterField) : nullptr;
    std::string path;
    if (const char* error = vcFileSelect_Compose(dir, name, filter, path)) {
        fail(error);
    }
    return qxStrCpy(path.c_str());
}

/*
 * notifyChange --
 *     Calls the change notifiers with the selected path, one by one: a
 *     notifier that destroys the selector ends the notification.  A
 *     failure while the path is built or delivered is discarded.
 * Results:
 *     False when a notifier destroyed the selector (the record is gone).
 */
static bool notifyChange(vcFileSelect* fs) {
    if (fs->notify == nullptr) return true;
    vcRegion* region = vcRegionCopy(fs->region);
    char* path = nullptr;
    // Each notifier in a list of its own, so that the record's list may go.
    std::vector<vcNotify*> singles;
    qxExTry(qxExAll, [&] {
        path = selected(fs);
        qxDlistList* entries = fs->notify->entries;
        for (qxDlistCell* c = entries->head.next; c != &entries->tail; c = c->next) {
            auto* e = static_cast<vcNotifyObject*>(c->element);
            singles.push_back(vcNotifyCreate());
            if (e->kind == vcNotifyKestrel) {
                vcNotifyAddKestrel(singles.back(), e->proc);
            } else {
                vcNotifyAdd(singles.back(), e->fn, e->data);
            }
        }
        for (vcNotify* one : singles) {
            if (vcRegionDestroyed(region)) break;
            qxWord word = reinterpret_cast<qxWord>(path);
            vcNotifyCall1(one, qxStringVT, &word);
        }
    }, [&] { qxExDispose(); });
    for (vcNotify* one : singles) vcNotifyDestroy(one);
    if (path != nullptr) qxStrFree(path);
    bool alive = !vcRegionDestroyed(region);
    vcRegionFree(region);
    return alive;
}

// The name field's text changed.
static void nameChanged(qxWord data, qxWord, qxWord, qxWord) {
    notifyChange(reinterpret_cast<vcFileSelect*>(data));
}

/*
 * ----------------------------------------------------------------------
 * Building the lists
 * ----------------------------------------------------------------------
 */

// One entry of a list being built.
struct Entry {
    std::string label;
    std::string value;
};

static int collectName(qxWord arg, const char*, const char* name, long, long, int) {
    reinterpret_cast<std::vector<std::string>*>(arg)->push_back(name);
    return 1;
}

/*
 * readEntries --
 *     The names of a directory's entries of a kind matching the pattern,
 *     in one walk.  A directory that is gone or cannot be read has none.
 */
static std::vector<std::string> readEntries(const std::string& dir, const std::string& pattern,
                                            int kind) {
    std::vector<std::string> names;
    struct stat st;
    if (dir.empty() || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return names;
    int passed = vsDirForEachFile(dir.c_str(), pattern.c_str(), kind, collectName,
                                  reinterpret_cast<qxWord>(&names));
    // The walk answers 4 for "cannot be read" as well as for four entries.
    if (passed != int(names.size())) names.clear();
    return names;
}

// Whether a name is left out: it matches the skip pattern or an
// exclusion pattern.
static bool leftOut(vcFileSelect* fs, const std::string& name) {
    if (fs->skip != nullptr && qxStrMat(fs->skip, name.c_str())) return true;
    for (char** p = fs->exclude; p != nullptr && *p != nullptr; p++) {
        if (qxStrMat(*p, name.c_str())) return true;
    }
    return false;
}

// The value of "<Home>": HOME made absolute with a trailing "/"; false
// when HOME is unset or unusable.
static bool homeEntry(std::string& value) {
    const char* home = getenv("HOME");
    if (home == nullptr || *home == '\0') return false;
    std::string s = home;
    if (s.back() != '/') s += '/';
    char buffer[VS_PATH_SIZE];
    if (!absolute(s, buffer)) return false;
    value = buffer;
    return true;
}

// The value of "<Up>": the parent of the directory; false at the root.
static bool upEntry(vcFileSelect* fs, std::string& value) {
    char buffer[VS_PATH_SIZE];
    memcpy(buffer, fs->directory, strlen(fs->directory) + 1);
    if (vsUppath(buffer, nullptr) != vsOk) return false;
    value = buffer;
    if (value.empty() || value.back() != '/') value += '/';
    return true;
}

// The shortcuts heading a directory list.
static void shortcuts(vcFileSelect* fs, std::vector<Entry>& entries) {
    std::string value;
    if (homeEntry(value)) entries.push_back({"<Home>", value});
    if (upEntry(fs, value)) entries.push_back({"<Up>", value});
}

static void addOption(vscmGcVar& list, const char* name, qxTypespec* ts, qxWord value) {
    vscmGcVar cell(vscmTypespecConsCopy(ts, &value));
    list.v = vscmCons(vscmCons(vscmStringToSymbol(name), cell.v), list.v);
}

/*
 * makeList --
 *     A will-scroll pick list of the entries in columns (LowerLeft
 *     aligned, string values); with no entry a disabled one-cell list
 *     holding "<no files>" of value "".
 */
static vcRegion* makeList(const char* name, const std::vector<Entry>& entries, int columns) {
    int count = int(std::min<size_t>(entries.size(), VC_PICKLIST_MAX_CELLS / 2));
    if (columns < 1) columns = 1;
    if (count == 0) columns = 1;
    int rows = count == 0 ? 1 : (count + columns - 1) / columns;
    vscmGcVar options;
    addOption(options, "align", qxIntVT, qxWord(vgAlignLowerLeft));
    addOption(options, "will_scroll", qxTrueFalseVT, 1);
    vcRegion* list = vcPicklistCreate(name, rows, columns, options.v);
    qxExTry(qxExAll, [&] {
        if (count == 0) {
            qxWord empty = reinterpret_cast<qxWord>("");
            vcPicklistAdd(list, "<no files>", nullptr, qxStringVT, &empty);
            vcRegionEnable(list, 0, 0);
            return;
        }
        for (int i = 0; i < count; i++) {
            qxWord value = reinterpret_cast<qxWord>(entries[size_t(i)].value.c_str());
            vcPicklistAdd(list, entries[size_t(i)].label.c_str(), nullptr, qxStringVT, &value);
        }
    }, [&] {
        vcRegionDestroy(list);
        qxExThrow(qxExTagV, qxExErrV);
    });
    return list;
}

// The column of a list in the lists table, from the flags.
static int filesColumn(vcFileSelect* fs) {
    return (fs->flags & vcFileSelectFilesColumn) >> 6;
}
static int dirsColumn(vcFileSelect* fs) {
    return (fs->flags & vcFileSelectDirsColumn) >> 4;
}

/*
 * place --
 *     Wraps a new list in its scroll region and puts it in row 1 of its
 *     column, in place of the one before (which goes).
 */
static vcRegion* place(vcFileSelect* fs, vcRegion* list, int column) {
    vcRegion* scroll = nullptr;
    qxExTry(qxExAll, [&] {
        vscmGcVar options;
        addOption(options, "horizontal", qxIntVT, 1);
        addOption(options, "vertical", qxIntVT, 2);
        std::string name = std::string(vcRegionName(list)) + "_scroll";
        scroll = vcPicklistScroll3(name.c_str(), list, 4, 6, 0, 20, 150, 500, options.v);
        vcTableSet(fs->lists, 1, column, scroll);
    }, [&] {
        vcRegion* top = scroll != nullptr ? scroll : list;
        if (!vcRegionDestroyed(top) && vcRegionParent(top) == nullptr) vcRegionDestroy(top);
        qxExThrow(qxExTagV, qxExErrV);
    });
    return scroll;
}

static void readLists(vcFileSelect* fs);
static void setDirectory(vcFileSelect* fs, const char* text);
static void enterDirectory(vcFileSelect* fs, const std::string& value);

// A file picked: its name into the name field (which notifies).
static void filePicked(qxWord data, qxWord value, qxWord on, qxWord) {
    auto* fs = reinterpret_cast<vcFileSelect*>(data);
    if (!on || value == 0 || fs->nameField == nullptr) return;
    std::string name = reinterpret_cast<const char*>(value);
    // The name shown already (picked by SetFilename) is no change.
    if (name != vcCmdlineGet(fs->nameField)) vcCmdlineSetDefault(fs->nameField, name.c_str());
}

// A directory activated: entered.
static void dirActivated(qxWord data, qxWord value, qxWord, qxWord) {
    if (value == 0) return;
    enterDirectory(reinterpret_cast<vcFileSelect*>(data), reinterpret_cast<const char*>(value));
}

// A placeholder used: the directory is set from its value and read.
static void placeholderUsed(qxWord data, qxWord value, qxWord on, qxWord) {
    if (!on || value == 0) return;
    std::string dir = reinterpret_cast<const char*>(value);
    setDirectory(reinterpret_cast<vcFileSelect*>(data), dir.c_str());
}
static void placeholderActivated(qxWord data, qxWord value, qxWord, qxWord) {
    placeholderUsed(data, value, 1, 0);
}

// The label of a "vcore" message, without its severity bracket.
static std::string messageText(int number) {
    const char* text = qxMsgStatic(vcZbMsgFile(), number);
    std::string s = text != nullptr ? text : "";
    if (s.size() >= 3 && s[0] == '[' && s[2] == ']') s.erase(0, 3);
    return s;
}

// The directory list's entries: the fixed list, or the shortcuts and the
// matching subdirectories.
static std::vector<Entry> dirEntries(vcFileSelect* fs, const char* filter) {
    std::vector<Entry> entries;
    if (fs->dirlist != nullptr) {
        for (char** p = fs->dirlist; *p != nullptr; p++) entries.push_back({*p, *p});
        return entries;
    }
    shortcuts(fs, entries);
    // Directories matching the filter's name part are skipped unless
    // traverse_matching_dirs is on.
    const char* slash = strrchr(filter, '/');
    std::string skip = slash != nullptr ? slash + 1 : filter;
    fs->skip = (fs->flags & vcFileSelectTraverse) ? nullptr : skip.c_str();
    fs->fullPaths = 1;
    for (const std::string& name : readEntries(fs->directory, "*", vsKindDir)) {
        if (!leftOut(fs, name)) entries.push_back({name, std::string(fs->directory) + name + "/"});
    }
    fs->skip = nullptr;
    fs->fullPaths = 0;
    return entries;
}

// The file list's entries: the directory merged with the filter, split
// at its last "/" into the directory read and the name pattern.
static std::vector<Entry> fileEntries(vcFileSelect* fs, const char* filter) {
    std::vector<Entry> entries;
    char merged[VS_PATH_SIZE];
    if (vsMerge(merged, fs->node, fs->directory, filter, nullptr) != vsOk) return entries;
    std::string path = merged;
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
    static const int kinds[] = {vsKindFile, vsKindDir, vsKindAny};
    int kind = kinds[std::clamp(int(fs->selectType), 0, 2)];
    for (const std::string& name : readEntries(dir, pattern, kind)) {
        if (!leftOut(fs, name)) entries.push_back({name, name});
    }
    return entries;
}

/*
 * install --
 *     The file list (files 1) or the directory list of the entries, with
 *     its pick and activate notifiers (null: none), put in its place.
 */
static void install(vcFileSelect* fs, int files, const std::vector<Entry>& entries, int columns,
                    vcNotifyProc onPick, vcNotifyProc onActivate) {
    vcRegion* list = makeList(files ? "files" : "dirs", entries, columns);
    fs->filling = list;
    qxExTry(qxExAll, [&] {
        if (onPick != nullptr) vcPicklistNotify(list, onPick, reinterpret_cast<qxWord>(fs));
        if (onActivate != nullptr) vcPicklistActivateNotify(list, onActivate, reinterpret_cast<qxWord>(fs));
    }, [&] {
        fs->filling = nullptr;
        vcRegionDestroy(list);
        qxExThrow(qxExTagV, qxExErrV);
    });
    vcRegion* scroll = place(fs, list, files ? filesColumn(fs) : dirsColumn(fs));
    (files ? fs->filesScroll : fs->dirsScroll) = scroll;
    (files ? fs->fileList : fs->dirsList) = list;
    fs->filling = nullptr;
}

/*
 * readLists --
 *     Rebuilds both lists from the directory and the filter, and moves
 *     the focus: to the name field when the file list is empty, else to
 *     the file list; without a file list to the directory list.
 */
static void readLists(vcFileSelect* fs) {
    std::string filter = fs->filterField != nullptr ? vcCmdlineGet(fs->filterField) : "*";
    if (fs->fileColumns > 0) {
        std::vector<Entry> entries = fileEntries(fs, filter.c_str());
        fs->flags &= uint8_t(~vcFileSelectFilesEmpty);
        if (entries.empty()) fs->flags |= vcFileSelectFilesEmpty;
        install(fs, 1, entries, fs->fileColumns, filePicked, nullptr);
    }
    if (fs->dirColumns > 0) {
        install(fs, 0, dirEntries(fs, filter.c_str()), fs->dirColumns, nullptr, dirActivated);
    }
    vcRegion* focus = fs->fileColumns == 0                      ? fs->dirsList
                      : (fs->flags & vcFileSelectFilesEmpty) != 0 ? fs->nameField
                                                                  : fs->fileList;
    if (focus != nullptr) vcRegionSetFocus(fs->region, focus);
}

/*
 * placeholders --
 *     With "read_now" off: lists that read the directory when used.  The
 *     directory list holds the shortcuts and message 1500, the file list
 *     message 1501, each of value the directory.
 */
static void placeholders(vcFileSelect* fs) {
    if (fs->fileColumns > 0) {
        std::vector<Entry> entries = {{messageText(VCORE_FILESEL_READ_FILES), fs->directory}};
        install(fs, 1, entries, 1, placeholderUsed, placeholderActivated);
    }
    if (fs->dirColumns > 0) {
        std::vector<Entry> entries;
        if (fs->dirlist == nullptr) shortcuts(fs, entries);
        entries.push_back({messageText(VCORE_FILESEL_READ_DIRS), fs->directory});
        install(fs, 0, entries, 1, nullptr, placeholderActivated);
    }
}

/*
 * whileBusy --
 *     Runs fn while the selector's window (or else the newest window)
 *     shows busy; a window busy already stays so.
 */
template <class Fn>
static void whileBusy(vcFileSelect* fs, Fn&& fn) {
    vcWindow* w = vcRegionWindow(fs->region);
    if (w == nullptr) w = vcWinLastWindow();
    bool mine = w != nullptr && vcWinIsAlive(w) && !(w->stateB & vcWinBusyCounted);
    if (mine) {
        vcWinCopy(w);
        vcWinBusy(w, 1);
    }
    auto done = [&] {
        if (!mine) return;
        if (vcWinIsAlive(w)) vcWinBusy(w, 0);
        vcWinFree(w);
    };
    qxExTry(qxExAll, fn, [&] {
        done();
        qxExThrow(qxExTagV, qxExErrV);
    });
    done();
}

static void readListsBusy(vcFileSelect* fs) {
    whileBusy(fs, [&] { readLists(fs); });
}

/*
 * enterDirectory --
 *     An entry of the directory list activated: with a path field, the
 *     directory becomes the entry's value, shown in the path field, and
 *     the change notifiers are told; the lists are read again.
 */
static void enterDirectory(vcFileSelect* fs, const std::string& value) {
    if (fs->pathField != nullptr) {
        takeDirectory(fs, value.c_str());
        vcCmdlineSetDefault(fs->pathField, value.c_str());
        if (!notifyChange(fs)) return;
    }
    readListsBusy(fs);
}

/*
 * setDirectory --
 *     The directory from a typed or set text (made absolute, ending in
 *     "/"), shown in the path field; the lists are read again and the
 *     change notifiers told.
 */
static void setDirectory(vcFileSelect* fs, const char* text) {
    std::string dir;
    if (const char* error = vcFileSelect_Directory(text, dir)) fail(error);
    takeDirectory(fs, dir.c_str());
    if (fs->pathField != nullptr) vcCmdlineSetDefault(fs->pathField, dir.c_str());
    readListsBusy(fs);
    notifyChange(fs);
}

// Return in the path field.
static void pathReturned(qxWord data, qxWord, qxWord text, qxWord) {
    std::string typed = text != 0 ? reinterpret_cast<const char*>(text) : "";
    setDirectory(reinterpret_cast<vcFileSelect*>(data), typed.c_str());
}

// Return in the filter field: the lists read again, through the path
// field's text when there is one.
static void filterReturned(qxWord data, qxWord, qxWord, qxWord) {
    auto* fs = reinterpret_cast<vcFileSelect*>(data);
    if (fs->pathField != nullptr) {
        std::string typed = vcCmdlineGet(fs->pathField);
        setDirectory(fs, typed.c_str());
    } else {
        readListsBusy(fs);
    }
}

/*
 * ----------------------------------------------------------------------
 * Focus display
 * ----------------------------------------------------------------------
 */

// Shows a heading focused (font 5) or not (font 1).
static void heading(vcFileSelect* fs, int column, int focused) {
    vcRegion* label = vcTableGet(fs->lists, 0, column);
    if (label == nullptr) return;
    vcRegionFont(label, focused ? 5 : 1);
    vcRegionQueueForRefresh(label);
}

// The root's focus moved.
static void focusChanged(qxWord data, qxWord focus, qxWord, qxWord) {
    auto found = liveV.find(long(data));
    if (found == liveV.end()) return;
    vcFileSelect* fs = found->second;
    auto* to = reinterpret_cast<vcRegion*>(focus);
    int dirs = to != nullptr && to == fs->dirsList;
    int files = to != nullptr && to == fs->fileList;
    if (fs->dirsList != nullptr && dirs != ((fs->flags & vcFileSelectDirsFocused) != 0)) {
        fs->flags ^= vcFileSelectDirsFocused;
        heading(fs, dirsColumn(fs), dirs);
    }
    if (fs->fileList != nullptr && files != ((fs->flags & vcFileSelectFilesFocused) != 0)) {
        fs->flags ^= vcFileSelectFilesFocused;
        heading(fs, filesColumn(fs), files);
    }
}

/*
 * ----------------------------------------------------------------------
 * Creation and destruction
 * ----------------------------------------------------------------------
 */

static void recordFree(vcFileSelect* fs) {
    liveV.erase(fs->id);
    if (fs->dirlist != nullptr) qxTypeStrArrayFree(fs->dirlist);
    if (fs->exclude != nullptr) qxTypeStrArrayFree(fs->exclude);
    if (fs->notify != nullptr) vcNotifyDestroy(fs->notify);
    vscmTypespecDestroy(fs, vcFileSelectVT);
    qxMemFree(fs);
}

static long longPref(vcRegion* region, const char* name) {
    return long(vcRegionPrefGet(region, name, nullptr));
}

static std::string textPref(vcRegion* region, const char* name) {
    const char* text = reinterpret_cast<const char*>(vcRegionPrefGet(region, name, nullptr));
    return text != nullptr ? text : "";
}

// An entry line holding text, of width columns, holding long paths.
static vcRegion* field(const char* name, const char* text, int width, int readOnly) {
    qxWord value = reinterpret_cast<qxWord>(text);
    return vcRegionCreate(name, vcCmdlineFacV, qxStringVT, &value, "width", qxWord(width),
                          "max_size", qxWord(fieldSizeV), "read_only", qxWord(readOnly),
                          static_cast<const char*>(nullptr));
}

// The fixed directories: each absolute with a trailing "/".
static char** dirlistOf(char** entries) {
    std::vector<std::string> dirs;
    for (char** p = entries; p != nullptr && *p != nullptr; p++) {
        std::string s = *p;
        char buffer[VS_PATH_SIZE];
        if (!absolute(s, buffer)) fail(badDirlistV + s);
        s = buffer;
        if (s.back() != '/') s += '/';
        if (s.size() >= VS_PATH_SIZE) fail(badDirlistV + std::string(*p));
        dirs.push_back(s);
    }
    std::vector<char*> pointers;
    for (std::string& s : dirs) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return qxTypeStrArrayCopy(pointers.data());
}

/*
 * build --
 *     The regions of a selector whose record holds its preferences: the
 *     entry lines, the lists table with its headings, and the outer table
 *     added to the region.
 */
static void build(vcFileSelect* fs, const char* name, const std::string& filter, int editFilter,
                  const std::string& labels) {
    vcRegion* region = fs->region;
    std::string filesLabel = textPref(region, "files_label");
    std::string dirsLabel = textPref(region, "dirs_label");
    std::string nameLabel = labels;
    int hasFiles = fs->fileColumns > 0, hasDirs = fs->dirColumns > 0;
    vcRegion* outer = vcTableCreate("fileselect", hasFiles + hasDirs + 1, 1);
    qxExTry(qxExAll, [&] {
        vcRegionAddChild(region, outer);
        int row = 0;
        if (hasFiles) {
            vcRegion* line = vcTableCreate("name_and_filter", 1, 4);
            vcTableSet(outer, row++, 0, line);
            vcTableSet(line, 0, 0, vcLabelCreate("filename_label", nameLabel.c_str()));
            fs->nameField = field("name", name, 14, 0);
            vcTableSet(line, 0, 1, fs->nameField);
            vcCmdlineCallOnChange(fs->nameField, nameChanged, reinterpret_cast<qxWord>(fs));
            vcTableSet(line, 0, 2, vcLabelCreate("filter_label", "Filter"));
            fs->filterField = field("filter", filter.c_str(), 6, !editFilter);
            vcTableSet(line, 0, 3, fs->filterField);
            if (editFilter) {
                vcCmdlineCallOnReturn(fs->filterField, filterReturned, reinterpret_cast<qxWord>(fs));
            } else {
                vcRegionFocusInhibit(fs->filterField);
            }
        }
        if (hasDirs) {
            vcRegion* line = vcTableCreate("pathname", 1, 2);
            vcTableSet(outer, row++, 0, line);
            vcTableSet(line, 0, 0, vcLabelCreate("path_label", "Path"));
            fs->pathField = field("path", fs->directory, 24, 0);
            vcTableSet(line, 0, 1, fs->pathField);
            vcCmdlineCallOnReturn(fs->pathField, pathReturned, reinterpret_cast<qxWord>(fs));
        }
        fs->lists = vcTableCreate("lists", 2, hasFiles + hasDirs);
        vcTableSet(outer, row, 0, fs->lists);
        int column = 0;
        if (hasDirs) {
            fs->flags |= uint8_t(column << 4);
            vcTableSet(fs->lists, 0, column++, vcLabelCreate("dirs_label", dirsLabel.c_str()));
        }
        if (hasFiles) {
            fs->flags |= uint8_t(column << 6);
            vcTableSet(fs->lists, 0, column++, vcLabelCreate("files_label", filesLabel.c_str()));
        }
        if (hasFiles && hasDirs) vcTableCol(fs->lists, -1, vcTableInvisible, 8, 8, 8, vgAlignMiddleCenter);
    }, [&] {
        if (!vcRegionDestroyed(outer)) vcRegionDestroy(outer);
        qxExThrow(qxExTagV, qxExErrV);
    });
}

/*
 * selectCreate ("_Create") --
 *     A selector on the initial path: its directory part becomes the
 *     directory, its name part the name field's text.  The region's
 *     preferences choose the lists, fields and labels; the lists are read
 *     at once (window busy) unless "read_now" is off.
 */
static vcFileSelect* selectCreate(const char* initial, vcRegion* region) {
    std::string path = initial != nullptr ? initial : "";
    char buffer[VS_PATH_SIZE];
    if (!absolute(path, buffer)) fail(parseErrorV);
    path = buffer;
    if (path.back() != '/' && (initial == nullptr || *initial == '\0')) path += '/';
    char node[VS_PATH_SIZE], dir[VS_PATH_SIZE], name[VS_PATH_SIZE];
    if (path.size() >= VS_PATH_SIZE || vsParse2(path.c_str(), node, dir, name) != vsOk) {
        fail(parseErrorV);
    }

    auto* fs = static_cast<vcFileSelect*>(qxMemCalloc(1, sizeof(vcFileSelect), tagV));
    fs->region = region;
    fs->id = ++nextIdV;
    liveV[fs->id] = fs;
    qxExTry(qxExAll, [&] {
        if (vsMerge(fs->directory, node, dir, nullptr, nullptr) != vsOk) fail(mergeErrorV);
        copyNode(fs, node);
        fs->fileColumns = uint8_t(std::clamp(longPref(region, "file_columns"), 0L, 255L));
        fs->dirColumns = uint8_t(std::clamp(longPref(region, "dir_columns"), 0L, 255L));
        fs->selectType = int32_t(std::clamp(longPref(region, "select_type"), 0L, 2L));
        if (longPref(region, "traverse_matching_dirs")) fs->flags |= vcFileSelectTraverse;
        if (fs->fileColumns == 0 && fs->dirColumns == 0) fail(noColumnsV);
        if (fs->dirColumns > 0 && vcRegionPrefChanged(region, "dirlist")) {
            fs->dirlist = dirlistOf(reinterpret_cast<char**>(vcRegionPrefGet(region, "dirlist", nullptr)));
        }
        if (vcRegionPrefChanged(region, "exclude")) {
            char** patterns = reinterpret_cast<char**>(vcRegionPrefGet(region, "exclude", nullptr));
            if (patterns != nullptr) fs->exclude = qxTypeStrArrayCopy(patterns);
        }
        std::string filter = textPref(region, "filter");
        int editFilter = longPref(region, "edit_filter") != 0;
        int readNow = longPref(region, "read_now") != 0;
        std::string nameLabel = textPref(region, "filename_label");
        build(fs, name, filter, editFilter, nameLabel);
        vcRegionPrefClear(region);
        vcRegionCallOnFocusChange(region, focusChanged, qxWord(fs->id));
        if (readNow) {
            readListsBusy(fs);
        } else {
            placeholders(fs);
        }
    }, [&] {
        long tag = qxExTagV;
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        recordFree(fs);
        qxExThrow(tag, error);
    });
    return fs;
}

static void selectDestroy(vcFileSelect* fs) {
    recordFree(fs);
}

static char* selectGet(vcFileSelect* fs, vcRegion*, qxTypespec*) {
    return selected(fs);
}

// "_FocusIn": the focus given to the selector itself goes to the name
// field (or, without one, the path field).
static void selectFocusIn(vcFileSelect* fs, vcEvent*) {
    if (!vcRegionIsFocus(fs->region, fs->region)) return;
    vcRegion* to = fs->nameField != nullptr ? fs->nameField : fs->pathField;
    if (to != nullptr) vcRegionSetFocus(fs->region, to);
}

static void selectReset(vcFileSelect* fs) {
    readListsBusy(fs);
}

/*
 * selectSetFilename ("SetFilename") --
 *     The name field's text (the change notifiers are told once, by the
 *     field), and the file of that name picked, or the pick cleared.
 */
static void selectSetFilename(vcFileSelect* fs, const char* name) {
    std::string text = name != nullptr ? name : "";
    vcRegion* region = vcRegionCopy(fs->region);
    qxExTry(qxExAll, [&] {
        if (fs->nameField != nullptr) vcCmdlineSetDefault(fs->nameField, text.c_str());
        if (vcRegionDestroyed(region) || fs->fileList == nullptr) return;
        int rows = 0, columns = 0;
        vcPicklistDimensions(fs->fileList, &rows, &columns);
        int found = -1;
        for (int i = 0; i < rows * columns && found < 0 && !(fs->flags & vcFileSelectFilesEmpty); i++) {
            const char* label = nullptr;
            qxTypespec* ts = nullptr;
            qxWord value = 0;
            vcPicklistGet(fs->fileList, i / columns, i % columns, &label, &ts, &value);
            if (ts != nullptr && value != 0 && text == reinterpret_cast<const char*>(value)) found = i;
        }
        vcPicklist* list = vcPicklist_Of(fs->fileList);
        int current = list->currentRow < 0 ? -1 : list->currentRow * list->columns + list->currentColumn;
        if (found >= 0 && found != current) {
            vcPicklistSetPick(fs->fileList, found);
        } else if (found < 0 && current >= 0) {
            vcPicklistSetPick(fs->fileList, -1);
        }
    }, [&] {
        vcRegionFree(region);
        qxExThrow(qxExTagV, qxExErrV);
    });
    vcRegionFree(region);
}

/*
 * ----------------------------------------------------------------------
 * Public operations
 * ----------------------------------------------------------------------
 */

static vcFileSelect* dataOf(vcRegion* region) {
    return vcWidgetData<vcFileSelect>(region, vcFileSelectVT);
}

void vcFileSelectSetPath(vcRegion* region, const char* path) {
    setDirectory(dataOf(region), path);
}

void vcFileSelectSetExclude(vcRegion* region, char** patterns) {
    vcFileSelect* fs = dataOf(region);
    char** copy = patterns != nullptr ? qxTypeStrArrayCopy(patterns) : nullptr;
    if (fs->exclude != nullptr) qxTypeStrArrayFree(fs->exclude);
    fs->exclude = copy;
    readListsBusy(fs);
}

char* vcFileSelectGetPath(vcRegion* region) {
    vcFileSelect* fs = dataOf(region);
    return fs->pathField != nullptr ? qxStrCpy(vcCmdlineGet(fs->pathField)) : nullptr;
}

static vcNotify* notifyList(vcFileSelect* fs) {
    if (fs->notify == nullptr) fs->notify = vcNotifyCreate();
    return fs->notify;
}

void vcFileSelectCallOnChange(vcRegion* region, vcFileSelectNotifyFn fn, qxWord data) {
    vcNotifyAdd(notifyList(dataOf(region)), fn, data);
}

static void sCallOnChange(vcRegion* region, vscmSexp proc) {
    vcNotifyAddKestrel(notifyList(dataOf(region)), proc);
}

/*
 * ----------------------------------------------------------------------
 * The facility
 * ----------------------------------------------------------------------
 */

static const vscmCallbackRec selectCallbacks[] = {
    {vcScriptFn<selectCreate>, "_Create", vcFileSelectVT, 2, {qxStringVT, vcRegionVT}},
    {vcScriptFn<selectGet>, "_Get", qxStringVT, 3, {vcFileSelectVT, vcRegionVT, qxTypespecVT}},
    {vcScriptFn<selectDestroy>, "_Destroy", qxVoidVT, 1, {vcFileSelectVT}},
    {vcScriptFn<selectFocusIn>, "_FocusIn", qxVoidVT, 2, {vcFileSelectVT, vcEventVT}},
    {vcScriptFn<selectReset>, "Reset", qxVoidVT, 1, {vcFileSelectVT}},
    {vcScriptFn<selectSetFilename>, "SetFilename", qxVoidVT, 2, {vcFileSelectVT, qxStringVT}},
    {vcScriptFn<vcFileSelectSetPath>, "SetPath", qxVoidVT, 2, {vcRegionVT, qxStringVT}},
    {vcScriptFn<vcFileSelectSetExclude>, "SetExclude", qxVoidVT, 2, {vcRegionVT, qxStrArrayVT}},
    {vcScriptFn<vcFileSelectGetPath>, "GetPath", qxStringVT, 1, {vcRegionVT}},
    {vcScriptFn<sCallOnChange>, "CallOnChange", qxVoidVT, 2, {vcRegionVT, vscmVT}},
};

static const vcWidgetType selectTypes[] = {{vcFileSelectVT, 1}, {vcFileSelectStyleVT, 0}};

static const qxPrefRow selectPrefs[] = {
    {"filter", qxStringVT, reinterpret_cast<qxWord>("*"), VCORE_HELP_2100},
    {"read_now", qxTrueFalseVT, 1, VCORE_HELP_2101},
    {"dirlist", qxStrArrayVT, 0, VCORE_HELP_2102},
    {"file_columns", qxUnsignedIntVT, 1, VCORE_HELP_2103},
    {"dir_columns", qxUnsignedIntVT, 1, VCORE_HELP_2104},
    {"edit_filter", qxTrueFalseVT, 1, VCORE_HELP_2105},
    {"select_type", vcFileSelectStyleVT, vcFileSelectFiles, VCORE_HELP_2400},
    {"traverse_matching_dirs", qxTrueFalseVT, 1, VCORE_HELP_2401},
    {"files_label", qxStringVT, reinterpret_cast<qxWord>("Files"), VCORE_HELP_2402},
    {"dirs_label", qxStringVT, reinterpret_cast<qxWord>("Directories"), VCORE_HELP_2403},
    {"filename_label", qxStringVT, reinterpret_cast<qxWord>("Filename"), VCORE_HELP_2404},
    {"exclude", qxStrArrayVT, 0, VCORE_HELP_2405},
};

static const vcWidgetModule selectModule = {"vcFileSelect", vcFileSelectVT, &vcFileSelectFacV, 0,
                                            nullptr, nullptr, selectCallbacks, selectTypes,
                                            selectPrefs};

/*
 * vcFileSelectInit --
 *     Makes the facility "vcFileSelect" (no script file) and registers it
 *     with the dialog layer as an editor of strings.
 */
void vcFileSelectInit() {
    vcWidgetInit(&selectModule);
    static qxWord noDefault = reinterpret_cast<qxWord>("");
    vcDialogRegisterNoDefault(vcFileSelectFacV, qxStringVT, &noDefault, vcFileSelectCallOnChange);
}
