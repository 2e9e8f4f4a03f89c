// qxicf.h -- install configuration files: the reader that turns every
// ".zbicf" file of a distribution into one tree of menus and entries.
//
// A configuration file is read line by line; each line starts with a
// keyword, which may be abbreviated to any unique prefix:
//
//     | a comment
//     MENU "Main"
//     ENTRY "Tools"                   a plain entry: it installs files
//     HELP "The command-line tools"
//     FILES bin/a bin/b #120          flat files, 120 kbytes
//     FILES lib/ #300
//     NOT_FLAT                        the files of the line above keep their place
//     ENTRY & "Extras"                a reference to the menu titled Extras
//     MENU "Extras"
//     ...
//
// Only regular files are read, and a line holding a zero byte is an error
// of its own line.  Every error prints a message on standard output and
// ends the program
// (through qxicfExitV, which the fuzz target and the tests replace).  The
// records live until the program ends.

#pragma once

#include "qxDlist.h"

#include <cstdint>
#include <cstdio>

// A menu.
typedef struct IcfMenu {
    char* title;                // managed string
    qxDlistList* entries;       // IcfEntry, in reading order
    struct IcfMenu* parent;     // the menu holding the entry that refers to this one, or null
    void* window;               // the window showing the menu (window interface), or null
    void* picklist;             // the pick list showing its entries (window interface), or null
} IcfMenu;

// An entry of a menu.
typedef struct IcfEntry {
    char* name;                 // managed string
    char* path;                 // the configuration file it was read from: its volume
    char* help;                 // managed string, or null
    int plain;                  // 1: installs files; 0: refers to a submenu ("&")
    int selected;               // 1 while the user has picked it
    IcfMenu* submenu;           // the menu titled like the entry, or null
    IcfMenu* parent;            // the menu holding it (the main menu for merged entries)
    qxDlistList* flatFiles;     // file entries moved flat; null for references
    qxDlistList* notFlatFiles;  // file entries extracted in place; null for references
    int32_t size;               // sum of the "#" sizes, kbytes
    int picklistIndex;          // its row in the menu's pick list (window interface)
} IcfEntry;

// Keyword numbers: the rows of zb_keywords.
enum { IcfMenuKey = 0, IcfEntryKey = 1, IcfHelpKey = 2, IcfFilesKey = 3, IcfNotFlatKey = 4 };

// Longest quoted text, token and file entry kept.
#define ICF_TEXT_MAX 255

extern const char* const zb_keywords[5];
extern qxDlistList* MenuList;   // every menu, in reading order
extern IcfMenu* MainMenu;       // the menu checkMenus returned

// The way the reader ends the program after an error: exit by default.
// A replacement must not return (it may throw a C++ exception of its own).
typedef void (*qxicfExitProc)(int status);
extern qxicfExitProc qxicfExitV;
// Where the error messages go besides standard output (the installer's
// log), or null.
typedef void (*qxicfLogProc)(const char* text);
extern qxicfLogProc qxicfLogV;

IcfMenu* readicf(qxDlistList* files);
IcfMenu* checkMenus();
int PrintIcf();

// The line handlers of readicf (line number, the text after the keyword).
void newMenu(int line, const char* rest);
void newEntry(int line, const char* rest, const char* path);
void newHelp(int line, const char* rest);
void newFiles(int line, const char* rest);
void addFiles(int line);

// Reading one open file (readicf's step for each path); MenuList must exist.
void qxicfReadStream(FILE* stream, const char* path);
// Frees every record read so far and the reader's state (tests and fuzzing).
void qxicfFree();
// Frees a list of managed strings with its strings; null does nothing.
void qxicfFreeStrings(qxDlistList* l);
