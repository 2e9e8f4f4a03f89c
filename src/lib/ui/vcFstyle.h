// vcFstyle.h -- fill-style swatches: a region filled in the fill style
// that is its value, the cells of pickers of fill styles.

#pragma once

struct vcFacility;

extern struct vcFacility* vcFstyleFacV;

void vcFstyleInit();
