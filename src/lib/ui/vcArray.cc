// vcArray.cc -- two-dimensional arrays of fixed-size entries: growth on
// demand, row moves and the move hook.

#include "vcArray.h"

#include "vcoreMsg.h"

#include "qxEx.h"
#include "qxMem.h"

#include <cstring>

// The largest block an array may have.
static const int64_t arrayMaxBytes = int64_t(1) << 40;

/*
 * blockBytes --
 *     The byte count of a block of rows x columns entries.
 * Results:
 *     The count; message 1362 when it exceeds the largest block.
 */
static size_t blockBytes(int64_t rows, int64_t columns, int64_t entrySize) {
    int64_t cells, bytes;
    if (rows < 0 || columns < 0 || entrySize <= 0 || __builtin_mul_overflow(rows, columns, &cells) ||
        __builtin_mul_overflow(cells, entrySize, &bytes) || bytes > arrayMaxBytes) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_ARRAY_TOO_LARGE, long(rows),
                       long(columns), long(entrySize));
    }
    return size_t(bytes);
}

static bool hasHook(const vcArray* array) {
    return !qxIsDummyProc(array->hook);
}

// The address of entry (row, column) of a block of the given width.
static char* entryAt(char* block, const vcArray* array, int64_t row, int64_t column,
                     int64_t columns) {
    return block + (row * columns + column) * array->entrySize;
}

/*
 * vcArrayCreate --
 *     Makes an array of zeroed entries without a move hook.
 * Results:
 *     The array; message 1362 for negative or too large dimensions.
 */
vcArray* vcArrayCreate(int rows,          // rows
                       int columns,       // columns
                       int entrySize)     // bytes per entry
{
    size_t bytes = blockBytes(rows, columns, entrySize);
    vcArray* array = static_cast<vcArray*>(qxMemFlAlloc(sizeof(vcArray), "vcArray"));
    array->entrySize = entrySize;
    array->rows = rows;
    array->columns = columns;
    array->fillRow = 0;
    array->fillColumn = 0;
    array->entries = static_cast<char*>(qxMemCalloc(bytes ? bytes : 1, 1, "vcArrayEntries"));
    array->hook = qxDummyProcAs<vcArrayMoveProc>();
    array->hookData = 0;
    return array;
}

/*
 * vcArrayDestroy --
 *     Frees the array; unless the free function is qxDummyProc it is first
 *     called with the address of every entry, row by row.
 */
void vcArrayDestroy(vcArray* array,              // the array, or null
                    vcArrayFreeProc freeEntry)   // per-entry clean-up, or qxDummyProc
{
    if (array == nullptr) return;
    if (!qxIsDummyProc(freeEntry)) {
        for (int64_t r = 0; r < array->rows; r++) {
            for (int64_t c = 0; c < array->columns; c++) {
                freeEntry(entryAt(array->entries, array, r, c, array->columns));
            }
        }
    }
    qxMemFree(array->entries);
    qxMemFlFree(array, sizeof(vcArray));
}

/*
 * growTo --
 *     Grows the array so that it holds position (row, column).
 * Side effects:
 *     Only rows missing: the block is reallocated and, when it moved, the
 *     hook hears of every old entry.  Columns missing: the entries are
 *     copied into a new block of the wider shape, the hook hearing of each.
 *     New entries are zero.  Message 1360 for a negative position, 1362
 *     for a shape too large; the array is then unchanged.
 */
static void growTo(vcArray* array, int64_t row, int64_t column) {
    if (row < 0 || column < 0) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_ARRAY_INDEX, long(row),
                       long(column));
    }
    if (column < array->columns && row < array->rows) return;
    if (row >= INT32_MAX || column >= INT32_MAX) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_ARRAY_TOO_LARGE, long(row + 1),
                       long(column + 1), long(array->entrySize));
    }
    int64_t columns = array->columns;
    if (column < columns) {
        int64_t rows = row + 1;
        size_t oldBytes = blockBytes(array->rows, columns, array->entrySize);
        size_t bytes = blockBytes(rows, columns, array->entrySize);
        uintptr_t oldBase = reinterpret_cast<uintptr_t>(array->entries);
        char* block = static_cast<char*>(qxMemRealloc(array->entries, bytes, "vcArrayEntries"));
        array->entries = block;
        if (reinterpret_cast<uintptr_t>(block) != oldBase && hasHook(array)) {
            // The old addresses are only told, never read.
            for (int64_t r = 0; r < array->rows; r++) {
                for (int64_t c = 0; c < columns; c++) {
                    size_t offset = size_t((r * columns + c) * array->entrySize);
                    array->hook(array->hookData, reinterpret_cast<void*>(oldBase + offset),
                                block + offset);
                }
            }
        }
        memset(block + oldBytes, 0, bytes - oldBytes);
        array->rows = int32_t(rows);
        return;
    }
    int64_t rows = row + 1 > array->rows ? row + 1 : array->rows;
    int64_t newColumns = column + 1;
    size_t bytes = blockBytes(rows, newColumns, array->entrySize);
    char* block = static_cast<char*>(qxMemCalloc(bytes, 1, "vcArrayEntries"));
    for (int64_t r = 0; r < array->rows; r++) {
        for (int64_t c = 0; c < columns; c++) {
            char* from = entryAt(array->entries, array, r, c, columns);
            char* to = entryAt(block, array, r, c, newColumns);
            memcpy(to, from, size_t(array->entrySize));
            if (hasHook(array)) array->hook(array->hookData, from, to);
        }
    }
    qxMemFree(array->entries);
    array->entries = block;
    array->rows = int32_t(rows);
    array->columns = int32_t(newColumns);
}

