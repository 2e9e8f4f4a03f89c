// vscmDump.h -- state files: parsed Kestrelang code stored in a binary
// form that is read back without parsing.
//
// A state file is a header of 18 bytes (the language version "5.2a" and
// the numbers 1 as u8, u16, u16, u16, u8, u16 and u32, all in the
// writer's byte order, so that a file of the other order fails the check)
// followed by file records.  A file record is the stored source name and a
// NUL, the object records of one tree, children first, and the end marker
// "(".  Every object record but the line record takes the next index of
// its file record, from 1; index 0 is nil; the root is the last object:
//
//     code        cell                     payload
//      1          pair                     car index u16, cdr index u16
//      2          flonum                   the double
//      3          symbol                   name length u16, name
//      4-9,11,18  native function or form  slot of vscmPrimV, u8
//     14          typed value              type name (u16 length, bytes),
//                                          datum text (u16 length, bytes)
//     15          complex                  real and imaginary doubles
//     16          vector                   count u16, one index u16 each
//     20          TRUE or FALSE            name length u16, name
//     " "         string                   constant flag u32, length u16, bytes
//     "!"         character                code u16
//     '"'         line record (no index)   line u16
//     "#" "$" "%" whole flonum             i32, i16, i8
//     "&" "'"     the shared 0.0 and 1.0   -
//     "("         end of the file record   -
//
// Writing goes to a temporary file beside the state file, which takes the
// state file's place only when the file is closed after every write
// succeeded: a failed or interrupted write never leaves a partial state
// file.  A tree that does not fit the format (more than 65535 objects,
// names, texts or vectors longer than 65535, a cycle) is refused with
// message 5602.  The reader takes the whole file into memory and checks
// every length and index against what it has read: a damaged file gives
// a numbered failure (5601, 5605 to 5608), never a read outside it.

#pragma once

#include "vscmCell.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

typedef struct qxSymTable qxSymTable;
typedef struct qxStrBuf qxStrBuf;

// Statuses of vscmDumpOpenAndVerify.
enum {
    vscmDumpOk = 0,             // open
    vscmDumpMissing = 1,        // the file does not exist (reading)
    vscmDumpCannotOpen = 2,     // it cannot be opened or created
    vscmDumpBadHeader = 3       // the header does not match, or cannot be written
};

// Modes of vscmDumpOpenAndVerify.
enum {
    vscmDumpRead_ = 0,
    vscmDumpWrite_ = 1
};

// Size of the header.
#define VSCM_DUMP_HEADER_SIZE 18

// The most objects of a file record, and the longest name, text or vector.
#define VSCM_DUMP_MAX_INDEX 65535

// An open state file.
typedef struct vscmDumpFile {
    int mode;                   // vscmDumpRead_ or vscmDumpWrite_
    char* path;                 // managed: the state file
    // Writing.
    FILE* stream;               // the temporary file
    char* tempPath;             // managed: its path; it replaces path at the close
    int failed;                 // a write failed: the close discards the file
    qxStrBuf* record;           // the bytes of the record being written
    qxSymTable* shared;         // during a record: cell -> index (0 while being written)
    int nextIndex;              // next object index of the record (both directions)
    int lastLine;               // line of the last line record
    vscmFileId recording;       // cells of this file get line records
    // Reading.
    uint8_t* data;              // the whole file (tag "vscmDumpFile")
    size_t size;
    size_t pos;                 // next byte
    vscmSexp* objects;          // during a record: the objects by index (tag "vscmReadTable")
    int capacity;               // its entries
} vscmDumpFile;

// The language version that begins every state file, "5.2a".
extern const char vscmKestrelVersionV[];

// "stl" on this little-endian host, "stb" on a big-endian one.
const char* vscmDumpExtension();

// Opens a state file: mode vscmDumpRead_ reads it whole and checks the
// header, vscmDumpWrite_ makes the temporary file and writes the header
// (note 5610 with the path on the error output; when the note cannot be
// made the file is discarded and the status is vscmDumpCannotOpen).  On
// any status but vscmDumpOk *file is null.
int vscmDumpOpenAndVerify(const char* path, vscmDumpFile** file, int mode);

// Reports message number of the message file "kestrel" (string
// arguments) on the error output.  When the message cannot be made (the
// message file is missing or damaged), that failure is reported instead,
// once in a run, and the result is 0; else 1.
int vscm_StateReport(const char* location, int number, ...);

// Closes a file: a written file takes its path's place unless a write
// failed (then it is deleted and the result is 0).  Null is nothing.
int vscmDumpClose(vscmDumpFile* file);

// Closes a written file without keeping anything of it; closes a read one.
void vscmDumpDiscard(vscmDumpFile* file);

/*
 * vscmDumpWrite --
 *     Appends one file record of the tree under the stored source name;
 *     closes the file (vscmDumpClose) when close is set.  A failure marks
 *     the file failed, so that its close keeps nothing, and passes on.
 */
void vscmDumpWrite(const char* storedName, vscmSexp tree, vscmDumpFile* file, const char* path,
                   int close);

/*
 * vscmDumpRead --
 *     Reads the next file record into *tree.  With expected set, the stored
 *     name must be its name and extension (5609).  The file is closed
 *     unless keepOpen is set, also when reading fails; with keepOpen the
 *     caller closes it.  Failures pass on.
 */
void vscmDumpRead(vscmSexp* tree, vscmDumpFile* file, vscmSexp at, const char* expected,
                  const char* path, int keepOpen);

// The steps of the two.
int vscmDumpWriteHeader(vscmDumpFile* file);
int vscmDumpCheckHeader(const uint8_t* data, size_t size);
int vscmDumpWriteObject(vscmDumpFile* file, vscmSexp cell);
int vscmDumpReadObject(vscmDumpFile* file, vscmSexp at);

// Module-internal: a reading state file over bytes already in memory
// (copied), for the fuzz target and the tests.  The header is checked:
// null when it does not match.
vscmDumpFile* vscm_DumpOpenBytes(const uint8_t* data, size_t size, const char* path);
// The header of this host's state files, VSCM_DUMP_HEADER_SIZE bytes.
const uint8_t* vscm_DumpHeaderBytes();
// True while bytes of the file are left.
int vscm_DumpMore(const vscmDumpFile* file);
