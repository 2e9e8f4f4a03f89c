// vscmParse.cc -- the parser's entry points, the statement reader, the
// parse error report, and the builders of the syntax tree: loops rewritten
// into catch forms, functions with their argument checks, structs,
// multiple assignment, and the final conversion of lists to vectors.

#include "vscmParse.h"

#include "kestrelMsg.h"
#include "vscmEval.h"
#include "vscmMsg.h"
#include "vscmPrim.h"
#include "vscmPrint.h"
#include "vscmScan.h"
#include "vscmSym.h"

#include "qxErrReport.h"
#include "qxEx.h"
#include "qxStrBuf.h"
#include "qxType.h"

#include <cstdio>
#include <string>
#include <vector>

vscmSexp vscmParseResultV;

static inline bool isCons(vscmSexp x) {
    return vscmTypeOf(x) == vscmTypeCons;
}
static inline vscmSexp car(vscmSexp x) {
    return x->a.sexp;
}
static inline vscmSexp cdr(vscmSexp x) {
    return x->b.sexp;
}

/*
 * ----------------------------------------------------------------------
 * Lists and heads
 * ----------------------------------------------------------------------
 */

// A new list of the items, in order.
vscmSexp vscm_Form(std::initializer_list<vscmSexp> items) {
    vscmSexp list = nullptr;
    for (auto it = items.end(); it != items.begin();) list = vscmCons(*--it, list);
    return list;
}

/*
 * vscm_Head --
 *     The cell the parser puts at the head of a form: the key cell or the
 *     native-function cell of a slot of vscmPrimV.
 * Side effects:
 *     A pre-condition failure when start-up has not filled the slot, so
 *     that no tree is built with a missing operator.
 */
vscmSexp vscm_Head(int slot) {
    vscmSexp head = vscmPrimV[slot];
    if (head == nullptr) {
        qxExThrow2(qxExPreCond, VSCM_MSG_FILE, qxErrSevError,
                   "vscmParse: an operator cell of the parser is missing");
    }
    return head;
}

// Turns a list around in place.
vscmSexp vscm_Reverse(vscmSexp list) {
    vscmSexp done = nullptr;
    while (isCons(list)) {
        vscmSexp next = cdr(list);
        list->b.sexp = done;
        done = list;
        list = next;
    }
    return done;
}

/*
 * A list gathered in order is held, until it is complete, by its last
 * pair, whose rest is the first pair (a ring): an item is added with one
 * pair, and closing the ring gives the list without a walk over it.
 */
vscmSexp vscm_RingStart(vscmSexp item) {
    vscmSexp pair = vscmCons(item, nullptr);
    pair->b.sexp = pair;
    return pair;
}

vscmSexp vscm_RingAdd(vscmSexp ring, vscmSexp item) {
    vscmSexp pair = vscmCons(item, cdr(ring));
    ring->b.sexp = pair;
    return pair;
}

vscmSexp vscm_RingClose(vscmSexp ring) {
    vscmSexp first = cdr(ring);
    ring->b.sexp = nullptr;
    return first;
}

// A parameter list in source order from the reversed one the grammar
// gathers; a rest parameter's symbol stays itself.
vscmSexp vscm_ParseParams(vscmSexp paramList) {
    return isCons(paramList) ? vscm_Reverse(paramList) : paramList;
}

/*
 * vscmMakeSequence --
 *     (sequence . list) for a list of two or more elements, else its only
 *     element (nil for the empty list).
 */
vscmSexp vscmMakeSequence(vscmSexp list) {
    if (!isCons(list)) return nullptr;
    if (!isCons(cdr(list))) return car(list);
    return vscmCons(vscm_Head(vscmPrimSequence), list);
}

/*
 * ----------------------------------------------------------------------
 * Jumps, loops and functions
 * ----------------------------------------------------------------------
 */

enum { jumpBreak = 1, jumpContinue = 2, jumpReturn = 4 };

