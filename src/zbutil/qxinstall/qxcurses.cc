// qxcurses.cc -- the terminal interface of the installer: the directory
// prompts, one curses screen per menu, the confirmation, and then the
// whole installation chain run to its end.
//
// Every way out of the interface ends curses first, so the terminal is
// never left in raw or no-echo mode or on the alternate screen: the quit
// answer, the end of input, control-C, SIGTERM and SIGHUP (which end the
// installation as interrupted), and (through an exit handler) any other
// exit.  A terminal resized while a screen shows gets the screen drawn
// again to fit; one below 70x24 says so until it is enlarged.

#include "qxcurses.h"

#include "qxStr.h"
#include "qxStrBuf.h"
#include "qxdti.h"
#include "qxstop.h"
#include "vsFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

qxDlistList* Fifo;

static bool cursesOnV;          // between initscr and endwin
static bool cursesTtyV;         // the input is a terminal
static bool cursesAtExitV;      // the exit handler is registered
// What a prompt screen shows since it was cleared, the line being typed
// included: drawn again when the terminal's size changes.
static std::string* cursesShownV;

#define CURSES_LINE_MAX 256     // a prompt's line: 255 characters and the end
#define MENU_RULE "----------------------------------------"   // 40
#define MENU_FIXED_ROWS 9       // rows of a menu screen besides its entries

/*
 * ----------------------------------------------------------------------
 * Curses on and off
 * ----------------------------------------------------------------------
 */

static void cursesEnd() {
    if (cursesOnV) {
        endwin();
        cursesOnV = false;
    }
}

static void cursesAtExit() {
    cursesEnd();
}

/*
 * cursesQuit --
 *     Stops the installation as the answer "q" does: the message on a
 *     clear screen, then curses ended and the program ended with status 3.
 *     The message is written once more after curses, since a terminal
 *     that restores its screen at the end of curses takes it away.
 */
[[noreturn]] static void cursesQuit() {
    wclear(stdscr);
    printw("\n Quillamot Installation Stopped\n");
    wrefresh(stdscr);
    cursesEnd();
    printf("\n Quillamot Installation Stopped\n");
    fflush(stdout);
    qxdtiLog("\n Quillamot Installation Stopped\n");
    exit(3);
}

/*
 * cursesResize --
 *     Takes the terminal's new size into curses.
 */
static void cursesResize() {
    qxStopResizedV = 0;
    struct winsize ws;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        resize_term(ws.ws_row, ws.ws_col);
    }
}

/*
 * cursesHungUp --
 *     A terminal that hung up ends the installer as its SIGHUP does (the
 *     signal itself may come a moment later, or not at all when the
 *     terminal's session lives on); unless SIGHUP is ignored, as under
 *     nohup, where the end of input ends it as the quit answer does.
 */
static void cursesHungUp() {
    struct pollfd in = {STDIN_FILENO, POLLIN, 0};
    if (!cursesTtyV || !qxStopCatches(SIGHUP) || poll(&in, 1, 0) < 0 ||
        !(in.revents & (POLLHUP | POLLERR))) {
        return;
    }
    if (qxStopSignalV == 0) qxStopSignalV = SIGHUP;
    qxStopInterrupted();
}

/*
 * cursesGetch --
 *     Reads one key.  Waits for it with the stopping signals let through
 *     only while waiting, so that none slips past unseen.
 * Results:
 *     The key; ERR at the end of input or on a hung-up terminal;
 *     qxKeyResize when the terminal's size changed.
 * Side effects:
 *     A stopping signal ends the installer (qxStopInterrupted).
 */
