// qxFl.h -- small real-number helpers: rounding, square root, and sine and
// cosine of whole degrees from a table.

#pragma once

// Rounds value half away from zero at places decimal places.
double qxFlTrunc(double value, int places);

// Rounds value to an int: a fraction of one half goes up from an even
// integer part and down from an odd one (2.5 gives 3, 3.5 gives 3); values
// beyond the range of int saturate, NaN gives 0.
int qxFlRound(double value);

// The square root; a negative value gives 0.
double qxFlSqrt(double value);

// Cosine and sine of a whole number of degrees.
double qxFlCos(int degrees);
double qxFlSin(int degrees);
