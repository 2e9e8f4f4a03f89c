// qxMsg.cc -- message files: opening by name and version, the text cache,
// and formatting numbered messages.

#include "qxMsg.h"

#include "qxDufsB.h"
#include "qxErr.h"
#include "qxErrReport.h"
#include "qxEx.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxMsgComp.h"
#include "qxSprintf.h"
#include "qxStrBuf.h"
#include "vsPath.h"
#include "vsSearch.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#define MSG_HEADER_WORDS 15
#define MSG_MAGIC 0x00010203u
#define MSG_RECORDS_START (MSG_HEADER_WORDS * 4)    // first byte after the header
#define MSG_EXIT_ORDER 85

#define MSG_CACHE_ENTRIES 80
#define MSG_CACHE_TEXT 80
#define MSG_CACHE_CHAINS 128

// Header words.
enum { msgWordMagic = 0, msgWordMajor = 1, msgWordIndex = 4, msgWordTool = 6,
       msgWordToolVersion = 7 };

// What the formatter may do with a cached text.
enum {
    msgTextFormat = 0,      // a valid format: check the call's kinds, then format
    msgTextBroken = 1,      // not a format the formatter takes, or it holds "%n"
    msgTextLiteral = 2      // a text made here: passed on unformatted
};

static const char msgFallbackText[] = "*** internal message file error; message #";
static const char msgLibOpenText[] = "QXLIB Error %d: Can't open message file %s.%s!\n";
static const char msgLibFindText[] =
    "QXLIB Error %d: Can't find message #%d in message file %s%s%s!\n";
static const char msgLibVersionText[] = "Trying to use wrong version of message file %s.%s!\n";

// A cached text: one message of one open file.
typedef struct msgEntry {
    qxMsgFileHandle* handle;
    int number;
    char* text;             // capacity + 1 bytes, tag "msgcache-initialize"
    size_t capacity;
    struct msgEntry* chainNext;     // hash chain (number modulo 128), or free list
    struct msgEntry* chainPrev;
    struct msgEntry* useNext;       // most recently used first
    struct msgEntry* usePrev;
    int textKind;                   // msgText*
    int argCount;                   // positions the text uses
    unsigned char kinds[QX_MSG_MAXARGS + 1];
} msgEntry;

// A looked-up text: what formatting needs of it.
typedef struct msgFound {
    const char* text;
    int textKind;
    int argCount;
    const unsigned char* kinds;
} msgFound;

static qxMsgFileHandle* msgOpenV;           // open files, newest first
static qxMsgFileHandle* msgLibraryV;        // "qxlib", once opened
static int msgStartedV;                     // the first open has run
static int msgFileDbgV;                     // "QX_MSGFILEDBG" was set then

static msgEntry* msgCacheV;                 // the entries, made at first use
static msgEntry* msgChainsV[MSG_CACHE_CHAINS];
static msgEntry* msgUseHeadV;
static msgEntry* msgUseTailV;
static msgEntry* msgFreeV;                  // entries not in use

static char* msgStaticBufV;                 // qxMsgStatic's result
static size_t msgStaticSizeV;
static char msgDbgTextV[VS_PATH_SIZE + 128];

static void msgClose(qxMsgFileHandle* handle);

/*
 * ----------------------------------------------------------------------
 * Errors
 * ----------------------------------------------------------------------
 */

static bool msgIsLibrary(const char* name) {
    return name != nullptr && strcmp(name, "qxlib") == 0;
}

/*
 * msgFail --
 *     Throws message number of "qxlib" located at routine.  When the file
 *     concerned is "qxlib" itself no message can be built from it: the
 *     error is then Fatal, with the fixed text libraryText (when given).
 * Results:
 *     Does not return.
 */
[[noreturn]] static void msgFail(long tag,                  // exception tag
                                 const char* routine,       // routine for the location
                                 const char* file,          // name of the file concerned
                                 const char* libraryText,   // fixed text for "qxlib"
                                 int number, ...) {         // message and arguments
    const char* location = qxErrLocationRoutine(routine);
    if (libraryText != nullptr && msgIsLibrary(file))
        qxExThrow(tag, qxErrCreate(location, "qxlib", number, qxErrSevFatal, 0, libraryText));
    va_list args;
    va_start(args, number);
    qxExThrowBuildVa(tag, location, "qxlib", number, args);
}

// The fixed text of a failing open of "qxlib".
static const char* msgLibOpen(int code) {
    static char text[sizeof msgLibOpenText + 32];
    snprintf(text, sizeof text, msgLibOpenText, code, "qxlib", "vmb");
    return text;
}

