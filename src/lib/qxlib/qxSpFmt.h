// qxSpFmt.h -- the printf-format parser: cuts a format into literal text and
// conversions and hands each piece to a callback.
//
// A conversion is what this pattern matches at a "%":
//
//   %(([1-9][0-9]?)\$)?([-+ #0]*)?([0-9]*|\*|\*[1-9][0-9]?\$)?
//    (\.([0-9]*|\*|\*[1-9][0-9]?\$))?([hl]?[diouxXn]|[eEfgGcsp])
//
// (argument position, flags, width, precision, conversion).  A format uses
// argument positions on every conversion or on none, and the positions it
// uses have no gaps.  Anything else is a bad conversion: it is delivered as
// a piece of its own and ends the parse.

#pragma once

#include "qxlib.h"

// Piece kinds (the low two bits of the kind word) and the kind word's bits.
enum {
    qxSpFmtBad = 1,             // a bad conversion; ends the parse
    qxSpFmtText = 2,            // literal text, each "%%" folded to "%"
    qxSpFmtConv = 3,            // a conversion
    qxSpFmtKindMask = 0x3,
    qxSpFmtWidthArg = 0x4000,   // the width comes from an argument
    qxSpFmtPrecArg = 0x8000     // the precision comes from an argument
};

// Argument type codes of a conversion (qxSpFmtArgIs).
enum {
    qxSpFmtInt = 1,             // d i o u x X
    qxSpFmtShort = 2,           // h with d i o u x X
    qxSpFmtLong = 3,            // l with d i o u x X
    qxSpFmtDouble = 4,          // e E f g G
    qxSpFmtChar = 6,            // c, passed as int
    qxSpFmtString = 7,          // s
    qxSpFmtPointer = 8,         // p
    qxSpFmtIntPtr = 16,         // n
    qxSpFmtShortPtr = 32,       // hn
    qxSpFmtLongPtr = 48         // ln
};

// Positions have one or two digits.
#define QX_SPFMT_MAXPOS 99

// The piece record: one per parse, refilled for every piece.  Its strings
// live in the parse's work buffer and are valid only during the callback.
typedef struct qxSpFmtDesc {
    const char* format;     // the whole format
    const char* scan;       // where parsing stands; a bad conversion's "%"
    char* text;             // text piece: its text; conversion: all of it
    char* write;            // next free byte of the work buffer: one past
                            // the zero of a text piece's text
    char* flags;            // the conversion's flag characters, or null
    char* conversion;       // the conversion text: "ld", "s" ...
    size_t workSize;        // bytes in the work buffer
    int kind;               // piece kind | qxSpFmtWidthArg | qxSpFmtPrecArg
    int position;           // argument position, or -1
    int width;              // width, position of a "*N$" width, or -1
    int precision;          // precision (0 for a lone "."), "*N$" position, or -1
} qxSpFmtDesc;

// Called for each piece; returns non-zero to go on.
typedef int (*qxSpFmtProc)(qxSpFmtDesc* desc, qxWord user);

int qxSpFmtParse(const char* format, qxSpFmtProc callback, qxWord user);

int qxSpFmtDescIs(const qxSpFmtDesc* desc);
int qxSpFmtArgIs(const qxSpFmtDesc* desc);
const char* qxSpFmtOrigStr(const qxSpFmtDesc* desc);
const char* qxSpFmtDescStr(const qxSpFmtDesc* desc);
const char* qxSpFmtArgFlags(const qxSpFmtDesc* desc);
const char* qxSpFmtArgConv(const qxSpFmtDesc* desc);
int qxSpFmtArgPosition(const qxSpFmtDesc* desc);
int qxSpFmtArgWidth(const qxSpFmtDesc* desc);
int qxSpFmtArgPrecision(const qxSpFmtDesc* desc);

/*
 * qxSpFmtTypeOf --
 *     The argument type code of a conversion text ("ld" gives qxSpFmtLong).
 * Results:
 *     One of qxSpFmtInt ... qxSpFmtLongPtr; 0 for null or another text.
 */
inline int qxSpFmtTypeOf(const char* conversion)   // "d", "hx", "ln", "s" ...
{
    if (conversion == nullptr) return 0;
    char size = 0, letter = conversion[0];
    if (letter == 'h' || letter == 'l') {
        size = letter;
        letter = conversion[1];
    }
    switch (letter) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
        return size == 'h' ? qxSpFmtShort : size == 'l' ? qxSpFmtLong : qxSpFmtInt;
    case 'n':
        return size == 'h' ? qxSpFmtShortPtr : size == 'l' ? qxSpFmtLongPtr : qxSpFmtIntPtr;
    case 'e': case 'E': case 'f': case 'g': case 'G':
        return size == 0 ? qxSpFmtDouble : 0;
    case 'c':
        return size == 0 ? qxSpFmtChar : 0;
    case 's':
        return size == 0 ? qxSpFmtString : 0;
    case 'p':
        return size == 0 ? qxSpFmtPointer : 0;
    default:
        return 0;
    }
}
