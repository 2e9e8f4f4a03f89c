// vscmDump.cc -- state files: the header, the writer and the reader of
// file records, and the open-and-verify step.

#include "vscmDump.h"

#include "kestrelMsg.h"
#include "vscmCallback.h"
#include "vscmChar.h"
#include "vscmEval.h"
#include "vscmMsg.h"
#include "vscmNum.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxErrReport.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxStrBuf.h"
#include "qxSym.h"
#include "qxType.h"
#include "vsPath.h"

#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

const char vscmKestrelVersionV[] = "5.2a";

// Record codes beyond the type codes.
enum {
    codeString = 0x20,
    codeChar = 0x21,
    codeLine = 0x22,
    codeInt32 = 0x23,
    codeInt16 = 0x24,
    codeInt8 = 0x25,
    codeZero = 0x26,
    codeOne = 0x27,
    codeEnd = 0x28
};

// The longest datum text of a typed value.
#define DUMP_DATUM_MAX 511
// Objects the reader's table first has room for.
#define DUMP_TABLE_START 4000
// Slots of the writer's sharing table.
#define DUMP_SHARE_SLOTS 1001

/*
 * ----------------------------------------------------------------------
 * The header and the extension
 * ----------------------------------------------------------------------
 */

/*
 * vscmDumpExtension --
 *     The state-file extension of this host, decided by the first byte of
 *     the 16-bit integer 1.
 * Results:
 *     "stl" when it is 1 (little-endian), else "stb".
 */
const char* vscmDumpExtension() {
    static const char* extension;
    if (extension == nullptr) {
        uint16_t one = 1;
        uint8_t first;
        memcpy(&first, &one, 1);
        extension = first == 1 ? "stl" : "stb";
    }
    return extension;
}

// The header of this host's files.
const uint8_t* vscm_DumpHeaderBytes() {
    static uint8_t header[VSCM_DUMP_HEADER_SIZE];
    static bool made;
    if (!made) {
        const uint16_t one16 = 1;
        const uint32_t one32 = 1;
        memcpy(header, vscmKestrelVersionV, 4);
        header[4] = 1;
        memcpy(header + 5, &one16, 2);
        memcpy(header + 7, &one16, 2);
        memcpy(header + 9, &one16, 2);
        header[11] = 1;
        memcpy(header + 12, &one16, 2);
        memcpy(header + 14, &one32, 4);
        made = true;
    }
    return header;
}

/*
 * vscmDumpWriteHeader --
 *     Writes the header to a file opened for writing.
 * Results:
 *     1 when written and flushed, else 0.
 */
int vscmDumpWriteHeader(vscmDumpFile* file) {
    if (fwrite(vscm_DumpHeaderBytes(), 1, VSCM_DUMP_HEADER_SIZE, file->stream) != VSCM_DUMP_HEADER_SIZE) return 0;
    return fflush(file->stream) == 0;
}

/*
 * vscmDumpCheckHeader --
 *     Checks the header of a file's bytes.
 * Results:
 *     1 when the bytes begin with this host's header, else 0.
 */
int vscmDumpCheckHeader(const uint8_t* data, size_t size) {
    return size >= VSCM_DUMP_HEADER_SIZE && memcmp(data, vscm_DumpHeaderBytes(), VSCM_DUMP_HEADER_SIZE) == 0;
}

/*
 * ----------------------------------------------------------------------
 * Opening and closing
 * ----------------------------------------------------------------------
 */

static vscmDumpFile* fileNew(int mode, const char* path) {
    vscmDumpFile* file = static_cast<vscmDumpFile*>(qxMemCalloc(1, sizeof(vscmDumpFile), "vscmDumpFile"));
    file->mode = mode;
    file->path = qxStrCpy(path);
    return file;
}

static void fileFree(vscmDumpFile* file) {
    if (file->stream != nullptr) fclose(file->stream);
    if (file->record != nullptr) qxStrBufDestroy(file->record);
    if (file->shared != nullptr) qxSymDestroy(file->shared, qxSymDummy);
    qxMemFree(file->data);
    qxMemFree(file->objects);
    qxStrFree(file->path);
    qxStrFree(file->tempPath);
    qxMemFree(file);
}

