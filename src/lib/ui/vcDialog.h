// vcDialog.h -- parameter dialogs of commands.
//
// The module is not built yet: its initialiser makes the facility under
// its own name and data typespec, and the services that the core calls
// answer as a program without such regions would.

#pragma once

#include "qxType.h"

struct vcFacility;

extern qxTypespec vcDialogTS;
#define vcDialogVT (&vcDialogTS)

extern struct vcFacility* vcDialogFacV;

void vcDialogInit();

// Registration of an editor facility for parameters without a default:
// the value shown then, and the hook through which a dialog subscribes to
// the editor region's changes (hook (region, function, data)).  Kept here
// until dialogs are built.
typedef void (*vcDialogChangeFn)(qxWord data, qxWord v1, qxWord v2, qxWord v3);
typedef void (*vcDialogSubscribeFn)(struct vcRegion* region, vcDialogChangeFn fn, qxWord data);
void vcDialogRegisterNoDefault(struct vcFacility* fac, qxTypespec* ts, qxWord* noDefault,
                               vcDialogSubscribeFn hook);
// The registration of a facility: 1 and its parts, or 0.
int vcDialog_NoDefault(struct vcFacility* fac, qxTypespec** ts, qxWord** noDefault,
                       vcDialogSubscribeFn* hook);
