// vspPaper.cc -- paper sizes and user units.

#include "vspPaper.h"

#include "vspInfo.h"

#include "qxStr.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

const vspSheet vspSheetTable[] = {
    {"A", 8.5, 11, 1},     {"B", 11, 17, 1},      {"C", 17, 22, 1},      {"D", 22, 34, 1},
    {"E", 34, 44, 1},      {"A4", 210, 297, 2},   {"A3", 297, 420, 2},   {"A2", 420, 594, 2},
    {"A1", 594, 841, 2},   {"A0", 841, 1189, 2},  {"NARROW", 8.5, 11, 3}, {"WIDE", 13.5, 11, 3},
};
const int vspSheetTableSz = sizeof vspSheetTable / sizeof vspSheetTable[0];
static_assert(sizeof vspSheetTable / sizeof vspSheetTable[0] == 12, "twelve standard sheets");

int32_t vspDoingWindowPlot = 0;

static bool deviceMetric() {
    return vspCurDevInfo != nullptr && vspCurDevInfo->metric;
}

/*
 * vspGetSheetType --
 *     1 for a standard sheet in inches, 2 for one in millimetres (name
 *     ignoring case); another name is in the device's unit.
 */
int32_t vspGetSheetType(const char* name) {
    for (const vspSheet& s : vspSheetTable) {
        if (qxStrIcmp(s.name, name) == 0) return s.kind == 2 ? 2 : 1;
    }
    return deviceMetric() ? 2 : 1;
}

/*
 * vsp_get_xy_from_tab --
 *     The size of the standard sheet of that name (exact case); 0 x 0 for
 *     another name.
 */
void vsp_get_xy_from_tab(double* width, double* height, const char* name) {
    *width = *height = 0.0;
    for (const vspSheet& s : vspSheetTable) {
        if (name != nullptr && strcmp(s.name, name) == 0) {
            *width = s.width;
            *height = s.height;
            return;
        }
    }
}

/*
 * vspGetDotsPer --
 *     The current device's units per millimetre (metric) or per inch.
 */
void vspGetDotsPer(double* x, double* y) {
    const vspDevInfo* d = vspCurDevInfo;
    if (d == nullptr) {
        *x = *y = 1.0;
    } else if (d->metric) {
        *x = d->dotsPerMmX;
        *y = d->dotsPerMmY;
    } else {
        *x = d->dotsPerInchX;
        *y = d->dotsPerInchY;
    }
}

/*
 * vspGetPaperDim --
 *     The chosen paper's sheet width (which 1) or height, device units.
 */
double vspGetPaperDim(int which) {
    if (vspCurDevInfo == nullptr || vspDefPaperIndex < 0 || vspDefPaperIndex >= VSP_PAPERS) {
        return 0.0;
    }
    const vspRect& s = vspCurDevInfo->papers[vspDefPaperIndex].sheet;
    return which == 1 ? s.x1 - s.x0 : s.y1 - s.y0;
}

/*
 * vspMatchPaper --
 *     The first of the device's papers whose sheet (device units) is w x h
 *     exactly, or exactly on one axis and within 8% on the other, or
 *     within 4% on both.  The search ends at a place without a name that
 *     does not match.
 */
const vspDevPaper* vspMatchPaper(double w, double h) {
    if (vspCurDevInfo == nullptr) return nullptr;
    for (int i = 0; i < VSP_PAPERS; i++) {
        const vspDevPaper& p = vspCurDevInfo->papers[i];
        double W = p.sheet.x1 - p.sheet.x0, H = p.sheet.y1 - p.sheet.y0;
        bool match = (w == W && h == H) || (w == W && 0.92 * H < h && h < 1.08 * H) ||
                     (h == H && 0.92 * W < w && w < 1.08 * W) ||
                     (0.96 * W < w && w < 1.04 * W && 0.96 * H < h && h < 1.04 * H);
        if (match) return &p;
        if (p.name[0] == '\0') return nullptr;
    }
    return nullptr;
}

