// vscmLoad.cc -- loading Kestrelang scripts: names resolved along the
// search path, the per-source state files, and the program-wide state file
// of the framework's start-up.

#include "vscmLoad.h"

#include "kestrelMsg.h"
#include "vscmDump.h"
#include "vscmEval.h"
#include "vscmInit.h"
#include "vscmMsg.h"
#include "vscmParse.h"

#include "qxErrReport.h"
#include "qxEx.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "vsFile.h"
#include "vsSearch.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// The program-wide state files of the start-up window: the one replayed
// and the one recorded, with their paths; none outside the window.  The
// recorded file is opened at the first source the window parses, so that
// a program that loads nothing in its window (or ends inside it) makes no
// directory and no file and tells of none.
static vscmDumpFile* windowRead;
static char* windowReadName;
static bool windowWritePending;
static vscmDumpFile* windowWrite;
static char* windowWriteName;
// The program's base name.
static char baseName[VS_PATH_SIZE];

int vscm_LoadWindowReading() {
    return windowRead != nullptr;
}

int vscm_LoadWindowWriting() {
    return windowWritePending || windowWrite != nullptr;
}

/*
 * ----------------------------------------------------------------------
 * Helpers
 * ----------------------------------------------------------------------
 */

// Hands the pending failure to the error output.
static void reportPending() {
    qxErr* error = qxExErrV;
    qxExErrV = nullptr;
    qxErrOut(nullptr, error);
}

// State-file messages do not stop a load, not even when the message file
// cannot give their texts.
template <class... A>
static void report(int number, A... args) {
    vscm_StateReport(nullptr, number, args...);
}

// A file's name and extension without its directory.
static std::string nameExtOf(std::string_view path) {
    vs_Parts parts;
    vs_Split(path, &parts);
    return std::string(parts.nameExt);
}

// The name of a state file of a base name.
static std::string stateFileName(std::string_view base) {
    return std::string(base) + "." + vscmDumpExtension();
}

static void closeWindowRead() {
    vscmDumpClose(windowRead);
    windowRead = nullptr;
    qxStrFree(windowReadName);
    windowReadName = nullptr;
}

static void discardWindowWrite() {
    windowWritePending = false;
    vscmDumpDiscard(windowWrite);
    windowWrite = nullptr;
    qxStrFree(windowWriteName);
    windowWriteName = nullptr;
}

// A program that ends inside the start-up window leaves no temporary file.
static void removeWindowTempAtExit() {
    if (windowWrite != nullptr && windowWrite->tempPath != nullptr) unlink(windowWrite->tempPath);
}

/*
 * ----------------------------------------------------------------------
 * The program-wide state file
 * ----------------------------------------------------------------------
 */

/*
 * provenWritable --
 *     The version sub-directory of a directory (the directory itself when
 *     no version is set), made when missing, when a unique file can be
 *     made and deleted in it.
 * Results:
 *     1 with the sub-directory (ending in "/") in *out, else 0.
 */
static int provenWritable(const char* dir, std::string* out) {
    std::string sub(dir);
    vs_AddDir(sub, vsWdirCompatibleVersion());
    if (sub.empty() || sub.size() >= VS_PATH_SIZE) return 0;
    if (sub.back() != '/') sub += '/';
    if (vsExists(sub.c_str(), vsKindDir) != vsOk && vsCreate(sub.c_str(), vsKindDir) != vsOk) return 0;
    char probe[VS_PATH_SIZE];
    strcpy(probe, sub.c_str());
    if (vsUnique(probe) != vsOk) return 0;
    vsDelete(probe, vsKindFile);
    *out = sub;
    return 1;
}

static int tryWdir(qxWord out, const char* dir) {
    return !provenWritable(dir, reinterpret_cast<std::string*>(out));
}

/*
 * openWindowWrite --
 *     Opens the program-wide file to record, at the first source the
 *     window parses: in the first writable
 *     version sub-directory of the search path's directories, then of
 *     ".".  A file of the same name in the current directory is deleted,
 *     so that the search path does not find it instead.
 * Side effects:
 *     5212 when no directory is writable, 5215 when the file cannot be
 *     opened; no file is recorded then.
 */
static void openWindowWrite() {
    windowWritePending = false;
    std::string dir;
    if (vsLoopWdirs2(tryWdir, reinterpret_cast<qxWord>(&dir)) != 0 && !provenWritable(".", &dir)) {
        vscm_StateReport(qxErrLocationRoutine("vscmLoad"), KESTREL_STATE_NO_DIR);
        return;
    }
    std::string name = stateFileName(baseName);
    vsDelete(name.c_str(), vsKindFile);
    std::string path = dir + name;
    if (vscmDumpOpenAndVerify(path.c_str(), &windowWrite, vscmDumpWrite_) != vscmDumpOk) {
        report(KESTREL_STATE_CANNOT_WRITE, path.c_str());
        return;
    }
    windowWriteName = qxStrCpy(path.c_str());
    static bool atExit;
    if (!atExit) atexit(removeWindowTempAtExit);
    atExit = true;
}

