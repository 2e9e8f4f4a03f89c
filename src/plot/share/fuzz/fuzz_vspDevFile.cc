// fuzz_vspDevFile.cc -- libFuzzer target for the description reader:
// description and instance files are edited by users and outlive runs.
//
// Every input reads without overrun; its print, read again, prints the
// same; every text of the record ends inside its field.

#include "qxErrReport.h"
#include "qxEx.h"
#include "vsSearch.h"
#include "vspDevFile.h"
#include "../tests/vspBeside.h"
#include "vspmsg.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

static void dropError(qxErrStream*, qxErr* error) {
    qxErrDestroy(error);
}

static void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    vspTestBesideProgram();
    unsetenv("WPROJECT");
    qxErrOutFuncV = dropError;
}

static std::string readAndPrint(const void* data, size_t size, vspDevInfo* dev) {
    FILE* in = fmemopen(const_cast<void*>(data), size, "r");
    if (in == nullptr) abort();
    vsp_dv_read_info(dev, in);
    fclose(in);
    return vspTestPrint(dev);
}

static void checkEnds(const char* field, size_t size) {
    if (memchr(field, '\0', size) == nullptr) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    if (size == 0) return 0;   // fmemopen wants a buffer
    static vspDevInfo dev;
    std::string first = readAndPrint(data, size, &dev);
    checkEnds(dev.placerArgs, sizeof dev.placerArgs);
    checkEnds(dev.transerArgs, sizeof dev.transerArgs);
    checkEnds(dev.devStr1, sizeof dev.devStr1);
    checkEnds(dev.devStr3, sizeof dev.devStr3);
    checkEnds(dev.port, sizeof dev.port);
    checkEnds(dev.outDir, sizeof dev.outDir);
    for (const auto& p : dev.papers) {
        if (strlen(p.name) > VSP_PAPER_NAME) abort();
    }
    for (const auto& f : dev.fonts) checkEnds(f, sizeof f);
    if (vspLastFontIndex > VSP_FONTS) abort();
    if (first.empty()) abort();
    std::string second = readAndPrint(first.data(), first.size(), &dev);
    if (first != second) {
        fprintf(stderr, "first print:\n%s\nsecond print:\n%s\n", first.c_str(), second.c_str());
        abort();
    }
    return 0;
}
