// vcEvent.cc -- event objects: the typespec that commands name for their
// event argument.

#include "vcEvent.h"

#include "vscmPkg.h"
#include "vscmType.h"

static const char* eventFormat(qxWord) {
    return "vcEvent";
}

static const qxTypePtrOps eventOps = {eventFormat, nullptr, nullptr};

constinit qxTypespec vcEventTS = {"vcEventVT", &qxPointerNoAllocTB, &eventOps, 1};

/*
 * vcEventInit --
 *     Registers the script package "vcEvent" and the typespec of events.
 *     The package's functions come with the events module.
 */
void vcEventInit() {
    vscmRegisterType(vcEventVT, vscmRegisterPackage("vcEvent"));
}