/*
 * vscmParseStartDumps --
 *     Opens the program-wide state file of the start-up window, by the
 *     preference "state": Read replays the file named by "read_state"
 *     (where it is named, else along the search path; when it is nowhere,
 *     no state file is used in the window) or, without one, the file of
 *     the program's base name found along the search path; a file that is
 *     missing or does not verify makes the window record instead, as for
 *     Write; the recorded file is opened when the first source is parsed.
 *     Off uses none.
 * Results:
 *     The program's base name: argv[0] without its directory.
 * Side effects:
 *     Closes the files of an earlier window first.
 */
const char* vscmParseStartDumps(char** argv)   // the command line; argv[0] names the program
{
    vscmParseEndDumps();
    const char* program = argv != nullptr && argv[0] != nullptr ? argv[0] : "";
    if (vsParse2(program, nullptr, nullptr, baseName) != vsOk) qxStrncpyNullTerm(baseName, program, sizeof baseName);

    int state = int(vscmGetPrefVal(vscmPrefSTATE));
    if (state == vscmStateRead) {
        const char* named = reinterpret_cast<const char*>(vscmGetPrefVal(vscmPrefREAD_STATE));
        char path[VS_PATH_SIZE];
        bool found;
        if (named != nullptr && named[0] != '\0') {
            found = vsExists2(named, vsKindFile, path) == vsOk || vsGetini(named, path) == vsOk;
            if (!found) state = vscmStateOff;
        } else {
            found = vsGetini(stateFileName(baseName).c_str(), path) == vsOk;
        }
        if (found && vscmDumpOpenAndVerify(path, &windowRead, vscmDumpRead_) == vscmDumpOk) {
            windowReadName = qxStrCpy(path);
        } else if (state == vscmStateRead) {
            state = vscmStateWrite;
        }
    }
    windowWritePending = state == vscmStateWrite;
    return baseName;
}

/*
 * vscmParseEndDumps --
 *     Ends the start-up window: closes the replayed file, and puts the
 *     recorded one in its place.
 * Side effects:
 *     5215 when the recorded file could not be put in place.
 */
void vscmParseEndDumps() {
    windowWritePending = false;
    if (windowRead != nullptr) closeWindowRead();
    if (windowWrite != nullptr) {
        std::string path(windowWriteName);
        bool ok = vscmDumpClose(windowWrite);
        windowWrite = nullptr;
        qxStrFree(windowWriteName);
        windowWriteName = nullptr;
        if (!ok) report(KESTREL_STATE_CANNOT_WRITE, path.c_str());
    }
}

/*
 * replay --
 *     The next record of the replayed file, which must be the record of
 *     the file being loaded (its name with the extension "ks" when it has
 *     none).
 * Results:
 *     1 with the tree, or 0 when no file is replayed or the record is not
 *     that file's or cannot be read.
 * Side effects:
 *     A record that cannot be taken is reported and the replay is given
 *     up: the remaining loads parse their sources.
 */
static int replay(const char* name, vscmSexp at, vscmSexp* tree) {
    if (windowRead == nullptr) return 0;
    vscmFilenameV = vscmMemStoreFilename(name);
    vscmLineNumberV = 1;
    std::string expected(name);
    vs_Parts parts;
    vs_Split(expected, &parts);
    if (parts.ext.empty()) expected = expected + "." + vscmSrcExtensionV;
    int ok = 0;
    qxExTry(qxExAll, [&] {
        vscmDumpRead(tree, windowRead, at, expected.c_str(), windowReadName, 1);
        ok = 1;
    }, [&] {
        reportPending();
        closeWindowRead();
    });
    return ok;
}

// Records a parsed tree in the program-wide file; a tree that cannot be
// recorded is reported and the file given up, so that no replay misses it.
static void record(const char* source, vscmSexp tree) {
    qxExTry(qxExAll, [&] {
        vscmDumpWrite(nameExtOf(source).c_str(), tree, windowWrite, windowWriteName, 0);
    }, [&] {
        reportPending();
        discardWindowWrite();
    });
}

/*
 * ----------------------------------------------------------------------
 * Per-source state files
 * ----------------------------------------------------------------------
 */

/*
 * stateDirOf --
 *     The state directory of a source in directory D: D when its last
 *     component is the version, else D's version sub-directory, made when
 *     missing.
 * Results:
 *     1 with the directory (ending in "/") in *out; 0 when it cannot be
 *     made, with D in *out.
 */
