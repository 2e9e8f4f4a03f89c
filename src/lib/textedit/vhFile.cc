// vhFile.cc -- help documents and compiled help files: the document record
// with its section and index tables, the reader (which trusts nothing it
// reads) and the writer that help builders use.

#include "vh.h"

#include "quorrMsg.h"

#include "qxEx.h"
#include "qxErr.h"
#include "qxMem.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "vsPath.h"
#include "vsSearch.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

// Texts of the failures that have no number.
static const char kHeaderWrite[] = "problem writing header information";
static const char kHeaderRead[] = "failed reading header information";
static const char kIndexRead[] = "failed reading index";
static const char kIndexWrite[] = "failed writing index";
static const char kParseRead[] = "Problem parsing filename";
static const char kParseOther[] = "problem parsing filename";
static const char kWriteText[] = "failed in vhFileWriteText";
static const char kWriteBlock[] = "failed in vhFileWriteBlockTitle";
static const char kSectionRead[] = "Failure reading section in vhb file.";

// Markers of title lines.
static const char kBlockMarker[] = ".-b-.";
static const char kSectionMarker[] = ".-s-.";
enum { kMarkerLength = 5 };

// The longest section name a file may hold, NUL included.
enum { kMaxNameLength = 4096 };
// The least room an index entry takes: name length, offset and length.
enum { kEntryMinimum = 12 };

// Table growth: the first rows, then the step.
enum { kFirstRows = 64, kMoreRows = 32 };

[[noreturn]] static void vhFail(const char* text) {
    qxExThrow2(qxExFailed, QUORR_MSG_FILE, qxErrSevNote, text);
}

/*
 * ----------------------------------------------------------------------
 * Documents
 * ----------------------------------------------------------------------
 */

/*
 * vhAlloc --
 *     Makes an empty document.
 * Results:
 *     The document (tag "quorrDocument"): no tables, no file, no displays.
 */
quorrDocument* vhAlloc() {
    return static_cast<quorrDocument*>(qxMemCalloc(1, sizeof(quorrDocument), "quorrDocument"));
}

// Frees the names of a table's rows and the table.
static void freeRows(quorrSection* rows, int32_t count) {
    for (int32_t i = 0; i < count; i++) qxStrFree(rows[i].name);
    qxMemFree(rows);
}

// Gives a table exactly capacity rows, none used (the old rows are freed).
static void allocRows(quorrSection** rows, int32_t* count, int32_t* capacity,
                      int32_t want, const char* tag) {
    freeRows(*rows, *count);
    *rows = want > 0 ? static_cast<quorrSection*>(qxMemCalloc(size_t(want), sizeof(quorrSection), tag))
                     : nullptr;
    *count = 0;
    *capacity = want > 0 ? want : 0;
}

/*
 * vhSectionAlloc, vhIndexAlloc --
 *     Give the section or index table a capacity, with no rows used.
 */
void vhSectionAlloc(quorrDocument* doc,     // the document
                    int32_t capacity) {     // rows to allocate
    allocRows(&doc->sections, &doc->section_count, &doc->section_capacity, capacity,
              "quorrSection");
}

void vhIndexAlloc(quorrDocument* doc,       // the document
                  int32_t capacity) {       // rows to allocate
    allocRows(&doc->index, &doc->index_count, &doc->index_capacity, capacity, "quorrIndex");
}

// Appends a row with a copy of the name: 64 rows first, then 32 more.
static void addRow(quorrSection** rows, int32_t* count, int32_t* capacity, const char* name,
                   long offset, long length, const char* tag) {
    if (*count >= *capacity) {
        int32_t more = *capacity == 0 ? kFirstRows : *capacity + kMoreRows;
        *rows = static_cast<quorrSection*>(qxMemRealloc(*rows, size_t(more) * sizeof(quorrSection), tag));
        *capacity = more;
    }
    quorrSection* row = &(*rows)[(*count)++];
    row->name = qxStrCpy(name != nullptr ? name : "");
    row->offset = offset;
    row->length = length;
}

/*
 * vhSectionAdd, vhIndexAdd --
 *     Append a row to the section or index table.
 * Side effects:
 *     Copies the name; grows the table as needed.
 */
void vhSectionAdd(quorrDocument* doc,   // the document
                  const char* name,     // section name, copied
                  long offset,          // its first body byte
                  long length) {        // its bytes (0 until back-filled)
    addRow(&doc->sections, &doc->section_count, &doc->section_capacity, name, offset, length,
           "quorrSection");
}

