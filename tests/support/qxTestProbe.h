// qxTestProbe.h -- run a piece of test code in a fresh process.
//
// Several modules decide their mode once, at their first call, from the
// environment (the allocator's debug mode, the string allocator, checking
// runs).  A test of such a mode registers a probe and runs it in a new
// process: the test executable re-executes itself with "--qx-probe NAME",
// with the environment and resource limits the test chooses.

#pragma once

#include <string>
#include <vector>

// A probe body: runs in the child; its result is the child's exit status.
typedef int (*qxTestProbeFn)();

struct qxTestProbeReg {
    qxTestProbeReg(const char* name, qxTestProbeFn fn);
};

#define QX_PROBE(name)                                                  \
    static int qxProbe_##name();                                        \
    static qxTestProbeReg qxProbeReg_##name(#name, qxProbe_##name);     \
    static int qxProbe_##name()

struct qxTestProbeOpts {
    std::vector<std::string> env;   // "NAME=value" to set, "NAME" alone to unset
    long addressSpaceLimit = 0;     // bytes for RLIMIT_AS, 0 for none
};

struct qxTestProbeResult {
    int status = -1;    // exit status, or -1 when killed by a signal
    int signal = 0;     // the signal that ended the child, or 0
    std::string out;    // everything the child wrote on standard output
    std::string err;    // everything the child wrote on standard error
};

/*
 * qxRunProbe --
 *     Runs the named probe in a new process.  Every "QX_*" variable of the
 *     test's own environment is removed first, so the probe sees only the
 *     switches the test gives it.
 */
qxTestProbeResult qxRunProbe(const char* name, const qxTestProbeOpts& opts = {});

/*
 * qxRunCommand --
 *     Runs argv[0] (a path) with the arguments, the optional standard input
 *     text, and the environment changes of opts; collects its output.
 */
qxTestProbeResult qxRunCommand(const std::vector<std::string>& argv,
                               const std::string& input = {},
                               const qxTestProbeOpts& opts = {});

// The directory of the built programs and data files (build/bin).
std::string qxTestBinDir();

// True when the tests run under AddressSanitizer.
bool qxTestSanitized();
