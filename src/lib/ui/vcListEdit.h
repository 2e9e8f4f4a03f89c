// vcListEdit.h -- list editors: a list of records, one row of field
// editors per record, under a header, with buttons that insert, copy,
// cut, paste and delete rows.
//
// The shape of a record comes from the command of the preference "cmd":
// a row has one field per user parameter, each field a region of the
// parameter's editor facility holding a value of the parameter's
// typespec.  Rows sit in a non-exclusive range pick list named after the
// region ("NAME_picklist"); cell 0 of a row is a fill-style swatch under
// the header's "Select", which picks the row.  The "rows" default rows
// are made on the first "_Size", "_Get", "Get" or "Region".
//
// Copied rows go into a cut buffer of the list editor: field values
// row-major, script values collector roots while they are there, values
// of allocated types freed with the buffer.  The selection counter is the
// number of picked rows; Cut, Copy and Delete are enabled while it is not
// 0 (unless their "no_" preference is set), Paste after the first copy.
//
// Failures are ordinary failures: 1341 for a region that holds no list
// editor, the text "vcListEditRegion: Invalid row/field_number" for a row
// or field outside the list, 1610 a "cmd" that is no command, 1611 a
// command without parameters, 1612 more rows than a list can hold.

#pragma once

#include "vscmCell.h"

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vcCmd;

// A list editor (allocation tag "vcListEdit").
typedef struct vcListEdit {
    struct vcCmd* command;      // "cmd", one reference
    struct vcRegion* region;    // its own region (borrowed)
    struct vcRegion* list;      // the pick list (one reference of ours)
    struct vcRegion* row;       // the row table being filled (one reference), or null
    struct vcRegion* frame;     // 3 x 1: header, list, buttons (one reference of ours)
    struct vcRegion* header;
    struct vcRegion* insertButton;
    struct vcRegion* cutButton;
    struct vcRegion* copyButton;
    struct vcRegion* pasteButton;
    struct vcRegion* deleteButton;
    int32_t macroOn;
    int32_t scroll;
    int32_t framePending;       // 1 until the first "_Size" placed the list
    int32_t noInsert, noCut, noCopy, noDelete, noPaste;
    int32_t pendingFields;      // fields still to be made from the defaults
    int32_t selected;           // picked rows
    int32_t fieldIndex;         // next field of the row being filled
    int32_t rowIndex;           // number of the row being filled
    int32_t fieldsPerRow;
    int32_t minRows, idealRows, maxRows;
    qxWord* cutBuffer;          // cutRows x fieldsPerRow values, or null (tag "vcListEditCutBuf")
    int32_t cutRows;
} vcListEdit;

extern qxTypespec vcListEditTS;
#define vcListEditVT (&vcListEditTS)

extern struct vcFacility* vcListEditFacV;

int vcListEditNRows(struct vcRegion* region);
struct vcRegion* vcListEditRegion(struct vcRegion* region, int row, int field);
qxWord vcListEditGet(struct vcRegion* region, int row, int field);
void vcListEditAdd(struct vcRegion* region, qxTypespec* ts, qxWord* value,
                   struct vcFacility* fac, vscmSexp options);
void vcListEditInsert(struct vcRegion* region);
void vcListEditCopy(struct vcRegion* region);
void vcListEditCut(struct vcRegion* region);
void vcListEditPaste(struct vcRegion* region);
void vcListEditDelete(struct vcRegion* region);
void vcListEditSelect(struct vcRegion* region, int row);
void vcListEditUnselect(struct vcRegion* region, int row);
int vcListEditIsSelected(struct vcRegion* region, int row);
void vcListEditInit();
