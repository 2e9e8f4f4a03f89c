// qxDufsB.cc -- portable binary files: a 2-byte layout header, and numbers
// converted from the writer's layout on reading.

#include "qxDufsB.h"

#include "qxErr.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxStrBuf.h"
#include "vsFile.h"

#include <bit>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <strings.h>

#define DUFSB_TAG "qxDufsB.cc"
#define DUFSB_HEADER_SIZE 2
#define DUFSB_VERSION 1
#define DUFSB_MAX_SIZE 16       // the widest number a header can declare

static const char dufsLibraryText[] =
    "QXLIB Error %d: Error %d occured while trying to open or read the binary message "
    "file %s.%s!\n";

// Local size of each value kind 1 to 6.
static const int dufsLocalSize[] = {1, 2, 4, 4, 4, 4, 8};

/*
 * ----------------------------------------------------------------------
 * Errors
 * ----------------------------------------------------------------------
 */

/*
 * dufsIsLibraryFile --
 *     Whether path names the library's own message file: no numbered
 *     message can be built while that file is the one failing.
 */
static bool dufsIsLibraryFile(const char* path) {   // file path, or null
    if (path == nullptr) return false;
    const char* slash = strrchr(path, '/');
    const char* name = slash != nullptr ? slash + 1 : path;
    const char* dot = strrchr(name, '.');
    if (dot == nullptr || strcmp(dot + 1, "vmb") != 0) return false;
    return dot - name == 5 && strncasecmp(name, "qxlib", 5) == 0;
}

/*
 * dufsThrow --
 *     Throws message number of "qxlib" with the given arguments, located at
 *     routine; for the library's own message file a fixed Fatal text.
 * Results:
 *     Does not return.
 */
[[noreturn]] static void dufsThrow(long tag,               // exception tag
                                   const char* routine,    // raising routine
                                   const char* path,       // file concerned, or null
                                   int number, ...) {      // message and arguments
    const char* location = qxErrLocationRoutine(routine);
    if (dufsIsLibraryFile(path)) {
        char text[256];
        snprintf(text, sizeof text, dufsLibraryText, 1008, number, "qxlib", "vmb");
        qxExThrow(tag, qxErrCreate(location, "qxlib", 1008, qxErrSevFatal, 0, text));
    }
    va_list args;
    va_start(args, number);
    qxExThrowBuildVa(tag, location, "qxlib", number, args);
}

static const char* dufsPathText(const char* path) {
    return path != nullptr ? path : "";
}

/*
 * BIDIsValid --
 *     Checks that handle is a live handle of this module.
 * Side effects:
 *     Throws message 1310 (qxExPreCond) for a null or dead handle.
 */
void BIDIsValid(qxDufsBFile* handle) {   // handle to check
    if (handle == nullptr || handle->magic != QX_DUFSB_MAGIC)
        qxExThrowBuild(qxExPreCond, qxErrLocationRoutine("qxDufsBIDIsValid"), "qxlib", 1310);
}

/*
 * ----------------------------------------------------------------------
 * Opening and closing
 * ----------------------------------------------------------------------
 */

/*
 * dufsModeCode --
 *     The mode code of a mode text: 1 "r", 2 "w", 3 "w+".
 * Side effects:
 *     Throws message 1306 (qxExPreCond) for any other mode, before anything
 *     is opened: "a" or "r+" would otherwise change an existing file.
 */
static int dufsModeCode(const char* routine,   // routine for the location
                        const char* path,      // file, or null
                        const char* mode) {    // mode text
    if (strcmp(mode, "r") == 0) return 1;
    if (strcmp(mode, "w") == 0) return 2;
    if (strcmp(mode, "w+") == 0) return 3;
    dufsThrow(qxExPreCond, routine, path, 1306, dufsPathText(path), mode);
}

/*
 * dufsHeaderIo --
 *     Reads the header at the stream's position (mode "r") or writes the
 *     local one there.
 * Results:
 *     1 when done, with the header bytes in header[]; 0 when the read was
 *     short or the write failed.
 */
static int dufsHeaderIo(FILE* stream,                  // open stream
                        int modeCode,                  // 1 read, else write
                        unsigned char header[2]) {     // out: version, flags
    if (modeCode == 1) return fread(header, 1, DUFSB_HEADER_SIZE, stream) == DUFSB_HEADER_SIZE;
    header[0] = DUFSB_VERSION;
    header[1] = qxDufsBLocalFlags;
    return fwrite(header, 1, DUFSB_HEADER_SIZE, stream) == DUFSB_HEADER_SIZE &&
           fflush(stream) == 0;
}

