// qxSpFmt.cc -- the printf-format parser: literal text, conversions and the
// first bad conversion of a format, each handed to a callback.

#include "qxSpFmt.h"

#include "qxMem.h"

#include <climits>
#include <cstring>

/*
 * The conversion pattern (see qxSpFmt.h) is matched by hand, one group
 * after the other, each group as long as it goes.  Taking the longest run
 * never loses a match: what a group could leave behind is a "$" after the
 * position digits, a "0" flag, a digit of the width or precision, or the
 * "N$" after a "*", and no later group accepts those characters where they
 * would stand (a "0" left by the flags would only move into the width, which
 * accepts it without changing where the match ends).
 */

// Forms of a width or precision field.
enum { FIELD_NONE, FIELD_DIGITS, FIELD_STAR, FIELD_STARPOS };

// Bytes of work buffer kept on the stack; longer formats use the heap.
#define SPFMT_STACK_WORK 512

typedef struct SpFmtField {
    int form;               // FIELD_*
    int value;              // digits, or the position of "*N$"; -1 otherwise
} SpFmtField;

// A matched conversion: the groups of the pattern.
typedef struct SpFmtMatch {
    int position;           // group 2, or -1
    const char* flags;      // group 3
    int flagsLen;
    SpFmtField width;       // group 4
    bool hasPrecision;      // group 5
    SpFmtField precision;   // group 6
    const char* conv;       // group 7
    int convLen;
    const char* end;        // first character after the match
} SpFmtMatch;

// The argument positions seen so far in one parse.
typedef struct SpFmtPositions {
    uint64_t used[2];       // bit n: position n was used
    int highest;            // highest position used, 0 for none
    int plain;              // conversions without a position
    bool positional;        // a position was seen
} SpFmtPositions;

// The work buffer of one parse; on the stack unless the format is long.
typedef struct SpFmtWork {
    char small[SPFMT_STACK_WORK];
    char* big = nullptr;
    ~SpFmtWork() {
        if (big != nullptr) qxMemFree(big);
    }
} SpFmtWork;

static inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

static inline bool isFlag(char c) {
    return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0';
}

static inline bool isIntConv(char c) {
    return c == 'd' || c == 'i' || c == 'o' || c == 'u' || c == 'x' || c == 'X' || c == 'n';
}

static inline bool isOtherConv(char c) {
    return c == 'e' || c == 'E' || c == 'f' || c == 'g' || c == 'G' || c == 'c' || c == 's' ||
           c == 'p';
}

/*
 * spFmtPosition --
 *     Matches "[1-9][0-9]?\$" at p.
 * Results:
 *     The character after the "$" with *pos set, or null when p does not
 *     start such a position.
 */
static inline const char* spFmtPosition(const char* p,    // where the position would start
                                 int* pos)         // out: the position
{
    if (p[0] < '1' || p[0] > '9') return nullptr;
    if (p[1] == '$') {
        *pos = p[0] - '0';
        return p + 2;
    }
    if (isDigit(p[1]) && p[2] == '$') {
        *pos = (p[0] - '0') * 10 + (p[1] - '0');
        return p + 3;
    }
    return nullptr;
}

/*
 * spFmtField --
 *     Matches "[0-9]*|\*|\*[1-9][0-9]?\$" at p: a width, or a precision
 *     after its dot.  Digits beyond INT_MAX saturate.
 * Results:
 *     The character after the field; f says which form was found (digits
 *     that are absent give FIELD_NONE).
 */
static inline const char* spFmtField(const char* p,       // where the field would start
                              SpFmtField* f)       // out: its form and value
{
    if (*p == '*') {
        const char* q = spFmtPosition(p + 1, &f->value);
        if (q != nullptr) {
            f->form = FIELD_STARPOS;
            return q;
        }
        f->form = FIELD_STAR;
        f->value = -1;
        return p + 1;
    }
    if (!isDigit(*p)) {
        f->form = FIELD_NONE;
        f->value = -1;
        return p;
    }
    long value = 0;
    for (; isDigit(*p); p++) {
        value = value * 10 + (*p - '0');
        if (value > INT_MAX) value = INT_MAX;
    }
    f->form = FIELD_DIGITS;
    f->value = int(value);
    return p;
}

/*
 * spFmtMatch --
 *     Matches the conversion pattern at the "%" at p.
 * Results:
 *     True with m filled when it matches.
 */
static bool spFmtMatch(const char* p,      // the "%"
                       SpFmtMatch* m)      // out: the groups
{
    p++;
    const char* q = spFmtPosition(p, &m->position);
    if (q != nullptr) {
        p = q;
    } else {
        m->position = -1;
    }
    m->flags = p;
    while (isFlag(*p)) p++;
    m->flagsLen = int(p - m->flags);
    p = spFmtField(p, &m->width);
    m->hasPrecision = *p == '.';
    if (m->hasPrecision) {
        p = spFmtField(p + 1, &m->precision);
        if (m->precision.form == FIELD_NONE) {
            m->precision.form = FIELD_DIGITS;
            m->precision.value = 0;
        }
    } else {
        m->precision.form = FIELD_NONE;
        m->precision.value = -1;
    }
    m->conv = p;
    if ((p[0] == 'h' || p[0] == 'l') && isIntConv(p[1])) {
        m->convLen = 2;
    } else if (isIntConv(p[0]) || isOtherConv(p[0])) {
        m->convLen = 1;
    } else {
        return false;
    }
    m->end = p + m->convLen;
    return true;
}

