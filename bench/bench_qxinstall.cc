// bench_qxinstall.cc -- the installation chain against a plain shell
// script doing the same work with tar, mv, find and cat on the same archive.
//
// Two distributions:
// - install20k: 20,000 files of 10 KB (200 MB) in 200 packages of 100
//   files, each file listed by name: 150 packages extracted in place, 40
//   moved flat into the installation directory, 10 of files joined from
//   five pieces each.  Tar's matching of 20,000 names dominates both sides.
// - install1200dirs: 9,600 files of 4 KB in 120 packages of ten directories
//   of eight files, the packages listed by their 1,200 directories: 90
//   extracted in place, 30 moved flat (every file of each directory's
//   tree).  Here the installer's own work shows.
// Both sides extract the same members, check that each arrived, move the
// flat files and remove their emptied directories, join the pieces and
// write every output line to a log.
//
// The work happens in child processes (tar above all), so the times that
// matter are wall-clock times: each iteration's time is set by hand, and
// the comparison lines at the end give the ratio of their medians.  The
// CPU times of the shared table count only the benchmark process itself.
//
// Why the peer is this: an administrator installing the same packages by
// hand writes this shell script: one tar run over the list of names (-T,
// not a tar per name), a check loop for missing members, find with -exec mv
// {} + to move files in batches, xargs rmdir -p and cat to join the pieces,
// output appended to one log.

#include "qxBench.h"

#include "qxDlist.h"
#include "qxdti.h"
#include "qxicf.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A distribution: its files and how it is listed.
struct Dist {
    const char* name;
    int packages, unitsPerPackage;       // units: files, or directories of filesPerDir files
    int filesPerDir;                     // 0: the units are files listed by name
    int fileSize;
    int flatFrom, joinedFrom, pieces;    // packages from flatFrom are flat, from joinedFrom joined
    std::string root;                    // its directory, made once
};

Dist files20k = {"install20k", 200, 100, 0, 10 * 1024, 150, 190, 5, {}};
Dist dirs1200 = {"install1200dirs", 120, 10, 8, 4 * 1024, 90, 120, 5, {}};
Dist* const dists[] = {&files20k, &dirs1200};

void removeRoots() {
    for (Dist* d : dists) {
        std::error_code ec;
        if (!d->root.empty()) fs::remove_all(d->root, ec);
    }
}

std::string pkgName(int p) {
    char name[16];
    snprintf(name, sizeof name, "pkg%03d", p);
    return name;
}

// The names of package p as the configuration lists them: its files, or
// its directories (with a closing slash).
std::vector<std::string> members(const Dist& d, int p) {
    std::vector<std::string> out;
    std::string dir = pkgName(p) + "/";
    if (d.filesPerDir > 0) {
        for (int u = 0; u < d.unitsPerPackage; u++) out.push_back(dir + "d" + std::to_string(u) + "/");
        return out;
    }
    if (p >= d.joinedFrom) {
        for (int g = 0; g < d.unitsPerPackage / d.pieces; g++) {
            for (int k = 1; k <= d.pieces; k++) {
                out.push_back(dir + "big" + std::to_string(g) + ".dat" +
                              (k == 1 ? "" : "." + std::to_string(k)));
            }
        }
        return out;
    }
    for (int f = 0; f < d.unitsPerPackage; f++) {
        out.push_back(dir + "p" + std::to_string(p) + "_f" + std::to_string(f) + ".dat");
    }
    return out;
}

// The files under a listed name (the name itself when it is a file); flat
// names are unique across the distribution.
std::vector<std::string> filesOf(const Dist& d, const std::string& member) {
    if (d.filesPerDir == 0) return {member};
    std::vector<std::string> out;
    std::string stem = member.substr(0, member.size() - 1);   // pkgNNN/dU
    std::string flat = stem;
    std::replace(flat.begin(), flat.end(), '/', '_');
    for (int f = 0; f < d.filesPerDir; f++) out.push_back(member + flat + "_f" + std::to_string(f) + ".dat");
    return out;
}

/*
 * makeDistribution --
 *     Writes the package trees, the archive, the configuration file and
 *     the lists the peer script reads, once.
 */
