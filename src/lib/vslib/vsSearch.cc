// vsSearch.cc -- the directory search path: finding configuration, message
// and script files along "WDIR", the origin and the program's directory.

#include "vsSearch.h"

#include "qxExit.h"
#include "qxMem.h"
#include "qxStr.h"
#include "vsDir.h"
#include "vsFile.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#define VS_VERSION_MAX 80       // longest compatible version
#define VS_PATHVAR_MAX 2047     // longest element of "PATH"
#define VS_SEPARATORS " \t:"    // between the elements of "WDIR" and "PATH"

const char qxCompatibleVersionV[] = "52";

// One element of the search path.
typedef struct vsWdirElement {
    struct vsWdirElement* next;
    char* dir;         // managed string
    int versioned;     // 1 for a versioned sub-directory, 0 for a "WDIR" entry
} vsWdirElement;

// One collected path of the stepping routines.
typedef struct vsWdirFile {
    struct vsWdirFile* next;
    char* path;        // managed string
} vsWdirFile;

static vsWdirElement* vsWdirListV;      // the search path, built on first use
static bool vsWdirBuiltV = false;
static char vsWdirVersionV[VS_VERSION_MAX + 1] = "52";
static bool vsWdirVersionChosenV = false;   // set by vsWdirSetCompatibleVersion
static bool vsWdirAtExitV = false;          // exit handler registered

static char* vsOriginV;                 // VS_PATH_SIZE bytes, or null
static char* vsExeDirV;                 // managed string ending in "/", or null

static vsWdirFile* vsStepHeadV;         // paths collected by the stepping routines
static vsWdirFile* vsStepTailV;
static qxStrBuf* vsStepBufV;            // the last path vsStepWdirs returned

/*
 * ----------------------------------------------------------------------
 * The element list
 * ----------------------------------------------------------------------
 */

// Calls fn with every element of text separated by blanks, tabs and ":".
template <class Fn>
static void forEachElement(std::string_view text, Fn fn) {
    size_t i = 0;
    while (i < text.size()) {
        size_t start = text.find_first_not_of(VS_SEPARATORS, i);
        if (start == std::string_view::npos) break;
        size_t end = text.find_first_of(VS_SEPARATORS, start);
        if (end == std::string_view::npos) end = text.size();
        fn(text.substr(start, end - start));
        i = end;
    }
}

static void wdirFree() {
    while (vsWdirListV != nullptr) {
        vsWdirElement* e = vsWdirListV;
        vsWdirListV = e->next;
        qxStrFree(e->dir);
        qxMemFree(e);
    }
    vsWdirBuiltV = false;
}

static void wdirAppend(vsWdirElement*** tail, const std::string& dir, int versioned) {
    vsWdirElement* e = static_cast<vsWdirElement*>(qxMemMalloc(sizeof(vsWdirElement), "Wdir Element"));
    e->next = nullptr;
    e->dir = qxStrCpy(dir.c_str());
    e->versioned = versioned;
    **tail = e;
    *tail = &e->next;
}

// Builds the element list from "WDIR" when it is not built.  Elements of
// 256 characters or more cannot name a directory and are left out.
static void wdirBuild() {
    if (vsWdirBuiltV) return;
    vsWdirBuiltV = true;
    if (!vsWdirAtExitV) {
        qxOnExitAdd2(wdirFree);
        vsWdirAtExitV = true;
    }
    const char* wdir = getenv("WDIR");
    if (wdir == nullptr) return;
    vsWdirElement** tail = &vsWdirListV;
    forEachElement(wdir, [&](std::string_view element) {
        if (element.size() >= VS_PATH_SIZE) return;
        std::string plain(element);
        if (vsWdirVersionV[0] != '\0') {
            std::string versioned = plain;
            vs_AddDir(versioned, vsWdirVersionV);
            if (versioned.size() < VS_PATH_SIZE) wdirAppend(&tail, versioned, 1);
        }
        wdirAppend(&tail, plain, 0);
    });
}

