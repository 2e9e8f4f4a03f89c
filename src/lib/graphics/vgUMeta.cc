// vgUMeta.cc -- the metafile: header and terminator, the plotting switches,
// the polygon writers, the reader and the replay.

#include "vgUMeta.h"

#include "metamsg.h"
#include "vgUDraw.h"
#include "vgUText.h"
#include "vspHeader.h"

#include "qxErrReport.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxMsg.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <utility>
#include <vector>

static qxMsgFileHandle* metaMsgHandle;

void vgUMetaInit() {
    if (metaMsgHandle == nullptr) {
        metaMsgHandle = qxMsgFileOpen(METAMSG_FILE, "vcore", nullptr, nullptr, nullptr);
    }
}

void vgUMetaMsgClose() {
    if (metaMsgHandle != nullptr) qxMsgFileClose(metaMsgHandle);
    metaMsgHandle = nullptr;
}

void vgUSetPlottingOn(vgUViewport* v) {
    vgU_Check(v, "vgUSetPlottingOn");
    v->plotting = 1;
}

void vgUSetPlottingOff(vgUViewport* v) {
    vgU_Check(v, "vgUSetPlottingOff");
    v->plotting = 0;
}

int vgUDoingPlotting(vgUViewport* v) {
    vgU_Check(v, "vgUDoingPlotting");
    return v->plotting;
}

void vgUInitPlotInfo(vgUViewport* v, int all) {
    v->wPattern = v->wCap = v->wJoin = 0;
    v->wThickness = 1;
    vgSetRect(&v->wClip, 0, 0, 0, 0);
    v->metaColor = -1;
    v->wFont = -1;
    v->wStkWidth = v->wStkHeight = -1;
    if (all) {
        v->plotting = 0;
        v->metafile = nullptr;
    }
}

/*
 * A picture's records run to megabytes: a metafile is written through a
 * buffer of 64 KB of its own rather than one of the file system's 4 KB
 * blocks.  The buffers of the files open are kept here, each freed once
 * its file is closed.
 */
static std::vector<std::pair<FILE*, char*>> metaBuffers;

// Opens a metafile for writing, with its buffer.
static FILE* metaOpen(const char* path) {
    FILE* f = fopen(path, "w");
    if (f == nullptr) return nullptr;
    const size_t size = size_t(64) << 10;
    char* buffer = static_cast<char*>(qxMemMalloc(size, "metafile buffer"));
    setvbuf(f, buffer, _IOFBF, size);
    metaBuffers.emplace_back(f, buffer);
    return f;
}

// Closes a metafile and frees its buffer.
// Results: fclose's.
static int metaClose(FILE* f) {
    int status = fclose(f);
    for (size_t i = 0; i < metaBuffers.size(); i++) {
        if (metaBuffers[i].first != f) continue;
        qxMemFree(metaBuffers[i].second);
        metaBuffers.erase(metaBuffers.begin() + long(i));
        break;
    }
    return status;
}

/*
 * vgUMetafileInit --
 *     Opens the file the header names and writes the header.
 * Results:
 *     0, or 1 when the file cannot be opened (nothing is written).
 */
int vgUMetafileInit(vgUViewport* v, const vspHeader* h) {
    vgU_Check(v, "vgUMetafileInit");
    FILE* f = metaOpen(h->name);
    if (f == nullptr) return 1;
    if (v->metafile != nullptr) metaClose(v->metafile);
    v->metafile = f;
    vgUInitPlotInfo(v, 0);
    const vgRect* q = h->active != nullptr ? h->active : &h->extent;
    fprintf(f, "V %d %d\n", 11, 1);
    fprintf(f, "U %d %d %lx %x %d %f %f 0 %f %f\n", 8, 0, 0UL, 0U, h->units, h->width,
            h->height, h->xScale, h->yScale);
    fprintf(f, "U %d %d %d %s\n", 2, 1, int(strnlen(h->name, sizeof h->name)), h->name);
    fprintf(f, "B\n");
    fprintf(f, "Q %d %d %d %d\n", q->x1, q->y1, q->x2, q->y2);
    fprintf(f, "Z %d %d %d %d\n", h->extent.x1, h->extent.y1, h->extent.x2, h->extent.y2);
    fprintf(f, "F %d\n", 0);
    v->fill = 0;
    return 0;
}