vscmDumpFile* vscm_DumpOpenBytes(const uint8_t* data, size_t size, const char* path) {
    if (!vscmDumpCheckHeader(data, size)) return nullptr;
    vscmDumpFile* file = fileNew(vscmDumpRead_, path);
    file->data = static_cast<uint8_t*>(qxMemMalloc(size, "vscmDumpFile"));
    memcpy(file->data, data, size);
    file->size = size;
    file->pos = VSCM_DUMP_HEADER_SIZE;
    return file;
}

int vscm_DumpMore(const vscmDumpFile* file) {
    return file->pos < file->size;
}

/*
 * openForReading --
 *     Reads a whole state file into memory and checks its header.
 * Results:
 *     A status of vscmDumpOpenAndVerify.
 */
static int openForReading(const char* path, vscmDumpFile** out) {
    FILE* stream = fopen(path, "rb");
    if (stream == nullptr) return errno == ENOENT || errno == ENOTDIR ? vscmDumpMissing : vscmDumpCannotOpen;
    struct stat info;
    if (fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)) {
        fclose(stream);
        return vscmDumpCannotOpen;
    }
    size_t size = size_t(info.st_size);
    uint8_t* data = static_cast<uint8_t*>(qxMemMalloc(size > 0 ? size : 1, "vscmDumpFile"));
    size_t got = fread(data, 1, size, stream);
    bool failed = ferror(stream) != 0;
    fclose(stream);
    if (failed) {
        qxMemFree(data);
        return vscmDumpCannotOpen;
    }
    // A file that shrank while it was read is judged by what was read.
    if (!vscmDumpCheckHeader(data, got)) {
        qxMemFree(data);
        return vscmDumpBadHeader;
    }
    vscmDumpFile* file = fileNew(vscmDumpRead_, path);
    file->data = data;
    file->size = got;
    file->pos = VSCM_DUMP_HEADER_SIZE;
    *out = file;
    return vscmDumpOk;
}

/*
 * openForWriting --
 *     Makes the temporary file beside path (named path and six more
 *     characters) with the header.
 * Results:
 *     A status of vscmDumpOpenAndVerify.
 */
static int openForWriting(const char* path, vscmDumpFile** out) {
    std::string temp = std::string(path) + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0) return vscmDumpCannotOpen;
    // mkstemp makes the file private; a state file is as readable as any
    // file the program makes.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        close(fd);
        unlink(temp.c_str());
        return vscmDumpCannotOpen;
    }
    vscmDumpFile* file = fileNew(vscmDumpWrite_, path);
    file->stream = stream;
    file->tempPath = qxStrCpy(temp.c_str());
    if (!vscmDumpWriteHeader(file)) {
        vscmDumpDiscard(file);
        return vscmDumpBadHeader;
    }
    *out = file;
    return vscmDumpOk;
}

static int stateReport(void (*out)(qxErrStream*, qxErr*), const char* location, int number,
                       ...);

/*
 * vscmDumpOpenAndVerify --
 *     Opens a state file for reading (mode vscmDumpRead_: the whole file is
 *     read and its header checked) or for writing (vscmDumpWrite_: a
 *     temporary file beside it receives the header; the close puts it in
 *     the file's place).
 * Results:
 *     vscmDumpOk with *file set; vscmDumpMissing when a file to read does
 *     not exist; vscmDumpCannotOpen; vscmDumpBadHeader when the header does
 *     not match or cannot be written.  *file is null on failure.
 * Side effects:
 *     A file opened for writing is announced (message 5610) on the error
 *     file.  When the announcement cannot be made (the message file is
 *     missing or damaged) the new file is discarded, its temporary file
 *     removed, and the status is vscmDumpCannotOpen: the caller loads its
 *     code without a state file.
 */
int vscmDumpOpenAndVerify(const char* path,      // the state file
                          vscmDumpFile** file,   // out: the open file, or null
                          int mode)              // vscmDumpRead_ or vscmDumpWrite_
{
    *file = nullptr;
    int status = mode == vscmDumpWrite_ ? openForWriting(path, file) : openForReading(path, file);
    if (status == vscmDumpOk && mode == vscmDumpWrite_ &&
        !stateReport(qxErrReport, nullptr, KESTREL_DUMP_WRITING, path)) {
        vscmDumpDiscard(*file);
        *file = nullptr;
        status = vscmDumpCannotOpen;
    }
    return status;
}