// The directories of the list (every element, or the plain ones), copied
// so that a callback may reset the list.
static std::vector<std::string> wdirDirs(bool plainOnly) {
    wdirBuild();
    std::vector<std::string> dirs;
    for (vsWdirElement* e = vsWdirListV; e != nullptr; e = e->next) {
        if (!plainOnly || e->versioned == 0) dirs.emplace_back(e->dir);
    }
    return dirs;
}

/*
 * vsResetWdirCache --
 *     Forgets the search path; it is read from "WDIR" again on next use.
 */
void vsResetWdirCache() {
    wdirFree();
}

/*
 * vsWdirSetCompatibleVersion --
 *     Chooses the name of the versioned sub-directories searched first;
 *     an empty version means none.
 * Results:
 *     vsOk, or vsBadPath for a null version or one over 80 characters.
 * Side effects:
 *     Forgets the search path.
 */
int vsWdirSetCompatibleVersion(const char* version)   // e.g. "52", or ""
{
    if (version == nullptr || strlen(version) > VS_VERSION_MAX) return vsBadPath;
    strcpy(vsWdirVersionV, version);
    vsWdirVersionChosenV = true;
    wdirFree();
    return vsOk;
}

/*
 * vsWdirCompatibleVersion --
 *     Results: the compatible version in use ("" for none).
 */
const char* vsWdirCompatibleVersion() {
    return vsWdirVersionV;
}

/*
 * vsWdirCompatibleVersionChosen --
 *     Results: 1 once vsWdirSetCompatibleVersion has chosen the version,
 *     0 while it is the library's own.
 */
int vsWdirCompatibleVersionChosen() {
    return vsWdirVersionChosenV;
}

/*
 * ----------------------------------------------------------------------
 * Searching
 * ----------------------------------------------------------------------
 */

// base, then the directory dir below it, then the name.
static std::string candidate(std::string_view base, std::string_view dir, std::string_view nameExt) {
    std::string p(base);
    vs_AddDir(p, dir);
    if (!p.empty() && p.back() != '/') p += '/';
    p += nameExt;
    return p;
}

// True when p exists with the kind; its absolute path then goes to dst.
static bool found(const std::string& p, int kind, char* dst) {
    return p.size() < VS_PATH_SIZE && vsExists2(p.c_str(), kind, dst) == vsOk;
}

// True when the name is found below an element of the search path.
static bool foundBelowWdirs(const vs_Parts& parts, int kind, char* dst) {
    for (const std::string& dir : wdirDirs(false)) {
        if (found(candidate(dir, parts.dir, parts.nameExt), kind, dst)) return true;
    }
    return false;
}

/*
 * vsSrchdirs --
 *     Finds a file or directory: first in the versioned sub-directory of
 *     the name's own directory ("52/name"), then as given; for a name that
 *     is not absolute, then below the origin directory, every element of
 *     the search path and the program's directory, in this order.
 * Results:
 *     vsOk with the absolute path in dst; vsNotFound (for an absolute name
 *     dst then holds the name as given); vsDenied for a name that cannot
 *     be split; vsBadPath for a null dst.
 * Side effects:
 *     Builds the search path on first use.
 */
int vsSrchdirs(const char* name,   // file or directory to find
               int kind,           // vsKindDir, vsKindFile or vsKindAny
               char* dst)          // out: absolute path
{
    int len = vs_PathLen(name);
    if (len < 0) return vsDenied;
    if (dst == nullptr) return vsBadPath;
    std::string given(name, size_t(len));
    vs_Parts parts;
    vs_Split(given, &parts);
    if (vsWdirVersionV[0] != '\0' &&
        found(candidate(parts.dir, vsWdirVersionV, parts.nameExt), kind, dst)) {
        return vsOk;
    }
    if (found(given, kind, dst)) return vsOk;
    if (!parts.dir.empty() && parts.dir[0] == '/') {
        vs_CopyOut(dst, given);
        return vsNotFound;
    }
    if (vsOriginV != nullptr && found(candidate(vsOriginV, parts.dir, parts.nameExt), kind, dst)) {
        return vsOk;
    }
    if (foundBelowWdirs(parts, kind, dst)) return vsOk;
    if (vsExeDirV != nullptr && found(candidate(vsExeDirV, parts.dir, parts.nameExt), kind, dst)) {
        return vsOk;
    }
    return vsNotFound;
}

