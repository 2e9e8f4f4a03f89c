// vscmPrint.cc -- printed forms of Kestrelang values, character literal
// forms, formatted output ("printf", "sprintf"), the output procedure and
// its standard-output gate, and the printer's script functions.

#include "vscmPrint.h"

#include "kestrelMsg.h"
#include "vscmCallback.h"
#include "vscmEval.h"
#include "vscmEvalRec.h"
#include "vscmGc.h"
#include "vscmMsg.h"
#include "vscmPrim.h"
#include "vscmScan.h"
#include "vscmSym.h"

#include "qxBanner.h"
#include "qxEx.h"
#include "qxExit.h"
#include "qxSpFmt.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "qxSym.h"
#include "qxType.h"

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static qxStrBuf* printBuf;      // the text of vscmSexpToString and of message values
static qxStrBuf* stringBuf;     // the text of a "%s" conversion

static inline bool isCons(vscmSexp x) {
    return vscmTypeOf(x) == vscmTypeCons;
}

/*
 * ----------------------------------------------------------------------
 * Preferences and output procedures
 * ----------------------------------------------------------------------
 */

// The standard-output writer: the text as it is, no newline, no flush.
static void outputStdout(const char* text) {
    fputs(text, stdout);
}

// The procedure that drops every text.
static void outputDrop(const char*) {}

vscmOutputProc vscmSetOutput(vscmOutputProc proc) {
    vscmOutputProc previous = vscmOutputV;
    vscmOutputV = proc != nullptr ? proc : outputDrop;
    return previous;
}

/*
 * vscmSetStdout --
 *     Sets "stdout" and sends the output to standard output.
 * Results:
 *     The previous value of "stdout", as TRUE or FALSE.
 */
vscmSexp vscmSetStdout() {
    vscmSexp previous = vscmBool(int(vscmGetPrefVal("stdout")));
    qxWord on = 1;
    vscmChangePreference("stdout", &on);
    vscmOutputV = outputStdout;
    return previous;
}

/*
 * ----------------------------------------------------------------------
 * Character literal forms
 * ----------------------------------------------------------------------
 */

// The form of a character value, without the opening quote, onto out.
static void charForm(int c, std::string& out) {
    if (c >= 32 && c <= 126) {
        // An apostrophe or a backslash alone would not read back.
        if (c == '\'' || c == '\\') out += '\\';
        out += static_cast<char>(c);
        out += '\'';
        return;
    }
    for (int i = 0; i < vgScanNumKeysV; i++) {
        if (vgScanKeyValsV[i] != c) continue;
        if (c >= 256 || c == 127) {
            out += '\\';
            out += vgScanKeysV[i];
        } else {
            out += static_cast<char>(c);
        }
        out += '\'';
        return;
    }
    // Modifiers are read off values that are not negative; others are octal.
    int base = c & ~0x200;
    if (c >= 0 && base >= 256 && (base & 0x80)) {
        out += "\\^";
        charForm(c & ~0x80, out);
    } else if (c >= 0 && base < 32) {
        out += "\\^";
        charForm(c | 0x40, out);
    } else if (c >= 0 && (c & 0x200)) {
        out += "\\_";
        charForm(c & ~0x200, out);
    } else {
        char octal[24];
        snprintf(octal, sizeof octal, "\\%o'", static_cast<unsigned>(c));
        out += octal;
    }
}

int vscmOutInt2CharStr(int value, char* buffer, int size) {
    std::string form;
    charForm(value, form);
    if (size <= 0) return 1;
    size_t n = form.size() < size_t(size) ? form.size() : size_t(size) - 1;
    memcpy(buffer, form.data(), n);
    buffer[n] = '\0';
    return n < form.size() ? 1 : 0;
}

/*
 * ----------------------------------------------------------------------
 * Printed forms
 * ----------------------------------------------------------------------
 */

// A number with "%g"; the decimal point is "." whatever the program's
// locale, so that the scanner reads the text back.
static void printNumber(double value, vscmWriterProc w, void* ctx) {
    char text[64];
    snprintf(text, sizeof text, "%g", value);
    char point = localeconv()->decimal_point[0];
    if (point != '.') {
        for (char* p = text; *p != '\0'; p++) {
            if (*p == point) *p = '.';
        }
    }
    w(ctx, text);
}

