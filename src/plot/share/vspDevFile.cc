// vspDevFile.cc -- reading and writing device description and instance
// files.

#include "vspDevFile.h"

#include "qxDufs.h"
#include "qxErrReport.h"
#include "qxStr.h"
#include "vspmsg.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

// A line is at most this many characters, its newline included.
#define LINE_MAX_CHARS 255

// Word separators of a line.
static const char seps[] = " \n\t";

// Lines read by this reader since the program started.
static int lineCount;

// What the read under way (or the last one) met.
static vspDvReadCount readCount;

// The paper entry being read: its place, whether its name and area were
// given since the last sheet line, and whether the 21st entry's drop was
// reported.
typedef struct PaperState {
    int place;
    bool nameGiven;
    bool sizeGiven;
    bool overflowReported;
} PaperState;

/*
 * ----------------------------------------------------------------------
 * Messages
 * ----------------------------------------------------------------------
 */

/*
 * vsp_error_func --
 *     Reports a fault of the line being read: the line number (5545), then
 *     message number with arg when given, both on a fresh error stream.
 */
void vsp_error_func(int number,        // the specific message of "vspmsg"
                    const char* arg)   // its one argument, or null for none
{
    readCount.faults++;
    qxErrStream* stream = qxErrStreamCreate();
    qxErrOutBuild(stream, nullptr, VSPMSG_FILE, VSPMSG_READ_LINE, lineCount);
    if (arg != nullptr) {
        qxErrOutBuild(stream, nullptr, VSPMSG_FILE, number, arg);
    } else {
        qxErrOutBuild(stream, nullptr, VSPMSG_FILE, number);
    }
    qxErrStreamDestroy(stream);
}

/*
 * ----------------------------------------------------------------------
 * Words and numbers
 * ----------------------------------------------------------------------
 */

// What a number word holds.
enum { NUM_WHOLE, NUM_PARTIAL, NUM_BAD };

// Largest magnitude a number of a description may have.
static const double numberLimit = 1e9;

/*
 * nextWord --
 *     The next word of rest into word (255 characters at most).
 * Results:
 *     The position after it, or null when there is none or it begins
 *     with "|" (the rest of the line is a comment).
 */
static const char* nextWord(const char* rest, char* word) {
    const char* p = qxStrTok(rest, word, 256, seps);
    if (p == nullptr || word[0] == '|') return nullptr;
    return p;
}

/*
 * scanNumber --
 *     Reads a plain decimal number ([sign] digits [. digits] [exponent])
 *     at the start of word; no "nan", "inf" or hexadecimal.
 * Results:
 *     NUM_WHOLE when the whole word is the number, NUM_PARTIAL when other
 *     characters follow it, NUM_BAD when it does not begin with one or
 *     its magnitude passes 1e9; *v is set unless NUM_BAD.
 */
static int scanNumber(const char* word, double* v) {
    const char* p = word;
    if (*p == '+' || *p == '-') p++;
    int digits = 0;
    while (*p >= '0' && *p <= '9') p++, digits++;
    if (*p == '.') {
        p++;
        while (*p >= '0' && *p <= '9') p++, digits++;
    }
    if (digits == 0) return NUM_BAD;
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-') e++;
        if (*e >= '0' && *e <= '9') {
            while (*e >= '0' && *e <= '9') e++;
            p = e;
        }
    }
    // strtod reads more forms than these (hexadecimal, "inf"): its reading
    // counts only when it ends where the decimal form does.
    char* end = nullptr;
    double d = strtod(word, &end);
    if (end != p) d = strtod(std::string(word, size_t(p - word)).c_str(), nullptr);
    if (!std::isfinite(d) || std::fabs(d) > numberLimit) return NUM_BAD;
    *v = d;
    return *p == '\0' ? NUM_WHOLE : NUM_PARTIAL;
}

/*
 * readNumber --
 *     The next word of rest as a number; reports a missing word (missing)
 *     or a bad one (junk).
 * Results:
 *     The position after the word (rest when there was none); *ok true
 *     with *v set when a number was read, also from a word with junk.
 */
static const char* readNumber(const char* rest, double* v, bool* ok, int missing, int junk) {
    char word[256];
    *ok = false;
    const char* p = nextWord(rest, word);
    if (p == nullptr) {
        vsp_error_func(missing, nullptr);
        return rest;
    }
    int kind = scanNumber(word, v);
    if (kind != NUM_WHOLE) vsp_error_func(junk, word);
    *ok = kind != NUM_BAD;
    return p;
}

