// Character-cell windows on a real X server: the geometry against the
// font's cell size, writing (cooked control characters, the last column,
// refused moves), inverting, tiny frames, pixels at computed cell
// coordinates, and the requests one refresh sends (NextRequest deltas).

#include "vgDWinFixture.h"

#include "vgCurses.h"

#include "vcZb.h"

#include "vgDDraw.h"

#include <X11/Xlib.h>

#include <string>

namespace {

vcBrastile shellV;

struct vgCursesX : vgDWinFixture {
    vgCurses* cw = nullptr;
    int cellW = 0, cellH = 0;

    void SetUp() override {
        open();
        shellV = vcBrastile{};
        shellV.display = d;
        vcBrastileV = &shellV;
        vgDFontInfo(d, 18 | 16, &cellW, &cellH, nullptr, nullptr);
    }
    void TearDown() override {
        vgCursesDestroy(cw);
        vcBrastileV = nullptr;
        vgDWinFixture::TearDown();
    }
    vgCurses* make(int flags, vgRect frame) {
        vgCursesDestroy(cw);
        cw = vgCursesCreate(d, 18, flags);
        vgCursesReframe(cw, c, &frame);
        return cw;
    }
    // The text of a desired row.
    std::string row(int r) {
        std::string s;
        for (uint32_t i = 0; i < cw->cols; i++) s += char(cw->desired.cells[r][i] & 0xFF);
        return s;
    }
    unsigned long requests() { return NextRequest(d->dpy); }
};

// Column and row pixels, the counts that fit and the desired size, by the
// four combinations of spaced rows and margin.
TEST_F(vgCursesX, GeometryAgainstTheCellSize) {
    struct Case {
        int flags;
        int colExtra;   // added to x1 + c * cw + 3
        int rowStep;    // ch or ch + 5
        int rowExtra;   // added to y2 - (r + 1) * step
        int margin;     // m of the column count
    } cases[] = {{0, 0, 0, -2, 4}, {1, 2, 5, 2, 4}, {4, 0, 0, -2, 0}, {5, 0, 5, 3, 0}};
    const vgRect frame = {7, 4, 190, 95};
    for (const Case& k : cases) {
        make(k.flags, frame);
        int step = cellH + k.rowStep;
        EXPECT_EQ(int(cw->cell_width), cellW);
        EXPECT_EQ(int(cw->cell_height), cellH);
        for (int i : {0, 1, 5}) {
            EXPECT_EQ(vgCursesColToPix(cw, i), 7 + i * cellW + 3 + k.colExtra) << k.flags;
            EXPECT_EQ(vgCursesRowToPix(cw, i), 95 - (i + 1) * step + k.rowExtra) << k.flags;
        }
        int cols, rows;
        vgCursesDimensions(cw, &frame, &cols, &rows);
        EXPECT_EQ(cols, (190 - 7 - 5 - k.margin) / cellW) << k.flags;
        int height = 95 - 4 - 5;
        int wantRows = height / step + ((k.flags & 1) && height % step >= cellH ? 1 : 0);
        EXPECT_EQ(rows, wantRows) << k.flags;
        EXPECT_EQ(int(cw->cols), cols);
        EXPECT_EQ(cw->rows, rows);
        // A frame of the desired size holds exactly the asked cells.
        for (int n : {1, 3, 7}) {
            int w, h;
            vgCursesDesiredSize(18, k.flags, n, n, &w, &h);
            vgRect fit = {0, 0, w - 1, h - 1};
            vgCursesDimensions(cw, &fit, &cols, &rows);
            EXPECT_EQ(rows, n) << k.flags << " " << n;
            EXPECT_EQ(cols, n) << k.flags << " " << n;
        }
        // Pixel to cell inverts cell to pixel, clamped at the edges.
        EXPECT_EQ(vgCursesPixToCol(cw, vgCursesColToPix(cw, 2)), 2);
        EXPECT_EQ(vgCursesPixToRow(cw, vgCursesRowToPix(cw, 1) + cellH - 1), 1);
        EXPECT_EQ(vgCursesPixToCol(cw, -500), 0);
        EXPECT_EQ(vgCursesPixToCol(cw, 5000), int(cw->cols) - 1);
        EXPECT_EQ(vgCursesPixToRow(cw, -500), cw->rows - 1);
    }
}

TEST_F(vgCursesX, CookedAndRawWriting) {
    make(0, {0, 0, 199, 99});
    vgCursesMove(cw, 0, 0);
    vgCurses_waddch(cw, 1);
    vgCurses_waddch(cw, 127);
    vgCurses_waddch(cw, 9);
    vgCursesAddch(cw, 1);
    EXPECT_EQ(row(0).substr(0, 9), std::string("^A^?    \x01"));
    // The last column: the cursor stays, the next write overwrites it.
    int last = int(cw->cols) - 1;
    ASSERT_EQ(vgCursesMove(cw, last, 1), 0);
    EXPECT_EQ(vgCursesAddstr(cw, "xyz"), 0);
    int col, r;
    vgCursesGetxy(cw, &col, &r);
    EXPECT_EQ(col, last);
    EXPECT_EQ(char(cw->desired.cells[1][last]), 'z');
    // A move to column cols is refused and keeps the cursor.
    EXPECT_EQ(vgCursesMove(cw, int(cw->cols), 2), 1);
    EXPECT_EQ(vgCursesMove(cw, 0, cw->rows), 1);
    vgCursesGetxy(cw, &col, &r);
    EXPECT_EQ(col, last);
    EXPECT_EQ(r, 1);
    // Clear to the end of the row blanks from the cursor.
    vgCursesMove(cw, 2, 0);
    vgCursesClrtoeol(cw);
    EXPECT_EQ(row(0).substr(0, 4), "^A  ");
    EXPECT_EQ(cw->desired.cells[0][2], VG_CURSES_BLANK);
    // A newline on the last row fails while scrolling is off.
    vgCursesMove(cw, 0, cw->rows - 1);
    EXPECT_EQ(vgCurses_waddch(cw, '\n'), 1);
    cw->scroll_ok = 1;
    vgCursesAddstr(cw, "bottom");
    EXPECT_EQ(vgCurses_waddch(cw, '\n'), 0);
    EXPECT_EQ(row(cw->rows - 2).substr(0, 6), "bottom");
}

TEST_F(vgCursesX, InvertingAStreamOfCells) {
    make(0, {0, 0, 199, 99});
    ASSERT_GE(cw->rows, 3);
    vgCursesUpdate(cw);   // nothing changed after this
    vgCursesInvertArea(cw, 0, -1, 2, 1, 1);
    int last = int(cw->cols) - 1;
    auto inverted = [&](int r, int c) { return (cw->desired.cells[r][c] & 0x8000) != 0; };
    EXPECT_FALSE(inverted(0, 0));
    EXPECT_FALSE(inverted(0, last));
    EXPECT_EQ(cw->first_changed[0], -1);
    EXPECT_TRUE(inverted(1, 0));
    EXPECT_TRUE(inverted(1, last));
    EXPECT_TRUE(inverted(2, 1));
    EXPECT_FALSE(inverted(2, 2));
    EXPECT_EQ(cw->first_changed[2], 0);
    EXPECT_EQ(cw->last_changed[2], 1);
    vgCursesInvertArea(cw, 1, 3, 1, -1, 0);   // one row, a column of -1: nothing
    EXPECT_TRUE(inverted(1, 3));
    vgCursesInvertArea(cw, 1, 3, 1, 5, 0);
    EXPECT_FALSE(inverted(1, 4));
    EXPECT_TRUE(inverted(1, 6));
}

TEST_F(vgCursesX, ATinyFrameStillGivesOneCell) {
    make(vgCursesSpaced, {10, 10, 11, 11});
    EXPECT_EQ(cw->rows, 1);
    EXPECT_EQ(int(cw->cols), 1);
    vgCursesAddstr(cw, "ab");
    vgCursesUpdate(cw);   // drawing outside the window is clipped, nothing breaks
    EXPECT_EQ(char(cw->desired.cells[0][0]), 'b');
    // A new size drops the contents and redraws everything.
    vgRect bigger = {0, 0, 199, 99};
    vgCursesReframe(cw, c, &bigger);
    EXPECT_GT(int(cw->cols), 1);
    EXPECT_EQ(cw->desired.cells[0][0], VG_CURSES_BLANK);
    EXPECT_EQ(cw->redraw_all, 1);
}

// Pixels at computed cell coordinates: an inverse space is a block of the
// foreground colour, a plain space shows the background.
TEST_F(vgCursesX, CellsAreDrawnWhereTheGeometrySays) {
    make(0, {0, 0, 199, 99});
    vgDBackground(c, 17);
    vgDColor(c, 21);
    vgCursesCursor(cw, vgCursesNoCursor);
    vgCursesMove(cw, 3, 1);
    vgCursesAttribute(cw, vgCursesAttrInverse);
    vgCursesAddstr(cw, "  ");
    vgCursesUpdate(cw);
    unsigned long fg = vgD_Pixel(d, c->color), bg = vgD_Pixel(d, c->background);
    ASSERT_NE(fg, bg);
    auto middle = [&](int col, int r) {
        return at(vgCursesColToPix(cw, col) + cellW / 2, vgCursesRowToPix(cw, r) + cellH / 2);
    };
    EXPECT_EQ(middle(3, 1), fg);
    EXPECT_EQ(middle(4, 1), fg);
    EXPECT_EQ(middle(5, 1), bg);
    EXPECT_EQ(middle(3, 0), bg);
    // Taking the inverse away redraws those cells plain.
    vgCursesMove(cw, 3, 1);
    vgCursesAttribute(cw, 0);
    vgCursesAddstr(cw, "  ");
    vgCursesUpdate(cw);
    EXPECT_EQ(middle(3, 1), bg);
    // A block cursor is its cell inverted; moving it away restores the cell.
    vgCursesStyle(cw, vgCursesBlock);
    vgCursesCursor(cw, vgCursesCursorOn);
    vgCursesMove(cw, 6, 2);
    vgCursesUpdate(cw);
    EXPECT_EQ(middle(6, 2), fg);
    vgCursesMove(cw, 8, 2);
    vgCursesUpdate(cw);
    EXPECT_EQ(middle(6, 2), bg);
    EXPECT_EQ(middle(8, 2), fg);
    // A damaged rectangle is erased and its cells drawn again.
    vgRect damage = {0, 0, 199, 99};
    vgDFillRect(c, &damage);
    vgCursesRefresh(cw, &damage);
    EXPECT_EQ(middle(1, 1), bg);
    EXPECT_EQ(middle(8, 2), fg);
}

// One changed cell in an 80 x 25 window: one text request for its run and
// the cursor's cells, whatever the window's size; a run of many cells of
// one attribute costs as much as one cell, a second attribute one more run.
TEST_F(vgCursesX, ARefreshSendsOneTextCallPerRun) {
    int w, h;
    vgCursesDesiredSize(18, 0, 80, 25, &w, &h);
    make(0, {0, 0, w - 1, h - 1});
    ASSERT_EQ(int(cw->cols), 80);
    ASSERT_EQ(cw->rows, 25);
    vgCursesStyle(cw, vgCursesBlock);
    vgCursesCursor(cw, vgCursesCursorOn);
    vgCursesUpdate(cw);
    auto cost = [&](auto change) {
        change();
        XFlush(d->dpy);
        unsigned long start = requests();
        vgCursesUpdate(cw);
        XFlush(d->dpy);
        return requests() - start;
    };
    // Typing one character: its run plus the cursor's old and new cell.
    unsigned long one = cost([&] {
        vgCursesMove(cw, 10, 5);
        vgCursesAddch(cw, 'a');
    });
    unsigned long many = cost([&] {
        vgCursesMove(cw, 10, 6);
        vgCursesAddstr(cw, "a run of forty characters, one attribute");
    });
    unsigned long two = cost([&] {
        vgCursesMove(cw, 10, 7);
        vgCursesAddstr(cw, "plain");
        vgCursesAttribute(cw, vgCursesAttrInverse);
        vgCursesAddstr(cw, "inverse");
        vgCursesAttribute(cw, 0);
    });
    unsigned long none = cost([] {});
    EXPECT_EQ(many, one);
    EXPECT_GT(two, one);
    EXPECT_LT(none, one);
    // The typed character's run is one text request more than the cursor
    // alone (the cursor's old and new cells) costs.
    EXPECT_EQ(one - none, 1u) << one << " " << none;
}

}  // namespace