/*
 * vgUMetafileTerm --
 *     Writes the terminator and closes the metafile.
 * Results:
 *     1 when any write failed or closing failed, else 0.
 */
int vgUMetafileTerm(vgUViewport* v) {
    vgU_Check(v, "vgUMetafileTerm");
    FILE* f = v->metafile;
    if (f == nullptr) return 1;
    v->metafile = nullptr;
    fprintf(f, "E\nX\n");
    int failed = fflush(f) != 0 || ferror(f);
    if (metaClose(f) != 0) failed = 1;
    return failed;
}

void vgUSetUser(vgUViewport* v, const vgRect* r) {
    vgU_Check(v, "vgUSetUser");
    v->user = *r;
    if (v->plotting && v->metafile != nullptr) {
        vgU_MetaRecord(v->metafile, 'Z', {r->x1, r->y1, r->x2, r->y2});
    }
}

void vgUChangeUserSpace(vgUViewport* v, double x1, double y1, double x2, double y2) {
    vgU_Check(v, "vgUChangeUserSpace");
    if (v->plotting && v->metafile != nullptr) {
        fprintf(v->metafile, "S %.8g %.8g %.8g %.8g\n", x1, y1, x2, y2);
    }
}

void vgUUseDoublePrec(vgUViewport* v, int flag) {
    vgU_Check(v, "vgUUseDoublePrec");
    if (v->plotting && v->metafile != nullptr) vgU_MetaRecord(v->metafile, 'D', {flag});
}

/*
 * ----------------------------------------------------------------------
 * Record lines
 *
 * A large picture writes hundreds of thousands of records.  Their numbers
 * are formatted here, into a line that goes to the file's buffer in one
 * piece, rather than by fprintf, which parses its format for every
 * record; the bytes are those of the "%d" and "%.8g" formats.
 */

namespace {

struct MetaLine {
    FILE* f;
    size_t n = 0;
    char text[256];

    explicit MetaLine(FILE* out) : f(out) {}
    void flush() {
        if (n > 0) fwrite(text, 1, n, f);
        n = 0;
    }
    void put(char c) {
        if (n == sizeof text) flush();
        text[n++] = c;
    }
    // "%d"
    void number(int32_t v) {
        if (n + 11 > sizeof text) flush();
        uint32_t u = v < 0 ? 0u - uint32_t(v) : uint32_t(v);
        char digits[10];
        int k = 0;
        do {
            digits[k++] = char('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (v < 0) text[n++] = '-';
        while (k > 0) text[n++] = digits[--k];
    }
    // "%.8g": at most 15 characters ("-1.2345678e+308"), or "-inf" / "-nan".
    void real(double v) {
        if (n + 32 > sizeof text) flush();
        n += size_t(snprintf(text + n, 32, "%.8g", v));
    }
};

}  // namespace

/*
 * vgU_MetaRecord --
 *     Writes the record "KIND V1 ... Vn\n", or with text "KIND V1 ... Vn
 *     TEXT\n" (text records: the text follows its length).
 */
void vgU_MetaRecord(FILE* f,                                // the metafile
                    char kind,                              // the record's letter
                    std::initializer_list<int32_t> values,  // its numbers
                    const char* text)                       // a text record's text, or null
{
    MetaLine line(f);
    line.put(kind);
    for (int32_t value : values) {
        line.put(' ');
        line.number(value);
    }
    if (text != nullptr) {
        line.put(' ');
        line.flush();
        fputs(text, f);
    }
    line.put('\n');
    line.flush();
}

/*
 * ----------------------------------------------------------------------
 * Polygon records
 */

// The pairs of a polygon (or of one piece of it, from pair first on): seven
// to a line after the first six, then the record's end.
template <class T>
static void polyPairs(MetaLine& line, const T* xy, int n, int first) {
    auto value = [&](T v) {
        if constexpr (std::is_same_v<T, double>) {
            line.real(v);
        } else {
            line.number(v);
        }
        line.put(' ');
    };
    for (int i = 0; i < n; i++) {
        int k = first + i;
        if (k >= 6 && (k - 6) % 7 == 0) line.put('\n');
        value(xy[2 * i]);
        value(xy[2 * i + 1]);
    }
    line.put('\n');
}

void vgU_MetaPoly(FILE* f, const int32_t* xy, int n) {
    MetaLine line(f);
    line.put('p');
    line.put(' ');
    line.number(n);
    line.put(' ');
    polyPairs(line, xy, n, 0);
    line.flush();
}

void vgU_MetaPolyD(FILE* f, const double* xy, int n) {
    enum { piece = 500 };
    MetaLine line(f);
    for (int start = 0; start < n || (start == 0 && n == 0); start += piece) {
        int m = n - start < piece ? n - start : piece;
        line.put('p');
        line.put(' ');
        if (start == 0) {
            line.number(m);
            line.put(' ');
            polyPairs(line, xy, m, 0);
        } else {
            const double* last = xy + 2 * (start - 1);
            line.number(m + 1);
            line.put(' ');
            line.real(last[0]);
            line.put(' ');
            line.real(last[1]);
            line.put(' ');
            polyPairs(line, xy + 2 * start, m, 1);
        }
        if (n == 0) break;
    }
    line.flush();
}

/*
 * ----------------------------------------------------------------------
 * Reading
 *
 * The reader takes the text in pieces: it parses every record that ends
 * within the text it holds and keeps the rest for the next piece, so that
 * a file goes through a buffer of a record's size, not of the file's.
 */

namespace {

[[noreturn]] void parseFail(const char* text) {
    qxExThrow2(qxExFailed, "vcore", qxErrSevError, text);
}

struct Reader {
    const char* p;
    const char* end;

