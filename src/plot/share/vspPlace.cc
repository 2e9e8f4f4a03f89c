// vspPlace.cc -- plot rectangles, 3x3 matrices and the placement
// transforms that put a picture on a sheet.

#include "vspPlace.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

const vspMatrix vspIdentity = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
vspMatrix vspAdj_ri = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
vspMatrix vspAdj_ir = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
int32_t vspDoingBestFit = 1;

static const double pi = 3.14159265358979323846;

/*
 * ----------------------------------------------------------------------
 * Rectangles
 * ----------------------------------------------------------------------
 */

void vsp_init_rect(vspRect* r) {
    r->x0 = r->y0 = r->x1 = r->y1 = 0.0;
}

void vsp_copy_rect(vspRect* to, const vspRect* from) {
    *to = *from;
}

void vsp_stk_copy_rect(vspRect* to, const vspRect* from) {
    *to = *from;
}

/*
 * readInt --
 *     One decimal integer at *p (after blanks), within the 32-bit range.
 * Results:
 *     True with *v, *p moved past it.
 */
static bool readInt(const char** p, double* v) {
    char* end = nullptr;
    errno = 0;
    long n = strtol(*p, &end, 10);
    if (end == *p || errno == ERANGE || n < INT32_MIN || n > INT32_MAX) return false;
    *v = double(n);
    *p = end;
    return true;
}

/*
 * vsp_get_rect --
 *     Reads four integers "x0 y0 x1 y1" from text.
 * Results:
 *     True when all four were read; false leaves r as it was.
 */
int vsp_get_rect(vspRect* r, const char* text) {
    if (text == nullptr) return 0;
    double v[4];
    const char* p = text;
    for (double& x : v) {
        if (!readInt(&p, &x)) return 0;
    }
    r->x0 = v[0];
    r->y0 = v[1];
    r->x1 = v[2];
    r->y1 = v[3];
    return 1;
}

void vsp_print_rect(FILE* stream, const vspRect* r) {
    fprintf(stream, "%f %f %f %f\n", r->x0, r->y0, r->x1, r->y1);
}

/*
 * vsp_norm_rect --
 *     Orders the corners: lower-left first.
 */
void vsp_norm_rect(vspRect* r) {
    if (r->x0 > r->x1) std::swap(r->x0, r->x1);
    if (r->y0 > r->y1) std::swap(r->y0, r->y1);
}

/*
 * vsp_to_origin_rect --
 *     Moves the rectangle's lower-left corner to the origin.
 */
void vsp_to_origin_rect(vspRect* r) {
    if (r->x0 != 0) {
        r->x1 -= r->x0;
        r->x0 = 0;
    }
    if (r->y0 != 0) {
        r->y1 -= r->y0;
        r->y0 = 0;
    }
}

/*
 * roundHalfAway --
 *     Rounds half away from zero, held to the 32-bit range (NaN gives 0).
 */
static double roundHalfAway(double v) {
    if (std::isnan(v)) return 0;
    double r = v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
    if (r > INT32_MAX) return INT32_MAX;
    if (r < INT32_MIN) return INT32_MIN;
    return r;
}

void vsp_round_rect(vspRect* r) {
    r->x0 = roundHalfAway(r->x0);
    r->y0 = roundHalfAway(r->y0);
    r->x1 = roundHalfAway(r->x1);
    r->y1 = roundHalfAway(r->y1);
}

/*
 * vsp_trans_rect --
 *     Transforms both corners of r in place (no ordering).
 */
void vsp_trans_rect(const vspMatrix m, vspRect* r) {
    vspPoint a = {r->x0, r->y0, 1}, b = {r->x1, r->y1, 1};
    vsp_transform(&a, &a, m);
    vsp_transform(&b, &b, m);
    r->x0 = a.x;
    r->y0 = a.y;
    r->x1 = b.x;
    r->y1 = b.y;
}

static double width(const vspRect* r) {
    return std::fabs(r->x1 - r->x0);
}

static double height(const vspRect* r) {
    return std::fabs(r->y1 - r->y0);
}

/*
 * ----------------------------------------------------------------------
 * Matrices
 * ----------------------------------------------------------------------
 */

/*
 * wholeDegrees --
 *     An angle as whole degrees in 0..359 (the same turn).
 */