/*
 * vsGetini --
 *     Finds a file along the search path (vsSrchdirs for a file): the
 *     lookup of ini, message and script files.
 */
int vsGetini(const char* name,   // file to find
             char* dst)          // out: absolute path
{
    return vsSrchdirs(name, vsKindFile, dst);
}

/*
 * vsSrchwdirs --
 *     Finds a file or directory below the elements of the search path
 *     only, in order.
 * Results:
 *     vsOk with the absolute path in dst; vsNotFound; vsDenied for a name
 *     that cannot be split; vsBadPath for a null dst.
 */
int vsSrchwdirs(const char* name,   // file or directory to find
                int kind,           // vsKindDir, vsKindFile or vsKindAny
                char* dst)          // out: absolute path
{
    int len = vs_PathLen(name);
    if (len < 0) return vsDenied;
    if (dst == nullptr) return vsBadPath;
    vs_Parts parts;
    vs_Split(std::string_view(name, size_t(len)), &parts);
    return foundBelowWdirs(parts, kind, dst) ? vsOk : vsNotFound;
}

/*
 * vsSrchExeDir --
 *     Looks for subdir/name.ext below the program's directory.
 * Results:
 *     vsOk with the absolute path in dst; vsNotFound, also when the
 *     program's directory is unknown; vsBadPath when the path does not fit.
 */
int vsSrchExeDir(const char* subdir,   // sub-directory, or null
                 const char* name,     // file name
                 const char* ext,      // extension, or null
                 int kind,             // vsKindDir, vsKindFile or vsKindAny
                 char* dst)            // out: absolute path
{
    if (vsExeDirV == nullptr) return vsNotFound;
    std::string dir(vsExeDirV), p;
    vs_AddDir(dir, subdir == nullptr ? "" : subdir);
    vs_Join(p, dir, name == nullptr ? "" : name, ext == nullptr ? "" : ext);
    if (p.size() >= VS_PATH_SIZE || dst == nullptr) return vsBadPath;
    return vsExists2(p.c_str(), kind, dst) == vsOk ? vsOk : vsNotFound;
}

/*
 * ----------------------------------------------------------------------
 * Loops over the search path
 * ----------------------------------------------------------------------
 */

/*
 * vsLoopwdirs, vsLoopWdirs2 --
 *     Call fn with each "WDIR" entry (not the versioned sub-directories)
 *     in order until it returns 0.
 * Results:
 *     0 when fn stopped the loop, 1 when every entry was visited.
 */
int vsLoopwdirs(vsWdirProc fn)   // called with each directory
{
    for (const std::string& dir : wdirDirs(true)) {
        if (fn(dir.c_str()) == 0) return 0;
    }
    return 1;
}

int vsLoopWdirs2(vsWdirProc2 fn,   // called with arg and each directory
                 qxWord arg)       // passed to fn
{
    for (const std::string& dir : wdirDirs(true)) {
        if (fn(arg, dir.c_str()) == 0) return 0;
    }
    return 1;
}

/*
 * vsWdirLoopSrchdirs2 --
 *     Calls fn with the relative versioned directory ("52/") when a
 *     version is set, then ".", then every element of the search path,
 *     until it returns 0.
 * Results:
 *     0 when fn stopped the loop, 1 when every directory was visited.
 */
int vsWdirLoopSrchdirs2(vsWdirProc2 fn,   // called with arg and each directory
                        qxWord arg)       // passed to fn
{
    std::vector<std::string> dirs;
    if (vsWdirVersionV[0] != '\0') dirs.push_back(std::string(vsWdirVersionV) + "/");
    dirs.emplace_back(".");
    for (std::string& dir : wdirDirs(false)) dirs.push_back(std::move(dir));
    for (const std::string& dir : dirs) {
        if (fn(arg, dir.c_str()) == 0) return 0;
    }
    return 1;
}

/*
 * ----------------------------------------------------------------------
 * Stepping through the entries of the search path
 * ----------------------------------------------------------------------
 */