/*
 * vsp_filldoublefromword --
 *     A number into field.
 */
const char* vsp_filldoublefromword(double* field, const char* rest) {
    double v;
    bool ok;
    const char* p = readNumber(rest, &v, &ok, VSPMSG_READ_NUMMISSING, VSPMSG_READ_NUMJUNK);
    if (ok) *field = v;
    return p;
}

/*
 * vsp_fillintfromword --
 *     A number, truncated toward zero, into field.
 */
const char* vsp_fillintfromword(int32_t* field, const char* rest) {
    double v;
    bool ok;
    const char* p = readNumber(rest, &v, &ok, VSPMSG_READ_INTMISSING, VSPMSG_READ_INTJUNK);
    if (ok) *field = int32_t(std::trunc(v));
    return p;
}

/*
 * vsp_fillrectfromword --
 *     Four numbers x0 y0 x1 y1 into rect; the rect is left as it was when
 *     one is missing or bad.
 */
const char* vsp_fillrectfromword(vspRect* rect, const char* rest) {
    double v[4];
    const char* p = rest;
    for (double& x : v) {
        bool ok;
        p = readNumber(p, &x, &ok, VSPMSG_READ_NUMMISSING, VSPMSG_READ_NUMJUNK);
        if (!ok) return p;
    }
    rect->x0 = v[0];
    rect->y0 = v[1];
    rect->x1 = v[2];
    rect->y1 = v[3];
    return p;
}

/*
 * vsp_fillvaluefromword --
 *     The constant of the next word, looked up exactly in table, into
 *     field.
 */
const char* vsp_fillvaluefromword(int32_t* field, const vspWord* table, int count,
                                  const char* rest) {
    char word[256];
    const char* p = nextWord(rest, word);
    if (p == nullptr) {
        vsp_error_func(VSPMSG_READ_WORDMISSING, nullptr);
        return rest;
    }
    int32_t c = vsp_wrd_fndconst(table, count, word);
    if (c < 0) {
        vsp_error_func(VSPMSG_READ_BADWORD, word);
    } else {
        *field = c;
    }
    return p;
}

/*
 * mapNumber --
 *     One unsigned number of a map entry at p, up to the next separator.
 * Results:
 *     The position after it, or null (nothing consumed) when it is missing,
 *     not all digits or above 1e9.
 */
static const char* mapNumber(const char* p, uint32_t* v) {
    static const char mapSeps[] = "-,=> \n\t";
    const char* end = p + strcspn(p, mapSeps);
    if (end == p || end - p > 10) return nullptr;
    uint64_t n = 0;
    for (const char* q = p; q < end; q++) {
        if (*q < '0' || *q > '9') return nullptr;
        n = n * 10 + uint64_t(*q - '0');
    }
    if (n > uint64_t(numberLimit)) return nullptr;
    *v = uint32_t(n);
    return end;
}

/*
 * entryText --
 *     The entry at p up to its comma or the end, for a message.
 */
static std::string entryText(const char* p) {
    return std::string(p, strcspn(p, ",\n"));
}

/*
 * vsp_fillmapfrom --
 *     Map entries "A => V," or "A-B => V," into map (places long); B above
 *     the last place stands for it.  The entries end at a word that does
 *     not begin with a digit, or at the first bad one.
 */
const char* vsp_fillmapfrom(int32_t* map, const char* rest, int places) {
    static const char skip[] = ",=> \n\t";
    const char* p = rest;
    for (;;) {
        p += strspn(p, skip);
        if (*p < '0' || *p > '9') return p;
        const char* entry = p;
        uint32_t a, b, v;
        const char* q = mapNumber(p, &a);
        if (q == nullptr) {
            vsp_error_func(VSPMSG_READ_MAPFIRST, entryText(entry).c_str());
            return p + strlen(p);
        }
        b = a;
        if (*q == '-') {
            q = mapNumber(q + 1, &b);
            if (q == nullptr) {
                vsp_error_func(VSPMSG_READ_MAPSECOND, entryText(entry).c_str());
                return p + strlen(p);
            }
        }
        q += strspn(q, skip);
        q = mapNumber(q, &v);
        if (q == nullptr) {
            vsp_error_func(VSPMSG_READ_MAPSECOND, entryText(entry).c_str());
            return p + strlen(p);
        }
        if (b > uint32_t(places - 1)) b = uint32_t(places - 1);
        for (uint32_t i = a; i <= b; i++) map[i] = int32_t(v);
        p = q;
    }
}

