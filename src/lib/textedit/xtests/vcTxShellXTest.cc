// A command shell in a window on a real X server: output printed while an
// input is typed lands above the prompt row, in the cells and in pixels.

#include <gtest/gtest.h>

#include "vcTxShell.h"

#include "vtxBuf.h"
#include "vtxPub.h"

#include "vcFac.h"
#include "vcRegion.h"
#include "vcRegionFixture.h"
#include "vcXTestUtil.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgCurses.h"

#include "vgDDisplay.h"
#include "vgDWindow.h"

#include "qxErrReport.h"
#include "qxEx.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string>

namespace {

vcBrastile shellV;

struct vcTxShellX : vcUiX {
    vcWindow* window = nullptr;

    void SetUp() override {
        start(&shellV, "vcTxShellXTest");
        pump = vcXPump::All;
        vtxInit();
        vcTxShellInit();
        open();
    }
    static std::string row(vtx* e, int r) {
        std::string s;
        for (uint32_t i = 0; i < e->cells->cols; i++) s += char(e->cells->desired.cells[r][i] & 0xFF);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    // Pixels of a cell that differ from its bottom-left pixel.
    int inked(vtx* e, int r, int c) {
        vtxUpdate(e);
        return vcXInkedCell(d, vcWinDwindow(window), e->cells, r, c);
    }
};

TEST_F(vcTxShellX, OutputAboveTheTypedInputInCellsAndPixels) {
    qxWord v = reinterpret_cast<qxWord>("");
    vcRegion* r = vcRegionCreate("shell", vcTxShellFacV, qxStringVT, &v, "prompt",
                                 reinterpret_cast<qxWord>("> "), "width", qxWord(30), "height",
                                 qxWord(6), static_cast<const char*>(nullptr));
    window = vcWinCreateRegion(&shellV, nullptr, r, vcWinNoStatus | vcWinNoMenus | vcWinNoBindings);
    ASSERT_TRUE(pumpUntil([&] { return vcWinEverRefreshed(window) != 0; }));
    vtx* e = vcTxShellData(r)->editor;
    ASSERT_NE(e->cells, nullptr);
    vcTxShellTypeIn(r, "xy", 0, nullptr);
    vcTxShellPrintString(r, "abc\n10%\r20%\r");
    vtxUpdate(e);
    EXPECT_EQ(row(e, 0), "abc");
    EXPECT_EQ(row(e, 1), "20%> xy");
    EXPECT_EQ(e->cursor_row, 1u);
    EXPECT_EQ(e->cursor_col, 7);
    EXPECT_GT(inked(e, 1, 5), 0);    // x
    EXPECT_EQ(inked(e, 1, 10), 0);   // past the input
    EXPECT_EQ(inked(e, 2, 0), 0);    // no third line
    vcTxShellPrintString(r, "done\n");
    vtxUpdate(e);
    EXPECT_EQ(row(e, 1), "done");
    EXPECT_EQ(row(e, 2), "> xy");
    EXPECT_GT(inked(e, 2, 0), 0);
    EXPECT_EQ(inked(e, 1, 5), 0);
}

}   // namespace
