// vh.h -- the help viewer.
//
// The module is not built yet: its initialiser makes the facility under
// its own name and data typespec, and the services that the core calls
// answer as a program without such regions would.

#pragma once

#include "qxType.h"

struct vcFacility;
struct vcWindow;
typedef struct vhDpy vhDpy;

extern qxTypespec vhDpyTS;
#define vhDpyVT (&vhDpyTS)

extern struct vcFacility* vhFacV;

void vhInit();
int vhHelpAvailableP(const char* file, const char* topic);
vhDpy* vhCreateDisplay(struct vcWindow* window, const char* file, const char* topic);
struct vcWindow* vhDpyWindow(vhDpy* display);
void vhDpyWarpNewTopic(vhDpy* display, const char* file, const char* topic);