void vhIndexAdd(quorrDocument* doc,     // the document
                const char* name,       // index entry, copied
                long offset,            // its place in the body
                long length) {          // bytes it covers
    addRow(&doc->index, &doc->index_count, &doc->index_capacity, name, offset, length,
           "quorrIndex");
}

/*
 * vhSectionBackFill --
 *     Sets every section's length from the offsets: a section runs to the
 *     next greater offset of any section, the last ones to index_offset.
 *     Sections at one offset share a length; a length is never negative,
 *     whatever order the sections were added in.
 */
void vhSectionBackFill(quorrDocument* doc) {   // the document
    std::vector<long> offsets;
    offsets.reserve(size_t(doc->section_count));
    for (int32_t i = 0; i < doc->section_count; i++) offsets.push_back(doc->sections[i].offset);
    std::sort(offsets.begin(), offsets.end());
    for (int32_t i = 0; i < doc->section_count; i++) {
        quorrSection* s = &doc->sections[i];
        auto next = std::upper_bound(offsets.begin(), offsets.end(), s->offset);
        long end = next != offsets.end() ? *next : doc->index_offset;
        s->length = end > s->offset ? end - s->offset : 0;
    }
}

// Copies at most 127 characters and a NUL into a header field.
static void setField(char field[128], const char* text) {
    memset(field, 0, 128);
    qxStrncpyNullTerm(field, text != nullptr ? text : "", 128);
}

// Set the header's topic, chapter (the title) and chapter number.
void vhSetTopicName(quorrDocument* doc, const char* text) {
    setField(doc->topic, text);
}

void vhSetChapterName(quorrDocument* doc, const char* text) {
    setField(doc->chapter, text);
}

void vhSetChapterNumber(quorrDocument* doc, int n) {
    doc->chapter_number = n;
}

// The document's title: its chapter text.
const char* vhTitle(quorrDocument* doc) {
    return doc->chapter;
}

/*
 * vhSectionExistsP --
 *     Tells whether the document has a section of a name, ignoring case.
 * Results:
 *     1 when the name is null or empty (the document's start will do) or a
 *     section has it; else 0.
 */
int vhSectionExistsP(quorrDocument* doc,    // the document
                     const char* name) {    // section name, or null
    if (name == nullptr || *name == '\0') return 1;
    for (int32_t i = 0; i < doc->section_count; i++) {
        if (qxStrIcmp(doc->sections[i].name, name) == 0) return 1;
    }
    return 0;
}

/*
 * vhAddDpy, vhRemoveDpy --
 *     Record that a display shows the document, or no longer does.
 * Side effects:
 *     vhRemoveDpy frees the document (vhFree) when its last display goes.
 */
void vhAddDpy(quorrDocument* doc, vhDpy* display) {
    if (doc->displays == nullptr) doc->displays = qxDlistCreate();
    qxDlistAddTail(doc->displays, display);
}

void vhRemoveDpy(quorrDocument* doc, vhDpy* display) {
    if (doc->displays == nullptr) return;
    qxDlistDelElement(doc->displays, display);
    if (doc->displays->count == 0) vhFree(doc);
}

/*
 * vhCleanup --
 *     Frees both tables with their names and closes the file; the record
 *     and its display list stay.
 */
void vhCleanup(quorrDocument* doc) {   // the document
    vhSectionAlloc(doc, 0);
    vhIndexAlloc(doc, 0);
    vhFileClose(doc);
}

/*
 * vhFree --
 *     Cleans the document up, then frees its display list and the record.
 */
void vhFree(quorrDocument* doc) {   // the document, or null
    if (doc == nullptr) return;
    vhCleanup(doc);
    if (doc->displays != nullptr) qxDlistFreeList(doc->displays);
    qxMemFree(doc);
}

/*
 * vhMsgFile --
 *     The "quorr" message file, opened on first use and kept.
 */
qxMsgFileHandle* vhMsgFile() {
    static qxMsgFileHandle* file;
    if (file == nullptr) file = qxMsgFileOpen(QUORR_MSG_FILE, nullptr, nullptr, nullptr, nullptr);
    return file;
}

/*
 * ----------------------------------------------------------------------
 * Reading
 * ----------------------------------------------------------------------
 */

// The buffers that every document shares: section names and section texts.
static std::vector<char>& nameBuffer() {
    static std::vector<char> buffer;
    return buffer;
}

