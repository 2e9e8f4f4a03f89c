// fuzz_vhSource.cc -- libFuzzer target for the help builder's source
// reader: any bytes as a help source; a source that compiles reads back
// with one section per "@section" line and every body line in order.

#include "vhSource.h"

#include "qxEx.h"
#include "vtxFuzz.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static std::string fuzzFile() {
    static std::string path;
    if (path.empty()) {
        std::string tmpl = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") +
                           "/fuzzvhsourceXXXXXX";
        if (mkdtemp(tmpl.data()) == nullptr) abort();
        path = tmpl + "/out.vhb";
        vtxFuzzQuiet();
    }
    return path;
}

// The body lines a source gives, as a reader of it expects them: per
// section its own lines; a section with none starts where the next one
// does, and the file gives sections at one offset the same text (that of
// the first of them that has lines, or none).
static void expectedBody(const std::string& source, int* sections, std::vector<std::string>* body) {
    std::vector<std::vector<std::string>> own;
    size_t start = 0;
    while (start < source.size()) {
        size_t end = source.find('\n', start);
        if (end == std::string::npos) end = source.size();
        std::string line = source.substr(start, end - start);
        start = end + 1;
        if (line.compare(0, 8, "@section") == 0) {
            own.emplace_back();
        } else if (line.compare(0, 2, "@@") == 0) {
            if (!own.empty()) own.back().push_back(line.substr(1));
        } else if (line.empty() || line[0] != '@') {
            if (!own.empty()) own.back().push_back(line);
        }
    }
    *sections = int(own.size());
    for (size_t i = 0; i < own.size(); i++) {
        size_t j = i;
        while (j < own.size() && own[j].empty()) j++;
        if (j < own.size()) body->insert(body->end(), own[j].begin(), own[j].end());
    }
}

static void collect(qxWord arg, const char* line, int kind) {
    std::string text = kind == 1 ? std::string(".-b-.") + line
                       : kind == 2 ? std::string(".-s-.") + line
                                   : std::string(line);
    reinterpret_cast<std::vector<std::string>*>(arg)->push_back(text);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string path = fuzzFile();
    std::string source(reinterpret_cast<const char*>(data), size);
    FILE* in = fmemopen(source.data(), source.size() + (size == 0), "r");
    if (in == nullptr) abort();
    int status = -1;
    qxExTry(qxExAll, [&] {
        quorrDocument* doc = vhFileWriteInit(path.c_str());
        vhSourceProblem problem;
        qxExTry(qxExAll, [&] { status = vhSourceCompile(in, doc, &problem); }, [] { qxExDispose(); });
        if (status == 1 && (problem.line < 0 || problem.why[0] == '\0')) abort();
        vhFree(doc);
    }, [] { qxExDispose(); });
    fclose(in);
    if (status != 0) return 0;
    int sections = 0;
    std::vector<std::string> expected, seen;
    expectedBody(source, &sections, &expected);
    quorrDocument* doc = vhFileRead(path.c_str());
    if (doc->section_count != sections) abort();
    for (int i = 0; i < doc->section_count; i++)
        vhFileReadSection(doc, i, collect, reinterpret_cast<qxWord>(&seen));
    if (seen != expected) abort();
    vhFree(doc);
    return 0;
}
