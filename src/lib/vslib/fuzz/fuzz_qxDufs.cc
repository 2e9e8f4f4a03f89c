// fuzz_qxDufs.cc -- reading lines of any length and line end from
// arbitrary bytes: without zero bytes the lines are exactly the input's,
// carriage returns before newlines dropped; with them, still no overrun
// and nothing returned that was not read.
//
// Input: the file's bytes.

#include "qxDufs.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) abort();
}

// The lines of text as the reader must give them.
std::vector<std::string> reference(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        size_t end = nl == std::string::npos ? text.size() : nl + 1;
        std::string line = text.substr(start, end - start);
        if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) line.erase(line.size() - 2, 1);
        lines.push_back(line);
        start = end;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (f == nullptr) return 0;   // fmemopen refuses an empty buffer on some systems
    std::vector<std::string> lines;
    size_t total = 0;
    for (char* line; (line = qxDufsFgetline(f)) != nullptr;) {
        std::string s(line);
        check(s.find('\n') == std::string::npos || s.find('\n') == s.size() - 1);
        total += s.size();
        lines.push_back(s);
    }
    fclose(f);
    check(total <= size);
    if (text.find('\0') == std::string::npos) check(lines == reference(text));

    // The character reader gives the same bytes, zero bytes included.
    f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    std::string chars;
    for (int c; (c = qxDufsFgetc(f)) != EOF;) chars += char(c);
    fclose(f);
    std::string joined;
    for (const std::string& l : reference(text)) joined += l;
    check(chars == joined);
    return 0;
}
