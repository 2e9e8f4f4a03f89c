// qxCvt.cc -- conversions between numbers and text: SI prefixes and unit
// words, the four output styles of doubles, logic values in other bases,
// hexadecimal text, calendar and clock texts.

#include "qxCvt.h"

#include "qxEx.h"
#include "qxlibMsg.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

// Exponents -18 to 12 in steps of 3.
static const char* const cvtSiPrefix[11] = {"a", "f", "p", "n", "u", "m", "", "k", "M", "G", "T"};

// Day counts of the months; February is set for the year at hand.
static int cvtMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Shared result buffers.  A "%f" of the largest double has 316 characters.
static char cvtNumBuf[400];     // qxCvtIntStr, qxCvtLongStr, qxCvtFloatStr
static char cvtDtoBuf[128];     // qxCvtDtostr
static char cvtTimeBuf[64];     // qxCvtTimeStr

#define CVT_MAX_DIGITS 40       // significant digits qxCvtDtostr will write

/*
 * ----------------------------------------------------------------------
 * The "C" locale
 * ----------------------------------------------------------------------
 */

/*
 * cvtCLocale --
 *     The "C" locale, made at the first call: numbers are read and written
 *     in it whatever locale the program has chosen.
 */
static locale_t cvtCLocale() {
    static locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

// Switches the calling thread to the "C" locale for the life of the record.
struct CvtInCLocale {
    locale_t previous;
    CvtInCLocale() : previous(uselocale(cvtCLocale())) {}
    ~CvtInCLocale() { uselocale(previous); }
};

/*
 * ----------------------------------------------------------------------
 * Numbers with SI prefixes and unit words
 * ----------------------------------------------------------------------
 */

static inline int cvtLower(int c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

/*
 * cvtMatch --
 *     Counts how many of the first characters of s (at most 5, without
 *     regard to case) continue to spell word.
 */
static int cvtMatch(const char* s,      // text after the number
                    const char* word)   // lower-case word
{
    int n = 0;
    while (n < 5 && s[n] != '\0' && word[n] != '\0' && cvtLower((unsigned char)s[n]) == word[n])
        n++;
    return n;
}

/*
 * cvtFastDecimal --
 *     Reads the common decimal numbers without strtod: at most 19 digits
 *     whose value is below 2^53 and a power of ten within 10^22 either
 *     way.  Both the digits and the power are then exact doubles, so one
 *     multiplication or division rounds once and gives what strtod gives.
 * Results:
 *     true with the number in *value and its end in *end; false when the
 *     text needs strtod (other forms, more digits, larger powers, no
 *     number at all).
 */
static bool cvtFastDecimal(const char* text, char** end, double* value) {
    static const double powers[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return false;   // hexadecimal
    uint64_t mantissa = 0;
    int digits = 0;         // digits taken into the mantissa, leading zeros aside
    int scale = 0;          // power of ten of the mantissa's last digit
    bool any = false;
    for (; *p >= '0' && *p <= '9'; p++, any = true) {
        if (mantissa == 0 && *p == '0') continue;
        if (++digits > 19) return false;
        mantissa = mantissa * 10 + unsigned(*p - '0');
    }
    if (*p == '.') {
        p++;
        for (; *p >= '0' && *p <= '9'; p++, any = true) {
            scale--;
            if (mantissa == 0 && *p == '0') continue;
            if (++digits > 19) return false;
            mantissa = mantissa * 10 + unsigned(*p - '0');
        }
    }
    if (!any) return false;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        bool down = *q == '-';
        if (*q == '-' || *q == '+') q++;
        if (*q >= '0' && *q <= '9') {
            int exponent = 0;
            for (; *q >= '0' && *q <= '9'; q++) {
                if (exponent > 9999) return false;
                exponent = exponent * 10 + (*q - '0');
            }
            scale += down ? -exponent : exponent;
            p = q;
        }
    }
    if (mantissa > (uint64_t(1) << 53) || scale < -22 || scale > 22) return false;
    double v = scale >= 0 ? double(mantissa) * powers[scale] : double(mantissa) / powers[-scale];
    *value = negative ? -v : v;
    *end = const_cast<char*>(p);
    return true;
}

/*
 * qxCvtUstrtod --
 *     Reads a real number as strtod does (in the "C" locale), then an
 *     optional SI prefix (a f p n u m meg k g t, with their full words) that
 *     scales it, then an optional unit word (s v a f o hz henries) that is
 *     only passed over.  A letter is read as a prefix first: 1m is milli,
 *     1meg mega, 1ff one femto-farad.
 * Results:
 *     The value; *end (when end is not null) is set behind what was read,
 *     or to text when no number was read.
 */
double qxCvtUstrtod(const char* text,   // text to read
                    char** end)         // out: end of what was read, or null
{
    char* stop;
    double value;
    if (!cvtFastDecimal(text, &stop, &value)) value = strtod_l(text, &stop, cvtCLocale());
    if (stop == text) {
        if (end != nullptr) *end = stop;
        return value;
    }

    // The prefix: a factor 10^power and the word its letter begins.
    int power = 0;
    const char* word = nullptr;
    switch (cvtLower((unsigned char)stop[0])) {
    case 'a': power = -18; word = "atto"; break;
    case 'f': power = -15; word = "femto"; break;
    case 'p': power = -12; word = "pico"; break;
    case 'n': power = -9; word = "nano"; break;
    case 'u': power = -6; word = "u"; break;
    case 'm':
        if (cvtLower((unsigned char)stop[1]) == 'e') {
            power = 6;
            word = "meg";
        } else {
            power = -3;
            word = "milli";
        }
        break;
    case 'k': power = 3; word = "kilo"; break;
    case 'g': power = 9; word = "giga"; break;
    case 't': power = 12; word = "tera"; break;
    default: break;
    }
    if (word != nullptr) {
        // Powers of ten up to 1e18 are exact, so dividing rounds once.
        static const double exact[7] = {1.0, 1e3, 1e6, 1e9, 1e12, 1e15, 1e18};
        value = power > 0 ? value * exact[power / 3] : value / exact[-power / 3];
        stop += cvtMatch(stop, word);
    }

    // The unit word, which changes nothing.
    int units = 0;
    switch (cvtLower((unsigned char)stop[0])) {
    case 's': units = cvtMatch(stop, "seconds"); break;
    case 'v': units = cvtMatch(stop, "volts"); break;
    case 'a': units = cvtMatch(stop, "amps"); break;
    case 'f': units = cvtMatch(stop, "farads"); break;
    case 'o': units = cvtMatch(stop, "ohms"); break;
    case 'h': {
        int hz = cvtMatch(stop, "hz");
        int henries = cvtMatch(stop, "henries");
        units = hz > henries ? hz : henries;
        break;
    }
    default: break;
    }
    stop += units;
    if (end != nullptr) *end = stop;
    return value;
}

/*
 * ----------------------------------------------------------------------
 * Writing doubles
 * ----------------------------------------------------------------------
 */

/*
 * cvtDigits --
 *     The significant digits of a finite, non-zero |value| rounded to ndigits
 *     digits, as ecvt gives them, without trailing zeros.
 * Results:
 *     The number of digits written to digits (at least 1, not terminated);
 *     *decpt receives the position of the decimal point relative to the
 *     first digit (0.123 has 0, 12.3 has 2).
 */
static int cvtDigits(double value,     // finite, non-zero
                     int ndigits,      // 1 to CVT_MAX_DIGITS
                     char* digits,     // out: CVT_MAX_DIGITS characters
                     int* decpt)       // out: decimal point position
{
    char text[CVT_MAX_DIGITS + 16];
    snprintf(text, sizeof text, "%.*e", ndigits - 1, fabs(value));
    // d.ddde+XX: the decimal point is whatever sits between the digits, so
    // only digits are collected.
    int n = 0;
    const char* p = text;
    for (; *p != '\0' && *p != 'e'; p++) {
        if (*p >= '0' && *p <= '9' && n < CVT_MAX_DIGITS) digits[n++] = *p;
    }
    *decpt = (*p == 'e' ? atoi(p + 1) : 0) + 1;
    while (n > 1 && digits[n - 1] == '0') n--;
    return n;
}

/*
 * qxCvtDtostr --
 *     Writes value with at most digits significant digits: style 0 the
 *     shorter of the fixed and the scientific form, 1 scientific
 *     (1.2345e3), 2 engineering (exponent a multiple of 3, 1 to 3 digits
 *     before the point), 3 as 2 with an SI prefix letter for the exponents
 *     -18 to 12 (1.2345k).  A value within the zero threshold gives "0e0"
 *     in styles 1 and 2 and "0" otherwise; NaN and infinities give "nan",
 *     "inf" and "-inf".
 * Results:
 *     The text, in a static buffer valid until the next call.
 * Side effects:
 *     Throws message 1200 (pre-condition) for a style other than 0 to 3.
 */
const char* qxCvtDtostr(double value,   // value to write
                        int style,      // qxCvtStyle*
                        int digits,     // significant digits
                        double zero)    // zero threshold
{
    char* out = cvtDtoBuf;
    if (value >= -zero && value <= zero) {
        strcpy(out, style == qxCvtStyleScientific || style == qxCvtStyleEngineering ? "0e0" : "0");
        return out;
    }
    if (style < qxCvtStylePlain || style > qxCvtStyleSI) {
        qxEx_PreCond("qxCvtDtoStr", "qxlib", QXLIB_CVT_STYLE, style);
    }
    if (std::isnan(value)) return strcpy(out, "nan");
    if (std::isinf(value)) return strcpy(out, value < 0 ? "-inf" : "inf");

    if (digits < 1) digits = 1;
    if (digits > CVT_MAX_DIGITS) digits = CVT_MAX_DIGITS;
    char d[CVT_MAX_DIGITS];
    int decpt;
    int n = cvtDigits(value, digits, d, &decpt);
    int len = 0;
    if (value < 0) out[len++] = '-';

    if (style == qxCvtStylePlain) {
        char pos[16];
        int posLen = snprintf(pos, sizeof pos, "%d", decpt);
        int fixedLen = len + (decpt <= 0 ? 2 - decpt + n : decpt < n ? n + 1 : decpt);
        if (fixedLen <= len + n + 3 + posLen) {
            if (decpt <= 0) {
                out[len++] = '0';
                out[len++] = '.';
                for (int i = 0; i < -decpt; i++) out[len++] = '0';
                memcpy(out + len, d, size_t(n));
                len += n;
            } else if (decpt < n) {
                memcpy(out + len, d, size_t(decpt));
                len += decpt;
                out[len++] = '.';
                memcpy(out + len, d + decpt, size_t(n - decpt));
                len += n - decpt;
            } else {
                memcpy(out + len, d, size_t(n));
                len += n;
                for (int i = n; i < decpt; i++) out[len++] = '0';
            }
            out[len] = '\0';
            return out;
        }
        style = qxCvtStyleScientific;
    }

    int exponent = decpt - 1;
    int before = 1;   // digits before the point
    if (style != qxCvtStyleScientific) {
        int lowered = exponent >= 0 ? exponent / 3 * 3 : -((-exponent + 2) / 3 * 3);
        before = exponent - lowered + 1;
        exponent = lowered;
    }
    for (int i = 0; i < before; i++) out[len++] = i < n ? d[i] : '0';
    if (n > before) {
        out[len++] = '.';
        memcpy(out + len, d + before, size_t(n - before));
        len += n - before;
    }
    if (style == qxCvtStyleSI && exponent >= -18 && exponent <= 12) {
        snprintf(out + len, sizeof cvtDtoBuf - size_t(len), "%s", cvtSiPrefix[(exponent + 18) / 3]);
    } else {
        snprintf(out + len, sizeof cvtDtoBuf - size_t(len), "e%d", exponent);
    }
    return out;
}

/*
 * cvtLongText --
 *     Writes value in decimal into the shared number buffer.
 */
static const char* cvtLongText(long value) {
    char digits[24];
    int n = 0;
    unsigned long magnitude = value < 0 ? 0UL - (unsigned long)value : (unsigned long)value;
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    char* out = cvtNumBuf;
    if (value < 0) *out++ = '-';
    while (n > 0) *out++ = digits[--n];
    *out = '\0';
    return cvtNumBuf;
}

/*
 * qxCvtIntStr, qxCvtLongStr --
 *     "%d" and "%ld" of a number.
 * Results:
 *     The text, in the buffer shared with qxCvtFloatStr.
 */
const char* qxCvtIntStr(int value) {
    return cvtLongText(value);
}

const char* qxCvtLongStr(long value) {
    return cvtLongText(value);
}

/*
 * qxCvtFloatStr --
 *     "%f" of a double without trailing zeros and without a point left at
 *     the end: 2.5 and 3, never 2.500000 or 3.; NaN and infinities give
 *     "nan", "inf" and "-inf".
 * Results:
 *     The text, in the buffer shared with qxCvtIntStr and qxCvtLongStr.
 */
const char* qxCvtFloatStr(double value) {
    if (std::isnan(value)) return strcpy(cvtNumBuf, "nan");
    if (std::isinf(value)) return strcpy(cvtNumBuf, value < 0 ? "-inf" : "inf");
    {
        CvtInCLocale c;
        snprintf(cvtNumBuf, sizeof cvtNumBuf, "%f", value);
    }
    char* point = strchr(cvtNumBuf, '.');
    if (point != nullptr) {
        char* last = point + strlen(point) - 1;
        while (last > point && *last == '0') *last-- = '\0';
        if (last == point) *point = '\0';
    }
    return cvtNumBuf;
}

/*
 * ----------------------------------------------------------------------
 * Hexadecimal text and logic values
 * ----------------------------------------------------------------------
 */

static inline int cvtHexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/*
 * qxCvtUHexTol --
 *     Skips everything up to the first hexadecimal digit and reads at most
 *     8 digits.
 * Results:
 *     Their value, 0 when the text holds none; *end (when end is not null)
 *     behind the last digit read, or at the start when none was read.
 */
unsigned long qxCvtUHexTol(const char* text,   // text to read
                           char** end)         // out: end of the digits, or null
{
    const char* p = text;
    while (*p != '\0' && cvtHexValue((unsigned char)*p) < 0) p++;
    unsigned long value = 0;
    const char* stop = text;
    for (int i = 0; i < 8 && cvtHexValue((unsigned char)*p) >= 0; i++, p++) {
        value = value << 4 | unsigned(cvtHexValue((unsigned char)*p));
        stop = p + 1;
    }
    if (end != nullptr) *end = const_cast<char*>(stop);
    return value;
}

static inline bool cvtIsLogicDigit(int c) {
    return c == '0' || c == '1' || c == 'x' || c == 'X' || c == 'z' || c == 'Z';
}

static inline bool cvtIsZ(int c) {
    return c == 'z' || c == 'Z';
}

/*
 * qxCvtIsBinary --
 *     Results: 1 when every character is one of 0 1 x X z Z (an empty text
 *     counts), else 0.
 */
int qxCvtIsBinary(const char* text) {
    for (; *text != '\0'; text++) {
        if (!cvtIsLogicDigit((unsigned char)*text)) return 0;
    }
    return 1;
}

/*
 * cvtDigitsToBin --
 *     Writes each digit of text in base 2^bits as bits binary digits; x, X,
 *     z and Z become bits of themselves and any other character bits "X".
 * Results:
 *     1 when every character was a digit of the base or a logic letter.
 */
static int cvtDigitsToBin(const char* text,   // octal or hexadecimal digits
                          char* dest,         // out: binary digits
                          int bits)           // 3 or 4
{
    int ok = 1;
    for (; *text != '\0'; text++) {
        int c = (unsigned char)*text;
        int v = cvtHexValue(c);
        if (c == 'x' || c == 'X' || cvtIsZ(c)) {
            memset(dest, c, size_t(bits));
        } else if (v >= 0 && v < (1 << bits)) {
            for (int b = bits - 1; b >= 0; b--) *dest++ = char('0' + (v >> b & 1));
            continue;
        } else {
            memset(dest, 'X', size_t(bits));
            ok = 0;
        }
        dest += bits;
    }
    *dest = '\0';
    return ok;
}

/*
 * qxCvtHexBin, qxCvtOctBin --
 *     Hexadecimal or octal digits to binary digits, 4 or 3 per digit.
 * Results:
 *     1 on success; 0 when a character was neither a digit nor a logic
 *     letter (it is written as X digits and the conversion goes on).
 */
int qxCvtHexBin(const char* text, char* dest) {
    return cvtDigitsToBin(text, dest, 4);
}

int qxCvtOctBin(const char* text, char* dest) {
    return cvtDigitsToBin(text, dest, 3);
}

/*
 * qxCvtDecBin --
 *     A decimal number from -2147483648 to 4294967295 (no point) to the
 *     binary digits of its 32-bit pattern, from the most significant set
 *     bit but never shorter than the text's length allows for (1
 *     character: 4 digits, 2: 7, 3: 10 ... 10 or more: 32); a negative
 *     number gives 32 digits.  A text of one repeated letter among x, X, z
 *     and Z is copied.
 * Results:
 *     1 on success, 0 for any other text (dest is then left alone).
 */
int qxCvtDecBin(const char* text,   // decimal number
                char* dest)         // out: up to 32 binary digits
{
    static const int width[10] = {0, 4, 7, 10, 14, 17, 20, 24, 27, 30};
    size_t length = strlen(text);
    if (length == 0) return 0;
    int first = (unsigned char)text[0];
    if (first == 'x' || first == 'X' || cvtIsZ(first)) {
        for (const char* p = text; *p != '\0'; p++) {
            if (*p != text[0]) return 0;
        }
        memcpy(dest, text, length + 1);
        return 1;
    }
    const char* p = text;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    if (*p == '\0') return 0;
    long long value = 0;
    for (; *p != '\0'; p++) {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + (*p - '0');
        if (value > 4294967295LL) return 0;
    }
    if (negative) {
        if (value > 2147483648LL) return 0;
        value = -value;
    }
    uint32_t pattern = uint32_t(value);
    int digits = 32;
    if (value >= 0) {
        int bits = pattern == 0 ? 0 : 32 - __builtin_clz(pattern);
        int least = length < 10 ? width[length] : 32;
        digits = bits > least ? bits : least;
    }
    for (int b = digits - 1; b >= 0; b--) *dest++ = char('0' + (pattern >> b & 1));
    *dest = '\0';
    return 1;
}

/*
 * qxCvtStrBin --
 *     A logic value with an optional base suffix ("\B", "\O", "\H", "\D",
 *     either case) to binary digits; without suffix the text must already
 *     be binary digits.
 * Results:
 *     1 for binary digits, 8, 10 or 16 for the suffix's base; 0 when the
 *     digits are not valid for the base.
 */
int qxCvtStrBin(const char* text,   // logic value, e.g. 1F\H
                char* dest)         // out: binary digits
{
    size_t length = strlen(text);
    if (length >= 3 && text[length - 2] == '\\') {
        std::string digits(text, length - 2);
        switch (text[length - 1]) {
        case 'B':
        case 'b':
            if (!qxCvtIsBinary(digits.c_str())) return 0;
            memcpy(dest, digits.c_str(), digits.size() + 1);
            return 1;
        case 'O':
        case 'o': return qxCvtOctBin(digits.c_str(), dest) ? 8 : 0;
        case 'H':
        case 'h': return qxCvtHexBin(digits.c_str(), dest) ? 16 : 0;
        case 'D':
        case 'd': return qxCvtDecBin(digits.c_str(), dest) ? 10 : 0;
        default: return 0;
        }
    }
    if (!qxCvtIsBinary(text)) return 0;
    memcpy(dest, text, length + 1);
    return 1;
}

/*
 * cvtBinToDigits --
 *     Groups binary digits by bits from the right (the leftmost group may be
 *     shorter): a group of only z/Z gives "Z", a group with anything but 0
 *     and 1 gives "X", other groups their digit; then the optional suffix.
 * Results:
 *     1 when every character was a logic digit, else 0; the digits are
 *     written either way.
 */
static int cvtBinToDigits(const char* bin,      // binary digits
                          char* dest,           // out: one digit per group
                          int bits,             // 3 or 4
                          const char* suffix)   // appended, or null
{
    int ok = qxCvtIsBinary(bin);
    size_t n = strlen(bin);
    size_t group = n % size_t(bits);
    if (group == 0) group = size_t(bits);
    for (size_t i = 0; i < n; i += group, group = size_t(bits)) {
        bool allZ = true;
        bool plain = true;
        unsigned v = 0;
        for (size_t j = i; j < i + group; j++) {
            int c = (unsigned char)bin[j];
            allZ = allZ && cvtIsZ(c);
            plain = plain && (c == '0' || c == '1');
            v = v << 1 | unsigned(c == '1');
        }
        *dest++ = allZ ? 'Z' : !plain ? 'X' : "0123456789abcdef"[v];
    }
    strcpy(dest, suffix != nullptr ? suffix : "");
    return ok;
}

/*
 * qxCvtBinOct, qxCvtBinHex --
 *     Binary digits to octal or hexadecimal digits (lower case), with "\O"
 *     or "\H" appended when suffix is 1.
 * Results:
 *     1 when every character was a logic digit, else 0.
 */
int qxCvtBinOct(const char* bin, char* dest, int suffix) {
    return cvtBinToDigits(bin, dest, 3, suffix == 1 ? "\\O" : nullptr);
}

int qxCvtBinHex(const char* bin, char* dest, int suffix) {
    return cvtBinToDigits(bin, dest, 4, suffix == 1 ? "\\H" : nullptr);
}

/*
 * cvtLongBinToDec --
 *     Writes the decimal digits of a string of 0 and 1 of any length,
 *     padded with zeros to width.  The number is built in limbs of nine
 *     decimal digits, taking 30 binary digits at a time.
 */
static void cvtLongBinToDec(const char* bin,   // only 0 and 1
                            size_t n,          // its length
                            size_t width,      // decimal digits to write
                            char* dest)        // out
{
    std::basic_string<uint64_t> limbs(width / 9 + 2, 0);   // least significant first
    size_t used = 1;
    for (size_t i = 0; i < n;) {
        size_t take = n - i < 30 ? n - i : 30;
        uint64_t chunk = 0;
        for (size_t j = 0; j < take; j++) chunk = chunk << 1 | uint64_t(bin[i + j] == '1');
        i += take;
        uint64_t carry = chunk;
        for (size_t k = 0; k < used; k++) {
            uint64_t v = (limbs[k] << take) + carry;
            limbs[k] = v % 1000000000;
            carry = v / 1000000000;
        }
        while (carry != 0) {
            limbs[used++] = carry % 1000000000;
            carry /= 1000000000;
        }
    }
    std::string text = std::to_string(limbs[used - 1]);
    for (size_t k = used - 1; k-- > 0;) {
        char part[16];
        snprintf(part, sizeof part, "%09llu", (unsigned long long)limbs[k]);
        text += part;
    }
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    memcpy(dest, text.c_str(), text.size() + 1);
}

/*
 * qxCvtBinDec --
 *     Binary digits to decimal digits, padded with zeros to the decimal
 *     width of the binary digits (their count times log10 2, rounded up).
 *     A text with other characters gives the width in "Z" when it is all
 *     z/Z, else in "X".  With suffix 1, "\D" is appended.
 * Results:
 *     1 when every character was a logic digit, else 0.
 */
int qxCvtBinDec(const char* bin,   // binary digits
                char* dest,        // out: decimal digits
                int suffix)        // 1: append "\D"
{
    size_t n = strlen(bin);
    size_t width = size_t(ceil(double(n) * 0.3010299956639812));
    bool plain = true;
    bool allZ = true;
    for (size_t i = 0; i < n; i++) {
        plain = plain && (bin[i] == '0' || bin[i] == '1');
        allZ = allZ && cvtIsZ((unsigned char)bin[i]);
    }
    int ok = 1;
    if (plain && n <= 32) {
        unsigned long long v = 0;
        for (size_t i = 0; i < n; i++) v = v << 1 | unsigned(bin[i] == '1');
        sprintf(dest, "%0*llu", int(width), v);
    } else if (plain) {
        cvtLongBinToDec(bin, n, width, dest);
    } else {
        ok = qxCvtIsBinary(bin);
        memset(dest, n > 0 && allZ ? 'Z' : 'X', width);
        dest[width] = '\0';
    }
    if (suffix == 1) strcat(dest, "\\D");
    return ok;
}

/*
 * ----------------------------------------------------------------------
 * Calendar and clock
 * ----------------------------------------------------------------------
 */

static inline bool cvtLeap(long long year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

static inline long long cvtFloorDiv(long long a, long long b) {
    long long q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

/*
 * qxCvtTime --
 *     Splits a count of seconds since the start of 1970 (Universal Time, no
 *     time zone; negative counts lie before 1970) into calendar parts.
 * Results:
 *     1.  Each non-null address receives its part; month and day count
 *     from 1.  A year beyond the range of int is saturated.
 * Side effects:
 *     The shared month table's February holds the days of the year found.
 */
int qxCvtTime(long seconds,   // seconds since 1970
              int* month,     // out: 1 to 12, or null
              int* day,       // out: 1 to 31, or null
              int* year,      // out, or null
              int* hour,      // out: 0 to 23, or null
              int* minute,    // out: 0 to 59, or null
              int* second)    // out: 0 to 59, or null
{
    long long rest = seconds % 86400;
    long long days = seconds / 86400;
    if (rest < 0) {
        rest += 86400;
        days--;
    }
    if (hour != nullptr) *hour = int(rest / 3600);
    if (minute != nullptr) *minute = int(rest / 60 % 60);
    if (second != nullptr) *second = int(rest % 60);

    // Whole cycles of 400 years (146097 days) first, then year by year.
    long long y = 1970;
    long long cycles = cvtFloorDiv(days, 146097);
    days -= cycles * 146097;
    y += cycles * 400;
    while (days >= (cvtLeap(y) ? 366 : 365)) {
        days -= cvtLeap(y) ? 366 : 365;
        y++;
    }
    cvtMonthDays[1] = cvtLeap(y) ? 29 : 28;
    int m = 0;
    while (days >= cvtMonthDays[m]) days -= cvtMonthDays[m++];
    if (month != nullptr) *month = m + 1;
    if (day != nullptr) *day = int(days) + 1;
    if (year != nullptr) *year = y > INT32_MAX ? INT32_MAX : y < INT32_MIN ? INT32_MIN : int(y);
    return 1;
}

/*
 * qxCvtTimeStr --
 *     "%02d:%02d:%02d.%02d" of the hours, minutes, seconds and hundredths
 *     in a count of hundredths of a second; a negative count is written as
 *     "-" and the text of its magnitude.
 * Results:
 *     The text, in a static buffer valid until the next call.
 */
const char* qxCvtTimeStr(long hundredths) {
    unsigned long long t = hundredths < 0 ? 0ULL - (unsigned long long)hundredths
                                          : (unsigned long long)hundredths;
    snprintf(cvtTimeBuf, sizeof cvtTimeBuf, "%s%02llu:%02llu:%02llu.%02llu",
             hundredths < 0 ? "-" : "", t / 360000, t / 6000 % 60, t / 100 % 60, t % 100);
    return cvtTimeBuf;
}
