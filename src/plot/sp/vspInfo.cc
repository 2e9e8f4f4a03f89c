// vspInfo.cc -- plot-info records, their script type and package
// "vspInfo", and the plot information of the status window.

#include "vspInfo.h"

#include "vspStatus.h"
#include "vspmsg.h"

#include "vcErr.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWin.h"
#include "vcZb.h"

#include "vgRect.h"
#include "vgUViewport.h"

#include "vscmCallback.h"
#include "vscmPkg.h"
#include "vscmSym.h"

#include "qxEx.h"
#include "qxMem.h"
#include "qxSprintf.h"
#include "qxStr.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

static const char defaultName[] = "marsk.plt";

/*
 * ----------------------------------------------------------------------
 * Records
 * ----------------------------------------------------------------------
 */

/*
 * vspInfoAlloc --
 *     A new record with the defaults and one reference.
 */
vspInfo* vspInfoAlloc() {
    vspInfo* info = static_cast<vspInfo*>(qxMemFlAlloc(sizeof(vspInfo), "vspInfo"));
    strcpy(info->name, defaultName);
    info->units = 100;
    info->extent[0] = info->extent[1] = 0;
    info->extent[2] = info->extent[3] = 850;
    info->refCount = 1;
    return info;
}

/*
 * checkValues --
 *     Refuses units of 0 or below (nothing could divide by them) and an
 *     extent that is not finite.
 */
static void checkValues(int32_t units, double x0, double y0, double x1, double y1) {
    if (units <= 0) qxExThrowBuild(qxExFailed, nullptr, VSPMSG_FILE, VSPMSG_INFO_UNITS, units);
    for (double v : {x0, y0, x1, y1}) {
        if (!std::isfinite(v)) {
            qxExThrowBuild(qxExFailed, nullptr, VSPMSG_FILE, VSPMSG_INFO_EXTENT, v);
        }
    }
}

/*
 * vspInfoSet --
 *     Stores the name (255 characters at most) and the values.
 * Side effects:
 *     Units of 0 or below and extents that are not finite are refused
 *     with an ordinary failure; the record is then unchanged.
 */
void vspInfoSet(vspInfo* info, const char* name, int32_t units, double x0, double y0, double x1,
                double y1) {
    checkValues(units, x0, y0, x1, y1);
    qxStrncpyNullTerm(info->name, name, sizeof info->name);
    info->units = units;
    info->extent[0] = x0;
    info->extent[1] = y0;
    info->extent[2] = x1;
    info->extent[3] = y1;
}

/*
 * vspInfoCreate --
 *     A new record with the given values (refused as vspInfoSet refuses).
 */
vspInfo* vspInfoCreate(const char* name, int32_t units, double x0, double y0, double x1,
                       double y1) {
    checkValues(units, x0, y0, x1, y1);
    vspInfo* info = vspInfoAlloc();
    vspInfoSet(info, name, units, x0, y0, x1, y1);
    return info;
}

vspInfo* vspInfoCopy(vspInfo* info) {
    if (info != nullptr) info->refCount++;
    return info;
}

/*
 * vspInfoFree --
 *     Drops a reference; at the last the script cell that wraps the
 *     record, if any, becomes a deleted value and the record goes back to
 *     the pool.
 */
void vspInfoFree(vspInfo* info) {
    if (info == nullptr || --info->refCount > 0) return;
    vscmTypespecDestroy(info, vspInfoVT);
    qxMemFlFree(info, sizeof(vspInfo));
}

/*
 * ----------------------------------------------------------------------
 * The type vspInfoVT
 * ----------------------------------------------------------------------
 */

static void infoFormat(const vspInfo* info, qxTypeEmitProc emit, void* context) {
    if (info == nullptr) return;
    emit(context, qxSprintfStatic("%s, %d, %f:%f:%f:%f", info->name, info->units, info->extent[0],
                                  info->extent[1], info->extent[2], info->extent[3]));
}

/*
 * number --
 *     A decimal number at *p after blanks, followed by sep (or the end
 *     when sep is 0); *p moves past the separator.
 */
static bool number(const char** p, double* v, char sep) {
    char* end = nullptr;
    double d = strtod(*p, &end);
    if (end == *p || !std::isfinite(d)) return false;
    while (*end == ' ' || *end == '\t') end++;
    if (sep != 0) {
        if (*end != sep) return false;
        end++;
    }
    *v = d;
    *p = end;
    return true;
}

/*
 * vspInfoParse --
 *     A new record from the text form "NAME, UNITS, X0:Y0:X1:Y1" (the name
 *     ends at the first comma).
 * Side effects:
 *     Any other text throws an ordinary failure of "vcore",
 *     "Invalid PlotInfo: " and the text; so does a record vspInfoSet would
 *     refuse.
 */
