// vtx.h -- the text editor's instance record, its line record and the
// module state that every editor shares.  The routines of the line store
// (vtxLine.h), the text primitives (vtxText.h), the undo ring (vtxUndo.h),
// the display layer (vtxDpy.h) and the instance (vtxBuf.h) work on them.

#pragma once

#include "qxType.h"
#include "qxlib.h"

#include <cstdint>

struct vcRegion;
struct vcNotify;
struct vgCurses;
struct qxMsgFileHandle;
struct vcFacility;
struct vtxIndex;

// Rows a cell window shows at most: the size of the row table.
#define VTX_MAX_ROWS 90
// Sizes of the file name and of the search and replacement texts.
#define VTX_NAME_SIZE 256
#define VTX_PATTERN_SIZE 128
// Text blocks grow in granules of this many bytes.
#define VTX_GRANULE 20

enum {
    vtxFlagScratch = 0x80,       // changes do not mark the window modified
    vtxFlagReadOnly = 0x40,
    vtxFlagFastInsert = 0x20,    // a fast insert is under way: no display updates
    vtxFlagBlockCursor = 0x10
};

// One line of text: a node of the editor's doubly linked line list.  A
// file's every line has one, so the record is kept to 32 bytes: records
// are carved from slabs, the rarely used marker region and attribute
// bytes live in a side table (vtx_LineMarker, vtx_LineAttrs in vtxLine.h),
// and the line index marks the first line of each of its runs instead of
// pointing every line at its run (vtxIndex.h).
typedef struct vtxLine {
    struct vtxLine* next;
    struct vtxLine* prev;
    char* text;                  // NUL-ended, no newline (tag "vtxText")
    int32_t capacity;            // bytes of text (and of attrs); a multiple of 20
    uint8_t line_attr;           // attribute of the whole line; 0 when made
    uint8_t packed;              // the text lies in a shared arena block, not a block of its own
    uint8_t extras;              // the line has a marker region or attribute bytes
                                 // (one colour index per position, tag "vtxAttributes")
    uint8_t run_first;           // the line starts a run of the line index
} vtxLine;

// The editor instance (tag "vtxStructures"; zero-filled when made).
typedef struct vtx {
    uint32_t refcount;
    uint32_t text_color;         // colour index of plain text (21)
    uint8_t flags;               // vtxFlag*
    struct vcRegion* region;
    struct vcRegion* scroll_region;
    struct vgCurses* cells;
    uint32_t cursor_shape;
    struct vcNotify* notify;
    uint32_t height;
    uint32_t width;
    uint32_t left_border;
    char file_name[VTX_NAME_SIZE];
    char search_pattern[VTX_PATTERN_SIZE];
    char replace_text[VTX_PATTERN_SIZE];
    uint32_t match_length;
    int32_t scratch_size;        // usable bytes of each scratch array
    uint32_t hscroll;
    uint32_t cols;
    int32_t rows;                // never more than VTX_MAX_ROWS
    int32_t cursor_col;
    uint32_t cursor_row;
    uint32_t anchor_col;
    uint32_t anchor_row;
    uint32_t selecting;
    uint32_t modified;
    vtxLine* first_line;
    vtxLine* last_line;
    vtxLine* anchor_line;
    vtxLine* top_line;
    vtxLine* row_lines[VTX_MAX_ROWS];
    int32_t row_count;
    uint32_t max_lines;
    uint32_t line_count;
    uint32_t line_number;
    uint32_t anchor_number;
    qxWord* undo_values;         // one pointer-sized word per slot (tag "vtxUndo")
    uint8_t* undo_tags;
    uint32_t undo_head;
    uint32_t undo_tail;
    uint32_t undo_slots;
    char* scratch_text;
    uint8_t* scratch_attr;
    struct vtxIndex* index;      // the line index, made on first use (vtxIndex.h)
    uint64_t changes;            // counts changes to the text and its list
    // Where the last fast insert left the cursor, so that the next one
    // need not scan the line again: valid while nothing else changed.
    vtxLine* fast_line;
    const char* fast_text;       // the line's text block then
    long fast_index;             // the cursor's byte index
    long fast_length;            // the line's length
    long fast_col;               // the cursor's column
    int fast_tabs;               // the tab width
    uint64_t fast_changes;       // changes after the insert
} vtx;

// Module state shared by every editor.
extern int vtx_TabsV;                       // tab width (8)
extern int vtx_UndoV;                       // ring slots of the next editor made (250)
extern vtxLine* vtx_PasteV;                 // the paste buffer, a line list
extern int vtx_PasteSizeV;                  // its number of lines
extern int vtx_SuccessV;                    // status of the running command (0 = success)
extern struct qxMsgFileHandle* vtx_MsgFileV;
extern struct vcFacility* vtxFacV;

extern qxTypespec vtxTS;
#define vtxVT (&vtxTS)
