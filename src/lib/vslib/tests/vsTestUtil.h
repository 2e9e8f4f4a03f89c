// vsTestUtil.h -- small fixtures shared by the tests of the file and path
// library: temporary directories and whole-file reads and writes.

#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// A new directory under /tmp, removed with everything in it at the end of
// the scope.  Its path has no trailing "/".
struct vsTestDir {
    std::string path;
    vsTestDir() {
        char tmpl[] = "/tmp/vstestXXXXXX";
        const char* made = mkdtemp(tmpl);
        path = made != nullptr ? made : "";
    }
    ~vsTestDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

inline void vsTestWrite(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

inline std::string vsTestRead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool vsTestIsFile(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

inline bool vsTestIsDir(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// Checks inside a probe (a child process): a failed check prints where and
// what, and ends the probe with status 1.
#define VS_PCHECK(cond)                                                        \
    do {                                                                       \
        if (!(cond)) {                                                         \
            fprintf(stderr, "%s:%d: failed: %s\n", __FILE__, __LINE__, #cond); \
            return 1;                                                          \
        }                                                                      \
    } while (0)

#define VS_PEQ(actual, expected)                                                        \
    do {                                                                                \
        long long vsA = (long long)(actual), vsE = (long long)(expected);               \
        if (vsA != vsE) {                                                               \
            fprintf(stderr, "%s:%d: %s is %lld, expected %lld\n", __FILE__, __LINE__,   \
                    #actual, vsA, vsE);                                                 \
            return 1;                                                                   \
        }                                                                               \
    } while (0)

#define VS_PEQS(actual, expected)                                                       \
    do {                                                                                \
        std::string vsA(actual), vsE(expected);                                         \
        if (vsA != vsE) {                                                               \
            fprintf(stderr, "%s:%d: %s is \"%s\", expected \"%s\"\n", __FILE__,         \
                    __LINE__, #actual, vsA.c_str(), vsE.c_str());                       \
            return 1;                                                                   \
        }                                                                               \
    } while (0)

// Runs a probe in a new process and expects it to end with status 0; the
// probe's complaints are shown on failure.
#define VS_EXPECT_PROBE(...)                                        \
    do {                                                            \
        qxTestProbeResult vsR = qxRunProbe(__VA_ARGS__);            \
        EXPECT_EQ(vsR.status, 0) << #__VA_ARGS__ << ": " << vsR.err; \
    } while (0)
