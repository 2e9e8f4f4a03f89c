// vspInfo.h -- plot-info records: what a window's script says is to be
// plotted (the plot file name, units per inch and the extent), and the
// plot information of the status window.
//
// Records are reference counted; the script type vspInfoVT reads and
// writes the text "NAME, UNITS, X0:Y0:X1:Y1".  A window's facility answers
// through its script function "_PlotInfo" (data, info, region, shell),
// which fills the record with vspInfo.Set.

#pragma once

#include "qxType.h"

#include <cstdint>

typedef struct vspInfo {
    char name[256];         // default "marsk.plt"
    int32_t units;          // per inch; default 100
    double extent[4];       // x0, y0, x1, y1; default 0 0 850 850
    int32_t refCount;
} vspInfo;

extern qxTypespec vspInfoTS;
#define vspInfoVT (&vspInfoTS)

vspInfo* vspInfoAlloc();
vspInfo* vspInfoCreate(const char* name, int32_t units, double x0, double y0, double x1,
                       double y1);
void vspInfoSet(vspInfo* info, const char* name, int32_t units, double x0, double y0, double x1,
                double y1);
vspInfo* vspInfoCopy(vspInfo* info);
void vspInfoFree(vspInfo* info);
vspInfo* vspInfoParse(const char* text);
void vspInfoInit();

// The status window's plot information: name (256 bytes), units, the
// visible area of its region in user units and the extent.  Without a
// status window: the defaults and an area of 0.
void vspGetPlotInfo(char* name, int32_t* units, int32_t* ax0, int32_t* ay0, int32_t* ax1,
                    int32_t* ay1, double* ex0, double* ey0, double* ex1, double* ey1);
