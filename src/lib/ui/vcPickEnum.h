// vcPickEnum.h -- enumeration pickers: every value of an enumeration or
// mask typespec as a cell of a pick list in a grid; one value picked
// (enumeration) or any set of values (mask, bit i for cell i).  A typespec
// may be bound to a swatch facility whose regions draw the value itself;
// otherwise the cells are the value names.

#pragma once

#include "vcDialog.h"

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vcNotify;

// A picker (allocation tag "vcPickEnum").
typedef struct vcPickEnum {
    struct vcRegion* picklist;  // the pick list holding the cells, a child of region
    struct vcNotify* onChange;  // script procedures, null until the first CallOnChange
    struct vcRegion* region;
    qxTypespec* typespec;       // the enumeration or mask shown
    int32_t isMask;
    int32_t count;              // values of the typespec
} vcPickEnum;

extern qxTypespec vcPickEnumTS;
#define vcPickEnumVT (&vcPickEnumTS)

extern struct vcFacility* vcPickEnumFacV;

void vcPickEnumRegisterFacility(qxTypespec* ts, struct vcFacility* fac);
void vcPickEnumCallOnChange(struct vcRegion* region, vcDialogChangeFn fn, qxWord data);
long vcPickGet(struct vcRegion* region);
long vcPickGetTS(struct vcRegion* region, qxTypespec* ts);
void vcPickEnumInit();
void vcPickMaskInit();

// The "_Create" of swatch facilities: the value is the region's data.
long vcPickEnum_SwatchCreate(long value, struct vcRegion* region);

// The column count for count values (columns 0: chosen by the rule), and
// the rows it gives; 0 columns for an empty enumeration without a count.
int vcPickEnum_Columns(int count, int columns, int* rows);
