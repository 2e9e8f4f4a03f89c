// qxBenchMain.cc -- main of every benchmark: runs them and prints the
// ratio of each "NAME/ours" to its "NAME/peer".

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Times of one side: the median of repetitions when there are several.
struct Side {
    double sum = 0;
    int runs = 0;
    double median = -1;
    double value() const { return median >= 0 ? median : runs ? sum / runs : -1; }
};

struct Pair {
    Side ours, peer;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::vector<std::string> order;
    std::map<std::string, Pair> pairs;

    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions only the medians are shown; without, every run.
        std::vector<Run> shown;
        for (const auto& run : runs) {
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
                shown.push_back(run);
            }
        }
        if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
        for (const auto& run : runs) {
            if (run.error_occurred) continue;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            std::string name = run.run_name.function_name;
            size_t slash = name.rfind('/');
            if (slash == std::string::npos) continue;
            std::string base = name.substr(0, slash), side = name.substr(slash + 1);
            if (side != "ours" && side != "peer") continue;
            if (!pairs.count(base)) order.push_back(base);
            // Work done in child processes shows only in real time, which
            // such benchmarks ask for; the others compare CPU time.
            // Shown in nanoseconds whatever unit the benchmark prints in.
            double t = run.run_name.time_type.empty() ? run.GetAdjustedCPUTime()
                                                      : run.GetAdjustedRealTime();
            t *= 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
            Side& s = side == "ours" ? pairs[base].ours : pairs[base].peer;
            if (median) {
                s.median = t;
            } else {
                s.sum += t;
                s.runs++;
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printf("\n%-40s %14s %14s %8s\n", "comparison", "ours (ns)", "peer (ns)", "ratio");
    for (const auto& name : reporter.order) {
        const Pair& p = reporter.pairs[name];
        double ours = p.ours.value(), peer = p.peer.value();
        if (ours < 0 || peer <= 0) continue;
        printf("%-40s %14.1f %14.1f %8.3f\n", name.c_str(), ours, peer, ours / peer);
    }
    benchmark::Shutdown();
    return 0;
}