// The fixed text of a failing lookup in "qxlib".
static const char* msgLibFind(int code, int number) {
    static char text[sizeof msgLibFindText + 32];
    snprintf(text, sizeof text, msgLibFindText, code, number, "qxlib", ".", "vmb");
    return text;
}

/*
 * msgWarn --
 *     Hands a Warning of tool "qxlib" to the error output.
 */
static void msgWarn(const char* location,   // where
                    const char* text) {     // what
    qxErrOut3(location, "qxlib", qxErrSevWarning, text);
}

/*
 * ----------------------------------------------------------------------
 * Finding and reading files
 * ----------------------------------------------------------------------
 */

/*
 * msgProgramDir --
 *     Makes sure the search path knows the program's directory, where the
 *     build puts the message files: when start-up has not recorded it, the
 *     directory of the running executable is recorded.
 */
static void msgProgramDir() {
    if (vsExeDir() != nullptr) return;
    char exe[VS_PATH_SIZE];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return;
    exe[n] = '\0';
    vsSetexedir(exe);
}

static void msgFreeRec(qxMsgFileRec* rec) {
    if (rec->file != nullptr) qxDufsBFclose(rec->file);
    qxStrFree(rec->path);
    qxMemFree(rec->index);
    qxMemFree(rec->header);
    qxMemFree(rec);
}

// Whether [offset, offset + length) lies within the records of the file.
static bool msgInFile(const qxMsgFileRec* rec, uint64_t offset, uint64_t length) {
    return offset >= MSG_RECORDS_START && offset + length <= uint64_t(rec->size);
}

/*
 * msgReadIndex --
 *     Reads and checks the header and the index of an open file.  Every
 *     count, offset and length is checked against the file's size, so a
 *     damaged file is refused before anything is allocated for it.
 * Side effects:
 *     Throws 1005 (bad header or index position) or 1006 (short index).
 */
static void msgReadIndex(qxMsgFileRec* rec,     // record with the open file
                         const char* name) {    // name as opened
    qxDufsBFile* f = rec->file;
    auto fail = [&](int number) {
        msgFail(qxExFailed, "qxMsgFileOpen", name, msgLibOpen(number), number, rec->path);
    };
    if (qxDufsBFseek(f, 0, SEEK_END) != 0 || (rec->size = qxDufsBFtell(f)) < 0 ||
        qxDufsBFseek(f, 0, SEEK_SET) != 0)
        fail(1005);
    rec->header = static_cast<uint32_t*>(
        qxMemCalloc(MSG_HEADER_WORDS, sizeof(uint32_t), "qxMsg.cc"));
    if (qxDufsBRead(f, rec->header, MSG_HEADER_WORDS, qxDufsBInt2, 0) != MSG_HEADER_WORDS ||
        rec->header[msgWordMagic] != MSG_MAGIC)
        fail(1005);
    uint32_t at = rec->header[msgWordIndex];
    uint32_t count = 0;
    if (!msgInFile(rec, at, 4) || qxDufsBFseek(f, long(at), SEEK_SET) != 0 ||
        qxDufsBRead(f, &count, 1, qxDufsBInt2, 0) != 1)
        fail(1005);
    if (uint64_t(count) * 12 > uint64_t(rec->size) - at - 4) fail(1006);
    rec->index = static_cast<uint32_t*>(
        qxMemCalloc(size_t(count) * 3 + 1, sizeof(uint32_t), "qxMsg.cc"));
    if (qxDufsBRead(f, rec->index, size_t(count) * 3, qxDufsBInt2, 0) != size_t(count) * 3)
        fail(1006);
    rec->count = count;
    for (uint32_t i = 0; i < count; i++) {
        uint32_t offset = rec->index[3 * i + 1], length = rec->index[3 * i + 2];
        if (length == 0 || !msgInFile(rec, offset, length)) fail(1005);
        rec->maxLength = std::max(rec->maxLength, length);
    }
}

/*
 * msgReadFile --
 *     Finds NAME.vmb along the search path, opens it and reads its index.
 * Results:
 *     The new file record.
 * Side effects:
 *     Throws 1002 (the name is too long), 1003 (not found), 1004 (cannot
 *     open), 1005 and 1006; the header errors of the portable layer pass
 *     through.
 */