/*
 * vcArrayGet --
 *     The address of entry (row, column), growing the array first when the
 *     position lies outside it.
 * Results:
 *     The entry's address, valid until the array next grows or moves rows.
 */
void* vcArrayGet(vcArray* array, int row, int column) {
    growTo(array, row, column);
    return entryAt(array->entries, array, row, column, array->columns);
}

/*
 * vcArraySet --
 *     Copies an entry into (row, column), growing the array as vcArrayGet.
 */
void vcArraySet(vcArray* array, int row, int column, const void* entry) {
    void* to = vcArrayGet(array, row, column);
    memmove(to, entry, size_t(array->entrySize));
}

/*
 * vcArrayAdd --
 *     Advances the fill position by one column (to column 0 of the next row
 *     past the last column) and copies the entry there, growing the array
 *     when needed.  The position advances before the copy, so from the
 *     start the first entry lands in column 1 (row 1 of a one-column
 *     array).
 */
void vcArrayAdd(vcArray* array, const void* entry) {
    int64_t row = array->fillRow;
    int64_t column = int64_t(array->fillColumn) + 1;
    if (column >= array->columns) {
        column = 0;
        row++;
    }
    if (row >= INT32_MAX) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_ARRAY_TOO_LARGE, long(row + 1),
                       long(array->columns), long(array->entrySize));
    }
    void* to = vcArrayGet(array, int(row), int(column));
    memmove(to, entry, size_t(array->entrySize));
    array->fillRow = int32_t(row);
    array->fillColumn = int32_t(column);
}

/*
 * vcArrayMove --
 *     Moves count rows starting at row from so that they start at row to;
 *     the hook hears of every moved entry.  Callers delete row r with
 *     (r + 1, r, rows - r - 1) and open n rows at r with (r, r + n, rows -
 *     r).  The rows left behind keep what they held.
 * Side effects:
 *     The array grows (zero rows) to hold both the source and the target
 *     rows.  Message 1360 for a negative row, 1361 for a negative count;
 *     nothing then changes.
 */
void vcArrayMove(vcArray* array,    // the array
                 int from,          // first row to move
                 int to,            // where it goes
                 int count)         // rows to move
{
    if (from < 0 || to < 0) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_ARRAY_INDEX,
                       long(from < 0 ? from : to), 0L);
    }
    if (count < 0) {
        qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_ARRAY_COUNT, long(count));
    }
    if (count == 0 || from == to || array->columns == 0) return;
    int64_t last = (from > to ? int64_t(from) : int64_t(to)) + count - 1;
    growTo(array, last, array->columns - 1);
    int64_t rowBytes = int64_t(array->columns) * array->entrySize;
    char* source = array->entries + from * rowBytes;
    char* target = array->entries + to * rowBytes;
    memmove(target, source, size_t(count * rowBytes));
    if (!hasHook(array)) return;
    int64_t entries = int64_t(count) * array->columns;
    for (int64_t i = 0; i < entries; i++) {
        array->hook(array->hookData, source + i * array->entrySize, target + i * array->entrySize);
    }
}

/*
 * vcArrayDimensions --
 *     Stores the row and column counts through the pointers given.
 */
void vcArrayDimensions(vcArray* array, int* rows, int* columns) {
    if (rows != nullptr) *rows = array->rows;
    if (columns != nullptr) *columns = array->columns;
}

/*
 * vcArrayMoveNotify --
 *     Installs the move hook (qxDummyProc for none).
 */
void vcArrayMoveNotify(vcArray* array, vcArrayMoveProc hook, qxWord data) {
    array->hook = hook != nullptr ? hook : qxDummyProcAs<vcArrayMoveProc>();
    array->hookData = data;
}