static void stepDiscard() {
    while (vsStepHeadV != nullptr) {
        vsWdirFile* f = vsStepHeadV;
        vsStepHeadV = f->next;
        qxStrFree(f->path);
        qxMemFlFree(f, sizeof(vsWdirFile));
    }
    vsStepTailV = nullptr;
}

static int stepCollect(const char* path, qxWord) {
    vsWdirFile* f = static_cast<vsWdirFile*>(qxMemFlAlloc(sizeof(vsWdirFile), "wdirFileT"));
    f->next = nullptr;
    f->path = qxStrCpy(path);
    if (vsStepTailV == nullptr) {
        vsStepHeadV = f;
    } else {
        vsStepTailV->next = f;
    }
    vsStepTailV = f;
    return 1;
}

// Collects the full path of every entry of the kind in every "WDIR"
// entry, each directory in name order.
static void stepCollectAll(int kind) {
    stepDiscard();
    for (std::string spec : wdirDirs(true)) {
        if (!spec.empty() && spec.back() != '/') spec += '/';
        spec += '*';
        if (spec.size() < VS_PATH_SIZE) vsLoop2(spec.c_str(), kind, stepCollect, 0);
    }
}

// The next collected path (the caller's managed string), or null.
static char* stepNext() {
    vsWdirFile* f = vsStepHeadV;
    if (f == nullptr) return nullptr;
    vsStepHeadV = f->next;
    if (vsStepHeadV == nullptr) vsStepTailV = nullptr;
    char* path = f->path;
    qxMemFlFree(f, sizeof(vsWdirFile));
    return path;
}

// The next collected path whose name matches pattern (null: any); the
// paths passed over are dropped.  Control -1 collects first, 0 discards.
static char* stepMatching(const char* pattern, int control, int kind) {
    if (control == 0) {
        stepDiscard();
        return nullptr;
    }
    if (control == -1) stepCollectAll(kind);
    for (;;) {
        char* path = stepNext();
        if (path == nullptr || pattern == nullptr) return path;
        const char* slash = strrchr(path, '/');
        if (qxStrMat(pattern, slash == nullptr ? path : slash + 1)) return path;
        qxStrFree(path);
    }
}

// Moves a path into the shared buffer of vsStepWdirs.
static const char* stepShared(char* path) {
    if (path == nullptr) return nullptr;
    if (vsStepBufV == nullptr) {
        vsStepBufV = qxStrBufCreate(VS_PATH_SIZE);
        qxOnExitAdd(qxExitAdapt<qxStrBufDestroy>, qxWord(vsStepBufV));
    }
    qxStrBufClear(vsStepBufV);
    qxStrBufAppend(vsStepBufV, path);
    qxStrFree(path);
    return qxStrBufString(vsStepBufV);
}

/*
 * vsStepWdirs, vsStepWdirsAlloc --
 *     Step through the entries of the kind in the "WDIR" entries.  Control
 *     -1 collects the full paths of all of them (entries in order, each
 *     directory in name order) and gives the first; 0 discards what is
 *     left; any other control gives the next.
 * Results:
 *     The path, or null when none is left.  vsStepWdirs gives it in a
 *     shared buffer valid until its next call; vsStepWdirsAlloc as a
 *     managed string that belongs to the caller (qxStrFree).
 */
const char* vsStepWdirs(int control,   // -1 first, 0 discard, else next
                        int kind)      // vsKindDir, vsKindFile or vsKindAny
{
    return stepShared(stepMatching(nullptr, control, kind));
}

char* vsStepWdirsAlloc(int control, int kind) {
    return stepMatching(nullptr, control, kind);
}

/*
 * vsStepWdirsForName, vsStepWdirsForNameAlloc --
 *     As vsStepWdirs and vsStepWdirsAlloc, giving only paths whose name
 *     with extension matches the wildcard pattern (qxStrMat); the paths
 *     passed over are dropped.
 */
const char* vsStepWdirsForName(const char* pattern,   // wildcard pattern
                               int control,           // -1 first, 0 discard, else next
                               int kind)              // vsKindDir, vsKindFile or vsKindAny
{
    return stepShared(stepMatching(pattern == nullptr ? "*" : pattern, control, kind));
}

