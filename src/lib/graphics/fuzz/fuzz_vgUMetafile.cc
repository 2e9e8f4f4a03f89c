// fuzz_vgUMetafile.cc -- libFuzzer target for the metafile reader: pictures
// stored by users, other programs and the icon widget.
//
// Every input reads without overrun or leak, or fails with one of the two
// ordinary failures of "vcore"; a read metafile holds only the kinds it
// keeps, with polygon counts that fit the input.

#include "vgUMeta.h"

#include "qxEx.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qxExTry(qxExAll, [&] {
        vgUMetafile* m = vgU_MetafileParse(reinterpret_cast<const char*>(data), size);
        for (int32_t i = 0; i < m->count; i++) {
            const vgUGraphicsObject& r = m->records[i];
            if (strchr("CFLTflbcdapt", r.kind) == nullptr || r.kind == '\0') abort();
            if (r.kind == 'p' && (r.p.count < 0 || size_t(r.p.count) * 4 > size)) abort();
            if (r.kind == 't' && strlen(r.t.text) > size) abort();
        }
        vgUMetafileDestroy(m);
    }, [&] {
        if (qxExTagV != qxExFailed || qxExErrV == nullptr) abort();
        if (strcmp(qxExErrV->text, "Unable to parse metafile") != 0 &&
            strcmp(qxExErrV->text, "Invalid metafile userspace") != 0) {
            abort();
        }
        qxExDispose();
    });
    return 0;
}
