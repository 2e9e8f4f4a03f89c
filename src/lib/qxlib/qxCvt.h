// qxCvt.h -- conversions between numbers and text: numbers with SI prefixes
// and unit words, plain, scientific, engineering and SI forms of doubles,
// logic values in other bases, hexadecimal text, calendar and clock texts.
//
// Numbers are read and written the same way whatever the program's locale:
// the decimal point is always ".".
//
// Shared results: qxCvtIntStr, qxCvtLongStr and qxCvtFloatStr share one
// static buffer; qxCvtDtostr and qxCvtTimeStr have one each.  A result stays
// valid until the next call that uses the same buffer.

#pragma once

#include "qxlib.h"

// Output styles of qxCvtDtostr.
enum {
    qxCvtStylePlain = 0,        // shortest of fixed and scientific
    qxCvtStyleScientific = 1,   // 1.2345e3
    qxCvtStyleEngineering = 2,  // exponent a multiple of 3: 12.5e-6
    qxCvtStyleSI = 3            // SI prefix letter: 12.5u
};

// Reads a number, an optional SI prefix and an optional unit word (2.2k,
// 10meg, 3ns, 5volts); end as for strtod.
double qxCvtUstrtod(const char* text, char** end);

// Writes a double in the given style with at most digits significant
// digits; |value| <= zero gives zero.  Throws message 1200 (pre-condition)
// for an unknown style.
const char* qxCvtDtostr(double value, int style, int digits, double zero);

const char* qxCvtIntStr(int value);       // "%d"
const char* qxCvtLongStr(long value);     // "%ld"
const char* qxCvtFloatStr(double value);  // "%f" without trailing zeros or point

// The value of up to 8 hexadecimal digits, found after any other characters.
unsigned long qxCvtUHexTol(const char* text, char** end);

// Logic values: digit strings of "0", "1", "x"/"X" (unknown) and "z"/"Z"
// (high impedance).  Destinations are the caller's and must have room:
// 4 binary digits per input character (and 33 for qxCvtDecBin), one digit
// per 3 or 4 binary digits plus 2 for a suffix, or the decimal width.
int qxCvtStrBin(const char* text, char* dest);   // 1, 8, 10 or 16; 0 on failure
int qxCvtDecBin(const char* text, char* dest);   // 1 on success, 0 on failure
int qxCvtHexBin(const char* text, char* dest);
int qxCvtOctBin(const char* text, char* dest);
int qxCvtIsBinary(const char* text);
int qxCvtBinOct(const char* bin, char* dest, int suffix);
int qxCvtBinHex(const char* bin, char* dest, int suffix);
int qxCvtBinDec(const char* bin, char* dest, int suffix);

// Calendar parts of a count of seconds since 1970 (no time zone); month and
// day count from 1; null addresses are skipped.  Returns 1.
int qxCvtTime(long seconds, int* month, int* day, int* year, int* hour, int* minute,
              int* second);

// "HH:MM:SS.hh" of a count of hundredths of a second.
const char* qxCvtTimeStr(long hundredths);
