// vcPicklist.h -- pick lists: a grid of cells, rows by columns, each with a
// typed value and a label (or a region of its own), of which the user picks
// one (an exclusive list) or any number (each cell toggles; a range list
// toggles a rectangle at once).
//
// The model and picking live in vcPicklist.cc, the display (labels drawn
// directly in text mode), the region operations, scrolling and the input
// commands in vcPicklistDpy.cc.  Cells are addressed by (row, column) or by
// the index row x columns + column; -1 means no cell.
//
// Ownership: the region's facility holds the record through the region's
// data word; a pick or a mouse command holds one reference more while it
// runs, so that a notifier may close the list.  Failures are ordinary
// failures with messages of "vcore": 1080 a cell outside the list, 1071
// and 1072 a cell without label or value, 1341 a region that holds no
// pick list, 1346 and 1347 a script item that made no region.

#pragma once

#include "vscmCell.h"

#include "vgRect.h"

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vcNotify;
struct vcArray;
struct vcEvent;
struct vgSize;

// Flags of a list.
enum : uint8_t {
    vcPicklistExclusive = 0x80,
    vcPicklistClosed = 0x40,
    vcPicklistScrollPending = 0x20,
    vcPicklistEnhancedNotify = 0x10,
    vcPicklistWillScroll = 0x08,
    vcPicklistRange = 0x04,
    vcPicklistRangeHighlighted = 0x02,
    vcPicklistTextMode = 0x01
};

// The most cells a list holds: larger positions are refused before the
// cell array grows.
#define VC_PICKLIST_MAX_CELLS (1L << 24)
// The most rows or columns a list in table mode holds (its table's limit).
#define VC_PICKLIST_MAX_LINES (1L << 20)

// One cell (entry of the cell array).
typedef struct vcPicklistCell {
    int32_t picked;             // 1 when picked
    int32_t width;              // the label's measured width; -1 until measured
    qxWord value;               // the typed value word (a collector root for vscmVT)
    qxTypespec* ts;             // the value's typespec; null marks an empty cell
    char* label;                // owned copy, or null when the cell shows a region
} vcPicklistCell;

// A pick list (allocation tag "vcPicklist").
typedef struct vcPicklist {
    struct vcRegion* region;
    int32_t rows;               // rows in use
    int32_t columns;
    int32_t fillRow, fillColumn;        // where the next add goes
    int32_t highlightRow, highlightColumn;
    int32_t currentRow, currentColumn;  // exclusive: the picked cell; range: the anchor
    int32_t cursorRow, cursorColumn;    // the keyboard cursor
    int32_t columnGap, rowGap;
    int32_t align;              // vgAlignVT
    uint8_t flags;
    uint32_t refCount;
    uint16_t minRows, maxRows, idealRows;       // text-mode scroll sizes
    uint16_t minWidth, idealWidth, maxWidth;
    qxWord displayA;            // text mode: the column widths (int32_t[columns]) or null;
                                // table mode: the child region (one reference)
    qxWord displayB;            // text mode: the row height, 0 until measured;
                                // table mode: the table region (one reference)
    int32_t hSpace, vSpace;     // cell spaces (text mode)
    int32_t contentWidth, contentHeight;
    int32_t sizeAsked;          // 1 once _Size has run
    struct vcRegion* scroll;    // the enclosing scroll region, or null
    struct vcNotify* pickNotifiers;
    struct vcNotify* highlightNotifiers;
    struct vcNotify* activateNotifiers;
    struct vcArray* cells;      // vcPicklistCell entries; its rows are capacity
    int32_t capacity;           // rows the cell array holds
} vcPicklist;

extern qxTypespec vcPicklistTS;
#define vcPicklistVT (&vcPicklistTS)

extern struct vcFacility* vcPicklistFacV;

/*
 * The model and picking.
 */
struct vcRegion* vcPicklistCreate(const char* name, int rows, int columns, vscmSexp options);
void vcPicklistSet(struct vcRegion* region, const char* label, struct vcRegion* cellRegion,
                   qxTypespec* ts, qxWord* value, int row, int column);
void vcPicklistAdd(struct vcRegion* region, const char* label, struct vcRegion* cellRegion,
                   qxTypespec* ts, qxWord* value);
void vcPicklistClear(struct vcRegion* region, int row, int column);
void vcPicklistGet(struct vcRegion* region, int row, int column, const char** label,
                   qxTypespec** ts, qxWord* value);
