// vgScan.h -- reading the text forms of rectangles, sizes and transforms:
// a scanf-like matcher whose numbers must fit their fields.
//
// The format holds blanks (any run of white space, also none), literal
// characters (matched exactly) and the conversions "%d" and "%ld" (a
// decimal integer that fits 32 bits, after optional white space) and "%lf"
// (a double as strtod reads it, after optional white space).  Matching
// stops at the first mismatch; a number outside its field counts as one.

#pragma once

// Reads text by format into the int32_t (for %d and %ld) and double (for
// %lf) pointers that follow.  Results: the number of values converted
// before matching stopped.
int vgScan(const char* text, const char* format, ...);