static int wholeDegrees(double degrees) {
    if (!std::isfinite(degrees)) return 0;
    int r = int(std::fmod(std::trunc(degrees), 360.0));
    return r < 0 ? r + 360 : r;
}

/*
 * vsp_getrotmat --
 *     The counter-clockwise rotation by whole degrees; quarter turns exact.
 */
void vsp_getrotmat(vspMatrix m, double degrees) {
    vsp_m33copy(vspIdentity, m);
    int r = wholeDegrees(degrees);
    double c, s;
    switch (r) {
    case 0: c = 1, s = 0; break;
    case 90: c = 0, s = 1; break;
    case 180: c = -1, s = 0; break;
    case 270: c = 0, s = -1; break;
    default:
        c = std::cos(r * 2 * pi / 360);
        s = std::sin(r * 2 * pi / 360);
        break;
    }
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
}

void vsp_getscalemat(vspMatrix m, double sx, double sy) {
    vsp_m33copy(vspIdentity, m);
    m[0][0] = sx;
    m[1][1] = sy;
}

void vsp_gettransmat(vspMatrix m, double tx, double ty) {
    vsp_m33copy(vspIdentity, m);
    m[2][0] = tx;
    m[2][1] = ty;
}

/*
 * vsp_concatenate --
 *     out = a x b: a point goes through a, then b.  out may be a or b.
 */
int vsp_concatenate(vspMatrix out, const vspMatrix a, const vspMatrix b) {
    vspMatrix t;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            t[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
        }
    }
    vsp_m33copy(t, out);
    return 0;
}

void vsp_m33copy(const vspMatrix from, vspMatrix to) {
    if (from != to) memcpy(to, from, sizeof(vspMatrix));
}

/*
 * vsp_m33det --
 *     The determinant, expanded along the first row.
 */
double vsp_m33det(const vspMatrix m) {
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

/*
 * vsp_m33inv --
 *     The inverse by cofactors.
 * Results:
 *     0; -1 (out untouched) when the determinant is 0.
 */
int vsp_m33inv(vspMatrix out, const vspMatrix m) {
    double d = vsp_m33det(m);
    if (d == 0.0) return -1;
    vspMatrix t;
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            // The cofactor of m[j][i] (transposed), from the rows and
            // columns other than j and i, taken cyclically.
            int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
            t[i][j] = (m[r0][c0] * m[r1][c1] - m[r0][c1] * m[r1][c0]) / d;
        }
    }
    vsp_m33copy(t, out);
    return 0;
}

/*
 * vsp_m33type --
 *     What a matrix does: VSP_M33_MOVE (a translation), VSP_M33_SCALE (a
 *     scale other than 1 on an axis), VSP_M33_TURN (rotation or shear);
 *     0 for the identity.
 */
int vsp_m33type(const vspMatrix m) {
    int kind = 0;
    if (m[2][0] != 0 || m[2][1] != 0) kind |= VSP_M33_MOVE;
    if (m[0][1] != 0 || m[1][0] != 0) {
        kind |= VSP_M33_TURN;
        double lx = std::hypot(m[0][0], m[0][1]), ly = std::hypot(m[1][0], m[1][1]);
        if (std::fabs(lx - 1) > 1e-12 || std::fabs(ly - 1) > 1e-12) kind |= VSP_M33_SCALE;
    } else if (m[0][0] != 1 || m[1][1] != 1) {
        kind |= VSP_M33_SCALE;
    }
    return kind;
}

static void printRows(const double* data, int rows, int cols) {
    for (int i = 0; i < rows; i++) {
        for (int j = 0; j < cols; j++) printf("%f ", data[i * cols + j]);
        printf("\n");
    }
    printf("\n");
}

void vsp_printm33(const vspMatrix m) {
    printRows(&m[0][0], 3, 3);
}

void vsp_genfrom(vspGenMatrix* g, double* data, int rows, int cols) {
    g->data = data;
    g->rows = rows;
    g->cols = cols;
}

/*
 * vsp_genmatcopy --
 *     Copies from into to when to has at least as many rows and room for
 *     all the numbers; to takes over from's shape.  Otherwise nothing.
 */
void vsp_genmatcopy(const vspGenMatrix* from, vspGenMatrix* to) {
    if (to->rows < from->rows || to->rows * to->cols < from->rows * from->cols) return;
    memmove(to->data, from->data, sizeof(double) * size_t(from->rows * from->cols));
    to->rows = from->rows;
    to->cols = from->cols;
}

