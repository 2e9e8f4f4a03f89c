// qxicf.cc -- install configuration files: the reader that turns every
// ".zbicf" file of a distribution into one tree of menus and entries.

#include "qxicf.h"

#include "qxMem.h"
#include "qxStr.h"
#include "qxStrBuf.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

const char* const zb_keywords[5] = {"menu", "entry", "help", "files", "not_flat"};

qxDlistList* MenuList;
IcfMenu* MainMenu;

static void icfExitDefault(int status) {
    exit(status);
}
qxicfExitProc qxicfExitV = icfExitDefault;
qxicfLogProc qxicfLogV;

// The reader's state while one file is read.
static IcfMenu* icfCurMenuV;            // the current menu, or null
static IcfEntry* icfCurEntryV;          // the current entry, or null
static qxDlistList* icfPendingV;        // file entries of the last FILES line
static qxDlistList* icfEntriesV;        // every entry made, for qxicfFree
static FILE* icfStreamV;                // the file being read by readicf, or null

// The entries that no menu is linked to yet, by their name upper-cased,
// each queue in reading order: linking a menu takes the first of its
// title's queue, so reading is linear in the number of menus.
static std::unordered_map<std::string, std::deque<IcfEntry*>>* icfUnlinkedV;

/*
 * ----------------------------------------------------------------------
 * Errors and small helpers
 * ----------------------------------------------------------------------
 */

/*
 * icfError --
 *     Prints an error message on standard output, and gives it to the log
 *     procedure when there is one.
 */
static void icfError(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void icfError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* text = nullptr;
    int n = vasprintf(&text, format, args);
    va_end(args);
    if (n < 0) return;
    fputs(text, stdout);
    if (qxicfLogV != nullptr) qxicfLogV(text);
    free(text);
}

/*
 * icfFail --
 *     Ends the program after an error message has been printed.
 */
[[noreturn]] static void icfFail(int status) {
    fflush(stdout);
    qxicfExitV(status);
    abort();   // an exit procedure that returns breaks its contract
}

// The format error of a MENU, ENTRY, HELP or FILES line.
[[noreturn]] static void icfBadFormat(int line) {
    icfError("ERROR: Line %d: Incorrect format\n", line);
    icfFail(1);
}

static inline bool icfBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

/*
 * icfQuoted --
 *     Takes a quoted text: skips to the first double quote and any quotes
 *     right after it, then copies what follows up to the next double
 *     quote or newline, keeping at most ICF_TEXT_MAX characters.
 * Results:
 *     True when the text is not empty; out holds it.
 */
static bool icfQuoted(const char* s,       // text holding the quoted part
                      std::string& out)    // out: the text between the quotes
{
    out.clear();
    const char* q = strchr(s, '"');
    if (q == nullptr) return false;
    while (*q == '"') q++;
    const char* end = q;
    while (*end != '\0' && *end != '"' && *end != '\n') end++;
    size_t len = size_t(end - q);
    out.assign(q, len > ICF_TEXT_MAX ? ICF_TEXT_MAX : len);
    return len > 0;
}

static void icfFreeString(void* s, qxWord) {
    qxStrFree(static_cast<char*>(s));
}

// Frees a list of managed strings with its strings; null does nothing.
void qxicfFreeStrings(qxDlistList* l) {
    if (l != nullptr) qxDlistDestroyList(l, icfFreeString, 0);
}

/*
 * ----------------------------------------------------------------------
 * Line handlers
 * ----------------------------------------------------------------------
 */

/*
 * addFiles --
 *     Ends the current FILES line: its pending file entries become flat
 *     files of the current entry.
 */
void addFiles(int)   // line number (unused)
{
    if (icfPendingV == nullptr) return;
    if (icfCurEntryV != nullptr && icfCurEntryV->flatFiles != nullptr) {
        qxDlistMoveAll(icfCurEntryV->flatFiles, icfPendingV);
    }
    qxicfFreeStrings(icfPendingV);
    icfPendingV = nullptr;
}

