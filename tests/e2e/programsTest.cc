// programsTest.cc -- every program of the build's bin directory, found
// there: "--help" and "-h" give its usage on standard output before it
// opens anything, an unknown option is refused with the usage on standard
// error, and an X program that cannot open its display names it.

#include "qxTestProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What lies in bin without being a program: test and benchmark runners.
bool notAProgram(const std::string& name) {
    auto ends = [&](const std::string& tail) {
        return name.size() > tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    auto begins = [&](const std::string& head) { return name.rfind(head, 0) == 0; };
    return ends("_tests") || ends("_xtests") || (begins("fuzz_") && ends("_replay")) ||
           begins("bench_") || begins("peer_");
}

// Every executable file of bin that is a program, by name.
std::vector<std::string> programs() {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(qxTestBinDir())) {
        std::string name = e.path().filename().string();
        if (!e.is_regular_file() || notAProgram(name)) continue;
        if ((e.status().permissions() & fs::perms::owner_exec) == fs::perms::none) continue;
        found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
}

// A display that nothing serves, and none at all.
const std::vector<std::vector<std::string>> displays = {{"DISPLAY"}, {"DISPLAY=:5917"}};

struct Scratch {
    fs::path dir;
    Scratch() {
        char tmpl[] = "/tmp/programsE2eXXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~Scratch() { fs::remove_all(dir); }
};

// Runs a program of bin in dir with the environment changes.
qxTestProbeResult runIn(const fs::path& dir, const std::string& program,
                        const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<std::string> argv = {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", dir.string(),
                                     fs::absolute(qxTestBinDir() + "/" + program).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    qxTestProbeOpts opts;
    opts.env = env;
    return qxRunCommand(argv, {}, opts);
}

}  // namespace

TEST(programs, AreFoundInBin) {
    std::vector<std::string> all = programs();
    for (const char* known : {"ksrun", "qxinstall", "qxspool", "vgdrive", "zbtest"}) {
        EXPECT_NE(std::find(all.begin(), all.end(), known), all.end()) << known;
    }
}

TEST(programs, HelpIsTheUsageOnStandardOutputBeforeAnythingOpens) {
    Scratch s;
    for (const std::string& program : programs()) {
        for (const auto& env : displays) {
            std::string help;
            for (const char* word : {"--help", "-h"}) {
                SCOPED_TRACE(program + " " + word + " with " + env[0]);
                qxTestProbeResult r = runIn(s.dir, program, {word}, env);
                EXPECT_EQ(r.status, 0) << r.err;
                EXPECT_EQ(r.err, "");
                // The installer's usage text is its own; every other begins
                // with "usage: NAME".
                std::string head = program == "qxinstall" ? "\n Usage:  qxinstall " : "usage: " + program;
                EXPECT_EQ(r.out.rfind(head, 0), 0u) << r.out;
                if (program != "qxinstall") {
                    EXPECT_NE(r.out.find("--help"), std::string::npos) << r.out;
                }
                if (help.empty()) help = r.out;
                EXPECT_EQ(r.out, help);
            }
        }
        EXPECT_TRUE(fs::is_empty(s.dir)) << program << " left files behind";
    }
}

TEST(programs, UnknownOptionIsRefusedWithTheUsage) {
    // The spooler's codes 1 to 6 are results its callers turn into
    // messages: its refusal keeps a code apart.  The installer's usage
    // error is its invalid-option line and its usage on standard output.
    const std::map<std::string, int> statuses = {{"qxspool", 64}};
    Scratch s;
    for (const std::string& program : programs()) {
        int status = statuses.count(program) != 0 ? statuses.at(program) : 2;
        for (const auto& env : displays) {
            SCOPED_TRACE(program + " with " + env[0]);
            qxTestProbeResult help = runIn(s.dir, program, {"--help"}, env);
            qxTestProbeResult r = runIn(s.dir, program, {"--no-such-option"}, env);
            EXPECT_EQ(r.status, status) << r.out << r.err;
            if (program == "qxinstall") {
                EXPECT_NE(r.out.find("Invalid installation device or option \"--no-such-option\""),
                          std::string::npos) << r.out;
                EXPECT_NE(r.out.find(help.out), std::string::npos) << r.out;
                continue;
            }
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err, program + ": unknown option --no-such-option\n" + help.out);
        }
    }
}

TEST(programs, XProgramsNameTheDisplayTheyCannotOpen) {
    Scratch s;
    std::ofstream(s.dir / "empty.ks").close();
    struct Case {
        std::string program;
        std::vector<std::string> args;
    } cases[] = {
        {"vgdrive", {}},
        {"zbtest", {}},
        {"vgksrun", {"--window", "10", "10", "empty.ks"}},
        {"x11tool", {"pixel", "1", "0", "0"}},
    };
    for (const Case& c : cases) {
        for (const auto& env : displays) {
            SCOPED_TRACE(c.program + " with " + env[0]);
            qxTestProbeResult r = runIn(s.dir, c.program, c.args, env);
            EXPECT_NE(r.status, 0);
            std::string named = env[0] == "DISPLAY" ? "DISPLAY is unset" : "\":5917\"";
            EXPECT_NE(r.err.find("annot open display"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(named), std::string::npos) << r.err;
        }
    }
}
