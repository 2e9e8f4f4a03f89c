// vcRadioBox.h -- radio boxes: a column of radio-style toggle buttons of
// which at most one is chosen, each standing for a script value; the box's
// value is the chosen choice's value.
//
// The box region N holds a table "N_bigtable" of one column whose row i
// holds the toggle "N_radio" of choice i.  A toggle that fires picks its
// choice: the previous one goes off, the change list is called with
// (event, value) and the focus mark moves to it.  "Set" chooses by value
// (the first equal choice) without notifying.

#pragma once

#include "vscmCell.h"

#include "qxType.h"

#include <cstdint>

struct vcFacility;
struct vcRegion;
struct vcNotify;
struct vcRadioBox;

// A choice (allocation tag "ButtonT").
typedef struct vcRadioBoxChoice {
    struct vcRegion* toggle;        // its toggle region (radio style), a child of the table
    vscmSexp value;                 // a collector root while the choice lives
    int32_t index;
    struct vcRadioBox* box;
} vcRadioBoxChoice;

// A box (allocation tag "vcRadioBox").
typedef struct vcRadioBox {
    int32_t chosen;                 // -1: nothing chosen
    int32_t focus;                  // the choice with the focus mark
    int32_t count;
    vcRadioBoxChoice** choices;     // count records
    int32_t valuesProtected;        // 1: the values are collector roots
    struct vcRegion* region;        // the box region (borrowed)
    struct vcNotify* change;        // called with (event, value)
} vcRadioBox;

extern qxTypespec vcRadioBoxTS;
#define vcRadioBoxVT (&vcRadioBoxTS)

extern struct vcFacility* vcRadioBoxFacV;

struct vcRegion* vcRadioBoxCreate(const char* name, ...);
struct vcRegion* vcRadioBoxCreate1(const char* name, int count, const char* const* labels,
                                   qxTypespec* const* types, qxWord* const* values);
void vcRadioBoxSet(struct vcRegion* region, qxTypespec* ts, qxWord* value);
void vcRadioBoxNotifyOnChange(struct vcRegion* region,
                              void (*fn)(qxWord data, qxWord v1, qxWord v2, qxWord v3),
                              qxWord data);
void vcRadioBoxInit();