// The key of a name in icfUnlinkedV: upper-cased as qxStrIcmp compares.
static std::string icfLinkKey(const char* name) {
    std::string key(name);
    for (char& c : key) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    }
    return key;
}

// Forgets every entry waiting for its menu.
static void icfLinkReset() {
    delete icfUnlinkedV;
    icfUnlinkedV = nullptr;
}

/*
 * icfLink --
 *     Makes menu the submenu of the first entry, among the menus read
 *     before it, whose name is its title and that has no submenu yet.
 *     Entries join only the menu read last, so the first entry read of
 *     that name is the first one in menu order.
 */
static void icfLink(IcfMenu* menu) {
    if (icfUnlinkedV == nullptr) return;
    auto found = icfUnlinkedV->find(icfLinkKey(menu->title));
    if (found == icfUnlinkedV->end()) return;
    IcfEntry* e = found->second.front();
    found->second.pop_front();
    if (found->second.empty()) icfUnlinkedV->erase(found);
    e->submenu = menu;
    menu->parent = e->parent;
}

/*
 * newMenu --
 *     MENU "title": ends the current entry and starts a new current menu.
 * Side effects:
 *     Appends the menu to MenuList and links it to the entry naming it.
 */
void newMenu(int line,            // line number
             const char* rest)    // text after the keyword
{
    std::string title;
    if (!icfQuoted(rest, title)) icfBadFormat(line);
    addFiles(line);
    IcfMenu* menu = static_cast<IcfMenu*>(qxMemCalloc(1, sizeof(IcfMenu), "IcfMenu"));
    menu->title = qxStrCpy(title.c_str());
    menu->entries = qxDlistCreate();
    qxDlistAddTail(MenuList, menu);
    icfLink(menu);
    icfCurMenuV = menu;
    icfCurEntryV = nullptr;
}

/*
 * newEntry --
 *     ENTRY "name" or ENTRY & "title": ends the current entry and adds a
 *     new current entry to the current menu.  Whichever of a double quote
 *     and "&" comes first in the line decides the entry's kind.
 */
void newEntry(int line,            // line number
              const char* rest,    // text after the keyword
              const char* path)    // the configuration file being read
{
    if (icfCurMenuV == nullptr) {
        icfError("ERROR: %d: ENTRY must follow MENU\n", line);
        icfFail(1);
    }
    addFiles(line);
    std::string considered(rest, strnlen(rest, ICF_TEXT_MAX));
    size_t at = considered.find_first_of("\"&");
    if (at == std::string::npos) icfBadFormat(line);
    bool plain = considered[at] == '"';
    std::string name;
    if (!icfQuoted(considered.c_str() + at + (plain ? 0 : 1), name)) icfBadFormat(line);

    IcfEntry* e = static_cast<IcfEntry*>(qxMemCalloc(1, sizeof(IcfEntry), "IcfEntry"));
    e->name = qxStrCpy(name.c_str());
    e->path = qxStrCpy(path);
    e->plain = plain ? 1 : 0;
    if (plain) {
        e->flatFiles = qxDlistCreate();
        e->notFlatFiles = qxDlistCreate();
    }
    // The menu holding the entry until checkMenus sets its parent for good.
    e->parent = icfCurMenuV;
    qxDlistAddTail(icfEntriesV, e);
    qxDlistAddTail(icfCurMenuV->entries, e);
    if (icfUnlinkedV == nullptr) {
        icfUnlinkedV = new std::unordered_map<std::string, std::deque<IcfEntry*>>;
    }
    (*icfUnlinkedV)[icfLinkKey(e->name)].push_back(e);
    icfCurEntryV = e;
}

/*
 * newHelp --
 *     HELP "text": sets the current entry's help text.
 */
void newHelp(int line,            // line number
             const char* rest)    // text after the keyword
{
    if (icfCurEntryV == nullptr) {
        icfError("ERROR: %d: HELP must follow ENTRY\n", line);
        icfFail(1);
    }
    std::string help;
    if (!icfQuoted(rest, help)) icfBadFormat(line);
    qxStrFree(icfCurEntryV->help);
    icfCurEntryV->help = qxStrCpy(help.c_str());
}

