// Start-up stages: the shell record, "-usage" and "-help" on the first
// finish only.

#include "qxTestProbe.h"
#include "vcZb.h"
#include "vsSearch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

// The test program itself: its directory holds the message files.
static std::string self() {
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return std::string(path, n > 0 ? size_t(n) : 0);
}

static int finishWith(const char* word, int finishes) {
    std::string program = self();
    char* argv[] = {program.data(), const_cast<char*>(word), nullptr};
    int argc = 2;
    vcBrastile* shell = vcZbInit(&argc, argv, nullptr);
    if (shell != vcBrastileV || shell->argcPtr != &argc || shell->argv != argv) return 10;
    std::string dir = program.substr(0, program.rfind('/') + 1);
    if (vsExeDir() == nullptr || dir != vsExeDir()) return 11;
    if (finishes == 2) shell->flags |= vcZbFinished;   // a later call
    vcZbFinishInit(shell);
    vcZbTerminate(shell);
    return 0;
}

QX_PROBE(finishHelp) { return finishWith("-help", 1); }
QX_PROBE(finishUsage) { return finishWith("-usage", 1); }
QX_PROBE(finishLater) { return finishWith("-help", 2); }
QX_PROBE(finishPlain) { return finishWith("-HELP", 1); }

TEST(vcZbFinishInit, UsageOnTheFirstCallOnly) {
    for (const char* probe : {"finishHelp", "finishUsage"}) {
        qxTestProbeResult r = qxRunProbe(probe);
        EXPECT_EQ(r.status, 0) << probe << r.err;
        // The listing of the options, the error preferences among them.
        EXPECT_EQ(r.out.rfind("Options for " + self() + "\n", 0), 0u) << probe << r.out;
        EXPECT_NE(r.out.find("\n-err."), std::string::npos) << probe << r.out;
    }
    for (const char* probe : {"finishLater", "finishPlain"}) {
        qxTestProbeResult r = qxRunProbe(probe);
        EXPECT_EQ(r.status, 0) << probe << r.err;
        EXPECT_EQ(r.out, "") << probe;
    }
}