/*
 * vsp_sp_get_rect --
 *     The plot extent of the status window, as the settings plot it (its
 *     visible area for a window plot, else the drawing's extent), and its
 *     units per inch.
 */
int vsp_sp_get_rect(vspRect* rect, int32_t* units) {
    char name[256];
    int32_t a[4];
    double e[4];
    vspGetPlotInfo(name, units, &a[0], &a[1], &a[2], &a[3], &e[0], &e[1], &e[2], &e[3]);
    if (vspDoingWindowPlot) {
        *rect = {double(a[0]), double(a[1]), double(a[2]), double(a[3])};
    } else {
        *rect = {e[0], e[1], e[2], e[3]};
    }
    return 1;
}

/*
 * vsp_convert_from_user_units --
 *     Turns lengths on the paper (inches, or millimetres in metric mode)
 *     into the scales that give the plot those lengths.
 * Results:
 *     False, x and y unchanged, when the extent has no width or height.
 */
int vsp_convert_from_user_units(double* x, double* y) {
    vspRect r;
    int32_t units;
    vsp_sp_get_rect(&r, &units);
    double w = r.x1 - r.x0, h = r.y1 - r.y0;
    if (w == 0 || h == 0 || units <= 0) return 0;
    double vx = *x, vy = *y;
    if (deviceMetric()) {
        vx /= 25.4;
        vy /= 25.4;
    }
    vx = vx * units / w;
    vy = vy * units / h;
    if (!std::isfinite(vx) || !std::isfinite(vy)) return 0;
    *x = vx;
    *y = vy;
    return 1;
}

/*
 * vsp_convert_to_user_units --
 *     The length on the paper that the scale in text gives the extent's
 *     width (which 1) or height (which 2), as "%.2f" into out (64 bytes).
 * Results:
 *     out; null for another which, a text that is not one number, an
 *     extent without width or height, or a length that does not fit.
 */
char* vsp_convert_to_user_units(int which, const char* text, char* out) {
    if ((which != 1 && which != 2) || text == nullptr) return nullptr;
    char* end = nullptr;
    double v = strtod(text, &end);
    if (end == text || !std::isfinite(v)) return nullptr;
    while (*end == ' ' || *end == '\t' || *end == '\n') end++;
    if (*end != '\0') return nullptr;
    vspRect r;
    int32_t units;
    vsp_sp_get_rect(&r, &units);
    double w = r.x1 - r.x0, h = r.y1 - r.y0;
    if (w == 0 || h == 0 || units <= 0) return nullptr;
    v = v * (which == 1 ? w : h) / units;
    if (deviceMetric()) v *= 25.4;
    // A length too large for a double, or for the text, is none.
    if (!std::isfinite(v) || snprintf(out, 64, "%.2f", v) >= 64) return nullptr;
    return out;
}

/*
 * vspGetStrInList --
 *     Word n of the blank-separated list, the first word numbered first,
 *     into out (size - 1 characters at most); the last word when the list
 *     has fewer.
 * Results:
 *     out; null when n is outside first..last or the list has no word.
 */
char* vspGetStrInList(int n, const char* list, char* out, int size, int first, int last) {
    if (first > last || n < first || n > last || list == nullptr || size < 1) return nullptr;
    std::string found;
    const char* p = list;
    bool any = false;
    for (int i = first; i <= n; i++) {
        p += strspn(p, " ");
        if (*p == '\0') break;
        size_t len = strcspn(p, " ");
        found.assign(p, len);
        any = true;
        p += len;
    }
    if (!any) return nullptr;
    qxStrncpyNullTerm(out, found.c_str(), size);
    return out;
}

/*
 * vspWriteFacMsg --
 *     A message output that prints the text and a newline on standard
 *     output.
 */
int vspWriteFacMsg(qxWord, const char* text) {
    printf("%s\n", text != nullptr ? text : "");
    fflush(stdout);
    return 0;
}
