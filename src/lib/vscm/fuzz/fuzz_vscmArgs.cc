// fuzz_vscmArgs.cc -- the interpreter's command line: preference options
// ("-tool.option value", the "+" and "-" forms of booleans, the shorthand
// without a tool name, "-usage") and the switches "-writestate", "-nostate"
// and "-readstate".
//
// Input: the first byte chooses the shorthand (the database "kestrel", or
// none); the rest are the words after the program name, one per line.
// Whatever the words, the words left are the given ones in their order
// with nothing but taken options and switches removed, the vector ends
// with a null, and the options keep values of their types.

#include "vscmInit.h"

#include "qxErrReport.h"
#include "qxPref.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) abort();
}

// Reported failures (a value that does not parse) are dropped unread.
void quietOut(qxErrStream*, qxErr* error) {
    qxErrDestroy(error);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    qxErrOutFuncV = quietOut;
    if (size == 0) return 0;
    qxPrefSetShorthand(data[0] & 1 ? nullptr : "kestrel");
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<std::string> words = {"ksrun"};
    for (size_t start = 0; start <= text.size() && words.size() < 64;) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        words.push_back(text.substr(start, end - start).c_str());
        start = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int argc = int(words.size());
    vscm_InitPrefs(&argc, argv.data());

    // What is left is a subsequence of the words, ending with a null.
    check(argc >= 1 && argc <= int(words.size()) && argv[size_t(argc)] == nullptr);
    size_t w = 0;
    for (int i = 0; i < argc; i++) {
        while (w < words.size() && argv[size_t(i)] != words[w].data()) w++;
        check(w < words.size());
        w++;
    }
    qxPrefDB* db = qxPref_DBFind(&qxPref_RegistryV, "kestrel", 0);
    check(db != nullptr);
    check(qxPrefVal(db, "state") <= 2);
    check(qxPrefVal(db, "read_state") != 0);
    qxPrefUsage(&argc, argv.data());
    return 0;
}
