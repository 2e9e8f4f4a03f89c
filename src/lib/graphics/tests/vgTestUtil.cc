// vgTestUtil.cc -- helpers of the geometry tests.

#include "vgTestUtil.h"

#include "vsSearch.h"

#include <unistd.h>

void vgTestUseBinDir() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    path[n > 0 ? n : 0] = '\0';
    vsSetexedir(path);
}
