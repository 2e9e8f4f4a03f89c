// bench_vscmFlat.cc -- the frame-stack evaluator against the recursive
// evaluator on the programs of bench/ks: a recursive fib(25) written with
// return, a loop of one million additions, a 100,000-element list built and
// reversed, and a 1 MB string built from pieces.
//
// Each benchmark starts an interpreter with the parser and the data
// builtins, parses its program once (the output of print goes nowhere) and
// evaluates the tree with vscmEval per iteration; "ours" runs the
// frame-stack evaluator, "peer" the recursive one.  The frame-stack
// evaluator rewrites while loops in the tree on their first run; the
// recursive one runs that shape as well, and each benchmark parses its own
// tree.
//
// The two evaluators collect at different times: the recursive one only
// between top-level evaluations (its heap grows with the garbage of the
// whole program), the frame-stack one at every step when the free blocks
// run low (it copies the live data of the program, such as a growing
// list, again and again, and frees the native data of dead cells sooner).
// The ratios measure that as it is.
//
// Why the peer is this: the recursive evaluator is the one the frame-stack
// evaluator stands in for; both run the same trees of the same programs, so
// the ratio is the price of keeping the pending work in frames.

#include "qxBench.h"

#include "vscmCell.h"
#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmMath.h"
#include "vscmParse.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmStr.h"
#include "vscmSym.h"
#include "vscmVector.h"

#include "qxEx.h"

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The folder of the programs: bench/ks beside this source file.
std::string programPath(const char* name) {
    std::string here = __FILE__;
    size_t slash = here.rfind('/');
    return (slash == std::string::npos ? std::string(".") : here.substr(0, slash)) + "/ks/" + name;
}

std::string readProgram(const char* name) {
    std::ifstream in(programPath(name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void start() {
    vscmCoreInit();
    vscmPrintInit();
    vscmGcInit();
    vscmEvalInit();
    vscmParseInit();
    vscmSymInit();
    vscmMathInit();
    vscmStrInit();
    vscmListInit();
    vscmVectorInit();
    vscmMemEndStatic();
    vscmGcAlwaysV = 0;
}

/*
 * run --
 *     Evaluates a program per iteration with one evaluator; the benchmark
 *     fails when the program fails or its evaluator is not the one asked
 *     for.
 */
void run(benchmark::State& state, const char* name, const char* prefix, bool flat) {
    start();
    std::string source = std::string(prefix) + readProgram(name);
    vscmGcVar tree;
    bool ok = true;
    qxExTry(qxExAll, [&] { tree = vscm_ParseConvert(vscm_ParseString(source.c_str())); }, [&] {
        qxExDispose();
        ok = false;
    });
    vscmParseReset();
    vscmFlatEval(vscmBool(flat));
    for (auto _ : state) {
        if (!ok) break;
        qxExTry(qxExAll, [&] { vscmEval(tree.v, nullptr); }, [&] {
            qxExDispose();
            ok = false;
        });
    }
    if (!ok || vscmEvalRecursiveV == int(flat)) state.SkipWithError("the program failed or ran on the wrong evaluator");
    vscmTerminate();
}

// The pair of a program: "ours" on the frame-stack evaluator, "peer" on
// the recursive one.
#define FLAT_PAIR(NAME, FILE, PREFIX)                       \
    void BM_##NAME##Flat(benchmark::State& state) {         \
        run(state, FILE, PREFIX, true);                     \
    }                                                       \
    void BM_##NAME##Rec(benchmark::State& state) {          \
        run(state, FILE, PREFIX, false);                    \
    }

FLAT_PAIR(fib, "fib.ks", "N := 25;\n")
FLAT_PAIR(loop, "loop.ks", "")
FLAT_PAIR(list, "list.ks", "")
FLAT_PAIR(string, "string.ks", "")

}  // namespace

QX_BENCH_PAIR("FlatEval_fib25", BM_fibFlat, BM_fibRec);
QX_BENCH_PAIR("FlatEval_loop", BM_loopFlat, BM_loopRec);
QX_BENCH_PAIR("FlatEval_list", BM_listFlat, BM_listRec);
QX_BENCH_PAIR("FlatEval_string", BM_stringFlat, BM_stringRec);