// Builds a state-file message and hands it to out; see vscm_StateReport.
static int stateReportVa(void (*out)(qxErrStream*, qxErr*),   // qxErrOut or qxErrReport
                         const char* location, int number, va_list args)
{
    static bool toldFailure;
    qxErr* error = nullptr;
    qxExTry(qxExFailed, [&] {
        error = qxErrBuildVa(location, VSCM_MSG_FILE, number, args);
    }, [&] {
        qxErr* failure = qxExErrV;
        qxExErrV = nullptr;
        if (toldFailure) {
            qxErrDestroy(failure);
        } else {
            toldFailure = true;
            qxErrOut(nullptr, failure);
        }
    });
    if (error == nullptr) return 0;
    out(nullptr, error);
    return 1;
}

/*
 * vscm_StateReport --
 *     Reports a numbered message of the message file "kestrel", whose
 *     arguments are strings, on the error output.
 * Results:
 *     1; 0 when the message could not be made.
 * Side effects:
 *     The failure to make a message (a missing or damaged message file) is
 *     reported in its place the first time only, so that a run whose every
 *     state-file note fails says so once.
 */
int vscm_StateReport(const char* location,   // where, or null
                     int number,             // message number
                     ...)                    // its string arguments
{
    va_list args;
    va_start(args, number);
    int made = stateReportVa(qxErrOut, location, number, args);
    va_end(args);
    return made;
}

// A state-file message through the given output (qxErrReport prints it on
// the error file however errors are shown, so that a program with windows
// opens no alert box for a note).
static int stateReport(void (*out)(qxErrStream*, qxErr*), const char* location, int number,
                       ...) {
    va_list args;
    va_start(args, number);
    int made = stateReportVa(out, location, number, args);
    va_end(args);
    return made;
}

/*
 * vscmDumpClose --
 *     Closes a state file.  A written file replaces the file of its path
 *     when every write and the close succeeded; otherwise the temporary
 *     file is deleted and the old state file, if any, stays.
 * Results:
 *     1, or 0 when a written file could not be put in place.
 */
int vscmDumpClose(vscmDumpFile* file) {
    if (file == nullptr) return 1;
    int ok = 1;
    if (file->mode == vscmDumpWrite_) {
        ok = !file->failed && fflush(file->stream) == 0;
        if (fclose(file->stream) != 0) ok = 0;
        file->stream = nullptr;
        if (ok && rename(file->tempPath, file->path) != 0) ok = 0;
        if (!ok) unlink(file->tempPath);
    }
    fileFree(file);
    return ok;
}

/*
 * vscmDumpDiscard --
 *     Closes a state file keeping nothing that was written to it.
 */
void vscmDumpDiscard(vscmDumpFile* file) {
    if (file == nullptr) return;
    if (file->mode == vscmDumpWrite_) file->failed = 1;
    vscmDumpClose(file);
}

/*
 * ----------------------------------------------------------------------
 * The writer
 * ----------------------------------------------------------------------
 */

static inline void put(vscmDumpFile* file, const void* bytes, size_t n) {
    if (n == 0) return;
    qxStrBuf_Add(file->record, static_cast<const char*>(bytes), n);
}
static inline void put8(vscmDumpFile* file, unsigned value) {
    uint8_t b = uint8_t(value);
    put(file, &b, 1);
}
static inline void put16(vscmDumpFile* file, unsigned value) {
    uint16_t v = uint16_t(value);
    put(file, &v, 2);
}
static inline void put32(vscmDumpFile* file, uint32_t value) {
    put(file, &value, 4);
}
static inline void putDouble(vscmDumpFile* file, double value) {
    put(file, &value, 8);
}

// A tree that does not fit the format: message 5602.
[[noreturn]] static void tooBig(vscmDumpFile* file, vscmSexp at, const char* what) {
    vscmErr(at, KESTREL_DUMP_LIMIT, static_cast<const char*>(file->path), what);
}

// A length-prefixed text of at most limit bytes.
static void putText(vscmDumpFile* file, vscmSexp at, const char* text, size_t length, size_t limit,
                    const char* what) {
    if (length > limit) tooBig(file, at, what);
    put16(file, unsigned(length));
    put(file, text, length);
}