/*
 * vsp_matmult --
 *     out = a x b.
 * Results:
 *     0; -1 (out untouched) when the shapes do not fit.
 */
int vsp_matmult(const vspGenMatrix* a, const vspGenMatrix* b, vspGenMatrix* out) {
    if (a->cols != b->rows || out->rows * out->cols < a->rows * b->cols) return -1;
    double* t = static_cast<double*>(calloc(size_t(a->rows * b->cols) + 1, sizeof(double)));
    for (int i = 0; i < a->rows; i++) {
        for (int j = 0; j < b->cols; j++) {
            double sum = 0;
            for (int k = 0; k < a->cols; k++) sum += a->data[i * a->cols + k] * b->data[k * b->cols + j];
            t[i * b->cols + j] = sum;
        }
    }
    memcpy(out->data, t, sizeof(double) * size_t(a->rows * b->cols));
    free(t);
    out->rows = a->rows;
    out->cols = b->cols;
    return 0;
}

void vsp_printmatrix(const vspGenMatrix* g) {
    printRows(g->data, g->rows, g->cols);
}

/*
 * ----------------------------------------------------------------------
 * Fitting
 * ----------------------------------------------------------------------
 */

/*
 * quotient --
 *     target / source for a fit; 0 when the source has no extent (it
 *     takes no part in the fit).
 */
static double quotient(double target, double source) {
    if (source == 0) return 0;
    double q = target / source;
    return std::isfinite(q) ? q : 0;
}

/*
 * vsp_scales_from_rects --
 *     The scales that make source as wide and as high as target; an axis
 *     on which the source has no extent takes the other's, and 1.0 when
 *     neither has one.
 */
void vsp_scales_from_rects(double* sx, double* sy, const vspRect* target, const vspRect* source) {
    double qx = quotient(width(target), width(source));
    double qy = quotient(height(target), height(source));
    if (width(source) == 0) qx = qy;
    if (height(source) == 0) qy = qx;
    if (width(source) == 0 && height(source) == 0) qx = qy = 1.0;
    *sx = qx;
    *sy = qy;
}

/*
 * vsp_scale_from_rects --
 *     The uniform scale that fits source into target: the smaller of the
 *     two of vsp_scales_from_rects.
 */
void vsp_scale_from_rects(double* s, const vspRect* target, const vspRect* source) {
    double sx, sy;
    vsp_scales_from_rects(&sx, &sy, target, source);
    *s = sx < sy ? sx : sy;
}

void vsp_center_offs_from_rects(double* dx, double* dy, const vspRect* a, const vspRect* b) {
    *dx = (width(a) - width(b)) / 2;
    *dy = (height(a) - height(b)) / 2;
}

/*
 * vsp_do_a_turn --
 *     Whether a quarter turn fits picture b better into a: one is upright
 *     and the other lying (whole-unit sizes); never for a square a, nor
 *     while vspDoingBestFit is 0.
 */
int vsp_do_a_turn(const vspRect* a, const vspRect* b) {
    if (!vspDoingBestFit) return 0;
    double aw = std::trunc(width(a)), ah = std::trunc(height(a));
    double bw = std::trunc(width(b)), bh = std::trunc(height(b));
    // Aspects compared without dividing: h > w is "above 1".
    if (ah > aw) return bh < bw;
    if (ah < aw) return bh > bw;
    return 0;
}

/*
 * turnAndScale --
 *     The first two steps of a placement: rotate and scale the source, in
 *     either order; with fit, the scale fits it into target (into *s).
 *     R receives the source after both, ordered.
 */
static void turnAndScale(vspMatrix first, vspMatrix second, vspRect* R, double* s,
                         const vspRect* target, const vspRect* source, double degrees,
                         int scaleFirst, bool fit, double sx, double sy) {
    *R = *source;
    if (scaleFirst) {
        if (fit) {
            vsp_scale_from_rects(s, target, R);
            sx = sy = *s;
        }
        vsp_getscalemat(first, sx, sy);
        vsp_trans_rect(first, R);
        vsp_norm_rect(R);
        vsp_getrotmat(second, degrees);
    } else {
        vsp_getrotmat(first, degrees);
        vsp_trans_rect(first, R);
        vsp_norm_rect(R);
        if (fit) {
            vsp_scale_from_rects(s, target, R);
            sx = sy = *s;
        }
        vsp_getscalemat(second, sx, sy);
    }
    vsp_trans_rect(second, R);
    vsp_norm_rect(R);
}

