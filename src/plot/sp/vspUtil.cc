// vspUtil.cc -- remembered plot file names, rounding, quotes, the port-list
// test and the remembered metric choice.

#include "vspUtil.h"

#include "vspInfo.h"

#include "vscmList.h"
#include "vscmPrint.h"

#include "qxMem.h"
#include "qxStr.h"

#include <climits>
#include <cmath>
#include <cstring>

static vspFileNameEntry* fileNames;
static int32_t zbMetric;

/*
 * ----------------------------------------------------------------------
 * Remembered file names
 * ----------------------------------------------------------------------
 */

/*
 * currentSource --
 *     The name of the status window's plot information: the key of the
 *     current plot source.
 */
static void currentSource(char* key) {
    int32_t units, a[4];
    double e[4];
    vspGetPlotInfo(key, &units, &a[0], &a[1], &a[2], &a[3], &e[0], &e[1], &e[2], &e[3]);
}

static vspFileNameEntry* findEntry(const char* key) {
    for (vspFileNameEntry* e = fileNames; e != nullptr; e = e->next) {
        if (strcmp(e->key, key) == 0) return e;
    }
    return nullptr;
}

/*
 * vspAddFileName --
 *     Puts a new entry at the front (255 characters of each text).
 */
void vspAddFileName(const char* key, const char* name) {
    auto* e = static_cast<vspFileNameEntry*>(qxMemMalloc(sizeof(vspFileNameEntry), "vspUtil.cc"));
    qxStrncpyNullTerm(e->key, key, sizeof e->key);
    qxStrncpyNullTerm(e->name, name, sizeof e->name);
    e->next = fileNames;
    fileNames = e;
}

/*
 * vspGetFileName --
 *     The file name remembered for the current plot source; a source met
 *     for the first time is remembered with its own name.
 * Results:
 *     Borrowed until the list changes.
 */
const char* vspGetFileName() {
    char key[256];
    currentSource(key);
    vspFileNameEntry* e = findEntry(key);
    if (e == nullptr) {
        vspAddFileName(key, key);
        e = fileNames;
    }
    return e->name;
}

/*
 * vspUpdateFileName --
 *     Remembers name as the current plot source's file name.
 */
void vspUpdateFileName(const char* name) {
    char key[256];
    currentSource(key);
    vspFileNameEntry* e = findEntry(key);
    if (e == nullptr) {
        vspAddFileName(key, name);
    } else {
        qxStrncpyNullTerm(e->name, name, sizeof e->name);
    }
}

void vspFreeFileNames() {
    while (fileNames != nullptr) {
        vspFileNameEntry* next = fileNames->next;
        qxMemFree(fileNames);
        fileNames = next;
    }
}

/*
 * ----------------------------------------------------------------------
 * Small operations
 * ----------------------------------------------------------------------
 */

/*
 * vsp_round_real --
 *     The integer part of v, plus 1 when the rest is 0.5 or more (positive
 *     halves up, negatives toward zero); held to the 32-bit range, NaN 0.
 */
int32_t vsp_round_real(double v) {
    if (std::isnan(v)) return 0;
    double t = std::trunc(v);
    if (v - t >= 0.5) t += 1;
    if (t >= double(INT32_MAX)) return INT32_MAX;
    if (t <= double(INT32_MIN)) return INT32_MIN;
    return int32_t(t);
}

/*
 * vsp_round_dbl --
 *     Rounds half away from zero.
 */
double vsp_round_dbl(double v) {
    return v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
}

/*
 * vsp_strip_quotes --
 *     Removes every double quote from text, in place.
 */
void vsp_strip_quotes(char* text) {
    if (text == nullptr) return;
    char* out = text;
    for (const char* p = text; *p != '\0'; p++) {
        if (*p != '"') *out++ = *p;
    }
    *out = '\0';
}

/*
 * vsp_is_valid_port --
 *     Whether an element of the script list, printed and without its
 *     double quotes, is name (ignoring case).
 */
int vsp_is_valid_port(vscmSexp list, const char* name) {
    char text[512];
    for (; vscmIsCons(list); list = vscmCdr(list)) {
        qxStrncpyNullTerm(text, vscmSexpToString(vscmCar(list)), sizeof text);
        vsp_strip_quotes(text);
        if (qxStrIcmp(text, name) == 0) return 1;
    }
    return 0;
}

void vsp_set_zbmet(int32_t value) {
    zbMetric = value;
}

int32_t vsp_get_zbmet() {
    return zbMetric;
}