static qxMsgFileRec* msgReadFile(const char* name) {   // name without extension
    char file[VS_PATH_SIZE], path[VS_PATH_SIZE];
    const char* routine = "qxMsgFileOpen";
    if (vsMerge(file, nullptr, nullptr, name, "vmb") != vsOk)
        msgFail(qxExFailed, routine, name, msgLibOpen(1002), 1002, name, "vmb");
    msgProgramDir();
    if (vsGetini(file, path) != vsOk)
        msgFail(qxExFailed, routine, name, msgLibOpen(1003), 1003, file);
    qxDufsBFile* f = qxDufsBFopen(path, "r");
    if (f == nullptr) msgFail(qxExFailed, routine, name, msgLibOpen(1004), 1004, path);

    qxMsgFileRec* rec = static_cast<qxMsgFileRec*>(
        qxMemCalloc(1, sizeof(qxMsgFileRec), "qxMsg.cc"));
    rec->file = f;
    rec->path = qxStrCpy(path);
    qxExTry(qxExAll, [&] { msgReadIndex(rec, name); }, [&] {
        msgFreeRec(rec);
        qxExThrow(qxExTagV, qxExErrV);
    });
    return rec;
}

/*
 * msgReadString --
 *     Reads the string record at offset: a 16-bit length counting the NUL,
 *     then the bytes, which must end in the NUL.
 * Results:
 *     true with the text in out; false for offset 0 or a damaged record.
 */
static bool msgReadString(qxMsgFileRec* rec,     // open file
                          uint32_t offset,       // record offset, 0 for none
                          std::string& out) {    // out: the string
    uint16_t length = 0;
    if (offset == 0 || !msgInFile(rec, offset, 2) ||
        qxDufsBFseek(rec->file, long(offset), SEEK_SET) != 0 ||
        qxDufsBRead(rec->file, &length, 1, qxDufsBShort, 0) != 1 || length == 0 ||
        !msgInFile(rec, uint64_t(offset) + 2, length))
        return false;
    out.assign(length, '\0');
    if (qxDufsBRead(rec->file, out.data(), length, qxDufsBRaw, 0) != length ||
        out[length - 1] != '\0')
        return false;
    out.resize(strlen(out.c_str()));
    return true;
}

/*
 * ----------------------------------------------------------------------
 * Tool and version checks
 * ----------------------------------------------------------------------
 */

// a < b for versions compared major first.
static bool msgVersionLess(const int* a, const int* b) {
    return std::lexicographical_compare(a, a + 3, b, b + 3);
}

/*
 * msgVersionFits --
 *     Whether the file's version lies in [lowest, highest].  Missing parts
 *     of the lowest version are the file's major, then 0 and 0; missing
 *     parts of the highest are the file's own.  Versions compare as whole
 *     versions, major first: 5.1.0 lies above 5.0.3.  A file without a
 *     version fits no range.
 */
static bool msgVersionFits(const uint32_t* header,   // the file's header words
                           const char* lowest,       // lowest version, or null
                           const char* highest) {    // highest version, or null
    if (lowest == nullptr && highest == nullptr) return true;
    int file[3];
    for (int i = 0; i < 3; i++) {
        if (header[msgWordMajor + i] > INT_MAX) return false;
        file[i] = int(header[msgWordMajor + i]);
    }
    if (lowest != nullptr) {
        int low[3];
        qxMsgCompVerValues(lowest, &low[0], &low[1], &low[2]);
        if (low[0] < 0) low[0] = file[0];
        for (int i = 1; i < 3; i++)
            if (low[i] < 0) low[i] = 0;
        if (msgVersionLess(file, low)) return false;
    }
    if (highest != nullptr) {
        int high[3];
        qxMsgCompVerValues(highest, &high[0], &high[1], &high[2]);
        for (int i = 0; i < 3; i++)
            if (high[i] < 0) high[i] = file[i];
        if (msgVersionLess(high, file)) return false;
    }
    return true;
}

/*
 * msgCheck --
 *     Checks an open file against the expected tool name, tool version and
 *     version range (each may be null).
 * Side effects:
 *     On failure: a Warning when "QX_MSGNOVERSION" is set, else throws 1007
 *     (Fatal with a fixed text for "qxlib").
 */
static void msgCheck(qxMsgFileHandle* handle,   // the open file
                     const char* tool, const char* toolVersion,
                     const char* lowest, const char* highest) {
    qxMsgFileRec* rec = handle->rec;
    std::string stored;
    bool ok = true;
    if (tool != nullptr)
        ok = msgReadString(rec, rec->header[msgWordTool], stored) && stored == tool;
    if (ok && toolVersion != nullptr)
        ok = msgReadString(rec, rec->header[msgWordToolVersion], stored) && stored == toolVersion;
    if (ok) ok = msgVersionFits(rec->header, lowest, highest);
    if (ok) return;
    if (getenv("QX_MSGNOVERSION") != nullptr) {
        msgWarn(rec->path, "Message file failed versioning check.");
        return;
    }
    char text[sizeof msgLibVersionText + 16];
    snprintf(text, sizeof text, msgLibVersionText, "qxlib", "vmb");
    msgFail(qxExFailed, "qxMsgFileOpen", handle->name, text, 1007, rec->path);
}

