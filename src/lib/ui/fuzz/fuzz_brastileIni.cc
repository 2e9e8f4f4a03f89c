// fuzz_brastileIni.cc -- the reader of the "abbrev" lines of
// "brastile.ini": lines and words of any length, any bytes.

#include "vcZbUtil.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (file == nullptr) return 0;
    vcZb_ReadAbbrevs(file);
    fclose(file);
    return 0;
}
