// vcGesture.h -- gesture tables: each facility's map from path texts (the
// digits of the cells a mouse stroke crosses) to commands.
//
// A table holds one reference to each command bound in it.  Drawing and
// recognising strokes come with the gestures module.

#pragma once

#include "vscmCell.h"

#include "qxSym.h"
#include "qxType.h"

struct vcCmd;

typedef qxSymTable vcGestureTable;

extern qxTypespec vcGestureTableTS;
#define vcGestureTableVT (&vcGestureTableTS)

vcGestureTable* vcGestureCreate(const char* name, vscmSexp env);
void vcGestureDestroy(vcGestureTable* table);
struct vcCmd* vcGestureGet(vcGestureTable* table, const char* path);

struct vcRegion;
// The command of the stroke under way in a gesture region, or null.
struct vcCmd* vcGestureCmd(struct vcRegion* region);

extern qxTypespec vcGestureTS;
#define vcGestureVT (&vcGestureTS)
extern struct vcFacility* vcGestureFacV;
void vcGestureInit();