/*
 * ----------------------------------------------------------------------
 * Opening and closing
 * ----------------------------------------------------------------------
 */

static void msgCloseAll();
static void msgCacheFree();

static qxMsgFileHandle* msgFind(const char* name) {
    for (qxMsgFileHandle* h = msgOpenV; h != nullptr; h = h->next)
        if (strcmp(h->name, name) == 0) return h;
    return nullptr;
}

static bool msgIsOpen(const qxMsgFileHandle* handle) {
    for (qxMsgFileHandle* h = msgOpenV; h != nullptr; h = h->next)
        if (h == handle) return true;
    return false;
}

/*
 * qxMsgFileOpen --
 *     Opens a message file by name, or adds a reference to it when it is
 *     open already, and checks it against what the caller expects.
 * Results:
 *     The shared handle.
 * Side effects:
 *     Throws 1001 (qxExPreCond) for a null name, and the failures of
 *     reading and checking the file (qxExFailed).  The first call notes
 *     "QX_MSGFILEDBG" and registers the closing of every file at exit.
 */
qxMsgFileHandle* qxMsgFileOpen(const char* name,          // name without extension
                               const char* tool,          // expected tool name, or null
                               const char* toolVersion,   // expected tool version, or null
                               const char* lowest,        // lowest version, or null
                               const char* highest) {     // highest version, or null
    if (!msgStartedV) {
        msgStartedV = 1;
        qxOnExitAdd2(msgCloseAll);
        qxOnExitSetOrder(msgCloseAll, MSG_EXIT_ORDER);
        msgFileDbgV = getenv("QX_MSGFILEDBG") != nullptr;
    }
    if (name == nullptr)
        msgFail(qxExPreCond, "qxMsgFileOpen", nullptr, nullptr, 1001, "vmb");
    qxMsgFileHandle* handle = msgFind(name);
    if (handle != nullptr) {
        msgCheck(handle, tool, toolVersion, lowest, highest);
        handle->refCount++;
        return handle;
    }
    qxMsgFileRec* rec = msgReadFile(name);
    handle = static_cast<qxMsgFileHandle*>(
        qxMemCalloc(1, sizeof(qxMsgFileHandle), "qxMsgFileHandle"));
    handle->rec = rec;
    handle->name = qxStrCpy(name);
    handle->tool = qxStrCpy(tool);
    handle->toolVersion = qxStrCpy(toolVersion);
    handle->lowest = qxStrCpy(lowest);
    handle->highest = qxStrCpy(highest);
    handle->refCount = 1;
    handle->next = msgOpenV;
    if (msgOpenV != nullptr) msgOpenV->prev = handle;
    msgOpenV = handle;
    qxExTry(qxExAll, [&] { msgCheck(handle, tool, toolVersion, lowest, highest); }, [&] {
        msgClose(handle);
        qxExThrow(qxExTagV, qxExErrV);
    });
    return handle;
}

static void msgCacheDrop(qxMsgFileHandle* handle);

/*
 * msgClose --
 *     Closes a file whatever its reference count.
 * Side effects:
 *     The handle leaves the open list, its cached texts are dropped (so a
 *     later handle at the same address never finds them), and everything
 *     it owns is freed.
 */
static void msgClose(qxMsgFileHandle* handle) {
    if (handle->prev != nullptr) handle->prev->next = handle->next;
    else msgOpenV = handle->next;
    if (handle->next != nullptr) handle->next->prev = handle->prev;
    if (handle == msgLibraryV) msgLibraryV = nullptr;
    msgCacheDrop(handle);
    msgFreeRec(handle->rec);
    qxStrFree(handle->name);
    qxStrFree(handle->tool);
    qxStrFree(handle->toolVersion);
    qxStrFree(handle->lowest);
    qxStrFree(handle->highest);
    qxMemFree(handle);
}

/*
 * qxMsgFileClose --
 *     Drops a reference; the last one closes the file.  A handle that is
 *     not open is ignored.
 */
