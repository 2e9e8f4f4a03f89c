// fuzz_vgUMetafile.cc -- libFuzzer target for the metafile reader: pictures
// stored by users, other programs and the icon widget.
//
// Every input reads without overrun or leak, or fails with one of the two
// ordinary failures of "vcore"; a read metafile holds only the kinds it
// keeps, with polygon counts that fit the input.  Given in pieces, as a
// file is read, the input reads the same records or fails the same way.

#include "vgUMeta.h"

#include "qxEx.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The same record twice.
bool sameRecord(const vgUGraphicsObject& a, const vgUGraphicsObject& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case 'a': return memcmp(a.a.arc, b.a.arc, sizeof *a.a.arc) == 0;
        case 'p':
            return a.p.count == b.p.count &&
                   memcmp(a.p.points, b.p.points, sizeof(int32_t) * 2 * size_t(a.p.count)) == 0;
        case 't':
            return a.t.x == b.t.x && a.t.y == b.t.y && a.t.angle == b.t.angle &&
                   a.t.align == b.t.align && strcmp(a.t.text, b.t.text) == 0;
        default: return memcmp(a.i, b.i, sizeof a.i) == 0;
    }
}

// Reads the input by read(): the metafile, or null with the failure's
// text in failure.
vgUMetafile* readAs(const uint8_t* data, size_t size, const char** failure,
                    vgUMetafile* (*read)(const uint8_t*, size_t)) {
    vgUMetafile* m = nullptr;
    qxExTry(qxExAll, [&] { m = read(data, size); }, [&] {
        if (qxExTagV != qxExFailed || qxExErrV == nullptr) abort();
        if (strcmp(qxExErrV->text, "Unable to parse metafile") == 0) {
            *failure = "parse";
        } else if (strcmp(qxExErrV->text, "Invalid metafile userspace") == 0) {
            *failure = "userspace";
        } else {
            abort();
        }
        qxExDispose();
    });
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static size_t piece;   // read by the captureless reader below
    piece = size > 0 ? 1 + data[0] % 16 : 1;
    const char* wholeFailure = nullptr;
    const char* piecesFailure = nullptr;
    vgUMetafile* m = readAs(data, size, &wholeFailure, [](const uint8_t* d, size_t n) {
        return vgU_MetafileParse(reinterpret_cast<const char*>(d), n);
    });
    vgUMetafile* p = readAs(data, size, &piecesFailure, [](const uint8_t* d, size_t n) {
        return vgU_MetafileParsePieces(reinterpret_cast<const char*>(d), n, piece);
    });
    if ((m == nullptr) != (p == nullptr)) abort();
    if (m == nullptr) {
        if (strcmp(wholeFailure, piecesFailure) != 0) abort();
        return 0;
    }
    if (m->count != p->count || memcmp(&m->area, &p->area, sizeof m->area) != 0) abort();
    for (int32_t i = 0; i < m->count; i++) {
        const vgUGraphicsObject& r = m->records[i];
        if (strchr("CFLTflbcdapt", r.kind) == nullptr || r.kind == '\0') abort();
        if (r.kind == 'p' && (r.p.count < 0 || size_t(r.p.count) * 4 > size)) abort();
        if (r.kind == 't' && strlen(r.t.text) > size) abort();
        if (!sameRecord(r, p->records[i])) abort();
    }
    vgUMetafileDestroy(m);
    vgUMetafileDestroy(p);
    return 0;
}