static int cursesGetch() {
    sigset_t saved;
    qxStopBlock(&saved);
    for (;;) {
        qxStopCheck();
        if (qxStopResizedV) {
            qxStopUnblock(&saved);
            cursesResize();
            return qxKeyResize;
        }
        struct pollfd in = {STDIN_FILENO, POLLIN, 0};
        if (ppoll(&in, 1, nullptr, &saved) > 0) break;
        if (errno != EINTR) break;
    }
    qxStopUnblock(&saved);
    for (;;) {
        errno = 0;
        int c = wgetch(stdscr);
        if (c == ERR && errno == EINTR) {
            qxStopCheck();
            continue;
        }
        if (c == ERR) cursesHungUp();
        return c;
    }
}

/*
 * cursesTooSmall --
 *     While the terminal is below 70x24, says so and waits for it to be
 *     enlarged; keys typed meanwhile are dropped.
 * Results:
 *     True when it waited (the screen must be drawn again).
 */
static bool cursesTooSmall() {
    bool waited = false;
    while (COLS < 70 || LINES < 24) {
        waited = true;
        wclear(stdscr);
        wmove(stdscr, 0, 0);
        waddstr(stdscr, "Window must be at least 70x24 characters");
        wrefresh(stdscr);
        if (cursesGetch() == ERR) cursesQuit();
    }
    return waited;
}

/*
 * ----------------------------------------------------------------------
 * Prompt screens
 * ----------------------------------------------------------------------
 */

// Clears a prompt screen.
static void cursesClear() {
    wclear(stdscr);
    if (cursesShownV == nullptr) cursesShownV = new std::string;
    cursesShownV->clear();
}

// Shows text on a prompt screen, and keeps it for drawing again.
static void cursesSay(const std::string& text) {
    if (cursesShownV == nullptr) cursesShownV = new std::string;
    *cursesShownV += text;
    waddstr(stdscr, text.c_str());
}

// Shows a formatted text on a prompt screen.
static void cursesSayf(const char* format, const char* arg) {
    char* text = nullptr;
    if (asprintf(&text, format, arg) < 0) return;
    cursesSay(text);
    free(text);
}

// Draws a prompt screen again after the terminal's size changed.
static void cursesRedrawPrompt() {
    cursesTooSmall();
    wclear(stdscr);
    wmove(stdscr, 0, 0);
    if (cursesShownV != nullptr) waddstr(stdscr, cursesShownV->c_str());
    wrefresh(stdscr);
}

/*
 * ----------------------------------------------------------------------
 * Reading keys and lines
 * ----------------------------------------------------------------------
 */

/*
 * get_key --
 *     Reads one key: Return or newline accept, blank selects, "k" and the
 *     up arrow move up, "j" and the down arrow move down.
 * Results:
 *     qxKeyUp, qxKeyDown, qxKeySelect, qxKeyAccept; the character after an
 *     escape that starts no arrow; 0 for any other key; qxKeyEnd at the end
 *     of input.
 */
int get_key() {
    int c = cursesGetch();
    switch (c) {
    case ERR: return qxKeyEnd;
    case qxKeyResize: return qxKeyResize;
    case 3:
        // Control-C read as a key (raw mode): the installer is interrupted.
        qxStopSignalV = SIGINT;
        qxStopInterrupted();
    case '\r':
    case '\n': return qxKeyAccept;
    case ' ': return qxKeySelect;
    case 'k': return qxKeyUp;
    case 'j': return qxKeyDown;
    case 27: break;
    default: return 0;
    }
    int c2 = cursesGetch();
    if (c2 == ERR) return qxKeyEnd;
    if (c2 == qxKeyResize) return qxKeyResize;
    if (c2 != '[' && c2 != 'O') return c2;
    int c3 = cursesGetch();
    if (c3 == ERR) return qxKeyEnd;
    if (c3 == qxKeyResize) return qxKeyResize;
    if (c3 == 'A') return qxKeyUp;
    if (c3 == 'B') return qxKeyDown;
    return c2;
}

/*
 * kc_getstr --
 *     Reads a line, echoing what is kept: printable characters while fewer
 *     than size - 1 are stored, backspace and delete removing the last.
 *     Control-C ends the installation as interrupted (status 1); the end
 *     of input ends it as the quit answer does.
 * Results:
 *     The number of characters read plus 1; buffer holds them.
 */
