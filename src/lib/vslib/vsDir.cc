// vsDir.cc -- directory listings kept in a cache, and wildcard loops over
// them.

#include "vsDir.h"

#include "qxMem.h"
#include "qxStr.h"
#include "vsFile.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unordered_map>

#define VS_DIR_ROWS 500   // rows of a new listing; doubled as needed

// One entry of a listing.  The kind is known from the read: the directory
// tells it for plain files and directories, and links and entries of unknown
// kind are examined then (the kind follows links).  The time and size are
// examined when first asked for (rowExamine).
typedef struct vsDirRow {
    char* name;               // owned
    struct timespec mtime;    // modification time, once examined
    long size;                // bytes, once examined
    int kind;                 // vsKindDir, vsKindFile, or -1 when not examined
    bool examined;            // mtime and size hold the entry's
} vsDirRow;

// The listing of one directory.
typedef struct vsDirCache {
    struct timespec mtime;    // the directory's modification time when read
    bool racy;                // changed in the clock tick it was read in
    int count;                // rows in use
    int capacity;             // rows allocated
    int refs;                 // the cache's own, and one per loop running over it
    vsDirRow* rows;           // sorted by strcmp of the names
} vsDirCache;

// Listings by absolute directory name (ending in "/").
typedef std::unordered_map<std::string, vsDirCache*> vsDirTable;
static vsDirTable* vsDirTableV;

long vs_DirReadsV = 0;

/*
 * ----------------------------------------------------------------------
 * Listings
 * ----------------------------------------------------------------------
 */

static void listingRelease(vsDirCache* c) {
    if (--c->refs > 0) return;
    for (int i = 0; i < c->count; i++) qxMemFree(c->rows[i].name);
    qxMemFree(c->rows);
    qxMemFree(c);
}

void vs_DirCachePurge() {
    if (vsDirTableV == nullptr) return;
    for (auto& entry : *vsDirTableV) listingRelease(entry.second);
    vsDirTableV->clear();
}

static inline bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

static inline bool notBefore(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec >= b.tv_nsec);
}

// Reads a directory into a new listing with one reference; null when it
// cannot be opened.
static vsDirCache* listingRead(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return nullptr;
    vs_DirReadsV++;
    vsDirCache* c = static_cast<vsDirCache*>(qxMemMalloc(sizeof(vsDirCache), "vsDirCache"));
    c->racy = false;
    c->count = 0;
    c->capacity = VS_DIR_ROWS;
    c->refs = 1;
    c->rows = static_cast<vsDirRow*>(qxMemMalloc(sizeof(vsDirRow) * VS_DIR_ROWS, "vsDirCache"));
    int fd = dirfd(d);
    struct dirent* e;
    while ((e = readdir(d)) != nullptr) {
        const char* name = e->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        if (c->count == c->capacity) {
            c->capacity *= 2;
            c->rows = static_cast<vsDirRow*>(
                qxMemRealloc(c->rows, sizeof(vsDirRow) * size_t(c->capacity), "vsDirCache"));
        }
        vsDirRow* row = &c->rows[c->count++];
        size_t len = strlen(name);
        row->name = static_cast<char*>(qxMemMalloc(len + 1, "vsDirCache"));
        memcpy(row->name, name, len + 1);
        row->mtime = {0, 0};
        row->size = 0;
        row->examined = false;
        switch (e->d_type) {
        case DT_DIR: row->kind = vsKindDir; break;
        case DT_LNK:
        case DT_UNKNOWN: {
            struct stat st;
            row->examined = fstatat(fd, name, &st, 0) == 0;
            if (row->examined) {
                row->mtime = st.st_mtim;
                row->size = long(st.st_size);
                row->kind = S_ISDIR(st.st_mode) ? vsKindDir : vsKindFile;
            } else {
                row->kind = -1;
            }
            break;
        }
        default: row->kind = vsKindFile; break;
        }
    }
    closedir(d);
    std::sort(c->rows, c->rows + c->count,
              [](const vsDirRow& a, const vsDirRow& b) { return strcmp(a.name, b.name) < 0; });
    return c;
}

/*
 * rowExamine --
 *     Gives a row of the listing of dir its time and size, examining the
 *     entry when that has not been done.
 * Results:
 *     False when the entry cannot be examined any more (it was removed
 *     since the listing was read); the row is then one that could not be
 *     examined (kind -1, no time, no size).
 * Side effects:
 *     May stat the entry; the row keeps what it found.
 */