static std::vector<char>& textBuffer() {
    static std::vector<char> buffer;
    return buffer;
}

// One 4-byte number of the file (qxDufsBInt or qxDufsBLong).
static bool readNumber(qxDufsBFile* file, int kind, long* value) {
    int32_t n = 0;
    if (qxDufsBRead(file, &n, 1, kind, 1) != 1) return false;
    *value = n;
    return true;
}

// Where a name leads: the name given, with the default extension when it
// has none.  parseText is the failure's text.
static bool splitName(const char* name, char dir[VS_PATH_SIZE], char base[VS_PATH_SIZE],
                      char ext[VS_PATH_SIZE], char path[VS_PATH_SIZE]) {
    char node[VS_PATH_SIZE];
    if (name == nullptr || vsParse(name, node, dir, base, ext) != vsOk) return false;
    if (ext[0] == '\0') strcpy(ext, VH_EXTENSION);
    return vsMerge(path, node, dir, base, ext) == vsOk;
}

static void resolveName(const char* name, char dir[VS_PATH_SIZE], char base[VS_PATH_SIZE],
                        char ext[VS_PATH_SIZE], char path[VS_PATH_SIZE], const char* parseText) {
    if (!splitName(name, dir, base, ext, path)) vhFail(parseText);
}

// Finds a help file along the search path: 1001 when it is not there.
static void findFile(const char* name, char found[VS_PATH_SIZE], const char* parseText) {
    char dir[VS_PATH_SIZE], base[VS_PATH_SIZE], ext[VS_PATH_SIZE], path[VS_PATH_SIZE];
    resolveName(name, dir, base, ext, path, parseText);
    if (vsGetini(path, found) != vsOk) {
        qxExThrowBuild(qxExFailed, nullptr, QUORR_MSG_FILE, QUORR_FILE_NOT_FOUND,
                       static_cast<const char*>(dir), static_cast<const char*>(base),
                       static_cast<const char*>(ext));
    }
}

/*
 * vhFileFind --
 *     Finds a help file along the search path as vhFileRead does.
 * Results:
 *     Its path in path.
 * Side effects:
 *     Throws "problem parsing filename" or 1001.
 */
void vhFileFind(const char* name,                 // help file name
                char path[VS_PATH_SIZE]) {        // out: the file's path
    findFile(name, path, kParseOther);
}

/*
 * readTable --
 *     Reads one table of the index at the file's position: its count, then
 *     each entry, checked against the file.
 * Results:
 *     false at the first short read or value out of bounds.
 */
static bool readTable(quorrDocument* doc,   // document being read
                      long size,            // data bytes in the file
                      bool sections) {      // the section table, else the index
    qxDufsBFile* f = doc->file;
    long count = 0;
    if (!readNumber(f, qxDufsBInt, &count)) return false;
    long rest = size - qxDufsBFtell(f);
    if (count < 0 || rest < 0 || count > rest / kEntryMinimum) return false;
    if (sections) vhSectionAlloc(doc, int32_t(count)); else vhIndexAlloc(doc, int32_t(count));
    std::vector<char>& name = nameBuffer();
    for (long i = 0; i < count; i++) {
        long length = 0, offset = 0, bytes = 0;
        if (!readNumber(f, qxDufsBInt, &length)) return false;
        rest = size - qxDufsBFtell(f);
        if (length < 1 || length > std::min<long>(rest, kMaxNameLength)) return false;
        if (name.size() < size_t(length)) name.resize(size_t(length));
        if (qxDufsBRead(f, name.data(), size_t(length), qxDufsBRaw, 0) != size_t(length)) return false;
        if (name[size_t(length) - 1] != '\0') return false;
        if (!readNumber(f, qxDufsBLong, &offset) || !readNumber(f, qxDufsBInt, &bytes)) return false;
        if (offset < vhHeaderSize || offset > doc->index_offset) return false;
        if (bytes < 0 || bytes > doc->index_offset - offset) return false;
        if (sections) vhSectionAdd(doc, name.data(), offset, bytes);
        else vhIndexAdd(doc, name.data(), offset, bytes);
    }
    return true;
}

/*
 * readHeaderAndIndex --
 *     Reads the header and the index of the document's open file.
 * Side effects:
 *     Throws the header text for a file too short for its header, and
 *     "failed reading index" for anything the file cannot hold.
 */