// The record code of a flonum: the shared cells, the whole numbers by
// their width, else 2.
static int flonumCode(vscmSexp x) {
    if (x == vscmPrimV[vscmPrimZero]) return codeZero;
    if (x == vscmPrimV[vscmPrimOne]) return codeOne;
    double v = x->a.num;
    if (v != std::floor(v)) return vscmTypeFlonum;   // NaN too
    if (v > 32767 && v <= 2147483647.0) return codeInt32;
    if (v > 127 && v <= 32767) return codeInt16;
    if (v >= -128 && v <= 127) return codeInt8;
    return vscmTypeFlonum;
}

// The record code of a cell.
static int recordCode(vscmSexp x) {
    int type = x->type;
    if (type == vscmTypeFlonum) return flonumCode(x);
    if (type == vscmTypeTypespec) {
        const qxTypespec* ts = static_cast<const qxTypespec*>(x->a.ptr);
        if (ts == qxStringVT || ts == qxStringConstVT) return codeString;
        if (ts == qxCharVT) return codeChar;
    }
    return type;
}

static void emitText(void* context, const char* text) {
    static_cast<std::string*>(context)->append(text);
}

/*
 * putPayload --
 *     Writes a cell's code byte and payload; the indices of its children
 *     (car and cdr, or the elements) are at kids.
 */
static void putPayload(vscmDumpFile* file, vscmSexp x, int code, const uint16_t* kids) {
    switch (code) {
    case vscmTypeCons:
        put8(file, code);
        put16(file, kids[0]);
        put16(file, kids[1]);
        return;
    case vscmTypeVector: {
        int n = vscmVectorLength(x);
        put8(file, code);
        put16(file, unsigned(n));
        put(file, kids, size_t(n) * 2);
        return;
    }
    case vscmTypeFlonum:
        put8(file, code);
        putDouble(file, x->a.num);
        return;
    case codeInt32:
        put8(file, code);
        put32(file, uint32_t(int32_t(x->a.num)));
        return;
    case codeInt16:
        put8(file, code);
        put16(file, uint16_t(int16_t(x->a.num)));
        return;
    case codeInt8:
        put8(file, code);
        put8(file, uint8_t(int8_t(x->a.num)));
        return;
    case codeZero: case codeOne:
        put8(file, code);
        return;
    case vscmTypeSymbol: case vscmTypeBool: {
        const char* name = x->a.name;
        put8(file, code);
        putText(file, x, name, strlen(name), VSCM_DUMP_MAX_INDEX, "a name longer than 65535 bytes");
        return;
    }
    case vscmTypeSubr0: case vscmTypeSubr1: case vscmTypeSubr2: case vscmTypeSubr3: case vscmTypeSubr4:
    case vscmTypeLsubr: case vscmTypeSpecialForm: case vscmTypeFsubr: {
        int slot = vscmPrimSlotOf(x);
        if (slot < 0) vscmErr(x, KESTREL_DUMP_NO_SLOT, vscm_Text(x));
        put8(file, code);
        put8(file, unsigned(slot));
        return;
    }
    case vscmTypeComplex:
        put8(file, code);
        putDouble(file, x->a.sexp->a.num);
        putDouble(file, x->b.sexp->a.num);
        return;
    case codeString: {
        const char* text = reinterpret_cast<const char*>(x->b.word);
        size_t length = text != nullptr ? strlen(text) : 0;
        put8(file, code);
        put32(file, x->a.ptr == qxStringConstVT ? 1 : 0);
        putText(file, x, text, length, VSCM_DUMP_MAX_INDEX, "a string longer than 65535 bytes");
        return;
    }
    case codeChar:
        if (x->b.word < 0 || x->b.word > 0xFFFF) tooBig(file, x, "a character code beyond 65535");
        put8(file, code);
        put16(file, unsigned(x->b.word));
        return;
    case vscmTypeTypespec: {
        const qxTypespec* ts = static_cast<const qxTypespec*>(x->a.ptr);
        std::string datum;
        if (ts->base != nullptr && ts->base->toString != nullptr) {
            ts->base->toString(&x->b.word, ts->params, emitText, &datum);
        }
        const char* name = ts->name != nullptr ? ts->name : "";
        put8(file, code);
        putText(file, x, name, strlen(name), VSCM_DUMP_MAX_INDEX, "a type name longer than 65535 bytes");
        putText(file, x, datum.data(), datum.size(), DUMP_DATUM_MAX, "a typed value of more than 511 characters");
        return;
    }
    default:
        vscmErr(x, KESTREL_DUMP_CANNOT_RECORD, static_cast<const char*>(file->path), vscm_Text(x));
    }
}

