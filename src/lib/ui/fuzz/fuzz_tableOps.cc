// fuzz_tableOps.cc -- one headless table driven by a byte stream of
// operations (Set, Get, Add, InsertRows, DeleteRows, Col, Row, sizing and
// placing, with any integers); after each one the table still has at
// least one row and column and every child it stores is a child of the
// table's region (a large table: the cell the operation named, and every
// cell at the end).

#include "vcTable.h"

#include "vcArray.h"
#include "vcBorder.h"
#include "vcEvent.h"
#include "vcFuzzStart.h"
#include "vcRegion.h"
#include "vcRubber.h"
#include "vcSlider.h"
#include "vcSteel.h"

#include "vgSize.h"

#include "qxEx.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

static void start() {
    vcFuzzStart("fuzz_tableOps");
    vcTableInit();
    vcSteelInit();
    // An adjustable border, once placed, gets a slider around a bordered
    // rubber.
    vcRubberInit();
    vcBorderInit();
    vcSliderInit();
}

// Aborts unless the child stored in a cell (when in range) is the table's.
static void checkCell(vcRegion* region, long r, long c) {
    vcTable* t = vcTable_Of(region);
    if (r < 0 || c < 0 || r >= t->rows || c >= t->cols) return;
    vcRegion* child = *static_cast<vcRegion**>(vcArrayGet(t->cells, int(r), int(c)));
    if (child != nullptr && vcRegionParent(child) != region) abort();
}

// Cells walked after every operation at most; a grown table is checked in
// the cell an operation named, and whole at the end of the input.
static const long kWholeCheckCells = 4096;

static void check(vcRegion* region, bool whole, long r, long c) {
    vcTable* t = vcTable_Of(region);
    if (t->rows < 1 || t->cols < 1 || t->spareRows < 0) abort();
    checkCell(region, r, c);
    if (!whole && long(t->rows) * t->cols > kWholeCheckCells) return;
    for (int row = 0; row < t->rows; row++) {
        for (int col = 0; col < t->cols; col++) checkCell(region, row, col);
    }
}

// The shape an operation asks the table to grow to (the current one for
// those that do not grow it), as the table computes it before it checks it.
static void shapeAfter(vcRegion* region, int op, long a, long b, int64_t* rows, int64_t* cols) {
    vcTable* t = vcTable_Of(region);
    *rows = t->rows;
    *cols = t->cols;
    auto atLeast = [](int64_t* n, int64_t v) { if (v > *n) *n = v; };
    switch (op) {
    case 0: case 9: atLeast(rows, int64_t(a) + 1); atLeast(cols, int64_t(b) + 1); break;
    case 2: {
        bool next = t->addCol >= t->cols;   // the row after, from its first column
        atLeast(rows, int64_t(t->addRow) + (next ? 2 : 1));
        atLeast(cols, next ? 1 : int64_t(t->addCol) + 1);
        break;
    }
    case 3: if (b > 0) *rows += b; break;
    case 5: atLeast(cols, int64_t(a) + 1); break;
    case 6: atLeast(rows, int64_t(a) + 1); break;
    default: break;
    }
}

// Tables the table accepts but whose cells are walked (by the table on
// adding, finding and destroying, by us at the end) for longer than a
// unit may take under the sanitizers, after as many operations as an
// input holds, are not made: such a shape is refused here unless the
// table refuses it too (beyond 2^20 lines or 2^24 cells), whose refusal
// stays under test.
static const int64_t kMostCells = int64_t(1) << 14;

static bool tooCostly(int64_t rows, int64_t cols) {
    const int64_t lines = int64_t(1) << 20, cells = int64_t(1) << 24;
    bool refused = rows > lines || cols > lines || rows * cols > cells;
    return !refused && rows * cols > kMostCells;
}

// Reads one integer of the stream: small values mostly, any 32 bits at times.
struct Reader {
    const uint8_t* p;
    size_t n;
    int byte() { return n > 0 ? (n--, *p++) : 0; }
    long number() {
        int b = byte();
        if (b < 0xf0) return long(b % 24) - 4;
        int32_t v = 0;
        for (int i = 0; i < 4; i++) v = int32_t(uint32_t(v) << 8 | uint32_t(byte()));
        return v;
    }
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = (start(), true);
    (void)started;
    Reader in{data, size};
    long rows = in.number(), cols = in.number();
    if (tooCostly(rows < 1 ? 1 : rows, cols < 1 ? 1 : cols)) return 0;
    vcRegion* t = nullptr;
    qxExTry(qxExAll, [&] { t = vcRegionCopy(vcTableCreate("fuzz", int(rows), int(cols))); },
            [] { qxExDispose(); });
    if (t == nullptr) return 0;
    vcBrastileV->ui = in.byte() & 1;
    while (in.n > 0) {
        int op = in.byte() % 10;
        long a = in.number(), b = in.number(), c = in.number();
        int64_t growRows, growCols;
        shapeAfter(t, op, a, b, &growRows, &growCols);
        if (tooCostly(growRows, growCols)) continue;
        // The operation's child, held here as a script would hold it.
        vcRegion* child = vcRegionCopy(vcSteelCreate("s", unsigned(a) & 63, unsigned(c) & 63));
        qxExTry(qxExAll, [&] {
            switch (op) {
            case 0: vcTableSet(t, a, b, c & 1 ? child : nullptr); break;
            case 1: vcTableGet(t, a, b); break;
            case 2: vcTableAdd(t, child); break;
            case 3: vcTableInsertRows(t, a, b); break;
            case 4: vcTableDeleteRows(t, a, b); break;
            case 5: vcTableCol(t, a, int(b & 3) % 3, int(c), int(c + a), int(c + b), int(a & 7)); break;
            case 6: vcTableRow(t, a, int(b & 3) % 3, int(c), int(c + a), int(c + b), int(a & 7)); break;
            case 7: {
                vgSize s{};
                vcRegionSize(t, &s);
                vgRect r = {0, 0, int32_t(a & 0xfff), int32_t(b & 0xfff)};
                vcRegionReframe(t, &r);
                break;
            }
            case 8: {
                int row, col;
                vcTableXYtoRowCol(t, int(a), int(b), &row, &col);
                int dx, dy;
                vcTableDxDy(t, &dx, &dy);
                break;
            }
            default: vcTableSet(t, a, b, nullptr); break;
            }
        }, [] { qxExDispose(); });
        vcRegionFree(child);
        check(t, false, a, b);
    }
    check(t, true, 0, 0);
    vcRegionDestroy(t);
    vcRegionFree(t);
    return 0;
}
