// fuzz_vtxFile.cc -- libFuzzer target for the editor's file reader and
// writer: any bytes are read; a NUL-free file written back gives the same
// bytes, and a file holding NUL bytes is read only and never written.

#include "vtxBuf.h"
#include "vtxFuzz.h"


#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

static std::string fuzzDir() { return vtxFuzzDir("fuzzvtxfile"); }

static std::string slurp(const std::string& path) {
    std::string all;
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) abort();
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, n);
    fclose(f);
    return all;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string in = fuzzDir() + "/in";
    std::string out = fuzzDir() + "/out";
    FILE* f = fopen(in.c_str(), "wb");
    std::string bytes(reinterpret_cast<const char*>(data), size);
    if (f == nullptr || fwrite(bytes.data(), 1, size, f) != size || fclose(f) != 0) abort();

    vtx* e = vtx_BufCreate(in.c_str());
    if (e == nullptr || e->line_count < 1) abort();
    bool nul = bytes.find('\0') != std::string::npos;
    if (nul) {
        if (!(e->flags & vtxFlagReadOnly)) abort();
        if (vtx_CmdWriteit(e, in.c_str()) != 0) abort();
        if (slurp(in) != bytes) abort();
    } else {
        if (vtx_FileWrite(e, out.c_str()) != 1) abort();
        if (slurp(out) != bytes) abort();
    }
    vtxDestroy(e);
    return 0;
}
