// fuzz_errListFile.cc -- an error list, without a window, reading a file
// of any bytes twice, the first row picked in between.  Each error read
// must give one row after the header, the list must have a row at least,
// and the picked error must be the picked row's.

#include "vcErrList.h"

#include "vcFuzzStart.h"
#include "vcLabel.h"
#include "vcMargin.h"
#include "vcPicklist.h"
#include "vcRegion.h"
#include "vcStatus.h"
#include "vcViewportInit.h"

#include "qxEx.h"
#include "qxStr.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

static std::string fileV;

static void start() {
    vcFuzzStart("fuzz_errListFile");
    vcViewportModulesInit();
    vcLabelInit();
    vcStatusInit();
    vcMarginInit();
    vcPicklistInit();
    vcErrListInit();
    char name[] = "/tmp/fuzz_errListFileXXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) abort();
    close(fd);
    fileV = name;
    atexit([] { unlink(fileV.c_str()); });
}

static void check(vcErrList* el) {
    int rows = 0;
    vcPicklistDimensions(el->picklist, &rows, nullptr);
    bool ok = rows >= 1 && el->alignCount == rows + 1 && el->pickMatch == nullptr;
    for (int r = 0; ok && r < rows; r++) {
        if (!vcPicklistIsSet(el->picklist, r)) continue;
        vcPicklistCell* cell = vcPicklist_Cell(vcPicklist_Of(el->picklist), r, 0);
        ok = cell->ts == qxErrVT && reinterpret_cast<qxErr*>(cell->value) == el->picked;
    }
    if (!ok) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = (start(), true);
    (void)started;
    FILE* f = fopen(fileV.c_str(), "wb");
    if (f == nullptr) abort();
    fwrite(data, 1, size, f);
    fclose(f);
    std::string name = fileV;
    qxWord word = reinterpret_cast<qxWord>(name.c_str());
    vcRegion* r = nullptr;
    qxExTry(qxExAll, [&] {
        r = vcRegionCopy(vcRegionCreate1("errors", vcErrListFacV, qxStringVT, &word, nullptr));
    }, [] { qxExDispose(); });
    if (r == nullptr) return 0;
    vcRegionData(r, vcErrListVT);
    auto* el = reinterpret_cast<vcErrList*>(qxTypeReturnDataV);
    for (int pass = 0; pass < 2; pass++) {
        qxExTry(qxExAll, [&] {
            vcErrListUpdate(el);
            check(el);
            vcPicklistSetPick(el->picklist, 0);
        }, [] { qxExDispose(); });
        check(el);
    }
    vcRegionDestroy(r);
    vcRegionFree(r);
    return 0;
}
