// fuzz_fileSelectPath.cc -- the file selector's path composition without a
// window: three texts (a directory, a name, a filter; split at zero bytes)
// of any bytes and length go through the setting of a directory and the
// selected path.  Each answer is an absolute path the path library holds,
// or one of the selector's failure texts.

#include "vcFileSelect.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

static const char* const knownV[] = {"vsParse error", "vsMerge error", "File name not specified",
                                     "Error absolutifying pathname"};

// An answer: a failure text we know, or a path we can use.
static void check(const char* error, const std::string& out) {
    if (error != nullptr) {
        for (const char* k : knownV) {
            if (strcmp(error, k) == 0) return;
        }
        abort();
    }
    if (out.empty() || out[0] != '/' || out.size() >= VS_PATH_SIZE) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string texts[3];
    size_t part = 0;
    for (size_t i = 0; i < size && part < 3; i++) {
        if (data[i] == 0) {
            part++;
        } else {
            texts[part] += char(data[i]);
        }
    }
    std::string out;
    const char* error = vcFileSelect_Directory(texts[0].c_str(), out);
    check(error, out);
    if (error == nullptr && out.back() != '/') abort();
    // The name and filter absent, empty or given.
    for (int hasName = 0; hasName < 2; hasName++) {
        for (int hasFilter = 0; hasFilter < 2; hasFilter++) {
            out.clear();
            const char* name = hasName ? texts[1].c_str() : nullptr;
            error = vcFileSelect_Compose(texts[0].c_str(), name, hasFilter ? texts[2].c_str() : nullptr, out);
            check(error, out);
        }
    }
    return 0;
}