/*
 * endOfText --
 *     The length of a value text without its line end (newlines and
 *     carriage returns).
 */
static size_t endOfText(const char* text) {
    size_t n = strlen(text);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r')) n--;
    return n;
}

/*
 * vsp_fillargsfrom --
 *     Appends rest (from the separator after the keyword, without its
 *     line end) to an argument text of *length characters.
 * Results:
 *     The end of rest.
 * Side effects:
 *     A text that would pass 299 characters is reported and not changed.
 */
const char* vsp_fillargsfrom(char* text, const char* rest, int* length) {
    size_t n = endOfText(rest);
    if (size_t(*length) + n > VSP_ARGS_SIZE - 1) {
        vsp_error_func(VSPMSG_READ_ARGSLONG, nullptr);
    } else {
        memcpy(text + *length, rest, n);
        *length += int(n);
        text[*length] = '\0';
    }
    return rest + strlen(rest);
}

/*
 * fillText --
 *     A text value: the rest after blanks and tabs, without its line end,
 *     cut to size - 1 characters; an empty rest or one beginning with "|"
 *     leaves the field as it was.
 */
static void fillText(char* field, int size, const char* rest) {
    rest += strspn(rest, " \t");
    size_t n = endOfText(rest);
    if (n == 0 || rest[0] == '|') return;
    if (n > size_t(size - 1)) n = size_t(size - 1);
    memcpy(field, rest, n);
    field[n] = '\0';
}

/*
 * ----------------------------------------------------------------------
 * Reading
 * ----------------------------------------------------------------------
 */

/*
 * fillDotsPer --
 *     A number of device units per inch or millimetre: above 0, else
 *     refused (the field keeps its value), so nothing divides by it.  The
 *     smallest accepted is the smallest the writer's "%f" can show.
 */
static void fillDotsPer(double* field, const char* rest) {
    double v = *field;
    vsp_filldoublefromword(&v, rest);
    if (v < 1e-6) {
        char shown[64];
        snprintf(shown, sizeof shown, "%g", v);
        vsp_error_func(VSPMSG_READ_NOTPOSITIVE, shown);
        return;
    }
    *field = v;
}

/*
 * paperFull --
 *     Whether the entry being read is past the 20th; its drop is reported
 *     once.
 */
static bool paperFull(PaperState* ps) {
    if (ps->place < VSP_PAPERS) return false;
    if (!ps->overflowReported) vsp_error_func(VSPMSG_READ_PAPERS, nullptr);
    ps->overflowReported = true;
    return true;
}

/*
 * dropReturns --
 *     Carriage returns at the end of a line belong to its end and are
 *     removed; any other becomes a blank.  (A return kept inside a word or
 *     text would end a written line and vanish when it is read again.)
 */
static void dropReturns(char* line) {
    size_t n = strlen(line);
    bool newline = n > 0 && line[n - 1] == '\n';
    size_t end = newline ? n - 1 : n;
    while (end > 0 && line[end - 1] == '\r') end--;
    if (newline) line[end++] = '\n';
    line[end] = '\0';
    for (char* p = line; (p = strchr(p, '\r')) != nullptr;) *p = ' ';
}

/*
 * readLine --
 *     The next line of file into buf (256 bytes).
 * Results:
 *     0 at the end of the file, 1 for a line, 2 for a line longer than 255
 *     characters (its whole rest is read and passed over).
 */
static int readLine(FILE* file, char* buf) {
    // The last byte is written (with the terminator) only when fgets fills
    // the buffer; a filled buffer holds a whole line only when it ends in
    // the newline.
    buf[LINE_MAX_CHARS] = 'x';
    if (qxDufsFgets(buf, LINE_MAX_CHARS + 1, file) == nullptr) return 0;
    if (buf[LINE_MAX_CHARS] != '\0' || buf[LINE_MAX_CHARS - 1] == '\n') {
        dropReturns(buf);
        return 1;
    }
    int c = getc(file);
    if (c == EOF) {
        dropReturns(buf);
        return 1;
    }
    while (c != EOF && c != '\n') c = getc(file);
    return 2;
}

/*
 * readCaps --
 *     A capability line: the word at place t goes to place t of its group.
 */
static void readCaps(vspDevInfo* dev, const char* rest) {
    char word[256];
    for (int t = 0; (rest = nextWord(rest, word)) != nullptr; t++) {
        int32_t c = vsp_wrd_fndconst(vspCapWords, vspCapWordsSz, word);
        if (c < 1 || c > 2 * VSP_CAP_GROUPS) {
            vsp_error_func(VSPMSG_READ_CAPABILITY, word);
        } else if (t < 2) {
            dev->caps[(c - 1) / 2][t] = c;
        }
    }
}

