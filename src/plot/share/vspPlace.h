// vspPlace.h -- plot rectangles and the placement transforms: 3x3
// matrices that rotate a picture (a quarter turn to fit, or any angle),
// scale it to fit a target or by given scales, and move it to the target,
// centred or at a corner offset.
//
// Points are row vectors multiplied on the left: x' = x*m00 + y*m10 + m20,
// y' = x*m01 + y*m11 + m21; vsp_concatenate (out, a, b) is "first a, then
// b".  Rectangles are four doubles; "ordered" means x0 <= x1, y0 <= y1.
// A source of zero width or height is fitted with scale 1.0 on that axis,
// and a rotation below 0 is taken as the same turn in 0..359 wherever a
// quadrant is chosen, so every placement of finite rectangles is finite.

#pragma once

#include "vspDevInfo.h"

#include <cstdint>
#include <cstdio>

typedef double vspMatrix[3][3];

typedef struct vspPoint {
    double x, y, w;
} vspPoint;

// A matrix of any size over storage of the caller's.
typedef struct vspGenMatrix {
    double* data;           // rows x cols, row-major
    int rows, cols;
} vspGenMatrix;

extern const vspMatrix vspIdentity;
// Device units to the placement space and back (vsp_prep_for).
extern vspMatrix vspAdj_ri;
extern vspMatrix vspAdj_ir;
// 0: the quarter-turn test never turns.
extern int32_t vspDoingBestFit;

// The kinds vsp_m33type tells apart (OR-ed).
enum { VSP_M33_MOVE = 1, VSP_M33_SCALE = 2, VSP_M33_TURN = 4 };

/*
 * A placement request (vsp_creatctm).  The picture `source` (user units,
 * `units` per inch) is placed on a paper of `dev`: the chosen paper, or
 * place `paper` - 1; its printable area is the target, or its sheet with
 * `sheetTarget`.  Modes: without flags the picture is fitted, centred, and
 * given a quarter turn when that fits it better; `scaled` uses sx and sy
 * (1.0: natural size) in place of the fit; `cornered` puts it at the
 * corner offset (tx, ty), in inches (millimetres on a metric device),
 * measured from the target corner the turned picture's lower-left corner
 * comes to; `noBestFit` never turns it for the fit.  `degrees` turns it
 * further.  The answers are `kind` (vsp_m33type of the result) and `scale`
 * (the fit's scale, in device units per user unit).
 */
typedef struct vspCtmRequest {
    int32_t kind;           // out
    int32_t scaled;         // mode flags
    int32_t cornered;
    int32_t noBestFit;
    int32_t degrees;
    int32_t sheetTarget;
    int32_t paper;          // 0: the chosen paper (vspDefPaperIndex)
    double sx, sy;          // 1.0
    double tx, ty;          // 0.0
    double dotsX, dotsY;    // 0.0: the device's (per mm when metric)
    double scale;           // out
    double units;           // 100.0
    const vspDevInfo* dev;
    const vspRect* source;
} vspCtmRequest;

/*
 * Rectangles.
 */

void vsp_init_rect(vspRect* r);
void vsp_copy_rect(vspRect* to, const vspRect* from);
void vsp_stk_copy_rect(vspRect* to, const vspRect* from);
int vsp_get_rect(vspRect* r, const char* text);
void vsp_print_rect(FILE* stream, const vspRect* r);
void vsp_norm_rect(vspRect* r);
void vsp_to_origin_rect(vspRect* r);
void vsp_round_rect(vspRect* r);
void vsp_trans_rect(const vspMatrix m, vspRect* r);

/*
 * Matrices.
 */

void vsp_getrotmat(vspMatrix m, double degrees);
void vsp_getscalemat(vspMatrix m, double sx, double sy);
void vsp_gettransmat(vspMatrix m, double tx, double ty);
int vsp_concatenate(vspMatrix out, const vspMatrix a, const vspMatrix b);
// A point through m (out may be p); its w becomes 1.  Inline: placements
// send many points through one matrix.
inline void vsp_transform(vspPoint* out, const vspPoint* p, const vspMatrix m) {
    double x = p->x * m[0][0] + p->y * m[1][0] + m[2][0];
    double y = p->x * m[0][1] + p->y * m[1][1] + m[2][1];
    out->x = x;
    out->y = y;
    out->w = 1.0;
}
void vsp_m33copy(const vspMatrix from, vspMatrix to);
double vsp_m33det(const vspMatrix m);
int vsp_m33inv(vspMatrix out, const vspMatrix m);
int vsp_m33type(const vspMatrix m);
void vsp_printm33(const vspMatrix m);
void vsp_genfrom(vspGenMatrix* g, double* data, int rows, int cols);
void vsp_genmatcopy(const vspGenMatrix* from, vspGenMatrix* to);
int vsp_matmult(const vspGenMatrix* a, const vspGenMatrix* b, vspGenMatrix* out);
void vsp_printmatrix(const vspGenMatrix* g);

/*
 * Placement.
 */

void vsp_scale_from_rects(double* s, const vspRect* target, const vspRect* source);
void vsp_scales_from_rects(double* sx, double* sy, const vspRect* target, const vspRect* source);
void vsp_center_offs_from_rects(double* dx, double* dy, const vspRect* a, const vspRect* b);
int vsp_do_a_turn(const vspRect* a, const vspRect* b);
void vsp_ctm_from_rects(vspMatrix m, double* s, const vspRect* target, const vspRect* source,
                        double degrees, int scaleFirst);
void vsp_scaled_ctm_from_rects(vspMatrix m, const vspRect* target, const vspRect* source,
                               double degrees, double sx, double sy, int scaleFirst);
void vsp_sctr_ctm_from_rects(vspMatrix m, const vspRect* source, const vspRect* target,
                             double degrees, double sx, double sy, double dx, double dy,
                             int scaleFirst);
void vsp_find_best_ctm(vspMatrix m, const vspRect* target, const vspRect* source);
void vsp_find_best_ctm_no_rot(vspMatrix m, const vspRect* target, const vspRect* source);
void vsp_get_def_ctm(vspMatrix m, const vspRect* target, const vspRect* source);
void vsp_ctm_fit_n_inf(vspMatrix m, double* s, double* degrees, double* tx, double* ty,
                       const vspRect* target, const vspRect* source);
void vsp_ctm_sca_n_inf(vspMatrix m, double sx, double sy, double* degrees, double* tx,
                       double* ty, const vspRect* target, const vspRect* source);
void vsp_prep_for(vspRect* area, vspRect* sheet, double* otx, double* oty, double* osx,
                  double* osy, double tx, double ty, double sx, double sy, double dotsX,
                  double dotsY, double units);
void vsp_plc_get_def_scale(double* sx, double* sy, const vspRect* target, const vspRect* extents,
                           double dotsX, double dotsY, double units, double degrees, int bestFit);
void vsp_plc_def_trns_str(double* x, double* y, const vspRect* area, const vspRect* extents,
                          const vspRect* sheet, double sx, double sy, double dotsX, double dotsY,
                          double degrees, int bestFit);
double vsp_degfromrect(const vspRect* r);
void vsp_decompose(const vspMatrix m, double* degrees, double* sx, double* sy, int rotateFirst);
double vsp_find_transformed_length(const vspMatrix m, double length, int alongX);
void vsp_crctm_inf_init(vspCtmRequest* request);
int vsp_creatctm(vspCtmRequest* request, vspMatrix m);