static void readHeaderAndIndex(quorrDocument* doc) {
    qxDufsBFile* f = doc->file;
    if (qxDufsBFseek(f, 0, SEEK_END) != 0) vhFail(kHeaderRead);
    long size = qxDufsBFtell(f);
    if (size < vhHeaderSize || qxDufsBFseek(f, 0, SEEK_SET) != 0) vhFail(kHeaderRead);
    long chapterNumber = 0;
    if (!readNumber(f, qxDufsBLong, &doc->index_offset) ||
        qxDufsBRead(f, doc->topic, sizeof doc->topic, qxDufsBRaw, 0) != sizeof doc->topic ||
        qxDufsBRead(f, doc->chapter, sizeof doc->chapter, qxDufsBRaw, 0) != sizeof doc->chapter ||
        !readNumber(f, qxDufsBInt, &chapterNumber)) {
        vhFail(kHeaderRead);
    }
    doc->chapter_number = int(chapterNumber);
    if (doc->topic[sizeof doc->topic - 1] != '\0' || doc->chapter[sizeof doc->chapter - 1] != '\0')
        vhFail(kIndexRead);
    if (doc->index_offset < vhHeaderSize || doc->index_offset > size) vhFail(kIndexRead);
    if (qxDufsBFseek(f, doc->index_offset, SEEK_SET) != 0) vhFail(kIndexRead);
    if (!readTable(doc, size, true) || !readTable(doc, size, false)) vhFail(kIndexRead);
}

/*
 * openInto --
 *     Opens the help file at path and reads it into the (empty) document.
 * Side effects:
 *     Throws 1021 when the file cannot be opened; a file too short for the
 *     layer's signature fails as a short header does.  On failure the
 *     document is cleaned up again.
 */
static void openInto(quorrDocument* doc, const char* path) {
    qxDufsBFile* file = qxDufsBFopen(path, "r");
    if (file == nullptr) {
        FILE* probe = fopen(path, "rb");
        if (probe == nullptr) {
            qxExThrowBuild(qxExFailed, nullptr, QUORR_MSG_FILE, QUORR_FILE_NO_READ, path);
        }
        fclose(probe);
        vhFail(kHeaderRead);
    }
    doc->file = file;
    qxStrncpyNullTerm(doc->file_name, path, sizeof doc->file_name);
    qxExTry(qxExAll, [&] { readHeaderAndIndex(doc); }, [&] {
        vhCleanup(doc);
        qxExThrow(qxExTagV, qxExErrV);
    });
}

/*
 * vhFileRead --
 *     Reads a help file found along the search path; a name without an
 *     extension gets "vhb".
 * Results:
 *     A new document holding the open file, its header and its index.
 * Side effects:
 *     Throws "Problem parsing filename", 1001 (not found), 1021 (cannot be
 *     opened), the header text or "failed reading index"; nothing is left
 *     allocated then.
 */
quorrDocument* vhFileRead(const char* name) {   // help file name
    char path[VS_PATH_SIZE];
    findFile(name, path, kParseRead);
    quorrDocument* doc = vhAlloc();
    qxExTry(qxExAll, [&] { openInto(doc, path); }, [&] {
        vhFree(doc);
        qxExThrow(qxExTagV, qxExErrV);
    });
    return doc;
}

/*
 * vhFileReread --
 *     Loads another help file into a document.
 * Results:
 *     0 when the name leads to the file already open (nothing done); 1 when
 *     the other file was loaded.
 * Side effects:
 *     Throws as vhFileRead does ("problem parsing filename" for a bad
 *     name).  The new file is read completely before the document's
 *     contents are replaced, so a failure leaves the document as it was.
 */
int vhFileReread(quorrDocument* doc,     // document to reload
                 const char* name) {     // help file name
    char path[VS_PATH_SIZE];
    findFile(name, path, kParseOther);
    if (doc->file != nullptr && strcmp(path, doc->file_name) == 0) return 0;
    quorrDocument* fresh = vhAlloc();
    qxExTry(qxExAll, [&] { openInto(fresh, path); }, [&] {
        vhFree(fresh);
        qxExThrow(qxExTagV, qxExErrV);
    });
    vhCleanup(doc);
    qxDlistList* displays = doc->displays;
    *doc = *fresh;
    doc->displays = displays;
    qxMemFree(fresh);
    return 1;
}