void qxMsgFileClose(qxMsgFileHandle* handle) {   // handle from qxMsgFileOpen
    if (handle == nullptr || !msgIsOpen(handle)) return;
    if (--handle->refCount <= 0) msgClose(handle);
}

// The exit handler: closes every file and frees the cache.
static void msgCloseAll() {
    while (msgOpenV != nullptr) msgClose(msgOpenV);
    msgCacheFree();
}

/*
 * qxMsgFile --
 *     The library's own message file, opened on first need and kept.
 */
qxMsgFileHandle* qxMsgFile() {
    if (msgLibraryV == nullptr)
        msgLibraryV = qxMsgFileOpen("qxlib", "qxlib", "5.0", "5.0.0", nullptr);
    return msgLibraryV;
}

/*
 * qxMsgFileNamed --
 *     The open file of that name, for callers that name message files by
 *     name (the error builder).  "qxlib" is qxMsgFile(); a file not open yet
 *     is opened without expectations and stays open.
 */
qxMsgFileHandle* qxMsgFileNamed(const char* name) {   // name without extension
    if (msgIsLibrary(name)) return qxMsgFile();
    qxMsgFileHandle* handle = name != nullptr ? msgFind(name) : nullptr;
    return handle != nullptr ? handle : qxMsgFileOpen(name, nullptr, nullptr, nullptr, nullptr);
}

/*
 * qxMsgGetFilename --
 *     The name a file was opened with (borrowed); null when not open.
 */
const char* qxMsgGetFilename(qxMsgFileHandle* handle) {   // open handle
    return handle != nullptr && msgIsOpen(handle) ? handle->name : nullptr;
}

/*
 * ----------------------------------------------------------------------
 * The text cache
 * ----------------------------------------------------------------------
 */

static void msgUseUnlink(msgEntry* e) {
    if (e->usePrev != nullptr) e->usePrev->useNext = e->useNext;
    else msgUseHeadV = e->useNext;
    if (e->useNext != nullptr) e->useNext->usePrev = e->usePrev;
    else msgUseTailV = e->usePrev;
    e->useNext = e->usePrev = nullptr;
}

static void msgUsePush(msgEntry* e) {
    e->usePrev = nullptr;
    e->useNext = msgUseHeadV;
    if (msgUseHeadV != nullptr) msgUseHeadV->usePrev = e;
    msgUseHeadV = e;
    if (msgUseTailV == nullptr) msgUseTailV = e;
}

static void msgChainUnlink(msgEntry* e) {
    if (e->chainPrev != nullptr) e->chainPrev->chainNext = e->chainNext;
    else msgChainsV[unsigned(e->number) % MSG_CACHE_CHAINS] = e->chainNext;
    if (e->chainNext != nullptr) e->chainNext->chainPrev = e->chainPrev;
    e->chainNext = e->chainPrev = nullptr;
}

static void msgChainPush(msgEntry* e) {
    msgEntry** chain = &msgChainsV[unsigned(e->number) % MSG_CACHE_CHAINS];
    e->chainPrev = nullptr;
    e->chainNext = *chain;
    if (*chain != nullptr) (*chain)->chainPrev = e;
    *chain = e;
}

// Takes an entry out of use and puts it on the free list.
static void msgEntryRelease(msgEntry* e) {
    msgChainUnlink(e);
    msgUseUnlink(e);
    e->handle = nullptr;
    e->chainNext = msgFreeV;
    msgFreeV = e;
}

static void msgCacheInit() {
    msgCacheV = static_cast<msgEntry*>(
        qxMemCalloc(MSG_CACHE_ENTRIES, sizeof(msgEntry), "msgcache-initialize"));
    for (int i = MSG_CACHE_ENTRIES - 1; i >= 0; i--) {
        msgEntry* e = &msgCacheV[i];
        e->capacity = MSG_CACHE_TEXT;
        e->text = static_cast<char*>(qxMemMalloc(MSG_CACHE_TEXT + 1, "msgcache-initialize"));
        e->chainNext = msgFreeV;
        msgFreeV = e;
    }
    qxOnExitAdd2(msgCacheFree);
    qxOnExitSetOrder(msgCacheFree, MSG_EXIT_ORDER);
}

static void msgCacheFree() {
    if (msgCacheV == nullptr) return;
    for (int i = 0; i < MSG_CACHE_ENTRIES; i++) qxMemFree(msgCacheV[i].text);
    qxMemFree(msgCacheV);
    msgCacheV = nullptr;
    msgFreeV = msgUseHeadV = msgUseTailV = nullptr;
    memset(msgChainsV, 0, sizeof msgChainsV);
}

