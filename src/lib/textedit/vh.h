// vh.h -- online help: help documents and their compiled files ("vhb"),
// and the help viewer that shows them.
//
// A help file holds one document: a header (index offset, topic, chapter,
// chapter number), a body of text lines grouped into named sections, and
// an index of section names with their places in the body.  It is read and
// written through the portable binary layer (qxDufsB.h), so positions
// count from the byte after that layer's 2-byte signature:
//
//     0    long index_offset          (4 bytes)
//     4    char topic[128]            (NUL-terminated)
//     132  char chapter[128]          (NUL-terminated; the document's title)
//     260  int chapter_number         (4 bytes)
//     264  body: section texts; every line ends in "\n"; a line starting
//          ".-b-." is a block title, one starting ".-s-." a section title
//     index_offset: int section count, per section: int name length
//          (with its NUL), the name and NUL, long offset, int length;
//          then int index count and the index entries in the same form.
//
// Failures are thrown with the tag qxExFailed: the numbered messages of the
// file "quorr" (quorrMsg.h), or texts of tool "quorr" at severity Note.

#pragma once

#include "qxDlist.h"
#include "qxDufsB.h"
#include "qxMsg.h"
#include "qxType.h"

#include <cstdint>
#include <string>

struct vcFacility;
struct vcWindow;
typedef struct quorrDisplay quorrDisplay;
typedef quorrDisplay vhDpy;

/*
 * ----------------------------------------------------------------------
 * Documents
 * ----------------------------------------------------------------------
 */

// One row of the section or index table.
typedef struct quorrSection {
    char* name;             // owned copy
    long length;            // bytes of the body it covers
    long offset;            // its first body byte
} quorrSection;

typedef struct quorrDocument {
    quorrSection* sections;     // rows "quorrSection"
    int32_t section_count;
    int32_t section_capacity;
    quorrSection* index;        // rows "quorrIndex"
    int32_t index_count;
    int32_t index_capacity;
    qxDufsBFile* file;          // the open help file, or null
    char file_name[256];        // its path
    long index_offset;          // header fields
    char topic[128];
    char chapter[128];
    int chapter_number;
    qxDlistList* displays;      // the displays showing it, or null
} quorrDocument;

// Size of the header, and the default extension of help files.
enum { vhHeaderSize = 4 + 128 + 128 + 4 };
#define VH_EXTENSION "vhb"

quorrDocument* vhAlloc();
void vhSectionAlloc(quorrDocument* doc, int32_t capacity);
void vhIndexAlloc(quorrDocument* doc, int32_t capacity);
void vhSectionAdd(quorrDocument* doc, const char* name, long offset, long length);
void vhIndexAdd(quorrDocument* doc, const char* name, long offset, long length);
void vhSectionBackFill(quorrDocument* doc);
void vhSetTopicName(quorrDocument* doc, const char* text);
void vhSetChapterName(quorrDocument* doc, const char* text);
void vhSetChapterNumber(quorrDocument* doc, int n);
const char* vhTitle(quorrDocument* doc);
int vhSectionExistsP(quorrDocument* doc, const char* name);
void vhAddDpy(quorrDocument* doc, vhDpy* display);
void vhRemoveDpy(quorrDocument* doc, vhDpy* display);
void vhCleanup(quorrDocument* doc);
void vhFree(quorrDocument* doc);
qxMsgFileHandle* vhMsgFile();

/*
 * ----------------------------------------------------------------------
 * Reading
 * ----------------------------------------------------------------------
 */

// Line kinds passed to a section's line callback.
enum { vhLineText = 0, vhLineBlockTitle = 1, vhLineSectionTitle = 2 };
typedef void (*vhLineProc)(qxWord arg, const char* line, int kind);

void vhFileFind(const char* name, char path[256]);
quorrDocument* vhFileRead(const char* name);
int vhFileReread(quorrDocument* doc, const char* name);
void vhFileReadSection(quorrDocument* doc, int section, vhLineProc proc, qxWord arg);
long vhFileFtell(quorrDocument* doc);
void vhFileClose(quorrDocument* doc);
int vhHelpAvailableP(const char* file, const char* section);

/*
 * ----------------------------------------------------------------------
 * Writing (for help builders)
 * ----------------------------------------------------------------------
 */

quorrDocument* vhFileWriteInit(const char* name);
void vhFileWriteText(quorrDocument* doc, const char* text);
void vhFileWriteBlockTitle(quorrDocument* doc, const char* title);
void vhFileWriteFini(quorrDocument* doc);

/*
 * ----------------------------------------------------------------------
 * The viewer
 * ----------------------------------------------------------------------
 */

struct vcRegion;
struct vtx;

// A display: the document shown, a section at a time.
struct quorrDisplay {
    quorrDocument* document;    // in its display list
    struct vcRegion* region;    // facility "quorr", named by the document title
    struct vcRegion* table;     // "quorrTable": title, text, buttons
    struct vcRegion* title;     // status line "quorrTitle"
    struct vcRegion* next_button;   // "quorr.right_button"
    struct vcRegion* prev_button;   // "quorr.left_button"
    struct vtx* text;           // the editor of "quorrText"
    struct vcWindow* window;
    int32_t current;            // section shown, -1 before the first
};

extern qxTypespec vhDpyTS, vhSearchTopicsTS, vhSearchScopeTS;
#define vhDpyVT (&vhDpyTS)
#define vhSearchTopicsVT (&vhSearchTopicsTS)
#define vhSearchScopeVT (&vhSearchScopeTS)

extern struct vcFacility* vhFacV;

void vhInit();
vhDpy* vhDpyCreate(struct vcWindow* parent, quorrDocument* doc);
void vhDpyDestroy(vhDpy* display);
quorrDocument* vhDpyHlp(vhDpy* display);
struct vcRegion* vhDpyRegion(vhDpy* display);
struct vcWindow* vhDpyWindow(vhDpy* display);
vhDpy* vhCreateDisplay(struct vcWindow* window, const char* file, const char* topic);
void vhDpyWarpNamed(vhDpy* display, const char* section);
void vhDpyWarpNext(vhDpy* display);
void vhDpyWarpPrev(vhDpy* display);
void vhDpyWarpNumber(vhDpy* display, long n);
void vhDpyWarpNewTopic(vhDpy* display, const char* file, const char* topic);
void vhDpyQueueError(vhDpy* display, struct qxErr* error);

// Searching: the ignore-case form of a pattern, and every match of a
// compiled pattern in a line (fn gets arg, start and end of each, in order).
std::string vhDpyIgnoreCase(const char* pattern);
int vhDpySearchLine(struct qxRegexp* re, const char* line, void (*fn)(qxWord, long, long), qxWord arg);
