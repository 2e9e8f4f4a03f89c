// vcWidget.cc -- the parts every widget module shares: the type check,
// the module initialisation and the reading of per-region preferences.

#include "vcWidget.h"

#include "vcoreMsg.h"

#include "vscmType.h"

#include "qxEx.h"

/*
 * vcWidget_WrongType --
 *     Throws the failure of a public widget operation given a region of
 *     another kind.
 * Side effects:
 *     Throws tag 0x2 with message 1341: the typespec's name, the region's
 *     facility's name, the region's name.
 */
void vcWidget_WrongType(vcRegion* region,   // the region given
                        qxTypespec* ts)     // the typespec the operation wants
{
    qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_REGION_DATA_TYPE, ts->name,
                   vcFacName(vcRegionFac(region)), vcRegionName(region));
}

/*
 * vcWidgetInit --
 *     Makes a widget module's facility from its description, in the order
 *     every module follows: the facility (stored in the module's handle),
 *     no script file when the module has none, the coordinate hooks, the
 *     callback rows, the typespecs, the preferences.
 * Results:
 *     The facility.
 */
vcFacility* vcWidgetInit(const vcWidgetModule* m)   // the module's description
{
    vcFacility* fac = vcFacCreate(m->name, m->ts);
    *m->facility = fac;
    if (!m->scriptFile) vcFacKestrelFile(fac, nullptr);
    if (m->physToUser != nullptr) vcFacRegisterPhysToUser(fac, m->physToUser);
    if (m->userToPhys != nullptr) vcFacRegisterUserToPhys(fac, m->userToPhys);
    for (const vscmCallbackRec& row : m->callbacks) vscmRegisterCallback(vcFacEnv(fac), &row);
    for (const vcWidgetType& t : m->types) {
        vscmRegisterType(t.ts, t.global ? nullptr : vcFacEnv(fac));
    }
    qxPrefAddRows(vcFacPreferences(fac), m->prefs, VCORE_MSG_FILE);
    return fac;
}

/*
 * vcWidgetReset --
 *     The "_Reset" of a widget: every preference of the table that the
 *     region has a value of its own for is stored into the record, in the
 *     table's order; then the region's own values are dropped.
 */
void vcWidgetReset(vcRegion* region,                       // the widget's region
                   void* record,                           // its record
                   std::span<const vcWidgetField> fields)  // the preferences it keeps
{
    for (const vcWidgetField& f : fields) {
        if (vcRegionPrefChanged(region, f.name)) {
            f.store(record, vcRegionPrefGet(region, f.name, nullptr));
        }
    }
    vcRegionPrefClear(region);
}

/*
 * vcWidgetAdopt --
 *     The common steps of a container's "_Create" once its record is
 *     filled: the child is added, every preference of the table is stored
 *     (the region's own value, else the facility's), the region's own
 *     values are dropped and the container leaves the focus cycle.
 */
void vcWidgetAdopt(vcRegion* region,                       // the container's region
                   vcRegion* child,                        // its child, or null
                   void* record,                           // its record
                   std::span<const vcWidgetField> fields)  // the preferences it keeps
{
    if (child != nullptr) vcRegionAddChild(region, child);
    for (const vcWidgetField& f : fields) f.store(record, vcRegionPrefGet(region, f.name, nullptr));
    vcRegionPrefClear(region);
    vcRegionFocusInhibit(region);
}
