// bench_qxinstall.cc -- the installation chain against a plain shell
// script doing the same work with tar, mv and cat on the same archive.
//
// The distribution: 20,000 files of 10 KB (200 MB) in 200 packages of 100
// files, each file listed by name: 150 packages extracted in place, 40
// moved flat into the installation directory, 10 of files joined from five
// pieces each.  Both sides extract the same members, check that each
// arrived, move the flat files and remove their emptied directories, join
// the pieces and write every output line to a log.
//
// The work happens in child processes (tar above all), so the times that
// matter are wall-clock times: each iteration's time is set by hand, and
// the ratio of these times is printed at the end ("wall-time ratio").  The
// CPU times of the shared table count only the benchmark process itself.

#include "qxBench.h"

#include "qxDlist.h"
#include "qxdti.h"
#include "qxicf.h"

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

const int kPackages = 200, kFilesPerPackage = 100, kFileSize = 10 * 1024;
const int kFlatFrom = 150, kJoinedFrom = 190, kPieces = 5;

std::string benchRoot;
double oursSeconds = 0, peerSeconds = 0;
int oursRuns = 0, peerRuns = 0;

void removeRoot() {
    if (oursRuns > 0 && peerRuns > 0) {
        double ours = oursSeconds / oursRuns, peer = peerSeconds / peerRuns;
        printf("\ninstall20k wall-time: ours %.3f s, peer %.3f s, wall-time ratio %.3f\n", ours,
               peer, ours / peer);
    }
    std::error_code ec;
    if (!benchRoot.empty()) fs::remove_all(benchRoot, ec);
}

std::string pkgName(int p) {
    char name[16];
    snprintf(name, sizeof name, "pkg%03d", p);
    return name;
}

// The member names of package p, as the configuration lists them.
std::vector<std::string> members(int p) {
    std::vector<std::string> out;
    std::string dir = pkgName(p) + "/";
    if (p >= kJoinedFrom) {
        for (int g = 0; g < kFilesPerPackage / kPieces; g++) {
            for (int k = 1; k <= kPieces; k++) {
                out.push_back(dir + "big" + std::to_string(g) + ".dat" +
                              (k == 1 ? "" : "." + std::to_string(k)));
            }
        }
        return out;
    }
    for (int f = 0; f < kFilesPerPackage; f++) {
        out.push_back(dir + "p" + std::to_string(p) + "_f" + std::to_string(f) + ".dat");
    }
    return out;
}

/*
 * makeDistribution --
 *     Writes the package trees, the archive, the configuration file and
 *     the lists the peer script reads, once.
 */