/*
 * icfSize --
 *     The number after "#" read as atoi reads it ("+" allowed, no digits
 *     is 0), in kbytes.
 * Results:
 *     False for a size no entry can have: a negative one, or one beyond a
 *     32-bit count of kbytes.
 */
static bool icfSize(const char* s,     // the text after "#"
                    int32_t* size)     // out: the size
{
    bool negative = false;
    if (*s == '-' || *s == '+') negative = *s++ == '-';
    int64_t n = 0;
    for (; *s >= '0' && *s <= '9'; s++) {
        n = n * 10 + (*s - '0');
        if (n > INT32_MAX) return false;
    }
    if (negative && n != 0) return false;
    *size = int32_t(n);
    return true;
}

/*
 * newFiles --
 *     FILES spec ... [#kbytes]: the file entries before the first "#"
 *     become the pending files; the number after it is added to the
 *     entry's size.  A reference entry has no files: the line is an error.
 */
void newFiles(int line,            // line number
              const char* rest)    // text after the keyword
{
    if (icfCurEntryV == nullptr) {
        icfError("ERROR: %d: FILES must follow ENTRY\n", line);
        icfFail(1);
    }
    if (!icfCurEntryV->plain) icfBadFormat(line);
    addFiles(line);
    icfPendingV = qxDlistCreate();
    const char* hash = strchr(rest, '#');
    const char* end = hash != nullptr ? hash : rest + strlen(rest);
    for (const char* p = rest; p < end;) {
        while (p < end && icfBlank(*p)) p++;
        const char* start = p;
        while (p < end && !icfBlank(*p)) p++;
        if (p == start) break;
        size_t len = size_t(p - start);
        std::string spec(start, len > ICF_TEXT_MAX ? ICF_TEXT_MAX : len);
        qxDlistAddTail(icfPendingV, qxStrCpy(spec.c_str()));
    }
    // From the "#" on, the first blank-separated token carries the size;
    // a size out of range, or an entry's sizes adding up beyond a 32-bit
    // count, is a format error like any other.
    int32_t size = 0;
    if (hash != nullptr) {
        if (!icfSize(hash + 1, &size) || int64_t(icfCurEntryV->size) + size > INT32_MAX) {
            icfBadFormat(line);
        }
        icfCurEntryV->size += size;
    }
}

/*
 * icfNotFlat --
 *     NOT_FLAT: the pending files become not-flat files of the entry.
 */
static void icfNotFlat(int line) {
    if (icfPendingV == nullptr || qxDlistEmpty(icfPendingV)) {
        icfError("ERROR:%d:NOT_FLAT must follow FILES\n", line);
        icfFail(1);
    }
    qxDlistMoveAll(icfCurEntryV->notFlatFiles, icfPendingV);
    qxicfFreeStrings(icfPendingV);
    icfPendingV = nullptr;
}

/*
 * ----------------------------------------------------------------------
 * Reading
 * ----------------------------------------------------------------------
 */

/*
 * icfLine --
 *     Handles one line by its first token.
 */
static void icfLine(int line,            // line number
                    const char* text,    // the line
                    const char* path)    // the configuration file
{
    const char* p = text;
    while (icfBlank(*p)) p++;
    if (*p == '\0' || *p == '|') return;
    const char* start = p;
    while (*p != '\0' && !icfBlank(*p)) p++;
    size_t len = size_t(p - start);
    std::string token(start, len > ICF_TEXT_MAX ? ICF_TEXT_MAX : len);
    switch (qxStrIndex(token.c_str(), zb_keywords, 5)) {
    case IcfMenuKey: newMenu(line, p); break;
    case IcfEntryKey: newEntry(line, p, path); break;
    case IcfHelpKey: newHelp(line, p); break;
    case IcfFilesKey: newFiles(line, p); break;
    case IcfNotFlatKey: icfNotFlat(line); break;
    default: icfError("ERROR: %d: Unknown keyword ignored\n", line); break;
    }
}

