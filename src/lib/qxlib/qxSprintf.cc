// qxSprintf.cc -- formatted output: the formatter behind qxSprintf, its
// shared buffers and its allocating forms.

#include "qxSprintf.h"

#include "qxErr.h"
#include "qxEx.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxSpFmt.h"
#include "qxStrBuf.h"

#include <climits>
#include <cstdio>
#include <cstring>

/*
 * A format is formatted piece by piece as the parser delivers the pieces.
 * Strings, characters and the common integer conversions (no precision,
 * no "#") are written here; every other conversion is rebuilt as a format
 * of its own ("%", flags, width, precision, letters) and converted by
 * snprintf straight into the output, which truncates the text where the
 * output ends and still tells its full length.  One snprintf call per
 * number costs more than the number itself, which is why integers, by far
 * the most frequent conversions, do without it.
 *
 * A format with argument positions is parsed twice.  The first pass only
 * learns the type of each position and fetches the arguments in position
 * order as soon as their types are known; the second pass formats from
 * that table.
 */

// Shared buffers start at this size.
#define SPRINTF_STATIC_MIN 512

// Longest text the shared-buffer forms produce.
#define SPRINTF_MAX_TEXT ((size_t)INT_MAX)

// How an argument is fetched from the list.
enum { ARG_NONE, ARG_INT, ARG_LONG, ARG_DOUBLE, ARG_POINTER };

// Flags of an integer conversion written by hand; INT_OTHER ("#") sends
// it to snprintf.
enum { INT_LEFT = 1, INT_ZERO = 2, INT_PLUS = 4, INT_SPACE = 8, INT_OTHER = 16 };

// Decimal digits, two at a time: "00" "01" ... "99".
static const char sprintfPairs[] =
    "0001020304050607080910111213141516171819"
    "2021222324252627282930313233343536373839"
    "4041424344454647484950515253545556575859"
    "6061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

typedef union SprintfValue {
    long l;                 // ARG_INT and ARG_LONG
    double d;               // ARG_DOUBLE
    void* p;                // ARG_POINTER
} SprintfValue;

// The formatting context of one pass over a format.
typedef struct SprintfCtx {
    va_list args;           // a copy of the caller's list, ours to consume
    const char* format;     // the whole format, for errors
    char* out;              // the output
    size_t capacity;        // characters it holds, the zero not counted
    size_t length;          // length produced; goes on past the capacity
    bool counting;          // go on to the end when the output is full
    bool positional;        // a conversion with a position was seen
    int pass;               // 1, or 2 for the second pass of positions
    int fetched;            // positions fetched from the list, in order
    unsigned char classes[QX_SPFMT_MAXPOS + 1];     // ARG_* by position
    SprintfValue values[QX_SPFMT_MAXPOS + 1];       // fetched arguments

    SprintfCtx(va_list list) { va_copy(args, list); }
    ~SprintfCtx() { va_end(args); }
    SprintfCtx(const SprintfCtx&) = delete;
    SprintfCtx& operator=(const SprintfCtx&) = delete;
} SprintfCtx;

// A shared buffer, grown on demand and freed at exit.
typedef struct SprintfBuffer {
    char* text;
    size_t size;
} SprintfBuffer;

static SprintfBuffer sprintfWork;       // where the shared forms format
static SprintfBuffer sprintfResult;     // what qxSprintfStatic returns

/*
 * ----------------------------------------------------------------------
 * Output
 * ----------------------------------------------------------------------
 */

/*
 * qxSprintf_Bad --
 *     Rejects the format being formatted.
 * Side effects:
 *     Throws qxExFailed with message 1600 of "qxlib", argument the format.
 */
[[noreturn]] static void qxSprintf_Bad(const SprintfCtx* c) {
    qxExThrowBuild(qxExFailed, qxErrLocationRoutine("qxSprintf"), "qxlib", 1600, c->format);
}

/*
 * qxSprintf_Append --
 *     Appends n bytes of text at the running length, copying only what fits.
 *     Most pieces (numbers, separators) are a few bytes long, shorter than
 *     a call to memcpy: those are copied byte by byte.
 * Side effects:
 *     The length grows by n in any case.
 */
