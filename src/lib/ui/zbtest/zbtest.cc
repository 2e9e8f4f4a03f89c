// zbtest.cc -- the framework's test program: the framework's own main with
// a start hook that creates the facility "zbtest", finishes start-up and
// loads each ".ks" argument into the facility's package.
//
// A script prints to standard output, which is line-buffered here so that
// a driver sees each line as it is written (a preloaded stdbuf does not
// mix with the address sanitizer).  The script of a scenario
// prints "ready" when its windows and timers are set up.

#include "vcFac.h"
#include "vcZb.h"

#include "vscmLoad.h"
#include "vscmPrint.h"
#include "vscmPrim.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
    for (int i = 1; i < *argc; i++) {
        size_t length = strlen(argv[i]);
        if (length > 3 && strcmp(argv[i] + length - 3, ".ks") == 0) scripts.push_back(argv[i]);
    }
    for (const std::string& script : scripts) vscmLoad(script.c_str(), vcFacEnv(fac));
}