/*
 * icfGetLine --
 *     Reads the next line, whatever its length, without its newline; a
 *     carriage return before the newline is dropped.  A zero byte is kept
 *     in the line, so that it neither ends nor splits it.
 * Results:
 *     False at the end of the file when nothing was read.
 */
static bool icfGetLine(FILE* stream,         // the file read
                       std::string& line)    // out: the line
{
    line.clear();
    int c;
    while ((c = getc_unlocked(stream)) != EOF && c != '\n') line += char(c);
    if (c == EOF && line.empty()) return false;
    if (c == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

/*
 * qxicfReadStream --
 *     Reads one configuration file.  It starts with no current menu and
 *     no current entry; at its end the pending files go to the current
 *     entry.
 * Side effects:
 *     Adds menus to MenuList and entries to them; ends the program on an
 *     error.
 */
void qxicfReadStream(FILE* stream,        // open for reading
                     const char* path)    // its path: the entries' volume
{
    if (icfEntriesV == nullptr) icfEntriesV = qxDlistCreate();
    icfCurMenuV = nullptr;
    icfCurEntryV = nullptr;
    int line = 0;
    for (std::string text; icfGetLine(stream, text);) {
        ++line;
        // A zero byte has no place in a text file: the line is refused
        // whole, so nothing after it can pass for a line of its own.
        if (text.find('\0') != std::string::npos) icfBadFormat(line);
        text += '\n';
        icfLine(line, text.c_str(), path);
    }
    addFiles(line);
    icfCurMenuV = nullptr;
    icfCurEntryV = nullptr;
}

/*
 * icfOpen --
 *     Opens a configuration file for reading.  Only a regular file is
 *     one: a FIFO or a device is not read (opening does not wait for a
 *     writer).
 * Results:
 *     The stream, or null.
 */
static FILE* icfOpen(const char* path) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    FILE* stream = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) stream = fdopen(fd, "r");
    if (stream == nullptr) close(fd);
    return stream;
}

/*
 * readicf --
 *     Reads every configuration file of the list, in order, and checks
 *     the menus they make.
 * Results:
 *     The main menu.
 * Side effects:
 *     Creates MenuList; ends the program on any error.
 */
IcfMenu* readicf(qxDlistList* files)   // paths of the configuration files
{
    MenuList = qxDlistCreate();
    icfLinkReset();
    for (qxDlistCell* c = files->head.next; c != &files->tail; c = c->next) {
        const char* path = static_cast<const char*>(c->element);
        icfStreamV = icfOpen(path);
        if (icfStreamV == nullptr) {
            icfError("ERROR: %s could not be opened for reading\n", path);
            icfFail(6);
        }
        qxicfReadStream(icfStreamV, path);
        fclose(icfStreamV);
        icfStreamV = nullptr;
    }
    return checkMenus();
}

/*
 * checkMenus --
 *     Checks the menus and sets each entry's parent; the entries of every
 *     top-level menu after the first join the first one, the main menu.
 * Results:
 *     The main menu.
 * Side effects:
 *     Sets MainMenu; ends the program on an empty menu, a reference to a
 *     menu that was not found, or when no menu is at the top.
 */
IcfMenu* checkMenus() {
    MainMenu = nullptr;
    for (qxDlistCell* mc = MenuList->head.next; mc != &MenuList->tail; mc = mc->next) {
        IcfMenu* m = static_cast<IcfMenu*>(mc->element);
        if (qxDlistEmpty(m->entries)) {
            icfError("ERROR: Menu %s has no entries\n", m->title);
            icfFail(1);
        }
        for (qxDlistCell* ec = m->entries->head.next; ec != &m->entries->tail; ec = ec->next) {
            IcfEntry* e = static_cast<IcfEntry*>(ec->element);
            if (!e->plain && e->submenu == nullptr) {
                icfError("ERROR: Declared menu %s not found\n", e->name);
                icfFail(1);
            }
            e->parent = m;
        }
        if (m->parent != nullptr) continue;
        if (MainMenu == nullptr) {
            MainMenu = m;
            continue;
        }
        for (qxDlistCell* ec = m->entries->head.next; ec != &m->entries->tail; ec = ec->next) {
            IcfEntry* e = static_cast<IcfEntry*>(ec->element);
            qxDlistAddTail(MainMenu->entries, e);
            e->parent = MainMenu;
        }
    }
    if (MainMenu == nullptr) {
        icfError("ERROR: No main menu found, must be a menu loop\n");
        icfFail(1);
    }
    return MainMenu;
}