// The parameters of a closure: names joined by ", ", a rest symbol with "...".
static void printParams(vscmSexp params, vscmWriterProc w, void* ctx, int depth) {
    const char* sep = "";
    for (; isCons(params); params = params->b.sexp) {
        w(ctx, sep);
        vscmPrintWith(params->a.sexp, w, ctx, depth);
        sep = ", ";
    }
    if (params != nullptr) {
        w(ctx, sep);
        vscmPrintWith(params, w, ctx, depth);
        w(ctx, "...");
    }
}

/*
 * printCallback --
 *     A native function of a callback record: its result typespec's name
 *     unless it returns nothing, its script name and its argument
 *     typespecs' names: "qxIntVT scale(qxIntVT, qxIntVT)".
 */
static void printCallback(vscmSexp x, vscmWriterProc w, void* ctx) {
    const vscmCallbackRec* rec = static_cast<const vscmCallbackRec*>(x->b.ptr);
    if (rec != nullptr && rec->result != nullptr && rec->result != qxVoidVT) {
        w(ctx, rec->result->name);
        w(ctx, " ");
    }
    w(ctx, x->a.name != nullptr ? x->a.name : "");
    w(ctx, "(");
    int n = rec != nullptr ? rec->nargs : 0;
    for (int i = 0; i < n && i < VSCM_CALLBACK_MAX_ARGS; i++) {
        if (i > 0) w(ctx, ", ");
        w(ctx, rec->args[i] != nullptr ? rec->args[i]->name : "");
    }
    w(ctx, ")");
}

/*
 * printTyped --
 *     A typespec cell: a string in double quotes with its control
 *     characters escaped, a character in its literal form, any other value
 *     as "#<" name " " text ">" with a backslash before each ">" of the text
 *     its type base formats.  A format that fails leaves its text empty.
 */
static void printTyped(vscmSexp x, vscmWriterProc w, void* ctx) {
    qxTypespec* ts = static_cast<qxTypespec*>(x->a.ptr);
    qxWord datum = x->b.word;
    if (ts != nullptr && ts->base == &qxStringTB) {
        w(ctx, "\"");
        if (datum != 0) {
            qxStrBuf* escaped = qxStrCvtToAsciiAlloc(reinterpret_cast<const char*>(datum));
            w(ctx, escaped->text);
            qxStrBufDestroy(escaped);
        }
        w(ctx, "\"");
        return;
    }
    if (ts == qxCharVT) {
        std::string form = "'";
        charForm(static_cast<int>(datum), form);
        w(ctx, form.c_str());
        return;
    }
    w(ctx, "#<");
    w(ctx, ts != nullptr && ts->name != nullptr ? ts->name : "");
    w(ctx, " ");
    if (ts != nullptr && ts->base != nullptr && ts->base->toString != nullptr) {
        qxStrBuf* text = qxStrBufCreate(64);
        qxExTry(qxExAll, [&] {
            ts->base->toString(&datum, ts->params, qxTypeEmitStrBuf, text);
        }, [&] {
            qxExDispose();
        });
        std::string escaped;
        for (int i = 0; i < text->length; i++) {
            if (text->text[i] == '>') escaped += '\\';
            escaped += text->text[i];
        }
        qxStrBufDestroy(text);
        w(ctx, escaped.c_str());
    }
    w(ctx, ">");
}

/*
 * printList --
 *     A chain of pairs: "`(" at the top of a depth-20 print, else "(";
 *     at most 20 elements, a pair that is its own rest ending the list
 *     like the 21st element, with " ..."; an improper tail after " . ".
 */
