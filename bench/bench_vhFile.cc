// bench_vhFile.cc -- help files of 2,000 sections and 20 MB:
//
//   vhFile_sections: reading every section through vhFileReadSection into
//     a callback that counts lines and bytes (the file opened and its index
//     read each time), against a plain C++ loop reading the same body with
//     std::getline from an ifstream.
//   vhbc_compile: the help builder's compile of the source into a help
//     file (vhSourceCompile, as vhbc runs it), against a plain C++ copy of
//     the same bytes with fread and fwrite.
//
// Both sides are checked to see the same lines before timing.
//
// Why the peers are these: std::getline on an ifstream is how a C++
// programmer reads lines, and an fread and fwrite loop through a buffer is
// the least a copy of the same bytes costs: floors for our reader and
// compiler.

#include "qxBench.h"

#include "vh.h"
#include "vhSource.h"

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const int kSections = 2000;
const int kLinesPerSection = 130;   // of about 80 bytes: 10 KB a section

struct Files {
    std::string root, source, body, help, out, copy;
    long lines = 0, bytes = 0;

    Files() {
        qxBenchStart("bench_vhFile");
        const char* tmp = getenv("TMPDIR");
        std::string tmpl = std::string(tmp != nullptr ? tmp : "/tmp") + "/benchvhXXXXXX";
        if (mkdtemp(tmpl.data()) == nullptr) abort();
        root = tmpl;
        source = root + "/help.src";
        body = root + "/body.txt";
        help = root + "/help.vhb";
        out = root + "/out.vhb";
        copy = root + "/copy.txt";
        std::string src = "@topic bench\n@chapter Bench help\n", text;
        src.reserve(21 << 20);
        text.reserve(21 << 20);
        for (int s = 0; s < kSections; s++) {
            src += "@section Section " + std::to_string(s) + "\n";
            for (int l = 0; l < kLinesPerSection; l++) {
                std::string line = l == 0 ? ".-s-.Title of section " + std::to_string(s)
                                   : l % 20 == 1 ? ".-b-.Block " + std::to_string(l)
                                                 : "line " + std::to_string(l) + " of " +
                                                       std::to_string(s) + " ";
                while (line.size() < 79) line += char('a' + (line.size() * 7 + l) % 26);
                line += '\n';
                src += line;
                text += line;
                lines++;
                bytes += long(line.size());
            }
        }
        std::ofstream(source, std::ios::binary) << src;
        std::ofstream(body, std::ios::binary) << text;
        if (compile(source, help) != 0) abort();
    }
    ~Files() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static int compile(const std::string& from, const std::string& to) {
        FILE* in = fopen(from.c_str(), "r");
        quorrDocument* doc = vhFileWriteInit(to.c_str());
        vhSourceProblem problem;
        int status = vhSourceCompile(in, doc, &problem);
        vhFree(doc);
        fclose(in);
        return status;
    }
    static Files& files();
};

Files& Files::files() {
    static Files f;
    return f;
}

struct Count {
    long lines = 0, bytes = 0;
};

void countLine(qxWord arg, const char* line, int kind) {
    Count* c = reinterpret_cast<Count*>(arg);
    c->lines++;
    c->bytes += long(strlen(line)) + 1 + (kind != 0 ? 5 : 0);
}

Count readSections() {
    Count c;
    quorrDocument* doc = vhFileRead(Files::files().help.c_str());
    for (int i = 0; i < doc->section_count; i++)
        vhFileReadSection(doc, i, countLine, reinterpret_cast<qxWord>(&c));
    vhFree(doc);
    return c;
}

Count readBody() {
    Count c;
    std::ifstream in(Files::files().body, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        c.lines++;
        c.bytes += long(line.size()) + 1;
    }
    return c;
}

void checkSame(const Count& c, benchmark::State& state) {
    if (c.lines != Files::files().lines || c.bytes != Files::files().bytes)
        state.SkipWithError("the lines read differ from the lines written");
}

void BM_sections(benchmark::State& state) {
    checkSame(readSections(), state);
    for (auto _ : state) benchmark::DoNotOptimize(readSections());
    state.SetBytesProcessed(state.iterations() * Files::files().bytes);
}

void BM_getline(benchmark::State& state) {
    checkSame(readBody(), state);
    for (auto _ : state) benchmark::DoNotOptimize(readBody());
    state.SetBytesProcessed(state.iterations() * Files::files().bytes);
}

void BM_compile(benchmark::State& state) {
    for (auto _ : state) {
        if (Files::compile(Files::files().source, Files::files().out) != 0)
            state.SkipWithError("the source did not compile");
    }
    state.SetBytesProcessed(state.iterations() * long(fs::file_size(Files::files().source)));
}

void BM_copy(benchmark::State& state) {
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        FILE* in = fopen(Files::files().source.c_str(), "rb");
        FILE* out = fopen(Files::files().copy.c_str(), "wb");
        size_t n;
        while ((n = fread(buffer.data(), 1, buffer.size(), in)) > 0) {
            if (fwrite(buffer.data(), 1, n, out) != n) state.SkipWithError("the copy failed");
        }
        fclose(in);
        if (fclose(out) != 0) state.SkipWithError("the copy failed");
    }
    state.SetBytesProcessed(state.iterations() * long(fs::file_size(Files::files().source)));
}

}  // namespace

QX_BENCH_PAIR("vhFile_sections", BM_sections, BM_getline);
QX_BENCH_PAIR("vhbc_compile", BM_compile, BM_copy);