/*
 * centred --
 *     m := first x second x (R's lower-left onto T's) x (centring in T).
 */
static void centred(vspMatrix m, const vspMatrix first, const vspMatrix second,
                    const vspRect* R, const vspRect* target) {
    vspMatrix move, centre;
    vsp_gettransmat(move, target->x0 - R->x0, target->y0 - R->y0);
    double dx, dy;
    vsp_center_offs_from_rects(&dx, &dy, target, R);
    vsp_gettransmat(centre, dx, dy);
    vsp_concatenate(m, first, second);
    vsp_concatenate(m, m, move);
    vsp_concatenate(m, m, centre);
}

/*
 * vsp_ctm_from_rects --
 *     Fits source into target turned by degrees and centres it; the scale
 *     in *s.  With scaleFirst the scale is found before the turn.
 */
void vsp_ctm_from_rects(vspMatrix m, double* s, const vspRect* target, const vspRect* source,
                        double degrees, int scaleFirst) {
    vspMatrix first, second;
    vspRect R;
    turnAndScale(first, second, &R, s, target, source, degrees, scaleFirst, true, 0, 0);
    centred(m, first, second, &R, target);
}

/*
 * vsp_scaled_ctm_from_rects --
 *     Scales source by sx, sy, turns it and centres it in target.
 */
void vsp_scaled_ctm_from_rects(vspMatrix m, const vspRect* target, const vspRect* source,
                               double degrees, double sx, double sy, int scaleFirst) {
    vspMatrix first, second;
    vspRect R;
    double s;
    turnAndScale(first, second, &R, &s, target, source, degrees, scaleFirst, false, sx, sy);
    centred(m, first, second, &R, target);
}

/*
 * vsp_sctr_ctm_from_rects --
 *     Scales and turns source and puts it at the corner offset (dx, dy),
 *     measured in the turned picture, from the target corner to which its
 *     lower-left corner has come.
 */
void vsp_sctr_ctm_from_rects(vspMatrix m, const vspRect* source, const vspRect* target,
                             double degrees, double sx, double sy, double dx, double dy,
                             int scaleFirst) {
    vspMatrix first, second, move;
    vspRect R;
    double s;
    turnAndScale(first, second, &R, &s, target, source, degrees, scaleFirst, false, sx, sy);
    int r = wholeDegrees(degrees);
    double tx, ty;
    if (r < 90) {
        R.x0 -= dx, R.y0 -= dy;
        tx = target->x0 - R.x0, ty = target->y0 - R.y0;
    } else if (r < 180) {
        R.x1 += dy, R.y0 -= dx;
        tx = target->x1 - R.x1, ty = target->y0 - R.y0;
    } else if (r < 270) {
        R.x1 += dx, R.y1 += dy;
        tx = target->x1 - R.x1, ty = target->y1 - R.y1;
    } else {
        R.x0 -= dy, R.y1 += dx;
        tx = target->x0 - R.x0, ty = target->y1 - R.y1;
    }
    vsp_gettransmat(move, tx, ty);
    vsp_concatenate(m, first, second);
    vsp_concatenate(m, m, move);
}

/*
 * vsp_find_best_ctm --
 *     Turns source a quarter when that fits it better, fits it into target
 *     and centres it.
 */
void vsp_find_best_ctm(vspMatrix m, const vspRect* target, const vspRect* source) {
    // vsp_ctm_from_rects with 0 or 90 degrees, turned first, in closed
    // form: a quarter turn takes (x, y) to (-y, x).
    bool turn = vsp_do_a_turn(target, source);
    const vspRect* S = source;
    vspRect R;
    if (turn) {
        R.x0 = -std::max(S->y0, S->y1);
        R.y0 = std::min(S->x0, S->x1);
        R.x1 = R.x0 + height(S);
        R.y1 = R.y0 + width(S);
    } else {
        R = {std::min(S->x0, S->x1), std::min(S->y0, S->y1), 0, 0};
        R.x1 = R.x0 + width(S);
        R.y1 = R.y0 + height(S);
    }
    double tw = width(target), th = height(target), rw = width(&R), rh = height(&R);
    double k;
    if (rw > 0 && rh > 0) {
        double qx = tw / rw, qy = th / rh;
        k = qx < qy ? qx : qy;
        if (!std::isfinite(k)) vsp_scale_from_rects(&k, target, &R);
    } else {
        vsp_scale_from_rects(&k, target, &R);
    }
    double c = turn ? 0 : k, s = turn ? k : 0;
    m[0][0] = c, m[0][1] = s, m[0][2] = 0;
    m[1][0] = -s, m[1][1] = c, m[1][2] = 0;
    m[2][0] = target->x0 - R.x0 * k + (tw - rw * k) / 2;
    m[2][1] = target->y0 - R.y0 * k + (th - rh * k) / 2;
    m[2][2] = 1;
}

