// vcTxShell.h -- command shells: a text editor that runs typed command lines.
//
// The module is not built yet: its initialiser makes the facility under
// its own name and data typespec, and the services that the core calls
// answer as a program without such regions would.

#pragma once

#include "qxType.h"

struct vcFacility;

extern qxTypespec vcTxShellTS;
#define vcTxShellVT (&vcTxShellTS)

extern struct vcFacility* vcTxShellFacV;

void vcTxShellInit();
struct vcRegion;
int vcTxShellIsProcessing(struct vcRegion* shell);
