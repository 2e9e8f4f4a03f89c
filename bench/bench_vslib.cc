// The file and path library against the C library: reading lines,
// wildcard loops over a large directory, and path normalisation.
//
// The data (a 100 MB text file, a directory of 10000 entries, a small tree
// for the paths) are made under /tmp on first use and removed at exit.
//
// Why the peers are these: a C programmer reads lines with getline, loops
// over a directory with readdir and fnmatch, and makes a path absolute with
// getcwd and a lexical pass over "." and ".." (realpath would also look up
// every component, which ours does not); each is the C library's own
// routine for the job.

#include "qxBench.h"

#include "qxDufs.h"
#include "vsDir.h"
#include "vsPath.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <fnmatch.h>
#include <random>
#include <string>
#include <unistd.h>

static std::string benchRoot;

static void removeRoot() {
    std::error_code ec;
    if (!benchRoot.empty()) std::filesystem::remove_all(benchRoot, ec);
}

// The directory holding every data set, made once.
static const std::string& root() {
    if (benchRoot.empty()) {
        char tmpl[] = "/tmp/vsbenchXXXXXX";
        if (mkdtemp(tmpl) == nullptr) abort();
        benchRoot = tmpl;
        atexit(removeRoot);
    }
    return benchRoot;
}

/*
 * Lines: 100 MB of lines of mixed lengths, mostly short, some of a few
 * hundred and a few of many thousand characters, some ending in CR LF.
 */

static const std::string& linesFile() {
    static std::string path;
    if (!path.empty()) return path;
    path = root() + "/lines.txt";
    FILE* f = fopen(path.c_str(), "w");
    std::mt19937 rng(7);
    std::string line;
    size_t written = 0;
    while (written < 100u * 1024 * 1024) {
        unsigned r = rng() % 1000;
        size_t len = r < 900 ? rng() % 80 : r < 995 ? 80 + rng() % 400 : 1000 + rng() % 20000;
        line.assign(len, 'a' + char(r % 26));
        line += r % 7 == 0 ? "\r\n" : "\n";
        fwrite(line.data(), 1, line.size(), f);
        written += line.size();
    }
    fclose(f);
    return path;
}

static void LinesOurs(benchmark::State& state) {
    const std::string& path = linesFile();
    for (auto _ : state) {
        FILE* f = fopen(path.c_str(), "r");
        size_t bytes = 0;
        for (char* line; (line = qxDufsFgetline(f)) != nullptr;) bytes += line[0];
        benchmark::DoNotOptimize(bytes);
        fclose(f);
    }
}

static void LinesPeer(benchmark::State& state) {
    const std::string& path = linesFile();
    for (auto _ : state) {
        FILE* f = fopen(path.c_str(), "r");
        char* line = nullptr;
        size_t cap = 0, bytes = 0;
        while (getline(&line, &cap, f) >= 0) bytes += line[0];
        benchmark::DoNotOptimize(bytes);
        free(line);
        fclose(f);
    }
}
QX_BENCH_PAIR("fgetline 100 MB vs getline", LinesOurs, LinesPeer);

/*
 * Directory loops: 10000 entries, of which the pattern matches one in ten;
 * each match is handed to a callback as a full path.
 */

static const std::string& bigDir() {
    static std::string dir;
    if (!dir.empty()) return dir;
    dir = root() + "/big";
    std::filesystem::create_directory(dir);
    char name[64];
    for (int i = 0; i < 10000; i++) {
        snprintf(name, sizeof name, "/entry%05d.%s", i, i % 10 == 3 ? "ks" : "dat");
        FILE* f = fopen((dir + name).c_str(), "w");
        fclose(f);
    }
    return dir;
}

static int countMatch(const char* path, qxWord arg) {
    *reinterpret_cast<size_t*>(arg) += path[0] == '/';
    return 1;
}

static void LoopOurs(benchmark::State& state) {
    std::string spec = bigDir() + "/*.ks";
    for (auto _ : state) {
        size_t n = 0;
        vsLoop2(spec.c_str(), vsKindFile, countMatch, qxWord(&n));
        if (n != 1000) state.SkipWithError("wrong count");
    }
}

static void LoopPeer(benchmark::State& state) {
    std::string dir = bigDir() + "/";
    for (auto _ : state) {
        size_t n = 0;
        DIR* d = opendir(dir.c_str());
        std::string path = dir;
        for (struct dirent* e; (e = readdir(d)) != nullptr;) {
            if (e->d_type != DT_REG || fnmatch("*.ks", e->d_name, 0) != 0) continue;
            path.resize(dir.size());
            path += e->d_name;
            countMatch(path.c_str(), qxWord(&n));
        }
        closedir(d);
        if (n != 1000) state.SkipWithError("wrong count");
    }
}
QX_BENCH_PAIR("loop 10k dir vs readdir+fnmatch", LoopOurs, LoopPeer);

