// qxMsgComp.cc -- the message compiler: definition files to message files,
// the argument kinds of message texts, and version lines.

#include "qxMsgComp.h"

#include "qxDufsB.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxSpFmt.h"
#include "qxSprintf.h"
#include "qxStr.h"
#include "qxStrBuf.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#define COMP_MAGIC 0x00010203u
#define COMP_HEADER_WORDS 15
#define COMP_MAX_STRING 65535       // a string record's 16-bit length

// Header words filled while compiling.
enum {
    compWordMagic = 0,
    compWordMajor = 1,      // 1-3: the file version
    compWordIndex = 4,
    compWordVersion = 5,    // offsets of the string records
    compWordTool = 6,
    compWordToolVersion = 7
};

// One index entry, with the line that defined it.
struct compEntry {
    uint32_t number;
    uint32_t offset;
    uint32_t length;        // text length including the NUL
};

// Why the last negative code was reported.
static char compDetail[256];

// Shared result buffers of the version routines.
static char* compLineBuf;
static size_t compLineSize;
static char* compDecodeBuf;
static size_t compDecodeSize;

static inline bool compBlank(int c) {
    return c == ' ' || c == '\t';
}
static inline bool compDigit(int c) {
    return c >= '0' && c <= '9';
}
static inline bool compIdentStart(int c) {
    return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Why the last negative code was reported; empty when none was.
const char* qxMsgCompDetail() {
    return compDetail;
}

/*
 * qxMsgComp_Grow --
 *     Makes a shared result buffer (tag "qxStaticBuffer") hold at least
 *     need bytes, growing it in steps; the buffer is freed at exit.
 * Results:
 *     The buffer, which may have moved.
 */
char* qxMsgComp_Grow(char** buf,       // the buffer
                      size_t* size,    // its size
                      size_t need,     // bytes needed
                      size_t step) {   // growth step
    if (need <= *size) return *buf;
    size_t grown = (need + step - 1) / step * step;
    if (*buf != nullptr) qxOnExitRemove(qxExitAdapt<qxMemFree>, reinterpret_cast<qxWord>(*buf));
    *buf = static_cast<char*>(qxMemRealloc(*buf, grown, "qxStaticBuffer"));
    *size = grown;
    qxOnExitAdd(qxExitAdapt<qxMemFree>, reinterpret_cast<qxWord>(*buf));
    return *buf;
}

/*
 * ----------------------------------------------------------------------
 * Argument kinds of a printf format
 * ----------------------------------------------------------------------
 */

// The state of one scan of a format.
struct compScan {
    unsigned char* kinds;   // kinds[1..]: the kind of each position, 0 unused
    int highest;            // highest position used
    int plain;              // arguments claimed without a position
    int status;             // 0, qxMsgCompBadFormat or qxMsgCompGap
    const char* why;        // what was wrong
};

// Stops the scan with a status.
static int compStop(compScan* scan, int status, const char* why) {
    scan->status = status;
    scan->why = why;
    return 0;
}

/*
 * compClaim --
 *     Claims an argument for kind: position pos, or the next one of a
 *     format without positions when pos is -1.
 * Results:
 *     1, or 0 when there are too many arguments or the position was used
 *     with another kind.
 */
static int compClaim(compScan* scan,   // the scan
                     int pos,          // position, -1 for the next plain one
                     int kind) {       // argument kind
    if (pos < 0) {
        if (scan->plain == QX_MSG_MAXARGS)
            return compStop(scan, qxMsgCompBadFormat, "more than 128 arguments");
        pos = ++scan->plain;
    }
    if (scan->kinds[pos] != 0 && scan->kinds[pos] != kind)
        return compStop(scan, qxMsgCompBadFormat, "an argument position is used with two kinds");
    scan->kinds[pos] = static_cast<unsigned char>(kind);
    if (pos > scan->highest) scan->highest = pos;
    return 1;
}

/*
 * compPiece --
 *     The format parser's callback: claims the arguments of a conversion.
 *     A width or precision taken from an argument is an int, claimed
 *     before the value.  Widths and precisions beyond what the formatter
 *     accepts make the text bad here rather than at its first use.
 */
static int compPiece(qxSpFmtDesc* desc,   // the piece
                     qxWord user) {       // compScan*
    compScan* scan = reinterpret_cast<compScan*>(user);
    switch (qxSpFmtDescIs(desc)) {
    case qxSpFmtText: return 1;
    case qxSpFmtBad:
        // The gap check is the only one that fails at the end of the format.
        if (*qxSpFmtDescStr(desc) == '\0')
            return compStop(scan, qxMsgCompGap, "an argument position is missing");
        return compStop(scan, qxMsgCompBadFormat, "not a valid printf conversion");
    default: break;
    }
    int arg = qxSpFmtArgIs(desc);
    int kind = arg & ~(qxSpFmtWidthArg | qxSpFmtPrecArg);
    if ((!(arg & qxSpFmtWidthArg) && desc->width > QX_SPRINTF_MAX_FIELD) ||
        (!(arg & qxSpFmtPrecArg) && desc->precision > QX_SPRINTF_MAX_FIELD))
        return compStop(scan, qxMsgCompBadFormat, "a width or precision is too large");
    if ((arg & qxSpFmtWidthArg) && !compClaim(scan, desc->width, qxSpFmtInt)) return 0;
    if ((arg & qxSpFmtPrecArg) && !compClaim(scan, desc->precision, qxSpFmtInt)) return 0;
    return compClaim(scan, qxSpFmtArgPosition(desc), kind);
}

/*
 * qxMsgCompArgKinds --
 *     Finds the argument kind of every position a message text uses, with
 *     the formatter's rules (qxSpFmtParse): positions on every conversion or
 *     on none, at most 99 when given, no gaps; and one kind per position.
 * Results:
 *     0 with kinds[1..*count] filled; qxMsgCompBadFormat or qxMsgCompGap
 *     with *detail saying why.
 */
int qxMsgCompArgKinds(const char* text,                          // the format
                      unsigned char kinds[QX_MSG_MAXARGS + 1],   // out: kinds
                      int* count,                                // out: positions
                      const char** detail) {                     // out: why, or null
    compScan scan = {kinds, 0, 0, 0, nullptr};
    memset(kinds, 0, QX_MSG_MAXARGS + 1);
    *count = 0;
    qxSpFmtParse(text, compPiece, reinterpret_cast<qxWord>(&scan));
    if (scan.status != 0) {
        if (detail != nullptr) *detail = scan.why;
        return scan.status;
    }
    *count = scan.highest;
    return 0;
}

/*
 * ----------------------------------------------------------------------
 * Reading definitions
 * ----------------------------------------------------------------------
 */

/*
 * compReadLine --
 *     Reads one logical line: physical lines ending in a backslash are
 *     joined, the backslash and the newline dropped.
 * Results:
 *     false at the end of the input.
 * Side effects:
 *     Adds the physical lines read to *lines.
 */
static bool compReadLine(FILE* in,             // input
                         std::string& line,    // out: the logical line
                         int* lines) {         // in/out: physical lines read
    line.clear();
    bool any = false, partial = false;
    int c;
    while ((c = getc(in)) != EOF) {
        any = true;
        if (c != '\n') {
            line.push_back(char(c));
            partial = true;
            continue;
        }
        (*lines)++;
        partial = false;
        if (line.empty() || line.back() != '\\') return true;
        line.pop_back();
    }
    if (partial) (*lines)++;
    return any;
}

/*
 * compMatchDefinition --
 *     Matches the start of a definition line: "#", blanks, "define",
 *     blanks, an identifier, blanks, VALUE (-1, -2 or digits), blanks, the
 *     comment opener (slash, star), blanks and a double quote.
 * Results:
 *     1 with *value and *quote (index of the quote) set; -1 when the line
 *     is a definition whose number does not fit an int; 0 otherwise.
 */
static int compMatchDefinition(const std::string& line,   // logical line
                               long* value,               // out: the value
                               size_t* quote) {           // out: quote index
    const char* s = line.c_str();
    const char* p = s;
    if (*p++ != '#') return 0;
    while (compBlank(*p)) p++;
    if (strncmp(p, "define", 6) != 0) return 0;
    p += 6;
    if (!compBlank(*p)) return 0;
    while (compBlank(*p)) p++;
    if (!compIdentStart(*p)) return 0;
    while (compIdentStart(*p) || compDigit(*p)) p++;
    if (!compBlank(*p)) return 0;
    while (compBlank(*p)) p++;
    bool overflow = false;
    long v = 0;
    if (*p == '-') {
        if (p[1] != '1' && p[1] != '2') return 0;
        v = -(p[1] - '0');
        p += 2;
    } else {
        if (!compDigit(*p)) return 0;
        for (; compDigit(*p); p++) {
            v = v * 10 + (*p - '0');
            if (v > INT_MAX) {
                overflow = true;
                v = INT_MAX;
            }
        }
    }
    if (!compBlank(*p)) return 0;
    while (compBlank(*p)) p++;
    if (p[0] != '/' || p[1] != '*') return 0;
    p += 2;
    while (compBlank(*p)) p++;
    if (*p != '"') return 0;
    *value = v;
    *quote = size_t(p - s);
    return overflow ? -1 : 1;
}

/*
 * compDecode --
 *     Decodes the double-quoted literal starting at s[0] (the quote) and
 *     ending before end, with the library's backslash escapes.
 * Results:
 *     1 with the text in out; 0 when the closing quote is missing; -1 when
 *     the text would hold a NUL byte (texts are NUL-terminated).
 */
static int compDecode(const char* s,       // the opening quote
                      const char* end,     // end of the literal's room
                      std::string& out) {  // out: decoded text
    out.clear();
    std::string region(s, end);
    std::vector<char> scratch(region.size() + 1);
    const char* after = qxStrCvtFromLiteral(region.c_str(), scratch.data(),
                                            int(scratch.size()), '"', 0);
    if (after == nullptr) return 0;
    // Decoded again between the quotes: the buffer counts escaped NULs.
    std::string inner(region.c_str() + 1, after - 1);
    qxStrBuf* decoded = qxStrCvtFromLiteralAlloc(inner.c_str());
    out.assign(decoded->text, size_t(decoded->length));
    qxStrBufDestroy(decoded);
    return out.find('\0') == std::string::npos ? 1 : -1;
}

/*
 * compVersionText --
 *     Reads a version text: exactly three decimal numbers joined by dots.
 * Results:
 *     1 with v[0..2] set, else 0.
 */
static int compVersionText(const char* text, uint32_t v[3]) {
    const char* p = text;
    for (int i = 0; i < 3; i++) {
        if (!compDigit(*p)) return 0;
        unsigned long n = 0;
        for (; compDigit(*p); p++) {
            n = n * 10 + unsigned(*p - '0');
            if (n > INT_MAX) return 0;
        }
        v[i] = uint32_t(n);
        if (i < 2 && *p++ != '.') return 0;
    }
    return *p == '\0';
}

/*
 * ----------------------------------------------------------------------
 * Compiling
 * ----------------------------------------------------------------------
 */

// The output of one compile.
struct compOut {
    qxDufsBFile* file;
    uint32_t offset;        // current end, counted from the first data byte
};

static int compWrite(compOut* out, const void* data, size_t n) {
    if (n == 0) return 1;
    if (qxDufsBWrite(out->file, data, n, 1) != n) return 0;
    out->offset += uint32_t(n);
    return 1;
}

// A string record: 16-bit length counting the NUL, the bytes, the NUL.
static int compWriteString(compOut* out, const std::string& text) {
    uint16_t length = uint16_t(text.size() + 1);
    return compWrite(out, &length, sizeof length) && compWrite(out, text.c_str(), length);
}

// A message record: the text, its NUL, then k and the kinds of 1 to k.
static int compWriteMessage(compOut* out, const std::string& text,
                            const unsigned char* kinds, int count) {
    uint16_t table[QX_MSG_MAXARGS + 1];
    table[0] = uint16_t(count);
    for (int i = 1; i <= count; i++) table[i] = kinds[i];
    return compWrite(out, text.c_str(), text.size() + 1) &&
           compWrite(out, table, sizeof(uint16_t) * size_t(count + 1));
}

static void compSetDetail(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void compSetDetail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(compDetail, sizeof compDetail, format, args);
    va_end(args);
}

// A report function that goes on after every report.
static int compNoReport(int, int, int, const char*, qxWord) {
    return 0;
}

/*
 * compCheckText --
 *     Checks a decoded text: its argument kinds, "%n" (never honoured in a
 *     message), the length of a string record and the severity letter.
 * Results:
 *     0, or the code to report (compDetail set).
 */
static int compCheckText(const std::string& text,   // decoded text
                         long value,                // definition value
                         unsigned char* kinds,      // out: kinds
                         int* count) {              // out: positions
    const char* why = nullptr;
    int status = qxMsgCompArgKinds(text.c_str(), kinds, count, &why);
    if (status != 0) {
        compSetDetail("%s", why);
        return status;
    }
    for (int i = 1; i <= *count; i++) {
        if (kinds[i] == 16 || kinds[i] == 32 || kinds[i] == 48) {
            compSetDetail("\"%%n\" is not allowed in a message text");
            return qxMsgCompBadFormat;
        }
    }
    if (value < 0 && text.size() + 1 > COMP_MAX_STRING) {
        compSetDetail("the string is longer than %d bytes", COMP_MAX_STRING - 1);
        return qxMsgCompBadFormat;
    }
    if (text.size() >= 3 && text[0] == '[' && text[2] == ']' &&
        strchr("DSIWFZE", text[1]) == nullptr) {
        compSetDetail("the severity letter '%c' is not one of D S I W F Z E", text[1]);
        return qxMsgCompBadSeverity;
    }
    return 0;
}

/*
 * qxMsgCompCompile --
 *     Compiles a definition file into a message file.
 * Results:
 *     0 on success, or the negative code that stopped the compile; the
 *     output is left as far as it was written.
 * Side effects:
 *     Calls report for every line; qxMsgCompDetail says why the last
 *     negative code was reported.
 */
int qxMsgCompCompile(FILE* input,                   // definition file
                     qxDufsBFile* output,           // message file, open for writing
                     qxMsgCompReportProc report,    // outcome of each line, or null
                     qxWord arg) {                  // report's argument
    compDetail[0] = '\0';
    if (report == nullptr) report = compNoReport;
    if (input == nullptr || output == nullptr) {
        compSetDetail("no input or no output file");
        report(qxMsgCompNoFile, 0, 0, "", arg);
        return qxMsgCompNoFile;
    }
    rewind(input);
    qxDufsBRewind(output);
    compOut out = {output, 0};
    uint32_t header[COMP_HEADER_WORDS] = {COMP_MAGIC, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    std::vector<compEntry> entries;
    entries.reserve(100);
    std::string line, more, text;
    unsigned char kinds[QX_MSG_MAXARGS + 1];
    int lines = 0, count = 0;

    auto writeFailed = [&](int at, long value, const std::string& what) {
        compSetDetail("cannot write the output");
        report(qxMsgCompWriteError, at, int(value), what.c_str(), arg);
        return qxMsgCompWriteError;
    };
    if (!compWrite(&out, header, sizeof header)) return writeFailed(0, 0, "");

    for (int before = lines; compReadLine(input, line, &lines); before = lines) {
        int at = before + 1;    // the definition's first physical line
        long value = 0;
        size_t quote = 0;
        int match = compMatchDefinition(line, &value, &quote);
        if (match == 0) {
            report(qxMsgCompPassed, at, 0, line.c_str(), arg);
            continue;
        }
        // Collect the comment up to its "*/", over further lines if need be.
        size_t close = line.find("*/", quote);
        while (close == std::string::npos) {
            if (!compReadLine(input, more, &lines)) {
                compSetDetail("the comment has no closing \"*/\"");
                report(qxMsgCompNoEnd, at, int(value), line.c_str(), arg);
                return qxMsgCompNoEnd;
            }
            line += '\n';
            line += more;
            close = line.find("*/", quote);
        }
        int status = 0;
        int decoded = compDecode(line.data() + quote, line.data() + close, text);
        if (decoded <= 0) {
            compSetDetail(decoded == 0 ? "the text has no closing double quote"
                                       : "the text holds a NUL byte");
            status = qxMsgCompBadLiteral;
        } else if (match < 0) {
            compSetDetail("the message number is above %d", INT_MAX);
            status = qxMsgCompBadFormat;
        } else {
            status = compCheckText(text, value, kinds, &count);
        }
        if (status != 0 && report(status, at, int(value), line.c_str(), arg) != 0) return status;
        if (status != 0 && status != qxMsgCompBadSeverity) continue;

        if (value < 0) {
            header[value == -1 ? compWordTool : compWordToolVersion] = out.offset;
            if (!compWriteString(&out, text)) return writeFailed(at, value, line);
        } else if (value == 0) {
            uint32_t v[3];
            if (!compVersionText(text.c_str(), v)) {
                compSetDetail("the version \"%s\" is not three numbers joined by dots",
                              text.c_str());
                if (report(qxMsgCompBadVersion, at, 0, line.c_str(), arg) != 0)
                    return qxMsgCompBadVersion;
                continue;
            }
            memcpy(&header[compWordMajor], v, sizeof v);
            header[compWordVersion] = out.offset;
            if (!compWriteString(&out, text)) return writeFailed(at, value, line);
        } else {
            entries.push_back({uint32_t(value), out.offset, uint32_t(text.size() + 1)});
            if (!compWriteMessage(&out, text, kinds, count))
                return writeFailed(at, value, line);
        }
        report(qxMsgCompDone, at, int(value), line.c_str(), arg);
    }

    std::stable_sort(entries.begin(), entries.end(),
                     [](const compEntry& a, const compEntry& b) { return a.number < b.number; });
    for (size_t i = 1; i < entries.size(); i++) {
        if (entries[i].number != entries[i - 1].number) continue;
        compSetDetail("message %u is defined twice", entries[i].number);
        if (report(qxMsgCompDuplicate, lines, int(entries[i].number), "", arg) != 0)
            return qxMsgCompDuplicate;
    }
    header[compWordIndex] = out.offset;
    uint32_t n = uint32_t(entries.size());
    if (!compWrite(&out, &n, sizeof n)) return writeFailed(lines, 0, "");
    for (const compEntry& e : entries) {
        uint32_t words[3] = {e.number, e.offset, e.length};
        if (!compWrite(&out, words, sizeof words)) return writeFailed(lines, 0, "");
    }
    if (qxDufsBFseek(output, 0, SEEK_SET) != 0 ||
        qxDufsBWrite(output, header, 1, sizeof header) != 1 ||
        fflush(qxDufsBGetFD(output)) != 0)
        return writeFailed(lines, 0, "");
    return 0;
}

/*
 * ----------------------------------------------------------------------
 * Version lines
 * ----------------------------------------------------------------------
 */

/*
 * qxMsgCompVerValues --
 *     Reads a version "MAJOR.MINOR.PATCH" from text, or from the literal of
 *     a definition line.  Leading parts may stand alone: "5" and "5.1" give
 *     the missing numbers as -1, and so does text that is no version.
 * Results:
 *     The text examined: text itself, or for a definition line its decoded
 *     literal (a shared buffer valid until the next call).
 */
const char* qxMsgCompVerValues(const char* text,   // version or definition line
                               int* major,         // out, may be null
                               int* minor,         // out, may be null
                               int* patch) {       // out, may be null
    int v[3] = {-1, -1, -1};
    const char* start = text;
    if (text != nullptr) {
        std::string line(text), literal;
        long value;
        size_t quote;
        if (compMatchDefinition(line, &value, &quote) != 0) {
            size_t close = line.find("*/", quote);
            if (close == std::string::npos) close = line.size();
            compDecode(line.data() + quote, line.data() + close, literal);
            start = strcpy(qxMsgComp_Grow(&compDecodeBuf, &compDecodeSize, literal.size() + 1, 512),
                           literal.c_str());
        }
        const char* p = start;
        for (int i = 0; i < 3 && compDigit(*p); i++) {
            long n = 0;
            for (; compDigit(*p); p++) n = std::min<long>(n * 10 + (*p - '0'), INT_MAX);
            v[i] = int(n);
            if (*p != '.') break;
            p++;
        }
    }
    if (major != nullptr) *major = v[0];
    if (minor != nullptr) *minor = v[1];
    if (patch != nullptr) *patch = v[2];
    return start;
}

/*
 * qxMsgCompVerGet --
 *     Reads the first logical line of a definition file, which holds its
 *     version, and the version numbers from it.
 * Results:
 *     The line (a shared buffer valid until the next call), or null for an
 *     empty file; the numbers as qxMsgCompVerValues gives them.
 */
const char* qxMsgCompVerGet(FILE* header,   // definition file
                            int* major,     // out, may be null
                            int* minor,     // out, may be null
                            int* patch) {   // out, may be null
    std::string line;
    int lines = 0;
    const char* result = nullptr;
    if (header != nullptr) {
        rewind(header);
        if (compReadLine(header, line, &lines))
            result = strcpy(qxMsgComp_Grow(&compLineBuf, &compLineSize, line.size() + 1, 512),
                            line.c_str());
    }
    qxMsgCompVerValues(result, major, minor, patch);
    return result;
}

/*
 * qxMsgCompVerCreate --
 *     Makes the version line of a new definition file: "#define ", the
 *     prefix, "_M_VERSION 0", and the version "0.0.0" in a comment.
 * Results:
 *     A new managed string ending in a newline; the caller frees it.
 */
char* qxMsgCompVerCreate(const char* prefix) {   // identifier prefix
    if (prefix == nullptr) prefix = "";
    static const char format[] = "#define %s_M_VERSION 0 /* \"0.0.0\" */\n";
    size_t size = strlen(prefix) + sizeof format;
    char* line = qxStrAlloc(size);
    snprintf(line, size, format, prefix);
    return line;
}

/*
 * qxMsgCompVerMod --
 *     Replaces the version of a version line: everything after its opening
 *     quote becomes MAJOR.MINOR.PATCH, a quote, the comment's end and a
 *     newline.
 * Results:
 *     The new line (a shared buffer valid until the next call), or null
 *     when the line has no quote.
 */
const char* qxMsgCompVerMod(const char* line,   // version line
                            int major, int minor, int patch) {
    const char* quote = line != nullptr ? strchr(line, '"') : nullptr;
    if (quote == nullptr) return nullptr;
    size_t keep = size_t(quote - line) + 1;
    char tail[64];
    int n = snprintf(tail, sizeof tail, "%d.%d.%d\" */\n", major, minor, patch);
    std::string result(line, keep);   // line may be the shared buffer itself
    result.append(tail, size_t(n));
    char* buf = qxMsgComp_Grow(&compLineBuf, &compLineSize, result.size() + 1, 512);
    return strcpy(buf, result.c_str());
}
