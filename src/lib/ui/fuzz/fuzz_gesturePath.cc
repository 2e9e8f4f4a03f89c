// fuzz_gesturePath.cc -- the path rule of strokes: any bytes read as a
// stroke (pairs of 16-bit coordinates, scaled by the first byte), tracked
// point by point as a stroke under way is and recomputed in full; the path
// must be the same both ways and a chain of cells 1-9 sharing a side.
// The bytes after the first zero byte are also given to Set's expansion,
// whose paths must hold no diagonal step of one cell.

#include "vcGesture.h"

#include "vgDPoly.h"

#include "qxEx.h"
#include "qxStrBuf.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static bool sideSharing(const std::string& path) {
    for (size_t i = 0; i < path.size(); i++) {
        if (path[i] < '1' || path[i] > '9') return false;
        if (i == 0) continue;
        int a = path[i - 1] - '1', b = path[i] - '1';
        int dr = std::abs(a % 3 - b % 3), dc = std::abs(a / 3 - b / 3);
        if (dr + dc != 1) return false;
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    int scale = 1 + data[0] % 64;
    const uint8_t* end = static_cast<const uint8_t*>(memchr(data + 1, 0, size - 1));
    size_t strokeBytes = (end != nullptr ? size_t(end - data) : size) - 1;
    std::vector<int32_t> xy;
    for (size_t i = 0; i + 4 <= strokeBytes && xy.size() < 4000; i += 4) {
        const uint8_t* p = data + 1 + i;
        xy.push_back(int32_t(int16_t(p[0] | p[1] << 8)) * scale);
        xy.push_back(int32_t(int16_t(p[2] | p[3] << 8)) * scale);
    }
    if (!xy.empty()) {
        vcGesture g{};
        g.trail = vgDPolyCreate(100);
        g.path = qxStrBufCreate(100);
        vgDPolyPoint(g.trail, xy[0], xy[1]);
        g.lastX = g.x1 = g.x2 = g.left = g.right = xy[0];
        g.lastY = g.y1 = g.y2 = g.lower = g.upper = xy[1];
        g.prevCell = -1;
        for (size_t i = 2; i < xy.size(); i += 2) vcGesture_Track(&g, xy[i], xy[i + 1]);
        std::string tracked = qxStrBufString(g.path);
        std::string full = vcGesture_PathOf(xy.data(), int(xy.size() / 2));
        if (tracked != full || !sideSharing(full)) abort();
        vgDPolyDestroy(g.trail);
        qxStrBufDestroy(g.path);
    }
    if (end != nullptr) {
        std::string text(reinterpret_cast<const char*>(end + 1), size - size_t(end + 1 - data));
        qxExTry(qxExAll, [&] {
            for (const std::string& path : vcGesture_Expand(text.c_str())) {
                for (size_t i = 1; i < path.size(); i++) {
                    int a = path[i - 1] - '1', b = path[i] - '1';
                    if (std::abs(a % 3 - b % 3) == 1 && std::abs(a / 3 - b / 3) == 1) abort();
                }
            }
        }, [] { qxExDispose(); });
    }
    return 0;
}