static void printList(vscmSexp x, vscmWriterProc w, void* ctx, int depth) {
    w(ctx, depth == VSCM_PRINT_DEPTH - 1 ? "`(" : "(");
    if (x->a.sexp == x) {
        w(ctx, ".");
    } else {
        vscmPrintWith(x->a.sexp, w, ctx, depth);
    }
    vscmSexp p = x;
    for (int further = 1;; further++) {
        vscmSexp next = p->b.sexp;
        if (!isCons(next) || next->gc == vscmGcForwarded) {
            if (next != nullptr) {
                w(ctx, " . ");
                vscmPrintWith(next, w, ctx, depth);
            }
            break;
        }
        if (further == 20 || next == p) {
            w(ctx, " ...");
            break;
        }
        w(ctx, " ");
        vscmPrintWith(next->a.sexp, w, ctx, depth);
        p = next;
    }
    w(ctx, ")");
}

/*
 * vscmPrintWith --
 *     Writes the printed form of a value through the writer, depth levels
 *     deep at most.  Printing never fails on a value: a depth so large that
 *     the native stack nears the evaluator's guard is cut there as well.
 */
void vscmPrintWith(vscmSexp x,              // the value
                   vscmWriterProc w,        // writer of each piece
                   void* ctx,               // its context
                   int depth)               // levels left
{
    if (--depth <= 0 || static_cast<char*>(__builtin_frame_address(0)) < vscmEvalStackLimitV) {
        w(ctx, "...");
        return;
    }
    if (x != nullptr && x->gc == vscmGcForwarded) {
        w(ctx, "#<GC Broken Heart: ");
        vscmPrintWith(x->a.sexp, w, ctx, depth);
        w(ctx, ">");
        return;
    }
    switch (vscmTypeOf(x)) {
    case vscmTypeNil:
        w(ctx, "nil");
        break;
    case vscmTypeCons:
        printList(x, w, ctx, depth);
        break;
    case vscmTypeFlonum:
        printNumber(x->a.num, w, ctx);
        break;
    case vscmTypeSymbol: case vscmTypeSubr0: case vscmTypeSubr1: case vscmTypeSubr2:
    case vscmTypeSubr3: case vscmTypeSubr4: case vscmTypeLsubr: case vscmTypeSpecialForm:
    case vscmTypeFsubr: case vscmTypeBool:
        w(ctx, x->a.name != nullptr ? x->a.name : "");
        break;
    case vscmTypeClosure:
        w(ctx, "func(");
        if (isCons(x->b.sexp)) printParams(x->b.sexp->a.sexp, w, ctx, depth);
        w(ctx, ")");
        break;
    case vscmTypeCallback:
        printCallback(x, w, ctx);
        break;
    case vscmTypeTypespec:
        printTyped(x, w, ctx);
        break;
    case vscmTypeComplex: {
        vscmSexp re = x->a.sexp, im = x->b.sexp;
        w(ctx, "(");
        printNumber(vscmTypeOf(re) == vscmTypeFlonum ? re->a.num : 0.0, w, ctx);
        w(ctx, ",");
        printNumber(vscmTypeOf(im) == vscmTypeFlonum ? im->a.num : 0.0, w, ctx);
        w(ctx, ")");
        break;
    }
    case vscmTypeVector:
        w(ctx, "[");
        for (int i = 0; i < vscmVectorLength(x); i++) {
            if (i > 0) w(ctx, " ");
            vscmPrintWith(vscmVectorElems(x)[i], w, ctx, depth);
        }
        w(ctx, "]");
        break;
    case vscmTypeTable: {
        char text[48];
        snprintf(text, sizeof text, "#<tableVT %u>", vscmTableOf(x) != nullptr ? qxSymSize(vscmTableOf(x)) : 0u);
        w(ctx, text);
        break;
    }
    case vscmTypeAddress:
        vscmPrintWith(x->a.sexp, w, ctx, depth);
        break;
    default: {
        char text[48];
        snprintf(text, sizeof text, "#<%d Unknown type>", vscmTypeOf(x));
        w(ctx, text);
        break;
    }
    }
}

static void appendString(void* out, const char* text) {
    static_cast<std::string*>(out)->append(text);
}

// The printed form at a depth, as a string.
static std::string printed(vscmSexp x, int depth = VSCM_PRINT_DEPTH) {
    std::string out;
    vscmPrintWith(x, appendString, &out, depth);
    return out;
}