// Passes one line of a section on with its kind, without its marker.
static void passLine(char* line, vhLineProc proc, qxWord arg) {
    if (line[0] != '.') {
        proc(arg, line, vhLineText);
    } else if (strncmp(line, kBlockMarker, kMarkerLength) == 0) {
        proc(arg, line + kMarkerLength, vhLineBlockTitle);
    } else if (strncmp(line, kSectionMarker, kMarkerLength) == 0) {
        proc(arg, line + kMarkerLength, vhLineSectionTitle);
    } else {
        proc(arg, line, vhLineText);
    }
}

/*
 * vhFileReadSection --
 *     Reads a section and calls proc(arg, line, kind) once for every line
 *     ended by a newline, without it: kind 1 for a block title and 2 for a
 *     section title (their markers removed), 0 for any other line.  Text
 *     after the section's last newline is not passed on.
 * Side effects:
 *     Throws "Failure reading section in vhb file." for a section number
 *     out of range, a closed file, a failed seek or a short read.
 */
void vhFileReadSection(quorrDocument* doc,    // the document
                       int section,           // section number, from 0
                       vhLineProc proc,       // called per line
                       qxWord arg) {          // proc's argument
    if (section < 0 || section >= doc->section_count || doc->file == nullptr) vhFail(kSectionRead);
    const quorrSection* s = &doc->sections[section];
    std::vector<char>& text = textBuffer();
    size_t length = size_t(s->length);
    if (text.size() < length + 1) text.resize(length + 1);
    // Sections read in order follow each other: no seek between them.
    bool there = qxDufsBFtell(doc->file) == s->offset;
    if ((!there && qxDufsBFseek(doc->file, s->offset, SEEK_SET) != 0) ||
        qxDufsBRead(doc->file, text.data(), length, qxDufsBRaw, 0) != length) {
        vhFail(kSectionRead);
    }
    text[length] = '\0';
    char* line = text.data();
    char* end = line + length;
    while (line < end) {
        char* newline = static_cast<char*>(memchr(line, '\n', size_t(end - line)));
        if (newline == nullptr) break;
        *newline = '\0';
        passLine(line, proc, arg);
        line = newline + 1;
    }
}

// The position in the open file (-1 when none is open).
long vhFileFtell(quorrDocument* doc) {
    return doc->file != nullptr ? qxDufsBFtell(doc->file) : -1;
}

// Closes and forgets the document's file.
void vhFileClose(quorrDocument* doc) {
    if (doc->file != nullptr) qxDufsBFclose(doc->file);
    doc->file = nullptr;
}

/*
 * vhHelpAvailableP --
 *     Tells whether a help file can be read and holds a section (as
 *     vhSectionExistsP).
 * Results:
 *     1 or 0; every failure gives 0 and is reported nowhere.
 */
int vhHelpAvailableP(const char* file,        // help file name
                     const char* section) {   // section name, or null
    if (file == nullptr || *file == '\0') return 0;
    // The usual answer, no file, is found without building a failure.
    char dir[VS_PATH_SIZE], base[VS_PATH_SIZE], ext[VS_PATH_SIZE], path[VS_PATH_SIZE];
    char found[VS_PATH_SIZE];
    if (!splitName(file, dir, base, ext, path) || vsGetini(path, found) != vsOk) return 0;
    int available = 0;
    qxExTry(qxExAll, [&] {
        quorrDocument* doc = vhFileRead(found);
        available = vhSectionExistsP(doc, section);
        vhFree(doc);
    }, [] { qxExDispose(); });
    return available;
}

/*
 * ----------------------------------------------------------------------
 * Writing
 * ----------------------------------------------------------------------
 */

// Writes bytes to the document's file; false when not all were written.
static bool writeBytes(quorrDocument* doc, const void* bytes, size_t n) {
    return n == 0 || qxDufsBWrite(doc->file, bytes, 1, n) == 1;
}

// Writes a 4-byte number; false when it does not fit or the write fails.
static bool writeNumber(quorrDocument* doc, long value) {
    if (value < INT32_MIN || value > INT32_MAX) return false;
    int32_t n = int32_t(value);
    return writeBytes(doc, &n, sizeof n);
}

// Writes the buffered bytes out; false when the system refuses them.
static bool flushFile(quorrDocument* doc) {
    FILE* stream = qxDufsBGetFD(doc->file);
    return fflush(stream) == 0 && !ferror(stream);
}

// Writes the header at the current position.
static bool writeHeader(quorrDocument* doc) {
    return writeNumber(doc, doc->index_offset) && writeBytes(doc, doc->topic, sizeof doc->topic) &&
           writeBytes(doc, doc->chapter, sizeof doc->chapter) &&
           writeNumber(doc, doc->chapter_number);
}

