// vcWidget.h -- what every widget module shares: the data typespec whose
// text is the region's name, the type check of public operations, the
// module's initialisation from one constant description, and the reading
// of per-region preferences into the widget's record.
//
// A widget module makes one region type.  Its pieces, in the order a
// module file lists them:
//
//   1. The record, from the free lists under a tag of the module; it keeps
//      its own region (borrowed) and, for containers, the children.
//
//          typedef struct vcThing {
//              vcRegion* region;
//              int32_t width;
//          } vcThing;
//
//   2. The typespec over qxPointerNoAllocTB, named with the suffix VT; its
//      parameters hold the print operation, which gives the region's name:
//
//          static const qxTypePtrOps thingOps = VC_WIDGET_PRINT(vcThing, region);
//          constinit qxTypespec vcThingTS = {"vcThingVT", &qxPointerNoAllocTB, &thingOps, 1};
//
//   3. The facility handle vcThingFacV, set by the initialiser.
//
//   4. The type check of every public operation that takes a region:
//
//          vcThing* t = vcWidgetData<vcThing>(region, vcThingVT);
//
//      It throws 1341 (typespec name, facility name, region name) when the
//      region holds no data of that type, and 1320 when it is destroyed.
//
//   5. The region operations and script functions as typed routines in a
//      table of callback rows (vcScriptFn, vcScript.h), in the module's
//      order.  Region operations take the record first: "_Create" (value,
//      region) -> record; "_Size" (record, size, region, shell);
//      "_RequestSize" (record, region, shell); "_Reframe", "_Refresh",
//      "_Enter", "_Leave" (record, event); "_Reset" (record, region);
//      "_Close", "_Destroy" (record), which free the record.
//
//   6. The script function "Create" wraps the module's constructor and adds
//      the reference the script then owns: vcRegionCopy (constructor (...)).
//      A constructor builds the region either directly (the record first,
//      then vcRegionAlloc without "_Create", then the record's region) or
//      through vcRegionCreate1 / vcRegionCreate, which call "_Create".
//
//   7. The initialiser vcThingInit, which is vcWidgetInit of a constant
//      vcWidgetModule: facility (and its handle), no script file when the
//      module has none, the coordinate hooks, the callback rows in order,
//      the typespecs, the preferences with their "vcore" help messages.
//
//   8. Preferences kept in the record are read from the region by a table
//      of vcWidgetField rows: "_Reset" takes the region's own values
//      (vcWidgetReset); the "_Create" of a container takes every value,
//      own or default (vcWidgetAdopt, which also adds the child, clears
//      the region's own values and leaves the focus cycle).

#pragma once

#include "vcFac.h"
#include "vcRegion.h"

#include "vscmCallback.h"

#include "qxPref.h"
#include "qxType.h"

#include <cstddef>
#include <span>

/*
 * The print operation of a widget typespec: the name of the region kept in
 * field Field of the record the value word points to ("" before the
 * constructor has stored it).
 */
template <class Record, vcRegion* Record::*Field>
const char* vcWidgetPrint(qxWord value) {
    const Record* record = reinterpret_cast<const Record*>(value);
    if (record == nullptr || record->*Field == nullptr) return "";
    return vcRegionName(record->*Field);
}

// The parameter record of a widget typespec of Record with its region in Field.
#define VC_WIDGET_PRINT(Record, Field) \
    qxTypePtrOps { vcWidgetPrint<Record, &Record::Field>, nullptr, nullptr }

/*
 * The type check.
 */
[[noreturn]] void vcWidget_WrongType(vcRegion* region, qxTypespec* ts);

/*
 * vcWidgetData<Record> --
 *     The record of type ts that the region holds (vcRegionData).
 * Results:
 *     The record.
 * Side effects:
 *     1320 for a destroyed region; 1341 (typespec name, facility name,
 *     region name) when it holds no data of type ts.  Nothing is changed.
 */
template <class Record>
inline Record* vcWidgetData(vcRegion* region,   // the region a public operation was given
                            qxTypespec* ts)     // the module's typespec
{
    if (!vcRegionData(region, ts)) vcWidget_WrongType(region, ts);
    return reinterpret_cast<Record*>(qxTypeReturnDataV);
}

/*
 * Initialisation.
 */

// One typespec a module registers for scripts.
typedef struct vcWidgetType {
    qxTypespec* ts;
    int global;                 // 1: globally; 0: in the facility's environment
} vcWidgetType;

// The constant description of a widget module, read by vcWidgetInit.
typedef struct vcWidgetModule {
    const char* name;                   // the facility's name, static
    qxTypespec* ts;                     // the data typespec of its regions
    vcFacility** facility;              // the module's handle (vcThingFacV)
    int scriptFile;                     // 0: the module has no script file of its own
    vcFacConvertProc physToUser;        // coordinate hooks, or null for none
    vcFacConvertProc userToPhys;
    std::span<const vscmCallbackRec> callbacks;   // rows, in registration order
    std::span<const vcWidgetType> types;          // in registration order
    std::span<const qxPrefRow> prefs;             // help: message numbers of "vcore"
} vcWidgetModule;

vcFacility* vcWidgetInit(const vcWidgetModule* module);

/*
 * Preferences kept in the record.
 */

// One preference a widget keeps in its record: store puts the value word
// (borrowed; a text is copied by store) into the record.
typedef struct vcWidgetField {
    const char* name;
    void (*store)(void* record, qxWord value);
} vcWidgetField;

void vcWidgetReset(vcRegion* region, void* record, std::span<const vcWidgetField> fields);
void vcWidgetAdopt(vcRegion* region, vcRegion* child, void* record,
                   std::span<const vcWidgetField> fields);
