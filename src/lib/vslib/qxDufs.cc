// qxDufs.cc -- reading text lines of any length, whatever their line-end
// convention: a carriage return before a newline is dropped.

#include "qxDufs.h"

#include "qxExit.h"
#include "qxMem.h"

#include <climits>
#include <cstring>

#define QX_DUFS_LINE_START 128   // first size of the shared line buffer

// The line buffer shared by every qxDufsFgetline call; it grows and is
// never shrunk.
static char* qxDufsLineV;
static size_t qxDufsLineSizeV;

static void lineFree() {
    qxMemFree(qxDufsLineV);
    qxDufsLineV = nullptr;
    qxDufsLineSizeV = 0;
}

/*
 * qxDufsFgetc --
 *     Reads a character as fgetc, giving a carriage return followed by a
 *     newline as one newline.
 * Results:
 *     The character, or EOF.
 * Side effects:
 *     A character read after a lone carriage return is pushed back.
 */
int qxDufsFgetc(FILE* stream)   // stream read
{
    int c = getc(stream);
    if (c != '\r') return c;
    int next = getc(stream);
    if (next == '\n') return '\n';
    if (next != EOF) ungetc(next, stream);
    return c;
}

/*
 * qxDufsFgets --
 *     Reads a line as fgets; a line ending in carriage return and newline
 *     ends in a newline only.  When the buffer fills up with a carriage
 *     return as its last character and a newline follows, that newline is
 *     read and takes the carriage return's place.
 * Results:
 *     buffer, or null at end of file or on an error.
 * Side effects:
 *     Reads from the stream.
 */
char* qxDufsFgets(char* buffer,   // out: the line, terminated
                  int size,       // bytes of buffer
                  FILE* stream)   // stream read
{
    if (fgets(buffer, size, stream) == nullptr) return nullptr;
    size_t len = strlen(buffer);
    if (len >= 2 && buffer[len - 2] == '\r' && buffer[len - 1] == '\n') {
        buffer[len - 2] = '\n';
        buffer[len - 1] = '\0';
    } else if (len >= 1 && buffer[len - 1] == '\r') {
        int next = getc(stream);
        if (next == '\n') {
            buffer[len - 1] = '\n';
        } else if (next != EOF) {
            ungetc(next, stream);
        }
    }
    return buffer;
}

/*
 * qxDufsFgetline --
 *     Reads the next whole line, whatever its length, with its newline (a
 *     carriage return and newline become one newline); the last line of a
 *     file may lack its newline.  A zero byte ends the text of its line as
 *     it ends every C string: the rest of that line is not returned.
 * Results:
 *     The line in a buffer shared by all callers, valid until the next
 *     call; null at end of file when nothing was read.
 * Side effects:
 *     Reads from the stream; grows the shared buffer (freed at exit).
 */
char* qxDufsFgetline(FILE* stream)   // stream read
{
    if (qxDufsLineV == nullptr) {
        qxDufsLineSizeV = QX_DUFS_LINE_START;
        qxDufsLineV = static_cast<char*>(qxMemMalloc(qxDufsLineSizeV, "qxStaticBuffer"));
        qxOnExitAdd2(lineFree);
    }
    size_t offset = 0;
    for (;;) {
        char* piece = qxDufsLineV + offset;
        size_t room = qxDufsLineSizeV - offset;
        size_t ask = room > INT_MAX ? INT_MAX : room;
        if (fgets_unlocked(piece, int(ask), stream) == nullptr) {
            if (offset == 0) return nullptr;
            break;
        }
        size_t len = strlen(piece);
        offset += len;
        // A newline, or a piece that stopped short: end of file, or a zero byte.
        if ((len > 0 && piece[len - 1] == '\n') || len + 1 < ask) break;
        if (ask < room) continue;
        // The piece filled the buffer without a newline: grow it to twice
        // its size less one byte and read on after what is there.
        size_t grown = 2 * qxDufsLineSizeV - 1;
        qxDufsLineV = static_cast<char*>(qxMemRealloc(qxDufsLineV, grown, "qxStaticBuffer"));
        qxDufsLineSizeV = grown;
    }
    if (offset >= 2 && qxDufsLineV[offset - 1] == '\n' && qxDufsLineV[offset - 2] == '\r') {
        qxDufsLineV[offset - 2] = '\n';
        qxDufsLineV[offset - 1] = '\0';
    }
    return qxDufsLineV;
}