// Drops every cached text of a file.
static void msgCacheDrop(qxMsgFileHandle* handle) {
    for (msgEntry* e = msgUseHeadV; e != nullptr;) {
        msgEntry* next = e->useNext;
        if (e->handle == handle) msgEntryRelease(e);
        e = next;
    }
}

static msgEntry* msgCacheFind(qxMsgFileHandle* handle, int number) {
    for (msgEntry* e = msgChainsV[unsigned(number) % MSG_CACHE_CHAINS]; e != nullptr;
         e = e->chainNext)
        if (e->handle == handle && e->number == number) return e;
    return nullptr;
}

// Binary search of the index; the entry's three words, or null.
static const uint32_t* msgIndexFind(const qxMsgFileRec* rec, int number) {
    uint32_t lo = 0, hi = rec->count;
    while (lo < hi) {
        uint32_t mid = lo + (hi - lo) / 2;
        const uint32_t* entry = &rec->index[3 * mid];
        if (int64_t(entry[0]) == number) return entry;
        if (int64_t(entry[0]) < number) lo = mid + 1;
        else hi = mid;
    }
    return nullptr;
}

/*
 * msgLookup --
 *     Finds the text of a message: from the cache, or from the file into
 *     the cache (a free entry, else the least recently used one).
 * Results:
 *     The text and what its conversions are.
 * Side effects:
 *     Throws 1021 (no such message), 1022 (cannot seek) or 1023 (cannot
 *     read, or the text does not end in its NUL), all qxExFailed located
 *     at qxMsgText; Fatal with fixed texts for "qxlib".  With
 *     "QX_MSGFILEDBG" a missing message gives a text saying so instead.
 */
static msgFound msgLookup(qxMsgFileHandle* handle, int number) {
    qxMsgFileRec* rec = handle->rec;
    msgEntry* e = msgCacheFind(handle, number);
    if (e != nullptr) {
        msgUseUnlink(e);
        msgUsePush(e);
        return {e->text, e->textKind, e->argCount, e->kinds};
    }
    const uint32_t* entry = msgIndexFind(rec, number);
    if (entry == nullptr) {
        if (msgFileDbgV) {
            snprintf(msgDbgTextV, sizeof msgDbgTextV, msgLibFindText, 1021, number, rec->path,
                     "", "");
            return {msgDbgTextV, msgTextLiteral, 0, nullptr};
        }
        msgFail(qxExFailed, "qxMsgText", handle->name, msgLibFind(1021, number), 1021, number,
                rec->path);
    }
    if (qxDufsBFseek(rec->file, long(entry[1]), SEEK_SET) != 0)
        msgFail(qxExFailed, "qxMsgText", handle->name, msgLibFind(1022, number), 1022, number,
                rec->path);

    if (msgCacheV == nullptr) msgCacheInit();
    if (msgFreeV != nullptr) {
        e = msgFreeV;
        msgFreeV = e->chainNext;
    } else {
        e = msgUseTailV;
        msgChainUnlink(e);
        msgUseUnlink(e);
    }
    size_t length = entry[2];
    if (length > e->capacity) {
        e->text = static_cast<char*>(qxMemRealloc(e->text, length + 1, "msgcache-initialize"));
        e->capacity = length;
    }
    e->handle = handle;
    e->number = number;
    msgUsePush(e);
    msgChainPush(e);
    if (qxDufsBRead(rec->file, e->text, length, qxDufsBRaw, 0) != length ||
        e->text[length - 1] != '\0') {
        msgEntryRelease(e);
        msgFail(qxExFailed, "qxMsgText", handle->name, msgLibFind(1023, number), 1023, number,
                rec->path);
    }
    const char* why;
    e->textKind = qxMsgCompArgKinds(e->text, e->kinds, &e->argCount, &why) == 0
                      ? msgTextFormat
                      : msgTextBroken;
    for (int i = 1; i <= e->argCount; i++)
        if (e->kinds[i] >= 16) e->textKind = msgTextBroken;     // "%n"
    return {e->text, e->textKind, e->argCount, e->kinds};
}

// Throws 1020 (qxExPreCond) when handle is not an open file.
static void msgCheckHandle(qxMsgFileHandle* handle, const char* routine) {
    if (handle == nullptr || !msgIsOpen(handle))
        msgFail(qxExPreCond, routine, nullptr, nullptr, 1020);
}

/*
 * qxMsgText --
 *     The unformatted text of a message.
 * Results:
 *     fn(context, text).
 */
