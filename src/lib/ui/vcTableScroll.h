// vcTableScroll.h -- tables in scrolling viewports and the sliders of
// adjustable table borders.
//
// A scrolled table hands the viewport a child size counted in rows
// (minimum, ideal and maximum rows; the widths follow the table unless
// given) and replaces the vertical bar's procedures so that the bar steps
// and snaps by whole rows.  An adjustable border carries a slider whose
// handle the user drags to move cell extents from one side of the
// border to the other, until the next full layout.
//
// Failures: "Table already has a scroll region" and
// "vcTableScrollDefaultHeight: Table is not scrolled" (tool "vcore"),
// the range error of vcTableGet, 1341 for a region that holds no table.

#pragma once

#include "vgRect.h"

#include "vscmCell.h"

struct vcRegion;
struct vcTable;

struct vcRegion* vcTableScroll(const char* name, struct vcRegion* inner, struct vcRegion* table,
                               int minRows, int idealRows, int maxRows);
struct vcRegion* vcTableScroll2(const char* name, struct vcRegion* inner,
                                struct vcRegion* table, int minRows, int idealRows,
                                int maxRows);
struct vcRegion* vcTableScroll3(const char* name, struct vcRegion* inner,
                                struct vcRegion* table, int minRows, int idealRows,
                                int maxRows, int minWidth, int idealWidth, int maxWidth,
                                vscmSexp prefs);
void vcTableScrollReset(struct vcRegion* table, struct vcRegion* viewport, int minRows,
                        int idealRows, int maxRows);
void vcTableScrollDefaultHeight(struct vcRegion* table, int height);
void vcTableEnsureVisible(struct vcRegion* table, long row, long col);

// The table's hooks: the child size brought up to date when marked, and
// the border sliders placed in the reframe rectangle.
void vcTable_ScrollUpdate(struct vcTable* t);
void vcTable_PlaceSliders(struct vcTable* t, const vgRect* area);