static int stateDirOf(const std::string& source, std::string* out) {
    vs_Parts parts;
    vs_Split(source, &parts);
    std::string dir(parts.dir);
    const char* version = vsWdirCompatibleVersion();
    std::string last = dir;
    while (!last.empty() && last.back() == '/') last.pop_back();
    last = nameExtOf(last);
    if (version[0] == '\0' || last == version) {
        *out = dir;
        return 1;
    }
    std::string sub = dir;
    vs_AddDir(sub, version);
    if (sub.size() >= VS_PATH_SIZE ||
        (vsExists(sub.c_str(), vsKindDir) != vsOk && vsCreate(sub.c_str(), vsKindDir) != vsOk)) {
        *out = dir;
        return 0;
    }
    *out = sub;
    return 1;
}

// 1 when the source was changed at or after the time the state file was
// written: a change within the same tick as the writing must be seen.
// Unknown times give 0.
static int sourceNotOlder(const char* source, const char* state) {
    struct stat s, t;
    if (stat(source, &s) != 0 || stat(state, &t) != 0) return 0;
    if (s.st_mtim.tv_sec != t.st_mtim.tv_sec) return s.st_mtim.tv_sec > t.st_mtim.tv_sec;
    return s.st_mtim.tv_nsec >= t.st_mtim.tv_nsec;
}

/*
 * parseAndWrite --
 *     Parses a source and writes its state file.  The code is loaded
 *     whatever becomes of the state file.
 * Side effects:
 *     5613 when the state file cannot be made and "state" was set, 5614
 *     when its header cannot be written; a failure of the writing is
 *     reported.
 */
static vscmSexp parseAndWrite(const std::string& source, const std::string& statePath, vscmSexp at) {
    vscmSexp tree = vscmParseFile(source.c_str(), at);
    vscmDumpFile* file;
    switch (vscmDumpOpenAndVerify(statePath.c_str(), &file, vscmDumpWrite_)) {
    case vscmDumpOk:
        qxExTry(qxExAll, [&] {
            vscmDumpWrite(nameExtOf(source).c_str(), tree, file, statePath.c_str(), 1);
        }, reportPending);
        break;
    case vscmDumpBadHeader:
        report(KESTREL_STATE_HEADER_WRITE, statePath.c_str());
        break;
    default:
        if (vscm_StateExplicit()) report(KESTREL_STATE_OPEN_WRITE, statePath.c_str());
        break;
    }
    return tree;
}

/*
 * cachedParse --
 *     The tree of a source through its state file.  While a program-wide
 *     file records, the source is parsed and recorded there.  Otherwise,
 *     by the preference "state": Off parses; Write parses and writes the
 *     state file; Read takes the state file when it verifies, holds the
 *     source's tree and is newer than the source, else goes the Write
 *     way.
 * Side effects:
 *     5615 (state directory cannot be made, "state" set), 5213 (state
 *     file cannot be opened; the source is parsed), 5219 (written by
 *     another version or host; written again), and a damaged state file's
 *     failure (written again) are reported; parse failures pass on.
 */
static vscmSexp cachedParse(const std::string& source, vscmSexp at) {
    if (windowWritePending) openWindowWrite();
    if (windowWrite != nullptr) {
        vscmSexp tree = vscmParseFile(source.c_str(), at);
        record(source.c_str(), tree);
        return tree;
    }
    int state = int(vscmGetPrefVal(vscmPrefSTATE));
    if (state == vscmStateOff) return vscmParseFile(source.c_str(), at);
    std::string dir;
    if (!stateDirOf(source, &dir)) {
        if (vscm_StateExplicit()) report(KESTREL_STATE_NO_SUBDIR, dir.c_str());
        return vscmParseFile(source.c_str(), at);
    }
    vs_Parts parts;
    vs_Split(source, &parts);
    std::string statePath = dir + stateFileName(parts.name);
    if (state == vscmStateRead) {
        vscmDumpFile* file;
        switch (vscmDumpOpenAndVerify(statePath.c_str(), &file, vscmDumpRead_)) {
        case vscmDumpOk: {
            if (sourceNotOlder(source.c_str(), statePath.c_str())) {
                vscmDumpClose(file);
                break;
            }
            vscmSexp tree = nullptr;
            int read = 0;
            qxExTry(qxExAll, [&] {
                vscmDumpRead(&tree, file, at, source.c_str(), statePath.c_str(), 0);
                read = 1;
            }, reportPending);
            if (read) return tree;
            break;
        }
        case vscmDumpMissing:
            break;
        case vscmDumpBadHeader:
            report(KESTREL_STATE_BAD_HEADER, statePath.c_str());
            break;
        default: {
            vscmSexp tree = vscmParseFile(source.c_str(), at);
            report(KESTREL_STATE_CANNOT_OPEN, statePath.c_str(), source.c_str());
            return tree;
        }
        }
    }
    return parseAndWrite(source, statePath, at);
}

