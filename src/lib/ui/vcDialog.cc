// vcDialog.cc -- parameter dialogs of commands.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcDialog.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

#include <string>
#include <vector>

constinit qxTypespec vcDialogTS = {"vcDialogVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcDialogFacV;

/*
 * vcDialogInit --
 *     Creates the facility "vcDialog".
 */
void vcDialogInit() {
    vcDialogFacV = vcFacCreate("vcDialog", vcDialogVT);
}

// The editors registered for parameters without a default.
struct NoDefault {
    std::string name;               // the facility's name
    qxTypespec* ts;
    qxWord* value;
    vcDialogSubscribeFn hook;
};
static std::vector<NoDefault> noDefaultsV;

/*
 * vcDialogRegisterNoDefault --
 *     Records (or replaces) an editor facility's registration, by its name.
 */
void vcDialogRegisterNoDefault(vcFacility* fac, qxTypespec* ts, qxWord* noDefault,
                               vcDialogSubscribeFn hook) {
    for (NoDefault& n : noDefaultsV) {
        if (n.name == vcFacName(fac)) {
            n = {vcFacName(fac), ts, noDefault, hook};
            return;
        }
    }
    noDefaultsV.push_back({vcFacName(fac), ts, noDefault, hook});
}

int vcDialog_NoDefault(vcFacility* fac, qxTypespec** ts, qxWord** noDefault,
                       vcDialogSubscribeFn* hook) {
    for (NoDefault& n : noDefaultsV) {
        if (n.name != vcFacName(fac)) continue;
        if (ts != nullptr) *ts = n.ts;
        if (noDefault != nullptr) *noDefault = n.value;
        if (hook != nullptr) *hook = n.hook;
        return 1;
    }
    return 0;
}