/*
 * jumpScan --
 *     The exits a form contains: its elements are walked, and each element
 *     that is a list is scanned in turn; the walk of a list stops at the
 *     first break, continue or return head it meets, and its enclosing
 *     list goes on.  A (catch TAG BODY) form contributes only its BODY.
 *     Unless enterWhile is set, nested while loops are not entered: their
 *     exits are their own.  The lists being walked wait on a stack of the
 *     walk's own, so that no nesting reaches the native stack; the stack
 *     is kept from walk to walk (walks do not nest), so that a parse does
 *     not allocate it per function.
 * Results:
 *     jumpBreak, jumpContinue and jumpReturn or-ed together.
 */
static int jumpScan(vscmSexp form, bool enterWhile) {
    int flags = 0;
    static std::vector<vscmSexp> rests;   // the elements still to walk, per list
    rests.clear();
    auto enter = [&](vscmSexp x) {
        while (isCons(x)) {
            vscmSexp head = car(x);
            if (!enterWhile && head == vscmPrimV[vscmPrimWhile]) return;
            if (head != vscmPrimV[vscmPrimCatch] || !isCons(cdr(x)) || !isCons(cdr(cdr(x)))) {
                rests.push_back(x);
                return;
            }
            x = car(cdr(cdr(x)));
        }
    };
    enter(form);
    while (!rests.empty()) {
        vscmSexp p = rests.back();
        if (!isCons(p)) {
            rests.pop_back();
            continue;
        }
        vscmSexp e = car(p);
        rests.back() = cdr(p);
        int exit = e == vscmPrimV[vscmPrimBreak] ? jumpBreak
                 : e == vscmPrimV[vscmPrimContinue] ? jumpContinue
                 : e == vscmPrimV[vscmPrimReturn] ? jumpReturn : 0;
        if (exit != 0) {
            flags |= exit;
            rests.pop_back();
        } else {
            enter(e);
        }
    }
    return flags;
}

// (catch EXIT BODY) for the key of an exit.
static vscmSexp catchOf(int exitSlot, vscmSexp body) {
    return vscm_Form({vscm_Head(vscmPrimCatch), vscm_Head(exitSlot), body});
}

/*
 * vscm_ParseLambda --
 *     The lambda builder: each typed parameter (TYPE . NAME) of the list is
 *     replaced in place by NAME and checked first in the body by
 *     (*check_arg_types* NAME1 TYPE1 ...); with returnCatch, a body that
 *     contains a return is wrapped as (catch return BODY).
 * Results:
 *     (lambda PARAMS BODY).
 */
vscmSexp vscm_ParseLambda(vscmSexp params, vscmSexp body, int returnCatch) {
    vscmSexp checks = nullptr;   // NAME TYPE pairs, last first
    for (vscmSexp p = params; isCons(p); p = cdr(p)) {
        vscmSexp param = car(p);
        if (!isCons(param)) continue;
        p->a.sexp = cdr(param);
        checks = vscmCons(car(param), vscmCons(cdr(param), checks));
    }
    if (checks != nullptr) {
        // checks holds TYPEn NAMEn ... TYPE1 NAME1: reversed it is in order.
        vscmSexp check = vscmCons(vscm_Head(vscmPrimCheckArgTypes), vscm_Reverse(checks));
        if (body == nullptr) {
            body = check;
        } else if (isCons(body) && car(body) == vscmPrimV[vscmPrimSequence]) {
            body->b.sexp = vscmCons(check, cdr(body));
        } else {
            body = vscm_Form({vscm_Head(vscmPrimSequence), check, body});
        }
    }
    if (returnCatch && (jumpScan(body, true) & jumpReturn)) body = catchOf(vscmPrimReturn, body);
    return vscm_Form({vscm_Head(vscmPrimLambda), params, body});
}

/*
 * vscm_ParseWhile --
 *     while (COND) BODY: (while COND BODY), with (catch continue BODY) when
 *     the body continues and wrapped in (catch break ...) when it breaks.
 */
vscmSexp vscm_ParseWhile(vscmSexp cond, vscmSexp body) {
    int flags = jumpScan(body, false);
    if (flags & jumpContinue) body = catchOf(vscmPrimContinue, body);
    vscmSexp loop = vscm_Form({vscm_Head(vscmPrimWhile), cond, body});
    return (flags & jumpBreak) ? catchOf(vscmPrimBreak, loop) : loop;
}