int kc_getstr(char* buffer,   // out: the line
              int size)       // bytes of buffer
{
    cbreak();
    noecho();
    raw();
    int count = 0;
    for (;;) {
        int c = cursesGetch();
        if (c == ERR) cursesQuit();
        if (c == qxKeyResize) {
            cursesRedrawPrompt();
            continue;
        }
        if (c == '\r' || c == '\n') {
            cursesSay("\n");
            buffer[count] = '\0';
            echo();
            noraw();
            return count + 1;
        }
        if (c == 3) {
            qxStopSignalV = SIGINT;
            qxStopInterrupted();
        }
        if ((c == 8 || c == 127) && count > 0) {
            count--;
            if (cursesShownV != nullptr && !cursesShownV->empty()) cursesShownV->pop_back();
            int y = getcury(stdscr), x = getcurx(stdscr);
            if (x > 0) {
                x--;
            } else if (y > 0) {
                y--;
                x = COLS - 1;
            }
            wmove(stdscr, y, x);
            waddch(stdscr, ' ');
            wmove(stdscr, y, x);
            wrefresh(stdscr);
            continue;
        }
        if (c >= 0 && c < 256 && c >= ' ' && c < 127 && count < size - 1) {
            buffer[count++] = char(c);
            cursesSay(std::string(1, char(c)));
            wrefresh(stdscr);
        }
    }
}

/*
 * ----------------------------------------------------------------------
 * Menus and selections
 * ----------------------------------------------------------------------
 */

IcfEntry* getEntry(IcfMenu* menu, int n) {
    int i = 1;
    for (qxDlistCell* c = menu->entries->head.next; c != &menu->entries->tail; c = c->next, i++) {
        if (i == n) return static_cast<IcfEntry*>(c->element);
    }
    return nullptr;
}

void push(IcfMenu* menu) {
    qxDlistAddTail(Fifo, menu);
}

IcfMenu* pop() {
    return static_cast<IcfMenu*>(qxDlistRemHead(Fifo));
}

/*
 * nothingPicked --
 *     Tells whether no plain entry of the menu, or through its references
 *     of their submenus, is selected.
 */
int nothingPicked(IcfMenu* menu) {
    for (qxDlistCell* c = menu->entries->head.next; c != &menu->entries->tail; c = c->next) {
        IcfEntry* e = static_cast<IcfEntry*>(c->element);
        if (e->plain && e->selected) return 0;
        if (!e->plain && e->submenu != nullptr && !nothingPicked(e->submenu)) return 0;
    }
    return 1;
}

/*
 * clearMenus --
 *     Unselects every entry of the menu and, through its references, of
 *     their submenus; plain entries leave SelectedEntries.
 */
void clearMenus(IcfMenu* menu) {
    for (qxDlistCell* c = menu->entries->head.next; c != &menu->entries->tail; c = c->next) {
        IcfEntry* e = static_cast<IcfEntry*>(c->element);
        e->selected = 0;
        if (e->plain) {
            while (qxDlistDelElement(SelectedEntries, e)) {}
        } else if (e->submenu != nullptr) {
            clearMenus(e->submenu);
        }
    }
}

/*
 * ----------------------------------------------------------------------
 * One menu screen
 * ----------------------------------------------------------------------
 */

// The layout of a menu screen.
typedef struct MenuLayout {
    int column;     // the marker column of the entries
    int width;      // most name characters shown
    int rows;       // entry rows shown
    int top;        // the first entry shown
} MenuLayout;