/*
 * spFmtUsePosition --
 *     Applies the rules of argument positions to one position (of an
 *     argument, or of a "*N$" width or precision).
 * Results:
 *     False when the position makes the conversion bad: conversions
 *     without a position came before.
 * Side effects:
 *     Marks the position used and raises the highest position.
 */
static inline bool spFmtUsePosition(SpFmtPositions* s,    // the parse's positions
                             int pos)              // 1 to QX_SPFMT_MAXPOS
{
    if (s->plain > 0) return false;
    s->positional = true;
    s->used[pos >> 6] |= uint64_t(1) << (pos & 63);
    if (pos > s->highest) s->highest = pos;
    return true;
}

static bool spFmtPositionUsed(const SpFmtPositions* s, int pos) {
    return (s->used[pos >> 6] >> (pos & 63)) & 1;
}

/*
 * spFmtTakeField --
 *     Applies the position rules to a width or precision field and stores
 *     it in the piece: a "*" sets bit, "*N$" gives N.
 * Results:
 *     False when the field makes the conversion bad.
 */
static inline bool spFmtTakeField(SpFmtPositions* s,      // the parse's positions
                           const SpFmtField* f,    // the matched field
                           int bit,                // qxSpFmtWidthArg or qxSpFmtPrecArg
                           qxSpFmtDesc* d,         // the piece
                           int* slot)              // d->width or d->precision
{
    switch (f->form) {
    case FIELD_STARPOS:
        d->kind |= bit;
        *slot = f->value;
        return spFmtUsePosition(s, f->value);
    case FIELD_STAR:
        d->kind |= bit;
        return !s->positional;
    case FIELD_DIGITS:
        *slot = f->value;
        return true;
    default:
        return true;
    }
}

// Copies n bytes; the strings here are a few bytes long, shorter than
// the call to memcpy.
static inline char* copyShort(char* to, const char* from, size_t n) {
    for (size_t i = 0; i < n; i++) to[i] = from[i];
    to[n] = '\0';
    return to + n + 1;
}

// Conversions that take "#", and those that take a precision.  The letter
// is the conversion's last character; "h" and "l" take neither.
static inline bool takesHash(char letter) {
    return letter == 'o' || letter == 'x' || letter == 'X' || letter == 'e' || letter == 'E' ||
           letter == 'f' || letter == 'g' || letter == 'G';
}

static inline bool takesPrecision(char letter) {
    return takesHash(letter) || letter == 'd' || letter == 'i' || letter == 'u' || letter == 's';
}

/*
 * spFmtConversion --
 *     Fills the piece record from a matched conversion and checks it.
 * Results:
 *     True for a good conversion, false for a bad one.
 * Side effects:
 *     Copies the conversion's text, flags and letters into the work buffer;
 *     updates the positions.
 */
static bool spFmtConversion(qxSpFmtDesc* d,        // the piece record
                            SpFmtPositions* s,     // the parse's positions
                            const SpFmtMatch* m)   // the matched groups
{
    d->kind = qxSpFmtConv;
    d->position = -1;
    d->width = -1;
    d->precision = -1;
    if (m->position > 0) {
        if (!spFmtUsePosition(s, m->position)) return false;
        d->position = m->position;
    } else {
        if (s->positional) return false;
        s->plain++;
    }
    if (!spFmtTakeField(s, &m->width, qxSpFmtWidthArg, d, &d->width)) return false;
    if (!spFmtTakeField(s, &m->precision, qxSpFmtPrecArg, d, &d->precision)) return false;

    char* w = d->text = d->write;
    w = copyShort(w, d->scan, size_t(m->end - d->scan));
    d->flags = nullptr;
    if (m->flagsLen > 0) {
        d->flags = w;
        w = copyShort(w, m->flags, size_t(m->flagsLen));
    }
    d->conversion = w;
    d->write = copyShort(w, m->conv, size_t(m->convLen));

    char letter = m->conv[m->convLen - 1];
    if (m->flagsLen > 0 && memchr(m->flags, '#', size_t(m->flagsLen)) != nullptr &&
        !takesHash(letter))
        return false;
    if (m->hasPrecision && !takesPrecision(letter)) return false;
    return true;
}

static void spFmtSetPlain(qxSpFmtDesc* d, int kind) {
    d->kind = kind;
    d->flags = nullptr;
    d->conversion = nullptr;
    d->position = -1;
    d->width = -1;
    d->precision = -1;
}

/*
 * spFmtBad --
 *     Delivers a bad-conversion piece at scan.
 * Results:
 *     The callback's result.
 */
static int spFmtBad(qxSpFmtDesc* d, const char* scan, qxSpFmtProc callback, qxWord user) {
    spFmtSetPlain(d, qxSpFmtBad);
    d->scan = scan;
    d->text = nullptr;
    return callback(d, user);
}