/*
 * vscm_ParseFor --
 *     for (INIT; COND; STEP) BODY: (sequence INIT (while COND (sequence BODY
 *     STEP))); a continue wraps BODY alone, so that STEP still runs; a
 *     break wraps the while loop, or the whole sequence when the body also
 *     continues.
 */
vscmSexp vscm_ParseFor(vscmSexp init, vscmSexp cond, vscmSexp step, vscmSexp body) {
    int flags = jumpScan(body, false);
    if (flags & jumpContinue) body = catchOf(vscmPrimContinue, body);
    vscmSexp loop = vscm_Form({vscm_Head(vscmPrimWhile), cond,
                               vscm_Form({vscm_Head(vscmPrimSequence), body, step})});
    vscmSexp seq = vscm_Head(vscmPrimSequence);
    if (!(flags & jumpBreak)) return vscm_Form({seq, init, loop});
    if (flags & jumpContinue) return catchOf(vscmPrimBreak, vscm_Form({seq, init, loop}));
    return vscm_Form({seq, init, catchOf(vscmPrimBreak, loop)});
}

/*
 * vscm_ParseForeach --
 *     foreach (VARS; ITER(ARGS)) BODY: the call (ITER CLOSURE A1 ... An) of
 *     the iterator with the closure (lambda VARS BODY) it calls per item;
 *     a continue wraps the body, a break the call.  The closure gets the
 *     return catch only when the body breaks without continuing.
 */
vscmSexp vscm_ParseForeach(vscmSexp vars, vscmSexp iter, vscmSexp args, vscmSexp body) {
    int flags = jumpScan(body, false);
    if (flags & jumpContinue) body = catchOf(vscmPrimContinue, body);
    bool returnCatch = (flags & jumpBreak) && !(flags & jumpContinue);
    vscmSexp closure = vscm_ParseLambda(vars, body, returnCatch);
    vscmSexp call = vscmCons(iter, vscmCons(closure, args));
    return (flags & jumpBreak) ? catchOf(vscmPrimBreak, call) : call;
}

/*
 * ----------------------------------------------------------------------
 * Other forms
 * ----------------------------------------------------------------------
 */

/*
 * vscm_ParseField --
 *     OBJ.FIELD: (evalq FIELD OBJ).
 * Side effects:
 *     A field that is not a symbol is reported (message 5220, at the
 *     current file and line) and the parse goes on.
 */
vscmSexp vscm_ParseField(vscmSexp obj, vscmSexp field) {
    if (!vscmIsSymbol(field)) {
        const char* file = vscmFilenameText(vscmFilenameV);
        const char* location = file != nullptr ? qxErrLocationLine(file, vscmLineNumberV) : nullptr;
        qxErrOutBuild(nullptr, location, VSCM_MSG_FILE, KESTREL_PARSE_FIELD);
    }
    return vscm_Form({vscm_Head(vscmPrimEvalq), field, obj});
}

/*
 * vscm_ParseComplex --
 *     (A, B): the complex constant when both parts are numbers (the real
 *     number when the imaginary component is 0), else (complex A B).
 */
vscmSexp vscm_ParseComplex(vscmSexp re, vscmSexp im) {
    if (vscmTypeOf(re) != vscmTypeFlonum || vscmTypeOf(im) != vscmTypeFlonum) {
        return vscm_Form({vscm_Head(vscmPrimComplex), re, im});
    }
    if (im->a.num == 0.0) return re;
    vscmSexp z = vscmMakeSexp(vscmTypeComplex);
    z->a.sexp = re;
    z->b.sexp = im;
    return z;
}

/*
 * vscm_ParseMultiAssign --
 *     < N1, ..., Nk > OP E: (sequence (:= **tmp** E) (OP N1 (index_ref
 *     **tmp** 0)) ... (OP Nk (index_ref **tmp** k-1)) (= **tmp** nil)).
 */