void vcPicklistNotify(struct vcRegion* region, void (*fn)(qxWord, qxWord, qxWord, qxWord),
                      qxWord data);
void vcPicklistNotifyKestrel(struct vcRegion* region, vscmSexp proc);
void vcPicklistHighlightNotify(struct vcRegion* region,
                               void (*fn)(qxWord, qxWord, qxWord, qxWord), qxWord data);
void vcPicklistHighlightNotifyKestrel(struct vcRegion* region, vscmSexp proc);
void vcPicklistActivateNotify(struct vcRegion* region, void (*fn)(qxWord, qxWord, qxWord, qxWord),
                              qxWord data);
void vcPicklistActivateNotifyKestrel(struct vcRegion* region, vscmSexp proc);
void vcPicklistSetPick(struct vcRegion* region, int index);
int vcPicklistIsSet(struct vcRegion* region, int index);
void vcPicklistDimensions(struct vcRegion* region, int* rows, int* columns);
int vcPicklistSetByString(struct vcRegion* region, const char* text);
void vcPicklistInsertRows(struct vcRegion* region, int row, int count);
void vcPicklistDeleteRows(struct vcRegion* region, int row, int count);
void vcPicklistInit();

/*
 * Scrolling (vcPicklistDpy.cc).
 */
struct vcRegion* vcPicklistScroll(const char* name, struct vcRegion* region, int minRows,
                                  int idealRows, int maxRows);
struct vcRegion* vcPicklistScroll2(const char* name, struct vcRegion* region, int minRows,
                                   int idealRows, int maxRows);
struct vcRegion* vcPicklistScroll3(const char* name, struct vcRegion* region, int minRows,
                                   int idealRows, int maxRows, int minWidth, int idealWidth,
                                   int maxWidth, vscmSexp options);

/*
 * Shared by the two files of the module.
 */
vcPicklist* vcPicklist_Of(struct vcRegion* region);
vcPicklistCell* vcPicklist_Cell(vcPicklist* list, int row, int column);
void vcPicklist_Check(vcPicklist* list, int row, int column);
void vcPicklist_Pick(vcPicklist* list, int row, int column);
void vcPicklist_MoveHighlight(vcPicklist* list, int row, int column);
void vcPicklist_Release(vcPicklist* list);
void vcPicklist_Gaps(vcPicklist* list);
void vcPicklist_Changed(vcPicklist* list);
void vcPicklist_TableMode(vcPicklist* list);

// Display (vcPicklistDpy.cc).
// Table mode: the table region, or null (text mode, or torn down).
struct vcRegion* vcPicklist_Table(vcPicklist* list);
// Table mode: the border region of a cell, or null.
struct vcRegion* vcPicklist_CellBorder(vcPicklist* list, int row, int column);
// Table mode: the region shown in a cell (the child of its border), or null.
struct vcRegion* vcPicklist_CellShown(vcPicklist* list, int row, int column);
// Table mode: the border around a new cell display (a label, else the
// cell region), put into the table at (row, column).
void vcPicklist_CellDisplay(vcPicklist* list, const char* label, struct vcRegion* cellRegion,
                            int row, int column);
// Table mode: the formats of one row and one column (-1 all, -2 none).
void vcPicklist_TableFormat(vcPicklist* list, int row, int column);
int vcPicklist_ShowCell(vcPicklist* list, int row, int column, int highlight);
void vcPicklist_DrawHighlight(vcPicklist* list, int row, int column, int highlight);
void vcPicklist_FocusCursor(vcPicklist* list, int show, int fromPick);
void vcPicklist_BringIntoView(vcPicklist* list, int row, int column);
void vcPicklist_Layout(vcPicklist* list);
int vcPicklist_CellRect(vcPicklist* list, int row, int column, vgRect* out);
int vcPicklist_HitTest(vcPicklist* list, int x, int y, int* row, int* column);
void vcPicklist_GiveScrollSize(vcPicklist* list);
void vcPicklist_ScrollChildSize(vcPicklist* list, struct vgSize* size);
void vcPicklist_RegisterDisplay(vscmSexp package);
void vcPicklist_PhysToUser(struct vcRegion* region, struct vcEvent* event, char* buffer, int size);
void vcPicklist_UserToPhys(struct vcRegion* region, const char* text, int* x, int* y);

// The row pitch of text mode (row height + row gap); 0 before measuring.
inline int vcPicklist_Pitch(vcPicklist* list) {
    return int(list->displayB) + list->rowGap;
}
