// vscmMsg.cc -- numbered messages of the interpreter: failures located at
// cells, notes through the output procedure, and the short printed form of
// values that their arguments use.

#include "vscmMsg.h"

#include "kestrelMsg.h"
#include "qxErr.h"
#include "qxEx.h"
#include "qxStrBuf.h"
#include "qxType.h"

#include <cstdarg>
#include <cstdio>
#include <string>

int vscmErrjmpOkV = 1;
int vscmNointerruptV = 0;

static void outputNothing(const char*) {}
void (*vscmOutputV)(const char* text) = outputNothing;

/*
 * vscm_NoteArgs --
 *     Writes a numbered message of "kestrel", and a newline, through the
 *     output procedure.
 */
void vscm_NoteArgs(int number,                 // message number of "kestrel"
                   const qxMsgArgs* kinds,     // kinds of the arguments
                   ...)                        // the arguments
{
    va_list args;
    va_start(args, kinds);
    qxErr* note = qxErrBuildArgsVa(nullptr, VSCM_MSG_FILE, number, kinds, args);
    va_end(args);
    std::string text = qxErrText(note);
    qxErrDestroy(note);
    text += "\n";
    vscmOutputV(text.c_str());
}

// Appends the printed form of x to out, at most depth levels deep.
static void textOf(vscmSexp x, std::string& out, int depth) {
    char number[64];
    if (--depth <= 0) {
        out += "...";
        return;
    }
    if (x != nullptr && x->gc == vscmGcForwarded) {
        out += "#<GC Broken Heart: ";
        textOf(x->a.sexp, out, depth);
        out += ">";
        return;
    }
    switch (vscmTypeOf(x)) {
    case vscmTypeNil:
        out += "nil";
        break;
    case vscmTypeCons: {
        out += "(";
        int n = 0;
        for (; vscmTypeOf(x) == vscmTypeCons && n < 20; x = x->b.sexp, n++) {
            if (n > 0) out += " ";
            textOf(x->a.sexp, out, depth);
        }
        if (x != nullptr) {
            out += vscmTypeOf(x) == vscmTypeCons ? " ..." : " . ";
            if (vscmTypeOf(x) != vscmTypeCons) textOf(x, out, depth);
        }
        out += ")";
        break;
    }
    case vscmTypeFlonum:
        snprintf(number, sizeof number, "%g", x->a.num);
        out += number;
        break;
    case vscmTypeSymbol: case vscmTypeSubr0: case vscmTypeSubr1: case vscmTypeSubr2:
    case vscmTypeSubr3: case vscmTypeSubr4: case vscmTypeLsubr: case vscmTypeSpecialForm:
    case vscmTypeCallback: case vscmTypeFsubr: case vscmTypeBool:
        out += x->a.name != nullptr ? x->a.name : "";
        break;
    case vscmTypeClosure:
        out += "func(...)";
        break;
    case vscmTypeTypespec: {
        const qxTypespec* ts = static_cast<const qxTypespec*>(x->a.ptr);
        if (ts->base == &qxStringTB && x->b.word != 0) {
            out += "\"";
            out += reinterpret_cast<const char*>(x->b.word);
            out += "\"";
        } else {
            out += "#<";
            out += ts->name;
            out += ">";
        }
        break;
    }
    case vscmTypeComplex:
        snprintf(number, sizeof number, "(%g,%g)", x->a.sexp ? x->a.sexp->a.num : 0.0,
                 x->b.sexp ? x->b.sexp->a.num : 0.0);
        out += number;
        break;
    case vscmTypeVector:
        out += "[";
        for (int i = 0; i < vscmVectorLength(x); i++) {
            if (i > 0) out += " ";
            textOf(vscmVectorElems(x)[i], out, depth);
        }
        out += "]";
        break;
    case vscmTypeTable:
        out += "#<tableVT>";
        break;
    case vscmTypeAddress:
        textOf(x->a.sexp, out, depth);
        break;
    default:
        snprintf(number, sizeof number, "#<%d Unknown type>", x->type);
        out += number;
        break;
    }
}

/*
 * vscm_Text --
 *     The printed form of a value, 20 levels and 511 characters at most.
 * Results:
 *     A shared buffer, valid until the next call.
 */
const char* vscm_Text(vscmSexp x) {
    static std::string text;
    text.clear();
    textOf(x, text, 20);
    if (text.size() > 511) text.resize(511);
    return text.c_str();
}