// The children of a cell that the writer walks.
static inline int childCount(vscmSexp x) {
    if (x->type == vscmTypeCons) return 2;
    if (x->type == vscmTypeVector) return vscmVectorLength(x);
    return 0;
}
static inline vscmSexp childAt(vscmSexp x, int i) {
    if (x->type == vscmTypeCons) return i == 0 ? x->a.sexp : x->b.sexp;
    return vscmVectorElems(x)[i];
}

/*
 * enter --
 *     The index of a cell met in the walk when it has one already: 0 for
 *     nil, the sharing table's index for a cell written before.
 * Results:
 *     The index, or -1 for a cell to write.
 * Side effects:
 *     5602 for a cell whose writing has begun and not ended: the tree
 *     holds a cycle.
 */
static int enter(vscmDumpFile* file, vscmSexp x) {
    if (x == nullptr) return 0;
    qxWord index = qxSymFetch(file->shared, x);
    if (index == 0) tooBig(file, x, "a cycle");
    if (index > 0) return int(index);
    if (childCount(x) > VSCM_DUMP_MAX_INDEX) tooBig(file, x, "a vector of more than 65535 elements");
    qxSymStore(file->shared, x, 0);
    return -1;
}

/*
 * vscmDumpWriteObject --
 *     Writes a cell and everything it refers to that is not written yet,
 *     children first (a pair's car, then its cdr; a vector's elements in
 *     order), each before the cell that refers to it.  A cell of the file
 *     being recorded is preceded by a line record when its line differs
 *     from the last one written.  The walk keeps its own stack, so the
 *     depth of the tree does not reach the native stack.
 * Results:
 *     The cell's index (0 for nil).
 * Side effects:
 *     5602 beyond 65535 objects, for over-long names, texts and vectors,
 *     and for a cycle; 5603 for a native function that has no slot in
 *     vscmPrimV; 5604 for a cell of a type that cannot be recorded.
 */
int vscmDumpWriteObject(vscmDumpFile* file,   // file whose record is being written
                        vscmSexp cell)        // the cell
{
    int index = enter(file, cell);
    if (index >= 0) return index;
    struct Pending {
        vscmSexp cell;
        int next;   // next child to visit
    };
    std::vector<Pending> stack = {{cell, 0}};
    std::vector<uint16_t> kids;   // indices of the finished children of the pending cells
    while (!stack.empty()) {
        Pending& top = stack.back();
        vscmSexp x = top.cell;
        int n = childCount(x);
        if (top.next < n) {
            vscmSexp child = childAt(x, top.next++);
            int known = enter(file, child);
            if (known >= 0) {
                kids.push_back(uint16_t(known));
            } else {
                stack.push_back({child, 0});
            }
            continue;
        }
        if (file->nextIndex > VSCM_DUMP_MAX_INDEX) tooBig(file, x, "more than 65535 objects");
        index = file->nextIndex++;
        if (x->file == file->recording && x->file != 0 && x->line != file->lastLine) {
            put8(file, codeLine);
            put16(file, x->line);
            file->lastLine = x->line;
        }
        putPayload(file, x, recordCode(x), kids.data() + kids.size() - size_t(n));
        kids.resize(kids.size() - size_t(n));
        qxSymStore(file->shared, x, index);
        stack.pop_back();
        if (!stack.empty()) kids.push_back(uint16_t(index));
    }
    return index;
}

/*
 * vscmDumpWrite --
 *     Appends one file record to a state file open for writing: the stored
 *     name and its NUL, the tree, the end marker.  The record is made in
 *     memory and written at once.
 * Side effects:
 *     Closes the file when close is set.  On any failure (of the tree, or
 *     5600 for a failed write) the file is marked failed, so that its
 *     close keeps nothing, is closed when close is set, and the failure
 *     passes on.
 */