/*
 * dufsSetup --
 *     Checks the header and makes the handle for it.
 * Results:
 *     The new handle (the path is copied).
 * Side effects:
 *     Throws 1300, 1301 or 1302 (qxExFailed) for a header this layer cannot
 *     read; nothing is allocated then.
 */
static qxDufsBFile* dufsSetup(const unsigned char header[2],   // version, flags
                              FILE* stream,                    // open stream
                              int modeCode,                    // 1, 2 or 3
                              const char* path) {              // file, or null
    int flags = header[1];
    if (header[0] != DUFSB_VERSION)
        dufsThrow(qxExFailed, "qxDufsBSetup", path, 1300, int(header[0]), dufsPathText(path));
    if (!(flags & qxDufsBValid)) dufsThrow(qxExFailed, "qxDufsBSetup", path, 1301);
    if (flags & (qxDufsBFloat8 | qxDufsBDouble16))
        dufsThrow(qxExFailed, "qxDufsBSetup", path, 1302, dufsPathText(path));

    qxDufsBFile* h = static_cast<qxDufsBFile*>(qxMemCalloc(1, sizeof(qxDufsBFile), DUFSB_TAG));
    h->stream = stream;
    h->path = qxStrCpy(path);
    h->magic = QX_DUFSB_MAGIC;
    h->swap = (flags & qxDufsBMsbFirst) != (qxDufsBLocalFlags & qxDufsBMsbFirst);
    h->longSize = (flags & qxDufsBLong8) ? 8 : 4;
    h->longDiffers = h->longSize != 4;
    h->intSize = 2 << ((flags >> qxDufsBIntShift) & 3);
    h->intDiffers = h->intSize != 4;
    h->shortSize = (flags & qxDufsBShort4) ? 4 : 2;
    h->shortDiffers = h->shortSize != 2;
    h->floatSize = 4;
    h->floatDiffers = 0;
    h->doubleSize = 8;
    h->doubleDiffers = 0;
    h->convert = h->swap | h->longDiffers | h->intDiffers | h->shortDiffers;
    h->valid = (flags & qxDufsBValid) != 0;
    h->mode = modeCode;
    h->base = ftell(stream);
    return h;
}

// Closes a stream without losing the error number of the failure before.
static void dufsCloseKeepErrno(FILE* stream) {
    int saved = errno;
    fclose(stream);
    errno = saved;
}

/*
 * qxDufsBFopen --
 *     Opens a portable binary file: "r" reads and checks its header, "w"
 *     and "w+" create it and write the local header.
 * Results:
 *     The new handle, or null when the file cannot be opened or its header
 *     cannot be read or written (errno as the failure left it).
 * Side effects:
 *     Throws 1311 for a null argument and 1306 for an unknown mode
 *     (qxExPreCond), and the header errors of dufsSetup; a file created
 *     here is deleted again when its set-up fails.
 */
qxDufsBFile* qxDufsBFopen(const char* path,    // file to open
                          const char* mode) {  // "r", "w" or "w+"
    if (path == nullptr || mode == nullptr)
        dufsThrow(qxExPreCond, "qxDufsBFopen", path, 1311);
    int modeCode = dufsModeCode("qxDufsBFopen", path, mode);
    char binaryMode[4];
    snprintf(binaryMode, sizeof binaryMode, "%sb", mode);
    FILE* stream = fopen(path, binaryMode);
    if (stream == nullptr) return nullptr;

    unsigned char header[DUFSB_HEADER_SIZE];
    if (modeCode == 1) rewind(stream);
    if (!dufsHeaderIo(stream, modeCode, header)) {
        dufsCloseKeepErrno(stream);
        if (modeCode != 1) vsDelete(path, vsKindFile);
        return nullptr;
    }
    qxDufsBFile* handle = nullptr;
    qxExTry(qxExAll, [&] { handle = dufsSetup(header, stream, modeCode, path); }, [&] {
        fclose(stream);
        if (modeCode != 1) vsDelete(path, vsKindFile);
        qxExThrow(qxExTagV, qxExErrV);
    });
    return handle;
}

/*
 * qxDufsBSetup --
 *     Makes a handle for a stream that is already open, reading or writing
 *     the header at the stream's current position; positions then count
 *     from the byte after it.
 * Results:
 *     The new handle (without a path), or null when the header could not be
 *     read or written.  The stream stays open on failure.
 * Side effects:
 *     Throws as qxDufsBFopen does.
 */
