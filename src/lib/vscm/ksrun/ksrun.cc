// ksrun.cc -- runs Kestrelang scripts: starts the foundation and the
// interpreter in the program's start-up order, then loads each script named
// on the command line into the global environment, in order.
//
//     ksrun [preference options] [-nostate | -writestate] script.ks ...
//
// Scripts are loaded as "load" loads them, through their state files (in
// the version sub-directory beside each script) unless "-nostate" is
// given; preference options such as "-kestrel.block_size 64" or
// "+kestrel.verbose" are taken by the interpreter's start-up.
//
// The scripts' output goes to standard output.  A failure is reported on
// standard error with its message number and ends the run with status 1;
// otherwise the status is 0.  No script, or an option it does not know,
// gives its usage on standard error and status 2.  The program serves the script tests and the
// benchmarks; it is not installed.

#include "vscmGc.h"
#include "vscmInit.h"
#include "vscmLoad.h"
#include "vscmPrint.h"

#include "qxErr.h"
#include "qxErrReport.h"
#include "qxEx.h"
#include "qxUsage.h"
#include "vsSearch.h"

#include <cstdio>

static const qxUsageOption ksrunOptions[] = {
    {"-nostate", "reads every script from its source"},
    {"-writestate", "writes the state file of every script read"},
    {"-readstate FILE", "starts from the state file FILE"},
    {"-kestrel.NAME VALUE", "sets an interpreter preference (+kestrel.NAME: On)"},
    {nullptr, nullptr},
};
static const qxUsage ksrunUsage = {"ksrun", "[options] script.ks ...", ksrunOptions, nullptr};

int main(int argc, char** argv) {
    qxUsageCheck(&ksrunUsage, argc, argv, qxUsageOpen, 2);
    // The program's directory holds the message files and the library.
    vsSetexedir(argv[0]);
    qxErrInit(&argc, argv);
    qxExInit(&argc, argv);
    vscmInit(&argc, argv);
    // What the start-up left are the scripts.
    qxUsageCheck(&ksrunUsage, argc, argv, qxUsageClosed, 2);
    if (argc < 2) qxUsageRefuse(&ksrunUsage, "no script to run", 2);
    vscmSetStdout();
    int status = 0;
    qxExTry(qxExAll, [&] {
        for (int i = 1; i < argc; i++) vscmLoad(argv[i], nullptr);
    }, [&] {
        fflush(stdout);
        if (qxExErrV != nullptr) {
            for (qxErr* e = qxExErrV; e != nullptr; e = e->next) {
                fprintf(stderr, "%s\n", qxErrString(e, qxErrCtxStderr));
            }
        } else {
            fprintf(stderr, "ksrun: %s\n", qxExTagString(qxExTagV));
        }
        qxExDispose();
        status = 1;
    });
    fflush(stdout);
    vscmTerminate();
    return status;
}