vscmSexp vscm_ParseMultiAssign(vscmSexp names, int opSlot, vscmSexp value) {
    vscmSexp tmp = vscmStaticStringToSymbol("**tmp**");
    vscmSexp items = vscmCons(vscm_Form({vscm_Head(vscmPrimDefine), tmp, value}), nullptr);
    int i = 0;
    for (vscmSexp p = names; isCons(p); p = cdr(p), i++) {
        vscmSexp ref = vscm_Form({vscm_Head(vscmPrimIndexRef), tmp, vscmFlocons(i)});
        items = vscmCons(vscm_Form({vscm_Head(opSlot), car(p), ref}), items);
    }
    items = vscmCons(vscm_Form({vscm_Head(vscmPrimAssign), tmp, nullptr}), items);
    return vscmCons(vscm_Head(vscmPrimSequence), vscm_Reverse(items));
}

/*
 * vscmMakeStruct --
 *     A struct declaration from its fields, last to first, each (NAME .
 *     DEFAULT), and the names it is bound to: the call (CTOR (list (quote
 *     Fn) ... (quote F1)) Dn ... D1) of CTOR = (evalq defstruct kestrel);
 *     with names, (:= Ni CALL) for each name, last first, each with a call
 *     of its own, joined as a sequence.
 */
vscmSexp vscmMakeStruct(vscmSexp fields, vscmSexp names) {
    auto call = [&] {
        vscmSexp quoted = nullptr, defaults = nullptr;
        for (vscmSexp f = fields; isCons(f); f = cdr(f)) {
            quoted = vscmCons(vscm_Form({vscm_Head(vscmPrimQuote), car(car(f))}), quoted);
            defaults = vscmCons(cdr(car(f)), defaults);
        }
        vscmSexp ctor = vscm_Form({vscm_Head(vscmPrimEvalq), vscmStaticStringToSymbol("defstruct"),
                                   vscmStaticStringToSymbol("kestrel")});
        vscmSexp nameList = vscmCons(vscm_Head(vscmPrimList), vscm_Reverse(quoted));
        return vscmCons(ctor, vscmCons(nameList, vscm_Reverse(defaults)));
    };
    if (names == nullptr) return call();
    vscmSexp items = nullptr;
    for (vscmSexp n = names; isCons(n); n = cdr(n)) {
        items = vscmCons(vscm_Form({vscm_Head(vscmPrimDefine), car(n), call()}), items);
    }
    return vscmMakeSequence(items);
}

/*
 * ----------------------------------------------------------------------
 * Conversion to vectors
 * ----------------------------------------------------------------------
 */

/*
 * vscm_ParseConvert --
 *     The tree with every list turned into a vector of its converted
 *     elements; each vector records the file and line of its list's first
 *     pair.  Lists are taken in the order of their first pairs; the lists
 *     whose vectors are being filled wait on a stack of the conversion's
 *     own, so that no nesting reaches the native stack.
 * Side effects:
 *     Message 4005 for a list that does not end in nil (a typed or rest
 *     parameter of "declare").
 */
vscmSexp vscm_ParseConvert(vscmSexp tree) {
    struct Filling {
        vscmSexp vector;
        vscmSexp rest;      // the list's elements still to convert
        int next;           // the element they start at
    };
    std::vector<Filling> stack;
    // The vector of a list, its elements left to fill.
    auto start = [&](vscmSexp list) {
        int n = 0;
        vscmSexp p = list;
        for (; isCons(p); p = cdr(p)) n++;
        if (p != nullptr) vscm_Err(list, KESTREL_NOT_PAIR, vscm_Text(list));
        vscmFilenameV = list->file;
        vscmLineNumberV = list->line;
        vscmSexp v = vscmVectorCons(n, nullptr, 0);
        stack.push_back({v, list, 0});
        return v;
    };
    if (!isCons(tree)) return tree;
    vscmSexp root = start(tree);
    while (!stack.empty()) {
        Filling& top = stack.back();
        if (!isCons(top.rest)) {
            stack.pop_back();
            continue;
        }
        vscmSexp e = car(top.rest);
        vscmSexp* slot = vscmVectorElems(top.vector) + top.next++;
        top.rest = cdr(top.rest);
        *slot = isCons(e) ? start(e) : e;
    }
    return root;
}

