// bench_vscmEval.cc -- the recursive evaluator on a recursive function
// written with return against the same function written as an expression.
//
//     fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }    ours
//     fib(n) { if (n < 2) n else fib(n - 1) + fib(n - 2) }               peer
//
// The first is wrapped in the catch of return that the parser puts around
// a procedure body holding a return, and every call leaves through a
// return: the ratio is the price of the exits.  The trees are the parser's
// shapes, built here from cells; the arithmetic builtins are local ones on
// flonums.
//
// Why the peer is this: it is the same function of ours written without
// return, so that the ratio is the price of the exits alone; both are the
// shapes a script writer writes.

#include "qxBench.h"
#include "qxBenchTrees.h"

#include "vscmCell.h"
#include "vscmEval.h"
#include "vscmGc.h"
#include "vscmHeap.h"
#include "vscmPrim.h"
#include "vscmSym.h"

#include <initializer_list>

namespace {

const int depth = 20;       // fib(20): 21,891 calls
const double expected = 6765;

vscmSexp benchAdd(vscmSexp a, vscmSexp b) {
    return vscmFlocons(a->a.num + b->a.num);
}

vscmSexp benchSub(vscmSexp a, vscmSexp b) {
    return vscmFlocons(a->a.num - b->a.num);
}

vscmSexp benchLt(vscmSexp a, vscmSexp b) {
    return vscmBool(a->a.num < b->a.num);
}

// Starts the interpreter and defines both functions.
void start() {
    vscmCoreInit();
    vscmGcInit();
    vscmEvalInit();
    vscmSymInit();
    vscmSexp add = vscmInitSubr("b_add", vscmTypeSubr2, vscmFnOf(benchAdd));
    vscmSexp sub = vscmInitSubr("b_sub", vscmTypeSubr2, vscmFnOf(benchSub));
    vscmSexp lt = vscmInitSubr("b_lt", vscmTypeSubr2, vscmFnOf(benchLt));
    vscmMemEndStatic();
    vscmGcAlwaysV = 0;
    auto sum = [&](const char* f) {
        return V({add, V({S(f), V({sub, S("n"), N(1)})}), V({S(f), V({sub, S("n"), N(2)})})});
    };
    vscmSexp withReturn = V({K(vscmPrimCatch), K(vscmPrimReturn),
                             V({K(vscmPrimSequence),
                                V({K(vscmPrimIf), V({lt, S("n"), N(2)}), V({K(vscmPrimReturn), S("n")}), nullptr}),
                                V({K(vscmPrimReturn), sum("fib_return")})})});
    vscmEval(V({K(vscmPrimDefine), S("fib_return"), V({K(vscmPrimLambda), V({S("n")}), withReturn})}), nullptr);
    vscmSexp expression = V({K(vscmPrimIf), V({lt, S("n"), N(2)}), S("n"), sum("fib_expr")});
    vscmEval(V({K(vscmPrimDefine), S("fib_expr"), V({K(vscmPrimLambda), V({S("n")}), expression})}), nullptr);
}

void run(benchmark::State& state, const char* name) {
    start();
    vscmSexp call = V({S(name), N(depth)});
    vscmGcGuard guard(&call);
    double result = 0;
    for (auto _ : state) {
        vscmSexp v = vscmEval(call, nullptr);
        result = v->a.num;
    }
    if (result != expected) state.SkipWithError("wrong result");
    state.counters["calls/s"] = benchmark::Counter(21891.0 * double(state.iterations()), benchmark::Counter::kIsRate);
    vscmTerminate();
}

void BM_return(benchmark::State& state) {
    run(state, "fib_return");
}

void BM_expression(benchmark::State& state) {
    run(state, "fib_expr");
}

}  // namespace

QX_BENCH_PAIR("EvalReturn_fib20", BM_return, BM_expression);
