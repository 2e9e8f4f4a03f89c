// ksrun.cc -- runs Kestrelang scripts: starts the foundation and the
// interpreter in the program's start-up order, then loads each script named
// on the command line into the global environment, in order.
//
//     ksrun [preference options] script.ks ...
//
// Until the interpreter's start-up reads its preferences from the command
// line, ksrun takes "+kestrel.flat_eval" and "+kestrel.debug" itself: both
// ask for the frame-stack evaluator, as those preferences do.
//
// The scripts' output goes to standard output.  A failure is reported on
// standard error with its message number and ends the run with status 1;
// otherwise the status is 0.  The program serves the script tests and the
// benchmarks; it is not installed.

#include "vscmCell.h"
#include "vscmDbg.h"
#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmSym.h"

#include "qxErr.h"
#include "qxErrReport.h"
#include "qxEx.h"

#include <cstdio>
#include <cstring>

/*
 * startInterpreter --
 *     The interpreter's start-up, in the order of its start-up routine:
 *     the cell layer (heaps, symbols, TRUE and FALSE, the type codes, the
 *     "kestrel" package, the file names), the printer, the collector's
 *     builtins, the evaluators, the parser, the symbol builtins and the
 *     debugger interface; then new cells are no longer static, and the
 *     frame-stack evaluator is asked for when the command line wants it.
 *     The interpreter's own start-up (preferences, switches, the library
 *     script) takes this place once it exists, called with the command
 *     line.
 */
static void startInterpreter(int* argc, char** argv) {
    bool flat = false;
    int kept = 1;
    for (int i = 1; i < *argc; i++) {
        if (strcmp(argv[i], "+kestrel.flat_eval") == 0 || strcmp(argv[i], "+kestrel.debug") == 0) {
            flat = true;
        } else {
            argv[kept++] = argv[i];
        }
    }
    *argc = kept;
    argv[kept] = nullptr;
    vscmCoreInit();
    vscmPrintInit();
    vscmGcInit();
    vscmEvalInit();
    vscmParseInit();
    vscmSymInit();
    vscmDbgInit();
    vscmMemEndStatic();
    if (flat) vscmFlatEval(vscmTrue());
}

/*
 * loadScript --
 *     Parses a script file and evaluates it in the global environment.
 * Side effects:
 *     Failures pass on.
 */
static void loadScript(const char* path) {
    vscmFilenameV = vscmMemStoreFilename(path);
    vscmLineNumberV = 1;
    vscmSexp tree = vscmParseFile(path, nullptr);
    vscmEval(tree, nullptr);
}

int main(int argc, char** argv) {
    qxErrInit(&argc, argv);
    qxExInit(&argc, argv);
    startInterpreter(&argc, argv);
    vscmSetStdout();
    int status = 0;
    qxExTry(qxExAll, [&] {
        for (int i = 1; i < argc; i++) loadScript(argv[i]);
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
