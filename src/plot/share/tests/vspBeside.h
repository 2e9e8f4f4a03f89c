// vspBeside.h -- the start of plot tests and fuzz targets: the search path
// begins at the test program's directory, where the message files and
// "devdes" are built, and the word tables are read; a description as it
// is written; a file's bytes.

#pragma once

#include "vsSearch.h"
#include "vspDevFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

inline void vspTestBesideProgram() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    path[n > 0 ? n : 0] = '\0';
    vsSetexedir(path);
    vsp_wrd_open();
}

// What vsp_dv_print_info writes for dev.
inline std::string vspTestPrint(const vspDevInfo* dev) {
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    vsp_dv_print_info(dev, f);
    fclose(f);
    std::string s(buf, len);
    free(buf);
    return s;
}

// The bytes of a file ("" when it cannot be read).
inline std::string vspTestSlurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
