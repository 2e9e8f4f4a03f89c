// vscmScan.cc -- the Kestrelang scanner: a hand-written automaton over
// bytes that finds the longest token at the head of the input, with a
// push-back stack for its look-ahead, and makes the cells of literals.
//
// The rules, in each start state, are tried as a longest match: of two
// rules matching the same length the first listed wins.  Only numbers need
// a real comparison of candidates (hexadecimal, octal and decimal integers
// against the real forms with exponents, unit suffixes and decimal
// points); every other token is decided by its first one or two bytes.
// Character classes come from a table of our own, so nothing here depends
// on the locale.

#include "vscmScan.h"

#include "kestrelMsg.h"
#include "vscmCallback.h"
#include "vscmMsg.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include "qxCvt.h"
#include "qxErr.h"
#include "qxEx.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "qxSym.h"
#include "qxType.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

int vscmScanBginV = vscmScanNormal;
char* vscmScanTextV;
vscmSexp yylval;

/*
 * The key names of character literals and their values.  A prefix match
 * takes the first row whose name begins the text, so the longer of two
 * names sharing a start comes first ("tab" before "t", "f10" before "f1").
 */
const char* const vgScanKeysV[] = {
    "leftup", "leftdown", "rightup", "rightdown", "middleup", "middledown", "leftdbl",
    "middledbl", "rightdbl", "rubout", "move", "home", "end", "insert", "delete", "left",
    "right", "up", "down", "pgup", "pgdn", "help", "find", "select", "do", "shiftdown",
    "shiftup", "ctrldown", "ctrlup", "altdown", "altup", "tab", "enter", "f10", "f11", "f12",
    "f13", "f14", "f15", "f16", "f17", "f18", "f19", "f20", "f1", "f2", "f3", "f4", "f5", "f6",
    "f7", "f8", "f9", "f0", "e", "f", "n", "r", "t", "\\", "'", "\""};
const int vgScanKeyValsV[] = {
    290, 291, 294, 295, 292, 293, 303, 304, 305, 127, 296, 276, 277, 278, 279, 280,
    281, 282, 283, 284, 285, 286, 287, 288, 289, 298, 297, 300, 299, 302, 301, 306,
    307, 265, 266, 267, 268, 269, 270, 271, 272, 273, 274, 275, 256, 257, 258, 259,
    260, 261, 262, 263, 264, 265, 27, 12, 10, 13, 9, 92, 39, 34};
const int vgScanNumKeysV = sizeof vgScanKeyValsV / sizeof vgScanKeyValsV[0];
static_assert(sizeof vgScanKeysV / sizeof vgScanKeysV[0] == 62, "62 key names");
static_assert(sizeof vgScanKeyValsV / sizeof vgScanKeyValsV[0] == 62, "62 key values");

/*
 * ----------------------------------------------------------------------
 * Character classes
 * ----------------------------------------------------------------------
 */

enum {
    ccLetter = 1,       // A-Z a-z _ : identifiers and unit suffixes
    ccDigit = 2,        // 0-9
    ccOctal = 4,        // 0-7
    ccHex = 8,          // 0-9 A-F a-f
    ccBlank = 16,       // space, tab, form feed, newline: skipped
    ccSingle = 32,      // a token of its own
    ccPairStart = 64    // may start a two-byte operator
};

struct CharClasses {
    unsigned char c[256];
    constexpr CharClasses() : c() {
        for (int i = 'A'; i <= 'Z'; i++) c[i] = ccLetter;
        for (int i = 'a'; i <= 'z'; i++) c[i] = ccLetter;
        c[int('_')] = ccLetter;
        for (int i = '0'; i <= '9'; i++) c[i] = ccDigit | ccHex | (i <= '7' ? ccOctal : 0);
        for (int i = 0; i < 6; i++) {
            c['A' + i] |= ccHex;
            c['a' + i] |= ccHex;
        }
        c[int(' ')] = c[int('\t')] = c[int('\f')] = c[int('\n')] = ccBlank;
        for (const char* p = ";{},`:=()[].&!~-+*/%<>^|?$@"; *p != '\0'; p++) c[int(*p)] |= ccSingle;
        for (const char* p = "+-*/%&|<>=!:"; *p != '\0'; p++) c[int(*p)] |= ccPairStart;
    }
};
static constexpr CharClasses classes;

