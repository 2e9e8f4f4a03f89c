// vgScan.cc -- reading the text forms of rectangles, sizes and transforms:
// a scanf-like matcher whose numbers must fit their fields.

#include "vgScan.h"

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>

static const char* skipSpace(const char* p) {
    while (isspace(static_cast<unsigned char>(*p))) p++;
    return p;
}

// A decimal integer of 32 bits at p; the end of it, or null.
static const char* scanInt(const char* p, int32_t* out) {
    p = skipSpace(p);
    if (!isdigit(static_cast<unsigned char>(p[*p == '-' || *p == '+']))) return nullptr;
    char* end;
    errno = 0;
    long long v = strtoll(p, &end, 10);
    if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return nullptr;
    *out = int32_t(v);
    return end;
}

// A double at p; the end of it, or null.
static const char* scanDouble(const char* p, double* out) {
    p = skipSpace(p);
    char* end;
    double v = strtod(p, &end);
    if (end == p) return nullptr;
    *out = v;
    return end;
}

/*
 * vgScan --
 *     Matches text against format, converting the numbers it names.
 * Results:
 *     The count of values stored.
 */
int vgScan(const char* text,      // text to read; null reads as empty
           const char* format,    // blanks, literals, %d, %ld, %lf
           ...)                   // int32_t* or double* per conversion
{
    va_list args;
    va_start(args, format);
    const char* p = text != nullptr ? text : "";
    int count = 0;
    for (const char* f = format; *f != '\0' && p != nullptr; f++) {
        if (isspace(static_cast<unsigned char>(*f))) {
            p = skipSpace(p);
        } else if (*f != '%') {
            if (*p != *f) break;
            p++;
        } else if (f[1] == 'l' && f[2] == 'f') {
            f += 2;
            p = scanDouble(p, va_arg(args, double*));
            if (p != nullptr) count++;
        } else {
            f += f[1] == 'l' ? 2 : 1;
            p = scanInt(p, va_arg(args, int32_t*));
            if (p != nullptr) count++;
        }
    }
    va_end(args);
    return count;
}
