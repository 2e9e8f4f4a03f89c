// qxStr.cc -- string utilities: literal form, case and comparison, keyword
// lookup, wildcard matching, tokenisers, trimming, a small lexer and the
// numeric-text test.

#include "qxStr.h"

#include <cstring>

const char qxStrWhitespaceV[] = " \n\t";
const char qxStrWildcardV[] = "*";
int qxStrCvtChrsetIs = 1;

typedef unsigned char uchar;

/*
 * ----------------------------------------------------------------------
 * Character classes and sets
 * ----------------------------------------------------------------------
 */

static inline bool strIsWhite(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');   // tab, nl, vt, ff, cr
}

static inline bool strIsOctal(int c) {
    return c >= '0' && c <= '7';
}

static inline int strUp(int c) {
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}

static inline int strDown(int c) {
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

// True when c (never the terminator) belongs to set; a null set is empty.
static inline bool strInSet(const char* set, char c) {
    return c != '\0' && set != nullptr && strchr(set, c) != nullptr;
}

/*
 * ----------------------------------------------------------------------
 * Literal form
 * ----------------------------------------------------------------------
 */

/*
 * strEscape --
 *     Reads the escape that follows a backslash; *pp points just after the
 *     backslash and not at the end of the text.
 * Results:
 *     The byte the escape stands for, or -1 for a line continuation
 *     (backslash, newline), which stands for nothing.
 * Side effects:
 *     Advances *pp past the escape.
 */
static int strEscape(const char** pp) {   // in: after the backslash; out: after the escape
    const uchar* p = reinterpret_cast<const uchar*>(*pp);
    int c = *p++;
    switch (c) {
    case 'n': c = '\n'; break;
    case 't': c = '\t'; break;
    case 'v': c = '\v'; break;
    case 'b': c = '\b'; break;
    case 'r': c = '\r'; break;
    case 'f': c = '\f'; break;
    case '\n': c = -1; break;
    default:
        if (strIsOctal(c)) {
            // At most three digits, and only while the value fits a byte.
            c -= '0';
            for (int digits = 1; digits < 3 && strIsOctal(*p) && c * 8 + (*p - '0') <= 255; digits++)
                c = c * 8 + (*p++ - '0');
        }
        break;   // anything else stands for itself
    }
    *pp = reinterpret_cast<const char*>(p);
    return c;
}

/*
 * strDecodeNext --
 *     Decodes one source item at *pp (not the end): a plain character or a
 *     backslash escape.  A backslash that ends the text stands for a zero
 *     byte.
 * Results:
 *     The byte, or -1 when the item stands for nothing.
 * Side effects:
 *     Advances *pp past the item.
 */
static inline int strDecodeNext(const char** pp) {   // source position
    int c = static_cast<uchar>(*(*pp)++);
    if (c != '\\') return c;
    if (**pp == '\0') return 0;
    return strEscape(pp);
}

/*
 * qxStrCvtFromLiteral --
 *     Decodes the backslash-escaped literal at src into dst.  With a quote
 *     the literal starts after the first quote character of src and ends at
 *     the next unescaped one; else with a delimiter it starts at src and
 *     ends at the delimiter; else a leading single or double quote opens it
 *     and the same character closes it; else it runs to the end of src.
 * Results:
 *     The position just after the closing character; the end of src when
 *     the literal had no terminator; the first source character not
 *     converted when more remains after dst filled up (size - 1 items; for
 *     a size of 1, where decoding starts); null when the arguments
 *     are bad, the quote is not found or the terminator is missing.
 * Side effects:
 *     dst receives the decoded bytes and a terminator (nothing for bad
 *     arguments).
 */
const char* qxStrCvtFromLiteral(const char* src,   // literal text
                                char* dst,         // receives the decoded bytes
                                int size,          // size of dst, terminator included
                                int quote,         // opening and closing quote, or 0
                                int delim)         // closing delimiter, or 0
{
    if (src == nullptr || dst == nullptr || size <= 0) return nullptr;
    const char* p = src;
    int term = -1;   // the closing character, -1 for none
    if (quote != 0) {
        term = static_cast<uchar>(quote);
        p = strchr(src, static_cast<char>(quote));
        if (p == nullptr) {
            dst[0] = '\0';
            return nullptr;
        }
        p++;
    } else if (delim != 0) {
        term = static_cast<uchar>(delim);
    } else if (*p == '"' || *p == '\'') {
        term = static_cast<uchar>(*p++);
    }

    // A literal that fills dst exactly (the empty one with a size of 1
    // too) still ends at its terminator, so the caller can go on after it;
    // only one with more to store stops short.
    char* d = dst;
    for (int room = size - 1;; room--) {   // a continuation uses room too
        int c = static_cast<uchar>(*p);
        if (c == term) {
            *d = '\0';
            return p + 1;
        }
        if (c == '\0') {
            *d = '\0';
            return term < 0 ? p : nullptr;
        }
        if (room == 0) break;
        c = strDecodeNext(&p);
        if (c >= 0) *d++ = static_cast<char>(c);
    }
    *d = '\0';
    return p;
}

/*
 * qxStrCvtFromLiteralAlloc --
 *     Decodes the whole of src, without quotes or terminator.
 * Results:
 *     A new string buffer (the caller's; qxStrBufDestroy), or null for a
 *     null src.  Escaped zero bytes are in the buffer and its length.
 */
qxStrBuf* qxStrCvtFromLiteralAlloc(const char* src)   // literal text
{
    if (src == nullptr) return nullptr;
    qxStrBuf* buf = qxStrBufCreate(16);
    for (const char* p = src; *p != '\0';) {
        int c = strDecodeNext(&p);
        if (c >= 0) qxStrBufAppendChar(buf, c);
    }
    return buf;
}

/*
 * strEncode --
 *     The escaped form of one byte.
 * Results:
 *     Its length (1, 2 or 4); item holds it, not terminated.
 */
static int strEncode(uchar c,       // byte to encode
                     char* item)    // receives up to 4 characters
{
    static const char from[] = "\b\t\n\v\f\r\"\\";
    static const char to[] = "btnvfr\"\\";
    const char* hit = c != 0 ? strchr(from, c) : nullptr;
    if (hit != nullptr) {
        item[0] = '\\';
        item[1] = to[hit - from];
        return 2;
    }
    if (c < 32 || c >= 127) {
        item[0] = '\\';
        item[1] = static_cast<char>('0' + (c >> 6));
        item[2] = static_cast<char>('0' + ((c >> 3) & 7));
        item[3] = static_cast<char>('0' + (c & 7));
        return 4;
    }
    item[0] = static_cast<char>(c);
    return 1;
}

/*
 * qxStrCvtToAscii --
 *     Writes src into dst in literal form: control characters, the double
 *     quote and the backslash escaped, bytes of 127 and above as three octal
 *     digits.  Items are never split: output stops at the first one that
 *     does not fit with the terminator.
 * Results:
 *     dst, or null for bad arguments.
 * Side effects:
 *     dst receives the escaped text, always terminated.
 */
char* qxStrCvtToAscii(const char* src,   // text to escape
                      char* dst,         // receives the literal form
                      int size)          // size of dst, terminator included
{
    if (src == nullptr || dst == nullptr || size <= 0) return nullptr;
    char item[4];
    int used = 0;
    for (const uchar* p = reinterpret_cast<const uchar*>(src); *p != 0; p++) {
        int n = strEncode(*p, item);
        if (n + 1 > size - used) break;
        memcpy(dst + used, item, size_t(n));
        used += n;
    }
    dst[used] = '\0';
    return dst;
}

/*
 * qxStrCvtToAsciiAlloc --
 *     Writes the whole of src in literal form into a new string buffer.
 * Results:
 *     The buffer (the caller's; qxStrBufDestroy), or null for a null src.
 */
qxStrBuf* qxStrCvtToAsciiAlloc(const char* src)   // text to escape
{
    if (src == nullptr) return nullptr;
    qxStrBuf* buf = qxStrBufCreate(16);
    char item[4];
    for (const uchar* p = reinterpret_cast<const uchar*>(src); *p != 0; p++) {
        int n = strEncode(*p, item);
        qxStrBufAppendN(buf, item, size_t(n));
    }
    return buf;
}

/*
 * qxStrCvtChrset --
 *     Records the character set for literal conversion.
 * Results:
 *     1 when chrset is 1 or 2, else 0.
 * Side effects:
 *     qxStrCvtChrsetIs takes an accepted number.
 */
int qxStrCvtChrset(int chrset)   // character-set number
{
    if (chrset != 1 && chrset != 2) return 0;
    qxStrCvtChrsetIs = chrset;
    return 1;
}

/*
 * ----------------------------------------------------------------------
 * Case and comparison
 * ----------------------------------------------------------------------
 */

/*
 * qxStrLoc, qxStrUpc --
 *     Lower-case or upper-case the ASCII letters of s in place.
 * Results:
 *     s (null passes through).
 */
char* qxStrLoc(char* s) {
    for (char* p = s; p != nullptr && *p != '\0'; p++) *p = static_cast<char>(strDown(*p));
    return s;
}

char* qxStrUpc(char* s) {
    for (char* p = s; p != nullptr && *p != '\0'; p++) *p = static_cast<char>(strUp(*p));
    return s;
}

/*
 * qxStrEqu --
 *     Equality of two strings, also usable as a hash-table compare function.
 * Results:
 *     1 when a and b are the same pointer or equal text, else 0.
 */
int qxStrEqu(const char* a, const char* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return strcmp(a, b) == 0;
}

// Order of a null string against another string: null first.
static inline int strNullOrder(const char* a, const char* b) {
    return a == b ? 0 : a == nullptr ? -1 : 1;
}

/*
 * qxStrIcmp --
 *     Compares ignoring case; a null string sorts before any string.
 * Results:
 *     0 when equal, else the difference of the first differing characters,
 *     both upper-cased and read as signed bytes.
 */
int qxStrIcmp(const char* a,   // first string, or null
              const char* b)   // second string, or null
{
    if (a == nullptr || b == nullptr) return strNullOrder(a, b);
    for (;; a++, b++) {
        int ca = strUp(static_cast<signed char>(*a)), cb = strUp(static_cast<signed char>(*b));
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
}

/*
 * qxStrNicmp --
 *     Compares at most n characters ignoring case.
 * Results:
 *     As qxStrIcmp, except that a string ending first gives 1 when a is the
 *     longer and -1 when b is; 0 when both end or n is reached.
 */
int qxStrNicmp(const char* a,   // first string, or null
               const char* b,   // second string, or null
               int n)           // most characters compared
{
    if (a == nullptr || b == nullptr) return strNullOrder(a, b);
    for (int i = 0; i < n; i++) {
        if (a[i] == '\0' || b[i] == '\0') return a[i] != '\0' ? 1 : b[i] != '\0' ? -1 : 0;
        int ca = strUp(static_cast<signed char>(a[i])), cb = strUp(static_cast<signed char>(b[i]));
        if (ca != cb) return ca - cb;
    }
    return 0;
}

/*
 * ----------------------------------------------------------------------
 * Keyword lookup
 * ----------------------------------------------------------------------
 */

#define STR_INDEX_WORD 80   // the lowered word: 79 characters and the terminator

/*
 * strIndex --
 *     Looks word up in the first n entries of table (fewer when a null
 *     entry comes first): an exact match wins at once, else a single entry
 *     that the word is a prefix of.
 * Results:
 *     The entry's index; -1 when nothing matches or word is null; -2 when
 *     the word is a prefix of two or more entries.
 */
static int strIndex(const char* word,                // word as given
                    const char* const* table,        // keywords
                    int n,                           // most entries visited
                    bool fold)                       // ignore case in the entries too
{
    if (word == nullptr || table == nullptr) return -1;
    char lower[STR_INDEX_WORD];
    qxStrLoc(qxStrncpyNullTerm(lower, word, STR_INDEX_WORD));
    size_t given = strlen(word);
    int len = given > STR_INDEX_WORD ? STR_INDEX_WORD : int(given);   // past the copy's end is a mismatch
    int found = -1, prefixes = 0;
    for (int i = 0; i < n && table[i] != nullptr; i++) {
        const char* entry = table[i];
        if (fold ? qxStrIcmp(entry, lower) == 0 : strcmp(entry, lower) == 0) return i;
        if (fold ? qxStrNicmp(entry, lower, len) == 0 : strncmp(entry, lower, size_t(len)) == 0) {
            prefixes++;
            found = i;
        }
    }
    return prefixes == 0 ? -1 : prefixes == 1 ? found : -2;
}

/*
 * qxStrIndex, qxStrIindex --
 *     Keyword lookup (see strIndex); the second ignores case in the entries.
 * Results:
 *     The index of the entry, -1 for none, -2 when ambiguous.
 */
int qxStrIndex(const char* word, const char* const* table, int n) {
    return strIndex(word, table, n, false);
}

int qxStrIindex(const char* word, const char* const* table, int n) {
    return strIndex(word, table, n, true);
}

/*
 * ----------------------------------------------------------------------
 * Wildcard matching
 *
 * A pattern is  prefix *seg1*seg2* ... *tail  where no part holds a star.
 * The prefix must match the front of the string and the tail its end; the
 * middle segments are found left to right, each at its leftmost place in
 * what is left between them.  Taking the leftmost place never loses a
 * match (it leaves the most room for the rest), so no backtracking is
 * needed and the time is at most the string length times the longest
 * segment, whatever the number of stars.
 * ----------------------------------------------------------------------
 */

// True when the n pattern characters at p (no stars) match the text at t.
template <bool Fold>
static inline bool strSegEq(const uchar* p, const uchar* t, size_t n) {
    for (size_t i = 0; i < n; i++) {
        if (p[i] == '?') continue;
        if (Fold ? strUp(p[i]) != strUp(t[i]) : p[i] != t[i]) return false;
    }
    return true;
}

// The leftmost place in [t, end) where the n-character segment seg matches.
template <bool Fold>
static const uchar* strSegFind(const uchar* seg, size_t n, const uchar* t, const uchar* end) {
    if (size_t(end - t) < n) return nullptr;
    const uchar* lastStart = end - n;
    if (!Fold && seg[0] != '?') {
        while (t <= lastStart) {
            t = static_cast<const uchar*>(memchr(t, seg[0], size_t(lastStart - t) + 1));
            if (t == nullptr) return nullptr;
            if (strSegEq<false>(seg + 1, t + 1, n - 1)) return t;
            t++;
        }
        return nullptr;
    }
    for (; t <= lastStart; t++) {
        if (strSegEq<Fold>(seg, t, n)) return t;
    }
    return nullptr;
}

template <bool Fold>
static int strMatch(const char* pattern, const char* s) {
    if (pattern == nullptr || s == nullptr) return pattern == s;
    const uchar* p = reinterpret_cast<const uchar*>(pattern);
    const uchar* t = reinterpret_cast<const uchar*>(s);

    // The prefix, up to the first star.
    for (; *p != '*'; p++, t++) {
        if (*p == 0) return *t == 0;
        if (*t == 0 || !strSegEq<Fold>(p, t, 1)) return 0;
    }

    // The tail, after the last star, against the end of the string.
    const uchar* tail = p + strlen(reinterpret_cast<const char*>(p));
    size_t tailLen = 0;
    while (tail[-1] != '*') tail--, tailLen++;
    size_t rest = strlen(reinterpret_cast<const char*>(t));
    if (tailLen > rest) return 0;
    const uchar* end = t + rest - tailLen;
    if (!strSegEq<Fold>(tail, end, tailLen)) return 0;

    // The segments between the stars, each at its leftmost place.
    for (;;) {
        while (p < tail && *p == '*') p++;
        if (p >= tail) return 1;
        const uchar* seg = p;
        while (*p != '*') p++;
        size_t segLen = size_t(p - seg);
        t = strSegFind<Fold>(seg, segLen, t, end);
        if (t == nullptr) return 0;
        t += segLen;
    }
}

/*
 * qxStrMat --
 *     Matches s against a wildcard pattern: "*" matches any run of
 *     characters (also none), "?" exactly one, anything else itself.
 * Results:
 *     1 on a match, else 0; when either is null, 1 only when both are.
 */
int qxStrMat(const char* pattern,   // wildcard pattern
             const char* s)         // string to test
{
    return strMatch<false>(pattern, s);
}

/*
 * qxStrIMat --
 *     As qxStrMat, letters compared without regard to case.
 */
int qxStrIMat(const char* pattern,   // wildcard pattern
              const char* s)         // string to test
{
    return strMatch<true>(pattern, s);
}

/*
 * ----------------------------------------------------------------------
 * Search
 * ----------------------------------------------------------------------
 */

/*
 * qxStrChr, qxStrRch, qxStrSearch, qxStrBrk --
 *     The C library's searches, null-safe.
 * Results:
 *     The first (qxStrRch: last) position of c (0 finds the terminator),
 *     of sub (an empty sub gives s) or of a character of set; null when
 *     absent or an argument is null.
 */
const char* qxStrChr(const char* s, int c) {
    return s == nullptr ? nullptr : strchr(s, c);
}

const char* qxStrRch(const char* s, int c) {
    return s == nullptr ? nullptr : strrchr(s, c);
}

const char* qxStrSearch(const char* s, const char* sub) {
    if (s == nullptr || sub == nullptr) return nullptr;
    return strstr(s, sub);
}

/*
 * qxStrISearch --
 *     Finds sub in s ignoring case.
 * Results:
 *     The first position where it occurs; s for an empty sub; null when
 *     absent or either is null.
 */
const char* qxStrISearch(const char* s,     // string searched
                         const char* sub)   // string sought
{
    if (s == nullptr || sub == nullptr) return nullptr;
    size_t n = strlen(sub);
    for (; ; s++) {
        if (qxStrNicmp(s, sub, int(n > INT32_MAX ? INT32_MAX : n)) == 0) return s;
        if (*s == '\0') return nullptr;
    }
}

const char* qxStrBrk(const char* s, const char* set) {
    if (s == nullptr || set == nullptr) return nullptr;
    return strpbrk(s, set);
}

/*
 * qxStrBlk --
 *     Skips white space.
 * Results:
 *     The first position of s that is not white space; null for null.
 */
const char* qxStrBlk(const char* s) {
    if (s == nullptr) return nullptr;
    while (strIsWhite(static_cast<uchar>(*s))) s++;
    return s;
}

/*
 * ----------------------------------------------------------------------
 * Numbers and copies
 * ----------------------------------------------------------------------
 */

/*
 * qxStrIsnum --
 *     Tests for numeric text: an optional sign, digits with at most one
 *     point, then optionally "e" or "E", an optional sign and digits.  The
 *     part before the exponent must hold a digit, so "." and "-.e5" are not
 *     numbers.
 * Results:
 *     1 for numeric text, 0 otherwise (also for null or empty).
 */
int qxStrIsnum(const char* s)   // text to test
{
    if (s == nullptr || *s == '\0') return 0;
    bool signOk = true, pointOk = true, expOk = true, digits = false;
    for (const char* p = s; *p != '\0'; p++) {
        char c = *p;
        if (c >= '0' && c <= '9') {
            signOk = false;
            digits = true;
        } else if (c == '.') {
            if (!pointOk) return 0;
            pointOk = signOk = false;
        } else if (c == 'e' || c == 'E') {
            if (!expOk || p == s || p[1] == '\0' || !digits) return 0;
            expOk = pointOk = false;
            signOk = true;
        } else if (c == '+' || c == '-') {
            if (!signOk || p[1] == '\0') return 0;
            signOk = false;
        } else {
            return 0;
        }
    }
    return digits;
}

/*
 * qxStrncpyNullTerm --
 *     Copies at most n - 1 characters of src and terminates dst; a null
 *     src copies as the empty string.  Nothing is written when n < 1.
 * Results:
 *     dst.
 */
char* qxStrncpyNullTerm(char* dst,         // destination of n bytes
                        const char* src,   // source, or null
                        int n)             // size of dst
{
    if (dst == nullptr || n < 1) return dst;
    size_t len = src != nullptr ? strnlen(src, size_t(n) - 1) : 0;
    if (len > 0) memcpy(dst, src, len);
    dst[len] = '\0';
    return dst;
}

/*
 * ----------------------------------------------------------------------
 * Tokenising
 * ----------------------------------------------------------------------
 */

// The separators before the next token, and the token's end: the C
// library's span routines, which test a byte against a table of the set.
static inline const char* strSkipSet(const char* s, const char* set) {
    return set != nullptr ? s + strspn(s, set) : s;
}

static inline const char* strSkipToSet(const char* s, const char* set) {
    return s + (set != nullptr ? strcspn(s, set) : strlen(s));
}

/*
 * qxStrTok --
 *     Reads the next token of s: the run of characters after the leading
 *     separators up to the next separator or the end.
 * Results:
 *     The position of the separator or end that closed the token, where
 *     the next call starts; null when s is null or empty or holds only
 *     separators.
 * Side effects:
 *     dst receives at most size - 1 characters of the token, terminated
 *     (the empty string when only separators remain; untouched when s is
 *     null or empty).
 */
const char* qxStrTok(const char* s,      // text, or null
                     char* dst,          // receives the token
                     int size,           // size of dst
                     const char* seps)   // separator characters
{
    if (s == nullptr || *s == '\0') return nullptr;
    const char* start = strSkipSet(s, seps);
    const char* end = strSkipToSet(start, seps);
    if (dst != nullptr && size > 0) {
        size_t n = size_t(end - start);
        if (n > size_t(size) - 1) n = size_t(size) - 1;
        memcpy(dst, start, n);
        dst[n] = '\0';
    }
    return *start == '\0' ? nullptr : end;
}

/*
 * qxStrBufTok --
 *     As qxStrTok, the token going whole into buf.
 * Results:
 *     As qxStrTok.
 * Side effects:
 *     buf is emptied, then receives the token followed by one zero byte
 *     (its length is the token's plus one).
 */
const char* qxStrBufTok(const char* s,      // text, or null
                        qxStrBuf* buf,      // receives the token, or null
                        const char* seps)   // separator characters
{
    if (buf != nullptr) qxStrBufClear(buf);
    if (s == nullptr || *s == '\0') return nullptr;
    const char* start = strSkipSet(s, seps);
    if (*start == '\0') return nullptr;
    const char* end = strSkipToSet(start, seps);
    if (buf != nullptr) {
        qxStrBufAppendN(buf, start, size_t(end - start));
        qxStrBufAppendChar(buf, '\0');
    }
    return end;
}

/*
 * qxStrBufTokQuote --
 *     Reads the next token of s, which may be a double-quoted one holding
 *     separators.  A backslash makes a following backslash or double quote
 *     plain and is dropped; before any other character it is kept.  An
 *     unquoted token ends at any separator, even one after a backslash.
 * Results:
 *     The position of the next token (possibly the end of s), or null when
 *     only separators remain.
 * Side effects:
 *     The token is appended to buf (which is not emptied first).
 */
const char* qxStrBufTokQuote(const char* s,      // text
                             qxStrBuf* buf,      // receives the token
                             const char* seps)   // separator characters
{
    if (s == nullptr) return nullptr;
    const char* p = strSkipSet(s, seps);
    if (*p == '\0') return nullptr;
    bool quoted = *p == '"';
    if (quoted) p++;
    bool escape = false;
    for (char c; (c = *p) != '\0'; p++) {
        if (!quoted && strInSet(seps, c)) break;
        if (escape) {
            escape = false;
            if (c != '\\' && c != '"' && buf != nullptr) qxStrBufAppendChar(buf, '\\');
        } else if (c == '\\') {
            escape = true;
            continue;
        } else if (quoted && c == '"') {
            p++;
            break;
        }
        if (buf != nullptr) qxStrBufAppendChar(buf, c);
    }
    if (escape && buf != nullptr) qxStrBufAppendChar(buf, '\\');
    return strSkipSet(p, seps);
}

/*
 * qxStrTokQuote --
 *     As qxStrBufTokQuote, into a destination of size bytes.
 * Results:
 *     As qxStrBufTokQuote.
 * Side effects:
 *     dst receives at most size - 1 characters of the token, terminated;
 *     the empty string when there is no token.
 */
const char* qxStrTokQuote(const char* s,      // text
                          char* dst,          // receives the token
                          int size,           // size of dst
                          const char* seps)   // separator characters
{
    qxStrBuf* tmp = qxStrBufCreate(size > 0 ? size : 0);
    const char* next = qxStrBufTokQuote(s, tmp, seps);
    qxStrncpyNullTerm(dst, next != nullptr ? qxStrBufString(tmp) : "", size);
    qxStrBufDestroy(tmp);
    return next;
}

/*
 * qxStrBufUntokQuote --
 *     Writes word so that qxStrBufTokQuote with the same separators reads
 *     it back (the double quote must not be a separator).  With
 *     QX_STR_UNTOK_QUOTE an empty word or one holding a separator is put in
 *     double quotes (so is one needing an escape when the backslash is a
 *     separator), and every double quote and backslash gets a backslash
 *     before it; with QX_STR_UNTOK_DOLLAR every "$" is doubled.
 * Results:
 *     word.
 * Side effects:
 *     Appends to buf.
 */
const char* qxStrBufUntokQuote(const char* word,   // token to write
                               qxStrBuf* buf,      // receives the text
                               int flags,          // QX_STR_UNTOK_* bits
                               const char* seps)   // separator characters, or null
{
    if (word == nullptr || buf == nullptr) return word;
    bool escape = (flags & QX_STR_UNTOK_QUOTE) != 0;
    bool quote = false;
    if (escape && seps != nullptr) {
        // The reader ends an unquoted word at a backslash that is a
        // separator, so escapes then need quotes around them too.
        quote = strpbrk(word, seps) != nullptr ||
                (strchr(seps, '\\') != nullptr && strpbrk(word, "\"\\") != nullptr);
    }
    quote = quote || (escape && *word == '\0');
    if (quote) qxStrBufAppendChar(buf, '"');
    for (const char* p = word; *p != '\0'; p++) {
        if (escape && (*p == '"' || *p == '\\')) qxStrBufAppendChar(buf, '\\');
        if ((flags & QX_STR_UNTOK_DOLLAR) != 0 && *p == '$') qxStrBufAppendChar(buf, '$');
        qxStrBufAppendChar(buf, *p);
    }
    if (quote) qxStrBufAppendChar(buf, '"');
    return word;
}

/*
 * ----------------------------------------------------------------------
 * Trimming
 * ----------------------------------------------------------------------
 */

/*
 * qxStrTrim --
 *     Trims white space from both ends of s.
 * Results:
 *     The position past the leading white space; s itself when null or
 *     empty.
 * Side effects:
 *     Trailing white space is overwritten with zero bytes (the first
 *     character never is).
 */
char* qxStrTrim(char* s)   // string, changed in place
{
    if (s == nullptr || *s == '\0') return s;
    for (char* e = s + strlen(s) - 1; e > s && strIsWhite(static_cast<uchar>(*e)); e--) *e = '\0';
    while (strIsWhite(static_cast<uchar>(*s))) s++;
    return s;
}

/*
 * qxStrTrimAlloc --
 *     The text of s without leading and trailing white space.
 * Results:
 *     A new managed string (the caller's; qxStrFree), null for null s.
 */
char* qxStrTrimAlloc(const char* s)   // string, not changed
{
    if (s == nullptr) return nullptr;
    const char* start = qxStrBlk(s);
    const char* end = start + strlen(start);
    while (end > start && strIsWhite(static_cast<uchar>(end[-1]))) end--;
    size_t n = size_t(end - start);
    char* copy = qxStrAlloc(n + 1);
    memcpy(copy, start, n);
    copy[n] = '\0';
    return copy;
}

/*
 * ----------------------------------------------------------------------
 * Lexer
 * ----------------------------------------------------------------------
 */

static const char* strLexPos;   // where the next qxStrLex call reads; null: no text

/*
 * qxStrLex --
 *     Reads the next lexeme: after the skip characters, either a single
 *     delimiter or the run of characters up to the next delimiter (cut to
 *     size - 1 characters; the rest comes with the next call).
 * Results:
 *     dst, or null at the end of the text, when there is no text, or when
 *     dst cannot hold a lexeme (size < 2).
 * Side effects:
 *     dst receives the lexeme; the saved position moves past it.  A
 *     non-null s replaces the saved text.
 */
char* qxStrLex(const char* s,        // new text, or null to continue
               char* dst,            // receives the lexeme
               int size,             // size of dst
               const char* delims,   // delimiter characters
               const char* skip)     // characters passed over between lexemes
{
    if (s != nullptr) strLexPos = s;
    if (dst != nullptr && size == 1) dst[0] = '\0';
    if (strLexPos == nullptr || dst == nullptr || size < 2) return nullptr;
    const char* p = strLexPos = strSkipSet(strLexPos, skip);
    if (*p == '\0') return nullptr;
    size_t n = 1;
    if (!strInSet(delims, *p)) {
        size_t most = size_t(size) - 1;
        while (n < most && p[n] != '\0' && !strInSet(delims, p[n])) n++;
    }
    memcpy(dst, p, n);
    dst[n] = '\0';
    strLexPos = p + n;
    return dst;
}

/*
 * qxStrUnlexdelim --
 *     Puts the delimiter c back, so that the next qxStrLex call returns it
 *     again: steps back from the saved position over skip characters (not
 *     before start) and, when the character there is c, moves the saved
 *     position onto it.
 * Results:
 *     1 when the position was moved back, else 0.
 */
int qxStrUnlexdelim(const char* start,   // start of the text being lexed
                    int c,               // the delimiter to put back
                    const char* skip)    // skip characters of the lexer
{
    const char* p = strLexPos;
    if (p == nullptr || start == nullptr) return 0;
    char d = static_cast<char>(c);
    while (p > start && p[-1] != d && strInSet(skip, p[-1])) p--;
    if (p > start && p[-1] == d) {
        strLexPos = p - 1;
        return 1;
    }
    return 0;
}
