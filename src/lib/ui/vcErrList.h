// vcErrList.h -- the error list: the errors of an error file, one row
// each (tool, severity, location, message) under a header, in a scrolling
// pick list.
//
// Picking a row calls the list's notify procedures with the row's error
// and the pick state; activating a row (Return or a double click) calls
// the visit procedure that scripts set for all error lists with the list
// and the row's error.  "Update" reads the file again and picks the row of
// the same error text as before, if the error is still there.  A file
// that cannot be read, or holds nothing, shows one disabled placeholder
// row; nothing is reported.
//
// Ownership: the region's facility holds the record; a notification or a
// visit holds one reference more while it runs, so that its procedure may
// destroy the list.

#pragma once

#include "qxErr.h"
#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vcNotify;

// An error list (allocation tag "vcErrList").
typedef struct vcErrList {
    struct vcRegion* header;        // the header row table
    struct vcRegion* picklist;      // the rows (one reference of ours), or null
    struct vcRegion* layout;        // 2 x 1: the bordered header, the scrolled rows
    struct vcRegion* region;        // the region it was made in (borrowed)
    char* fileName;                 // owned copy, null until creation ends
    qxErr* lastVisited;             // one reference, or null
    qxErr* picked;                  // the picked row's error (one reference), or null
    char* pickMatch;                // during an update, the picked error's text; else null
    struct vcNotify* notify;        // called when the pick changes
    struct vcRegion** alignTables;  // the header table and every row table
    int32_t alignCapacity;          // (tag "ErrAlignTables")
    int32_t alignCount;
    int32_t refCount;               // the region's, and one per running call-out
    int32_t destroyed;              // the region is gone: no call-out may touch more
} vcErrList;

extern qxTypespec vcErrListTS;
#define vcErrListVT (&vcErrListTS)

extern struct vcFacility* vcErrListFacV;

void vcErrListUpdate(vcErrList* list);
void vcErrListInit();