/*
 * readBits --
 *     A line of platform or handshake words OR-ed into *bits; *first gets
 *     the first word's constant when it is known (first may be null).
 */
static void readBits(const vspWord* table, int count, const char* rest, uint32_t* bits,
                     int32_t* first, int badWord) {
    char word[256];
    *bits = 0;
    for (int t = 0; (rest = nextWord(rest, word)) != nullptr; t++) {
        int32_t c = vsp_wrd_fndconst(table, count, word);
        if (c < 0) {
            vsp_error_func(badWord, word);
            continue;
        }
        *bits |= uint32_t(c);
        if (t == 0 && first != nullptr) *first = c;
    }
}

/*
 * readFonts --
 *     Appends the words of the line as fonts, 30 at most.
 */
static void readFonts(vspDevInfo* dev, const char* rest) {
    char word[256];
    while ((rest = nextWord(rest, word)) != nullptr) {
        if (vspLastFontIndex >= VSP_FONTS) {
            vsp_error_func(VSPMSG_READ_FONTS, nullptr);
            return;
        }
        qxStrncpyNullTerm(dev->fonts[vspLastFontIndex++], word, VSP_FONT_SIZE);
    }
}

/*
 * readPaperLine --
 *     The lines of a paper entry: its name, its area, and its sheet, which
 *     ends the entry.
 */
static void readPaperLine(vspDevInfo* dev, int kw, const char* rest, PaperState* ps) {
    if (paperFull(ps)) {
        if (kw == VSP_KW_SHEET) ps->overflowReported = false;
        return;
    }
    vspDevPaper& p = dev->papers[ps->place];
    if (kw == VSP_KW_PAPER) {
        char word[256];
        if (nextWord(rest, word) == nullptr) {
            vsp_error_func(VSPMSG_READ_NOPAPERNAME, nullptr);
        } else {
            qxStrncpyNullTerm(p.name, word, VSP_PAPER_NAME + 1);
        }
        ps->nameGiven = true;
    } else if (kw == VSP_KW_AREA) {
        vsp_fillrectfromword(&p.area, rest);
        ps->sizeGiven = true;
    } else {
        vsp_fillrectfromword(&p.sheet, rest);
        if (!ps->nameGiven || !ps->sizeGiven) vsp_error_func(VSPMSG_READ_PAPEREND, nullptr);
        ps->nameGiven = ps->sizeGiven = false;
        ps->place++;
    }
}

/*
 * readKeyword --
 *     The value of one keyword line.
 */