int qxMsgText(qxMsgFileHandle* handle,   // open file
              int number,                // message number
              qxMsgCopyProc fn,          // receives the text
              qxWord context) {          // fn's context
    msgCheckHandle(handle, "qxMsgText");
    return fn(context, msgLookup(handle, number).text);
}

// Kept for callers of the cache statistics, which are not collected.
void qxMsgDisplayCacheResults() {}

/*
 * ----------------------------------------------------------------------
 * Copy functions
 * ----------------------------------------------------------------------
 */

/*
 * qxMsgCopyToBuffer --
 *     Copies text into the buffer of a qxMsgBufferCtx, cut to size - 1
 *     characters.
 * Results:
 *     1 when the text was cut, else 0.
 */
int qxMsgCopyToBuffer(qxWord context,       // qxMsgBufferCtx*
                      const char* text) {   // text to copy
    qxMsgBufferCtx* ctx = reinterpret_cast<qxMsgBufferCtx*>(context);
    if (ctx->size <= 0 || ctx->buffer == nullptr) return 1;
    size_t length = strlen(text), room = size_t(ctx->size) - 1;
    size_t n = std::min(length, room);
    memcpy(ctx->buffer, text, n);
    ctx->buffer[n] = '\0';
    return length > room;
}

/*
 * qxMsgCopyAlloc --
 *     Stores a new managed copy of text at the char* that context points to.
 * Results:
 *     0.
 */
int qxMsgCopyAlloc(qxWord context,       // char**
                   const char* text) {   // text to copy
    *reinterpret_cast<char**>(context) = qxStrCpy(text);
    return 0;
}

// Copies into qxMsgStatic's buffer, grown in steps of 256.
static int msgCopyStatic(qxWord, const char* text) {
    size_t length = strlen(text);
    memcpy(qxMsgComp_Grow(&msgStaticBufV, &msgStaticSizeV, length + 1, 256), text, length + 1);
    return 0;
}

/*
 * ----------------------------------------------------------------------
 * Formatting
 * ----------------------------------------------------------------------
 */

/*
 * msgFormatVa --
 *     Formats a checked message text: the one place that formats.
 * Results:
 *     The text in the formatter's shared buffer.
 */
static const char* msgFormatVa(const char* format,   // checked message text
                               va_list list) {       // its arguments
    return qxSprintfStaticVa(format, list);
}

/*
 * qxMsgArgsFit --
 *     Whether arguments of the given kinds can be formatted by a text whose
 *     positions 1 to count have the kinds textKinds[1..count].
 */
int qxMsgArgsFit(const unsigned char* textKinds,   // kinds[1..count] of the text
                 int count,                        // positions the text uses
                 const qxMsgArgs* args) {          // the call's kinds
    if (args->count < count) return 0;
    for (int i = 1; i <= count; i++) {
        int given = args->kinds[i - 1];
        bool ok;
        switch (textKinds[i]) {
        case 1: case 2: case 6: ok = given == qxMsgArgInt; break;
        case 3: ok = given == qxMsgArgLong; break;
        case 4: ok = given == qxMsgArgDouble; break;
        case 7: ok = given == qxMsgArgString || given == qxMsgArgNull; break;
        case 8: ok = given == qxMsgArgString || given == qxMsgArgPointer || given == qxMsgArgNull;
                break;
        default: ok = false; break;
        }
        if (!ok) return 0;
    }
    return 1;
}

// The text that stands for a message that cannot be formatted: its own
// severity bracket, then the fallback and the number.
static const char* msgFallback(const char* text, int number) {
    static char fallback[sizeof msgFallbackText + 32];
    bool bracket = strlen(text) >= 3 && text[0] == '[' && text[2] == ']';
    snprintf(fallback, sizeof fallback, "%.3s%s%d", bracket ? text : "[E]", msgFallbackText,
             number);
    return fallback;
}

/*
 * qxMsgGenerateArgsVa --
 *     Formats message number with the arguments and hands the text to
 *     fn(context, text).  A text that is no valid format, holds "%n", or
 *     (when args is given) does not suit the arguments' kinds is replaced
 *     by the fallback text and never formatted.
 * Results:
 *     fn's result.
 * Side effects:
 *     Throws 1020 (qxExPreCond) for a handle that is not open, and the
 *     lookup failures of qxMsgText.
 */