// Draws entry i of the menu on its row: "*" when selected, the marker,
// the name (a blank after it when plain); standout for the current one.
static void menuDrawEntry(IcfMenu* menu, const MenuLayout& lay, int i, bool current) {
    if (i < lay.top || i >= lay.top + lay.rows) return;
    IcfEntry* e = getEntry(menu, i + 1);
    int row = 3 + i - lay.top;
    wmove(stdscr, row, lay.column - 1);
    waddch(stdscr, e->selected ? '*' : ' ');
    if (current) wstandout(stdscr);
    std::string text(1, e->plain ? ' ' : '>');
    text.append(e->name, strnlen(e->name, size_t(lay.width)));
    if (!current) text += ' ';
    waddstr(stdscr, text.c_str());
    if (current) wstandend(stdscr);
}

// Draws the entries shown, blanking the rows of a shorter last page.
static void menuDrawEntries(IcfMenu* menu, const MenuLayout& lay, int current) {
    int n = qxDlistSize(menu->entries);
    for (int i = lay.top; i < lay.top + lay.rows; i++) {
        if (i < n) {
            menuDrawEntry(menu, lay, i, i == current);
        } else {
            wmove(stdscr, 3 + i - lay.top, 0);
            wclrtoeol(stdscr);
        }
    }
}

/*
 * menuDrawFrame --
 *     Draws the title, the two rules and the help lines of a menu screen.
 */
static void menuDrawFrame(IcfMenu* menu, const MenuLayout& lay) {
    int w = COLS;
    std::string title = menu->title;
    if (menu->parent != nullptr && menu->parent != MainMenu) {
        title = std::string(menu->parent->title) + "->" + menu->title;
    }
    if (int(title.size()) > w - 1) title.resize(size_t(w - 1));
    int len = int(title.size());
    printw("\n");
    wmove(stdscr, 1, w / 2 - len / 2 < 0 ? 0 : w / 2 - len / 2);
    waddstr(stdscr, title.c_str());
    wmove(stdscr, 2, w / 2 - 20);
    waddstr(stdscr, MENU_RULE);
    wmove(stdscr, lay.rows + 3, w / 2 - 20);
    waddstr(stdscr, MENU_RULE);
    static const char* const help[] = {
        "Arrow Keys -> move cursor", "Space Bar  -> select / unselect item",
        "Return     -> install selected items", "'>'        -> item is a submenu"};
    for (int i = 0; i < 4; i++) {
        wmove(stdscr, lay.rows + 5 + i, w / 2 - 18);
        waddstr(stdscr, help[i]);
    }
}

/*
 * menuScreen --
 *     Lays a menu out for the terminal's size and draws the whole screen,
 *     the entry current highlighted and shown; first waits while the
 *     terminal is too small.
 */
static void menuScreen(IcfMenu* menu, MenuLayout& lay, int current) {
    cursesTooSmall();
    wclear(stdscr);
    int n = qxDlistSize(menu->entries);
    int longest = 0;
    for (qxDlistCell* c = menu->entries->head.next; c != &menu->entries->tail; c = c->next) {
        int len = int(strlen(static_cast<IcfEntry*>(c->element)->name));
        if (len > longest) longest = len;
    }
    lay.column = COLS / 2 - longest / 2 - 1;
    if (lay.column < 1) lay.column = 1;
    lay.width = COLS - lay.column - 2;
    lay.rows = n < LINES - MENU_FIXED_ROWS ? n : LINES - MENU_FIXED_ROWS;
    if (current < lay.top) lay.top = current;
    if (current >= lay.top + lay.rows) lay.top = current - lay.rows + 1;
    if (lay.top > n - lay.rows) lay.top = n - lay.rows;
    if (lay.top < 0) lay.top = 0;
    menuDrawFrame(menu, lay);
    menuDrawEntries(menu, lay, current);
    wmove(stdscr, 0, 0);
    wrefresh(stdscr);
}

/*
 * menuToggle --
 *     Selects or unselects an entry; a plain entry joins or leaves
 *     SelectedEntries, a reference is only marked.
 */