static void readKeyword(vspDevInfo* dev, int kw, const char* rest, PaperState* ps) {
    int length;
    switch (kw) {
    case VSP_KW_DEVICE: vsp_fillvaluefromword(&dev->device, vspDevWords, vspDevWordsSz, rest); break;
    case VSP_KW_TYPE: vsp_fillvaluefromword(&dev->devType, vspTypeWords, vspTypeWordsSz, rest); break;
    case VSP_KW_PLATFORMS:
        readBits(vspPlatformWords, vspPlatformWordsSz, rest, &dev->platforms, nullptr,
                 VSPMSG_READ_PLATFORM);
        if (dev->platforms == 0) vsp_error_func(VSPMSG_READ_NOPLATFORM, nullptr);
        break;
    case VSP_KW_HANDSHAKE:
        readBits(vspHandshakeWords, vspHandshakeWordsSz, rest, &dev->handshakes, &dev->handshake,
                 VSPMSG_READ_HANDSHAKE);
        break;
    case VSP_KW_DPI_X: fillDotsPer(&dev->dotsPerInchX, rest); break;
    case VSP_KW_DPI_Y: fillDotsPer(&dev->dotsPerInchY, rest); break;
    case VSP_KW_DPMM_X: fillDotsPer(&dev->dotsPerMmX, rest); break;
    case VSP_KW_DPMM_Y: fillDotsPer(&dev->dotsPerMmY, rest); break;
    case VSP_KW_FLAG1: vsp_fillvaluefromword(&dev->devFlag1, vspBoolWords, vspBoolWordsSz, rest); break;
    case VSP_KW_FLAG2: vsp_fillvaluefromword(&dev->devFlag2, vspBoolWords, vspBoolWordsSz, rest); break;
    case VSP_KW_FLAG3: vsp_fillvaluefromword(&dev->devFlag3, vspBoolWords, vspBoolWordsSz, rest); break;
    case VSP_KW_FEEDABLE:
        vsp_fillvaluefromword(&dev->feedable, vspBoolWords, vspBoolWordsSz, rest);
        break;
    case VSP_KW_FEED_SHEETS:
        vsp_fillvaluefromword(&dev->feedSheets, vspBoolWords, vspBoolWordsSz, rest);
        break;
    case VSP_KW_METRIC: vsp_fillvaluefromword(&dev->metric, vspBoolWords, vspBoolWordsSz, rest); break;
    case VSP_KW_PROJECT_DIR:
        vsp_fillvaluefromword(&dev->useProjectDir, vspBoolWords, vspBoolWordsSz, rest);
        break;
    case VSP_KW_CUSTOM_MIN: vsp_fillrectfromword(&dev->customMin, rest); break;
    case VSP_KW_CUSTOM_MAX: vsp_fillrectfromword(&dev->customMax, rest); break;
    case VSP_KW_TILE_PAPER: vsp_fillrectfromword(&dev->tilePaper, rest); break;
    case VSP_KW_PAPER:
    case VSP_KW_AREA:
    case VSP_KW_SHEET: readPaperLine(dev, kw, rest, ps); break;
    case VSP_KW_CAPS: readCaps(dev, rest); break;
    case VSP_KW_INT1: vsp_fillintfromword(&dev->devInt1, rest); break;
    case VSP_KW_INT2: vsp_fillintfromword(&dev->devInt2, rest); break;
    case VSP_KW_INT3: vsp_fillintfromword(&dev->devInt3, rest); break;
    case VSP_KW_INT4: vsp_fillintfromword(&dev->devInt4, rest); break;
    case VSP_KW_INT5: vsp_fillintfromword(&dev->devInt5, rest); break;
    case VSP_KW_PEN_WIDTH: vsp_filldoublefromword(&dev->penWidth, rest); break;
    case VSP_KW_DOUBLE2: vsp_filldoublefromword(&dev->devDouble2, rest); break;
    case VSP_KW_FACTOR_X: vsp_filldoublefromword(&dev->factorX, rest); break;
    case VSP_KW_FACTOR_Y: vsp_filldoublefromword(&dev->factorY, rest); break;
    case VSP_KW_LINE_WIDTH: vsp_filldoublefromword(&dev->lineWidth, rest); break;
    case VSP_KW_OVERSCORE: vsp_filldoublefromword(&vsp_overscore_dist, rest); break;
    case VSP_KW_FONTS: readFonts(dev, rest); break;
    case VSP_KW_MAP1: vsp_fillmapfrom(dev->map1, rest, VSP_MAP1); break;
    case VSP_KW_MAP2: vsp_fillmapfrom(dev->map2, rest, VSP_MAP2); break;
    case VSP_KW_PLACER:
        length = int(strlen(dev->placerArgs));
        vsp_fillargsfrom(dev->placerArgs, rest, &length);
        vsp_strip_off_scale(dev->placerArgs);
        break;
    case VSP_KW_TRANSER:
        length = int(strlen(dev->transerArgs));
        vsp_fillargsfrom(dev->transerArgs, rest, &length);
        break;
    case VSP_KW_STR1: fillText(dev->devStr1, sizeof dev->devStr1, rest); break;
    case VSP_KW_STR2: fillText(dev->devStr2, sizeof dev->devStr2, rest); break;
    case VSP_KW_STR3: fillText(dev->devStr3, sizeof dev->devStr3, rest); break;
    case VSP_KW_INIT: fillText(dev->initStr, sizeof dev->initStr, rest); break;
    case VSP_KW_TERM: fillText(dev->termStr, sizeof dev->termStr, rest); break;
    case VSP_KW_PORT: fillText(dev->port, sizeof dev->port, rest); break;
    case VSP_KW_OUTDIR: fillText(dev->outDir, sizeof dev->outDir, rest); break;
    default: break;   // recognised and passed over
    }
}

/*
 * vsp_dv_read_info --
 *     Reads a description or instance file into dev.
 * Results:
 *     -1 when dev or file is null; else 0, whatever the faults reported.
 * Side effects:
 *     dev is reset first; the papers and fonts are sorted (the first read
 *     stays chosen); with useProjectDir, "WPROJECT" becomes outDir (or,
 *     unset, useProjectDir is cleared).
 */
