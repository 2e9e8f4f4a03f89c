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
    ~SpFmtWork() { qxMemFree(big); }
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
static const char* spFmtPosition(const char* p,    // where the position would start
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
static const char* spFmtField(const char* p,       // where the field would start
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
static bool spFmtUsePosition(SpFmtPositions* s,    // the parse's positions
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
static bool spFmtTakeField(SpFmtPositions* s,      // the parse's positions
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

static bool hasAny(const char* text, int n, const char* letters) {
    for (int i = 0; i < n; i++)
        if (strchr(letters, text[i]) != nullptr) return true;
    return false;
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
    size_t whole = size_t(m->end - d->scan);
    memcpy(w, d->scan, whole);
    w[whole] = '\0';
    w += whole + 1;
    if (m->flagsLen > 0) {
        d->flags = w;
        memcpy(w, m->flags, size_t(m->flagsLen));
        w[m->flagsLen] = '\0';
        w += m->flagsLen + 1;
    } else {
        d->flags = nullptr;
    }
    d->conversion = w;
    memcpy(w, m->conv, size_t(m->convLen));
    w[m->convLen] = '\0';

    if (m->flagsLen > 0 && memchr(m->flags, '#', size_t(m->flagsLen)) != nullptr &&
        !hasAny(m->conv, m->convLen, "oxXeEfgG"))
        return false;
    if (m->hasPrecision && !hasAny(m->conv, m->convLen, "diouxXeEfgGs")) return false;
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
    while (*p != '\0') {
        const char* pct = strchr(p, '%');
        size_t run = pct != nullptr ? size_t(pct - p) : strlen(p);
        memcpy(pending, p, run);
        pending += run;
        if (pct == nullptr) break;
        if (pct[1] == '%') {
            *pending++ = '%';
            p = pct + 2;
            continue;
        }
        if (pending > buffer) {
            *pending = '\0';
            spFmtSetPlain(&d, qxSpFmtText);
            d.scan = pct;
            d.text = buffer;
            d.write = pending + 1;
            result = callback(&d, user);
            if (result == 0) return 0;
            pending = buffer;
        }
        SpFmtMatch m;
        d.scan = pct;
        d.write = buffer;
        if (!spFmtMatch(pct, &m) || !spFmtConversion(&d, &s, &m))
            return spFmtBad(&d, pct, callback, user);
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

/*
 * qxSpFmtTypeOf --
 *     The argument type code a conversion text takes.
 * Results:
 *     One of qxSpFmtInt ... qxSpFmtLongPtr; 0 when conversion is none.
 */
int qxSpFmtTypeOf(const char* conversion)   // "d", "hx", "ln", "s" ...
{
    if (conversion == nullptr || conversion[0] == '\0') return 0;
    char size = 0, letter = conversion[0];
    if ((letter == 'h' || letter == 'l') && conversion[1] != '\0') {
        size = letter;
        letter = conversion[1];
    }
    switch (letter) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
        return size == 'h' ? qxSpFmtShort : size == 'l' ? qxSpFmtLong : qxSpFmtInt;
    case 'n':
        return size == 'h' ? qxSpFmtShortPtr : size == 'l' ? qxSpFmtLongPtr : qxSpFmtIntPtr;
    case 'e': case 'E': case 'f': case 'g': case 'G':
        return qxSpFmtDouble;
    case 'c':
        return qxSpFmtChar;
    case 's':
        return qxSpFmtString;
    case 'p':
        return qxSpFmtPointer;
    default:
        return 0;
    }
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
