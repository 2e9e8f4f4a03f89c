// vcArrow.h -- arrows: small regions drawing a triangle pointing left,
// right, up or down, and arrow buttons (an arrow holding a push button).
//
// The region's data is the orientation itself (OrientVT); there is no
// record.  The glyph follows the look of the application shell: under
// OpenLook a shaded 7 by 7 triangle, or with the preference "triangle"
// off a flat one in a 12 by 14 region; under Motif an 11 by 11 bevelled
// triangle.

#pragma once

#include "vcButton.h"

#include "qxType.h"

struct vcFacility;
struct vcRegion;

// Values of OrientVT.
enum { vcArrowLeft = 0, vcArrowRight = 1, vcArrowUp = 2, vcArrowDown = 3 };

extern qxTypespec OrientTS;
#define OrientVT (&OrientTS)

extern struct vcFacility* vcArrowFacV;

struct vcRegion* vcArrowCreate(const char* name, int orientation);
struct vcRegion* vcArrowButtonCreate(const char* name, vcButtonFireProc fire, qxWord data,
                                     int orientation, int flags);
void vcArrowInit();
