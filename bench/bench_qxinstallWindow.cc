// bench_qxinstallWindow.cc -- the installation of 20,000 files through the
// installer's window against a plain tar script doing the same work.
//
// 20,000 files of 10 KB in 200 packages of 100 files, each file listed by
// name.  "ours": the real installer on an X server of its own (qxxrun,
// mwm), every package picked by a script loaded from the start directory,
// then one click on Install; the time runs from the click to the outcome
// line on standard output, so it holds the chain through the event loop,
// the transcript and the log.  "peer": tar extracts the same names and a
// loop checks each arrived, output to a log.  Both are wall-clock times
// set by hand (the work happens in child processes).
//
// Why the peer is this: the same one-tar-run script an administrator writes
// (tar -T over the names, a loop checking each arrived, output to a log);
// it has no window, so the peer is a floor for what the window adds to
// ours.

#include "qxBench.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const int packagesV = 200, filesPerPackageV = 100, fileSizeV = 10 * 1024;
std::string rootV;   // the distribution, made once

void removeRoot() {
    std::error_code ec;
    if (!rootV.empty()) fs::remove_all(rootV, ec);
}

// The archive, the configuration file, the names for the peer, and the
// window's driver and picking script.
void makeDistribution() {
    if (!rootV.empty()) return;
    char tmpl[] = "/tmp/qxinstallWinBenchXXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    rootV = tmpl;
    atexit(removeRoot);
    fs::path src = fs::path(rootV) / "src", start = fs::path(rootV) / "start";
    fs::create_directories(start);
    std::string data(size_t(fileSizeV), 'x');
    std::ofstream icf(start / "dist.zbicf"), names(fs::path(rootV) / "names.txt");
    icf << "MENU \"Benchmark\"\n";
    std::string tar = "tar cf " + (start / "dist.tar").string() + " --sort=name -C " + src.string();
    for (int p = 0; p < packagesV; p++) {
        char pkg[16];
        snprintf(pkg, sizeof pkg, "pkg%03d", p);
        fs::create_directories(src / pkg);
        icf << "ENTRY \"" << pkg << "\"\nFILES";
        for (int f = 0; f < filesPerPackageV; f++) {
            std::string name = std::string(pkg) + "/f" + std::to_string(f) + ".dat";
            data[0] = char('a' + f % 26);
            std::ofstream(src / name, std::ios::binary) << data;
            icf << " " << name;
            names << name << "\n";
        }
        icf << " #" << filesPerPackageV * fileSizeV / 1024 << "\nNOT_FLAT\n";
        tar += std::string(" ") + pkg;
    }
    icf.close();
    names.close();
    if (system(tar.c_str()) != 0) abort();
    fs::remove_all(src);

    // Loaded as "brastile.ks": the probe of the end-to-end tests (where
    // the Install button is; copied, so that its state file is written
    // here), and every row of the main list picked once.
    fs::copy_file(QX_SOURCE_DIR "/tests/e2e/window/probe.ks", start / "probe.ks");
    std::ofstream(start / "brastile.ks")
        << "load (\"" << (start / "probe.ks").string() << "\");\n"
           "bench_picked := FALSE;\n"
           "vcZb.Timer (zb, 100, func () {\n"
           "    l := qxinstall.main_list;\n"
           "    if (!bench_picked && !null (l)) {\n"
           "        rows := 0; cols := 0;\n"
           "        vcPicklist.Dimensions (l, &rows, &cols);\n"
           "        for (i := 0; i < rows; i += 1) vcPicklist.SetPick (l, i);\n"
           "        bench_picked = TRUE;\n"
           "        f := fopen (probe_path (\"picked\"), \"w\"); fclose (f);\n"
           "    }\n"
           "}, TRUE);\n";
    std::ofstream(fs::path(rootV) / "drive.sh")
        << ". " QX_SOURCE_DIR "/tests/e2e/window/drive.sh\n"
           "cd \"$1\"\n"
           "rm -rf inst cells.txt picked out.txt\n"
           "QXINSTALL_TEST=1 " << qxBenchExeDir() << "/qxinstall dist.tar > out.txt 2> /dev/null &\n"
           "p=$!\n"
           "wait_for test -f picked || exit 1\n"
           "type_into qxinstall root inst || exit 1\n"
           "sleep 0.5\n"
           "date +%s.%N > t0\n"
           "click qxinstall install || exit 1\n"
           "until grep -q 'Installation Completed' out.txt; do sleep 0.01; done\n"
           "date +%s.%N > t1\n"
           "kill $p; wait $p\n"
           "grep -q 'Installation Completed Successfully' out.txt\n";
}

double readTime(const std::string& path) {
    std::ifstream in(path);
    double t = 0;
    in >> t;
    return t;
}

void BM_windowOurs(benchmark::State& state) {
    makeDistribution();
    std::string start = rootV + "/start";
    for (auto _ : state) {
        std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + qxBenchExeDir() + "/qxxrun --wm --timeout 600 -- sh " +
                          rootV + "/drive.sh " + start + " > /dev/null 2>&1";
        int status = system(cmd.c_str());
        double took = readTime(start + "/t1") - readTime(start + "/t0");
        state.SetIterationTime(took > 0 ? took : 1e-9);
        if (status != 0) state.SkipWithError("the window's installation failed");
    }
}

void BM_windowPeer(benchmark::State& state) {
    makeDistribution();
    for (auto _ : state) {
        std::string inst = rootV + "/inst2";
        fs::remove_all(inst);
        fs::create_directories(inst);
        std::string cmd = "cd " + inst + " && tar xvf " + rootV + "/start/dist.tar -T " + rootV +
                          "/names.txt > ../peer.log 2>&1 && while IFS= read -r f; do "
                          "[ -e \"$f\" ] || echo \"NOTE: $f not found on tape.\" >> ../peer.log; "
                          "done < " + rootV + "/names.txt";
        auto t0 = std::chrono::steady_clock::now();
        int status = system(cmd.c_str());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (status != 0) state.SkipWithError("the peer script failed");
    }
}

}  // namespace

BENCHMARK(BM_windowOurs)->Name("install20kWindow/ours")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_windowPeer)->Name("install20kWindow/peer")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
