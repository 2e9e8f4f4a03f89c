// vcTable.h -- the table layout widget: a grid of rows by columns whose
// cells each hold at most one child region, with a border before every
// row and column but the first.
//
// Each row and column has a layout size folded from its children and a
// border size of its own; the table grows and shrinks by stretching cells
// and borders between their minima and maxima (vcTableDistribute).
// Borders are invisible, drawn as lines, or adjustable.  Row 0 is the top
// row; positions are window pixels with y growing upwards.
//
// Ownership: the table holds one reference to each child it stores, besides
// the reference the table region holds as the child's parent.  Failures
// are ordinary failures of the tool "vcore": a cell outside the table
// ("vcTableGet: row=%d,col=%d out of range %d,%d for table %s", also for a
// negative row or column given to vcTableSet and an index below -1 given
// to vcTableCol / vcTableRow), a negative row of vcTableInsertRows or
// vcTableDeleteRows, too many rows to delete, and 1341 for a region that
// holds no table.

#pragma once

#include "vgSize.h"

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vcEvent;
struct vcArray;
struct vcBrastile;

// Flags A of the record.
enum : uint8_t {
    vcTableDrawn = 0x80,            // a refresh has run
    vcTableSizesStale = 0x40,
    vcTableRefreshQueued = 0x20,
    vcTableAsked = 0x10,            // "_Size" has run at least once
    vcTableRequestPending = 0x08,
    vcTableLayoutStale = 0x04,
    vcTableErase = 0x02,
    vcTableRequireHeight = 0x01
};

// Flags B of the record.
enum : uint8_t {
    vcTableRequireWidth = 0x80,
    vcTableAlignApplied = 0x40,
    vcTableAlignPending = 0x20
};

// Border kinds (BorderVT).
enum { vcTableInvisible = 0, vcTableVisible = 1, vcTableAdjustable = 2 };

// One row or column.
typedef struct vcTableLine {
    vgSize cell;            // widths of a column, heights of a row
    vgSize border;          // the border before the line (left, above)
    int32_t cellExtent;     // pixels, as laid out
    int32_t borderExtent;
    int32_t position;       // a column's left x; a row's bottom y
    int32_t kind;           // BorderVT
    int32_t align;          // vgAlignVT
    struct vcRegion* slider;
} vcTableLine;

// Tables whose columns line up (tag "vcTableAlignInfo").
// Folding: the group's members are being folded (a member nested in
// another is then folded on its own, not through the group again).
enum : uint8_t { vcTableGroupDirty = 0x80, vcTableGroupMerged = 0x40, vcTableGroupFolding = 0x20 };
typedef struct vcTableAlignInfo {
    int32_t count;                  // members
    int32_t columns;                // the largest column count of the members
    uint8_t flags;
    struct vcTable** members;
    vcTableLine* lines;             // the shared columns
} vcTableAlignInfo;

// The scrolling of a table (tag "vcTableScroll"; vcTableScroll.cc), null
// until the table is put in a viewport.
typedef struct vcTableScrollRec {
    uint8_t needsUpdate;            // the child size is recomputed before its next use
    uint8_t moving;                 // a bar-driven move is under way
    struct vcRegion* region;        // the viewport (borrowed)
    vgSize childSize;               // handed to the viewport as the child's size
    int32_t rowStep;                // row 0's cell plus border extent
    int32_t minRows, idealRows, maxRows;    // maxRows 0: no maximum
    int32_t defaultHeight;          // per row while the rows have no extent
} vcTableScrollRec;

// The table (tag "Core Table").
typedef struct vcTable {
    struct vcRegion* region;        // borrowed
    struct vcArray* cells;          // one vcRegion* per cell, or null
    vcTableLine* rowLines;
    vcTableLine* colLines;
    int32_t rows;                   // at least 1
    int32_t cols;                   // at least 1
    int32_t spareRows;              // further row lines already allocated
    int32_t addRow, addCol;         // where vcTableAdd puts its child
    int32_t hRemainder, vRemainder; // what the last layout left over
    uint8_t flagsA, flagsB;
    vgSize cellsTotal, bordersTotal, size;
    int32_t lastWidth, lastHeight;
    vcTableScrollRec* scroll;
    vcTableAlignInfo* group;
} vcTable;

extern qxTypespec vcTableTS, vcTableBorderTS;
#define vcTableVT (&vcTableTS)
#define BorderVT (&vcTableBorderTS)

extern struct vcFacility* vcTableFacV;

/*
 * The model.
 */
struct vcRegion* vcTableCreate(const char* name, int rows, int cols);
struct vcRegion* vcTableMake(const char* name, int rows, int cols, ...);
void vcTableAdd(struct vcRegion* table, struct vcRegion* child);
void vcTableSet(struct vcRegion* table, long row, long col, struct vcRegion* child);
struct vcRegion* vcTableGet(struct vcRegion* table, long row, long col);
void vcTableInsertRows(struct vcRegion* table, long row, long count);
void vcTableDeleteRows(struct vcRegion* table, long row, long count);
void vcTableCol(struct vcRegion* table, long index, int kind, int min, int ideal, int max,
                int align);
void vcTableRow(struct vcRegion* table, long index, int kind, int min, int ideal, int max,
                int align);
void vcTableDimensions(struct vcRegion* table, int* rows, int* cols);
void vcTableDxDy(struct vcRegion* table, int* dx, int* dy);
int vcTableXYtoRowCol(struct vcRegion* table, int x, int y, int* row, int* col);
void vcTableAlignColumns(struct vcRegion** tables, int n);
void vcTableAlignRemove(struct vcRegion* table);

// The record of a table region (1341 otherwise).
vcTable* vcTable_Of(struct vcRegion* region);
// Marks the table changed: queued for redrawing when refresh is set and it
// has been drawn, sizes stale, a new size asked of the region layer.
void vcTable_Changed(vcTable* t, int refresh);

/*
 * Geometry (vcTableLayout.cc).
 */

// The sums of one axis of a table: its cells' and its borders' minimum,
// ideal and maximum extents.
typedef struct vcTableAxis {
    int32_t cMin, cIdeal, cMax;
    int32_t bMin, bIdeal, bMax;
} vcTableAxis;

// Distributes available pixels over count lines along one axis (width:
// 0, height: 1): each line's cell and border extents are written.
// Results: the remainder (excess beyond every maximum when positive, a
// deficit below every minimum when negative).
int32_t vcTableDistribute(vcTableLine* lines, int count, int axis, const vcTableAxis* totals,
                          int32_t available, int require);

void vcTable_Fold(vcTable* t);
void vcTable_UpToDate(vcTable* t, int32_t width, int32_t height);
void vcTable_AlignChild(vcTable* t, struct vcRegion* child, int row, int col);
void vcTable_GroupDissolve(vcTableAlignInfo* group);
// The column lines in force: the group's shared ones when grouped.
vcTableLine* vcTable_Columns(vcTable* t);

void vcTable_Size(vcTable* t, vgSize* size, struct vcRegion* region, struct vcBrastile* shell);
void vcTable_Reframe(vcTable* t, struct vcEvent* event);
void vcTable_Refresh(vcTable* t, struct vcEvent* event);

void vcTableInit();
