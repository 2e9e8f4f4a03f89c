// fuzz_macXY.cc -- points read from text: any bytes given to the two
// readers of the macro module.

#include "vcMac.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    int x, y;
    double dx, dy;
    vcMacGetXY(text.c_str(), &x, &y);
    vcMacGetXYDouble(text.c_str(), &dx, &dy);
    return 0;
}
