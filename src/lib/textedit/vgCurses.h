// vgCurses.h -- character-cell windows: a grid of fixed-size cells drawn
// with one fixed-pitch font into a pixel rectangle of a device window.
//
// Writers put characters with an attribute byte into the desired screen
// (vgCursesMove, vgCursesAddstr, vgCursesClrtoeol ...); nothing is drawn
// until vgCursesUpdate or vgCursesRefresh, which compare the desired
// screen with the screen last drawn and redraw only the runs of cells that
// changed, one text call per run of equal attribute, then the cursor.
// The editor display and the entry line draw through it.
//
// A cell is 16 bits: the character in the low byte, the attribute in the
// high byte.  Attribute bits as drawn: 0x80 inverse (the selection bit of
// vgCursesInvertArea), 0x40 font variant 8 (italic), 0x20 inverse, 0x10
// font variant 4 (bold); the low four bits carry no drawing effect.
//
// Geometry is in device coordinates (y upwards).  The window owns its
// cells and change arrays; the target drawing context and the display are
// borrowed.  A window has no cells until its first vgCursesReframe; the
// writers, queries and refreshes before that do nothing (writes fail with
// 1, sizes read 0).  All blocks carry the allocation tag "vgCurses".

#pragma once

#include "vgRect.h"

#include <cstdint>

struct vgDDisplay;
struct vgDContext;

typedef uint16_t vgCursesCell;

// The blank cell: attribute 0x0F, a space.
#define VG_CURSES_BLANK ((vgCursesCell)0x0F20)

// Creation flags.
enum { vgCursesSpaced = 1, vgCursesNoMargin = 4 };

// Cursor modes and styles.
enum { vgCursesNoCursor = 0, vgCursesCursorOn = 1, vgCursesCursorSecondary = 2 };
enum { vgCursesCaret = 0, vgCursesBlock = 1, vgCursesIbeam = 2 };

// Attribute bits.
enum {
    vgCursesAttrSelect = 0x80,
    vgCursesAttrItalic = 0x40,
    vgCursesAttrInverse = 0x20,
    vgCursesAttrBold = 0x10
};

// One screen state: what should be shown (desired) or what is (drawn).
typedef struct vgCursesScreen {
    int32_t cur_row;            // cursor row
    int32_t cur_col;            // cursor column
    uint32_t cursor_mode;       // vgCursesNoCursor, CursorOn, CursorSecondary
    uint32_t cursor_style;      // vgCursesCaret, Block, Ibeam
    vgCursesCell** cells;       // rows arrays of cols cells, or null
} vgCursesScreen;

// A character-cell window (tag "vgCurses").
typedef struct vgCurses {
    struct vgDContext* target;  // drawing target, set at each reframe; null before
    uint32_t font;              // device font id: the creation font | 16 (fixed pitch)
    uint32_t cell_width;        // pixels per column
    uint32_t cell_height;       // pixels per row
    vgRect frame;               // pixel rectangle of the last reframe
    vgRect cursor_rect;         // the cell being drawn; after a refresh the cursor's cell
    vgRect last_cursor_rect;    // the cursor cell of the previous refresh; -1s for none
    uint8_t spaced;             // rows separated and decorated
    uint8_t no_margin;          // no 2-pixel inset, narrower margin
    int32_t rows;
    uint32_t cols;
    uint32_t attr;              // attribute byte of writes
    uint32_t tab_width;         // tab stops of cooked writes
    uint8_t redraw_all;         // the next refresh redraws every cell
    uint8_t scroll_ok;          // a newline on the scroll region's bottom scrolls
    int32_t* first_changed;     // per row: first changed column, -1 none
    int32_t* last_changed;      // per row: last changed column, -1 none
    int32_t scroll_top;
    int32_t scroll_bottom;
    vgCursesScreen desired;
    vgCursesScreen drawn;
    vgRect clip;                // clip of vgCursesUpdate
} vgCurses;

/*
 * Public operations.
 */
vgCurses* vgCursesCreate(struct vgDDisplay* display, int font, int flags);
void vgCursesDestroy(vgCurses* w);
void vgCursesReframe(vgCurses* w, struct vgDContext* target, const vgRect* frame);
void vgCursesDimensions(vgCurses* w, const vgRect* frame, int* cols, int* rows);
void vgCursesDesiredSize(int font, int flags, int cols, int rows, int* width, int* height);
int vgCursesRowToPix(vgCurses* w, int row);
int vgCursesColToPix(vgCurses* w, int col);
int vgCursesPixToRow(vgCurses* w, int y);
int vgCursesPixToCol(vgCurses* w, int x);
int vgCursesMove(vgCurses* w, int col, int row);
void vgCursesGetxy(vgCurses* w, int* col, int* row);
void vgCursesGetsize(vgCurses* w, int* cols, int* rows);
vgRect* vgCursesGetbounds(vgCurses* w, vgRect* out);
void vgCursesAttribute(vgCurses* w, int value);
void vgCurses_wattrset(vgCurses* w, int value);
void vgCursesCursor(vgCurses* w, int mode);
void vgCursesStyle(vgCurses* w, int style);
int vgCursesAddstr(vgCurses* w, const char* text);
int vgCursesAddch(vgCurses* w, int byte);
void vgCursesClrtoeol(vgCurses* w);
void vgCursesClear(vgCurses* w);
void vgCursesTouchwin(vgCurses* w);
void vgCursesInvertArea(vgCurses* w, int row1, int col1, int row2, int col2, int on);
void vgCursesClip(vgCurses* w, const vgRect* clip);
void vgCursesUpdate(vgCurses* w);
void vgCursesRefresh(vgCurses* w, const vgRect* damaged);

/*
 * Lower operations (the editor's display calls them directly).
 */
int vgCurses_waddch(vgCurses* w, int byte);
int vgCurses_waddrawch(vgCurses* w, int byte);
int vgCurses_waddstr(vgCurses* w, const char* text);
void vgCurses_wclrtoeol(vgCurses* w);
void vgCurses_werase(vgCurses* w);
void vgCurses_wclear(vgCurses* w);
int vgCurses_wmove(vgCurses* w, int row, int col);
int vgCurses_scroll(vgCurses* w);
void vgCurses_touchwin(vgCurses* w);
void vgCurses_touchrect(vgCurses* w, int row1, int col1, int row2, int col2);
void vgCurses_initwin(vgCurses* w, int rows, int cols);
void vgCurses_reszwin(vgCurses* w, int rows, int cols);
void vgCurses_delwin(vgCurses* w);
void vgCurses_wrefresh(vgCurses* w);