int32_t vsp_dv_read_info(vspDevInfo* dev, FILE* file) {
    if (dev == nullptr || file == nullptr) return -1;
    vsp_init_dev_info(dev);
    readCount = {0, 0};
    PaperState ps = {0, false, false, false};
    char line[LINE_MAX_CHARS + 1];
    int got;
    while ((got = readLine(file, line)) != 0) {
        lineCount++;
        if (got == 2) {
            vsp_error_func(VSPMSG_READ_LINELONG, nullptr);
            continue;
        }
        char word[256];
        const char* rest = qxStrTok(line, word, sizeof word, seps);
        if (rest == nullptr || word[0] == '|') continue;
        int32_t kw = vsp_wrd_fndconst(vspKeyWords, vspKeyWordsSz, word);
        if (kw >= 0) {
            readCount.keywords++;
            readKeyword(dev, kw, rest, &ps);
        }
    }
    vsp_sort_paper_names(dev);
    vsp_sort_font_names(dev);
    if (dev->useProjectDir) {
        const char* project = getenv("WPROJECT");
        if (project != nullptr) {
            qxStrncpyNullTerm(dev->outDir, project, sizeof dev->outDir);
        } else {
            dev->useProjectDir = 0;
        }
    }
    return 0;
}

/*
 * vsp_dv_last_read --
 *     What the last vsp_dv_read_info met: the faults it reported and the
 *     keyword lines it read.
 */
vspDvReadCount vsp_dv_last_read() {
    return readCount;
}

/*
 * ----------------------------------------------------------------------
 * Writing
 * ----------------------------------------------------------------------
 */

static const char* keyWord(int kw) {
    return vsp_wrd_fndword(vspKeyWords, vspKeyWordsSz, kw);
}

// The word of a constant of table, or null.
#define WORD_OF(table, c) vsp_wrd_fndword(table, table##Sz, c)

static void printRect(FILE* stream, const vspRect* r) {
    fprintf(stream, "%f %f %f %f\n", r->x0, r->y0, r->x1, r->y1);
}

static void printRectLine(FILE* stream, int kw, const vspRect* r) {
    const char* k = keyWord(kw);
    if (k == nullptr) return;
    fprintf(stream, "%s ", k);
    printRect(stream, r);
}

static void printWordLine(FILE* stream, int kw, const char* word) {
    const char* k = keyWord(kw);
    if (k != nullptr && word != nullptr) fprintf(stream, "%s %s\n", k, word);
}

static void printInt(FILE* stream, int kw, int32_t v) {
    const char* k = keyWord(kw);
    if (k != nullptr) fprintf(stream, "%s %d\n", k, v);
}

static void printDouble(FILE* stream, int kw, double v) {
    const char* k = keyWord(kw);
    if (k != nullptr) fprintf(stream, "%s %f\n", k, v);
}

static void printBool(FILE* stream, int kw, int32_t v) {
    printWordLine(stream, kw, WORD_OF(vspBoolWords, v));
}

/*
 * vsp_print_args --
 *     An argument text as keyword lines of at most 255 characters.  The
 *     reader keeps the separator after the keyword, so a text that begins
 *     with a blank or tab follows the keyword directly and any other gets
 *     one blank; a long text is cut before its last blank that fits (at
 *     the limit when there is none) and goes on, from that blank, on the
 *     next line.
 */
void vsp_print_args(FILE* stream, const char* text, const char* keyword) {
    if (keyword == nullptr) return;
    size_t kwLen = strlen(keyword);
    const char* t = text;
    if (*t == '\0') {
        fprintf(stream, "%s\n", keyword);
        return;
    }
    while (*t != '\0') {
        const char* sep = (*t == ' ' || *t == '\t') ? "" : " ";
        size_t room = LINE_MAX_CHARS - 1 - kwLen - strlen(sep);
        size_t n = strlen(t);
        if (n > room) {
            size_t j = room;
            while (j > 0 && t[j] != ' ') j--;
            n = j > 0 ? j : room;
        }
        fprintf(stream, "%s%s%.*s\n", keyword, sep, int(n), t);
        t += n;
    }
}

/*
 * vsp_print_arr --
 *     A number map as keyword lines of entries "A => V" and "A-B => V"
 *     joined by commas; places holding skip are left out.  A line is
 *     ended once it reaches 69 characters.
 */