// Writes one table of the index: its count and its entries.
static bool writeTable(quorrDocument* doc, const quorrSection* rows, int32_t count) {
    if (!writeNumber(doc, count)) return false;
    for (int32_t i = 0; i < count; i++) {
        size_t length = strlen(rows[i].name) + 1;
        if (length > kMaxNameLength) return false;
        if (!writeNumber(doc, long(length)) || !writeBytes(doc, rows[i].name, length) ||
            !writeNumber(doc, rows[i].offset) || !writeNumber(doc, rows[i].length)) {
            return false;
        }
    }
    return true;
}

/*
 * vhFileWriteInit --
 *     Creates a help file (a name without an extension gets "vhb"; no
 *     search) and writes a header of zeros to be filled in at the end.
 * Results:
 *     A new document holding the file, open for reading and writing.
 * Side effects:
 *     Throws "problem parsing filename", 1022 when the file cannot be
 *     created, "problem writing header information" when its header cannot
 *     be written.  The stream is opened here and handed to the portable
 *     layer, which then leaves a failed file alone (a device such as
 *     /dev/full is never removed).
 */
quorrDocument* vhFileWriteInit(const char* name) {   // help file name
    char dir[VS_PATH_SIZE], base[VS_PATH_SIZE], ext[VS_PATH_SIZE], path[VS_PATH_SIZE];
    resolveName(name, dir, base, ext, path, kParseOther);
    FILE* stream = fopen(path, "w+b");
    if (stream == nullptr) {
        qxExThrowBuild(qxExFailed, nullptr, QUORR_MSG_FILE, QUORR_FILE_NO_WRITE,
                       static_cast<const char*>(path));
    }
    qxDufsBFile* file = nullptr;
    qxExTry(qxExAll, [&] { file = qxDufsBSetup(stream, "w+"); }, [&] {
        fclose(stream);
        qxExThrow(qxExTagV, qxExErrV);
    });
    if (file == nullptr) {
        fclose(stream);
        vhFail(kHeaderWrite);
    }
    quorrDocument* doc = vhAlloc();
    doc->file = file;
    qxStrncpyNullTerm(doc->file_name, path, sizeof doc->file_name);
    if (!writeHeader(doc)) {
        vhFree(doc);
        vhFail(kHeaderWrite);
    }
    return doc;
}

/*
 * vhFileWriteText --
 *     Writes text into the body as it is (its lines end in "\n").
 * Side effects:
 *     Throws "failed in vhFileWriteText" when not all of it was written.
 */
void vhFileWriteText(quorrDocument* doc,     // document being written
                     const char* text) {     // text to write
    if (doc->file == nullptr || text == nullptr || !writeBytes(doc, text, strlen(text)))
        vhFail(kWriteText);
}

/*
 * vhFileWriteBlockTitle --
 *     Writes ".-b-." and a title; the builder adds the line end.
 * Side effects:
 *     Throws "failed in vhFileWriteBlockTitle" when the write fails.
 */
void vhFileWriteBlockTitle(quorrDocument* doc,    // document being written
                           const char* title) {   // the title
    if (doc->file == nullptr || title == nullptr || !writeBytes(doc, kBlockMarker, kMarkerLength) ||
        !writeBytes(doc, title, strlen(title))) {
        vhFail(kWriteBlock);
    }
}

/*
 * vhFileWriteFini --
 *     Ends a help file: the index goes after the body, the section lengths
 *     are back-filled, the header is written again with the real values
 *     and the file is closed.
 * Side effects:
 *     Throws "failed writing index" or "problem writing header information"
 *     when anything of them does not reach the file (the file then stays
 *     open in the document, for the caller to free and remove).
 */
void vhFileWriteFini(quorrDocument* doc) {   // document being written
    if (doc->file == nullptr) vhFail(kIndexWrite);
    doc->index_offset = qxDufsBFtell(doc->file);
    if (doc->index_offset < vhHeaderSize || doc->index_offset > INT32_MAX) vhFail(kIndexWrite);
    vhSectionBackFill(doc);
    if (!writeTable(doc, doc->sections, doc->section_count) ||
        !writeTable(doc, doc->index, doc->index_count) || !flushFile(doc)) {
        vhFail(kIndexWrite);
    }
    qxDufsBRewind(doc->file);
    if (!writeHeader(doc) || !flushFile(doc)) vhFail(kHeaderWrite);
    vhFileClose(doc);
}
