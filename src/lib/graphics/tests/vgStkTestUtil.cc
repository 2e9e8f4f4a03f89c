// vgStkTestUtil.cc -- fixtures of the stroke font tests.

#include "vgStkTestUtil.h"

#include "vsSearch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

vgStkScratch::vgStkScratch() {
    char tmpl[] = "/tmp/vgstkXXXXXX";
    const char* made = mkdtemp(tmpl);
    // If mkdtemp fails, the path falls back to "/tmp", which the destructor checks for so it never
    // removes it.
    path = made != nullptr ? made : "/tmp";
}

vgStkScratch::~vgStkScratch() {
    // Only a scratch directory put on the search path touches WDIR: its old value is restored, or
    // the variable removed if it was unset.
    if (onPath) {
        if (hadWdir) setenv("WDIR", savedWdir.c_str(), 1);
        else unsetenv("WDIR");
        vsResetWdirCache();
    }
    std::error_code ec;
    if (path != "/tmp") std::filesystem::remove_all(path, ec);
}

std::string vgStkScratch::write(const std::string& name, const std::string& text) {
    std::string file = path + "/" + name;
    // The temporary stream closes at the end of this statement, so the file is fully written
    // before its path is returned.
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

void vgStkScratch::onSearchPath() {
    const char* old = getenv("WDIR");
    hadWdir = old != nullptr;
    savedWdir = old != nullptr ? old : "";
    setenv("WDIR", path.c_str(), 1);
    vsResetWdirCache();
    onPath = true;
}

void vgStkRecord(void* segments, int x0, int y0, int x1, int y1) {
    // segments must point to a std::vector<vgStkSeg>; each call appends one segment as {x0, y0,
    // x1, y1}.
    static_cast<std::vector<vgStkSeg>*>(segments)->push_back({x0, y0, x1, y1});
}
