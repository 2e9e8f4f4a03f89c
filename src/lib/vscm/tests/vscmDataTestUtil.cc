// vscmDataTestUtil.cc -- the interpreter of the builtin tests and the
// shown form of values.

#include "vscmDataTestUtil.h"

#include "vscmChar.h"
#include "vscmList.h"
#include "vscmMath.h"
#include "vscmStr.h"
#include "vscmVector.h"

#include <cstdio>

void vscmDataTestStart() {
    // The heap preferences are set before vscmGcInit runs, and vscmMemEndStatic is called only
    // after every initialiser, including the builtins of numbers, strings, lists and vectors, has
    // run.
    vscm_GcPrefSet("block_size", 64);
    vscm_GcPrefSet("blocks", 4);
    vscmCoreInit();
    vscmGcInit();
    vscmEvalInit();
    vscmSymInit();
    vscmMathInit();
    vscmStrInit();
    vscmListInit();
    vscmVectorInit();
    vscmMemEndStatic();
}

// Appends the printed form of x to out, recursing into list cars, cdr tails and vector elements,
// so nested data prints in one pass.
static void show(vscmSexp x, std::string& out) {
    char buf[64];
    switch (vscmTypeOf(x)) {
    case vscmTypeNil: out += "nil"; return;
    case vscmTypeFlonum:
        // With "%.15g", 3 prints as "3", 0.5 as "0.5" and 1/3 as "0.333333333333333".
        snprintf(buf, sizeof buf, "%.15g", x->a.num);
        out += buf;
        return;
    case vscmTypeSymbol:
    // Symbols and booleans both print the name stored in the cell.
    case vscmTypeBool: out += x->a.name; return;
    case vscmTypeComplex:
        // A complex cell holds two flonum cells, the real part in a and the imaginary part in b.
        snprintf(buf, sizeof buf, "(%.15g,%.15g)", x->a.sexp->a.num, x->b.sexp->a.num);
        out += buf;
        return;
    case vscmTypeCons:
        out += "(";
        // Walks the cdr chain. For (1 2 . 3), this loop writes "1 2", stops when the tail 3 is not
        // a cons, and the tail check below adds " . 3". A nil tail adds nothing.
        for (;;) {
            show(x->a.sexp, out);
            x = x->b.sexp;
            if (vscmTypeOf(x) != vscmTypeCons) break;
            out += " ";
        }
        if (x != nullptr) {
            out += " . ";
            show(x, out);
        }
        out += ")";
        return;
    case vscmTypeVector:
        out += "[";
        for (int i = 0; i < vscmVectorLength(x); i++) {
            if (i > 0) out += " ";
            show(vscmVectorElems(x)[i], out);
        }
        out += "]";
        return;
    case vscmTypeTypespec: {
        // A typespec cell keeps its typespec in a.ptr and its datum in b.word. The datum is read
        // as a string pointer, a character code, a pointer to a double or a plain word, depending
        // on the typespec.
        const qxTypespec* ts = static_cast<const qxTypespec*>(x->a.ptr);
        if (ts->base == &qxStringTB) {
            out += "\"";
            out += reinterpret_cast<const char*>(x->b.word);
            out += "\"";
        } else if (ts == qxCharVT) {
            long code = long(x->b.word);
            // Codes 33 to 126 print as 'A'. A space (32), a control code or 127 prints as #\32.
            if (code > 32 && code < 127) {
                snprintf(buf, sizeof buf, "'%c'", int(code));
            } else {
                snprintf(buf, sizeof buf, "#\\%ld", code);
            }
            out += buf;
        } else if (ts->base == &qxFloatTB) {
            snprintf(buf, sizeof buf, "<%s %g>", ts->name, *reinterpret_cast<const double*>(x->b.word));
            out += buf;
        } else if (ts->base != nullptr && ts->base->kind == qxTypeKindWord) {
            snprintf(buf, sizeof buf, "<%s %ld>", ts->name, long(x->b.word));
            out += buf;
        } else {
            out += "<";
            out += ts->name;
            out += ">";
        }
        return;
    }
    default:
        snprintf(buf, sizeof buf, "#<type %d>", vscmTypeOf(x));
        out += buf;
    }
}

std::string Show(vscmSexp x) {
    std::string out;
    show(x, out);
    return out;
}

std::string RunTree(vscmSexp tree) {
    std::string out;
    // Evaluates in the global environment (null env). Any failure must carry the qxExFailed tag;
    // its error number, or -1 when no error object is set, becomes "E<number>", and qxExDispose
    // clears the pending exception.
    qxExTry(qxExAll, [&] { out = Show(vscmEval(tree, nullptr)); }, [&] {
        EXPECT_EQ(qxExTagV, qxExFailed);
        out = "E" + std::to_string(qxExErrV != nullptr ? qxExErrV->number : -1);
        qxExDispose();
    });
    return out;
}

vscmSexp Ch(int code) {
    return vscmCharcons(code);
}

vscmSexp Q(vscmSexp x) {
    return V({K(vscmPrimQuote), x});
}

vscmSexp L(std::initializer_list<vscmSexp> values) {
    vscmSexp list = nullptr;
    // Conses from the last value back to the first, so {1, 2, 3} becomes (1 2 3) in the given
    // order.
    for (auto it = values.end(); it != values.begin();) list = vscmCons(*--it, list);
    return list;
}

vscmSexp Typed(qxTypespec* ts, double value) {
    // Float-based typespecs hold a pointer to a newly allocated double. Every other typespec holds
    // the value converted to a word, so 2.7 is stored as 2.
    if (ts->base == &qxFloatTB) return vscm_TypespecMake(ts, reinterpret_cast<qxWord>(qxTypeAllocDouble(value)));
    return vscm_TypespecMake(ts, qxWord(value));
}

// A form of a head and its operands.
static vscmSexp form(vscmSexp head, std::initializer_list<vscmSexp> operands) {
    vscmSexp list = nullptr;
    for (auto it = operands.end(); it != operands.begin();) list = vscmCons(*--it, list);
    // The head is consed in front of the operands, so the vector has one element more than the
    // operand count.
    return vscmVectorCons(int(operands.size()) + 1, vscmCons(head, list), 1);
}

vscmSexp Op(const char* name, std::initializer_list<vscmSexp> args) {
    return form(F(name), args);
}

vscmSexp Seq(std::initializer_list<vscmSexp> forms) {
    return form(K(vscmPrimSequence), forms);
}

vscmSexp Def(const char* name, vscmSexp value) {
    return V({K(vscmPrimDefine), S(name), value});
}

vscmSexp Addr(const char* name) {
    return V({K(vscmPrimAddress), S(name)});
}

void vscmDataRun(std::initializer_list<vscmDataCase> cases) {
    int row = 0;
    for (const auto& c : cases) {
        // Rows are numbered from 0, and the trace also carries the expected text, so a failure
        // names its case.
        SCOPED_TRACE("row " + std::to_string(row++) + ": " + c.shows);
        EXPECT_EQ(RunTree(c.tree()), c.shows);
    }
}
