// fuzz_macXY.cc -- points read from text: any bytes given to the two
// readers of the macro module and to the push button's coordinate hooks
// on a fixed area (percentages to pixels, and pixels read back to
// percentages), and to the slider's hook on a flat slider.

#include "vcButton.h"
#include "vcEvent.h"
#include "vcMac.h"
#include "vcRegion.h"
#include "vcSlider.h"

#include "qxEx.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    int x, y;
    double dx, dy;
    vcMacGetXYDouble(text.c_str(), &dx, &dy);
    vcRegion button{};
    button.area = vgRect{-7, 3, 193, 3};   // 201 by 1 pixels
    if (vcMacGetXY(text.c_str(), &x, &y)) {
        vcEvent event{};
        event.x = x;
        event.y = y;
        char buffer[100];
        vcButton_PhysToUser(&button, &event, buffer, sizeof buffer);
    }
    qxExTry(qxExAll, [&] { vcButton_UserToPhys(&button, text.c_str(), &x, &y); },
            [] { qxExDispose(); });
    vcSlider slider{};
    slider.flags = vcSliderBoundsSet;
    slider.bounds = vgRect{-7, 3, 193, 3};
    vcRegion sliderRegion{};
    sliderRegion.data = reinterpret_cast<qxWord>(&slider);
    qxExTry(qxExAll, [&] { vcSlider_UserToPhys(&sliderRegion, text.c_str(), &x, &y); },
            [] { qxExDispose(); });
    return 0;
}