static bool rowExamine(const std::string& dir,   // the listing's directory, ending in "/"
                       vsDirRow* row)            // row of that listing
{
    if (row->examined || row->kind < 0) return row->kind >= 0;
    struct stat st;
    std::string path = dir + row->name;
    if (stat(path.c_str(), &st) != 0) {
        row->kind = -1;
        return false;
    }
    row->mtime = st.st_mtim;
    row->size = long(st.st_size);
    row->examined = true;
    return true;
}

/*
 * listingGet --
 *     Gives the listing of an absolute directory (ending in "/"), reading
 *     it when it is not cached or the directory changed since.
 * Results:
 *     The listing with one reference for the caller (listingRelease), or
 *     null when the directory cannot be examined.
 * Side effects:
 *     May read the directory and replace its cached listing.
 */
static vsDirCache* listingGet(const std::string& dir) {
    // A change made in the clock tick of the read may carry the time the
    // listing records; such a listing is read again on its next use.  Any
    // later change gets a later time, which the comparison sees.
    struct timespec now;
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
    if (vsDirTableV == nullptr) {
        vsDirTableV = new vsDirTable(5);
        qxAddPurgeRoutine(vs_DirCachePurge);
    }
    auto it = vsDirTableV->find(dir);
    if (it != vsDirTableV->end()) {
        vsDirCache* c = it->second;
        if (!c->racy && sameTime(c->mtime, st.st_mtim)) {
            c->refs++;
            return c;
        }
        listingRelease(c);
        vsDirTableV->erase(it);
    }
    vsDirCache* c = listingRead(dir);
    if (c == nullptr) return nullptr;
    c->mtime = st.st_mtim;
    c->racy = notBefore(st.st_mtim, now);
    (*vsDirTableV)[dir] = c;
    c->refs++;
    return c;
}

// True when an entry of rowKind is wanted by kind (vsKindAny: every entry).
static inline bool kindWanted(int rowKind, int kind) {
    if (kind == vsKindDir || kind == vsKindFile) return rowKind == kind;
    return true;
}

// The absolute form of a caller's path, or false.
static bool absolute(const char* path, std::string& out) {
    int len = vs_PathLen(path);
    return len >= 0 && vs_AbsPath(std::string_view(path, size_t(len)), out, false) == vsOk;
}

/*
 * ----------------------------------------------------------------------
 * Loops
 * ----------------------------------------------------------------------
 */

/*
 * vsLoop2 --
 *     Calls fn with the full path of each entry of a directory whose name
 *     matches a wildcard pattern (qxStrMat) and whose kind is wanted, in
 *     ascending order of names, until fn returns 0.  spec is the directory
 *     and the pattern ("src/q*.cc"); an empty pattern with a kind other than
 *     vsKindFile means every sub-directory.  With qxDummyProc as fn the
 *     matches are only counted.  Entries whose full path would reach 256
 *     characters are left out.
 * Results:
 *     vsOk when something matched or fn stopped the loop; vsNotFound when
 *     nothing matched or the directory cannot be examined; vsBadPath for a
 *     bad spec or an empty pattern with kind vsKindFile.
 * Side effects:
 *     Whatever fn does; may read the directory into the cache.
 */
int vsLoop2(const char* spec,   // directory and pattern
            int kind,           // vsKindDir, vsKindFile or vsKindAny
            vsLoopProc fn,      // per-match callback, or qxDummyProc
            qxWord arg)         // passed to fn
{
    std::string abs;
    if (!absolute(spec, abs)) return vsBadPath;
    vs_Parts parts;
    vs_Split(abs, &parts);
    std::string dir(parts.dir), pattern(parts.nameExt);
    if (pattern.empty()) {
        if (kind == vsKindFile) return vsBadPath;
        kind = vsKindDir;
        pattern.assign(1, '*');
    }
    vsDirCache* c = listingGet(dir);
    if (c == nullptr) return vsNotFound;
    bool countOnly = qxIsDummyProc(fn);
    bool stopped = false;
    int matched = 0;
    std::string path = dir;
    for (int i = 0; i < c->count && !stopped; i++) {
        const vsDirRow& row = c->rows[i];
        if (!kindWanted(row.kind, kind) || !qxStrMat(pattern.c_str(), row.name)) continue;
        if (dir.size() + strlen(row.name) >= VS_PATH_SIZE) continue;
        matched++;
        if (countOnly) continue;
        path.resize(dir.size());
        path += row.name;
        stopped = fn(path.c_str(), arg) == 0;
    }
    listingRelease(c);
    return matched > 0 || stopped ? vsOk : vsNotFound;
}

