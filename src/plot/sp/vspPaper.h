// vspPaper.h -- paper sizes and user units: the standard sheets, matching
// a wanted size against the device's papers, and the conversions between
// lengths on the paper (inches, or millimetres on a metric device) and
// plot scales.

#pragma once

#include "vspDevInfo.h"

#include <cstdint>

typedef struct vspSheet {
    const char* name;
    double width, height;
    signed char kind;       // 1 inches, 2 millimetres, 3 counted as inches
} vspSheet;

extern const vspSheet vspSheetTable[];
extern const int vspSheetTableSz;
// The window is plotted (not the drawing's extent); 0 at start.
extern int32_t vspDoingWindowPlot;

int32_t vspGetSheetType(const char* name);
void vsp_get_xy_from_tab(double* width, double* height, const char* name);
void vspGetDotsPer(double* x, double* y);
double vspGetPaperDim(int which);
const vspDevPaper* vspMatchPaper(double width, double height);
int vsp_sp_get_rect(vspRect* rect, int32_t* units);
int vsp_convert_from_user_units(double* x, double* y);
char* vsp_convert_to_user_units(int which, const char* text, char* out);
char* vspGetStrInList(int n, const char* list, char* out, int size, int first, int last);
int vspWriteFacMsg(qxWord handle, const char* text);
