// vhTestUtil.cc -- help files for the help tests.

#include "vhTestUtil.h"

void CollectLine(qxWord arg, const char* line, int kind) {
    std::string* out = reinterpret_cast<std::string*>(arg);
    // The separator goes only between lines, so a section with no lines gives an empty string.
    if (!out->empty()) *out += '|';
    *out += std::to_string(kind) + ":" + line;
}

std::string Lines(quorrDocument* doc, int section) {
    std::string out;
    // The string's address travels as the qxWord argument and comes back to CollectLine on each
    // line.
    vhFileReadSection(doc, section, CollectLine, reinterpret_cast<qxWord>(&out));
    return out;
}
