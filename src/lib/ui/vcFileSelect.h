// vcFileSelect.h -- the file selector: a region for choosing a file or a
// directory.
//
// A selector shows up to three entry lines (the directory "path", the file
// "name", the "filter") above one or two pick lists: the subdirectories of
// the current directory (with "<Home>" and "<Up>" shortcuts, or a fixed
// "dirlist"), and the entries that match the filter.  Its value is the
// absolute path built from the entry lines.  The facility is the dialog
// layer's editor of string values too (its no-default value is "").
//
// Lists are rebuilt whole on every read: at creation (unless "read_now" is
// off, when placeholder entries read the directory when used), on Reset,
// SetExclude, a new directory and a new filter.  The region's window shows
// busy meanwhile.
//
// Failures are ordinary failures of "vcore": 1341 for a public operation
// given a region that holds no selector, and six plain texts:
// "vsParse error", "vsMerge error", "Invalid pathname -- " and the entry,
// "vcFileSelect: dir_columns and file_columns cannot both be 0",
// "File name not specified", "Error absolutifying pathname".  No path is
// ever cut: one the path library cannot hold fails with those texts.

#pragma once

#include "vscmCell.h"

#include "qxType.h"
#include "vsPath.h"

#include <cstdint>
#include <string>

struct vcFacility;
struct vcRegion;
struct vcNotify;

// Values of "select_type" (the enumeration "StyleVT").
enum { vcFileSelectFiles = 0, vcFileSelectDirectories = 1, vcFileSelectBoth = 2 };

// Flags.
enum : uint8_t {
    vcFileSelectTraverse = 0x01,       // traverse_matching_dirs
    vcFileSelectDirsFocused = 0x02,    // the directory list has the focus
    vcFileSelectFilesFocused = 0x04,   // the file list has the focus
    vcFileSelectFilesEmpty = 0x08,     // the file list shows "<no files>"
    vcFileSelectDirsColumn = 0x30,     // column of the directory list in "lists"
    vcFileSelectFilesColumn = 0xC0     // column of the file list
};

// The record (allocation tag "vcFileSelect").
typedef struct vcFileSelect {
    char directory[VS_PATH_SIZE];   // current directory, ending in "/"
    char node[4];                   // node part of the same split (empty)
    struct vcRegion* region;        // the selector's region (borrowed)
    struct vcRegion* pathField;     // entry line "path", or null without a directory list
    struct vcRegion* nameField;     // entry line "name", or null without a file list
    struct vcRegion* filterField;   // entry line "filter", or null without a file list
    struct vcRegion* lists;         // table "lists": headings, then the scroll regions
    struct vcRegion* fileList;
    struct vcRegion* filesScroll;
    struct vcRegion* dirsList;
    struct vcRegion* dirsScroll;
    char** dirlist;                 // owned, null-terminated fixed directories, or null
    char** exclude;                 // owned copy of the exclusion patterns, or null
    struct vcNotify* notify;        // change notifiers, made on first use
    uint8_t fileColumns;
    uint8_t dirColumns;
    uint8_t flags;
    int32_t selectType;
    struct vcRegion* filling;       // the pick list a list build fills
    const char* skip;               // while a list is built: names left out, or null
    int32_t fullPaths;              // while a list is built: values are directories
    long id;                        // key of the focus-change notifier's lookup
} vcFileSelect;

extern qxTypespec vcFileSelectTS, vcFileSelectStyleTS;
#define vcFileSelectVT (&vcFileSelectTS)
#define vcFileSelectStyleVT (&vcFileSelectStyleTS)

extern struct vcFacility* vcFileSelectFacV;

void vcFileSelectInit();

// A change notifier: (data, path, 0, 0).
typedef void (*vcFileSelectNotifyFn)(qxWord data, qxWord v1, qxWord v2, qxWord v3);

void vcFileSelectSetPath(struct vcRegion* region, const char* path);
void vcFileSelectSetExclude(struct vcRegion* region, char** patterns);
char* vcFileSelectGetPath(struct vcRegion* region);
void vcFileSelectCallOnChange(struct vcRegion* region, vcFileSelectNotifyFn fn, qxWord data);

/*
 * The path composition, without a window (for the selector and its fuzz
 * driver).  Each answers null and sets out, or answers the failure's text.
 */

// The selected path from the directory (the path field's text, or the
// record's directory without one), the name and filter fields' texts
// (null: no such field).
const char* vcFileSelect_Compose(const char* directory, const char* name, const char* filter,
                                 std::string& out);
// The directory a typed or set text names: absolute, ending in "/".
const char* vcFileSelect_Directory(const char* text, std::string& out);
