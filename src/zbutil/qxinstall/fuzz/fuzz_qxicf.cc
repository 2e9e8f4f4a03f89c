// fuzz_qxicf.cc -- the configuration reader on any input.
//
// The input is split at form feeds into several configuration files, read
// in order into one menu tree and checked.  The reader's error exits are
// turned into an exception of this file, so each input ends with every
// record freed and its stream closed.

#include "qxicf.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace {

struct FuzzExit {
    int status;
};

void fuzzExit(int status) {
    throw FuzzExit{status};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    qxicfExitV = fuzzExit;
    std::string input(reinterpret_cast<const char*>(data), size);
    MenuList = qxDlistCreate();
    try {
        size_t start = 0;
        for (int n = 1; start <= input.size(); n++) {
            size_t end = input.find('\f', start);
            if (end == std::string::npos) end = input.size();
            std::string part = input.substr(start, end - start);
            std::unique_ptr<FILE, int (*)(FILE*)> f(
                fmemopen(part.data(), part.size() + 1, "r"), fclose);
            if (f == nullptr) break;
            std::string path = "/fuzz/v" + std::to_string(n) + ".zbicf";
            qxicfReadStream(f.get(), path.c_str());
            start = end + 1;
        }
        checkMenus();
    } catch (const FuzzExit&) {
    }
    qxicfFree();
    return 0;
}