int qxMsgGenerateArgsVa(qxMsgFileHandle* handle,   // open file
                        int number,                // message number
                        const qxMsgArgs* args,     // the arguments' kinds, or null
                        qxMsgCopyProc fn,          // receives the text
                        qxWord context,            // fn's context
                        va_list list) {            // the arguments
    msgCheckHandle(handle, "qxMsgGenerateVa");
    msgFound found = msgLookup(handle, number);
    // The raw text is copied: formatting may report through messages again.
    char* raw = qxStrCpy(found.text);
    bool fits = found.textKind == msgTextFormat &&
                (args == nullptr || qxMsgArgsFit(found.kinds, found.argCount, args));
    int textKind = found.textKind;
    int result = 0;
    qxExTry(qxExAll, [&] {
        const char* text = textKind == msgTextLiteral ? raw
                           : fits                     ? msgFormatVa(raw, list)
                                                      : msgFallback(raw, number);
        result = fn(context, text);
    }, [&] {
        qxStrFree(raw);
        qxExThrow(qxExTagV, qxExErrV);
    });
    qxStrFree(raw);
    return result;
}

/*
 * qxMsgGenerateVa --
 *     qxMsgGenerateArgsVa for a caller whose argument kinds are unknown:
 *     only the text itself is checked.
 */
int qxMsgGenerateVa(qxMsgFileHandle* handle,   // open file
                    int number,                // message number
                    qxMsgCopyProc fn,          // receives the text
                    qxWord context,            // fn's context
                    va_list list) {            // the arguments
    return qxMsgGenerateArgsVa(handle, number, nullptr, fn, context, list);
}

/*
 * qxMsg_Generate, qxMsg_Alloc, qxMsg_Static, qxMsg_Buffer --
 *     The variadic ends of the templates qxMsgGenerate, qxMsgAlloc,
 *     qxMsgStatic and qxMsgBuffer, which pass their arguments' kinds.
 *     qxMsgAlloc and qxMsgStatic give the fallback text when the copy
 *     function reports a failure.
 */
int qxMsg_Generate(qxMsgFileHandle* handle, int number, const qxMsgArgs* args, qxMsgCopyProc fn,
                   qxWord context, ...) {
    va_list list;
    va_start(list, context);
    int result = qxMsgGenerateArgsVa(handle, number, args, fn, context, list);
    va_end(list);
    return result;
}

/*
 * msgStaticArgsVa --
 *     Formats into qxMsgStatic's shared buffer (at least 256 bytes, grown
 *     in steps of 256).
 * Results:
 *     The buffer, valid until the next call.
 */
static char* msgStaticArgsVa(qxMsgFileHandle* handle, int number, const qxMsgArgs* args,
                             va_list list) {
    qxMsgComp_Grow(&msgStaticBufV, &msgStaticSizeV, 256, 256);
    if (qxMsgGenerateArgsVa(handle, number, args, msgCopyStatic, 0, list) != 0)
        snprintf(msgStaticBufV, msgStaticSizeV, "%s%d", msgFallbackText, number);
    return msgStaticBufV;
}

/*
 * qxMsgStaticVa --
 *     The formatted message in the shared buffer, for a caller whose
 *     argument kinds are unknown.
 */
char* qxMsgStaticVa(qxMsgFileHandle* handle,   // open file
                    int number,                // message number
                    va_list list) {            // the arguments
    return msgStaticArgsVa(handle, number, nullptr, list);
}

char* qxMsg_Static(qxMsgFileHandle* handle, int number, const qxMsgArgs* args, ...) {
    va_list list;
    va_start(list, args);
    char* text = msgStaticArgsVa(handle, number, args, list);
    va_end(list);
    return text;
}

char* qxMsg_Alloc(qxMsgFileHandle* handle, int number, const qxMsgArgs* args, ...) {
    char* text = nullptr;
    va_list list;
    va_start(list, args);
    int result = qxMsgGenerateArgsVa(handle, number, args, qxMsgCopyAlloc,
                                     reinterpret_cast<qxWord>(&text), list);
    va_end(list);
    if (result != 0 || text == nullptr) {
        char fallback[sizeof msgFallbackText + 32];
        snprintf(fallback, sizeof fallback, "%s%d", msgFallbackText, number);
        qxStrFree(text);
        text = qxStrCpy(fallback);
    }
    return text;
}

int qxMsg_Buffer(qxMsgFileHandle* handle, int number, char* buffer, long size,
                 const qxMsgArgs* args, ...) {
    qxMsgBufferCtx ctx = {size, buffer};
    va_list list;
    va_start(list, args);
    int result = qxMsgGenerateArgsVa(handle, number, args, qxMsgCopyToBuffer,
                                     reinterpret_cast<qxWord>(&ctx), list);
    va_end(list);
    return result;
}
