// qxFl.cc -- small real-number helpers: rounding, square root, and sine and
// cosine of whole degrees from a table.

#include "qxFl.h"

#include <climits>
#include <cmath>

// cos 0 to cos 90 degrees, correctly rounded; cos 60 and cos 90 are exact,
// so the common angles come out exactly.
static const double flCosTable[91] = {
    1.0, 0.9998476951563913, 0.9993908270190958, 0.9986295347545738,
    0.9975640502598242, 0.9961946980917455, 0.9945218953682733, 0.992546151641322,
    0.9902680687415704, 0.9876883405951378, 0.984807753012208, 0.981627183447664,
    0.9781476007338057, 0.9743700647852352, 0.9702957262759965, 0.9659258262890683,
    0.9612616959383189, 0.9563047559630354, 0.9510565162951535, 0.9455185755993168,
    0.9396926207859084, 0.9335804264972017, 0.9271838545667874, 0.9205048534524404,
    0.9135454576426009, 0.9063077870366499, 0.898794046299167, 0.8910065241883679,
    0.882947592858927, 0.8746197071393959, 0.8660254037844386, 0.8571673007021123,
    0.848048096156426, 0.838670567945424, 0.8290375725550417, 0.8191520442889918,
    0.8090169943749475, 0.7986355100472928, 0.7880107536067219, 0.7771459614569709,
    0.766044443118978, 0.754709580222772, 0.7431448254773942, 0.7313537016191705,
    0.7193398003386512, 0.7071067811865476, 0.6946583704589973, 0.6819983600624985,
    0.6691306063588582, 0.6560590289905073, 0.6427876096865394, 0.6293203910498375,
    0.6156614753256583, 0.6018150231520483, 0.5877852522924731, 0.573576436351046,
    0.5591929034707468, 0.5446390350150271, 0.5299192642332049, 0.5150380749100542,
    0.5, 0.484809620246337, 0.46947156278589075, 0.4539904997395468,
    0.4383711467890774, 0.42261826174069944, 0.4067366430758002, 0.39073112848927377,
    0.374606593415912, 0.35836794954530027, 0.3420201433256687, 0.32556815445715664,
    0.30901699437494745, 0.2923717047227367, 0.27563735581699916, 0.25881904510252074,
    0.24192189559966773, 0.224951054343865, 0.20791169081775934, 0.1908089953765448,
    0.17364817766693036, 0.15643446504023087, 0.13917310096006544, 0.12186934340514748,
    0.10452846326765347, 0.08715574274765818, 0.0697564737441253, 0.052335956242943835,
    0.03489949670250097, 0.01745240643728351, 0.0,
};

/*
 * qxFlTrunc --
 *     Rounds half away from zero at the given number of decimal places.
 * Results:
 *     floor(value * p + 0.5) / p for value >= 0, ceil(value * p - 0.5) / p
 *     below, with p = 10^places.
 */
double qxFlTrunc(double value,   // value to round
                 int places)     // decimal places kept
{
    double p = pow(10.0, places);
    return value >= 0 ? floor(value * p + 0.5) / p : ceil(value * p - 0.5) / p;
}

/*
 * qxFlRound --
 *     Rounds the magnitude by its fraction; an exact half goes up when the
 *     integer part is even and down when it is odd; the sign is put back.
 * Results:
 *     The rounded value, saturated to the range of int; 0 for NaN.
 */
int qxFlRound(double value) {
    if (std::isnan(value)) return 0;
    double magnitude = fabs(value);
    double whole = floor(magnitude);
    double fraction = magnitude - whole;
    if (fraction > 0.5 || (fraction == 0.5 && fmod(whole, 2.0) == 0.0)) whole += 1.0;
    if (value < 0) return whole >= -double(INT_MIN) ? INT_MIN : -int(whole);
    return whole >= double(INT_MAX) ? INT_MAX : int(whole);
}

/*
 * qxFlSqrt --
 *     The square root, for distances and arc radii.
 * Results:
 *     sqrt(value); 0.0 for a negative value.
 */
double qxFlSqrt(double value) {
    return value < 0 ? 0.0 : sqrt(value);
}

/*
 * qxFlCos --
 *     Cosine of whole degrees: the angle is folded into 0 to 180 and the
 *     table gives the rest.
 */
double qxFlCos(int degrees) {
    long d = labs(long(degrees)) % 360;
    if (d > 180) d = 360 - d;
    return d > 90 ? -flCosTable[180 - d] : flCosTable[d];
}

/*
 * qxFlSin --
 *     Sine of whole degrees: the cosine of degrees minus 90.
 */
double qxFlSin(int degrees) {
    long d = (long(degrees) - 90) % 360;
    return qxFlCos(int(d));
}
