// vgUMeta.cc -- the metafile: header and terminator, the plotting switches,
// the polygon writers, the reader and the replay.

#include "vgUMeta.h"

#include "metamsg.h"
#include "vgUDraw.h"
#include "vgUText.h"

#include "qxErrReport.h"
#include "qxEx.h"
#include "qxMem.h"
#include "qxMsg.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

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
 * vgUMetafileInit --
 *     Opens the file the header names and writes the header.
 * Results:
 *     0, or 1 when the file cannot be opened (nothing is written).
 */
int vgUMetafileInit(vgUViewport* v, const vspHeader* h) {
    vgU_Check(v, "vgUMetafileInit");
    FILE* f = fopen(h->name, "w");
    if (f == nullptr) return 1;
    if (v->metafile != nullptr) fclose(v->metafile);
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
    if (fclose(f) != 0) failed = 1;
    return failed;
}

void vgUSetUser(vgUViewport* v, const vgRect* r) {
    vgU_Check(v, "vgUSetUser");
    v->user = *r;
    if (v->plotting && v->metafile != nullptr) {
        fprintf(v->metafile, "Z %d %d %d %d\n", r->x1, r->y1, r->x2, r->y2);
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
    if (v->plotting && v->metafile != nullptr) fprintf(v->metafile, "D %d\n", flag);
}

/*
 * ----------------------------------------------------------------------
 * Polygon records
 */

void vgU_MetaPoly(FILE* f, const int32_t* xy, int n) {
    fprintf(f, "p %d ", n);
    for (int i = 0; i < n; i++) {
        if (i >= 6 && (i - 6) % 7 == 0) fputc('\n', f);
        fprintf(f, "%d %d ", xy[2 * i], xy[2 * i + 1]);
    }
    fputc('\n', f);
}

// One piece of a double polygon: the pairs with the integer form's breaks.
static void polyDPairs(FILE* f, const double* xy, int n, int first) {
    for (int i = 0; i < n; i++) {
        int k = first + i;
        if (k >= 6 && (k - 6) % 7 == 0) fputc('\n', f);
        fprintf(f, "%.8g %.8g ", xy[2 * i], xy[2 * i + 1]);
    }
    fputc('\n', f);
}

void vgU_MetaPolyD(FILE* f, const double* xy, int n) {
    enum { piece = 500 };
    for (int start = 0; start < n || (start == 0 && n == 0); start += piece) {
        int m = n - start < piece ? n - start : piece;
        if (start == 0) {
            fprintf(f, "p %d ", m);
            polyDPairs(f, xy, m, 0);
        } else {
            const double* last = xy + 2 * (start - 1);
            fprintf(f, "p %d %.8g %.8g ", m + 1, last[0], last[1]);
            polyDPairs(f, xy + 2 * start, m, 1);
        }
        if (n == 0) break;
    }
}

/*
 * ----------------------------------------------------------------------
 * Reading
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
    void skipLine() {
        while (p < end && *p != '\n') p++;
        if (p < end) p++;
    }
};

void freeRecords(vgUGraphicsObject* r, int n) {
    for (int i = 0; i < n; i++) {
        switch (r[i].kind) {
            case 'a': vgArcFree(r[i].a.arc); break;
            case 'p': qxMemFree(r[i].p.points); break;
            case 't': qxMemFree(r[i].t.text); break;
            default: break;
        }
    }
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
 */
vgUMetafile* vgUMetafileRead(const char* path) {
    FILE* f = fopen(path, "r");
    if (f == nullptr) return nullptr;
    std::string text;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
    fclose(f);
    return vgU_MetafileParse(text.data(), text.size());
}

/*
 * vgU_MetafileParse --
 *     The reader on the size bytes of a metafile's text.
 */
vgUMetafile* vgU_MetafileParse(const char* data, size_t size) {
    Reader in{data, data + size};
    auto* m = static_cast<vgUMetafile*>(qxMemCalloc(1, sizeof(vgUMetafile), "vgUMetafile"));
    // The area, from the first line beginning with "Z".
    bool found = false;
    while (in.p < in.end && !found) {
        if (*in.p == 'Z') {
            in.p += std::min<ptrdiff_t>(2, in.end - in.p);
            int32_t* a = &m->area.x1;
            found = in.number(&a[0]) && in.number(&a[1]) && in.number(&a[2]) &&
                    in.number(&a[3]);
            if (!found) break;
        }
        in.skipLine();
    }
    if (!found) {
        qxMemFree(m);
        parseFail("Invalid metafile userspace");
    }
    int32_t room = 100;
    m->records = static_cast<vgUGraphicsObject*>(
        qxMemMalloc(sizeof(vgUGraphicsObject) * size_t(room), "GraphicsObject"));
    auto fail = [&]() {
        freeRecords(m->records, m->count);
        qxMemFree(m);
        parseFail("Unable to parse metafile");
    };
    while (in.p < in.end) {
        if (m->count == room) {
            room *= 2;
            m->records = static_cast<vgUGraphicsObject*>(qxMemRealloc(
                m->records, sizeof(vgUGraphicsObject) * size_t(room), "GraphicsObject"));
        }
        char kind = *in.p++;
        vgUGraphicsObject* r = &m->records[m->count];
        memset(r, 0, sizeof *r);
        r->kind = kind;
        if (int n = simpleFields(kind)) {
            for (int i = 0; i < n; i++) {
                if (!in.number(&r->i[i])) fail();
            }
            m->count++;
        } else if (kind == 'a') {
            int32_t q[6];
            for (int32_t& x : q) {
                if (!in.number(&x)) fail();
            }
            r->a.arc = vgArcCreate(q[0], q[1], q[2], q[3], q[4], q[5]);
            m->count++;
        } else if (kind == 'p') {
            int32_t n = 0;
            if (!in.number(&n) || n < 0 || n > 1000000 || int64_t(n) * 4 > in.end - in.p) fail();
            r->p.count = n;
            r->p.points = static_cast<int32_t*>(
                qxMemMalloc(sizeof(int32_t) * 2 * size_t(n), "poly"));
            m->count++;     // owned from here: freed on failure
            for (int32_t i = 0; i < 2 * n; i++) {
                if (!in.number(&r->p.points[i])) fail();
            }
        } else if (kind == 't') {
            int32_t len = 0;
            if (!in.number(&r->t.x) || !in.number(&r->t.y) || !in.number(&r->t.angle) ||
                !in.number(&r->t.align) || !in.number(&len) || len < 0 || in.p >= in.end ||
                len > in.end - in.p - 1) {
                fail();
            }
            in.p++;
            r->t.text = static_cast<char*>(qxMemMalloc(size_t(len) + 1, "string"));
            memcpy(r->t.text, in.p, size_t(len));
            r->t.text[len] = '\0';
            in.p += len;
            m->count++;
        }
        if (kind != '\n') in.skipLine();
    }
    if (m->count != room) {
        m->records = static_cast<vgUGraphicsObject*>(qxMemRealloc(
            m->records, sizeof(vgUGraphicsObject) * size_t(m->count ? m->count : 1),
            "GraphicsObject"));
    }
    return m;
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
