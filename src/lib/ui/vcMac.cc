// vcMac.cc -- macro recording and replay.  Until the module is built the
// macro state is idle and a replay fails.

#include "vcMac.h"

#include "vcoreMsg.h"

#include "vscmPkg.h"

#include "qxEx.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

/*
 * vcMacInit --
 *     Registers the script package "vcMac".
 */
void vcMacInit() {
    vscmRegisterPackage("vcMac");
}

/*
 * vcMacIpcRegister --
 *     Registers the macro message handlers with the inter-tool layer:
 *     there are none while macros cannot be replayed.
 */
void vcMacIpcRegister() {}

int vcMacIsRecordingOn() {
    return 0;
}

int vcMacIsReplayingOn() {
    return 0;
}

int vcMacIsSuspended() {
    return 0;
}

/*
 * vcMacSuspend / vcMacResume --
 *     Suspend the macro state around a parameter dialog and resume it
 *     afterwards.  The state is always idle here, which neither suspends
 *     nor has anything to resume.
 */
void vcMacSuspend() {}

void vcMacResume() {}

/*
 * vcMacExec --
 *     Replays a macro file.
 * Side effects:
 *     Always fails with message 1390 (Status): replay is not available.
 */
void vcMacExec(const char* file,   // the macro file
               vcEvent*)           // the event that asked for it
{
    qxExThrowBuild(qxExFailed, nullptr, VCORE_MSG_FILE, VCORE_MAC_NO_REPLAY, file);
}

/*
 * ----------------------------------------------------------------------
 * Points read from text
 * ----------------------------------------------------------------------
 */

// The longest first number read.
#define MAC_TOKEN_MAX 127

static int isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Length of the decimal number at s ([+-] digits [. digits] [e [+-] digits],
// or with the digits after the point alone), 0 when there is none.
static size_t decimalLength(const char* s) {
    size_t i = 0, digits = 0;
    if (s[i] == '+' || s[i] == '-') i++;
    while (s[i] >= '0' && s[i] <= '9') i++, digits++;
    if (s[i] == '.') {
        i++;
        while (s[i] >= '0' && s[i] <= '9') i++, digits++;
    }
    if (digits == 0) return 0;
    if (s[i] == 'e' || s[i] == 'E') {
        size_t j = i + 1;
        if (s[j] == '+' || s[j] == '-') j++;
        if (s[j] >= '0' && s[j] <= '9') {
            while (s[j] >= '0' && s[j] <= '9') j++;
            i = j;
        }
    }
    return i;
}

// Reads one finite number that ends at a blank, a tab or the end of the
// text; *end is left after it.  0 when there is none.
static int readNumber(const char* s, size_t limit, double* value, const char** end) {
    size_t n = decimalLength(s);
    if (n == 0 || n > limit || (s[n] != '\0' && !isBlank(s[n]))) return 0;
    char token[MAC_TOKEN_MAX + 1];
    std::string longToken;
    const char* text = token;
    if (n <= MAC_TOKEN_MAX) {
        memcpy(token, s, n);
        token[n] = '\0';
    } else {
        longToken.assign(s, n);
        text = longToken.c_str();
    }
    double v = strtod(text, nullptr);
    if (!std::isfinite(v)) return 0;
    *value = v;
    *end = s + n;
    return 1;
}

/*
 * vcMacGetXYDouble --
 *     Reads a point: blanks or tabs, a number (at most 127 characters),
 *     blanks or tabs, a number, and the end of the text.
 * Results:
 *     1 with both numbers stored, else 0 (x may be stored).
 */
int vcMacGetXYDouble(const char* text,   // the text
                     double* x,          // out: the first number
                     double* y)          // out: the second
{
    if (text == nullptr) return 0;
    const char* s = text;
    while (isBlank(*s)) s++;
    if (!readNumber(s, MAC_TOKEN_MAX, x, &s) || !isBlank(*s)) return 0;
    while (isBlank(*s)) s++;
    return readNumber(s, SIZE_MAX, y, &s) && *s == '\0';
}

// A number truncated toward zero to an int; 0 when it does not fit.
static int truncateToInt(double v, int* out) {
    double t = std::trunc(v);
    if (t < double(INT_MIN) || t > double(INT_MAX)) return 0;
    *out = int(t);
    return 1;
}

/*
 * vcMacGetXY --
 *     vcMacGetXYDouble with both numbers truncated toward zero to ints.
 * Results:
 *     1 with both stored, else 0; a number beyond the int range is not a
 *     point.
 */
int vcMacGetXY(const char* text,   // the text
               int* x,             // out: the first number
               int* y)             // out: the second
{
    double dx, dy;
    if (!vcMacGetXYDouble(text, &dx, &dy)) return 0;
    return truncateToInt(dx, x) && truncateToInt(dy, y);
}
