// zbtest.cc -- the framework's test program: the framework's own main with
// a start hook that creates the facility "zbtest", finishes start-up and
// loads each ".ks" argument into the facility's package.  Given "-tool
// TID" it joins the frame of tools as tool TID once its start-up is done
// and announces itself when its first windows are drawn.
//
// A script prints to standard output, which is line-buffered here so that
// a driver sees each line as it is written (a preloaded stdbuf does not
// mix with the address sanitizer).  The script of a scenario
// prints "ready" when its windows and timers are set up.

#include "vcFac.h"
#include "vcZb.h"
#include "vcZbUtil.h"

#include "vitc.h"

#include "qxEx.h"
#include "qxErrReport.h"

#include "vscmLoad.h"
#include "vscmPrint.h"
#include "vscmPrim.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

static vipcCntx* toolV;   // this process as a tool of the frame

// Shut-down: the tool's context goes.
static void leaveFrame(qxWord, qxWord, qxWord, qxWord) {
    vipcCntxDestroy(toolV);
    toolV = nullptr;
}

// The first windows are drawn: the tool tells the frame it started.
static void toolStarted(qxWord, qxWord, qxWord, qxWord) {
    vipcEndInit();
}

/*
 * joinFrame --
 *     Becomes tool tid of the frame and registers the shell's messages; a
 *     frame that cannot be joined is reported and the program runs alone.
 */
static bool joinFrame(vcBrastile* shell, int tid) {
    bool joined = false;
    qxExTry(qxExAll, [&] {
        toolV = vipcInit(tid);
        joined = toolV != nullptr;
        if (!joined) return;
        vcZbCallOnTerminate(shell, leaveFrame, 0);
        vcZbIpcRegister();
    }, [] {
        qxErr* error = qxExErrV;
        qxExErrV = nullptr;
        qxExTagV = 0;
        qxErrOut(nullptr, error);
    });
    return joined;
}

static const qxUsageOption zbtestOptions[] = {
    {"-tool TID", "joins the frame of tools as tool TID"},
    {"-help", "lists the preference options (also -usage)"},
    {"-TOOL.NAME VALUE", "sets a preference (+TOOL.NAME: On)"},
    {"-display NAME", "the X display (and the other toolkit options)"},
    {nullptr, nullptr},
};
static const qxUsage zbtestUsage = {"zbtest", "[options] [script.ks ...] [macro.vmc]", zbtestOptions,
                                    nullptr};
const vcMainUsageRec vcMainUsage = {&zbtestUsage, qxUsageOpen};

/*
 * vcMain --
 *     The start hook of zbtest: the facility "zbtest" (script values as its
 *     data, no script file), the first finish of start-up, then every
 *     argument ending in ".ks" loaded into the facility's package.
 */
void vcMain(int* argc,        // in/out: the argument count
            char** argv,      // the arguments
            char**,           // the environment (unused)
            vcBrastile* shell)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    vscmSetStdout();
    vcFacility* fac = vcFacCreate("zbtest", vscmVT);
    vcFacKestrelFile(fac, nullptr);
    vcZbFinishInit(shell);
    // The finish may have taken words from argv: read it afterwards.
    std::vector<std::string> scripts;
    int tool = 0;
    for (int i = 1; i < *argc; i++) {
        if (strcmp(argv[i], "-tool") == 0 && i + 1 < *argc) {
            tool = atoi(argv[++i]);
            continue;
        }
        size_t length = strlen(argv[i]);
        if (length > 3 && strcmp(argv[i] + length - 3, ".ks") == 0) scripts.push_back(argv[i]);
    }
    bool joined = tool > 0 && joinFrame(shell, tool);
    for (const std::string& script : scripts) vscmLoad(script.c_str(), vcFacEnv(fac));
    if (joined) {
        if (vcZbRefreshCount(shell) > 0) {
            vcZbCallOnRefresh(shell, toolStarted, 0);
        } else {
            vipcEndInit();
        }
    }
}
