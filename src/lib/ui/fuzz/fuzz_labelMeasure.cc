// fuzz_labelMeasure.cc -- the stroke-font label's cell renderer measuring
// texts of any bytes: the first four bytes give the cursor, the number of
// characters scrolled out and the area's width; the rest is split at its
// first zero byte into the text and its attributes (as many bytes as the
// text has, zero-padded).  Whatever the bytes, the renderer reads no byte
// past the text and answers 0 or 1; a cursor at a character start it
// reports in view unless it lies before the first shown character.

#include "vjLabel.h"

#include "vgStk.h"

#include "vsSearch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = false;
    if (!started) {
        char exe[4096];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        exe[n > 0 ? n : 0] = '\0';
        vsSetexedir(exe);
        started = true;
    }
    if (size < 4) return 0;
    int cursor = int(int8_t(data[0])) * 3;
    int first = data[1] % 40;
    int width = 1 + data[2] * 4 + data[3] % 4;
    std::string rest(reinterpret_cast<const char*>(data + 4), size - 4);
    size_t zero = rest.find('\0');
    std::string text = rest.substr(0, zero);
    std::string attributes = zero == std::string::npos ? "" : rest.substr(zero + 1);
    attributes.resize(text.size(), '\0');
    // Exactly the text's bytes, so that a read past them is caught.
    char* t = static_cast<char*>(malloc(text.size() + 1));
    memcpy(t, text.c_str(), text.size() + 1);
    char* a = static_cast<char*>(malloc(text.size() + 1));
    memcpy(a, attributes.data(), text.size());
    a[text.size()] = '\0';
    vjLabelRender r = {vgRect{5, 0, 5 + width - 1, 15}, t, a, cursor, first, nullptr, nullptr, -1};
    int shown = vjLabel_Render(&r, nullptr, nullptr);
    if (shown != 0 && shown != 1) abort();
    // With nothing scrolled out and a wide area, a cursor at a character
    // start (or the end) is in view.
    r.first = 0;
    r.area.x2 = 5 + 16 * int(text.size() + 2) * 4;
    bool atStart = false;
    size_t i = 0;
    while (i <= text.size() && !atStart) {
        if (cursor >= 0 && size_t(cursor) == i) atStart = true;
        if (i == text.size()) break;
        i += size_t(vjLabel_CharLength(t + i));
    }
    if (atStart && !vjLabel_Render(&r, nullptr, nullptr)) abort();
    free(t);
    free(a);
    return 0;
}