void makeDistribution(Dist& d) {
    if (!d.root.empty()) return;
    char tmpl[] = "/tmp/qxinstallBenchXXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    d.root = tmpl;
    static bool registered = false;
    if (!registered) atexit(removeRoots);
    registered = true;
    fs::path src = fs::path(d.root) / "src";
    std::string data(size_t(d.fileSize), 'x');
    std::ofstream icf(d.root + "/dist.zbicf");
    std::ofstream names(d.root + "/names.txt"), flat(d.root + "/flat.txt"),
        dirs(d.root + "/flatdirs.txt"), groups(d.root + "/groups.txt");
    icf << "MENU \"Benchmark\"\n";
    for (int p = 0; p < d.packages; p++) {
        std::vector<std::string> units = members(d, p);
        icf << "ENTRY \"" << pkgName(p) << "\"\nFILES";
        for (size_t i = 0; i < units.size(); i++) {
            int n = 0;
            for (const std::string& file : filesOf(d, units[i])) {
                fs::create_directories((src / file).parent_path());
                data[0] = char('a' + (i + size_t(n++)) % 26);
                std::ofstream(src / file, std::ios::binary) << data;
            }
            names << units[i] << "\n";
            bool joinedStart = p >= d.joinedFrom && i % size_t(d.pieces) == 0;
            icf << (p >= d.joinedFrom && !joinedStart ? "+" : " ") << units[i];
            if (p >= d.flatFrom && p < d.joinedFrom) {
                flat << units[i] << "\n";
                // The emptied directories the peer removes: each listed
                // directory, or the package of the listed files.
                if (d.filesPerDir > 0) dirs << units[i].substr(0, units[i].size() - 1) << "\n";
            }
            if (joinedStart) {
                groups << units[i];
                for (int k = 1; k < d.pieces; k++) groups << " " << units[i + size_t(k)];
                groups << "\n";
            }
        }
        icf << " #" << units.size() * size_t(std::max(d.filesPerDir, 1)) * size_t(d.fileSize) / 1024 << "\n";
        if (p < d.flatFrom || p >= d.joinedFrom) icf << "NOT_FLAT\n";
        if (d.filesPerDir == 0 && p >= d.flatFrom && p < d.joinedFrom) dirs << pkgName(p) << "\n";
    }
    icf.close();
    // Members without a "./" prefix: the packages listed by name.
    std::string tar = "tar cf " + d.root + "/dist.tar --sort=name -C " + src.string();
    for (int p = 0; p < d.packages; p++) tar += " " + pkgName(p);
    if (system(tar.c_str()) != 0) abort();
    fs::remove_all(src);

    std::ofstream peer(d.root + "/peer.sh");
    peer << "#!/bin/sh\n"
            "# peer.sh INSTDIR ARCHIVE LISTDIR LOG -- the installation as a plain script.\n"
            "cd \"$1\" || exit 1\n"
            "tar xvf \"$2\" -T \"$3/names.txt\" 2>/dev/null >> \"$4\"\n"
            "while IFS= read -r f; do\n"
            "    [ -e \"$f\" ] || echo \"NOTE: $f not found on tape.\" >> \"$4\"\n"
            "done < \"$3/names.txt\"\n"
            // Flat names: each file, or every file of each directory's tree.
            "if [ -s \"$3/flat.txt\" ]; then find $(cat \"$3/flat.txt\") -type f -exec mv -t . {} +; fi\n"
            "xargs rmdir -p < \"$3/flatdirs.txt\" 2>/dev/null\n"
            "while read -r target pieces; do\n"
            "    for p in $pieces; do echo \"  Appending $p to $target\" >> \"$4\"; done\n"
            "    cat $pieces >> \"$target\"\n"
            "done < \"$3/groups.txt\"\n"
            "exit 0\n";
}

// The picked entries: every entry of the distribution's menu, read again
// when the last one read was another distribution's.
void pickAll(const Dist& d) {
    static const Dist* read = nullptr;
    if (read == &d) return;
    if (read != nullptr) {
        qxDlistFreeList(SelectedEntries);
        qxicfFree();
    }
    qxDlistList* files = qxDlistCreate();
    std::string path = d.root + "/dist.zbicf";
    qxDlistAddTail(files, path.data());
    readicf(files);
    qxDlistFreeList(files);
    SelectedEntries = qxDlistCreate();
    for (void* e = qxDlistHead(MainMenu->entries); e != nullptr; e = qxDlistNxtElement(MainMenu->entries)) {
        qxDlistAddTail(SelectedEntries, e);
    }
    read = &d;
}

// A fresh installation directory, on a settled file system: what the run
// before wrote (and the archive, the first time) is on the disk, so that
// neither side's time holds the other's write-back.
std::string freshDir(const Dist& d, const char* name) {
    std::string dir = d.root + "/" + name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    sync();
    return dir;
}

double seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void installOurs(benchmark::State& state, Dist& d) {
    makeDistribution(d);
    pickAll(d);
    setenv("QXINSTALL_TEST", "1", 1);
    Noxui = 1;
    Cdrom = 0;
    snprintf(ExePath, sizeof ExePath, "%s/", d.root.c_str());
    std::string archive = d.root + "/dist.tar";
    o_drive = archive.data();
    o_norew_drive = archive.data();
    for (auto _ : state) {
        std::string inst = freshDir(d, "inst");
        o_rootpath = inst.data();
        // The installer keeps its log, ExePath/install.log, from being replaced.
        LogFile = fopen((d.root + "/install.log").c_str(), "w");
        fflush(stdout);
        int saved = dup(1), null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        auto start = std::chrono::steady_clock::now();
        disktape(nullptr, nullptr);
        fflush(stdout);
        double took = seconds(start);
        dup2(saved, 1);
        close(saved);
        close(null);
        fclose(LogFile);
        LogFile = nullptr;
        chdir(d.root.c_str());
        state.SetIterationTime(took);
        if (InstallErrors != 0) state.SkipWithError("the installation reported failures");
    }
    o_drive = o_norew_drive = o_rootpath = nullptr;
}

void installPeer(benchmark::State& state, Dist& d) {
    makeDistribution(d);
    for (auto _ : state) {
        std::string inst = freshDir(d, "inst2");
        std::string log = d.root + "/peer.log";
        fs::remove(log);
        std::string cmd = "sh " + d.root + "/peer.sh " + inst + " " + d.root + "/dist.tar " + d.root +
                          " " + log + " > /dev/null";
        auto start = std::chrono::steady_clock::now();
        int status = system(cmd.c_str());
        double took = seconds(start);
        state.SetIterationTime(took);
        if (status != 0) state.SkipWithError("the peer script failed");
    }
}

int registerAll() {
    for (Dist* d : dists) {
        benchmark::RegisterBenchmark((std::string(d->name) + "/ours").c_str(), [d](benchmark::State& state) {
            installOurs(state, *d);
        })->UseManualTime()->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(d->name) + "/peer").c_str(), [d](benchmark::State& state) {
            installPeer(state, *d);
        })->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    return 0;
}

const int registered = registerAll();

}  // namespace
