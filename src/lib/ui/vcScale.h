// vcScale.h -- scales: one floating-point value between a minimum and a
// maximum, shown as a horizontal groove with tick marks and a handle (a
// slider) that the user drags.  Dragging snaps the value to multiples of
// the increment above the minimum; inc and dec step by one increment;
// every change is announced to the change list with the value as a
// qxFloatVT.  A read-only scale has no handle and shows its value as a
// mark in the groove.

#pragma once

#include "vscmCell.h"

#include "qxType.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

struct vcFacility;
struct vcRegion;
struct vcNotify;
struct vgSize;

// A scale (allocation tag "vcScale").
typedef struct vcScale {
    double minimum, maximum;
    double increment;           // step of inc/dec and of snapping
    double value;               // within [minimum, maximum] after a change
    int32_t ticks;
    int32_t width;              // ideal width, 0: computed
    struct vcNotify* notifiers; // null until the first change procedure
    struct vcRegion* region;    // the scale's region (borrowed)
    struct vcRegion* handle;    // border "bar", or null when read-only (borrowed)
    struct vcRegion* slider;    // or null when read-only (borrowed)
} vcScale;

extern qxTypespec vcScaleTS;
#define vcScaleVT (&vcScaleTS)

extern struct vcFacility* vcScaleFacV;

double vcScaleValue(struct vcRegion* region);
void vcScaleSetValue(struct vcRegion* region, double value);
void vcScaleMinMax(struct vcRegion* region, double* minimum, double* maximum);
void vcScaleCallOnChange(struct vcRegion* region,
                         void (*fn)(qxWord data, qxWord v1, qxWord v2, qxWord v3), qxWord data);
void vcScaleCallOnChangeKestrel(struct vcRegion* region, vscmSexp proc);
void vcScaleInit();

// The arithmetic, for the module and its tests.
void vcScale_LayoutSize(const vcScale* s, struct vgSize* size);
int32_t vcScale_HandleX(const vcScale* s, int32_t x1, int32_t x2);
double vcScale_DragValue(const vcScale* s, int32_t x1, int32_t x2, int32_t handleX1);
double vcScale_Clamp(const vcScale* s, double value);

// A border around child made with the given integer preferences.
struct vcRegion* vcScale_Border(const char* name, struct vcRegion* child,
                                std::initializer_list<std::pair<const char*, long>> prefs);
