// Start-up stages: the shell record, "-usage" and "-help" on the first
// finish only.

#include "qxTestProbe.h"
#include "vcZb.h"
#include "vsSearch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

static int finishWith(const char* word, int finishes) {
    static char program[] = "/usr/local/bin/tool";
    char* argv[] = {program, const_cast<char*>(word), nullptr};
    int argc = 2;
    vcBrastile* shell = vcZbInit(&argc, argv, nullptr);
    if (shell != vcBrastileV || shell->argcPtr != &argc || shell->argv != argv) return 10;
    if (vsExeDir() == nullptr || strcmp(vsExeDir(), "/usr/local/bin/") != 0) return 11;
    if (finishes == 2) shell->flags |= vcZbFinished;   // a later call
    vcZbFinishInit(shell);
    vcZbTerminate(shell);
    return 0;
}

QX_PROBE(finishHelp) { return finishWith("-HELP", 1); }
QX_PROBE(finishUsage) { return finishWith("-usage", 1); }
QX_PROBE(finishLater) { return finishWith("-help", 2); }
QX_PROBE(finishPlain) { return finishWith("file", 1); }

TEST(vcZbFinishInit, UsageOnTheFirstCallOnly) {
    for (const char* probe : {"finishHelp", "finishUsage"}) {
        qxTestProbeResult r = qxRunProbe(probe);
        EXPECT_EQ(r.status, 0) << probe << r.err;
        EXPECT_EQ(r.out, "Usage: /usr/local/bin/tool [options]\n") << probe;
    }
    for (const char* probe : {"finishLater", "finishPlain"}) {
        qxTestProbeResult r = qxRunProbe(probe);
        EXPECT_EQ(r.status, 0) << probe << r.err;
        EXPECT_EQ(r.out, "") << probe;
    }
}