void vscmDumpWrite(const char* storedName,   // the source's name and extension
                   vscmSexp tree,            // the parsed tree
                   vscmDumpFile* file,       // a file open for writing
                   const char* path,         // its path, for messages
                   int close)                // close the file afterwards
{
    (void)path;   // the file keeps its own path
    if (file->record == nullptr) file->record = qxStrBufCreate(4096);
    qxStrBufClear(file->record);
    file->shared = qxSymCreate(DUMP_SHARE_SLOTS, qxSymPtrHash, qxSymPtrCmp, qxSymReturn, qxSymDummy);
    qxSymNotFoundValue(file->shared, -1);
    qxSymDynamic(file->shared, 2.0, 2.0);
    file->nextIndex = 1;
    file->lastLine = 0;
    file->recording = vscmFilenameV;
    qxExTry(qxExAll, [&] {
        put(file, storedName, strlen(storedName) + 1);
        vscmDumpWriteObject(file, tree);
        put8(file, codeEnd);
        size_t n = size_t(file->record->length);
        if (file->failed || fwrite(file->record->text, 1, n, file->stream) != n || fflush(file->stream) != 0) {
            file->failed = 1;
            vscmErr(nullptr, KESTREL_DUMP_WRITE, static_cast<const char*>(file->path));
        }
    }, [&] {
        file->failed = 1;
        qxSymDestroy(file->shared, qxSymDummy);
        file->shared = nullptr;
        if (close) vscmDumpDiscard(file);
        qxExThrow(qxExTagV, qxExErrV);
    });
    qxSymDestroy(file->shared, qxSymDummy);
    file->shared = nullptr;
    if (close && !vscmDumpClose(file)) {
        vscmErr(nullptr, KESTREL_DUMP_WRITE, path);
    }
}

/*
 * ----------------------------------------------------------------------
 * The reader
 * ----------------------------------------------------------------------
 */

// Reading past the end of the file: message 5601.
[[noreturn]] static void shortRead(vscmDumpFile* file, vscmSexp at) {
    vscmErr(at, KESTREL_DUMP_READ, static_cast<const char*>(file->path));
}

[[noreturn]] static void damaged(vscmDumpFile* file, vscmSexp at, const char* what) {
    vscmErr(at, KESTREL_DUMP_DAMAGED, static_cast<const char*>(file->path), what);
}

// The next n bytes, which must lie within the file.
static inline const uint8_t* take(vscmDumpFile* file, vscmSexp at, size_t n) {
    if (file->size - file->pos < n) shortRead(file, at);
    const uint8_t* p = file->data + file->pos;
    file->pos += n;
    return p;
}

template <class T>
static inline T get(vscmDumpFile* file, vscmSexp at) {
    T value;
    memcpy(&value, take(file, at, sizeof value), sizeof value);
    return value;
}

// An index of an object read before the one being read: message 5607
// for any other.
static inline unsigned getIndex(vscmDumpFile* file, vscmSexp at) {
    unsigned index = get<uint16_t>(file, at);
    if (int(index) >= file->nextIndex)
        vscmErr(at, KESTREL_DUMP_FORWARD, static_cast<const char*>(file->path), int(index));
    return index;
}

// A length-prefixed text, copied.
static std::string getText(vscmDumpFile* file, vscmSexp at) {
    unsigned n = get<uint16_t>(file, at);
    const uint8_t* p = take(file, at, n);
    return std::string(reinterpret_cast<const char*>(p), n);
}

/*
 * registeredType --
 *     The type a scanner's typed literal of the name would have: the
 *     global variable of the name bound to a typespec cell of
 *     qxTypespecVT.  A script value (vscmVT) would have to be evaluated
 *     to be read, and the typespecs of the type codes have no values to
 *     read: neither is taken.
 * Side effects:
 *     Message 4212 when there is no such type.
 */
static qxTypespec* registeredType(const std::string& name, vscmSexp at) {
    vscmSexp symbol = reinterpret_cast<vscmSexp>(qxSymFetch(vscmSymTableV, name.c_str()));
    if (symbol != nullptr && !vscmIsUnbound(symbol)) {
        vscmSexp cell = vscmSymbolValue(symbol);
        if (vscmTypeOf(cell) == vscmTypeTypespec && cell->a.ptr == qxTypespecVT && cell->b.word != 0) {
            qxTypespec* ts = reinterpret_cast<qxTypespec*>(cell->b.word);
            if (ts != vscmVT && ts->base != &vscmTB) return ts;
        }
    }
    vscmErr(at, KESTREL_NO_SUCH_TYPE, name.c_str());
}