/*
 * vsLoop --
 *     vsLoop2 with the argument 0.
 */
int vsLoop(const char* spec, int kind, vsLoopProc fn) {
    return vsLoop2(spec, kind, fn, 0);
}

/*
 * vsDirForEachFile --
 *     For a directory, calls fn with each entry of the kind whose name
 *     matches the pattern (null: every entry), in ascending order of
 *     names, until fn returns 0; for a file, calls fn once with the file.
 *     With qxDummyProc as fn the entries are only counted.
 * Results:
 *     The number of entries passed to fn; vsNotFound (4) when the path
 *     cannot be made absolute or examined.
 * Side effects:
 *     Whatever fn does; may read the directory into the cache.
 */
int vsDirForEachFile(const char* dir,       // directory (or file)
                     const char* pattern,   // wildcard pattern, or null for all
                     int kind,              // vsKindDir, vsKindFile or vsKindAny
                     vsDirEntryProc fn,     // per-entry callback, or qxDummyProc
                     qxWord arg)            // passed to fn
{
    std::string abs;
    if (!absolute(dir, abs)) return vsNotFound;
    struct stat st;
    if (stat(abs.c_str(), &st) != 0) return vsNotFound;
    bool countOnly = qxIsDummyProc(fn);
    if (!S_ISDIR(st.st_mode)) {
        vs_Parts parts;
        vs_Split(abs, &parts);
        std::string d(parts.dir), name(parts.nameExt);
        if (!countOnly) fn(arg, d.c_str(), name.c_str(), vs_LocalSeconds(st.st_mtime), long(st.st_size), vsKindFile);
        return 1;
    }
    if (abs.back() != '/') abs += '/';
    vsDirCache* c = listingGet(abs);
    if (c == nullptr) return vsNotFound;
    int passed = 0;
    for (int i = 0; i < c->count; i++) {
        vsDirRow& row = c->rows[i];
        if (!kindWanted(row.kind, kind)) continue;
        if (pattern != nullptr && !qxStrMat(pattern, row.name)) continue;
        // An entry removed since the read is one that could not be examined.
        if (!countOnly && !rowExamine(abs, &row) && !kindWanted(row.kind, kind)) continue;
        passed++;
        if (countOnly) continue;
        long t = row.kind < 0 ? 0 : vs_LocalSeconds(row.mtime.tv_sec);
        if (fn(arg, abs.c_str(), row.name, t, row.size, row.kind) == 0) break;
    }
    listingRelease(c);
    return passed;
}

/*
 * vs_WDIRExists2 --
 *     Tests, from the cached listing of its directory, that a path names
 *     an entry of the kind; the entry itself is not examined.
 * Results:
 *     1 when it does (its absolute path then goes to dst, unless dst is
 *     null), else 0.
 * Side effects:
 *     May read the directory into the cache.
 */
int vs_WDIRExists2(const char* path,   // path to test
                   int kind,           // vsKindDir, vsKindFile or vsKindAny
                   char* dst)          // out: absolute path, or null
{
    std::string abs;
    if (!absolute(path, abs)) return 0;
    vs_Parts parts;
    vs_Split(abs, &parts);
    std::string dir(parts.dir), name(parts.nameExt);
    if (name.empty()) return 0;
    vsDirCache* c = listingGet(dir);
    if (c == nullptr) return 0;
    vsDirRow* end = c->rows + c->count;
    vsDirRow* row = std::lower_bound(c->rows, end, name.c_str(), [](const vsDirRow& r, const char* n) {
        return strcmp(r.name, n) < 0;
    });
    bool found = row != end && strcmp(row->name, name.c_str()) == 0 && kindWanted(row->kind, kind);
    listingRelease(c);
    if (!found) return 0;
    return dst == nullptr || vs_CopyOut(dst, abs) == vsOk ? 1 : 0;
}