void vsp_print_arr(FILE* stream, const int32_t* map, int places, int32_t skip,
                   const char* keyword) {
    if (keyword == nullptr) return;
    std::string line = std::string(keyword) + " ";
    size_t empty = line.size();
    char entry[64];
    for (int i = 0; i < places;) {
        if (map[i] == skip) {
            i++;
            continue;
        }
        int j = i;
        while (j + 1 < places && map[j + 1] == map[i]) j++;
        if (i == j) {
            snprintf(entry, sizeof entry, "%d => %d,", i, map[i]);
        } else {
            snprintf(entry, sizeof entry, "%d-%d => %d,", i, j, map[i]);
        }
        line += entry;
        if (line.size() >= 69) {
            fprintf(stream, "%.*s\n", int(line.size() - 1), line.c_str());
            line.resize(empty);
        }
        i = j + 1;
    }
    if (line.size() > empty) fprintf(stream, "%.*s\n", int(line.size() - 1), line.c_str());
}

/*
 * vsp_print_a_cap --
 *     One capability line: the set words of the group, each followed by a
 *     blank; nothing when its first word is not set.
 */
void vsp_print_a_cap(FILE* stream, const int32_t* group, int count) {
    const char* k = keyWord(VSP_KW_CAPS);
    if (k == nullptr || group[0] == 0) return;
    fprintf(stream, "%s ", k);
    for (int i = 0; i < count; i++) {
        const char* w = group[i] != 0 ? WORD_OF(vspCapWords, group[i]) : nullptr;
        if (w != nullptr) fprintf(stream, "%s ", w);
    }
    fputc('\n', stream);
}

/*
 * vsp_print_caps --
 *     The lines of all twelve capability groups.
 */
void vsp_print_caps(FILE* stream, const vspDevInfo* dev) {
    for (const auto& group : dev->caps) vsp_print_a_cap(stream, group, 2);
}

/*
 * vsp_print_a_sheet --
 *     The three lines of one paper entry; nothing for a place without a
 *     name.
 */
void vsp_print_a_sheet(FILE* stream, const vspDevPaper* papers, int index) {
    const vspDevPaper& p = papers[index];
    if (p.name[0] == '\0') return;
    printWordLine(stream, VSP_KW_PAPER, p.name);
    printRectLine(stream, VSP_KW_AREA, &p.area);
    printRectLine(stream, VSP_KW_SHEET, &p.sheet);
}

/*
 * vsp_print_sheets --
 *     Every paper entry of the list (which the first place without a name
 *     ends), the chosen one first: the chosen place to the last, then the
 *     first places up to the chosen one.  A place past the end of the list
 *     is no paper of the device, so it is not written either.
 */
void vsp_print_sheets(FILE* stream, const vspDevPaper* papers) {
    int n = 0;
    while (n < VSP_PAPERS && papers[n].name[0] != '\0') n++;
    int chosen = vspDefPaperIndex >= 0 && vspDefPaperIndex < n ? vspDefPaperIndex : 0;
    for (int i = chosen; i < n; i++) vsp_print_a_sheet(stream, papers, i);
    for (int i = 0; i < chosen; i++) vsp_print_a_sheet(stream, papers, i);
}

/*
 * printFonts --
 *     The font lines: the chosen font first, then the others in order,
 *     joined by blanks, a line ended before it would pass 78 characters.
 */
static void printFonts(FILE* stream, const vspDevInfo* dev) {
    const char* k = keyWord(VSP_KW_FONTS);
    if (k == nullptr) return;
    int n = vspLastFontIndex < VSP_FONTS ? vspLastFontIndex : VSP_FONTS;
    if (n <= 0) {
        fprintf(stream, "%s\n", k);
        return;
    }
    int chosen = vspDefFontIndex >= 0 && vspDefFontIndex < n ? vspDefFontIndex : 0;
    std::string list;
    for (int i = -1; i < n; i++) {
        if (i == chosen) continue;
        const char* name = dev->fonts[i < 0 ? chosen : i];
        long limit = 78 - long(strlen(k) + strlen(name) + 1);
        if (!list.empty() && long(list.size()) > limit) {
            fprintf(stream, "%s %s\n", k, list.c_str());
            list.clear();
        }
        if (i >= 0) list += " ";
        list += name;
    }
    if (!list.empty()) fprintf(stream, "%s %s\n", k, list.c_str());
}

/*
 * printPlatforms --
 *     The platform line: the word of 7, or the words of bits 1, 4 and 2.
 */