static inline void qxSprintf_Append(SprintfCtx* c,        // the context
                                    const char* text,     // bytes to append
                                    size_t n)             // their number
{
    if (c->length < c->capacity) {
        size_t room = c->capacity - c->length;
        size_t m = n < room ? n : room;
        char* to = c->out + c->length;
        if (m <= 16) {
            for (size_t i = 0; i < m; i++) to[i] = text[i];
        } else {
            memcpy(to, text, m);
        }
    }
    c->length += n;
}

// Appends n copies of ch.
static void sprintfFill(SprintfCtx* c, char ch, size_t n) {
    if (n == 0) return;
    if (c->length < c->capacity) {
        size_t room = c->capacity - c->length;
        memset(c->out + c->length, ch, n < room ? n : room);
    }
    c->length += n;
}

/*
 * sprintfGoOn --
 *     Tells the parser whether to go on after a piece.
 * Results:
 *     1 while the text fits or when counting, 0 when the output is full.
 * Side effects:
 *     A counted text beyond SPRINTF_MAX_TEXT makes the format bad.
 */
static int sprintfGoOn(const SprintfCtx* c) {
    if (!c->counting) return c->length <= c->capacity;
    if (c->length > SPRINTF_MAX_TEXT) qxSprintf_Bad(c);
    return 1;
}

