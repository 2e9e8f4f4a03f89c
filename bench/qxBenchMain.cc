// qxBenchMain.cc -- main of every benchmark: runs them and prints the
// ratio of each "NAME/ours" to its "NAME/peer".

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Pair {
    double ours = -1, peer = -1;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::vector<std::string> order;
    std::map<std::string, Pair> pairs;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            std::string name = run.benchmark_name();
            size_t slash = name.rfind('/');
            if (slash == std::string::npos) continue;
            std::string base = name.substr(0, slash), side = name.substr(slash + 1);
            if (side != "ours" && side != "peer") continue;
            if (!pairs.count(base)) order.push_back(base);
            (side == "ours" ? pairs[base].ours : pairs[base].peer) = run.GetAdjustedCPUTime();
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n%-40s %14s %14s %8s\n", "comparison", "ours (ns)", "peer (ns)", "ratio");
    for (const auto& name : order) {
        const Pair& p = reporter.pairs[name];
        if (p.ours < 0 || p.peer <= 0) continue;
        printf("%-40s %14.1f %14.1f %8.3f\n", name.c_str(), p.ours, p.peer, p.ours / p.peer);
    }
    benchmark::Shutdown();
    return 0;
}
