// fuzz_qxMsgComp.cc -- fuzz target of the message compiler: the input is a
// definition file.  Every line's outcome is reported without a fault, and
// a compile that succeeds gives a file that the reader opens and formats.

#include "qxDufsB.h"
#include "qxEx.h"
#include "qxMsg.h"
#include "qxMsgComp.h"
#include "qxStrBuf.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

static std::string fuzzDir;

static void removeDir() {
    unlink((fuzzDir + "/c.vmb").c_str());
    rmdir(fuzzDir.c_str());
}

static void check(bool ok) {
    if (!ok) abort();
}

static int report(int code, int line, int, const char* text, qxWord) {
    check(code >= -9 && code <= 1 && line >= 0 && text != nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (fuzzDir.empty()) {
        char tmpl[] = "/tmp/qxfuzzcompXXXXXX";
        check(mkdtemp(tmpl) != nullptr);
        fuzzDir = tmpl;
        atexit(removeDir);
    }
    std::string source(reinterpret_cast<const char*>(data), size);
    FILE* in = fmemopen(source.data(), source.size() + 1, "r");   // +1: never of size 0
    check(in != nullptr);
    const std::string path = fuzzDir + "/c.vmb";
    qxDufsBFile* out = qxDufsBFopen(path.c_str(), "w");
    check(out != nullptr);
    int status = qxMsgCompCompile(in, out, report, 0);
    qxDufsBFclose(out);

    int v[3];
    qxMsgCompVerValues(source.c_str(), &v[0], &v[1], &v[2]);
    qxMsgCompVerGet(in, &v[0], &v[1], &v[2]);
    fclose(in);
    qxMsgCompVerMod(source.c_str(), 1, 2, 3);
    if (status == -5) return 0;     // stopped half-way: no index

    qxExTry(qxExAll, [&] {
        qxMsgFileHandle* h = qxMsgFileOpen((fuzzDir + "/c").c_str(), nullptr, nullptr, nullptr,
                                           nullptr);
        for (uint32_t i = 0; i < h->rec->count; i++) {
            int n = int(h->rec->index[3 * i]);
            qxStrFree(qxMsgAlloc(h, n));
            qxStrFree(qxMsgAlloc(h, n, "a", "b", 1, 2));
        }
        qxMsgFileClose(h);
    }, [&] { qxExDispose(); });
    return 0;
}