vspInfo* vspInfoParse(const char* text) {
    if (text == nullptr) text = "";
    const char* comma = strchr(text, ',');
    const char* p = comma != nullptr ? comma + 1 : nullptr;
    double units = 0, v[4];
    bool ok = p != nullptr && number(&p, &units, ',') && units == std::trunc(units) &&
              units > 0 && units <= INT32_MAX && number(&p, &v[0], ':') &&
              number(&p, &v[1], ':') && number(&p, &v[2], ':') && number(&p, &v[3], 0);
    if (!ok) {
        qxExThrow2(qxExFailed, "vcore", qxErrSevError, qxStrCat("Invalid PlotInfo: ", text));
    }
    const char* start = text + strspn(text, " \t");
    char name[256];
    size_t n = size_t(comma - start);
    if (n > sizeof name - 1) n = sizeof name - 1;
    memcpy(name, start, n);
    name[n] = '\0';
    vspInfo* info = vspInfoAlloc();
    vspInfoSet(info, name, int32_t(units), v[0], v[1], v[2], v[3]);
    return info;
}

static void infoParse(const char* text) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vspInfoParse(text));
}

static const qxTypePtrEmitOps infoOps = {qxTypeAdapt<infoFormat>, qxTypeAdapt<vspInfoCopy>,
                                         qxTypeAdapt<vspInfoFree>, infoParse};
constinit qxTypespec vspInfoTS = {"vspInfoVT", &qxPointer4TB, &infoOps, 1};

/*
 * ----------------------------------------------------------------------
 * The package "vspInfo"
 * ----------------------------------------------------------------------
 */

static void infoSet(vspInfo* info, const char* name, int32_t units, const double* x0,
                    const double* y0, const double* x1, const double* y1) {
    vspInfoSet(info, name != nullptr ? name : "", units, *x0, *y0, *x1, *y1);
}

static const vscmCallbackRec infoCallbacks[] = {
    {vcScriptFn<infoSet>, "Set", qxVoidVT, 7,
     {vspInfoVT, qxStringVT, qxIntVT, qxFloatVT, qxFloatVT, qxFloatVT, qxFloatVT}},
};

/*
 * vspInfoInit --
 *     Registers the package "vspInfo" with its function Set.
 */
void vspInfoInit() {
    vscmSexp package = vscmRegisterPackage("vspInfo");
    for (const vscmCallbackRec& row : infoCallbacks) vscmRegisterCallback(package, &row);
}

/*
 * ----------------------------------------------------------------------
 * Plot information
 * ----------------------------------------------------------------------
 */

/*
 * reportOn --
 *     Reports the pending failure on the window and clears it.
 */
static void reportOn(vcWindow* window) {
    qxErr* error = qxExErrV;
    qxExErrV = nullptr;
    qxExTagV = 0;
    vcErrReport(window, nullptr, error);
}

/*
 * askWindow --
 *     Calls the owner region's "_PlotInfo" with its data, the record, the
 *     region and the shell; a failure is reported on the window.
 */
static void askWindow(vcWindow* window, vcRegion* region, vspInfo* info) {
    qxExTry(qxExAll, [&] {
        vcFacility* fac = vcRegionFac(region);
        qxWord data = vcRegionGetData(region);
        qxWord infoWord = reinterpret_cast<qxWord>(info);
        qxWord regionWord = reinterpret_cast<qxWord>(region);
        qxWord shellWord = reinterpret_cast<qxWord>(vcWinBrastile(window));
        vscmFuncall4(vscmStaticStringToSymbol("_PlotInfo"), vcFacEnv(fac), qxVoidVT,
                     vcRegionTypeSpec(region), &data, vspInfoVT, &infoWord, vcRegionVT,
                     &regionWord, vcBrastileVT, &shellWord);
    }, [&] { reportOn(window); });
}

/*
 * visibleArea --
 *     The region's visible area in the user units of its viewport; all 0
 *     (the failure reported) when it has none to give.
 */
static void visibleArea(vcWindow* window, vcRegion* region, vgRect* area) {
    *area = {0, 0, 0, 0};
    qxExTry(qxExAll, [&] {
        vgRect visible = *vcRegionVisibleArea(region);
        vgUPixelToUserRect(vcRegionViewport(region, nullptr, vgUOneToOne), &visible);
        *area = visible;
    }, [&] { reportOn(window); });
}

/*
 * vspGetPlotInfo --
 *     The plot information of the status window's owner region.
 */
void vspGetPlotInfo(char* name, int32_t* units, int32_t* ax0, int32_t* ay0, int32_t* ax1,
                    int32_t* ay1, double* ex0, double* ey0, double* ex1, double* ey1) {
    vspInfo* info = vspInfoAlloc();
    vgRect area = {0, 0, 0, 0};
    vcWindow* window = vspGetKludgeWindow();
    vcRegion* region = window != nullptr ? vcWinOwnerRegion(window) : nullptr;
    if (region != nullptr && !vcRegionDestroyed(region)) {
        askWindow(window, region, info);
        visibleArea(window, region, &area);
    }
    strcpy(name, info->name);
    *units = info->units;
    *ex0 = info->extent[0];
    *ey0 = info->extent[1];
    *ex1 = info->extent[2];
    *ey1 = info->extent[3];
    *ax0 = area.x1;
    *ay0 = area.y1;
    *ax1 = area.x2;
    *ay1 = area.y2;
    vspInfoFree(info);
}