static void menuToggle(IcfEntry* e) {
    e->selected = !e->selected;
    if (!e->plain) return;
    if (e->selected) {
        qxDlistAddTail(SelectedEntries, e);
    } else {
        qxDlistDelElement(SelectedEntries, e);
    }
}

/*
 * doMenu --
 *     Shows one menu until the user accepts it; then queues, in entry
 *     order, the submenu of every selected entry that has one.  A menu
 *     too tall for the screen scrolls so that the current entry shows.
 */
void doMenu(IcfMenu* menu)   // the menu to show
{
    noecho();
    raw();
    cbreak();
    int n = qxDlistSize(menu->entries);
    MenuLayout lay;
    lay.top = 0;
    menuScreen(menu, lay, 0);
    int current = 0, previous = 0;
    for (bool done = false; !done;) {
        int top = lay.top;
        if (current < lay.top) lay.top = current;
        if (current >= lay.top + lay.rows) lay.top = current - lay.rows + 1;
        if (lay.top != top) {
            menuDrawEntries(menu, lay, current);
        } else {
            menuDrawEntry(menu, lay, previous, false);
            menuDrawEntry(menu, lay, current, true);
        }
        wrefresh(stdscr);
        previous = current;
        IcfEntry* e = getEntry(menu, current + 1);
        switch (get_key()) {
        case qxKeyUp:
            if (current > 0) current--;
            break;
        case qxKeyDown:
            if (current < n - 1) current++;
            break;
        case qxKeySelect:
            menuToggle(e);
            break;
        case qxKeyAccept:
            for (qxDlistCell* c = menu->entries->head.next; c != &menu->entries->tail;
                 c = c->next) {
                IcfEntry* s = static_cast<IcfEntry*>(c->element);
                if (s->selected && s->submenu != nullptr) push(s->submenu);
            }
            done = true;
            break;
        case qxKeyResize:
            menuScreen(menu, lay, current);
            previous = current;
            break;
        case qxKeyEnd:
            cursesQuit();
        default:
            break;
        }
    }
    echo();
    noraw();
    nocbreak();
}

/*
 * ----------------------------------------------------------------------
 * The interface
 * ----------------------------------------------------------------------
 */

/*
 * cursesRootPath --
 *     Asks for the installation directory until one is accepted: RETURN
 *     keeps the start directory, an existing one needs a "yes", a new one
 *     is created.
 */
static void cursesRootPath() {
    char name[CURSES_LINE_MAX], answer[CURSES_LINE_MAX];
    for (;;) {
        cursesSay("\n\n Enter directory to install files.\n");
        cursesSay(" Press RETURN for current directory.\n\n");
        cursesSay(" Directory: ");
        wrefresh(stdscr);
        if (kc_getstr(name, CURSES_LINE_MAX) == 1) return;
        if (vsExists(name, vsKindDir) == vsOk) {
            cursesSay("\n Warning! Directory exists. Overwrite? Yes/[No]: ");
            wrefresh(stdscr);
            kc_getstr(answer, CURSES_LINE_MAX);
            if (qxStrIcmp(answer, "y") != 0 && qxStrIcmp(answer, "yes") != 0) continue;
        } else if (vsCreate(name, vsKindDir) != vsOk) {
            cursesSayf(" *** Cannot create directory %s\n", name);
            continue;
        }
        qxStrFree(o_rootpath);
        o_rootpath = qxStrCpy(name);
        return;
    }
}

/*
 * cursesCdromPath --
 *     Asks for the CD-ROM mount directory until an existing one is given.
 */
static void cursesCdromPath() {
    char name[CURSES_LINE_MAX];
    cursesClear();
    for (;;) {
        cursesSay("\n\n Enter directory where CDROM is mounted.\n\n");
        cursesSay(" Directory: ");
        wrefresh(stdscr);
        kc_getstr(name, CURSES_LINE_MAX);
        if (vsExists(name, vsKindDir) == vsOk) break;
        cursesSayf(" *** Directory does not exist: %s\n", name);
    }
    qxStrFree(o_cdrom_path);
    o_cdrom_path = qxStrCpy(name);
}