static qxStrBuf* sharedBuf(qxStrBuf** buf) {
    if (*buf == nullptr) {
        *buf = qxStrBufCreate(static_cast<int32_t>(vscmGetPrefVal("outbuf")));
        qxOnExitAdd(qxExitAdapt<qxStrBufDestroy>, reinterpret_cast<qxWord>(*buf));
    }
    return *buf;
}

/*
 * vscmSexpToString --
 *     The printed form of a value, depth 20, in the shared print buffer.
 *     The text is made apart and copied in, so that a print reached from
 *     inside another (a type's format printing a script value) cannot
 *     disturb it.
 */
const char* vscmSexpToString(vscmSexp x) {
    std::string text = printed(x);
    qxStrBuf* buf = sharedBuf(&printBuf);
    qxStrBufClear(buf);
    qxStrBufAppendN(buf, text.data(), text.size());
    return buf->text;
}

/*
 * vscm_Text --
 *     The printed form of a value for the arguments of messages: that of
 *     vscmSexpToString cut to 511 characters, in the same buffer.
 */
const char* vscm_Text(vscmSexp x) {
    vscmSexpToString(x);
    if (printBuf->length > 511) {
        printBuf->length = 511;
        printBuf->text[511] = '\0';
    }
    return printBuf->text;
}

void vscmOutPrint(vscmSexp x) {
    std::string text = printed(x);
    vscmOutputV(text.c_str());
    vscmOutputV("\n");
}

// A new string cell of a copy of text (qxStringVT).
vscmSexp vscm_PrintString(const char* text) {
    return vscm_TypespecMake(qxStringVT, reinterpret_cast<qxWord>(qxStrCpy(text)));
}

/*
 * ----------------------------------------------------------------------
 * Formatted output
 * ----------------------------------------------------------------------
 */

// The text of a string cell, or null for any other value.
static const char* stringText(vscmSexp x) {
    if (vscmTypeOf(x) != vscmTypeTypespec) return nullptr;
    const qxTypespec* ts = static_cast<const qxTypespec*>(x->a.ptr);
    if (ts == nullptr || ts->base != &qxStringTB) return nullptr;
    return x->b.word != 0 ? reinterpret_cast<const char*>(x->b.word) : "";
}

static const qxTypespec* typespecOf(vscmSexp x) {
    return vscmTypeOf(x) == vscmTypeTypespec ? static_cast<const qxTypespec*>(x->a.ptr) : nullptr;
}

/*
 * intArgument --
 *     The integer of a d, i, o, u, x or X conversion: a flonum truncated
 *     toward zero with saturation (NaN: the 32-bit limit of its sign), an
 *     integer typed value, or for the "l" forms any typed value kept in
 *     its word.
 */
static bool intArgument(vscmSexp x, bool isLong, long* value) {
    if (vscmTypeOf(x) == vscmTypeFlonum) {
        double d = x->a.num;
        double lo = isLong ? double(LONG_MIN) : double(INT_MIN), hi = isLong ? double(LONG_MAX) : double(INT_MAX);
        if (std::isnan(d)) {
            *value = std::signbit(d) ? INT_MIN : INT_MAX;
        } else if (d <= lo) {
            *value = isLong ? LONG_MIN : INT_MIN;
        } else if (d >= hi) {
            *value = isLong ? LONG_MAX : INT_MAX;
        } else {
            *value = static_cast<long>(d);
        }
        return true;
    }
    const qxTypespec* ts = typespecOf(x);
    if (ts == nullptr || ts->base == nullptr) return false;
    if (ts->base == &qxIntTB || (isLong && ts->base->kind == qxTypeKindWord)) {
        *value = static_cast<long>(x->b.word);
        return true;
    }
    return false;
}

static bool doubleArgument(vscmSexp x, double* value) {
    if (vscmTypeOf(x) == vscmTypeFlonum) {
        *value = x->a.num;
        return true;
    }
    const qxTypespec* ts = typespecOf(x);
    if (ts == nullptr || ts->base != &qxFloatTB || x->b.word == 0) return false;
    *value = *reinterpret_cast<const double*>(x->b.word);
    return true;
}

// Widths and precisions beyond this are refused rather than padded.
static const int fmtMaxField = 65535;