/*
 * icfPrintFiles --
 *     Writes "FILES " and each file entry of a non-empty list.
 */
static void icfPrintFiles(FILE* out, qxDlistList* files) {
    fputs("FILES ", out);
    for (qxDlistCell* c = files->head.next; c != &files->tail; c = c->next) {
        fprintf(out, "%s ", static_cast<const char*>(c->element));
    }
}

/*
 * PrintIcf --
 *     Writes the menus back in the file format to "icf.test" (sizes are
 *     not written).
 * Results:
 *     The result of closing the file.
 * Side effects:
 *     Ends the program with status 6 when the file cannot be created.
 */
int PrintIcf() {
    FILE* out = fopen("icf.test", "w");
    if (out == nullptr) {
        icfError("ERROR: Could not open check.zbicf for writing\n");
        icfFail(6);
    }
    for (qxDlistCell* mc = MenuList->head.next; mc != &MenuList->tail; mc = mc->next) {
        IcfMenu* m = static_cast<IcfMenu*>(mc->element);
        fprintf(out, "\nMENU \"%s\"\n", m->title);
        for (qxDlistCell* ec = m->entries->head.next; ec != &m->entries->tail; ec = ec->next) {
            IcfEntry* e = static_cast<IcfEntry*>(ec->element);
            if (e->submenu != nullptr) {
                fprintf(out, "\nENTRY &\"%s\"\n", e->name);
                continue;
            }
            fprintf(out, "\nENTRY \"%s\"\n", e->name);
            if (e->help != nullptr) fprintf(out, "HELP \"%s\"\n", e->help);
            if (e->notFlatFiles != nullptr && !qxDlistEmpty(e->notFlatFiles)) {
                icfPrintFiles(out, e->notFlatFiles);
                fputs("\nNOT_FLAT\n", out);
            }
            if (e->flatFiles != nullptr && !qxDlistEmpty(e->flatFiles)) {
                icfPrintFiles(out, e->flatFiles);
                fputs("\n", out);
            }
        }
    }
    return fclose(out);
}

/*
 * qxicfFree --
 *     Frees every menu and entry read so far and the reader's state, and
 *     closes a file left open by an error.
 * Side effects:
 *     MenuList and MainMenu become null.
 */
void qxicfFree() {
    if (icfStreamV != nullptr) fclose(icfStreamV);
    icfStreamV = nullptr;
    icfLinkReset();
    qxicfFreeStrings(icfPendingV);
    icfPendingV = nullptr;
    icfCurMenuV = nullptr;
    icfCurEntryV = nullptr;
    if (icfEntriesV != nullptr) {
        for (void* p = qxDlistHead(icfEntriesV); p != nullptr; p = qxDlistNxtElement(icfEntriesV)) {
            IcfEntry* e = static_cast<IcfEntry*>(p);
            qxStrFree(e->name);
            qxStrFree(e->path);
            qxStrFree(e->help);
            qxicfFreeStrings(e->flatFiles);
            qxicfFreeStrings(e->notFlatFiles);
            qxMemFree(e);
        }
        qxDlistFreeList(icfEntriesV);
        icfEntriesV = nullptr;
    }
    if (MenuList != nullptr) {
        for (void* p = qxDlistHead(MenuList); p != nullptr; p = qxDlistNxtElement(MenuList)) {
            IcfMenu* m = static_cast<IcfMenu*>(p);
            qxStrFree(m->title);
            qxDlistFreeList(m->entries);
            qxMemFree(m);
        }
        qxDlistFreeList(MenuList);
        MenuList = nullptr;
    }
    MainMenu = nullptr;
}