    // One integer after optional white space; false on no number or
    // overflow of 32 bits.
    bool number(int32_t* out) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) p++;
        bool neg = false;
        if (p < end && (*p == '-' || *p == '+')) neg = *p++ == '-';
        if (p >= end || *p < '0' || *p > '9') return false;
        int64_t v = 0;
        while (p < end && *p >= '0' && *p <= '9') {
            v = v * 10 + (*p++ - '0');
            if (v > int64_t(INT32_MAX) + 1) return false;
        }
        if (neg) v = -v;
        if (v > INT32_MAX || v < INT32_MIN) return false;
        *out = int32_t(v);
        return true;
    }
    // Goes past the end of the line; false when the text ends first.
    bool skipLine() {
        const void* nl = memchr(p, '\n', size_t(end - p));
        p = nl != nullptr ? static_cast<const char*>(nl) + 1 : end;
        return nl != nullptr;
    }
};

void freeRecord(vgUGraphicsObject* r) {
    switch (r->kind) {
        case 'a': vgArcFree(r->a.arc); break;
        case 'p': qxMemFree(r->p.points); break;
        case 't': qxMemFree(r->t.text); break;
        default: break;
    }
}

void freeRecords(vgUGraphicsObject* r, int n) {
    for (int i = 0; i < n; i++) freeRecord(&r[i]);
    qxMemFree(r);
}

// The number of integers each simple kind holds.
int simpleFields(char kind) {
    switch (kind) {
        case 'C': case 'F': case 'f': return 1;
        case 'T': case 'd': return 2;
        case 'c': return 3;
        case 'L': case 'l': case 'b': return 4;
        default: return 0;
    }
}

// True for the letters of the records a read metafile keeps.
bool recordKind(char kind) {
    return simpleFields(kind) != 0 || kind == 'a' || kind == 'p' || kind == 't';
}

// The most records the text from p on can hold: each one begins a line
// (the reader goes to the next line after every record) with its letter.
size_t recordLines(const char* p, const char* end) {
    size_t n = 0;
    while (p < end) {
        if (recordKind(*p)) n++;
        const void* nl = memchr(p, '\n', size_t(end - p));
        if (nl == nullptr) break;
        p = static_cast<const char*>(nl) + 1;
    }
    return n;
}

// A metafile being read.
struct Parse {
    vgUMetafile* m;
    int32_t room;       // records m->records has room for
    bool found;         // the area is read
};

// How a line or record went: read, running past the text held (more text
// follows), or malformed.
enum Step { stepDone, stepMore, stepBad };

/*
 * adviseHuge --
 *     Asks for huge pages under the 2 MB-aligned interior of a large block
 *     about to be filled: a large file's records array is otherwise first
 *     touched one 4 KB page at a time, a fault each, which on some systems
 *     costs more than reading the records.  A hint only; the block stays
 *     an ordinary allocation.
 */
void adviseHuge(void* block, size_t bytes) {
#ifdef MADV_HUGEPAGE
    const uintptr_t huge = uintptr_t(2) << 20;
    uintptr_t from = (reinterpret_cast<uintptr_t>(block) + huge - 1) & ~(huge - 1);
    uintptr_t to = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(huge - 1);
    if (bytes >= 2 * huge && to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#else
    (void)block;
    (void)bytes;
#endif
}

// Gives the records array room for s->room records (its records kept).
void recordsRoom(Parse* s) {
    size_t bytes = sizeof(vgUGraphicsObject) * size_t(s->room);
    s->m->records = static_cast<vgUGraphicsObject*>(qxMemRealloc(s->m->records, bytes, "GraphicsObject"));
    adviseHuge(s->m->records, bytes);
}

/*
 * parseStart --
 *     Starts a read metafile with room for about hint records, and one
 *     more for the line read after the last.
 */
void parseStart(Parse* s, size_t hint) {
    s->m = static_cast<vgUMetafile*>(qxMemCalloc(1, sizeof(vgUMetafile), "vgUMetafile"));
    s->room = hint >= size_t(INT32_MAX / 2) ? INT32_MAX / 2 : int32_t(hint) + 1;
    recordsRoom(s);
    s->found = false;
}

// Frees what is read and fails with text.
[[noreturn]] void parseAbandon(Parse* s, const char* text) {
    freeRecords(s->m->records, s->m->count);
    qxMemFree(s->m);
    parseFail(text);
}

/*
 * parseArea --
 *     Reads the line at in.p: the area when it begins with "Z".
 * Results:
 *     stepMore (in.p unchanged) when the line ends past the text held and
 *     more follows; stepBad when a "Z" line lacks its four numbers.
 */
Step parseArea(Parse* s, Reader& in, bool last) {
    const char* start = in.p;
    if (*in.p == 'Z') {
        in.p += std::min<ptrdiff_t>(2, in.end - in.p);
        int32_t* a = &s->m->area.x1;
        if (!(in.number(&a[0]) && in.number(&a[1]) && in.number(&a[2]) && in.number(&a[3]))) {
            if (last || in.p < in.end) return stepBad;
            in.p = start;
            return stepMore;
        }
        s->found = true;
    }
    if (!in.skipLine() && !last) {
        s->found = false;
        in.p = start;
        return stepMore;
    }
    return stepDone;
}

/*
 * parseRecord --
 *     Reads the record at in.p into r (zeroed), up to the next line.
 * Results:
 *     stepMore when the record runs past the text held and more follows;
 *     stepBad when it is malformed.  Either way r may own memory.
 */
Step parseRecord(Reader& in, vgUGraphicsObject* r, bool last) {
    // A number missing at the end of the text held may follow.
    auto missing = [&]() { return !last && in.p >= in.end ? stepMore : stepBad; };
    char kind = *in.p++;
    r->kind = kind;
    if (int n = simpleFields(kind)) {
        for (int i = 0; i < n; i++) {
            if (!in.number(&r->i[i])) return missing();
        }
    } else if (kind == 'a') {
        int32_t q[6];
        for (int32_t& x : q) {
            if (!in.number(&x)) return missing();
        }
        r->a.arc = vgArcCreate(q[0], q[1], q[2], q[3], q[4], q[5]);
    } else if (kind == 'p') {
        int32_t n = 0;
        if (!in.number(&n)) return missing();
        if (n < 0 || n > 1000000) return stepBad;
        if (int64_t(n) * 4 > in.end - in.p) return last ? stepBad : stepMore;
        r->p.count = n;
        r->p.points = static_cast<int32_t*>(qxMemMalloc(sizeof(int32_t) * 2 * size_t(n), "poly"));
        for (int32_t i = 0; i < 2 * n; i++) {
            if (!in.number(&r->p.points[i])) return missing();
        }
    } else if (kind == 't') {
        int32_t len = 0;
        if (!in.number(&r->t.x) || !in.number(&r->t.y) || !in.number(&r->t.angle) ||
            !in.number(&r->t.align) || !in.number(&len)) {
            return missing();
        }
        if (len < 0) return stepBad;
        if (in.p >= in.end || len > in.end - in.p - 1) return last ? stepBad : stepMore;
        in.p++;
        r->t.text = static_cast<char*>(qxMemMalloc(size_t(len) + 1, "string"));
        memcpy(r->t.text, in.p, size_t(len));
        r->t.text[len] = '\0';
        in.p += len;
    }
    if (kind != '\n' && !in.skipLine() && !last) return stepMore;
    return stepDone;
}

/*
 * parseText --
 *     Reads the lines and records of [p, end); last when no text follows.
 * Results:
 *     Where the text not read yet begins: end, unless a line or record
 *     runs past it and more text follows.
 * Side effects:
 *     A malformed text frees what is read and fails.
 */
const char* parseText(Parse* s, const char* p, const char* end, bool last) {
    Reader in{p, end};
    while (in.p < in.end && !s->found) {
        const char* start = in.p;
        Step step = parseArea(s, in, last);
        if (step == stepMore) return start;
        if (step == stepBad) parseAbandon(s, "Invalid metafile userspace");
    }
    vgUMetafile* m = s->m;
    while (in.p < in.end) {
        if (m->count == s->room) {
            s->room *= 2;
            recordsRoom(s);
        }
        const char* start = in.p;
        vgUGraphicsObject* r = &m->records[m->count];
        memset(r, 0, sizeof *r);
        Step step = parseRecord(in, r, last);
        if (step != stepDone) {
            freeRecord(r);
            if (step == stepMore) return start;
            parseAbandon(s, "Unable to parse metafile");
        }
        if (recordKind(r->kind)) m->count++;
    }
    return in.end;
}

// The read metafile, its records array cut to size.
vgUMetafile* parseFinish(Parse* s) {
    if (!s->found) parseAbandon(s, "Invalid metafile userspace");
    vgUMetafile* m = s->m;
    if (m->count != s->room) {
        m->records = static_cast<vgUGraphicsObject*>(qxMemRealloc(
            m->records, sizeof(vgUGraphicsObject) * size_t(m->count ? m->count : 1),
            "GraphicsObject"));
    }
    return m;
}

/*
 * readPieces --
 *     Reads a metafile whose text fill(to, room) gives in pieces (0 at
 *     the end), through a buffer of buffer bytes at first, doubled when a
 *     record does not fit it.
 */
template <class Fill>
vgUMetafile* readPieces(size_t hint, size_t buffer, Fill fill) {
    Parse s;
    parseStart(&s, hint);
    std::vector<char> text(buffer < 1 ? 1 : buffer);
    size_t held = 0;    // bytes of text not read yet
    for (;;) {
        if (held == text.size()) text.resize(2 * text.size());
        size_t got = fill(text.data() + held, text.size() - held);
        held += got;
        const char* rest = parseText(&s, text.data(), text.data() + held, got == 0);
        if (got == 0) break;
        held = size_t(text.data() + held - rest);
        if (rest != text.data()) memmove(text.data(), rest, held);
    }
    return parseFinish(&s);
}

}  // namespace

void vgUMetafileDestroy(vgUMetafile* m) {
    if (m == nullptr) return;
    freeRecords(m->records, m->count);
    qxMemFree(m);
}

/*
 * vgUMetafileRead --
 *     Reads a metafile into memory.
 * Results:
 *     The read metafile, or null when the file cannot be opened.
 * Side effects:
 *     A malformed file is an ordinary failure; nothing is kept of it.
 *     A failing read ends the text.
 */
vgUMetafile* vgUMetafileRead(const char* path) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    // Room for the records of a file of lines of four numbers, the most
    // common kind (up to a bound); a file of shorter lines has it doubled.
    struct stat st;
    size_t hint = fstat(fd, &st) == 0 && st.st_size > 0 ? size_t(st.st_size) / 16 : 0;
    hint = std::min(hint, size_t(1) << 22);
    vgUMetafile* m = nullptr;
    qxExTry(qxExAll, [&] {
        m = readPieces(hint, 65536, [fd](char* to, size_t room) {
            ssize_t got;
            while ((got = read(fd, to, room)) < 0 && errno == EINTR) {}
            return got > 0 ? size_t(got) : size_t(0);
        });
    }, [&] {
        close(fd);
        qxExThrow(qxExTagV, qxExErrV);
    });
    close(fd);
    return m;
}