// The state of one formatting.
struct FmtState {
    vscmSexp args;          // the arguments not yet used
    std::string out;        // the text so far
    int error;              // message number of a failure, or 0
    std::string errorText;  // its argument
};

// Formats one value into a 512-byte buffer and appends it.
template <class T>
static void appendFixed(std::string& out, const std::string& format, T value) {
    char text[512];
    snprintf(text, sizeof text, format.c_str(), value);
    out += text;
}

// Formats a text with a "%s" conversion, whatever its length, in the shared buffer.
static void appendText(std::string& out, const std::string& format, const char* text) {
    int n = snprintf(nullptr, 0, format.c_str(), text);
    if (n <= 0) return;
    qxStrBuf* buf = sharedBuf(&stringBuf);
    qxStrBufClear(buf);
    qxStrBuf_GrowFor(buf, size_t(n));
    snprintf(buf->text, size_t(n) + 1, format.c_str(), text);
    buf->length = n;
    out.append(buf->text, size_t(n));
}

static int fmtFail(FmtState* st, int number, const char* text) {
    st->error = number;
    st->errorText = text != nullptr ? text : "";
    return 0;
}

/*
 * fmtPiece --
 *     One piece of a format: literal text is copied, a conversion takes
 *     the next argument.  A failure is recorded in the state and ends the
 *     parse (the caller raises it once the parser has cleaned up).
 */
static int fmtPiece(qxSpFmtDesc* d, qxWord user) {
    FmtState* st = reinterpret_cast<FmtState*>(user);
    switch (qxSpFmtDescIs(d)) {
    case qxSpFmtText:
        st->out += d->text;
        return 1;
    case qxSpFmtBad:
        return fmtFail(st, KESTREL_FMT_INVALID, qxSpFmtDescStr(d));
    case qxSpFmtConv:
        break;
    default:
        return fmtFail(st, KESTREL_FMT_PIECE, qxSpFmtDescStr(d));
    }
    int type = qxSpFmtTypeOf(d->conversion);
    if (type == qxSpFmtPointer) return fmtFail(st, KESTREL_FMT_POINTER, d->text);
    if (!isCons(st->args)) return fmtFail(st, KESTREL_FMT_FEW, d->text);
    vscmSexp arg = st->args->a.sexp;
    st->args = st->args->b.sexp;
    if ((d->kind & (qxSpFmtWidthArg | qxSpFmtPrecArg)) || type == qxSpFmtIntPtr || type == qxSpFmtShortPtr ||
        type == qxSpFmtLongPtr) {
        return 1;
    }
    if (d->width > fmtMaxField || d->precision > fmtMaxField) return fmtFail(st, KESTREL_FMT_INVALID, d->text);
    // The conversion's text without an argument position.
    std::string spec = "%";
    if (d->flags != nullptr) spec += d->flags;
    if (d->width >= 0) spec += std::to_string(d->width);
    if (d->precision >= 0) spec += "." + std::to_string(d->precision);
    long integer;
    double real;
    switch (type) {
    case qxSpFmtInt:
    case qxSpFmtShort:
        if (!intArgument(arg, false, &integer)) return fmtFail(st, KESTREL_FMT_MISMATCH, d->text);
        appendFixed(st->out, spec + d->conversion, static_cast<int>(integer));
        return 1;
    case qxSpFmtLong:
        if (!intArgument(arg, true, &integer)) return fmtFail(st, KESTREL_FMT_MISMATCH, d->text);
        appendFixed(st->out, spec + d->conversion, integer);
        return 1;
    case qxSpFmtDouble:
        if (!doubleArgument(arg, &real)) return fmtFail(st, KESTREL_FMT_MISMATCH, d->text);
        appendFixed(st->out, spec + d->conversion, real);
        return 1;
    case qxSpFmtChar: {
        if (typespecOf(arg) != qxCharVT) return fmtFail(st, KESTREL_FMT_MISMATCH, d->text);
        std::string form;
        charForm(static_cast<int>(arg->b.word), form);
        form.pop_back();   // the closing quote
        appendText(st->out, spec + "s", form.c_str());
        return 1;
    }
    case qxSpFmtString: {
        const char* text = stringText(arg);
        std::string value = text != nullptr ? std::string(text) : printed(arg);
        appendText(st->out, spec + "s", value.c_str());
        return 1;
    }
    default:
        return fmtFail(st, KESTREL_FMT_INVALID, d->text);
    }
}

