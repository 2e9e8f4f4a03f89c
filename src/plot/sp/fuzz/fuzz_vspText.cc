// fuzz_vspText.cc -- libFuzzer target for the texts plot set-up reads from
// scripts and users: the plot-info text form, rectangles, words of a list
// and the numbers of the user-unit conversions and of paper sizes.
//
// The first byte picks the place and count of the list word; the rest is
// the text given to all four readers.  A plot-info text either reads into a
// record that writes back to a text that reads again the same, or fails
// with "Invalid PlotInfo: " and the text; nothing is written past a buffer.

#include "vspInfo.h"
#include "vspPaper.h"
#include "vspPlace.h"
#include "vspSettings.h"

#include "qxEx.h"
#include "qxSprintf.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

static std::string format(const vspInfo* i) {
    return qxSprintfStatic("%s, %d, %f:%f:%f:%f", i->name, i->units, i->extent[0], i->extent[1],
                           i->extent[2], i->extent[3]);
}

static void plotInfo(const std::string& text) {
    qxExTry(qxExAll, [&] {
        vspInfo* info = vspInfoParse(text.c_str());
        if (strlen(info->name) > 255 || info->units <= 0) abort();
        for (double v : info->extent) {
            if (!std::isfinite(v)) abort();
        }
        std::string once = format(info);
        vspInfo* again = vspInfoParse(once.c_str());
        if (format(again) != once) abort();
        vspInfoFree(again);
        vspInfoFree(info);
    }, [&] {
        if (qxExTagV != qxExFailed || qxExErrV == nullptr) abort();
        if (std::string(qxExErrV->text) != "Invalid PlotInfo: " + text) abort();
        qxExDispose();
    });
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    int pick = data[0];
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    text = text.c_str();   // a C text ends at its first zero byte
    plotInfo(text);

    vspRect r = {0.5, 0.5, 0.5, 0.5};
    if (vsp_get_rect(&r, text.c_str())) {
        for (double v : {r.x0, r.y0, r.x1, r.y1}) {
            if (v != std::trunc(v) || std::fabs(v) > 2147483648.0) abort();
        }
    } else if (r.x0 != 0.5 || r.y1 != 0.5) {
        abort();
    }

    char word[9];
    memset(word, 'x', sizeof word);
    char* got = vspGetStrInList(pick & 7, text.c_str(), word, 8, (pick >> 3) & 3, (pick >> 5) & 7);
    if (got != nullptr && (got != word || strlen(word) > 7 || strchr(word, ' ') != nullptr)) abort();
    if (word[8] != 'x') abort();

    // One or two numbers, as the scripts give lengths and paper sizes.
    int count = 1 + (pick & 1);
    double v[2];
    if (vsp_read_numbers(text.c_str(), count, v)) {
        for (int i = 0; i < count; i++) {
            if (!std::isfinite(v[i])) abort();
        }
        double x = v[0], y = v[count - 1];
        if (vsp_convert_from_user_units(&x, &y) && (!std::isfinite(x) || !std::isfinite(y))) abort();
    }

    char out[64];
    const char* back = vsp_convert_to_user_units(1 + (pick & 1), text.c_str(), out);
    if (back != nullptr && (back != out || !std::isfinite(strtod(out, nullptr)))) abort();
    return 0;
}