/*
 * vgU_MetafileParse --
 *     The reader on the size bytes of a metafile's text.
 */
vgUMetafile* vgU_MetafileParse(const char* data, size_t size) {
    Parse s;
    parseStart(&s, recordLines(data, data + size));
    parseText(&s, data, data + size, true);
    return parseFinish(&s);
}

/*
 * vgU_MetafileParsePieces --
 *     The reader on the size bytes of a metafile's text given to it in
 *     pieces of at most piece bytes, through a buffer of that size, as it
 *     reads a file.
 */
vgUMetafile* vgU_MetafileParsePieces(const char* data, size_t size, size_t piece) {
    if (piece == 0) piece = 1;
    size_t at = 0;
    return readPieces(0, piece, [&](char* to, size_t room) {
        size_t n = std::min({room, piece, size - at});
        memcpy(to, data + at, n);
        at += n;
        return n;
    });
}

vgRect* vgUMetafileArea(vgUMetafile* m) { return &m->area; }

/*
 * vgUMetafileDisplay --
 *     Replays the records of m into v.
 */
void vgUMetafileDisplay(vgUMetafile* m, vgUViewport* v) {
    vgU_Check(v, "vgUMetafileDisplay");
    for (int32_t i = 0; i < m->count; i++) {
        const vgUGraphicsObject& r = m->records[i];
        const int32_t* w = r.i;
        switch (r.kind) {
            case 'C': vgUColor(v, w[0]); break;
            case 'F': vgUFillstyle(v, w[0]); break;
            case 'L': vgULineStyle(v, w[0], w[1], w[2], w[3], nullptr, nullptr, nullptr, nullptr);
                break;
            case 'T': vgUStkSize(v, w[0], w[1]); break;
            case 'f': vgUStkFont(v, vgStkLib(w[0])); break;
            case 'l': vgULine(v, w[0], w[1], w[2], w[3]); break;
            case 'b': {
                vgRect box = {w[0], w[1], w[2], w[3]};
                vgUBox(v, &box);
                break;
            }
            case 'c': vgUCircle(v, w[0], w[1], w[2]); break;
            case 'd': vgUPoint(v, w[0], w[1]); break;
            case 'a': vgUArc(v, r.a.arc); break;
            case 'p': {
                std::string buf(size_t(r.p.count) * 2 * sizeof(int32_t), '\0');
                auto* xy = reinterpret_cast<int32_t*>(buf.data());
                memcpy(xy, r.p.points, buf.size());
                if (v->transform != nullptr) {
                    for (int32_t k = 0; k < r.p.count; k++) {
                        vgXformPoint(v->transform, &xy[2 * k], &xy[2 * k + 1]);
                    }
                }
                vgU_Poly(v, xy, r.p.count);
                break;
            }
            case 't':
                vgUStkAngle(v, r.t.angle);
                vgUStkDraw(v, r.t.text, r.t.align, r.t.x, r.t.y);
                break;
            default: break;
        }
    }
}