/*
 * formatArgs --
 *     The text of "printf" and "sprintf": the format string and its
 *     arguments.
 * Side effects:
 *     Messages 4011 (format not a string), 4907, 4908, 4909, 4910, 4911
 *     and 4912 (arguments left over, printed).
 */
static std::string formatArgs(vscmSexp args) {
    vscmSexp format = isCons(args) ? args->a.sexp : nullptr;
    const char* text = stringText(format);
    if (text == nullptr) vscm_Err(format, KESTREL_NOT_STRING, vscm_Text(format));
    FmtState st = {args->b.sexp, std::string(), 0, std::string()};
    qxSpFmtParse(text, fmtPiece, reinterpret_cast<qxWord>(&st));
    if (st.error != 0) vscm_Err(format, st.error, st.errorText.c_str());
    if (st.args != nullptr) vscm_Err(format, KESTREL_FMT_MANY, vscm_Text(st.args));
    return st.out;
}

/*
 * ----------------------------------------------------------------------
 * Script functions
 * ----------------------------------------------------------------------
 */

// The language's name and version in its banner.
static const char* const kestrelName = "Kestrelang";
static const char* const kestrelVersion = "5.2a";

// "banner_str" (name, version): the tool banner of both strings.
static vscmSexp bannerStr(vscmSexp name, vscmSexp version) {
    const char* n = stringText(name);
    if (n == nullptr) vscm_Err(name, KESTREL_NOT_STRING, vscm_Text(name));
    const char* v = stringText(version);
    if (v == nullptr) vscm_Err(version, KESTREL_NOT_STRING, vscm_Text(version));
    char banner[QX_BANNER_SIZE];
    return vscm_PrintString(qxBannerStr(banner, n, v));
}

static vscmSexp bannerKestrel() {
    char banner[QX_BANNER_SIZE];
    return vscm_PrintString(qxBannerStr(banner, kestrelName, kestrelVersion));
}

static vscmSexp obj2string(vscmSexp x) {
    return vscm_PrintString(printed(x).c_str());
}

static vscmSexp print(vscmSexp x) {
    vscmOutPrint(x);
    return nullptr;
}

static vscmSexp printf_(vscmSexp args) {
    std::string text = formatArgs(args);
    vscmOutputV(text.c_str());
    return nullptr;
}

static vscmSexp sprintf_(vscmSexp args) {
    return vscm_PrintString(formatArgs(args).c_str());
}

// "%-24s = %s" of a name and a value, cut to max characters, and "\n".
static std::string variableLine(vscmSexp name, vscmSexp value, size_t max) {
    std::string line = printed(name);
    if (line.size() < 24) line.resize(24, ' ');
    line += " = ";
    line += printed(value);
    if (line.size() > max) line.resize(max);
    return line + "\n";
}

static int tableLine(qxWord value, const void* key, qxWord lines, qxWord max) {
    vscmSexp pair = reinterpret_cast<vscmSexp>(value);
    vscmSexp v = isCons(pair) ? pair->a.sexp : pair;
    reinterpret_cast<std::vector<std::string>*>(lines)->push_back(
        variableLine(static_cast<vscmSexp>(const_cast<void*>(key)), v, size_t(max)));
    return 1;
}

/*
 * printPackage --
 *     "print_package" (env): each frame as "Frame N" and one line per
 *     variable; a table frame lists its table.
 * Side effects:
 *     Messages 4016 (not a list) and 4906 (a frame not a pair).
 */
