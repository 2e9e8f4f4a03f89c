// vcArray.h -- two-dimensional arrays: rows by columns of fixed-size
// entries in one row-major block that grows on demand, with a hook told
// of every entry that moves in memory.
//
// Entry (r, c) lies at (r x columns + c) x entry size bytes into the
// block.  Asking for an entry outside the array grows it: new rows and
// columns are zero.  Positions and counts are never negative, and no
// array grows beyond what a byte count can hold: such a request throws
// (message 1360, 1361 or 1362 of "vcore") and changes nothing.

#pragma once

#include "qxlib.h"

#include <cstdint>

// The move hook: (hook data, old entry address, new entry address).
typedef void (*vcArrayMoveProc)(qxWord data, void* from, void* to);

// Called with the address of each entry by vcArrayDestroy.
typedef void (*vcArrayFreeProc)(void* entry);

typedef struct vcArray {
    int32_t entrySize;          // bytes per entry
    int32_t rows;
    int32_t columns;
    int32_t fillRow;            // the position of vcArrayAdd
    int32_t fillColumn;
    char* entries;              // rows x columns x entrySize bytes, row-major
    vcArrayMoveProc hook;       // qxDummyProc when none
    qxWord hookData;            // passed first to the hook
} vcArray;

vcArray* vcArrayCreate(int rows, int columns, int entrySize);
void vcArrayDestroy(vcArray* array, vcArrayFreeProc freeEntry);
void* vcArrayGet(vcArray* array, int row, int column);
void vcArraySet(vcArray* array, int row, int column, const void* entry);
void vcArrayAdd(vcArray* array, const void* entry);
void vcArrayMove(vcArray* array, int from, int to, int count);
void vcArrayDimensions(vcArray* array, int* rows, int* columns);
void vcArrayMoveNotify(vcArray* array, vcArrayMoveProc hook, qxWord data);