static inline bool is(int c, int cls) {
    return (classes.c[c & 0xFF] & cls) != 0;
}

static inline int lowerAscii(int c) {
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

/*
 * ----------------------------------------------------------------------
 * The source and the push-back stack
 * ----------------------------------------------------------------------
 */

static const char* srcText;         // string source, or null
static const unsigned char* srcNext;    // next unread byte of the string or the block
static const unsigned char* srcLimit;   // end of the unread bytes
static FILE* srcFile;               // file source; null is standard input
static bool srcIsString;
static bool srcEnded;               // nothing lies beyond srcLimit: later reads give 0
static unsigned char* blockBuf;     // the block last read from the file source
static char* pushBuf;               // the push-back stack
static int pushCount;
static int textLen;                 // bytes in vscmScanTextV
static qxStrBuf* literalBuf;        // pieces of a string, symbol or typed literal
static qxTypespec* typedLiteralTs;  // the type of the "#<" literal being read
static int literalLine;             // the line where the quoted literal being read began

static void scanRelease(qxWord) {
    qxMemFree(vscmScanTextV);
    qxMemFree(pushBuf);
    qxMemFree(blockBuf);
    qxStrBufDestroy(literalBuf);
    vscmScanTextV = nullptr;
    pushBuf = nullptr;
    blockBuf = nullptr;
    literalBuf = nullptr;
    srcNext = srcLimit = nullptr;
}

/*
 * vscm_ScanInit --
 *     Allocates the token text, the push-back stack, the file block and the
 *     literal buffer the first time it is called; their release is an exit
 *     handler.
 */
void vscm_ScanInit() {
    if (vscmScanTextV != nullptr) return;
    vscmScanTextV = static_cast<char*>(qxMemCalloc(1, VSCM_SCAN_BUFSIZE, "vscmScanText"));
    pushBuf = static_cast<char*>(qxMemMalloc(VSCM_SCAN_BUFSIZE, "vscmScanPushBack"));
    blockBuf = static_cast<unsigned char*>(qxMemMalloc(VSCM_SCAN_BLOCK, "vscmScanBlock"));
    literalBuf = qxStrBufCreate(256);
    qxOnExitAdd(scanRelease, 0);
}

// Sets the unread bytes to a string's (nothing follows them) or to none
// of a file's yet.
static void sourceStart(const char* text, FILE* stream) {
    srcIsString = text != nullptr;
    srcText = text;
    srcFile = stream;
    srcNext = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
    srcLimit = srcNext + strlen(reinterpret_cast<const char*>(srcNext));
    srcEnded = srcIsString;
    pushCount = 0;
}

/*
 * vscm_ScanReset --
 *     The scanner's part of a parser reset: the normal state, an empty
 *     push-back stack and token text, the file source (standard input).
 *     The literal buffer keeps what it holds.
 */
void vscm_ScanReset() {
    vscm_ScanInit();
    vscmScanBginV = vscmScanNormal;
    textLen = 0;
    vscmScanTextV[0] = '\0';
    sourceStart(nullptr, nullptr);
    yylval = nullptr;
}

void vscm_ScanSetString(const char* text) {
    vscm_ScanInit();
    sourceStart(text != nullptr ? text : "", nullptr);
}

void vscm_ScanSetFile(FILE* stream) {
    vscm_ScanInit();
    sourceStart(nullptr, stream);
}

int vscm_ScanIsString() {
    return srcIsString ? 1 : 0;
}

/*
 * nextBlock --
 *     Reads the next block of the file source once the unread bytes are
 *     used up.  A byte 0 ends the input as the end of the file does: the
 *     block is cut there and nothing more is read.
 * Results:
 *     The first byte of the block, consumed; 0 at the end of the input.
 */
static int nextBlock() {
    if (srcEnded) return 0;
    size_t n = fread(blockBuf, 1, VSCM_SCAN_BLOCK, srcFile != nullptr ? srcFile : stdin);
    if (const void* zero = memchr(blockBuf, 0, n)) {
        n = size_t(static_cast<const unsigned char*>(zero) - blockBuf);
        srcEnded = true;
    }
    if (n == 0) {
        srcEnded = true;
        srcNext = srcLimit = blockBuf;
        return 0;
    }
    srcNext = blockBuf + 1;
    srcLimit = blockBuf + n;
    return blockBuf[0];
}

/*
 * nextChar --
 *     The next byte of the input: the top of the push-back stack, else the
 *     source.
 * Results:
 *     1 to 255, or 0 at the end of the input (and at every read after it).
 * Side effects:
 *     A newline read counts a line.
 */
static inline int nextChar() {
    int c;
    if (pushCount > 0) {
        c = static_cast<unsigned char>(pushBuf[--pushCount]);
    } else if (srcNext < srcLimit) {
        c = *srcNext++;
    } else if ((c = nextBlock()) == 0) {
        return 0;
    }
    if (c == '\n') vscmLineNumberV++;
    return c;
}

/*
 * pushBack --
 *     Gives a byte back to the input; the end of the input (0) is not a
 *     byte and is not given back.
 * Side effects:
 *     A newline given back uncounts its line.  The stack holds what one
 *     token of at most 511 bytes can have looked ahead; more is a fault of
 *     this file (pre-condition failure).
 */
static void pushBack(int c) {
    if (c == 0) return;
    if (pushCount >= VSCM_SCAN_BUFSIZE) {
        qxExThrow2(qxExPreCond, VSCM_MSG_FILE, qxErrSevError, "vscmScanToken: push-back overflow");
    }
    if (c == '\n') vscmLineNumberV--;
    pushBuf[pushCount++] = static_cast<char>(c);
}

// Gives back the bytes text[from .. n) in reverse order.
static void pushBackText(const char* text, int from, int n) {
    for (int i = n - 1; i >= from; i--) pushBack(static_cast<unsigned char>(text[i]));
}

/*
 * vscm_ScanColumn --
 *     The column of the string source after the bytes the scanner has
 *     consumed: a newline starts column 0, a tab moves to the next
 *     multiple of 8, any other byte adds one.
 */
int vscm_ScanColumn() {
    if (!srcIsString || srcText == nullptr) return 0;
    size_t read = size_t(reinterpret_cast<const char*>(srcNext) - srcText);
    size_t end = read >= size_t(pushCount) ? read - size_t(pushCount) : 0;
    int col = 0;
    for (size_t i = 0; i < end; i++) {
        char c = srcText[i];
        col = c == '\n' ? 0 : c == '\t' ? (col / 8 + 1) * 8 : col + 1;
    }
    return col;
}

void vscm_ScanDiscard() {
    while (nextChar() != 0) {
    }
}

/*
 * ----------------------------------------------------------------------
 * Token text and errors
 * ----------------------------------------------------------------------
 */

static void textSet(const char* s, int n) {
    if (n > VSCM_SCAN_BUFSIZE - 1) n = VSCM_SCAN_BUFSIZE - 1;
    memcpy(vscmScanTextV, s, size_t(n));
    vscmScanTextV[n] = '\0';
    textLen = n;
}

/*
 * scanError --
 *     Ends the parse with the text of a "kestrel" message through the parse
 *     error report.
 */
[[noreturn]] static void scanError(int number) {
    qxErr* e = qxErrBuild(nullptr, VSCM_MSG_FILE, number);
    std::string text = qxErrText(e) != nullptr ? qxErrText(e) : "";
    qxErrDestroy(e);
    vscmParseError(text.c_str());
}

// Appends a byte to the token text; a token of more than 511 bytes is refused.
static inline void textAdd(int c) {
    if (textLen >= VSCM_SCAN_BUFSIZE - 1) scanError(KESTREL_SCAN_TOO_LONG);
    vscmScanTextV[textLen++] = static_cast<char>(c);
    vscmScanTextV[textLen] = '\0';
}

static inline void textClear() {
    textLen = 0;
    vscmScanTextV[0] = '\0';
}

/*
 * ----------------------------------------------------------------------
 * Cells of literals
 * ----------------------------------------------------------------------
 */

// A constant string of a copy of text (typespec qxStringConstVT).
static vscmSexp stringConstant(const char* text) {
    return vscm_TypespecMake(qxStringConstVT, reinterpret_cast<qxWord>(qxStrCpy(text)));
}

// A character of the value.
static vscmSexp characterConstant(int value) {
    return vscm_TypespecMake(qxCharVT, value);
}

/*
 * registeredType --
 *     The registered typespec of a name: the global variable of the name
 *     bound to a typespec cell of qxTypespecVT, which is how registration
 *     publishes a type.  The per-type-code typespecs are not registered
 *     types.
 * Results:
 *     The typespec.
 * Side effects:
 *     Message 4212 (located at a string of the name) when there is none.
 */
static qxTypespec* registeredType(const char* name) {
    vscmSexp symbol = reinterpret_cast<vscmSexp>(qxSymFetch(vscmSymTableV, name));
    if (symbol != nullptr && !vscmIsUnbound(symbol)) {
        vscmSexp cell = vscmSymbolValue(symbol);
        if (vscmTypeOf(cell) == vscmTypeTypespec && cell->a.ptr == qxTypespecVT && cell->b.word != 0) {
            qxTypespec* ts = reinterpret_cast<qxTypespec*>(cell->b.word);
            if (ts == vscmVT || ts->base != &vscmTB) return ts;
        }
    }
    vscm_Err(stringConstant(name), KESTREL_NO_SUCH_TYPE, name);
}

/*
 * typedConstant --
 *     The cell of a typed literal: the type's parse of the gathered text,
 *     or 0 for the void type.
 * Side effects:
 *     A failure of the parse passes on.
 */
static vscmSexp typedConstant(qxTypespec* ts, const char* text) {
    qxWord datum = 0;
    if (ts != qxVoidVT && ts->base != nullptr && ts->base->fromString != nullptr) {
        ts->base->fromString(text, ts->params);
        datum = qxTypeReturnDataV;
    }
    return vscmTypespecCons(ts, &datum);
}

/*
 * ----------------------------------------------------------------------
 * Character literals
 * ----------------------------------------------------------------------
 */

// One character or backslash escape at *p; *error set on a bad escape.
static int charDecode(const char*& p, int* error) {
    if (*p == '\0') {
        *error = KESTREL_SCAN_CHAR_NAME;
        return 0;
    }
    if (*p != '\\') return static_cast<unsigned char>(*p++);
    p++;
    int v;
    switch (*p) {
    case '#':   // shift: a key code gets bit 0x40
        v = charDecode(++p, error);
        if ((v & ~0x200) >= 256) v |= 0x40;
        return v;
    case '^': { // control
        v = charDecode(++p, error);
        int base = v & ~0x200;
        if (base >= 256) {
            v |= 0x80;
        } else if (base >= 64 && base <= 95) {
            v &= ~0x40;
        } else if (base >= 'a' && base <= 'z') {
            v = (v - 32) & ~0x40;
        }
        return v;
    }
    case '_':   // meta
        return charDecode(++p, error) | 0x200;
    default:
        break;
    }
    if (is(*p, ccOctal)) {
        unsigned value = 0;
        while (is(*p, ccOctal)) value = value * 8 + unsigned(*p++ - '0');
        return static_cast<int>(value & 0x7FFFFFFF);
    }
    for (int i = 0; i < vgScanNumKeysV; i++) {
        const char* name = vgScanKeysV[i];
        size_t n = strlen(name), k = 0;
        while (k < n && p[k] != '\0' && lowerAscii(static_cast<unsigned char>(p[k])) == name[k]) k++;
        if (k == n) {
            p += n;
            return vgScanKeyValsV[i];
        }
    }
    *error = KESTREL_SCAN_CHAR_NAME;
    return 0;
}

/*
 * vscm_ScanCharValue --
 *     The value of a character literal's body (the text between its
 *     quotes): one character or one escape, nothing after it.
 * Results:
 *     The value; 0 with *error set to 5102 (unknown name) or 5103 (more
 *     than one character) when the body is not a character.
 */
int vscm_ScanCharValue(const char* body, int* error) {
    *error = 0;
    const char* p = body;
    int v = charDecode(p, error);
    if (*error == 0 && *p != '\0') *error = KESTREL_SCAN_CHAR_OPEN;
    return *error == 0 ? v : 0;
}

/*
 * scanCharLiteral --
 *     After an apostrophe: one or more of (a byte but apostrophe or
 *     backslash) or (backslash and a byte but newline), then the closing
 *     apostrophe.  Without a match the apostrophe alone is a character not
 *     allowed here.
 */
static int scanCharLiteral() {
    textClear();
    textAdd('\'');
    for (;;) {
        int c = nextChar();
        if (c == '\\') {
            int c2 = nextChar();
            if (c2 != 0 && c2 != '\n') {
                textAdd(c);
                textAdd(c2);
                continue;
            }
            pushBack(c2);
            pushBack(c);
        } else if (c == '\'' && textLen > 1) {
            textAdd(c);
            break;
        } else if (c != 0 && c != '\'') {
            textAdd(c);
            continue;
        } else {
            pushBack(c);
        }
        pushBackText(vscmScanTextV, 1, textLen);
        textSet("'", 1);
        scanError(KESTREL_SCAN_CHAR_BAD);
    }
    std::string body(vscmScanTextV + 1, size_t(textLen - 2));
    int error = 0;
    int value = vscm_ScanCharValue(body.c_str(), &error);
    if (error != 0) scanError(error);
    yylval = characterConstant(value);
    return vscmTokConstant;
}

/*
 * ----------------------------------------------------------------------
 * Numbers
 * ----------------------------------------------------------------------
 */

enum NumKind { numNone, numHex, numOctal, numDecimal, numExp, numSuffix, numDot };

/*
 * integerValue --
 *     The digits of an integer literal in a base, as an unsigned 64-bit
 *     value (literals above 4294967295 keep their value as far as a double
 *     holds it).
 * Side effects:
 *     Message 5107 for a value of more than 64 bits.
 */
static double integerValue(const char* digits, int n, unsigned base) {
    unsigned long long value = 0;
    for (int i = 0; i < n; i++) {
        int c = lowerAscii(static_cast<unsigned char>(digits[i]));
        unsigned d = c <= '9' ? unsigned(c - '0') : unsigned(c - 'a' + 10);
        if (value > (~0ULL - d) / base) scanError(KESTREL_SCAN_INTEGER);
        value = value * base + d;
    }
    return static_cast<double>(value);
}

/*
 * scanNumber --
 *     A number starting at c (a digit, or a point before a digit): the
 *     longest of the integer and real forms, the earlier form winning a
 *     tie; the bytes looked at beyond it are given back.
 */
static int scanNumber(int c) {
    char s[VSCM_SCAN_BUFSIZE];
    int n = 0, intLen = 0;
    bool dot = false;
    auto add = [&](int ch) {
        if (n >= VSCM_SCAN_BUFSIZE - 1) {
            textSet(s, n);
            scanError(KESTREL_SCAN_TOO_LONG);
        }
        s[n++] = static_cast<char>(ch);
    };
    add(c);
    if (c == '.') {
        dot = true;
    } else {
        intLen = 1;
    }
    int d;
    while (is(d = nextChar(), ccDigit)) {
        add(d);
        if (!dot) intLen++;
    }
    if (!dot && d == '.') {
        dot = true;
        add(d);
        while (is(d = nextChar(), ccDigit)) add(d);
    }
    const int baseLen = n;
    // The tail: letters and digits, and a sign right after an e or E.
    while (is(d, ccLetter | ccDigit) ||
           ((d == '+' || d == '-') && n == baseLen + 1 && (s[baseLen] == 'e' || s[baseLen] == 'E'))) {
        add(d);
        d = nextChar();
    }
    pushBack(d);
    const char* tail = s + baseLen;
    const int tailLen = n - baseLen;
    int letters = 0;
    while (letters < tailLen && is(tail[letters], ccLetter)) letters++;
    int expLen = 0;
    if (tailLen > 0 && (tail[0] == 'e' || tail[0] == 'E')) {
        int k = 1;
        if (k < tailLen && (tail[k] == '+' || tail[k] == '-')) k++;
        int digits = 0;
        while (k + digits < tailLen && is(tail[k + digits], ccDigit)) digits++;
        if (digits > 0) expLen = k + digits;
    }

    NumKind kind = numNone;
    int best = 0;
    auto consider = [&](NumKind k, int len) {
        if (len > best) {
            best = len;
            kind = k;
        }
    };
    int hexDigits = 0;
    if (!dot && intLen == 1 && s[0] == '0' && tailLen > 0 && (tail[0] == 'x' || tail[0] == 'X')) {
        while (1 + hexDigits < tailLen && is(tail[1 + hexDigits], ccHex)) hexDigits++;
        if (hexDigits > 0) consider(numHex, 2 + hexDigits);
    }
    if (intLen > 0 && s[0] == '0') {
        int octal = 1;
        while (octal < intLen && is(s[octal], ccOctal)) octal++;
        consider(numOctal, octal);
    }
    if (intLen > 0 && s[0] != '0') consider(numDecimal, intLen);
    if (expLen > 0) consider(numExp, baseLen + expLen);
    if (letters > 0) consider(numSuffix, baseLen + letters);
    if (dot) consider(numDot, baseLen);

    pushBackText(s, best, n);
    textSet(s, best);
    double value = 0;
    switch (kind) {
    case numHex:
        value = integerValue(s + 2, best - 2, 16);
        break;
    case numOctal:
        value = integerValue(s, best, 8);
        break;
    case numDecimal:
        value = integerValue(s, best, 10);
        break;
    default: {
        // A suffix starting with x after a lone 0 is a unit suffix, not the
        // hexadecimal float that the C conversion would read there.
        if (kind == numSuffix && intLen == 1 && s[0] == '0' && !dot && (s[1] == 'x' || s[1] == 'X')) {
            value = 0;
            break;
        }
        char* end = nullptr;
        value = qxCvtUstrtod(vscmScanTextV, &end);
        if (end == vscmScanTextV) scanError(KESTREL_SCAN_NUMBER);
        break;
    }
    }
    yylval = vscmFlocons(value);
    return vscmTokConstant;
}

/*
 * ----------------------------------------------------------------------
 * Operators and keywords
 * ----------------------------------------------------------------------
 */

struct Keyword {
    const char* word;
    int token;
};
static constexpr Keyword keywords[] = {
    {"apply", vscmTokApply},       {"break", vscmTokBreak},
    {"catch", vscmTokCatch},       {"cleanup", vscmTokCleanup},
    {"continue", vscmTokContinue}, {"declare", vscmTokDeclare},
    {"else", vscmTokElse},         {"exception", vscmTokException},
    {"for", vscmTokFor},           {"foreach", vscmTokForeach},
    {"if", vscmTokIf},             {"let", vscmTokLet},
    {"func", vscmTokFunc},         {"function", vscmTokFunction},
    {"iterator", vscmTokIterator}, {"package", vscmTokPackage},
    {"return", vscmTokReturn},     {"struct", vscmTokStruct},
    {"unwind_protect", vscmTokUnwindProtect}, {"while", vscmTokWhile}};

constexpr int keywordMaxLen = 14;

/*
 * No two keywords share both their first letter and their length, so that
 * pair picks the one keyword an identifier can be: the table holds its
 * index plus one, 0 where there is none.
 */
struct KeywordIndex {
    unsigned char at[26][keywordMaxLen + 1];
    bool unique;
    constexpr KeywordIndex() : at(), unique(true) {
        int i = 0;
        for (const Keyword& k : keywords) {
            int n = 0;
            while (k.word[n] != '\0') n++;
            unsigned char& slot = at[k.word[0] - 'a'][n];
            if (slot != 0) unique = false;
            slot = static_cast<unsigned char>(++i);
        }
    }
};
static constexpr KeywordIndex keywordIndex;
static_assert(keywordIndex.unique, "keywords are told apart by first letter and length");

// The keyword token of an identifier's text, else 0.
static inline int keywordToken(const char* text, int n) {
    unsigned first = unsigned(static_cast<unsigned char>(text[0]) - 'a');
    if (n > keywordMaxLen || first >= 26) return 0;
    int i = keywordIndex.at[first][n];
    if (i == 0 || memcmp(keywords[i - 1].word, text, size_t(n)) != 0) return 0;
    return keywords[i - 1].token;
}

// The token of a two-byte operator, else 0.
static int pairToken(int c, int c2) {
    switch (c) {
    case '+': return c2 == '=' ? vscmTokAddEq : c2 == '+' ? vscmTokInc : 0;
    case '-': return c2 == '=' ? vscmTokSubEq : c2 == '-' ? vscmTokDec : 0;
    case '*': return c2 == '=' ? vscmTokMulEq : 0;
    case '/': return c2 == '=' ? vscmTokDivEq : 0;
    case '%': return c2 == '=' ? vscmTokModEq : 0;
    case '&': return c2 == '&' ? vscmTokAnd : 0;
    case '|': return c2 == '|' ? vscmTokOr : 0;
    case '<': return c2 == '-' ? vscmTokArrow : c2 == '=' ? vscmTokLe : 0;
    case '>': return c2 == '=' ? vscmTokGe : 0;
    case '=': return c2 == '=' ? vscmTokEq : 0;
    case '!': return c2 == '=' ? vscmTokNe : 0;
    case ':': return c2 == '=' ? vscmTokDefine : 0;
    default: return 0;
    }
}

/*
 * scanIdentifier --
 *     An identifier or keyword starting at c.  A name that ends inside the
 *     unread bytes, with no push-back pending, is taken from them at once;
 *     the byte after it stays unread.
 */
static int scanIdentifier(int c) {
    textClear();
    textAdd(c);
    const unsigned char* end = srcNext;
    bool inBlock = false;
    if (pushCount == 0) {
        while (end < srcLimit && is(*end, ccLetter | ccDigit)) end++;
        inBlock = end < srcLimit && end - srcNext < VSCM_SCAN_BUFSIZE - 1 - textLen;
    }
    if (inBlock) {
        size_t n = size_t(end - srcNext);
        memcpy(vscmScanTextV + textLen, srcNext, n);
        textLen += int(n);
        vscmScanTextV[textLen] = '\0';
        srcNext = end;
    } else {
        int d;
        while (is(d = nextChar(), ccLetter | ccDigit)) textAdd(d);
        pushBack(d);
    }
    if (int token = keywordToken(vscmScanTextV, textLen)) return token;
    yylval = vscmStringToSymbol(vscmScanTextV);
    return vscmTokSymbol;
}

// Skips a comment after "/*" through "*/" or to the end of the input.
static void skipBlockComment() {
    int prev = 0, c;
    while ((c = nextChar()) != 0) {
        if (prev == '*' && c == '/') return;
        prev = c;
    }
}

// Skips a comment after "//" through its newline or to the end.
static void skipLineComment() {
    int c;
    while ((c = nextChar()) != 0 && c != '\n') {
    }
}

/*
 * ----------------------------------------------------------------------
 * The states
 * ----------------------------------------------------------------------
 */

/*
 * scanNormal --
 *     One token of the normal state.
 * Results:
 *     The token, or -1 when the state changed (a literal begins) or a
 *     comment was skipped.
 */
static int scanNormal() {
    int c;
    while (is(c = nextChar(), ccBlank)) {
    }
    if (c == 0) {
        textClear();
        return 0;
    }
    if (is(c, ccLetter)) return scanIdentifier(c);
    if (is(c, ccDigit)) return scanNumber(c);
    int c2;
    switch (c) {
    case '"':
        qxStrBufClear(literalBuf);
        literalLine = vscmLineNumberV;
        vscmScanBginV = vscmScanString;
        return -1;
    case '#':
        c2 = nextChar();
        if (c2 == '"' || c2 == '<') {
            qxStrBufClear(literalBuf);
            literalLine = vscmLineNumberV;
            vscmScanBginV = c2 == '"' ? vscmScanSymbolLit : vscmScanTypeName;
            return -1;
        }
        pushBack(c2);
        textSet("#", 1);
        scanError(KESTREL_SCAN_CHAR_BAD);
    case '\'':
        return scanCharLiteral();
    case '/':
        c2 = nextChar();
        if (c2 == '*') {
            skipBlockComment();
            return -1;
        }
        if (c2 == '/') {
            skipLineComment();
            return -1;
        }
        pushBack(c2);
        break;
    case '.':
        c2 = nextChar();
        pushBack(c2);
        if (is(c2, ccDigit)) return scanNumber(c);
        break;
    default:
        break;
    }
    char text[3] = {static_cast<char>(c), 0, 0};
    if (is(c, ccPairStart)) {
        c2 = nextChar();
        if (int token = pairToken(c, c2)) {
            text[1] = static_cast<char>(c2);
            textSet(text, 2);
            return token;
        }
        pushBack(c2);
    }
    textSet(text, 1);
    if (is(c, ccSingle)) return c;
    scanError(KESTREL_SCAN_CHAR_BAD);
}

// A byte that no rule of the state matches: dropped and copied to standard output.
static void unmatched(int c) {
    putchar(c);
}

/*
 * unterminatedQuote --
 *     Ends the parse at the end of input inside a string or symbol
 *     literal, reported at the line where the literal began with its
 *     opening as the token, rather than as a syntax error after the end.
 */
[[noreturn]] static void unterminatedQuote() {
    std::string opening = vscmScanBginV == vscmScanString ? "\"" : "#\"";
    std::string_view body(literalBuf->text, size_t(literalBuf->length));
    opening += body.substr(0, std::min(body.find('\n'), size_t(40)));
    textSet(opening.c_str(), int(opening.size()));
    vscmScanBginV = vscmScanNormal;
    qxStrBufClear(literalBuf);
    vscmLineNumberV = literalLine;
    scanError(KESTREL_SCAN_STRING_OPEN);
}

/*
 * scanQuoted --
 *     The string or symbol-literal state: bytes and backslash pairs up to
 *     the closing quote, which makes the literal's cell.
 * Results:
 *     The token at the closing quote; the end of the input inside the
 *     literal ends the parse.
 */
static int scanQuoted() {
    for (;;) {
        int c = nextChar();
        if (c == 0) unterminatedQuote();
        if (c == '"') break;
        if (c == '\\') {
            int c2 = nextChar();
            if (c2 == 0 || c2 == '\n') {
                unmatched(c);
                pushBack(c2);
                continue;
            }
            qxStrBufAppendChar(literalBuf, c);
            c = c2;
        }
        qxStrBufAppendChar(literalBuf, c);
    }
    textSet(literalBuf->text, literalBuf->length);
    qxStrBuf* decoded = qxStrCvtFromLiteralAlloc(literalBuf->text);
    int token;
    if (vscmScanBginV == vscmScanString) {
        yylval = stringConstant(decoded->text);
        token = vscmTokConstant;
    } else {
        yylval = vscmStringToSymbol(decoded->text);
        token = vscmTokSymbol;
    }
    qxStrBufDestroy(decoded);
    qxStrBufClear(literalBuf);
    vscmScanBginV = vscmScanNormal;
    return token;
}

/*
 * scanTypeName --
 *     The type-name state after "#<": an identifier names a registered type
 *     and leads to the type-text state.
 */
static int scanTypeName() {
    int c = nextChar();
    if (c == 0) return 0;
    if (!is(c, ccLetter)) {
        unmatched(c);
        return -1;
    }
    textClear();
    textAdd(c);
    int d;
    while (is(d = nextChar(), ccLetter | ccDigit)) textAdd(d);
    pushBack(d);
    typedLiteralTs = registeredType(vscmScanTextV);
    // Reading a value of vscmVT would evaluate script text in the middle of
    // this scan.
    if (typedLiteralTs == vscmVT) scanError(KESTREL_SCAN_TYPED_SELF);
    vscmScanBginV = vscmScanTypeText;
    return -1;
}

/*
 * scanTypeText --
 *     The type-text state: one blank, then the text up to ">" (a backslash
 *     before ">" stands for ">"), converted by the type's parse.
 * Side effects:
 *     Message 5109 when the input ends first.
 */
static int scanTypeText() {
    int c = nextChar();
    if (c == 0) scanError(KESTREL_SCAN_TYPED_OPEN);
    if (c != ' ' && c != '\t' && c != '\n') {
        unmatched(c);
        return -1;
    }
    qxStrBufClear(literalBuf);
    while ((c = nextChar()) != '>') {
        if (c == 0) scanError(KESTREL_SCAN_TYPED_OPEN);
        if (c == '\\') {
            int c2 = nextChar();
            if (c2 == 0) scanError(KESTREL_SCAN_TYPED_OPEN);
            if (c2 != '>') qxStrBufAppendChar(literalBuf, c);
            c = c2;
        }
        qxStrBufAppendChar(literalBuf, c);
    }
    vscmScanBginV = vscmScanNormal;
    std::string text(literalBuf->text, size_t(literalBuf->length));
    qxStrBufClear(literalBuf);
    textSet(text.c_str(), int(text.size()));
    yylval = typedConstant(typedLiteralTs, text.c_str());
    return vscmTokConstant;
}

/*
 * vscmScanToken --
 *     The next token: the rules of the current start state, applied until
 *     one returns a token.
 */
int vscmScanToken() {
    vscm_ScanInit();
    yylval = nullptr;
    for (;;) {
        int token;
        switch (vscmScanBginV) {
        case vscmScanString:
        case vscmScanSymbolLit:
            token = scanQuoted();
            break;
        case vscmScanTypeName:
            token = scanTypeName();
            break;
        case vscmScanTypeText:
            token = scanTypeText();
            break;
        default:
            token = scanNormal();
            break;
        }
        if (token >= 0) return token;
    }
}