/*
 * vsp_find_best_ctm_no_rot --
 *     Stretches source onto target, each axis on its own (1.0 where the
 *     source has no extent).
 */
void vsp_find_best_ctm_no_rot(vspMatrix m, const vspRect* target, const vspRect* source) {
    double sx = width(source) != 0 ? quotient(width(target), width(source)) : 1.0;
    double sy = height(source) != 0 ? quotient(height(target), height(source)) : 1.0;
    vspMatrix scale, move;
    vsp_getscalemat(scale, sx, sy);
    vspRect R = *source;
    vsp_trans_rect(scale, &R);
    vsp_norm_rect(&R);
    vsp_gettransmat(move, target->x0 - R.x0, target->y0 - R.y0);
    vsp_concatenate(m, scale, move);
}

/*
 * vsp_get_def_ctm --
 *     Natural size, a quarter turn when that fits better, centred.
 */
void vsp_get_def_ctm(vspMatrix m, const vspRect* target, const vspRect* source) {
    vsp_scaled_ctm_from_rects(m, target, source, vsp_do_a_turn(target, source) ? 90 : 0, 1.0, 1.0,
                              1);
}

/*
 * vsp_ctm_fit_n_inf --
 *     The fit of vsp_ctm_from_rects (turned first, a quarter when that fits
 *     better), with its scale, angle and translation.
 */
void vsp_ctm_fit_n_inf(vspMatrix m, double* s, double* degrees, double* tx, double* ty,
                       const vspRect* target, const vspRect* source) {
    *degrees = vsp_do_a_turn(target, source) ? 90 : 0;
    vsp_ctm_from_rects(m, s, target, source, *degrees, 0);
    *tx = m[2][0];
    *ty = m[2][1];
}

/*
 * vsp_ctm_sca_n_inf --
 *     The same with the given scales in place of the fit.
 */
void vsp_ctm_sca_n_inf(vspMatrix m, double sx, double sy, double* degrees, double* tx,
                       double* ty, const vspRect* target, const vspRect* source) {
    *degrees = vsp_do_a_turn(target, source) ? 90 : 0;
    vsp_scaled_ctm_from_rects(m, target, source, *degrees, sx, sy, 1);
    *tx = m[2][0];
    *ty = m[2][1];
}

/*
 * ----------------------------------------------------------------------
 * The settings' computations
 * ----------------------------------------------------------------------
 */

/*
 * vsp_prep_for --
 *     Brings a paper's area and sheet (device units), a translation and
 *     scales into the placement space: device units when both axes have
 *     the same dots per unit, else inches (or millimetres).
 * Side effects:
 *     Sets vspAdj_ri and vspAdj_ir; area and sheet are transformed.
 */
void vsp_prep_for(vspRect* area, vspRect* sheet, double* otx, double* oty, double* osx,
                  double* osy, double tx, double ty, double sx, double sy, double dotsX,
                  double dotsY, double units) {
    if (!(units > 0)) units = 100.0;
    if (dotsX == dotsY) {
        *otx = tx * dotsX;
        *oty = ty * dotsX;
        *osx = sx * dotsX / units;
        *osy = sy * dotsX / units;
        vsp_m33copy(vspIdentity, vspAdj_ri);
        vsp_m33copy(vspIdentity, vspAdj_ir);
    } else {
        *otx = tx;
        *oty = ty;
        *osx = sx / units;
        *osy = sy / units;
        vsp_getscalemat(vspAdj_ri, 1 / dotsX, 1 / dotsY);
        vsp_getscalemat(vspAdj_ir, dotsX, dotsY);
    }
    if (area != nullptr) vsp_trans_rect(vspAdj_ri, area);
    if (sheet != nullptr) vsp_trans_rect(vspAdj_ri, sheet);
}

