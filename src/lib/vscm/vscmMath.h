// vscmMath.h -- flonum arithmetic's start-up and the math builtins: the
// one-argument functions of a real number, "round" and "atan2".
//
// vscmMathInit binds the arithmetic, comparison and bit operators of the
// number model (vscmNum.h) and keeps their cells in vscmPrimV, where the
// parser finds them, then binds the math builtins.  Every result is a
// flonum made with vscmFlocons, so 0.0 and 1.0 are the shared cells.

#pragma once

#include "vscmCell.h"

// The flonum of a double (vscmFlocons).
vscmSexp vscmNumberToSexp(double value);

vscmSexp vscmRound(vscmSexp x);
vscmSexp vscmAtan2(vscmSexp y, vscmSexp x);

void vscmMathInit();