/*
 * cursesPicked --
 *     Tells whether anything is picked: a selected plain entry of the main
 *     menu, or a reference whose submenu has one.
 */
static bool cursesPicked() {
    for (qxDlistCell* c = MainMenu->entries->head.next; c != &MainMenu->entries->tail;
         c = c->next) {
        IcfEntry* e = static_cast<IcfEntry*>(c->element);
        if (e->plain && e->selected) return true;
        if (!e->plain && e->submenu != nullptr && !nothingPicked(e->submenu)) return true;
    }
    return false;
}

// Unselects every entry of the main menu, references recursively.
static void cursesClearAll() {
    clearMenus(MainMenu);
}

/*
 * cursesConfirm --
 *     Shows the confirmation and reads answers until one decides.
 * Results:
 *     'y' to install, 'r' to review the menus; a clearing answer clears
 *     the selections and gives 'r'.  "q" ends the program.
 */
static int cursesConfirm(bool picked) {
    cursesClear();
    const char* word;
    if (picked) {
        cursesSay("\n Quillamot Installation is about to begin.\n\n");
        cursesSay("     To begin installation,                   type 'y'\n");
        cursesSay("     To review or add to current selections,  type 'r'\n");
        cursesSay("     To clear all selections and start again, type 'c'\n");
        cursesSay("     To quit from installation,               type 'q'\n");
        cursesSay("\n");
        word = "Ready";
    } else {
        cursesSay("\n You have chosen not to install anything.\n\n");
        word = "Is this correct";
    }
    char line[CURSES_LINE_MAX];
    for (;;) {
        cursesSayf(" %s ?", word);
        wrefresh(stdscr);
        kc_getstr(line, CURSES_LINE_MAX);
        switch (line[0]) {
        case 'y':
        case 'Y': return 'y';
        case 'r':
        case 'R': return 'r';
        case 'c':
        case 'C':
        case 'n':
        case 'N': cursesClearAll(); return 'r';
        case 'q':
        case 'Q': cursesQuit();
        default: break;
        }
    }
}

/*
 * runCurses --
 *     The terminal interface: the directory prompts, the menus, the
 *     confirmation, and then the installation chain, run to its end.
 * Results:
 *     0 when files were installed without failure; 1 when nothing was to
 *     be installed or the installation had failures.
 * Side effects:
 *     Ends the program with status 255 on a terminal smaller than 70x24
 *     and with status 3 when the user quits.
 */
int runCurses() {
    fflush(stdout);
    if (!cursesAtExitV) {
        atexit(cursesAtExit);
        cursesAtExitV = true;
    }
    cursesTtyV = isatty(STDIN_FILENO);   // (a hung-up terminal no longer says so)
    initscr();
    cursesOnV = true;
    qxStopCursesEndV = cursesEnd;
    if (COLS < 70 || LINES < 24) {
        cursesEnd();
        printf("Window must be at least 70x24 characters\n");
        fflush(stdout);
        exit(255);
    }
    // The prompts scroll when they are asked again at the foot of the screen.
    scrollok(stdscr, TRUE);
    Fifo = qxDlistCreate();
    cursesClear();
    cursesRootPath();
    if (Cdrom) cursesCdromPath();
    bool picked;
    do {
        push(MainMenu);
        while (!qxDlistEmpty(Fifo)) doMenu(pop());
        picked = cursesPicked();
    } while (cursesConfirm(picked) != 'y');
    cursesEnd();
    if (!picked) {
        printf("\n\n\n No files being installed...\n\n");
        return 1;
    }
    printf("\n\n\n Installing files...\n\n");
    if (!qxDlistEmpty(SelectedEntries)) disktape(nullptr, nullptr);
    return InstallErrors != 0 ? 1 : 0;
}