/*
 * vsp_plc_get_def_scale --
 *     The scales (user units to inches, times units per inch) that make
 *     the extents, turned as the placement would turn them, as wide and as
 *     high as target (device units).  The caller takes the smaller.
 */
void vsp_plc_get_def_scale(double* sx, double* sy, const vspRect* target, const vspRect* extents,
                           double dotsX, double dotsY, double units, double degrees, int bestFit) {
    vspDoingBestFit = bestFit;
    vsp_getscalemat(vspAdj_ri, 1 / dotsX, 1 / dotsY);
    vspRect t = *target;
    vsp_trans_rect(vspAdj_ri, &t);
    double turn = vsp_do_a_turn(&t, extents) ? 90 : 0;
    vspMatrix rot;
    vsp_getrotmat(rot, turn + degrees);
    vspRect e = *extents;
    vsp_trans_rect(rot, &e);
    vsp_norm_rect(&e);
    double qx, qy;
    vsp_scales_from_rects(&qx, &qy, target, &e);
    *sx = qx * units / dotsX;
    *sy = qy * units / dotsY;
}

/*
 * vsp_plc_def_trns_str --
 *     The corner offset, in inches (or millimetres), at which the picture
 *     placed with the scales, centred on the sheet, lies from the sheet
 *     corner that its turned lower-left corner faces.  area, sheet and the
 *     scales are those of vsp_prep_for.
 */
void vsp_plc_def_trns_str(double* x, double* y, const vspRect* area, const vspRect* extents,
                          const vspRect* sheet, double sx, double sy, double dotsX, double dotsY,
                          double degrees, int bestFit) {
    vspDoingBestFit = bestFit;
    double turn = vsp_do_a_turn(area, extents) ? 90 : 0;
    vspMatrix m;
    vsp_scaled_ctm_from_rects(m, sheet, extents, turn + degrees, sx, sy, 1);
    vsp_concatenate(m, m, vspAdj_ir);
    vspRect P = *extents, S = *sheet;
    vsp_trans_rect(m, &P);
    vsp_norm_rect(&P);
    vsp_trans_rect(vspAdj_ir, &S);
    vsp_norm_rect(&S);
    int r = wholeDegrees(turn + degrees);
    double ox, oy;
    if (r < 90) {
        ox = P.x0 - S.x0, oy = P.y0 - S.y0;
    } else if (r < 180) {
        ox = P.y0 - S.y0, oy = S.x1 - P.x1;
    } else if (r < 270) {
        ox = S.x1 - P.x1, oy = S.y1 - P.y1;
    } else {
        ox = S.y1 - P.y1, oy = P.x0 - S.x0;
    }
    *x = ox / dotsX;
    *y = oy / dotsY;
}

/*
 * ----------------------------------------------------------------------
 * Decomposition
 * ----------------------------------------------------------------------
 */

/*
 * vsp_degfromrect --
 *     The angle of the segment (x0, y0)-(x1, y1), in degrees 0..360.
 */
double vsp_degfromrect(const vspRect* r) {
    double dx = r->x1 - r->x0, dy = r->y1 - r->y0;
    if (dy == 0) return dx > 0 ? 0 : 180;
    if (dx == 0) return dy > 0 ? 90 : 270;
    double a = std::atan(dy / dx) * 360 / (2 * pi);
    if (dx < 0) return 180 + a;
    return dy > 0 ? a : 360 + a;
}

static void unitSegment(const vspMatrix m, double length, int alongX, vspRect* seg) {
    vspPoint o = {0, 0, 1}, e = {alongX ? length : 0, alongX ? 0 : length, 1};
    vsp_transform(&o, &o, m);
    vsp_transform(&e, &e, m);
    *seg = {o.x, o.y, e.x, e.y};
}

static double segmentLength(const vspRect* s) {
    return std::hypot(s->x1 - s->x0, s->y1 - s->y0);
}

double vsp_find_transformed_length(const vspMatrix m, double length, int alongX) {
    vspRect seg;
    unitSegment(m, length, alongX, &seg);
    return segmentLength(&seg);
}

/*
 * vsp_decompose --
 *     The rotation and the two scales of m: with rotateFirst the angle is
 *     measured and taken off before the scales are, otherwise the scales
 *     are measured and taken off before the angle is.
 */
