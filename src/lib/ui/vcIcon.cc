// vcIcon.cc -- icons: named pictures through a shared cache.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcIcon.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcIconTS = {"vcIconVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcIconFacV;

/*
 * vcIconInit --
 *     Creates the facility "vcIcon", which has no script file of its own.
 */
void vcIconInit() {
    vcIconFacV = vcFacCreate("vcIcon", vcIconVT);
    vcFacKestrelFile(vcIconFacV, nullptr);
}

/*
 * vcIconPurge --
 *     Empties the cache of icon pictures; nothing is cached before icons
 *     are built.
 */
void vcIconPurge() {}