/*
 * ----------------------------------------------------------------------
 * Loading
 * ----------------------------------------------------------------------
 */

// Finds a file where it is named (relative to the current directory),
// else along the search path; its absolute path goes to *out.
static bool findFile(const std::string& name, std::string* out) {
    char path[VS_PATH_SIZE];
    if (name.size() >= VS_PATH_SIZE) return false;
    if (vsExists2(name.c_str(), vsKindFile, path) != vsOk && vsGetini(name.c_str(), path) != vsOk) return false;
    *out = path;
    return true;
}

/*
 * readStateFile --
 *     The tree of a state file loaded by name: its one record.
 * Side effects:
 *     5221 for a file of another version or host, 5203 for one that
 *     cannot be opened; read failures pass on.
 */
static vscmSexp readStateFile(const std::string& path, vscmSexp at) {
    vscmDumpFile* file;
    int status = vscmDumpOpenAndVerify(path.c_str(), &file, vscmDumpRead_);
    if (status == vscmDumpBadHeader) vscmErr(at, KESTREL_STATE_LOAD_BAD_HEADER, path.c_str());
    if (status != vscmDumpOk) vscmErr(at, KESTREL_PARSE_NO_FILE, path.c_str());
    vscmFilenameV = vscmMemStoreFilename(path.c_str());
    vscmSexp tree;
    vscmDumpRead(&tree, file, at, nullptr, path.c_str(), 0);
    return tree;
}

/*
 * resolveAndParse --
 *     The tree of a file named by a load: a name without an extension is
 *     the source "NAME.ks" if there is one, else the state file of that
 *     name; each is looked for where it is named, then along the search
 *     path.  A state file gives its record; a source goes through its
 *     state file.
 * Side effects:
 *     5209 for a name of 256 characters or more, 5203 for a file found
 *     nowhere; the current file name becomes the file's path.
 */
static vscmSexp resolveAndParse(const char* name, vscmSexp at) {
    char ext[VS_PATH_SIZE];
    if (vsParse(name, nullptr, nullptr, nullptr, ext) != vsOk) vscmErr(at, KESTREL_LOAD_BAD_NAME, name);
    std::string path;
    bool found;
    if (ext[0] == '\0') {
        found = findFile(std::string(name) + "." + vscmSrcExtensionV, &path) ||
                findFile(stateFileName(name), &path);
    } else {
        found = findFile(name, &path);
    }
    if (!found) vscmErr(at, KESTREL_PARSE_NO_FILE, name);
    vscmLineNumberV = 1;
    vs_Parts parts;
    vs_Split(path, &parts);
    if (parts.ext == vscmDumpExtension()) return readStateFile(path, at);
    vscmFilenameV = vscmMemStoreFilename(path.c_str());
    return cachedParse(path, at);
}

/*
 * vscmVload --
 *     Loads a script file into an environment: the next record of the
 *     replayed program-wide file, else the file's tree (resolveAndParse),
 *     evaluated with vscmEval.
 * Results:
 *     The value of the file's last statement.
 * Side effects:
 *     With "verbose" on, message 5205 after the load.  On any failure the
 *     program-wide file being recorded is given up (a partial recording
 *     is never replayed) and the scanner reset; the failure passes on.
 *     The current file name and line are those of the caller again
 *     afterwards.
 */
vscmSexp vscmVload(const char* name,   // file to load
                   vscmSexp at,        // cell that locates errors, or nil
                   vscmSexp env)       // environment of the evaluation
{
    vscmFileId file = vscmFilenameV;
    int line = vscmLineNumberV;
    vscmSexp value = nullptr;
    qxExTry(qxExAll, [&] {
        vscmSexp tree = nullptr;
        if (!replay(name, at, &tree)) tree = resolveAndParse(name, at);
        value = vscmEval(tree, env);
        if (vscmGetPrefVal(vscmPrefVERBOSE)) vscm_Note(KESTREL_LOADED, name);
    }, [&] {
        if (vscm_LoadWindowWriting()) discardWindowWrite();
        vscmParseReset();
        vscmFilenameV = file;
        vscmLineNumberV = line;
        qxExThrow(qxExTagV, qxExErrV);
    });
    vscmFilenameV = file;
    vscmLineNumberV = line;
    return value;
}

vscmSexp vscmLoad(const char* name, vscmSexp env) {
    return vscmVload(name, nullptr, env);
}
