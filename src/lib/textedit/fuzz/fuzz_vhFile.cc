// fuzz_vhFile.cc -- libFuzzer target for the help file reader: any bytes
// as a help file; when it reads, every section is read line by line, and
// what the lines deliver stays within the section.

#include "vh.h"

#include "qxEx.h"
#include "vtxFuzz.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

static std::string fuzzFile() {
    static std::string path;
    if (path.empty()) {
        std::string tmpl = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") +
                           "/fuzzvhfileXXXXXX";
        if (mkdtemp(tmpl.data()) == nullptr) abort();
        path = tmpl + "/in.vhb";
        vtxFuzzQuiet();
    }
    return path;
}

// Adds a line's bytes and its newline.
static void countLine(qxWord arg, const char* line, int kind) {
    if (kind < 0 || kind > 2) abort();
    *reinterpret_cast<long*>(arg) += long(strlen(line)) + 1 + (kind != 0 ? 5 : 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzzFile();
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr || (size > 0 && fwrite(data, 1, size, f) != size) || fclose(f) != 0) abort();
    qxExTry(qxExAll, [&] {
        quorrDocument* doc = vhFileRead(path.c_str());
        if (doc->index_offset < vhHeaderSize || doc->index_offset > long(size)) abort();
        qxExTry(qxExAll, [&] {
            for (int i = 0; i < doc->section_count; i++) {
                const quorrSection* s = &doc->sections[i];
                if (s->offset < vhHeaderSize || s->offset + s->length > doc->index_offset) abort();
                long delivered = 0;
                vhFileReadSection(doc, i, countLine, reinterpret_cast<qxWord>(&delivered));
                if (delivered > s->length) abort();
            }
            vhSectionExistsP(doc, "x");
        }, [] { qxExDispose(); });
        vhFree(doc);
    }, [] { qxExDispose(); });
    return 0;
}