// The pair above times ours on its cached listing (one stat of the
// directory per loop), where the peer reads the directory each time; this
// one empties our cache first, so that both sides read the directory.
static void LoopColdOurs(benchmark::State& state) {
    std::string spec = bigDir() + "/*.ks";
    for (auto _ : state) {
        vs_DirCachePurge();
        size_t n = 0;
        vsLoop2(spec.c_str(), vsKindFile, countMatch, qxWord(&n));
        if (n != 1000) state.SkipWithError("wrong count");
    }
}
QX_BENCH_PAIR("loop 10k dir uncached vs readdir+fnmatch", LoopColdOurs, LoopPeer);

/*
 * Path normalisation: a relative path with "." and ".." under the current
 * directory, made absolute lexically, against the same done in plain C:
 * the current directory from getcwd, then "." and ".." resolved in place.
 * Ours caches the current directory, and so does the peer of the first
 * pair, as a program making many paths absolute would; the second pair
 * reads it from the system on both sides at every call.  (realpath also
 * asks the file system about every component, which is other work.)
 */

static const char kRelative[] = "a/b/../c/./d/e/../f/./g.txt";

static void enterTree() {
    static bool done = false;
    if (done) return;
    done = true;
    std::string base = root() + "/tree";
    std::filesystem::create_directories(base + "/a/b");
    std::filesystem::create_directories(base + "/a/c/d/e");
    std::filesystem::create_directories(base + "/a/c/d/f");
    fclose(fopen((base + "/a/c/d/f/g.txt").c_str(), "w"));
    if (chdir(base.c_str()) != 0) abort();
}

// The peer's normaliser, as a C programmer writes it: cwd and path joined
// into out, then one pass copying components, dropping "." and stepping
// back over the last component at "..", never above the root.  False when
// the result does not fit.
static bool peerAbsPath(const char* cwd, const char* rel, char* out, size_t size) {
    char joined[PATH_MAX];
    int n = rel[0] == '/' ? snprintf(joined, sizeof joined, "%s", rel)
                          : snprintf(joined, sizeof joined, "%s/%s", cwd, rel);
    if (n < 0 || size_t(n) >= sizeof joined || size < 2) return false;
    size_t len = 0;
    const char* p = joined;
    while (*p != '\0') {
        while (*p == '/') p++;
        const char* start = p;
        while (*p != '\0' && *p != '/') p++;
        size_t part = size_t(p - start);
        if (part == 0 || (part == 1 && start[0] == '.')) continue;
        if (part == 2 && start[0] == '.' && start[1] == '.') {
            while (len > 0 && out[len - 1] != '/') len--;
            if (len > 0) len--;
            continue;
        }
        if (len + 1 + part + 1 > size) return false;
        out[len++] = '/';
        memcpy(out + len, start, part);
        len += part;
    }
    if (len == 0) out[len++] = '/';
    out[len] = '\0';
    return true;
}

// Both sides must make the same path of kRelative.
static void checkSamePath(benchmark::State& state, const char* cwd) {
    char ours[VS_PATH_SIZE], peer[PATH_MAX];
    if (vsAbsPath2(kRelative, ours) != vsOk || !peerAbsPath(cwd, kRelative, peer, sizeof peer) ||
        strcmp(ours, peer) != 0) {
        state.SkipWithError("the two sides make different paths");
    }
}

static void PathOurs(benchmark::State& state) {
    enterTree();
    char out[VS_PATH_SIZE];
    for (auto _ : state) {
        vsAbsPath2(kRelative, out);
        benchmark::DoNotOptimize(out);
    }
}

static void PathPeer(benchmark::State& state) {
    enterTree();
    static char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr) state.SkipWithError("getcwd failed");
    checkSamePath(state, cwd);
    char out[PATH_MAX];
    for (auto _ : state) {
        if (!peerAbsPath(cwd, kRelative, out, sizeof out)) state.SkipWithError("path too long");
        benchmark::DoNotOptimize(out);
    }
}
QX_BENCH_PAIR("abs path vs getcwd once+lexical", PathOurs, PathPeer);


static void PathSysOurs(benchmark::State& state) {
    enterTree();
    char out[VS_PATH_SIZE];
    for (auto _ : state) {
        vsAbsSysPath2(kRelative, out);
        benchmark::DoNotOptimize(out);
    }
}

static void PathSysPeer(benchmark::State& state) {
    enterTree();
    char cwd[PATH_MAX], out[PATH_MAX];
    for (auto _ : state) {
        if (getcwd(cwd, sizeof cwd) == nullptr || !peerAbsPath(cwd, kRelative, out, sizeof out)) {
            state.SkipWithError("getcwd failed");
        }
        benchmark::DoNotOptimize(out);
    }
}
QX_BENCH_PAIR("abs path vs getcwd each+lexical", PathSysOurs, PathSysPeer);
