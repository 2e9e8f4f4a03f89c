// fuzz_scalebarValue.cc -- the scale bar's value box reader on any bytes:
// an accepted value is finite and within the range, and reading never
// runs past the text.

#include "vcScalebar.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    double v = 0;
    if (vcScalebar_ReadValue(text.c_str(), -50.0, 150.0, &v)) {
        if (!std::isfinite(v) || v < -50.0 || v > 150.0) abort();
    }
    return 0;
}