// A typed value of a registered type from its datum text.
static vscmSexp readTyped(vscmDumpFile* file, vscmSexp at) {
    std::string name = getText(file, at);
    std::string text = getText(file, at);
    qxTypespec* ts = registeredType(name, at);
    qxWord datum = 0;
    if (ts != qxVoidVT && ts->base != nullptr && ts->base->fromString != nullptr) {
        ts->base->fromString(text.c_str(), ts->params);
        datum = qxTypeReturnDataV;
    }
    return vscmTypespecCons(ts, &datum);
}

// A native function or special form of vscmPrimV: message 5606 for a
// slot out of range or one that holds none.
static vscmSexp readPrim(vscmDumpFile* file, vscmSexp at) {
    int slot = get<uint8_t>(file, at);
    if (slot >= vscmPrimCount || vscmPrimV[slot] == nullptr ||
        (vscmPrimSlots[slot].kind != vscmPrimKey && vscmPrimSlots[slot].kind != vscmPrimBuiltin)) {
        vscmErr(at, KESTREL_DUMP_SLOT, static_cast<const char*>(file->path), slot);
    }
    return vscmPrimV[slot];
}

static vscmSexp readString(vscmDumpFile* file, vscmSexp at) {
    uint32_t constant = get<uint32_t>(file, at);
    if (constant > 1) damaged(file, at, "a string's constant flag is neither 0 nor 1");
    unsigned n = get<uint16_t>(file, at);
    const uint8_t* p = take(file, at, n);
    char* text = qxStrAlloc(n + 1);
    memcpy(text, p, n);
    text[n] = '\0';
    return vscm_TypespecMake(constant ? qxStringConstVT : qxStringVT, reinterpret_cast<qxWord>(text));
}

// A vector of objects read before.
static vscmSexp readVector(vscmDumpFile* file, vscmSexp at) {
    unsigned n = get<uint16_t>(file, at);
    if (file->size - file->pos < size_t(n) * 2) shortRead(file, at);
    vscmSexp v = vscmVectorCons(int(n), nullptr, 0);
    vscmSexp* elems = vscmVectorElems(v);
    for (unsigned i = 0; i < n; i++) elems[i] = file->objects[getIndex(file, at)];
    return v;
}

// Makes room for more objects: 4000 at first, then twice as many.
static void tableGrow(vscmDumpFile* file) {
    file->capacity = file->capacity == 0 ? DUMP_TABLE_START : file->capacity * 2;
    size_t n = size_t(file->capacity);
    file->objects = static_cast<vscmSexp*>(qxMemRealloc(file->objects, n * sizeof(vscmSexp), "vscmReadTable"));
}

// Frees the object table.
static void tableFree(vscmDumpFile* file) {
    qxMemFree(file->objects);
    file->objects = nullptr;
    file->capacity = 0;
}

/*
 * vscmDumpReadObject --
 *     Reads one record of a file record: an object, which takes the next
 *     index; a line record, which sets the line stamped on the cells made
 *     afterwards; or the end marker.
 * Results:
 *     The record's code.
 * Side effects:
 *     5601 for a record that runs past the end of the file, 5606 for a bad
 *     slot, 5607 for a reference to an object not yet read, 5608 for an
 *     unknown code, 5605 for other damage; the failures of a typed value's
 *     type (4212) and of its text pass on.
 */