// Writes n in decimal at p; returns the end.
static char* sprintfDecimal(char* p, int n) {
    char digits[12];
    int i = 0;
    do {
        digits[i++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (i > 0) *p++ = digits[--i];
    return p;
}

/*
 * ----------------------------------------------------------------------
 * Arguments
 * ----------------------------------------------------------------------
 */

static int sprintfClassOf(int type) {
    switch (type) {
    case qxSpFmtInt: case qxSpFmtShort: case qxSpFmtChar: return ARG_INT;
    case qxSpFmtLong: return ARG_LONG;
    case qxSpFmtDouble: return ARG_DOUBLE;
    default: return ARG_POINTER;
    }
}

// Takes the next argument of the class from the list.
static SprintfValue sprintfFetch(SprintfCtx* c, int cls) {
    SprintfValue v;
    switch (cls) {
    case ARG_INT: v.l = va_arg(c->args, int); break;
    case ARG_LONG: v.l = va_arg(c->args, long); break;
    case ARG_DOUBLE: v.d = va_arg(c->args, double); break;
    default: v.p = va_arg(c->args, void*); break;
    }
    return v;
}

/*
 * sprintfArg --
 *     The argument of a conversion, width or precision.
 * Results:
 *     From the table at pos (second pass of a positional format), else the
 *     next argument of the list.
 */
static SprintfValue sprintfArg(SprintfCtx* c,      // the context
                               int pos,            // position, or -1
                               int cls)            // ARG_* for the list
{
    if (pos > 0) return c->values[pos];
    return sprintfFetch(c, cls);
}

/*
 * sprintfRecord --
 *     First pass: records the class of an argument position.
 * Side effects:
 *     A position used with two classes (say "%1$d %1$s") makes the format
 *     bad: one argument cannot be fetched as both.
 */
static void sprintfRecord(SprintfCtx* c, int pos, int cls) {
    if (c->classes[pos] != ARG_NONE && c->classes[pos] != cls) qxSprintf_Bad(c);
    c->classes[pos] = (unsigned char)cls;
}

/*
 * sprintfLearn --
 *     First pass over a conversion with a position: records the types of
 *     its argument and of "*N$" fields, then fetches, in position order,
 *     every argument whose type is now known.
 */
static void sprintfLearn(SprintfCtx* c, const qxSpFmtDesc* d) {
    if (!c->positional) {
        c->positional = true;
        memset(c->classes, ARG_NONE, sizeof c->classes);
    }
    sprintfRecord(c, d->position, sprintfClassOf(qxSpFmtTypeOf(d->conversion)));
    if ((d->kind & qxSpFmtWidthArg) != 0) sprintfRecord(c, d->width, ARG_INT);
    if ((d->kind & qxSpFmtPrecArg) != 0) sprintfRecord(c, d->precision, ARG_INT);
    while (c->fetched < QX_SPFMT_MAXPOS && c->classes[c->fetched + 1] != ARG_NONE) {
        c->fetched++;
        c->values[c->fetched] = sprintfFetch(c, c->classes[c->fetched]);
    }
}

/*
 * sprintfField --
 *     The width or precision of a conversion.
 * Results:
 *     The value, or -1 when there is none.  One taken from an argument
 *     counts as 0 when negative.
 * Side effects:
 *     A value above QX_SPRINTF_MAX_FIELD makes the format bad.
 */
static int sprintfField(SprintfCtx* c,             // the context
                        const qxSpFmtDesc* d,      // the conversion
                        int bit,                   // qxSpFmtWidthArg or qxSpFmtPrecArg
                        int field)                 // d->width or d->precision
{
    int value = field;
    if ((d->kind & bit) != 0) {
        value = int(sprintfArg(c, field, ARG_INT).l);
        if (value < 0) value = 0;
    }
    if (value > QX_SPRINTF_MAX_FIELD) qxSprintf_Bad(c);
    return value;
}

/*
 * ----------------------------------------------------------------------
 * Conversions
 * ----------------------------------------------------------------------
 */

/*
 * sprintfPadded --
 *     Writes n bytes of text, padded with blanks to width: before the text,
 *     or after it when the flags hold "-".
 * Results:
 *     As sprintfGoOn.
 */
static int sprintfPadded(SprintfCtx* c,            // the context
                         const qxSpFmtDesc* d,     // the conversion
                         const char* text,         // the text
                         size_t n,                 // its length
                         int width)                // the width, or -1
{
    size_t pad = width > 0 && size_t(width) > n ? size_t(width) - n : 0;
    bool left = d->flags != nullptr && strchr(d->flags, '-') != nullptr;
    if (!left) sprintfFill(c, ' ', pad);
    qxSprintf_Append(c, text, n);
    if (left) sprintfFill(c, ' ', pad);
    return sprintfGoOn(c);
}

/*
 * sprintfIntFlags --
 *     The flags of an integer conversion as INT_* bits.
 * Results:
 *     The bits; INT_OTHER when the flags hold "#", which is left to
 *     snprintf.
 */
static unsigned sprintfIntFlags(const char* flags)    // the flags, or null
{
    unsigned bits = 0;
    if (flags == nullptr) return 0;
    for (; *flags != '\0'; flags++) {
        switch (*flags) {
        case '-': bits |= INT_LEFT; break;
        case '0': bits |= INT_ZERO; break;
        case '+': bits |= INT_PLUS; break;
        case ' ': bits |= INT_SPACE; break;
        default: bits |= INT_OTHER; break;
        }
    }
    return bits;
}

/*
 * sprintfDigits --
 *     Writes u backwards in the base of the conversion letter: octal for
 *     "o", hex for "x" and "X", else decimal.
 * Results:
 *     The first digit; the last one stands just before end.
 */
static inline char* sprintfDigits(char* end,          // one past the last digit
                                  unsigned long u,    // the number
                                  char letter)        // the conversion letter
{
    char* p = end;
    switch (letter) {
    case 'o':
        do {
            *--p = char('0' + (u & 7));
            u >>= 3;
        } while (u != 0);
        break;
    case 'x':
    case 'X': {
        const char* hex = letter == 'x' ? "0123456789abcdef" : "0123456789ABCDEF";
        do {
            *--p = hex[u & 15];
            u >>= 4;
        } while (u != 0);
        break;
    }
    default:
        while (u >= 100) {
            const char* pair = sprintfPairs + 2 * (u % 100);
            u /= 100;
            *--p = pair[1];
            *--p = pair[0];
        }
        if (u >= 10) {
            *--p = sprintfPairs[2 * u + 1];
            *--p = sprintfPairs[2 * u];
        } else {
            *--p = char('0' + u);
        }
        break;
    }
    return p;
}

/*
 * sprintfInteger --
 *     Formats an integer conversion that has no precision and no "#" the
 *     way snprintf does: for "d" and "i" a sign ("-", else "+" or " " by
 *     the flags), then the digits; a width pads with blanks before them,
 *     after them for "-", or with zeros between sign and digits for "0"
 *     without "-".
 * Results:
 *     As sprintfGoOn.
 * Side effects:
 *     The text goes into the output as far as it fits.
 */
static int sprintfInteger(SprintfCtx* c,           // the context
                          int type,                // qxSpFmtInt, qxSpFmtShort or qxSpFmtLong
                          char letter,             // d i o u x X
                          unsigned flags,          // INT_* bits, without INT_OTHER
                          long value,              // the argument as fetched
                          int width)               // width, or -1
{
    // The argument as the C library reads it for this conversion.
    char sign = 0;
    unsigned long u;
    if (letter == 'd' || letter == 'i') {
        long number = type == qxSpFmtLong ? value
                      : type == qxSpFmtInt ? long(int(value))
                                           : long(short(value));
        u = number < 0 ? 0ul - (unsigned long)number : (unsigned long)number;
        if (number < 0) sign = '-';
        else if ((flags & INT_PLUS) != 0) sign = '+';
        else if ((flags & INT_SPACE) != 0) sign = ' ';
    } else {
        u = type == qxSpFmtLong ? (unsigned long)value
            : type == qxSpFmtInt ? (unsigned long)(unsigned)value
                                 : (unsigned long)(unsigned short)value;
    }

    char buffer[24];        // 22 octal digits of 64 bits, or sign and 20 digits
    char* end = buffer + sizeof buffer;
    char* p = sprintfDigits(end, u, letter);
    size_t n = size_t(end - p) + (sign != 0);
    size_t pad = width > 0 && size_t(width) > n ? size_t(width) - n : 0;
    if ((flags & (INT_ZERO | INT_LEFT)) == INT_ZERO) {
        if (sign != 0) qxSprintf_Append(c, &sign, 1);
        sprintfFill(c, '0', pad);
    } else {
        if (sign != 0) *--p = sign;
        if ((flags & INT_LEFT) == 0) sprintfFill(c, ' ', pad);
    }
    qxSprintf_Append(c, p, size_t(end - p));
    if ((flags & INT_LEFT) != 0) sprintfFill(c, ' ', pad);
    return sprintfGoOn(c);
}

/*
 * sprintfNumber --
 *     Converts a number or pointer with snprintf, through a format of its
 *     own: "%", the flags (each once), "#" for "p", the width, the
 *     precision and the letters ("lx" for "p").
 * Results:
 *     As sprintfGoOn.
 * Side effects:
 *     The converted text goes straight into the output as far as it fits.
 */
static int sprintfNumber(SprintfCtx* c,            // the context
                         const qxSpFmtDesc* d,     // the conversion
                         int type,                 // its argument type code
                         SprintfValue v,           // its argument
                         int width,                // width, or -1
                         int precision)            // precision, or -1
{
    char spec[32];
    char* f = spec;
    *f++ = '%';
    if (d->flags != nullptr) {
        // Each flag once: a flag written twice means nothing more.
        unsigned seen = 0;
        for (const char* q = d->flags; *q != '\0'; q++) {
            unsigned bit = 1u << (*q & 31);
            if ((seen & bit) == 0) *f++ = *q;
            seen |= bit;
        }
    }
    if (type == qxSpFmtPointer) *f++ = '#';
    if (width > 0) f = sprintfDecimal(f, width);
    if (precision >= 0) {
        *f++ = '.';
        f = sprintfDecimal(f, precision);
    }
    if (type == qxSpFmtPointer) {
        *f++ = 'l';
        *f++ = 'x';
    } else {
        for (const char* q = d->conversion; *q != '\0'; q++) *f++ = *q;
    }
    *f = '\0';

    size_t room = c->length <= c->capacity ? c->capacity - c->length + 1 : 0;
    char* at = room > 0 ? c->out + c->length : nullptr;
    int n;
    switch (type) {
    case qxSpFmtInt: n = snprintf(at, room, spec, int(v.l)); break;
    case qxSpFmtShort: n = snprintf(at, room, spec, int(short(v.l))); break;
    case qxSpFmtLong: n = snprintf(at, room, spec, v.l); break;
    case qxSpFmtDouble: n = snprintf(at, room, spec, v.d); break;
    default: n = snprintf(at, room, spec, (unsigned long)(uintptr_t)v.p); break;
    }
    if (n < 0) qxSprintf_Bad(c);
    c->length += size_t(n);
    return sprintfGoOn(c);
}

// "%n": stores the length so far where the argument points.
static int sprintfCount(SprintfCtx* c, int type, SprintfValue v) {
    if (v.p == nullptr) return 1;
    switch (type) {
    case qxSpFmtShortPtr: *static_cast<short*>(v.p) = short(c->length); break;
    case qxSpFmtLongPtr: *static_cast<long*>(v.p) = long(c->length); break;
    default: *static_cast<int*>(v.p) = int(c->length); break;
    }
    return 1;
}

/*
 * sprintfConvert --
 *     Formats one conversion now: its width and precision, then its
 *     argument, each from the table or the list.
 * Results:
 *     As sprintfGoOn.
 */
static int sprintfConvert(SprintfCtx* c, const qxSpFmtDesc* d) {
    int type = qxSpFmtTypeOf(d->conversion);
    int width = sprintfField(c, d, qxSpFmtWidthArg, d->width);
    int precision = sprintfField(c, d, qxSpFmtPrecArg, d->precision);
    SprintfValue v = sprintfArg(c, d->position, sprintfClassOf(type));
    switch (type) {
    case qxSpFmtString: {
        const char* s = v.p != nullptr ? static_cast<const char*>(v.p) : "";
        size_t n = precision >= 0 ? strnlen(s, size_t(precision)) : strlen(s);
        return sprintfPadded(c, d, s, n, width);
    }
    case qxSpFmtChar: {
        char ch = char(v.l);
        return sprintfPadded(c, d, &ch, ch != '\0' ? 1 : 0, width);
    }
    case qxSpFmtIntPtr:
    case qxSpFmtShortPtr:
    case qxSpFmtLongPtr:
        return sprintfCount(c, type, v);
    case qxSpFmtInt:
    case qxSpFmtShort:
    case qxSpFmtLong:
        if (precision < 0) {
            unsigned flags = sprintfIntFlags(d->flags);
            char letter = d->conversion[type == qxSpFmtInt ? 0 : 1];
            if ((flags & INT_OTHER) == 0) return sprintfInteger(c, type, letter, flags, v.l, width);
        }
        return sprintfNumber(c, d, type, v, width, precision);
    default:
        return sprintfNumber(c, d, type, v, width, precision);
    }
}

/*
 * qxSprintf_Format --
 *     The parser callback: formats one piece of the format.
 * Results:
 *     1 to go on, 0 when the output is full (unless counting).
 * Side effects:
 *     Appends to the output; in the first pass of a positional format
 *     records and fetches arguments instead; throws on a bad conversion.
 */
static int qxSprintf_Format(qxSpFmtDesc* d,       // the piece
                            qxWord user)          // the SprintfCtx
{
    SprintfCtx* c = reinterpret_cast<SprintfCtx*>(user);
    switch (d->kind & qxSpFmtKindMask) {
    case qxSpFmtConv:
        break;
    case qxSpFmtText:
        if (c->positional && c->pass == 1) return 1;
        qxSprintf_Append(c, d->text, size_t(d->write - d->text - 1));
        return sprintfGoOn(c);
    default:
        qxSprintf_Bad(c);
    }
    if (c->pass == 1 && d->position > 0) {
        sprintfLearn(c, d);
        return 1;
    }
    // In the second pass every position up to the highest has been fetched:
    // the parser lets no position go unused.
    return sprintfConvert(c, d);
}

/*
 * sprintfRun --
 *     Formats into out, of size bytes (at least 1), from a copy of list.
 *     Unless counting, stops when out is full.
 * Results:
 *     The length of the text; when counting, the full length even when
 *     it did not fit.  It fits when the length is below size.
 * Side effects:
 *     out holds the text, or as much of it as fits, zero-terminated.
 */
static size_t sprintfRun(char* out,                // the output
                         size_t size,              // its size, at least 1
                         const char* format,       // the format
                         va_list list,             // the arguments; not consumed
                         bool counting)            // go on past a full output
{
    SprintfCtx c(list);
    c.format = format;
    c.out = out;
    c.capacity = size - 1;
    c.length = 0;
    c.counting = counting;
    c.positional = false;
    c.pass = 1;
    c.fetched = 0;
    int result = qxSpFmtParse(format, qxSprintf_Format, reinterpret_cast<qxWord>(&c));
    if (result != 0 && c.positional) {
        c.pass = 2;
        c.length = 0;
        c.positional = false;
        qxSpFmtParse(format, qxSprintf_Format, reinterpret_cast<qxWord>(&c));
    }
    out[c.length < c.capacity ? c.length : c.capacity] = '\0';
    return c.length;
}

/*
 * ----------------------------------------------------------------------
 * Interfaces
 * ----------------------------------------------------------------------
 */

/*
 * qxSprintfVa --
 *     Formats into the caller's buffer of size bytes, never beyond it.
 * Results:
 *     0; -1 when the text did not fit (the buffer then holds as much as
 *     fits, zero-terminated), the buffer is null, size is below 1 or the
 *     format is null.
 * Side effects:
 *     Throws qxExFailed (message 1600) on a bad format.
 */
int qxSprintfVa(char* buffer,              // the output
                long size,                 // its size in bytes
                const char* format,        // the format
                va_list args)              // the arguments
{
    if (buffer == nullptr || size < 1 || format == nullptr) return -1;
    size_t n = sprintfRun(buffer, size_t(size), format, args, false);
    return n < size_t(size) ? 0 : -1;
}

int qxSprintf(char* buffer, long size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int result = qxSprintfVa(buffer, size, format, args);
    va_end(args);
    return result;
}

/*
 * sprintfGrow --
 *     Grows a shared buffer to at least size bytes.
 * Side effects:
 *     Moves its exit-time release along with it.
 */
static void sprintfGrow(SprintfBuffer* b, size_t size) {
    if (b->size >= size) return;
    char* old = b->text;
    b->text = static_cast<char*>(qxMemRealloc(old, size, "qxStaticBuffer"));
    b->size = size;
    if (b->text != old) {
        if (old != nullptr) qxOnExitRemove(qxExitAdapt<qxMemFree>, reinterpret_cast<qxWord>(old));
        qxOnExitAdd(qxExitAdapt<qxMemFree>, reinterpret_cast<qxWord>(b->text));
    }
}

/*
 * sprintfShared --
 *     Formats into the work buffer, growing it once to the counted length
 *     when the text does not fit; each attempt reads its own copy of list.
 * Results:
 *     The length of the text in the work buffer.
 */
static size_t sprintfShared(const char* format, va_list list) {
    sprintfGrow(&sprintfWork, SPRINTF_STATIC_MIN);
    size_t n = sprintfRun(sprintfWork.text, sprintfWork.size, format, list, true);
    while (n >= sprintfWork.size) {
        sprintfGrow(&sprintfWork, n + 1);
        n = sprintfRun(sprintfWork.text, sprintfWork.size, format, list, true);
    }
    return n;
}

/*
 * qxSprintfStaticVa --
 *     Formats into the shared result buffer, however long the text.
 * Results:
 *     The shared buffer, valid until the next qxSprintfStatic,
 *     qxSprintfStaticVa, qxSprintfAlloc or qxSprintfAllocVa; null for a
 *     null format.  An argument may be the previous result.
 * Side effects:
 *     Grows the shared buffers; throws as qxSprintfVa.
 */
char* qxSprintfStaticVa(const char* format,        // the format
                        va_list args)              // the arguments
{
    if (format == nullptr) return nullptr;
    size_t n = sprintfShared(format, args);
    sprintfGrow(&sprintfResult, sprintfWork.size);
    memcpy(sprintfResult.text, sprintfWork.text, n + 1);
    return sprintfResult.text;
}

char* qxSprintfStatic(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* result = qxSprintfStaticVa(format, args);
    va_end(args);
    return result;
}

/*
 * qxSprintfAllocVa --
 *     Formats into a new managed string.
 * Results:
 *     The string, the caller's to free with qxStrFree; null for a null
 *     format.
 * Side effects:
 *     Grows the shared work buffer; throws as qxSprintfVa.
 */
char* qxSprintfAllocVa(const char* format,         // the format
                       va_list args)               // the arguments
{
    if (format == nullptr) return nullptr;
    size_t n = sprintfShared(format, args);
    char* s = qxStrAlloc(n + 1);
    memcpy(s, sprintfWork.text, n + 1);
    return s;
}

char* qxSprintfAlloc(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char* result = qxSprintfAllocVa(format, args);
    va_end(args);
    return result;
}
