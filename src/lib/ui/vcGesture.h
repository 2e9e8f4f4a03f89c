// vcGesture.h -- gestures: mouse strokes over a 3 x 3 grid recognised as
// the path of the cells they cross, and each facility's table from path
// texts to commands.
//
// Cells: column 0 is the left third, row 0 the top third (largest y);
// the digit of a cell is '1' + row + 3 * column, so the digits run down
// each column ('1' top-left, '5' centre, '9' bottom-right).  A stroke's
// path is a chain of cells sharing a side: a diagonal step is preceded by
// the cell of the new row in the old column.
//
// A table holds one reference to each command bound in it.  A stroke in
// progress is a temporary region "vcGesture" that holds the window's grab
// and shows the grid and trail in exclusive-or drawing; scripts drive it
// through the package "vcGesture" (Start, Move, Finish, Cancel, Set).

#pragma once

#include "vscmCell.h"

#include "vgRect.h"

#include "qxSym.h"
#include "qxType.h"

#include <cstdint>
#include <string>
#include <vector>

struct vcCmd;
struct vcEvent;
struct vcRegion;
struct vgDContext;
struct vgDPoly;
struct qxStrBuf;

typedef qxSymTable vcGestureTable;

extern qxTypespec vcGestureTableTS;
#define vcGestureTableVT (&vcGestureTableTS)

vcGestureTable* vcGestureCreate(const char* name, vscmSexp env);
void vcGestureDestroy(vcGestureTable* table);
struct vcCmd* vcGestureGet(vcGestureTable* table, const char* path);

// The most diagonal steps a path given to Set may take: each one doubles
// the number of paths bound.
#define VC_GESTURE_MAX_DIAGONALS 12

// A stroke in progress (tag "vcGesture").
typedef struct vcGesture {
    struct vgDPoly* trail;          // the points, device coordinates
    struct vcEvent* start;          // one reference
    int32_t x1, y1, x2, y2;         // box of every trail point
    vgRect clip;                    // the rectangle given at start
    struct vgDContext* context;     // exclusive-or, clipped; owned
    int32_t lastX, lastY;
    int32_t lower, upper;           // row lines (y)
    int32_t left, right;            // column lines (x)
    struct qxStrBuf* path;          // the digits of the current path
    vcGestureTable* table;          // where Finish looks the path up
    struct vcRegion* region;        // the region that holds the record
    int32_t prevCell;               // row + 3 * column of the path's last cell, -1 for none
    int32_t pathValid;              // path and prevCell follow the current lines
} vcGesture;

extern qxTypespec vcGestureTS;
#define vcGestureVT (&vcGestureTS)
extern struct vcFacility* vcGestureFacV;
void vcGestureInit();

// The window of the event that starts a stroke or a drag (1324 for none).
struct vcWindow* vcGesture_WindowOf(struct vcEvent* event);

// The command of the stroke under way in a gesture region, or null.
struct vcCmd* vcGestureCmd(struct vcRegion* region);

/*
 * The path rule, on its own.
 */

// The four grid lines of a box.
typedef struct vcGestureGrid {
    int32_t lower, upper, left, right;
} vcGestureGrid;

void vcGesture_Grid(int32_t x1, int32_t y1, int32_t x2, int32_t y2, vcGestureGrid* grid);
// 1 when the middle cell is too small for a path (both gaps below 8).
int vcGesture_TooSmall(const vcGestureGrid* grid);
// The cell (row + 3 * column) of a point.
int vcGesture_Cell(const vcGestureGrid* grid, int32_t x, int32_t y);
// Appends cell to the path after *prev (-1: none) with the cells that keep
// the chain side-sharing; *prev becomes cell.
void vcGesture_Step(std::string* path, int* prev, int cell);
// The path of a stroke of n points (x, y pairs), recomputed in full.
std::string vcGesture_PathOf(const int32_t* xy, int n);
// Takes a point into a stroke (trail, box, lines, path), without drawing.
void vcGesture_Track(vcGesture* g, int32_t x, int32_t y);
// Every path Set binds for a text of digits and blanks (1356 for another
// character, 1600 for more than VC_GESTURE_MAX_DIAGONALS diagonal steps).
std::vector<std::string> vcGesture_Expand(const char* text);
