// vcSlider.cc -- sliders.
//
// Until the module is built its initialiser makes the facility, so that
// the modules after it in the start-up order find it.

#include "vcSlider.h"

#include "vcFac.h"
#include "vcPlaceholder.h"

constinit qxTypespec vcSliderTS = {"vcSliderVT", &qxPointerNoAllocTB, &vcPlaceholderOpsV, 1};

vcFacility* vcSliderFacV;

/*
 * vcSliderInit --
 *     Creates the facility "vcSlider".
 */
void vcSliderInit() {
    vcSliderFacV = vcFacCreate("vcSlider", vcSliderVT);
}