/*
 * ----------------------------------------------------------------------
 * Errors
 * ----------------------------------------------------------------------
 */

void vscmParseError(const char* text) {
    char report[128];
    if (vscm_ScanIsString()) {
        snprintf(report, sizeof report, "col %d, %s - `%s'", vscm_ScanColumn(), text, vscmScanTextV);
    } else {
        snprintf(report, sizeof report, "%s - `%s'", text, vscmScanTextV);
    }
    int line = vscmLineNumberV;
    vscm_ScanDiscard();
    vscmLineNumberV = line;
    vscmErrjmpOkV = 1;
    vscmSexp at = vscm_TypespecMake(qxStringVT, reinterpret_cast<qxWord>(qxStrCpy(report)));
    vscm_Err(at, KESTREL_PARSE_ERROR, static_cast<const char*>(report));
}

/*
 * ----------------------------------------------------------------------
 * Entry points
 * ----------------------------------------------------------------------
 */

/*
 * vscmParseInit --
 *     Allocates the scanner's buffers and installs the parse of strings for
 *     the evaluator's "eval_string" and the reading of vscmVT values.
 */
void vscmParseInit() {
    vscm_ScanInit();
    vscmParseLineProcV = vscmParseLine;
}

void vscmParseReset() {
    vscmFilenameV = 0;
    vscmLineNumberV = 0;
    vscm_ScanReset();
}

/*
 * vscm_ParseString --
 *     Parses the statements of a string.
 * Results:
 *     The tree, as lists.
 * Side effects:
 *     Resets the parser before and after; any failure passes on after the
 *     reset.
 */
vscmSexp vscm_ParseString(const char* text) {
    qxExTry(qxExAll, [&] {
        vscmParseReset();
        vscm_ScanSetString(text);
        vscm_ParseRun();
    }, [&] {
        vscmParseResultV = nullptr;
        vscmParseReset();
        qxExThrow(qxExTagV, qxExErrV);
    });
    vscmSexp tree = vscmParseResultV;
    vscmParseResultV = nullptr;
    vscmParseReset();
    return tree;
}

/*
 * vscmParseLine --
 *     Parses the statements of a string and evaluates them in an
 *     environment.
 * Results:
 *     The value of the last statement (nil without statements).
 * Side effects:
 *     The parser is reset before and after; any failure (of the parse, the
 *     conversion or the evaluation) passes on after the reset.
 */
vscmSexp vscmParseLine(const char* text, vscmSexp env) {
    vscmSexp value = nullptr;
    qxExTry(qxExAll, [&] {
        vscmSexp tree = vscm_ParseConvert(vscm_ParseString(text));
        vscmParseReset();
        value = vscmEval(tree, env);
    }, [&] {
        vscmParseReset();
        qxExThrow(qxExTagV, qxExErrV);
    });
    return value;
}

/*
 * vscmParseNextStatement --
 *     Reads the next complete statement of a stream and evaluates it with
 *     vscmParseLine; text after the last complete statement is not
 *     evaluated.
 * Results:
 *     Its value; nil at the end of the input.
 * Side effects:
 *     Failures pass on after the text is freed.
 */
vscmSexp vscmParseNextStatement(FILE* stream, vscmSexp env, int* atEnd, int* lineCount) {
    qxStrBuf* text = vscmParseGetNextStmt(stream, atEnd, lineCount);
    if (*atEnd) {
        qxStrBufDestroy(text);
        return nullptr;
    }
    vscmSexp value = nullptr;
    qxExTry(qxExAll, [&] {
        value = vscmParseLine(text->text, env);
    }, [&] {
        qxStrBufDestroy(text);
        qxExThrow(qxExTagV, qxExErrV);
    });
    qxStrBufDestroy(text);
    return value;
}

/*
 * vscmParseFile --
 *     Parses a whole file.  The caller has set the current file name and
 *     line, which the cells record.
 * Results:
 *     The converted tree of the file.
 * Side effects:
 *     Message 5204 with the path first when "verbose" is on; 5203 at the
 *     location cell when the file does not open.  The file is closed and
 *     the source is the file source again in every case.
 */
