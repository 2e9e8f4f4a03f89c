// vgStkTestUtil.h -- fixtures of the stroke font tests: small font files
// in a scratch directory, and a line function that records segments.

#pragma once

#include <array>
#include <string>
#include <vector>

// A fixed-pitch font of four characters; code 3 is a 3x3 square drawn
// counter-clockwise from (0, 0), the others are empty.
inline constexpr const char* vgStkBox300 =
    "300 0 0 5 4\n0\n0\n0\n5 m 0 0 d 2 0 d 2 2 d 0 2 d 0 0\n";

// A proportional font: code 1 is a line along the bottom, width 4; code 2
// a line up the left side, width 6; the box is 0..4 by 0..4.
inline constexpr const char* vgStkWidths500 =
    "500 0 0 4 3\n0 0\n2 4 m 0 0 d 4 0\n2 6 m 0 0 d 0 4\n";

// A scratch directory, removed with its files at the end of the test.
struct vgStkScratch {
    std::string path;
    std::string savedWdir;
    bool hadWdir = false, onPath = false;

    vgStkScratch();
    ~vgStkScratch();
    // Writes a file into the directory; returns its path.
    std::string write(const std::string& name, const std::string& text);
    // Makes the directory the search path ("WDIR") until the end.
    void onSearchPath();
};

// A line function's record of the segments drawn.
typedef std::array<int, 4> vgStkSeg;
void vgStkRecord(void* segments, int x0, int y0, int x1, int y1);