/*
 * qxSpFmtParse --
 *     Cuts format into pieces and calls callback(piece, user) for each, in
 *     order: runs of literal text, conversions, and at most one bad
 *     conversion, which ends the parse.  An empty format is one empty text
 *     piece.  Exceptions thrown by the callback pass through.
 * Results:
 *     The result of the last callback call; 0 for a null format or
 *     callback, or as soon as a callback returns 0.
 * Side effects:
 *     Those of the callback.
 */
int qxSpFmtParse(const char* format,       // the printf format
                 qxSpFmtProc callback,     // called for each piece
                 qxWord user)              // passed to the callback
{
    if (format == nullptr || callback == nullptr) return 0;

    size_t length = strlen(format);
    SpFmtWork work;
    qxSpFmtDesc d;
    d.format = format;
    d.workSize = (length + 1) * 2 + 3;
    char* buffer = work.small;
    if (d.workSize > sizeof work.small)
        buffer = work.big = static_cast<char*>(qxMemMalloc(d.workSize, "qxSpFmt"));
    SpFmtPositions s = {{0, 0}, 0, 0, false};
    int result = 1;

    // The pending text grows at the front of the work buffer.
    char* pending = buffer;
    const char* p = format;
    d.scan = format;
    for (;;) {
        char ch = *p;
        if (ch != '%') {
            if (ch == '\0') break;
            *pending++ = ch;
            p++;
            continue;
        }
        if (p[1] == '%') {
            *pending++ = '%';
            p += 2;
            continue;
        }
        if (pending > buffer) {
            *pending = '\0';
            spFmtSetPlain(&d, qxSpFmtText);
            d.scan = p;
            d.text = buffer;
            d.write = pending + 1;
            result = callback(&d, user);
            if (result == 0) return 0;
            pending = buffer;
        }
        SpFmtMatch m;
        d.scan = p;
        d.write = buffer;
        if (!spFmtMatch(p, &m) || !spFmtConversion(&d, &s, &m))
            return spFmtBad(&d, p, callback, user);
        result = callback(&d, user);
        if (result == 0) return 0;
        p = m.end;
    }
    d.scan = format + length;
    for (int pos = 1; pos <= s.highest; pos++)
        if (!spFmtPositionUsed(&s, pos)) return spFmtBad(&d, d.scan, callback, user);
    if (pending > buffer || length == 0) {
        *pending = '\0';
        spFmtSetPlain(&d, qxSpFmtText);
        d.text = buffer;
        d.write = pending + 1;
        result = callback(&d, user);
    }
    return result;
}

/*
 * ----------------------------------------------------------------------
 * Accessors of a piece
 * ----------------------------------------------------------------------
 */

static inline int spFmtKind(const qxSpFmtDesc* d) {
    return d->kind & qxSpFmtKindMask;
}

// The piece kind: qxSpFmtBad, qxSpFmtText or qxSpFmtConv.
int qxSpFmtDescIs(const qxSpFmtDesc* d) {
    return spFmtKind(d);
}

// A conversion's argument type code with the bits of the kind word that say
// the width or precision comes from an argument; 0 for other pieces.
int qxSpFmtArgIs(const qxSpFmtDesc* d) {
    if (spFmtKind(d) != qxSpFmtConv) return 0;
    return qxSpFmtTypeOf(d->conversion) | (d->kind & (qxSpFmtWidthArg | qxSpFmtPrecArg));
}

// The whole format.
const char* qxSpFmtOrigStr(const qxSpFmtDesc* d) {
    return d->format;
}

// A conversion's whole text, a text piece's text, or for a bad conversion
// the format from its "%" on.
const char* qxSpFmtDescStr(const qxSpFmtDesc* d) {
    switch (spFmtKind(d)) {
    case qxSpFmtBad: return d->scan;
    case qxSpFmtText:
    case qxSpFmtConv: return d->text;
    default: return nullptr;
    }
}

// A conversion's flags, or null.
const char* qxSpFmtArgFlags(const qxSpFmtDesc* d) {
    return spFmtKind(d) == qxSpFmtConv ? d->flags : nullptr;
}

// A conversion's letters ("ld"), or null.
const char* qxSpFmtArgConv(const qxSpFmtDesc* d) {
    return spFmtKind(d) == qxSpFmtConv ? d->conversion : nullptr;
}

int qxSpFmtArgPosition(const qxSpFmtDesc* d) {
    return spFmtKind(d) == qxSpFmtConv ? d->position : -1;
}

int qxSpFmtArgWidth(const qxSpFmtDesc* d) {
    return spFmtKind(d) == qxSpFmtConv ? d->width : -1;
}

// The precision field; a precision of 0 reads as 1 for "g" and "G", which
// treat it so.
int qxSpFmtArgPrecision(const qxSpFmtDesc* d) {
    if (spFmtKind(d) != qxSpFmtConv) return -1;
    if (d->precision == 0) {
        char letter = d->conversion[0];
        if (letter == 'g' || letter == 'G') return 1;
    }
    return d->precision;
}
