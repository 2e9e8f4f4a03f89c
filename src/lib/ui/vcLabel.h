// vcLabel.h -- labels: one line of text centred in its area, and text
// buttons (a label in a border in a push button).
//
// The region's data is an owned copy of the text (qxStringVT).

#pragma once

#include "vcButton.h"

#include "qxType.h"

struct vcFacility;
struct vcRegion;

extern struct vcFacility* vcLabelFacV;

struct vcRegion* vcLabelCreate(const char* name, const char* text);
struct vcRegion* vcLabelButtonCreate(const char* name, const char* label, vcButtonFireProc fire,
                                     qxWord data, int flags);
void vcLabelInit();
