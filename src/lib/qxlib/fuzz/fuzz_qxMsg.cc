// fuzz_qxMsg.cc -- fuzz target of the message-file reader: the input is a
// whole message file.  Opening may fail with a numbered error; an opened
// file must give every indexed text, formatted or replaced, without a fault.

#include "qxEx.h"
#include "qxMsg.h"
#include "qxStrBuf.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

static std::string fuzzDir;

static void removeDir() {
    unlink((fuzzDir + "/f.vmb").c_str());
    rmdir(fuzzDir.c_str());
}

static void check(bool ok) {
    if (!ok) abort();
}

static int count(qxWord context, const char* text) {
    *reinterpret_cast<size_t*>(context) += strlen(text);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (fuzzDir.empty()) {
        char tmpl[] = "/tmp/qxfuzzmsgXXXXXX";
        check(mkdtemp(tmpl) != nullptr);
        fuzzDir = tmpl;
        atexit(removeDir);
    }
    FILE* f = fopen((fuzzDir + "/f.vmb").c_str(), "wb");
    check(f != nullptr);
    fwrite(data, 1, size, f);
    fclose(f);

    const std::string name = fuzzDir + "/f";
    qxMsgFileHandle* h = nullptr;
    qxExTry(qxExAll, [&] {
        h = qxMsgFileOpen(name.c_str(), nullptr, nullptr, nullptr, nullptr);
    }, [&] { qxExDispose(); });
    if (h == nullptr) return 0;

    std::vector<int> numbers;
    for (uint32_t i = 0; i < h->rec->count; i++) numbers.push_back(int(h->rec->index[3 * i]));
    numbers.push_back(-1);      // never indexed
    for (int n : numbers) {
        qxExTry(qxExAll, [&] {
            size_t length = 0;
            qxMsgText(h, n, count, reinterpret_cast<qxWord>(&length));
            check(length < size);
            qxStrFree(qxMsgAlloc(h, n));
            qxStrFree(qxMsgAlloc(h, n, "s", 1, 2L, 0.5, "t"));
            char small[8];
            qxMsgBuffer(h, n, small, sizeof small, 3);
            check(strlen(small) < sizeof small);
        }, [&] { qxExDispose(); });
    }
    // The tool and version checks read the file's strings.
    qxExTry(qxExAll, [&] {
        qxMsgFileHandle* again = qxMsgFileOpen(name.c_str(), "qxlib", "5.0", "1", "9.9");
        check(again == h);
        qxMsgFileClose(again);
    }, [&] { qxExDispose(); });
    qxMsgFileClose(h);
    return 0;
}