static vscmSexp printPackage(vscmSexp env) {
    if (env != nullptr && !isCons(env)) vscm_Err(env, KESTREL_NOT_ENV, vscm_Text(env));
    int number = 1;
    for (vscmSexp p = env; isCons(p); p = p->b.sexp, number++) {
        vscmSexp frame = p->a.sexp;
        if (!isCons(frame)) vscm_Err(frame, KESTREL_FRAME_NOT_PAIR, vscm_Text(frame));
        std::vector<std::string> lines;
        vscmSexp head = frame->a.sexp;
        if (vscmTypeOf(head) == vscmTypeTable) {
            qxSymLoop(vscmTableOf(head), tableLine, reinterpret_cast<qxWord>(&lines), 511);
        } else if (head == nullptr || isCons(head)) {
            vscmSexp values = frame->b.sexp;
            // The pairs of the value list are the variables' value pairs.
            for (vscmSexp v = head; isCons(v) && isCons(values); v = v->b.sexp, values = values->b.sexp) {
                lines.push_back(variableLine(v->a.sexp, values->a.sexp, 511));
            }
        }
        std::string title = "Frame " + std::to_string(number) + "\n";
        vscmOutputV(title.c_str());
        for (const auto& line : lines) vscmOutputV(line.c_str());
    }
    return nullptr;
}

static int symbolLine(qxWord value, const void*, qxWord lines, qxWord) {
    vscmSexp symbol = reinterpret_cast<vscmSexp>(value);
    reinterpret_cast<std::vector<std::string>*>(lines)->push_back(
        variableLine(symbol, symbol->b.sexp, 79));
    return 1;
}

// "print_symtable" (): one line per interned symbol and its global value.
static vscmSexp printSymtable() {
    std::vector<std::string> lines;
    qxSymLoop(vscmSymTableV, symbolLine, reinterpret_cast<qxWord>(&lines), 0);
    for (const auto& line : lines) vscmOutputV(line.c_str());
    return nullptr;
}

// The flag of TRUE or FALSE; message 4015 for anything else.
static qxWord truthArgument(vscmSexp x) {
    if (x != vscmTrue() && x != vscmFalse()) vscm_Err(x, KESTREL_NOT_TRUTH, vscm_Text(x));
    return x == vscmTrue();
}

static vscmSexp setStdout(vscmSexp flag) {
    qxWord on = truthArgument(flag);
    vscmSexp previous = vscmBool(int(vscmGetPrefVal("stdout")));
    vscmChangePreference("stdout", &on);
    vscmOutputV = on ? outputStdout : outputDrop;
    return previous;
}

static vscmSexp setVerbose(vscmSexp flag) {
    qxWord on = truthArgument(flag);
    vscmSexp previous = vscmBool(int(vscmGetPrefVal("verbose")));
    vscmChangePreference("verbose", &on);
    return previous;
}

/*
 * vscmPrintInit --
 *     Creates the shared buffers (capacity "outbuf"), sends the output to
 *     standard output when "stdout" is on, and registers the script
 *     functions globally.
 */
void vscmPrintInit() {
    sharedBuf(&printBuf);
    sharedBuf(&stringBuf);
    if (vscmGetPrefVal("stdout")) vscmOutputV = outputStdout;
    vscmInitSubr("banner_str", vscmTypeSubr2, vscmFnOf(static_cast<vscmSubr2>(bannerStr)));
    vscmInitSubr("banner_kestrel", vscmTypeSubr0, vscmFnOf(static_cast<vscmSubr0>(bannerKestrel)));
    vscmInitSubr("obj2string", vscmTypeSubr1, vscmFnOf(static_cast<vscmSubr1>(obj2string)));
    vscmInitSubr("print", vscmTypeSubr1, vscmFnOf(static_cast<vscmSubr1>(print)));
    vscmInitSubr("printf", vscmTypeLsubr, vscmFnOf(static_cast<vscmLsubr>(printf_)));
    vscmInitSubr("sprintf", vscmTypeLsubr, vscmFnOf(static_cast<vscmLsubr>(sprintf_)));
    vscmInitSubr("print_package", vscmTypeSubr1, vscmFnOf(static_cast<vscmSubr1>(printPackage)));
    vscmInitSubr("print_symtable", vscmTypeSubr0, vscmFnOf(static_cast<vscmSubr0>(printSymtable)));
    vscmInitSubr("set_stdout", vscmTypeSubr1, vscmFnOf(static_cast<vscmSubr1>(setStdout)));
    vscmInitSubr("set_verbose", vscmTypeSubr1, vscmFnOf(static_cast<vscmSubr1>(setVerbose)));
}