qxDufsBFile* qxDufsBSetup(FILE* stream,        // open stream
                          const char* mode) {  // "r", "w" or "w+"
    if (stream == nullptr || mode == nullptr)
        dufsThrow(qxExPreCond, "qxDufsBSetup", nullptr, 1311);
    int modeCode = dufsModeCode("qxDufsBSetup", nullptr, mode);
    unsigned char header[DUFSB_HEADER_SIZE];
    if (!dufsHeaderIo(stream, modeCode, header)) return nullptr;
    return dufsSetup(header, stream, modeCode, nullptr);
}

/*
 * qxDufsBFclose --
 *     Closes the stream and frees the handle.
 */
void qxDufsBFclose(qxDufsBFile* handle) {   // handle to close
    BIDIsValid(handle);
    fclose(handle->stream);
    qxStrFree(handle->path);
    handle->magic = 0;
    qxMemFree(handle);
}

/*
 * ----------------------------------------------------------------------
 * Writing
 * ----------------------------------------------------------------------
 */

/*
 * qxDufsBWrite --
 *     Writes count elements of size bytes as they lie in memory.
 * Results:
 *     The number of elements written.
 */
size_t qxDufsBWrite(qxDufsBFile* handle,     // open handle
                    const void* buffer,      // elements to write
                    size_t count,            // number of elements
                    size_t size) {           // bytes per element
    BIDIsValid(handle);
    if (count == 0 || size == 0) return 0;
    return fwrite(buffer, size, count, handle->stream);
}

/*
 * qxDufsBWriteString --
 *     Writes a counted string: one length byte and the bytes of text.
 * Results:
 *     1 when both writes succeeded, else 0.
 * Side effects:
 *     Throws 1312 (qxExPreCond) for a text of more than 255 bytes; nothing
 *     is written then.
 */
int qxDufsBWriteString(qxDufsBFile* handle,   // open handle
                       const char* text) {    // text, or null for ""
    BIDIsValid(handle);
    size_t length = text != nullptr ? strlen(text) : 0;
    if (length > 255)
        dufsThrow(qxExPreCond, "qxDufsBWriteString", handle->path, 1312, int(length), 255);
    unsigned char count = static_cast<unsigned char>(length);
    if (fwrite(&count, 1, 1, handle->stream) != 1) return 0;
    return length == 0 || fwrite(text, 1, length, handle->stream) == length;
}

/*
 * ----------------------------------------------------------------------
 * Reading
 * ----------------------------------------------------------------------
 */

static void dufsReverse(unsigned char* bytes, int n) {
    for (int i = 0, j = n - 1; i < j; i++, j--) {
        unsigned char t = bytes[i];
        bytes[i] = bytes[j];
        bytes[j] = t;
    }
}

// The writer's size of a value kind.
static int dufsWriterSize(const qxDufsBFile* h, int kind) {
    switch (kind) {
    case qxDufsBShort: return h->shortSize;
    case qxDufsBInt:
    case qxDufsBInt2: return h->intSize;
    case qxDufsBLong: return h->longSize;
    case qxDufsBFloat: return h->floatSize;
    default: return h->doubleSize;
    }
}

/*
 * dufsResize --
 *     Converts one value of the writer's width, most significant byte
 *     first, to the local width.  Narrowing keeps the low-order bytes and
 *     refuses a value whose dropped bytes are not all the fill byte, or
 *     (signed) whose kept top bit disagrees with the sign, since the local
 *     value would then differ from the written one.
 * Results:
 *     1 when out[] holds the local value (most significant byte first), 0
 *     when the value does not fit.
 */
static int dufsResize(const unsigned char* in,   // writer's bytes, MSB first
                      int inSize,                // writer's width
                      unsigned char* out,        // out: local bytes, MSB first
                      int outSize,               // local width
                      int isSigned) {            // sign-extend and check the sign
    unsigned char fill = (isSigned && (in[0] & 0x80)) ? 0xFF : 0x00;
    if (inSize <= outSize) {
        memset(out, fill, size_t(outSize - inSize));
        memcpy(out + (outSize - inSize), in, size_t(inSize));
        return 1;
    }
    int dropped = inSize - outSize;
    for (int i = 0; i < dropped; i++)
        if (in[i] != fill) return 0;
    if (isSigned && ((in[dropped] & 0x80) ? 0xFF : 0x00) != fill) return 0;
    memcpy(out, in + dropped, size_t(outSize));
    return 1;
}

/*
 * dufsReadResized --
 *     Reads values one by one when the writer's width differs from the
 *     local one.
 * Results:
 *     The number of values stored; a short read stores nothing more.
 * Side effects:
 *     Throws 1320 (qxExFailed) for a value that does not fit.
 */