char* vsStepWdirsForNameAlloc(const char* pattern, int control, int kind) {
    return stepMatching(pattern == nullptr ? "*" : pattern, control, kind);
}

/*
 * ----------------------------------------------------------------------
 * The origin and the program's directory
 * ----------------------------------------------------------------------
 */

static void originFree() {
    vsSetorigin(nullptr);
}

/*
 * vsSetorigin --
 *     Sets the origin directory searched before the search path, or
 *     forgets it (null).
 * Results:
 *     vsOk, or vsDenied for a path of 256 characters or more.
 */
int vsSetorigin(const char* path)   // directory, or null
{
    if (path == nullptr) {
        qxMemFree(vsOriginV);
        vsOriginV = nullptr;
        return vsOk;
    }
    int len = vs_PathLen(path);
    if (len < 0) return vsDenied;
    if (vsOriginV == nullptr) {
        vsOriginV = static_cast<char*>(qxMemMalloc(VS_PATH_SIZE, "WS Origin Spec"));
        qxOnExitAdd2(originFree);
    }
    memmove(vsOriginV, path, size_t(len) + 1);
    return vsOk;
}

/*
 * vsGetorigin --
 *     Results: the origin directory, or null.
 */
const char* vsGetorigin() {
    return vsOriginV;
}

static void exeDirFree() {
    qxStrFree(vsExeDirV);
    vsExeDirV = nullptr;
}

/*
 * vsSetexedir --
 *     Records the program's directory from argv[0], at start-up: a name
 *     with a directory part is made absolute, a bare name is looked up
 *     along "PATH".
 * Results:
 *     1 when the directory was recorded, 0 when the program was not found.
 * Side effects:
 *     Replaces the recorded directory (freed at exit).
 */
int vsSetexedir(const char* argv0)   // the program's name as it was run
{
    if (argv0 == nullptr || *argv0 == '\0') return 0;
    std::string path;
    if (strchr(argv0, '/') != nullptr) {
        if (vs_PathLen(argv0) < 0 || vs_AbsPath(argv0, path, false) != vsOk) return 0;
    } else {
        char buf[VS_PATH_SIZE];
        if (vsFindExeInPath(argv0, buf) != vsOk) return 0;
        path = buf;
    }
    vs_Parts parts;
    vs_Split(path, &parts);
    if (vsExeDirV == nullptr) {
        qxOnExitAdd2(exeDirFree);
    } else {
        qxStrFree(vsExeDirV);
    }
    vsExeDirV = qxStrCpy(std::string(parts.dir).c_str());
    return 1;
}

/*
 * vsExeDir --
 *     Results: the program's directory ending in "/", or null before
 *     vsSetexedir.
 */
const char* vsExeDir() {
    return vsExeDirV;
}

/*
 * vsFindExeInPath --
 *     Looks a program up along "PATH" (elements separated by blanks, tabs
 *     and ":"): the first element holding it as a file.
 * Results:
 *     vsOk with its absolute path in dst; vsNotFound; vsDenied when "PATH"
 *     is unset; vsNoCwd when nothing was found and an element could not
 *     be joined with the name; vsBadPath for a null argument.
 */
int vsFindExeInPath(const char* name,   // program name
                    char* dst)          // out: absolute path
{
    if (name == nullptr || dst == nullptr) return vsBadPath;
    const char* path = getenv("PATH");
    if (path == nullptr) return vsDenied;
    bool joinFailed = false, hit = false;
    forEachElement(path, [&](std::string_view element) {
        if (hit) return;
        std::string p(element.substr(0, VS_PATHVAR_MAX));
        if (p.back() != '/') p += '/';
        p += name;
        if (element.size() > VS_PATHVAR_MAX || p.size() >= VS_PATH_SIZE) {
            joinFailed = true;
        } else {
            hit = vsExists2(p.c_str(), vsKindFile, dst) == vsOk;
        }
    });
    if (hit) return vsOk;
    return joinFailed ? vsNoCwd : vsNotFound;
}
