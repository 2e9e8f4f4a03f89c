// vcTxShell.cc -- command shells: a text editor that runs typed command lines.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcTxShell.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcTxShellTS = {"vcTxShellVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcTxShellFacV;

/*
 * vcTxShellInit --
 *     Creates the facility "vcTxShell".
 */
void vcTxShellInit() {
    vcTxShellFacV = vcFacCreate("vcTxShell", vcTxShellVT);
}

/*
 * vcTxShellIsProcessing --
 *     Tells whether a command runs in a command-shell region.
 * Results:
 *     0: no shell region exists before the module is built.
 */
int vcTxShellIsProcessing(struct vcRegion*) {
    return 0;
}
