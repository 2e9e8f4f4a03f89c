// fuzz_vsWdir.cc -- the directory search path "WDIR" split on any text:
// the elements handed out are those written between blanks, tabs and
// colons, in their order, those of 256 characters or more left out; and
// searching along the path and stepping through it stay within bounds.

#include "vsPath.h"
#include "vsSearch.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) abort();
}

int collect(qxWord arg, const char* dir) {
    reinterpret_cast<std::vector<std::string>*>(arg)->push_back(dir);
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();   // an environment value ends at its first zero byte
    setenv("WDIR", text.c_str(), 1);
    vsResetWdirCache();
    std::vector<std::string> dirs;
    vsLoopWdirs2(collect, reinterpret_cast<qxWord>(&dirs));
    // The plain elements are those of the text, in its order, the ones too
    // long to name a directory left out.
    std::vector<std::string> want;
    for (size_t i = 0; (i = text.find_first_not_of(" \t:", i)) != std::string::npos;) {
        size_t end = std::min(text.find_first_of(" \t:", i), text.size());
        if (end - i < VS_PATH_SIZE) want.push_back(text.substr(i, end - i));
        i = end;
    }
    check(dirs == want);
    char dst[VS_PATH_SIZE];
    memset(dst, '#', sizeof dst);
    vsSrchwdirs("fuzzNoSuchFile.xyz", vsKindAny, dst);
    check(memchr(dst, '\0', sizeof dst) != nullptr || dst[0] == '#');
    for (const char* p = vsStepWdirs(-1, vsKindDir); p != nullptr; p = vsStepWdirs(1, vsKindDir)) {
        check(strlen(p) < VS_PATH_SIZE);
    }
    vsStepWdirs(0, vsKindDir);
    unsetenv("WDIR");
    vsResetWdirCache();
    return 0;
}