static void printPlatforms(FILE* stream, const vspDevInfo* dev) {
    const char* k = keyWord(VSP_KW_PLATFORMS);
    if (k == nullptr) return;
    fprintf(stream, "%s ", k);
    const char* all = WORD_OF(vspPlatformWords, 7);
    if (dev->platforms == 7 && all != nullptr) {
        fprintf(stream, "%s\n", all);
        return;
    }
    for (int bit : {1, 4, 2}) {
        const char* w = (dev->platforms & uint32_t(bit)) ? WORD_OF(vspPlatformWords, bit) : nullptr;
        if (w != nullptr) fprintf(stream, "%s ", w);
    }
    fputc('\n', stream);
}

/*
 * vsp_dv_print_info --
 *     Writes a description in the keyword lines that vsp_dv_read_info
 *     reads.
 * Results:
 *     -1 when dev or stream is null; else 0.
 */
int32_t vsp_dv_print_info(const vspDevInfo* dev, FILE* stream) {
    if (dev == nullptr || stream == nullptr) return -1;
    printWordLine(stream, VSP_KW_DEVICE, WORD_OF(vspDevWords, dev->device));
    printWordLine(stream, VSP_KW_TYPE, WORD_OF(vspTypeWords, dev->devType));
    if (const char* k = keyWord(VSP_KW_HANDSHAKE)) {
        char words[256];
        vsp_dv_get_hs(dev, words);
        fprintf(stream, "%s %s\n", k, words);
    }
    printPlatforms(stream, dev);
    printFonts(stream, dev);
    printInt(stream, VSP_KW_INT3, dev->devInt3);
    printInt(stream, VSP_KW_INT1, dev->devInt1);
    printInt(stream, VSP_KW_INT2, dev->devInt2);
    printDouble(stream, VSP_KW_PEN_WIDTH, dev->penWidth);
    printDouble(stream, VSP_KW_DOUBLE2, dev->devDouble2);
    printDouble(stream, VSP_KW_FACTOR_X, dev->factorX);
    printDouble(stream, VSP_KW_FACTOR_Y, dev->factorY);
    printDouble(stream, VSP_KW_DPI_X, dev->dotsPerInchX);
    printDouble(stream, VSP_KW_DPI_Y, dev->dotsPerInchY);
    printDouble(stream, VSP_KW_DPMM_X, dev->dotsPerMmX);
    printDouble(stream, VSP_KW_DPMM_Y, dev->dotsPerMmY);
    printBool(stream, VSP_KW_FLAG1, dev->devFlag1);
    printBool(stream, VSP_KW_FLAG2, dev->devFlag2);
    printBool(stream, VSP_KW_METRIC, dev->metric);
    printBool(stream, VSP_KW_FEED_SHEETS, dev->feedSheets);
    printBool(stream, VSP_KW_FEEDABLE, dev->feedable);
    vsp_print_sheets(stream, dev->papers);
    printRectLine(stream, VSP_KW_CUSTOM_MIN, &dev->customMin);
    printRectLine(stream, VSP_KW_CUSTOM_MAX, &dev->customMax);
    vsp_print_caps(stream, dev);
    vsp_print_arr(stream, dev->map1, VSP_MAP1, -1, keyWord(VSP_KW_MAP1));
    vsp_print_arr(stream, dev->map2, VSP_MAP2, -1, keyWord(VSP_KW_MAP2));
    vsp_print_args(stream, dev->placerArgs, keyWord(VSP_KW_PLACER));
    vsp_print_args(stream, dev->transerArgs, keyWord(VSP_KW_TRANSER));
    printWordLine(stream, VSP_KW_STR1, dev->devStr1);
    printWordLine(stream, VSP_KW_STR2, dev->devStr2);
    printInt(stream, VSP_KW_INT4, dev->devInt4);
    printDouble(stream, VSP_KW_LINE_WIDTH, dev->lineWidth);
    printWordLine(stream, VSP_KW_INIT, dev->initStr);
    printWordLine(stream, VSP_KW_TERM, dev->termStr);
    printWordLine(stream, VSP_KW_PORT, dev->port);
    printWordLine(stream, VSP_KW_OUTDIR, dev->outDir);
    printBool(stream, VSP_KW_PROJECT_DIR, dev->useProjectDir);
    printBool(stream, VSP_KW_FLAG3, dev->devFlag3);
    printInt(stream, VSP_KW_INT5, dev->devInt5);
    printWordLine(stream, VSP_KW_STR3, dev->devStr3);
    printRectLine(stream, VSP_KW_TILE_PAPER, &dev->tilePaper);
    printDouble(stream, VSP_KW_OVERSCORE, vsp_overscore_dist);
    return 0;
}
