// fuzz_qxdtiNames.cc -- member names from the media through the chain's
// local-name and quoting routines.
//
// A local name is the member's name without leading "/", and there is none
// for a name with a ".." component, so no step reaches outside the
// installation directory.  A quoted word read back the way a POSIX shell
// reads single quotes is the word itself.

#include "qxdti.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void check(bool ok) {
    if (!ok) abort();
}

bool hasDotDotComponent(const std::string& name) {
    size_t start = 0;
    for (;;) {
        size_t end = name.find('/', start);
        if (name.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) {
            return true;
        }
        if (end == std::string::npos) return false;
        start = end + 1;
    }
}

// The word a shell makes of quoted text: single-quoted runs taken as they
// stand, a backslash outside quotes taking the next character; false for
// anything else.
bool unquote(const std::string& text, std::string* word) {
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '\'') {
            size_t close = text.find('\'', i + 1);
            if (close == std::string::npos) return false;
            word->append(text, i + 1, close - i - 1);
            i = close + 1;
        } else if (text[i] == '\\' && i + 1 < text.size()) {
            *word += text[i + 1];
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string name(reinterpret_cast<const char*>(data), size);
    name = name.c_str();
    const char* local = qxdti_LocalName(name.c_str());
    if (local == nullptr) {
        check(hasDotDotComponent(name));
    } else {
        check(local[0] != '/' && !hasDotDotComponent(local));
        size_t skipped = name.find_first_not_of('/');
        check(std::string(local) == (skipped == std::string::npos ? "" : name.substr(skipped)));
    }
    std::string quoted;
    qxdtiQuote(quoted, name.c_str());
    std::string back;
    check(unquote(quoted, &back) && back == name);
    return 0;
}
