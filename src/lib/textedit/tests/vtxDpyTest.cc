// The display layer before any layout: horizontal follow keeps hscroll,
// the cursor fields follow moves, and messages carry their location.

#include "vtxTestUtil.h"

#include "vtxDpy.h"

TEST_F(vtxTest, HorizontalFollowKeepsAMargin) {
    vtx* e = Make("text");
    struct Case {
        uint32_t cols, hscroll;
        long col;
        uint32_t want;
    } cases[] = {
        {40, 0, 45, 16},   // margin 10
        {5, 0, 7, 7},      // margin 4, never past the column
        {40, 30, 0, 0},    // column 0 shows column 0
        {40, 30, 25, 15},
        {40, 10, 30, 10},  // on screen: unchanged
    };
    for (const Case& c : cases) {
        e->cols = c.cols;
        e->hscroll = c.hscroll;
        vtx_DpyMoveCursor(e, 2, c.col);
        EXPECT_EQ(e->hscroll, c.want) << c.cols << " " << c.hscroll << " " << c.col;
        EXPECT_EQ(e->cursor_row, 2u);
        EXPECT_EQ(e->cursor_col, c.col);
    }
    EXPECT_EQ(vtx_DpyDrawline(e, e->first_line, 0), 0);   // nothing laid out
}

TEST_F(vtxTest, MessagesNameTheFileAndLine) {
    vtx* e = Make("a\nb\nc");
    e->line_number = 3;
    vtx_ErrLine(e, 0, VTX_SEARCH_NOTFOUND, "x?z");
    std::string shown = Reported();
    EXPECT_NE(shown.find("vtx: Error 1021: " + std::string(e->file_name) + ", line 3: x?z was not found."),
              std::string::npos) << shown;
    vtx_Err(e, 0, VTX_WRITE_DONE, "/some/file");
    EXPECT_EQ(Reported(), "vtx: Status 1012: Wrote /some/file.\n");
}