int vscmDumpReadObject(vscmDumpFile* file,   // file being read
                       vscmSexp at)          // cell that locates errors
{
    int code = get<uint8_t>(file, at);
    vscmSexp x;
    switch (code) {
    case codeEnd:
        return code;
    case codeLine:
        vscmLineNumberV = get<uint16_t>(file, at);
        return code;
    case vscmTypeCons: {
        unsigned car = getIndex(file, at);
        unsigned cdr = getIndex(file, at);
        x = vscmCons(file->objects[car], file->objects[cdr]);
        break;
    }
    case vscmTypeFlonum: x = vscmFlocons(get<double>(file, at)); break;
    case codeInt32: x = vscmFlocons(get<int32_t>(file, at)); break;
    case codeInt16: x = vscmFlocons(get<int16_t>(file, at)); break;
    case codeInt8: x = vscmFlocons(get<int8_t>(file, at)); break;
    case codeZero: x = vscmPrimV[vscmPrimZero]; break;
    case codeOne: x = vscmPrimV[vscmPrimOne]; break;
    case vscmTypeSymbol: case vscmTypeBool: x = vscmStringToSymbol(getText(file, at).c_str()); break;
    case vscmTypeSubr0: case vscmTypeSubr1: case vscmTypeSubr2: case vscmTypeSubr3: case vscmTypeSubr4:
    case vscmTypeLsubr: case vscmTypeSpecialForm: case vscmTypeFsubr:
        x = readPrim(file, at);
        break;
    case vscmTypeTypespec: x = readTyped(file, at); break;
    case vscmTypeComplex: {
        double re = get<double>(file, at);
        x = vscmComplexcons(re, get<double>(file, at));
        break;
    }
    case vscmTypeVector: x = readVector(file, at); break;
    case codeString: x = readString(file, at); break;
    case codeChar: {
        unsigned c = get<uint16_t>(file, at);
        if (c > 1023) damaged(file, at, "a character code beyond 1023");
        x = vscmCharcons(int(c));
        break;
    }
    default:
        vscmErr(at, KESTREL_DUMP_CODE, static_cast<const char*>(file->path), code);
    }
    if (file->nextIndex == file->capacity) tableGrow(file);
    file->objects[file->nextIndex++] = x;
    return code;
}

/*
 * readRecord --
 *     The body of vscmDumpRead: the stored name, then the records up to
 *     the end marker.
 * Results:
 *     The root: the object of the highest index, nil for a record without
 *     objects.
 */
static vscmSexp readRecord(vscmDumpFile* file, vscmSexp at, const char* expected) {
    const uint8_t* start = file->data + file->pos;
    const void* nul = memchr(start, 0, file->size - file->pos);
    if (nul == nullptr) shortRead(file, at);
    std::string stored(reinterpret_cast<const char*>(start), size_t(static_cast<const uint8_t*>(nul) - start));
    file->pos += stored.size() + 1;
    if (expected != nullptr) {
        vs_Parts parts;
        vs_Split(expected, &parts);
        std::string want(parts.nameExt);
        if (want != stored) vscmErr(at, KESTREL_DUMP_NAME, want.c_str(), stored.c_str());
    }
    file->capacity = 0;
    tableGrow(file);
    file->objects[0] = nullptr;
    file->nextIndex = 1;
    while (vscmDumpReadObject(file, at) != codeEnd) {}
    return file->objects[file->nextIndex - 1];
}

/*
 * vscmDumpRead --
 *     Reads the next file record of a state file.
 * Side effects:
 *     With "verbose" on and keepOpen clear, message 5204 with the path
 *     first.  5609 with the expected and the stored name when expected is
 *     set and the stored name is not its name and extension; the
 *     failures of vscmDumpReadObject; any failure passes on.  The file is
 *     closed unless keepOpen is set, in which case closing it, also after
 *     a failure, is the caller's.
 */
void vscmDumpRead(vscmSexp* tree,           // out: the root of the record
                  vscmDumpFile* file,       // a file open for reading
                  vscmSexp at,              // cell that locates errors, or nil
                  const char* expected,     // the source file the record must be of, or null
                  const char* path,         // the file's path, for messages
                  int keepOpen)             // leave the file open
{
    (void)path;   // the file keeps its own path
    if (!keepOpen && vscmGetPrefVal("verbose")) vscm_Note(KESTREL_PARSE_VERBOSE, static_cast<const char*>(file->path));
    vscmSexp root = nullptr;
    qxExTry(qxExAll, [&] {
        root = readRecord(file, at, expected);
    }, [&] {
        tableFree(file);
        if (!keepOpen) vscmDumpDiscard(file);
        qxExThrow(qxExTagV, qxExErrV);
    });
    tableFree(file);
    if (!keepOpen) vscmDumpClose(file);
    *tree = root;
}
