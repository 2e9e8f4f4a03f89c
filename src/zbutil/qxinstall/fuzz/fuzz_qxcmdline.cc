// fuzz_qxcmdline.cc -- the installer's command line on any words.
//
// Input: the words after the program name, one per line.  Either the
// command line is taken (every word was "cdrom", "-noxui" or an existing
// device, the devices kept are such words) or the usage text ends the
// program with status 2, here turned into an exception of this file.
// The no-rewind device is then looked for beside a tape device.

#include "qxcmdline.h"
#include "qxdti.h"

#include "qxStr.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct FuzzExit {
    int status;
};

void fuzzExit(int status) {
    throw FuzzExit{status};
}

void check(bool ok) {
    if (!ok) abort();
}

bool given(const std::vector<std::string>& words, const char* device) {
    for (const std::string& w : words) {
        if (w == device) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    qxcmdlineExitV = fuzzExit;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words = {"qxinstall"};
    for (size_t start = 0; start < text.size() && words.size() < 16;) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        words.push_back(text.substr(start, end - start).c_str());
        start = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = int(words.size());
    Cdrom = Noxui = 0;
    try {
        procCmdLine(&argc, argv.data());
        check(argc >= 2);
        check(o_drive == nullptr || given(words, o_drive));
        check(o_norew_drive == nullptr || given(words, o_norew_drive));
        if (o_drive != nullptr && o_norew_drive == nullptr) findNorewDrive();
        check(o_drive == nullptr || o_norew_drive != nullptr);
    } catch (const FuzzExit& e) {
        check(e.status == 2);
    }
    qxStrFree(o_drive);
    qxStrFree(o_norew_drive);
    o_drive = o_norew_drive = nullptr;
    return 0;
}
