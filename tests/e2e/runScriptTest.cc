// The argument handling of the top-level script "run": every verb answers
// --help, refuses what it does not take and checks its numbers and names
// before it installs or builds anything.  The script runs with stand-ins
// for the package and build tools first on its PATH, each of which fails
// loudly when called.

#include "qxinstallSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qxe2e;

namespace {

const char* const standIns[] = {"apt-get", "sudo", "dpkg-query", "cmake", "ninja",
                                "clang", "clang++", "g++", "c++"};

struct RunScript : testing::Test {
    Scratch s;
    std::string path;

    void SetUp() override {
        fs::path bin = s.dir / "standins";
        for (const char* tool : standIns) {
            put(bin / tool, std::string("#!/bin/sh\necho \"stand-in ") + tool + " called\" >&2\nexit 97\n",
                fs::perms(0755));
        }
        path = "PATH=" + bin.string() + ":" + getenv("PATH");
    }

    qxTestProbeResult run(const std::vector<std::string>& words,
                          const std::vector<std::string>& env = {}) {
        std::vector<std::string> argv = {"/bin/bash", std::string(QX_E2E_DIR) + "/../../run"};
        argv.insert(argv.end(), words.begin(), words.end());
        qxTestProbeOpts opts;
        opts.env = {path, "FUZZ_JOBS"};   // unset unless the case sets it
        opts.env.insert(opts.env.end(), env.begin(), env.end());
        return qxRunCommand(argv, "", opts);
    }
};

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += w + " ";
    return text;
}

}  // namespace

TEST_F(RunScript, HelpOfTheScriptAndOfEveryVerb) {
    for (const char* help : {"--help", "-h"}) {
        qxTestProbeResult r = run({help});
        EXPECT_EQ(r.status, 0) << help << r.err;
        EXPECT_NE(r.out.find("./run fuzz [SECONDS [TARGET...]]"), std::string::npos) << r.out;
        for (const char* verb : {"demo", "test", "build", "bench", "fuzz"}) {
            r = run({verb, help});
            EXPECT_EQ(r.status, 0) << verb << " " << help << r.err;
            EXPECT_EQ(r.out.rfind(std::string("usage: ./run ") + verb, 0), 0u) << verb << r.out;
            EXPECT_EQ(r.err, "") << verb;
        }
    }
    // Help wins wherever it stands among the words.
    qxTestProbeResult r = run({"bench", "qxStr", "--help"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("usage: ./run bench [NAME...] [--benchmark_*...]", 0), 0u) << r.out;
}

TEST_F(RunScript, BadWordsNumbersAndNamesAreRefusedBeforeAnyBuild) {
    struct Case {
        std::vector<std::string> words;
        std::vector<std::string> env;
        std::string said;   // in the error output
    } cases[] = {
        {{}, {}, "./run demo [--xvfb]"},
        {{"frobnicate"}, {}, "run: unknown verb 'frobnicate'"},
        {{"demo", "--window"}, {}, "usage: ./run demo [--xvfb]"},
        {{"demo", "--xvfb", "more"}, {}, "usage: ./run demo [--xvfb]"},
        {{"test", "all"}, {}, "usage: ./run test"},
        {{"build", "-j4"}, {}, "usage: ./run build"},
        {{"bench", "--benchmark"}, {}, "usage: ./run bench"},
        {{"bench", "-v"}, {}, "usage: ./run bench"},
        {{"bench", "qxStr", "noSuchBench"}, {}, "unknown name 'noSuchBench'"},
        {{"bench", "fuzz_qxIni"}, {}, "unknown name 'fuzz_qxIni'"},
        {{"fuzz", "abc"}, {}, "SECONDS must be a whole number of at least 1, not 'abc'"},
        {{"fuzz", "0"}, {}, "not '0'"},
        {{"fuzz", "-5"}, {}, "not '-5'"},
        {{"fuzz", "1.5"}, {}, "not '1.5'"},
        {{"fuzz", "99999999999"}, {}, "not '99999999999'"},
        {{"fuzz", "10"}, {"FUZZ_JOBS=many"}, "FUZZ_JOBS must be a whole number of at least 1, not 'many'"},
        {{"fuzz", "10"}, {"FUZZ_JOBS=0"}, "not '0'"},
        {{"fuzz", "10", "qxIni", "qxNoSuch"}, {}, "unknown name 'qxNoSuch'"},
        {{"fuzz", "10", "bench_qxStr"}, {}, "unknown name 'bench_qxStr'"},
    };
    for (const Case& c : cases) {
        qxTestProbeResult r = run(c.words, c.env);
        std::string what = joined(c.words);
        EXPECT_EQ(r.status, 2) << what << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << what << r.err;
        EXPECT_EQ(r.err.find("stand-in"), std::string::npos) << what << r.err;
        EXPECT_EQ(r.out, "") << what;
    }
    // An unknown name is answered with the names there are, without prefix.
    qxTestProbeResult r = run({"fuzz", "5", "nope"});
    EXPECT_NE(r.err.find(" qxIni "), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("fuzz_qxIni"), std::string::npos) << r.err;
    r = run({"bench", "nope"});
    EXPECT_NE(r.err.find(" qxStr "), std::string::npos) << r.err;
}

// A name the script knows, with or without its prefix, goes on to the
// packages: the first stand-in called ends the run.
TEST_F(RunScript, KnownNamesGoOnToTheBuild) {
    for (std::vector<std::string> words :
         {std::vector<std::string>{"bench", "qxStr", "bench_qxSym", "--benchmark_filter=x"},
          {"fuzz", "5", "qxIni", "fuzz_qxicf"}, {"fuzz"}, {"bench"}}) {
        qxTestProbeResult r = run(words);
        EXPECT_EQ(r.status, 97) << joined(words) << r.err;
        EXPECT_NE(r.err.find("stand-in"), std::string::npos) << joined(words) << r.err;
        EXPECT_EQ(r.err.find("unknown name"), std::string::npos) << joined(words) << r.err;
    }
}
