// vcDialog.cc -- parameter dialogs of commands.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcDialog.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

#include <cstring>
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
    vcFacility* fac;
    qxTypespec* ts;
    qxWord* value;
    vcDialogSubscribeFn hook;
};
static std::vector<NoDefault> noDefaultsV;

/*
 * vcDialogRegisterNoDefault --
 *     Records (or replaces) an editor facility's registration.
 */
void vcDialogRegisterNoDefault(vcFacility* fac, qxTypespec* ts, qxWord* noDefault,
                               vcDialogSubscribeFn hook) {
    for (NoDefault& n : noDefaultsV) {
        if (n.fac == fac || strcmp(vcFacName(n.fac), vcFacName(fac)) == 0) {
            n = {fac, ts, noDefault, hook};
            return;
        }
    }
    noDefaultsV.push_back({fac, ts, noDefault, hook});
}

int vcDialog_NoDefault(vcFacility* fac, qxTypespec** ts, qxWord** noDefault,
                       vcDialogSubscribeFn* hook) {
    for (NoDefault& n : noDefaultsV) {
        if (n.fac != fac) continue;
        if (ts != nullptr) *ts = n.ts;
        if (noDefault != nullptr) *noDefault = n.value;
        if (hook != nullptr) *hook = n.hook;
        return 1;
    }
    return 0;
}
