// fuzz_vhSearch.cc -- libFuzzer target for the help viewer's search: the
// first byte chooses ignoring case, the pattern runs to the first newline
// and the line is the rest; the search must end, with every hit inside the
// line and the hits in increasing order.

#include "vh.h"

#include "qxEx.h"
#include "qxRegexp.h"
#include "vtxFuzz.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
struct Seen {
    long length;
    long lastStart;
    long lastEnd;
    long count;
};
}  // namespace

static void hit(qxWord arg, long start, long end) {
    Seen* s = reinterpret_cast<Seen*>(arg);
    if (start < 0 || end < start || end > s->length) abort();
    if (s->count > 0 && (start < s->lastEnd || (start == s->lastStart && end == s->lastEnd))) abort();
    if (s->count > 0 && start == s->lastStart) abort();
    s->lastStart = start;
    s->lastEnd = end;
    if (++s->count > s->length + 1) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtxFuzzQuiet();
    if (size == 0) return 0;
    bool ignoreCase = data[0] & 1;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    size_t newline = rest.find('\n');
    std::string pattern = rest.substr(0, newline);
    std::string line = newline == std::string::npos ? "" : rest.substr(newline + 1);
    pattern = pattern.substr(0, strlen(pattern.c_str()));
    line = line.substr(0, strlen(line.c_str()));
    if (ignoreCase) pattern = vhDpyIgnoreCase(pattern.c_str());
    qxRegexp* re = nullptr;
    qxExTry(qxExAll, [&] {
        re = qxRegexpCompile(pattern.c_str());
        Seen s{long(line.size()), -1, -1, 0};
        vhDpySearchLine(re, line.c_str(), hit, reinterpret_cast<qxWord>(&s));
    }, [] { qxExDispose(); });
    if (re != nullptr) qxRegexpDestroy(re);
    return 0;
}