void vsp_decompose(const vspMatrix m, double* degrees, double* sx, double* sy, int rotateFirst) {
    vspRect seg;
    vspMatrix rest;
    if (rotateFirst) {
        unitSegment(m, 1, 1, &seg);
        *degrees = vsp_degfromrect(&seg);
        vspMatrix back;
        vsp_getrotmat(back, -*degrees);
        vsp_concatenate(rest, m, back);
        *sx = vsp_find_transformed_length(rest, 1, 1);
        *sy = vsp_find_transformed_length(rest, 1, 0);
    } else {
        *sx = vsp_find_transformed_length(m, 1, 1);
        *sy = vsp_find_transformed_length(m, 1, 0);
        vspMatrix unscale;
        vsp_getscalemat(unscale, *sx != 0 ? 1 / *sx : 1, *sy != 0 ? 1 / *sy : 1);
        vsp_concatenate(rest, unscale, m);
        unitSegment(rest, 1, 1, &seg);
        *degrees = vsp_degfromrect(&seg);
    }
}

/*
 * ----------------------------------------------------------------------
 * The general entry
 * ----------------------------------------------------------------------
 */

void vsp_crctm_inf_init(vspCtmRequest* q) {
    memset(q, 0, sizeof *q);
    q->sx = q->sy = 1.0;
    q->units = 100.0;
}

/*
 * vsp_creatctm --
 *     Builds the placement of a request (vspPlace.h) from user units to
 *     device units.
 * Results:
 *     0; -1 when the request has no device, no source or no such paper.
 */
int vsp_creatctm(vspCtmRequest* q, vspMatrix m) {
    if (q->dev == nullptr || q->source == nullptr) return -1;
    const vspDevInfo* dev = q->dev;
    int place = q->paper > 0 ? q->paper - 1 : vspDefPaperIndex;
    if (place < 0 || place >= VSP_PAPERS || dev->papers[place].name[0] == '\0') return -1;
    double dx = q->dotsX, dy = q->dotsY;
    if (!(dx > 0) || !(dy > 0)) {
        dx = dev->metric ? dev->dotsPerMmX : dev->dotsPerInchX;
        dy = dev->metric ? dev->dotsPerMmY : dev->dotsPerInchY;
    }
    double units = q->units > 0 ? q->units : 100.0;
    if (dev->metric) units /= 25.4;
    vspRect area = dev->papers[place].area, sheet = dev->papers[place].sheet;
    double tx, ty, sx, sy;
    vsp_prep_for(&area, &sheet, &tx, &ty, &sx, &sy, q->tx, q->ty, q->sx, q->sy, dx, dy, units);
    const vspRect* target = q->sheetTarget ? &sheet : &area;
    // The picture in placement units: the fit scales from there.
    vspRect source = *q->source;
    vspMatrix toUnits;
    double perUnit = dx == dy ? dx / units : 1 / units;
    vsp_getscalemat(toUnits, perUnit, perUnit);
    vsp_trans_rect(toUnits, &source);

    vspDoingBestFit = !q->noBestFit;
    vspMatrix place_;
    double fit, turn, ftx, fty;
    vsp_ctm_fit_n_inf(place_, &fit, &turn, &ftx, &fty, target, &source);
    double degrees = turn + q->degrees;
    // The given scales act on the picture already in placement units.
    double gx = sx / perUnit, gy = sy / perUnit;
    if (q->cornered) {
        vsp_sctr_ctm_from_rects(place_, &source, target, degrees, q->scaled ? gx : fit,
                                q->scaled ? gy : fit, tx, ty, q->scaled);
    } else if (q->scaled) {
        if (q->degrees == 0) {
            vsp_ctm_sca_n_inf(place_, gx, gy, &turn, &ftx, &fty, target, &source);
        } else {
            vsp_scaled_ctm_from_rects(place_, target, &source, degrees, gx, gy, 1);
        }
    } else if (q->degrees == 0 && !q->noBestFit) {
        vsp_find_best_ctm(place_, target, &source);
    } else {
        vsp_ctm_from_rects(place_, &fit, target, &source, degrees, 0);
    }
    q->scale = fit * perUnit;
    vsp_concatenate(m, toUnits, place_);
    vsp_concatenate(m, m, vspAdj_ir);
    q->kind = vsp_m33type(m);
    return 0;
}