static size_t dufsReadResized(qxDufsBFile* h,         // open handle
                              unsigned char* buffer,  // out: local values
                              size_t count,           // values wanted
                              int inSize,             // writer's width
                              int outSize,            // local width
                              int isSigned) {         // signed values
    // The file holds each value in this host's order unless the header says
    // the order differs; the conversion works most significant byte first.
    const bool hostMsbFirst = std::endian::native == std::endian::big;
    const bool fileMsbFirst = hostMsbFirst != bool(h->swap);
    unsigned char in[DUFSB_MAX_SIZE], out[DUFSB_MAX_SIZE];
    size_t done = 0;
    for (; done < count; done++) {
        if (fread(in, 1, size_t(inSize), h->stream) != size_t(inSize)) break;
        if (!fileMsbFirst) dufsReverse(in, inSize);
        if (!dufsResize(in, inSize, out, outSize, isSigned))
            dufsThrow(qxExFailed, "qxDufsBRead", h->path, 1320, dufsPathText(h->path),
                      inSize, outSize);
        if (!hostMsbFirst) dufsReverse(out, outSize);
        memcpy(buffer + done * size_t(outSize), out, size_t(outSize));
    }
    return done;
}

/*
 * qxDufsBRead --
 *     Reads count values of a kind into buffer in the local layout.
 * Results:
 *     The number of whole values read (kind 7: 1 when the string was read,
 *     else 0; an unknown kind reads nothing and gives 0).  Bytes of a value
 *     cut short by the end of the file are never converted.
 * Side effects:
 *     Throws 1320 (qxExFailed) for a value that does not fit its local
 *     width; the values before it are stored.
 */
size_t qxDufsBRead(qxDufsBFile* handle,   // open handle
                   void* buffer,          // out: count local values
                   size_t count,          // values wanted (kind 7: ignored)
                   int kind,              // qxDufsBRaw ... qxDufsBString
                   int isSigned) {        // integers are signed
    BIDIsValid(handle);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    if (kind == qxDufsBRaw) return count == 0 ? 0 : fread(out, 1, count, handle->stream);
    if (kind == qxDufsBString) {
        unsigned char length;
        out[0] = '\0';
        if (fread(&length, 1, 1, handle->stream) != 1) return 0;
        if (length > 0 && fread(out, 1, length, handle->stream) != length) {
            out[0] = '\0';
            return 0;
        }
        out[length] = '\0';
        return 1;
    }
    if (kind < qxDufsBShort || kind > qxDufsBDouble || count == 0) return 0;

    int localSize = dufsLocalSize[kind];
    int writerSize = dufsWriterSize(handle, kind);
    if (writerSize != localSize)
        return dufsReadResized(handle, out, count, writerSize, localSize, isSigned);
    size_t done = fread(out, size_t(localSize), count, handle->stream);
    if (handle->swap)
        for (size_t i = 0; i < done; i++) dufsReverse(out + i * size_t(localSize), localSize);
    return done;
}

/*
 * ----------------------------------------------------------------------
 * Positions
 * ----------------------------------------------------------------------
 */

/*
 * qxDufsBFtell --
 *     The stream position counted from the first data byte.
 */
long qxDufsBFtell(qxDufsBFile* handle) {   // open handle
    BIDIsValid(handle);
    long position = ftell(handle->stream);
    return position < 0 ? position : position - handle->base;
}

/*
 * qxDufsBFseek --
 *     Seeks like fseek; an offset from the start counts from the first data
 *     byte, offsets from the current position or the end are used as given.
 * Results:
 *     The result of fseek; -1 for a negative offset from the start, which
 *     would land in the header.
 */
int qxDufsBFseek(qxDufsBFile* handle,   // open handle
                 long offset,           // offset
                 int whence) {          // SEEK_SET, SEEK_CUR or SEEK_END
    BIDIsValid(handle);
    if (whence == SEEK_SET) {
        if (offset < 0) return -1;
        offset += handle->base;
    }
    return fseek(handle->stream, offset, whence);
}

/*
 * qxDufsBRewind --
 *     Moves to the first data byte and clears the stream's error state.
 */
void qxDufsBRewind(qxDufsBFile* handle) {   // open handle
    BIDIsValid(handle);
    fseek(handle->stream, handle->base, SEEK_SET);
    clearerr(handle->stream);
}

// The handle's stream.
FILE* qxDufsBGetFD(qxDufsBFile* handle) {   // open handle
    BIDIsValid(handle);
    return handle->stream;
}
