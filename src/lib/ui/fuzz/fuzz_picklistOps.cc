// fuzz_picklistOps.cc -- one pick list (exclusive, multiple-choice or
// range, by the first byte) driven by a byte stream of operations: adding
// and setting cells with script or allocated values or with regions of
// their own (which turns the list into a table of bordered cells),
// picking by index, label and highlight, inserting, deleting and clearing
// rows, and collections.  After every operation the positions must lie in
// the list, every script value must still be the text of its cell's
// label, and in table mode every cell in use must have its border.

#include "vcPicklist.h"

#include "vcArray.h"
#include "vcBind.h"
#include "vcBorder.h"
#include "vcFuzzStart.h"
#include "vcLabel.h"
#include "vcMargin.h"
#include "vcRegion.h"
#include "vcScroll.h"
#include "vcTable.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmStr.h"
#include "vscmSym.h"

#include "qxEx.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

// Starts the shared core once, then the widgets the list draws its cells with (bindings, borders,
// labels, tables, margins, scrolling) before the pick list itself.
static void start() {
    vcFuzzStart("fuzz_picklistOps");
    vcBindInit();
    vcBorderInit();
    vcLabelInit();
    vcTableInit();
    vcMarginInit();
    vcScrollInit();
    vcPicklistInit();
}

// A position counts when both parts lie within the list's rows and columns, or when both are -1
// (no position); for example (-1, 0) is refused.
static bool inList(const vcPicklist* l, int row, int column) {
    if (row == -1 && column == -1) return true;
    return row >= 0 && column >= 0 && row < l->rows && column < l->columns;
}

// The invariants of the list after an operation.
static void check(vcPicklist* l) {
    // The list needs at least one column and no more rows or columns than its cell array, and its
    // reference count must be exactly one.
    bool ok = l->rows >= 0 && l->columns >= 1 && l->rows <= l->cells->rows &&
              l->columns <= l->cells->columns && inList(l, l->highlightRow, l->highlightColumn) &&
              inList(l, l->currentRow, l->currentColumn) && l->refCount == 1;
    // Spare cells of the array, beyond the list's rows or columns, are walked too and must hold no
    // typespec.
    for (int r = 0; ok && r < l->cells->rows; r++) {
        for (int c = 0; ok && c < l->cells->columns; c++) {
            vcPicklistCell* cell = vcPicklist_Cell(l, r, c);
            ok = cell->picked == 0 || cell->picked == 1;
            if (r >= l->rows || c >= l->columns) ok = ok && cell->ts == nullptr;
            // A script value must still read as its cell's label, and an allocated string must
            // equal that label.
            if (cell->ts == vscmVT) {
                vscmSexp v = reinterpret_cast<vscmSexp>(cell->value);
                ok = ok && cell->label != nullptr && strcmp(vscmStrText(v), cell->label) == 0;
            } else if (cell->ts == qxStringVT) {
                ok = ok && strcmp(reinterpret_cast<const char*>(cell->value), cell->label) == 0;
            }
        }
    }
    // Outside text mode the cells live in a table, which must exist and be at least the list's
    // size; every cell holding a value needs a border.
    if (ok && !(l->flags & vcPicklistTextMode)) {
        vcRegion* table = vcPicklist_Table(l);
        int rows = 0, columns = 0;
        if (table != nullptr) vcTableDimensions(table, &rows, &columns);
        ok = table != nullptr && rows >= l->rows && columns >= l->columns;
        for (int r = 0; ok && r < l->rows; r++) {
            for (int c = 0; ok && c < l->columns; c++) {
                ok = vcPicklist_Cell(l, r, c)->ts == nullptr || vcPicklist_CellBorder(l, r, c) != nullptr;
            }
        }
    }
    if (!ok) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = (start(), true);
    (void)started;
    // The first byte sets exclusive (bit 0) and range (bit 1), and the second sets the columns:
    // bytes 0x03, 0x06 give both flags and 1 + 6 % 4 = 3 columns.
    if (size < 2) return 0;
    // A collector root, so the preference conses survive allocations made while they are built.
    vscmGcVar prefs;
    qxWord exclusive = data[0] & 1, range = (data[0] >> 1) & 1, columns = 1 + data[1] % 4;
    prefs = vscmCons(vscmCons(vscmStringToSymbol("exclusive"), vscmTypespecCons(qxIntVT, &exclusive)),
                     prefs);
    prefs = vscmCons(vscmCons(vscmStringToSymbol("range"), vscmTypespecCons(qxIntVT, &range)), prefs);
    vcRegion* r = nullptr;
    // Creation may throw, which leaves r null and ends the input.
    qxExTry(qxExAll, [&] {
        r = vcRegionCopy(vcPicklistCreate("fuzz", 1, int(columns), prefs));
    }, [] { qxExDispose(); });
    if (r == nullptr) return 0;
    vcPicklist* l = vcPicklist_Of(r);
    int made = 0;
    // Each operation takes three bytes (operation, a, b); any one or two bytes left over are
    // ignored.
    for (size_t i = 2; i + 2 < size; i += 3) {
        int op = data[i] % 11, a = data[i + 1], b = data[i + 2];
        // Labels cycle through seven texts, so picking by string can meet repeated labels.
        std::string label = "c" + std::to_string(made++ % 7);
        qxExTry(qxExAll, [&] {
            switch (op) {
            case 0:
            case 1: {
                qxWord value;
                qxTypespec* ts = vscmVT;
                // Odd a hands over the label's buffer as an allocated string; even a makes a fresh
                // script string.
                if (a & 1) {
                    value = reinterpret_cast<qxWord>(label.c_str());
                    ts = qxStringVT;
                } else {
                    value = reinterpret_cast<qxWord>(vscmStrcons(label.c_str()));
                }
                if (op == 0) {
                    vcPicklistAdd(r, label.c_str(), nullptr, ts, &value);
                } else {
                    vcPicklistSet(r, label.c_str(), nullptr, ts, &value, a % 9, b % 5);
                }
                break;
            }
            // Read as signed, the index runs from -128 to 127, so negative picks are tried.
            case 2: vcPicklistSetPick(r, int(int8_t(a))); break;
            case 3: vcPicklistInsertRows(r, a % 10, b % 4); break;
            case 4: vcPicklistDeleteRows(r, a % 10, b % 4); break;
            case 5: vcPicklistClear(r, a % 6, b % 4); break;
            // Row steps run from -1 to 5 and column steps from -1 to 3.
            case 6: vcPicklist_MoveHighlight(l, a % 7 - 1, b % 5 - 1); break;
            case 7: vcPicklist_Pick(l, l->highlightRow, l->highlightColumn); break;
            case 8: vcPicklistSetByString(r, label.c_str()); break;
            case 9: vscmGc(0); break;
            default: {
                qxWord value = qxWord(a);
                vcRegion* cell = vcRegionCopy(vcLabelCreate("cell", label.c_str()));
                // An inner try, so the cell's copy is freed even when setting it throws.
                qxExTry(qxExAll, [&] { vcPicklistSet(r, nullptr, cell, qxIntVT, &value, a % 9, b % 5); },
                        [] { qxExDispose(); });
                vcRegionFree(cell);
                break;
            }
            }
        }, [] { qxExDispose(); });
        // Checked after every operation, including one that threw.
        check(l);
    }
    // Destroys the list, then frees the copy taken at creation.
    vcRegionDestroy(r);
    vcRegionFree(r);
    return 0;
}
