// vcGesture.cc -- gesture tables: path texts to commands.

#include "vcGesture.h"

#include "vcCmd.h"
#include "vcFac.h"

#include "vscmCallback.h"
#include "vscmPkg.h"
#include "vscmType.h"

#include "qxStr.h"

static const char* gestureTableFormat(qxWord) {
    return "vcGestureTable";
}

static const qxTypePtrOps gestureTableOps = {gestureTableFormat, nullptr, nullptr};

constinit qxTypespec vcGestureTableTS = {"vcGestureTableVT", &qxPointerNoAllocTB, &gestureTableOps,
                                         1};

/*
 * vcGestureCreate --
 *     Makes an empty table that grows by itself; with a name, the table is
 *     also bound to that script variable of the environment.
 */
vcGestureTable* vcGestureCreate(const char* name,   // variable name, static, or null
                                vscmSexp env)       // where it is bound
{
    vcGestureTable* table = qxSymCreate(1, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymStCpy, qxSymStFree);
    qxSymDynamic(table, 2.0, 2.0);
    if (name != nullptr) {
        qxWord word = reinterpret_cast<qxWord>(table);
        vscmRegisterVariable(name, vcGestureTableVT, &word, env);
    }
    return table;
}

/*
 * vcGestureDestroy --
 *     Frees the table, its keys and the reference of every command in it;
 *     script values that still hold it read as deleted.
 */
void vcGestureDestroy(vcGestureTable* table) {
    if (table == nullptr) return;
    vscmTypespecDestroy(table, vcGestureTableVT);
    qxSymDestroy(table, qxSymAdapt<vcCmdFree>);
}

// The command bound to a path, or null (borrowed).
vcCmd* vcGestureGet(vcGestureTable* table, const char* path) {
    return reinterpret_cast<vcCmd*>(qxSymFetch(table, path));
}

// The record of a gesture in progress, the data of the facility's regions.
constinit qxTypespec vcGestureTS = {"vcGestureVT", &qxPointerNoAllocTB, &gestureTableOps, 1};

vcFacility* vcGestureFacV;

/*
 * vcGestureInit --
 *     Creates the facility "vcGesture".  Its functions and the preference
 *     "threshold" come with the gestures module.
 */
void vcGestureInit() {
    vcGestureFacV = vcFacCreate("vcGesture", vcGestureVT);
}

// Strokes are recognised with the gestures module: until then no stroke
// is ever under way.
vcCmd* vcGestureCmd(vcRegion*) {
    return nullptr;
}