void makeDistribution() {
    if (!benchRoot.empty()) return;
    char tmpl[] = "/tmp/qxinstallBenchXXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    benchRoot = tmpl;
    atexit(removeRoot);
    fs::path src = fs::path(benchRoot) / "src";
    std::string data(kFileSize, 'x');
    std::ofstream icf(benchRoot + "/dist.zbicf");
    std::ofstream names(benchRoot + "/names.txt"), flat(benchRoot + "/flat.txt"),
        dirs(benchRoot + "/flatdirs.txt"), groups(benchRoot + "/groups.txt");
    icf << "MENU \"Benchmark\"\n";
    for (int p = 0; p < kPackages; p++) {
        fs::create_directories(src / pkgName(p));
        std::vector<std::string> files = members(p);
        icf << "ENTRY \"" << pkgName(p) << "\"\nFILES";
        for (size_t i = 0; i < files.size(); i++) {
            data[0] = char('a' + i % 26);
            std::ofstream(src / files[i], std::ios::binary) << data;
            names << files[i] << "\n";
            bool joinedStart = p >= kJoinedFrom && i % kPieces == 0;
            icf << (p >= kJoinedFrom && !joinedStart ? "+" : " ") << files[i];
            if (p >= kFlatFrom && p < kJoinedFrom) flat << files[i] << "\n";
            if (joinedStart) {
                groups << files[i];
                for (int k = 1; k < kPieces; k++) groups << " " << files[i + size_t(k)];
                groups << "\n";
            }
        }
        icf << " #" << files.size() * kFileSize / 1024 << "\n";
        if (p < kFlatFrom || p >= kJoinedFrom) icf << "NOT_FLAT\n";
        if (p >= kFlatFrom && p < kJoinedFrom) dirs << pkgName(p) << "\n";
    }
    icf.close();
    // Members without a "./" prefix: the packages listed by name.
    std::string tar = "tar cf " + benchRoot + "/dist.tar --sort=name -C " + src.string();
    for (int p = 0; p < kPackages; p++) tar += " " + pkgName(p);
    if (system(tar.c_str()) != 0) abort();
    fs::remove_all(src);

    std::ofstream peer(benchRoot + "/peer.sh");
    peer << "#!/bin/sh\n"
            "# peer.sh INSTDIR ARCHIVE LISTDIR LOG -- the installation as a plain script.\n"
            "cd \"$1\" || exit 1\n"
            "tar xvf \"$2\" -T \"$3/names.txt\" 2>/dev/null >> \"$4\"\n"
            "while IFS= read -r f; do\n"
            "    [ -e \"$f\" ] || echo \"NOTE: $f not found on tape.\" >> \"$4\"\n"
            "done < \"$3/names.txt\"\n"
            "xargs mv -t . < \"$3/flat.txt\"\n"
            "xargs rmdir -p < \"$3/flatdirs.txt\" 2>/dev/null\n"
            "while read -r target pieces; do\n"
            "    for p in $pieces; do echo \"  Appending $p to $target\" >> \"$4\"; done\n"
            "    cat $pieces >> \"$target\"\n"
            "done < \"$3/groups.txt\"\n";
}

// The picked entries: every entry of the benchmark's menu.
void pickAll() {
    static bool read = false;
    if (!read) {
        qxDlistList* files = qxDlistCreate();
        std::string path = benchRoot + "/dist.zbicf";
        qxDlistAddTail(files, path.data());
        readicf(files);
        qxDlistFreeList(files);
        SelectedEntries = qxDlistCreate();
        for (void* e = qxDlistHead(MainMenu->entries); e != nullptr;
             e = qxDlistNxtElement(MainMenu->entries)) {
            qxDlistAddTail(SelectedEntries, e);
        }
        read = true;
    }
}

// A fresh installation directory.
std::string freshDir(const char* name) {
    std::string dir = benchRoot + "/" + name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

double seconds(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

void BM_install_ours(benchmark::State& state) {
    makeDistribution();
    pickAll();
    setenv("QXINSTALL_TEST", "1", 1);
    Noxui = 1;
    Cdrom = 0;
    snprintf(ExePath, sizeof ExePath, "%s/", benchRoot.c_str());
    static std::string archive = benchRoot + "/dist.tar";
    o_drive = archive.data();
    o_norew_drive = archive.data();
    for (auto _ : state) {
        std::string inst = freshDir("inst");
        o_rootpath = inst.data();
        LogFile = fopen((benchRoot + "/ours.log").c_str(), "w");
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
        chdir(benchRoot.c_str());
        state.SetIterationTime(took);
        oursSeconds += took;
        oursRuns++;
        if (InstallErrors != 0) state.SkipWithError("the installation reported failures");
    }
}

void BM_install_peer(benchmark::State& state) {
    makeDistribution();
    for (auto _ : state) {
        std::string inst = freshDir("inst2");
        std::string log = benchRoot + "/peer.log";
        fs::remove(log);
        std::string cmd = "sh " + benchRoot + "/peer.sh " + inst + " " + benchRoot +
                          "/dist.tar " + benchRoot + " " + log + " > /dev/null";
        auto start = std::chrono::steady_clock::now();
        int status = system(cmd.c_str());
        double took = seconds(start);
        state.SetIterationTime(took);
        peerSeconds += took;
        peerRuns++;
        if (status != 0) state.SkipWithError("the peer script failed");
    }
}

}  // namespace

BENCHMARK(BM_install_ours)->Name("install20k/ours")->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_install_peer)->Name("install20k/peer")->UseManualTime()->Unit(benchmark::kMillisecond);