vscmSexp vscmParseFile(const char* path, vscmSexp location) {
    if (vscmGetPrefVal("verbose")) vscm_Note(KESTREL_PARSE_VERBOSE, path);
    FILE* stream = fopen(path, "r");
    if (stream == nullptr) vscm_Err(location, KESTREL_PARSE_NO_FILE, path);
    vscm_ScanInit();
    vscmScanBginV = vscmScanNormal;
    vscm_ScanSetFile(stream);
    qxExTry(qxExAll, [&] {
        vscm_ParseRun();
    }, [&] {
        fclose(stream);
        vscmParseResultV = nullptr;
        vscmScanBginV = vscmScanNormal;
        vscm_ScanSetFile(nullptr);
        qxExThrow(qxExTagV, qxExErrV);
    });
    fclose(stream);
    vscm_ScanSetFile(nullptr);
    vscmSexp tree = vscmParseResultV;
    vscmParseResultV = nullptr;
    return vscm_ParseConvert(tree);
}

/*
 * ----------------------------------------------------------------------
 * The statement reader
 * ----------------------------------------------------------------------
 */

/*
 * vscmParseGetNextStmt --
 *     Reads the text of the next complete statement from a stream without
 *     parsing it: up to a ";" or a "}" that leaves no brace, parenthesis
 *     or bracket open, outside strings and character literals.  A carriage
 *     return before a newline and "/" "*" comments are dropped; newlines
 *     outside strings and character literals are counted.
 * Results:
 *     A new string buffer (qxStrBufDestroy); at the end of the input
 *     *atEnd is set to 1.
 * Side effects:
 *     Message 5217 with the text read (at most 70 characters) when the
 *     input ends inside a string, a character literal or an open bracket;
 *     the buffer is then freed.  The stream is read without stdio's lock:
 *     it is the caller's alone while a statement is read.
 */
qxStrBuf* vscmParseGetNextStmt(FILE* stream, int* atEnd, int* lineCount) {
    qxStrBuf* text = qxStrBufCreate(256);
    int braces = 0, parens = 0, brackets = 0;
    bool inString = false, inChar = false, escape = false;
    for (;;) {
        int c = getc_unlocked(stream);
        if (c == EOF) {
            *atEnd = 1;
            if (inString || inChar || braces != 0 || parens != 0 || brackets != 0) {
                std::string read(text->text, size_t(text->length));
                qxStrBufDestroy(text);
                vscm_Err(nullptr, KESTREL_PARSE_OPEN_STMT, read.c_str());
            }
            return text;
        }
        if (c == '\r') {
            int next = getc_unlocked(stream);
            if (next == '\n') {
                c = next;
            } else if (next != EOF) {
                ungetc(next, stream);
            }
        }
        bool quoted = inString || inChar;
        if (c == '/' && !quoted) {
            int next = getc_unlocked(stream);
            if (next == '*') {
                int prev = 0;
                while ((c = getc_unlocked(stream)) != EOF && !(prev == '*' && c == '/')) {
                    if (c == '\n') (*lineCount)++;
                    prev = c;
                }
                escape = false;
                continue;
            }
            if (next != EOF) ungetc(next, stream);
        }
        bool escaped = escape;
        escape = c == '\\' ? !escape : false;
        qxStrBufAppendChar(text, c);
        if (c == '"' && !escaped && !inChar) {
            inString = !inString;
        } else if (c == '\'' && !escaped && !inString) {
            inChar = !inChar;
        }
        if (quoted && (inString || inChar)) continue;
        switch (c) {
        case '\n':
            (*lineCount)++;
            break;
        case '{': braces++; break;
        case '(': parens++; break;
        case '[': brackets++; break;
        case ')': parens--; break;
        case ']': brackets--; break;
        case '}':
            if (--braces == 0 && parens == 0 && brackets == 0) return text;
            break;
        case ';':
            if (braces == 0 && parens == 0 && brackets == 0) return text;
            break;
        default:
            break;
        }
    }
}
