// vscmStr.cc -- string cells, their constructors and accessors, and the
// string builtins.

#include "vscmStr.h"

#include "kestrelMsg.h"
#include "vscmCallback.h"
#include "vscmChar.h"
#include "vscmEnv.h"
#include "vscmEval.h"
#include "vscmEvalRec.h"
#include "vscmGc.h"
#include "vscmMsg.h"
#include "vscmNum.h"
#include "vscmPrim.h"
#include "vscmSym.h"
#include "vscmVector.h"

#include "qxCvt.h"
#include "qxErr.h"
#include "qxEx.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "qxType.h"

#include <algorithm>
#include <cstring>
#include <string>

/*
 * ----------------------------------------------------------------------
 * String cells
 * ----------------------------------------------------------------------
 */

const char* vscmStrText(vscmSexp x) {
    if (vscmTypeOf(x) != vscmTypeTypespec || x->b.word == 0) return nullptr;
    const qxTypespec* ts = static_cast<const qxTypespec*>(x->a.ptr);
    return ts->base == &qxStringTB ? reinterpret_cast<const char*>(x->b.word) : nullptr;
}

// The text of a string argument; 4011 on anything else.
static const char* needText(vscmSexp x) {
    const char* text = vscmStrText(x);
    if (text == nullptr) vscm_ErrValue(x, KESTREL_NOT_STRING);
    return text;
}

// The failure of a constructor given no text.
[[noreturn]] static void nullText() {
    qxExThrow(qxExFailed, qxErrBuild(qxErrLocationRoutine("vscmStrcons"), VSCM_MSG_FILE, KESTREL_NOT_STRING,
                                     "NULL"));
}

vscmSexp vscmStrconsNoAlloc(char* text) {
    if (text == nullptr) nullText();
    return vscm_TypespecMake(qxStringVT, reinterpret_cast<qxWord>(text));
}

vscmSexp vscmStrcons(const char* text) {
    if (text == nullptr) nullText();
    return vscm_TypespecMake(qxStringVT, reinterpret_cast<qxWord>(qxStrCpy(text)));
}

vscmSexp vscmStrConstCons(const char* text) {
    if (text == nullptr) nullText();
    return vscm_TypespecMake(qxStringConstVT, reinterpret_cast<qxWord>(qxStrCpy(text)));
}

// A new string of n bytes of text (n within VSCM_STRING_MAX).
static vscmSexp strconsN(const char* text, size_t n) {
    char* copy = qxStrAlloc(n + 1);
    memcpy(copy, text, n);
    copy[n] = '\0';
    return vscmStrconsNoAlloc(copy);
}

/*
 * ----------------------------------------------------------------------
 * Indexing
 * ----------------------------------------------------------------------
 */

// A string's text in a message: at most 511 bytes of it.
static std::string textArg(const char* text) {
    size_t n = strnlen(text, 511);
    return std::string(text, n);
}

// 4607: a position outside the string, raised with no cell.
[[noreturn]] static void badIndex(long index, const char* text) {
    std::string t = textArg(text);
    vscmErr(nullptr, KESTREL_STRING_INDEX, qxCvtLongStr(index), t.c_str());
}

// The byte position of an index: negative counts from the end once.
static size_t stringPos(const char* text, int index) {
    long length = long(strlen(text));
    long i = index < 0 ? index + length : index;
    if (i < 0 || i >= length) badIndex(i, text);
    return size_t(i);
}

/*
 * vscmStringRef, vscmStringIRef --
 *     The character at an index (an integer value, or a native int).
 * Side effects:
 *     4601 for an index that is no integer value (converted first), 4011
 *     for a value that is not a string, 4607 outside the string.
 */
vscmSexp vscmStringRef(vscmSexp s, vscmSexp index) {
    return vscmStringIRef(s, vscmSexpToInt(index));
}

vscmSexp vscmStringIRef(vscmSexp s, int index) {
    const char* text = needText(s);
    return vscmCharcons(static_cast<unsigned char>(text[stringPos(text, index)]));
}

// The checks of a store before its index: a changeable string and a code
// a string can hold.
static char* storeTarget(vscmSexp s, vscmSexp c, int* code) {
    const char* text = needText(s);
    if (s->a.ptr == qxStringConstVT) {
        std::string t = textArg(text);
        vscmErr(s, KESTREL_STRING_CONSTANT, t.c_str());
    }
    int v = vscmSexpToInt(c);
    if ((v & 0x200) != 0 || v >= 256) vscm_ErrValue(c, KESTREL_NOT_CHAR_CODE);
    *code = v;
    return const_cast<char*>(text);
}

/*
 * vscmStringSet, vscmStringISet --
 *     Stores the low 8 bits of a character code at an index, in place.
 * Results:
 *     The character value given.
 * Side effects:
 *     In this order: 4011 (not a string), 4609 (a constant string), 4611
 *     (a code with bit 0x200 set or above 255), 4601 (an index that is no
 *     integer value), 4607 (outside the string).
 */
vscmSexp vscmStringSet(vscmSexp s, vscmSexp index, vscmSexp c) {
    int code;
    char* text = storeTarget(s, c, &code);
    text[stringPos(text, vscmSexpToInt(index))] = static_cast<char>(code & 0xFF);
    return c;
}

vscmSexp vscmStringISet(vscmSexp s, int index, vscmSexp c) {
    int code;
    char* text = storeTarget(s, c, &code);
    text[stringPos(text, index)] = static_cast<char>(code & 0xFF);
    return c;
}

/*
 * ----------------------------------------------------------------------
 * Builtins of one string
 * ----------------------------------------------------------------------
 */

static vscmSexp strIsstring(vscmSexp x) {
    return vscmBool(vscmIsString(x));
}

static vscmSexp strLength(vscmSexp s) {
    return vscmFlocons(double(strlen(needText(s))));
}

// "string_fill" (s, c): every byte the low 8 bits of c, constants too.
static vscmSexp strFill(vscmSexp s, vscmSexp c) {
    char* text = const_cast<char*>(needText(s));
    int byte = vscmSexpToInt(c) & 0xFF;
    memset(text, byte, strlen(text));
    return s;
}

static vscmSexp strCopy(vscmSexp s) {
    return vscmStrcons(needText(s));
}

static vscmSexp strLower(vscmSexp s) {
    return vscmStrconsNoAlloc(qxStrLoc(qxStrCpy(needText(s))));
}

static vscmSexp strUpper(vscmSexp s) {
    return vscmStrconsNoAlloc(qxStrUpc(qxStrCpy(needText(s))));
}

static vscmSexp strTrim(vscmSexp s) {
    return vscmStrconsNoAlloc(qxStrTrimAlloc(needText(s)));
}

/*
 * strSubstring --
 *     "substring" (s, start, end): the bytes from start up to but not
 *     including end.  A negative start counts from the end; end counts
 *     from the end when it is 0 or less (0 takes through the last byte).
 * Side effects:
 *     4011, 4601; 4607 for a start outside 0 to the length or a last byte
 *     outside the string; 4608 when the end lies before the start.
 */
static vscmSexp strSubstring(vscmSexp s, vscmSexp startValue, vscmSexp endValue) {
    const char* text = needText(s);
    long length = long(strlen(text));
    long start = vscmSexpToInt(startValue);
    if (start < 0) start += length;
    if (start < 0 || start > length) badIndex(start, text);
    long last = long(vscmSexpToInt(endValue)) - 1;
    if (last < 0) last += length;
    if (last < 0 || last >= length) badIndex(last, text);
    long count = last + 1 - start;
    if (count < 0) vscmErr(s, KESTREL_SUBSTRING_ORDER, int(start), int(last + 1));
    return strconsN(text + start, size_t(count));
}

// "string_search" (s, pattern): the first position of pattern, or nil.
static vscmSexp strSearch(vscmSexp s, vscmSexp pattern) {
    const char* text = needText(s);
    const char* found = qxStrSearch(text, needText(pattern));
    return found == nullptr ? nullptr : vscmFlocons(double(found - text));
}

// The text and the character code of "lindex" and "rindex".
static const char* textAndChar(vscmSexp s, vscmSexp c, int* code) {
    const char* text = needText(s);
    if (!vscmIsChar(c)) vscm_ErrValue(c, KESTREL_NOT_CHAR);
    *code = int(c->b.word);
    return text;
}

// "lindex" (s, c): the first position of c, the terminator included.
static vscmSexp strLindex(vscmSexp s, vscmSexp c) {
    int code;
    const char* text = textAndChar(s, c, &code);
    size_t length = strlen(text);
    for (size_t i = 0; i <= length; i++) {
        if (static_cast<unsigned char>(text[i]) == code) return vscmFlocons(double(i));
    }
    return vscmFalse();
}

// "rindex" (s, c): the last position of c, the terminator excluded.
static vscmSexp strRindex(vscmSexp s, vscmSexp c) {
    int code;
    const char* text = textAndChar(s, c, &code);
    for (size_t i = strlen(text); i-- > 0;) {
        if (static_cast<unsigned char>(text[i]) == code) return vscmFlocons(double(i));
    }
    return vscmFalse();
}

static vscmSexp strRef(vscmSexp s, vscmSexp index) {
    return vscmStringRef(s, index);
}

static vscmSexp strSet(vscmSexp s, vscmSexp index, vscmSexp c) {
    return vscmStringSet(s, index, c);
}

static vscmSexp strToSymbol(vscmSexp s) {
    return vscmStringToSymbol(needText(s));
}

static vscmSexp strFromSymbol(vscmSexp symbol) {
    return vscmStrConstCons(vscmSymbolToString(symbol));
}

// "string2list" (s): a list of the characters of s, codes 0 to 255.
static vscmSexp strToList(vscmSexp s) {
    const char* text = needText(s);
    vscmSexp list = nullptr;
    for (size_t i = strlen(text); i-- > 0;) list = vscmCons(vscmCharcons(static_cast<unsigned char>(text[i])), list);
    return list;
}

/*
 * ----------------------------------------------------------------------
 * Comparisons
 * ----------------------------------------------------------------------
 */

// Case-insensitive comparison of unsigned bytes, ASCII letters folded to
// upper case.
static int icmp(const char* a, const char* b) {
    for (;; a++, b++) {
        int ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'a' && ca <= 'z') ca -= 32;
        if (cb >= 'a' && cb <= 'z') cb -= 32;
        if (ca != cb || ca == 0) return ca - cb;
    }
}

enum { cmpEq, cmpLt, cmpLe, cmpGt, cmpGe };

// The comparison of two strings (each checked, the first first); strcmp
// orders unsigned bytes.
template <int How, bool Fold>
static vscmSexp strCompare(vscmSexp s1, vscmSexp s2) {
    const char* a = needText(s1);
    const char* b = needText(s2);
    int c = Fold ? icmp(a, b) : strcmp(a, b);
    switch (How) {
    case cmpEq: return vscmBool(c == 0);
    case cmpLt: return vscmBool(c < 0);
    case cmpLe: return vscmBool(c <= 0);
    case cmpGt: return vscmBool(c > 0);
    default: return vscmBool(c >= 0);
    }
}

/*
 * ----------------------------------------------------------------------
 * Tokens
 * ----------------------------------------------------------------------
 */

/*
 * strToken --
 *     "string_token" (s, variable, separators): sets the variable (an
 *     address) to the next token of s as a new string, or to nil when s
 *     holds no further token.
 * Results:
 *     The rest of s after the token as a new string, or nil.
 * Side effects:
 *     4011 for s or separators, 4021 for a variable that is no address.
 */
static vscmSexp strToken(vscmSexp s, vscmSexp variable, vscmSexp separators) {
    const char* text = needText(s);
    const char* seps = needText(separators);
    if (vscmTypeOf(variable) != vscmTypeAddress) vscm_ErrValue(variable, KESTREL_NOT_ADDRESS);
    qxStrBuf* buf = qxStrBufCreate(64);
    const char* rest = qxStrBufTok(text, buf, seps);
    vscmSexp token = rest == nullptr ? nullptr : vscmStrcons(buf->text);
    qxStrBufDestroy(buf);
    vscmSetValue(variable, token);
    return rest == nullptr ? nullptr : vscmStrcons(rest);
}

/*
 * strLoop --
 *     "string_loop" (procedure, s, separators): calls the procedure with
 *     each token of s, as a string.
 * Results:
 *     nil.
 * Side effects:
 *     The procedure is a collector root for the loop; the texts are
 *     copied first, so the calls may change or drop s.  The copies and the
 *     buffer are freed on every way out.
 */
static vscmSexp strLoop(vscmSexp procedure, vscmSexp s, vscmSexp separators) {
    const char* given = needText(s);
    const char* givenSeps = needText(separators);
    vscmGcGuard root(&procedure);
    // A closure of one parameter gets its frame made once and refilled for
    // each token (its own definitions dropped, the token as the
    // parameter's value) while its body can keep no environment and each
    // call runs in this evaluator and stores into no vector (the body's
    // code could change): nothing can hold the frame after such a call.
    vscmGcVar frameEnv, frameValues;
    bool oneParameter = false;
    if (vscmTypeOf(procedure) == vscmTypeClosure) {
        vscmSexp params = procedure->b.sexp->a.sexp;
        oneParameter = vscmTypeOf(params) == vscmTypeCons && params->b.sexp == nullptr;
    }
    char* text = qxStrCpy(given);
    char* seps = qxStrCpy(givenSeps);
    qxStrBuf* buf = nullptr;        // for the general way only
    bool counted = false;           // the procedure's argument count checked
    auto release = [&] {
        if (frameEnv != nullptr && vscm_FrameSparesV.frame == frameEnv->a.sexp) vscm_FrameSparesDrop();
        qxStrBufDestroy(buf);
        qxStrFree(seps);
        qxStrFree(text);
    };
    // The separators as a set of bytes; the terminator ends every token.
    bool isSep[256] = {true};
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(seps); *c != '\0'; c++) isSep[*c] = true;
    auto sep = [&](const char* c) { return isSep[static_cast<unsigned char>(*c)]; };
    qxExTry(qxExAll, [&] {
        const char* p = text;
        for (;;) {
            const char* start = p;
            while (*start != '\0' && sep(start)) start++;
            if (*start == '\0') break;
            p = start + 1;
            while (!sep(p)) p++;
            size_t n = size_t(p - start);
            // A procedure given by name is looked up again for every call
            // and a native one gets its typed call: both go the general
            // way.  A script procedure is applied here at once, to the
            // same argument list the general way would make.
            int type = vscmTypeOf(procedure);
            if (type == vscmTypeCallback || vscmIsSymbol(procedure)) {
                if (buf == nullptr) buf = qxStrBufCreate(64);
                qxStrBufClear(buf);
                qxStrBufAppendN(buf, start, n);
                qxStrBufAppendChar(buf, '\0');
                qxWord token = reinterpret_cast<qxWord>(buf->text);
                vscmFuncall1(procedure, nullptr, qxVoidVT, qxStringVT, &token);
                continue;
            }
            if (!counted) {
                vscmCheckNargs(procedure, 1);
                counted = true;
            }
            char* copy = qxStrAlloc(n + 1);
            memcpy(copy, start, n);
            copy[n] = '\0';
            vscmSexp cell = vscm_TypespecMakeSized(qxStringVT, reinterpret_cast<qxWord>(copy), n + 1);
            if (!oneParameter) {
                vscmApply(procedure, vscmCons(cell, nullptr));
                qxTypeReturnDataV = 0;
                continue;
            }
            if (frameEnv == nullptr || !vscm_EvalKeepsNoEnv(procedure->b.sexp->b.sexp)) {
                frameValues = vscmCons(cell, nullptr);
                frameEnv = vscmExtendEnv(frameValues, procedure->b.sexp->a.sexp, procedure->a.sexp);
            } else {
                // The pairs the last call's definitions pushed are spare:
                // this call's definitions take them.
                vscmSexp frame = frameEnv->a.sexp;
                vscm_FrameSparesTake(frame, procedure->b.sexp->a.sexp, frameValues);
                frame->a.sexp = procedure->b.sexp->a.sexp;
                frame->b.sexp = frameValues;
                vscm_EnvBindingsChanged();
                vscm_GcWrite(frameValues);
                frameValues->a.sexp = cell;
                frameValues->b.sexp = nullptr;
            }
            long stores = vscm_VectorStoresV;
            vscm_ApplyInEnv(procedure, frameEnv);
            qxTypeReturnDataV = 0;
            if (!vscmEvalRecursiveV || vscm_VectorStoresV != stores) {
                // Not to be refilled, nor its pairs taken.
                if (vscm_FrameSparesV.frame == frameEnv->a.sexp) vscm_FrameSparesDrop();
                frameEnv = nullptr;
            }
        }
    }, [&] {
        release();
        qxExThrow(qxExTagV, qxExErrV);
    });
    release();
    return nullptr;
}

/*
 * ----------------------------------------------------------------------
 * Builtins of any number of arguments
 * ----------------------------------------------------------------------
 */

static inline vscmSexp car(vscmSexp list) {
    return vscmTypeOf(list) == vscmTypeCons ? list->a.sexp : nullptr;
}

static inline vscmSexp cdr(vscmSexp list) {
    return vscmTypeOf(list) == vscmTypeCons ? list->b.sexp : nullptr;
}

/*
 * strAppend --
 *     "string_append" (s ...): the concatenation, "" for no arguments.
 * Side effects:
 *     4011 on the first argument that is not a string and 4612 for a
 *     result beyond VSCM_STRING_MAX, both before anything is allocated.
 */
static vscmSexp strAppend(vscmSexp args) {
    // The lengths of the first pieces are kept from the measuring pass, so
    // that a long string is scanned once (a loop growing a string appends
    // to it again and again).
    enum { kept = 16 };
    size_t lengths[kept];
    size_t total = 0;
    int i = 0;
    for (vscmSexp p = args; vscmTypeOf(p) == vscmTypeCons; p = p->b.sexp, i++) {
        size_t n = strlen(needText(p->a.sexp));
        if (i < kept) lengths[i] = n;
        total += n;
        if (total > VSCM_STRING_MAX) vscmErr(args, KESTREL_STRING_TOO_LONG);
    }
    char* text = qxStrAlloc(total + 1);
    char* end = text;
    i = 0;
    for (vscmSexp p = args; vscmTypeOf(p) == vscmTypeCons; p = p->b.sexp, i++) {
        const char* piece = vscmStrText(p->a.sexp);
        size_t n = i < kept ? lengths[i] : strlen(piece);
        memcpy(end, piece, n);
        end += n;
    }
    *end = '\0';
    return vscm_TypespecMakeSized(qxStringVT, reinterpret_cast<qxWord>(text), total + 1);
}

/*
 * ----------------------------------------------------------------------
 * Strings grown in place
 * ----------------------------------------------------------------------
 */

vscmCell vscm_StrNoneV = {vscmGcStatic, vscmTypeNil, 0, 0, {nullptr}, {nullptr}};
vscmSexp vscm_StrSoleV = &vscm_StrNoneV;
vscmSexp vscm_StrSoleHolderV = &vscm_StrNoneV;
vscmSexp vscm_StrAppendSymV;

// The text of vscm_StrSoleV: its length and the bytes it has room for,
// the terminator not counted.  Only that string's are kept: it is the one
// an append changes.
static size_t soleLengthV;
static size_t soleRoomV;
static bool soleRootedV;
// The claimed string is the first operand of a statement whose other
// operands are being evaluated: the statement holds it too, so nothing
// else may grow it meanwhile (a claim made anew clears this).
static bool soleBusyV;

// The claimed string's variable was looked up: it is claimed no more.
__attribute__((noinline, cold)) void vscm_StrGiveUp() {
    vscm_StrSoleV = vscm_StrSoleHolderV = &vscm_StrNoneV;
    soleBusyV = false;
}

// The interpreter ends: no string is claimed, and the roots go.
static void soleForget() {
    if (soleRootedV) {
        vscm_GcRelease(&vscm_StrSoleV);
        vscm_GcRelease(&vscm_StrSoleHolderV);
    }
    soleRootedV = false;
    vscm_StrGiveUp();
}

// A new string that its variable alone holds, with its holder and its
// text's length and room.
static void soleClaim(vscmSexp s, vscmSexp holder, size_t length, size_t room) {
    if (!soleRootedV) {
        vscmGcSave(&vscm_StrSoleV);
        vscmGcSave(&vscm_StrSoleHolderV);
        soleRootedV = true;
    }
    vscm_StrSoleV = s;
    vscm_StrSoleHolderV = holder;
    soleLengthV = length;
    soleRoomV = room;
    soleBusyV = false;
}

/*
 * soleSlot --
 *     Where a variable's value lives if an append may keep its string
 *     there: the value of a global, or the car of a table frame's value
 *     pair that no hook holds.  A variable of a variable frame does not
 *     qualify: its value pair is a cell of an ordinary list (the argument
 *     list of the call, which "apply" takes from the caller; the
 *     environment, which "current_package" gives to scripts), and car
 *     reads the value without a lookup.
 * Results:
 *     The address of the value, with its holder (the symbol or the value
 *     pair) in *holder; or null.  Nothing is run or looked up.
 */
static vscmSexp* soleSlot(vscmSexp symbol, vscmSexp env, vscmSexp* holder) {
    vscmSexp rest = env;
    for (; vscmTypeOf(rest) == vscmTypeCons; rest = rest->b.sexp) {
        vscmSexp frame = rest->a.sexp;
        if (vscmTypeOf(frame) != vscmTypeCons) return nullptr;
        vscmSexp head = frame->a.sexp;
        if (head == nullptr) continue;
        if (head->type == vscmTypeCons) {
            vscmSexp values = frame->b.sexp;
            for (vscmSexp vars = head; vscmTypeOf(vars) == vscmTypeCons; vars = vars->b.sexp, values = values->b.sexp) {
                if (vscmTypeOf(values) != vscmTypeCons || vars->a.sexp == symbol) return nullptr;
            }
            continue;
        }
        if (head->type != vscmTypeTable) return nullptr;
        vscmSexp pair = reinterpret_cast<vscmSexp>(qxSymFetch(vscmTableOf(head), symbol));
        if (pair == nullptr) continue;
        if (vscmTypeOf(pair) != vscmTypeCons || vscmTypeOf(pair->b.sexp) == vscmTypeTypespec) return nullptr;
        *holder = pair;
        return &pair->a.sexp;
    }
    if (rest != nullptr || symbol->b.sexp == vscmPrimV[vscmPrimUnbound]) return nullptr;
    *holder = symbol;
    return &symbol->b.sexp;
}

// The value of an operand found without running anything: a cell other
// than a form, or a bound variable of variable and table frames or a
// global.  The lookup is a read (vscm_EnvQuickFind passes the holder to
// vscm_StrRead).
static bool operandValue(vscmSexp x, vscmSexp env, vscmSexp* value) {
    *value = x;
    if (vscmTypeOf(x) != vscmTypeSymbol) return vscmTypeOf(x) != vscmTypeVector;
    vscmSexp pair;
    int found = vscm_EnvQuickFind(x, env, &pair);
    if (found == 1) *value = pair->a.sexp;
    if (found == 0) *value = x->b.sexp;
    return found == 1 || (found == 0 && *value != vscmPrimV[vscmPrimUnbound]);
}

// True when a string is the claimed one, still held by its holder alone,
// and its text is as claimed.
static bool soleText(vscmSexp s, vscmSexp holder) {
    if (s != vscm_StrSoleV || holder != vscm_StrSoleHolderV || soleBusyV || s->a.ptr != qxStringVT) return false;
    const char* text = vscmStrText(s);
    return text != nullptr && text[soleLengthV] == '\0';
}

enum { appendOperandsMax = 8 };

/*
 * appendStore --
 *     The append of a statement v = string_append(v, ...): the operands'
 *     texts (measured, within VSCM_STRING_MAX) joined in v's own string
 *     when sole, else in a new string, which then goes to v's slot (when
 *     there is one), claimed.
 * Results:
 *     The string.
 */
static vscmSexp appendStore(const vscmSexp* values, const size_t* lengths, int n, size_t total, vscmSexp* slot,
                            vscmSexp holder, bool sole) {
    vscmSexp s = values[0];
    char* text;
    if (sole) {
        text = const_cast<char*>(vscmStrText(s));
        if (total > soleRoomV) {
            size_t room = std::max(total, std::min(2 * soleRoomV, size_t(VSCM_STRING_MAX)));
            char* bigger = qxStrAlloc(room + 1);
            memcpy(bigger, text, soleLengthV);
            qxStrFree(text);
            text = bigger;
            s->b.word = reinterpret_cast<qxWord>(text);
            vscm_GcCountBytes(room + 1);
            soleRoomV = room;
        }
        // The string reads as one made now, at the place the evaluator's
        // new string would be made.
        s->file = vscmFilenameV;
        s->line = uint16_t(vscmLineNumberV);
    } else {
        text = qxStrAlloc(total + 1);
        memcpy(text, vscmStrText(s), lengths[0]);
    }
    char* end = text + lengths[0];
    for (int i = 1; i < n; i++) {
        memcpy(end, vscmStrText(values[i]), lengths[i]);
        end += lengths[i];
    }
    *end = '\0';
    if (sole) {
        soleLengthV = total;
        return s;
    }
    // Allocation collects nothing: the slot is where it was.
    vscmSexp result = vscm_TypespecMakeSized(qxStringVT, reinterpret_cast<qxWord>(text), total + 1);
    if (slot != nullptr) {
        vscm_GcWrite(holder);
        *slot = result;
        soleClaim(result, holder, total, total);
    }
    return result;
}

/*
 * appendEvaluated --
 *     The statement when some operand must be evaluated: as the evaluator
 *     does it, left to right, into an argument list (a root, as are the
 *     environment and v's holder), at the depth of the call; then the
 *     builtin's checks (4011, 4612) and the store.  The evaluations may
 *     have read v (giving the claim up), assigned it, or moved it.
 * Results:
 *     2 (the call and its first operand, the evaluations not counted by
 *     the evaluator), or -1 when an operand left an exit pending.
 */
static int appendEvaluated(vscmSexp symbol, const vscmSexp* ops, int n, vscmSexp* slot, vscmSexp holder,
                           vscmSexp environment, vscm_StrOperandProc evaluate) {
    vscmGcSlots<4> r;
    vscmSexp& env = r.v[0];
    vscmSexp& keep = r.v[1];
    vscmSexp& args = r.v[2];
    vscmSexp& tail = r.v[3];
    env = environment;
    keep = holder;
    args = tail = vscmCons(*slot, nullptr);
    bool mine = soleText(args->a.sexp, holder);
    soleBusyV = mine;
    vscmEvalDepthV++;
    for (int i = 2; i <= n; i++) {
        vscmSexp value;
        if (!evaluate(ops[i], env, &value)) {
            vscmEvalDepthV--;
            return -1;
        }
        vscm_GcWrite(tail);
        tail = tail->b.sexp = vscmCons(value, nullptr);
    }
    vscmEvalDepthV--;
    vscmSexp values[appendOperandsMax];
    int count = 0;
    for (vscmSexp p = args; p != nullptr; p = p->b.sexp) values[count++] = p->a.sexp;
    vscmSexp now;
    slot = soleSlot(symbol, env, &now);
    // Still claimed and marked busy by this statement: nothing looked v
    // up, claimed another string or grew this one meanwhile.
    bool sole = mine && soleBusyV && slot != nullptr && now == keep && *slot == values[0];
    soleBusyV = false;
    sole = sole && soleText(values[0], keep);
    size_t lengths[appendOperandsMax];
    size_t total = 0;
    for (int i = 0; i < n; i++) {
        const char* text = needText(values[i]);
        lengths[i] = i == 0 && sole ? soleLengthV : strlen(text);
        total += lengths[i];
        if (total > VSCM_STRING_MAX) vscmErr(args, KESTREL_STRING_TOO_LONG);
    }
    if (slot == nullptr) {
        // v is found elsewhere now (a hook, a variable frame): the store of "=".
        vscmSetvar(symbol, appendStore(values, lengths, n, total, nullptr, nullptr, false), env);
    } else {
        appendStore(values, lengths, n, total, slot, now, sole);
    }
    return 2;
}

int vscm_StrAppendStatement(vscmSexp form, vscmSexp env, vscm_StrOperandProc evaluate) {
    vscmSexp* el = vscmVectorElems(form);
    vscmSexp symbol = el[1];
    vscmSexp call = el[2];
    vscmSexp* ops = vscmVectorElems(call);
    int n = vscmVectorLength(call) - 1;   // operands
    if (el[0] != vscmPrimV[vscmPrimAssign] || n < 1 || n > appendOperandsMax || ops[1] != symbol ||
        !vscmIsSymbol(symbol)) {
        return 0;
    }
    vscmSexp op;
    if (!operandValue(ops[0], env, &op) || vscmTypeOf(op) != vscmTypeLsubr || op->b.fn != vscmFnOf(strAppend)) {
        return 0;
    }
    vscmSexp holder;
    vscmSexp* slot = soleSlot(symbol, env, &holder);
    if (slot == nullptr) return 0;
    for (int i = 2; i <= n; i++) {
        if (vscmTypeOf(ops[i]) != vscmTypeVector) continue;
        return evaluate == nullptr ? 0 : appendEvaluated(symbol, ops, n, slot, holder, env, evaluate);
    }
    vscmSexp values[appendOperandsMax];
    values[0] = *slot;
    for (int i = 1; i < n; i++) {
        if (!operandValue(ops[i + 1], env, &values[i])) return 0;
    }
    // The operands are read: one that is v itself has given the claim up.
    bool sole = soleText(values[0], holder);
    size_t lengths[appendOperandsMax];
    size_t total = 0;
    for (int i = 0; i < n; i++) {
        const char* text = vscmStrText(values[i]);
        if (text == nullptr) return 0;   // the evaluator raises 4011
        lengths[i] = i == 0 && sole ? soleLengthV : strlen(text);
        total += lengths[i];
        if (total > VSCM_STRING_MAX) return 0;   // and 4612
    }
    if (evaluate == nullptr) {
        // The frame-stack evaluator's cells are made at the call's place.
        vscmFilenameV = call->file;
        vscmLineNumberV = call->line;
    }
    appendStore(values, lengths, n, total, slot, holder, sole);
    return n + 1;
}

/*
 * strMake --
 *     "make_string" (n [, fill]): n bytes of the low 8 bits of fill, the
 *     blank by default.
 * Side effects:
 *     4606 for n below 0 or beyond VSCM_STRING_MAX.
 */
static vscmSexp strMake(vscmSexp args) {
    int n = vscmSexpToInt(car(args));
    if (n < 0 || n > VSCM_STRING_MAX) vscm_ErrValue(args, KESTREL_STRING_LENGTH);
    int fill = cdr(args) != nullptr ? vscmSexpToInt(car(cdr(args))) & 0xFF : ' ';
    char* text = qxStrAlloc(size_t(n) + 1);
    memset(text, fill, size_t(n));
    text[n] = '\0';
    return vscmStrconsNoAlloc(text);
}

// "list2string" (x ...): one byte per argument, the low 8 bits of its
// integer value.
static vscmSexp strFromList(vscmSexp args) {
    std::string text;
    for (vscmSexp p = args; vscmTypeOf(p) == vscmTypeCons; p = p->b.sexp) {
        text += static_cast<char>(vscmSexpToInt(p->a.sexp) & 0xFF);
    }
    return vscmStrcons(text.c_str());
}

// "string_var" (c ...): the bytes of the characters' codes; 4003 on an
// argument that is no character.
static vscmSexp strVar(vscmSexp args) {
    std::string text;
    for (vscmSexp p = args; vscmTypeOf(p) == vscmTypeCons; p = p->b.sexp) {
        vscmSexp c = p->a.sexp;
        if (!vscmIsChar(c)) vscm_ErrValue(c, KESTREL_NOT_CHAR);
        text += static_cast<char>(c->b.word & 0xFF);
    }
    return vscmStrcons(text.c_str());
}

/*
 * ----------------------------------------------------------------------
 * Numbers in other bases
 * ----------------------------------------------------------------------
 */

// The digit buffers of the conversions: 99 digits and the terminator.
enum { digitsMax = 100 };

// The radix argument of the conversions, 10 when absent; 4603 unless it
// is 2, 8, 10 or 16.
static int radixOf(vscmSexp args) {
    vscmSexp rest = cdr(args);
    if (rest == nullptr) return 10;
    vscmSexp value = car(rest);
    int radix = vscmSexpToInt(value);
    if (radix != 2 && radix != 8 && radix != 10 && radix != 16) vscm_ErrValue(value, KESTREL_BAD_RADIX);
    return radix;
}

/*
 * strFromNumber --
 *     "number2string" (x [, radix]): x in decimal with no trailing zeros
 *     (3, 2.5); in radix 2, 8 or 16 the digits of its 32-bit pattern,
 *     without leading zeros, hexadecimal in upper case (10 gives A, 5 in
 *     radix 2 gives 101).
 * Side effects:
 *     4602 for x not a number, 4603 for a bad radix, 4604 when x has a
 *     fraction or lies outside -2147483648 to 4294967295 for the other
 *     radixes.
 */
static vscmSexp strFromNumber(vscmSexp args) {
    double d = vscmSexpToDouble(car(args));
    int radix = radixOf(args);
    const char* decimal = qxCvtFloatStr(d);
    if (radix == 10) return vscmStrcons(decimal);
    char bin[digitsMax];
    char digits[digitsMax];
    if (strlen(decimal) >= digitsMax || !qxCvtDecBin(decimal, bin)) vscm_ErrValue(args, KESTREL_NUMBER_TO_TEXT);
    const char* out = bin;
    if (radix != 2) {
        if (radix == 8) {
            qxCvtBinOct(bin, digits, 0);
        } else {
            qxCvtBinHex(bin, digits, 0);
            qxStrUpc(digits);
        }
        out = digits;
    }
    while (out[0] == '0' && out[1] != '\0') out++;
    return vscmStrcons(out);
}

/*
 * strToNumber --
 *     "string2number" (s [, radix]): the number of a text between white
 *     space: decimal with an optional SI prefix or unit word, or the
 *     digits of radix 2, 8 or 16.
 * Results:
 *     A flonum.
 * Side effects:
 *     4011, 4603; 4605 for a text that is no number of the radix, holds
 *     more after the number, or needs more digits than the conversion
 *     buffers hold.
 */
static vscmSexp strToNumber(vscmSexp args) {
    needText(car(args));
    int radix = radixOf(args);
    char* text = qxStrTrimAlloc(vscmStrText(car(args)));
    size_t length = strlen(text);
    char bin[digitsMax];
    char decimal[digitsMax];
    const char* number = text;
    bool ok = true;
    if (radix != 10) {
        size_t bits = radix == 2 ? length : radix == 8 ? 3 * length : 4 * length;
        ok = bits < digitsMax;
        if (ok && radix == 2) memcpy(bin, text, length + 1);
        if (ok && radix == 8) ok = qxCvtOctBin(text, bin) != 0;
        if (ok && radix == 16) ok = qxCvtHexBin(text, bin) != 0;
        ok = ok && qxCvtBinDec(bin, decimal, 0) != 0;
        number = decimal;
    }
    char* end = nullptr;
    double value = ok ? qxCvtUstrtod(number, &end) : 0.0;
    ok = ok && end != nullptr && *end == '\0';
    qxStrFree(text);
    if (!ok) vscm_ErrValue(args, KESTREL_TEXT_TO_NUMBER);
    return vscmFlocons(value);
}

/*
 * ----------------------------------------------------------------------
 * Start-up
 * ----------------------------------------------------------------------
 */

/*
 * vscmStrInit --
 *     Binds the 44 string and character builtins, in their order.
 */
void vscmStrInit() {
    static const struct {
        const char* name;
        int type;
        vscmFn fn;
    } builtins[] = {
        {"char2int", vscmTypeSubr1, vscmFnOf(vscmChar2Int)},
        {"char_eq", vscmTypeSubr2, vscmFnOf(vscmCharEq)},
        {"char_ge", vscmTypeSubr2, vscmFnOf(vscmCharGe)},
        {"char_gt", vscmTypeSubr2, vscmFnOf(vscmCharGt)},
        {"char_le", vscmTypeSubr2, vscmFnOf(vscmCharLe)},
        {"char_lower", vscmTypeSubr1, vscmFnOf(vscmCharLower)},
        {"char_lt", vscmTypeSubr2, vscmFnOf(vscmCharLt)},
        {"char_upper", vscmTypeSubr1, vscmFnOf(vscmCharUpper)},
        {"int2char", vscmTypeSubr1, vscmFnOf(vscmInt2Char)},
        {"ischar", vscmTypeSubr1, vscmFnOf(vscmIsCharBuiltin)},
        {"isstring", vscmTypeSubr1, vscmFnOf(strIsstring)},
        {"lindex", vscmTypeSubr2, vscmFnOf(strLindex)},
        {"list2string", vscmTypeLsubr, vscmFnOf(strFromList)},
        {"number2string", vscmTypeLsubr, vscmFnOf(strFromNumber)},
        {"make_string", vscmTypeLsubr, vscmFnOf(strMake)},
        {"rindex", vscmTypeSubr2, vscmFnOf(strRindex)},
        {"string_append", vscmTypeLsubr, vscmFnOf(strAppend)},
        {"string_copy", vscmTypeSubr1, vscmFnOf(strCopy)},
        {"string_eq", vscmTypeSubr2, vscmFnOf((strCompare<cmpEq, false>))},
        {"string_eqi", vscmTypeSubr2, vscmFnOf((strCompare<cmpEq, true>))},
        {"string_fill", vscmTypeSubr2, vscmFnOf(strFill)},
        {"string_ge", vscmTypeSubr2, vscmFnOf((strCompare<cmpGe, false>))},
        {"string_gei", vscmTypeSubr2, vscmFnOf((strCompare<cmpGe, true>))},
        {"string_gt", vscmTypeSubr2, vscmFnOf((strCompare<cmpGt, false>))},
        {"string_gti", vscmTypeSubr2, vscmFnOf((strCompare<cmpGt, true>))},
        {"string_le", vscmTypeSubr2, vscmFnOf((strCompare<cmpLe, false>))},
        {"string_lei", vscmTypeSubr2, vscmFnOf((strCompare<cmpLe, true>))},
        {"string_length", vscmTypeSubr1, vscmFnOf(strLength)},
        {"string_loop", vscmTypeSubr3, vscmFnOf(strLoop)},
        {"string_lower", vscmTypeSubr1, vscmFnOf(strLower)},
        {"string_lt", vscmTypeSubr2, vscmFnOf((strCompare<cmpLt, false>))},
        {"string_lti", vscmTypeSubr2, vscmFnOf((strCompare<cmpLt, true>))},
        {"string_ref", vscmTypeSubr2, vscmFnOf(strRef)},
        {"string_search", vscmTypeSubr2, vscmFnOf(strSearch)},
        {"string_set", vscmTypeSubr3, vscmFnOf(strSet)},
        {"string_token", vscmTypeSubr3, vscmFnOf(strToken)},
        {"string_trim", vscmTypeSubr1, vscmFnOf(strTrim)},
        {"string_upper", vscmTypeSubr1, vscmFnOf(strUpper)},
        {"string_var", vscmTypeLsubr, vscmFnOf(strVar)},
        {"string2list", vscmTypeSubr1, vscmFnOf(strToList)},
        {"string2number", vscmTypeLsubr, vscmFnOf(strToNumber)},
        {"string2symbol", vscmTypeSubr1, vscmFnOf(strToSymbol)},
        {"symbol2string", vscmTypeSubr1, vscmFnOf(strFromSymbol)},
        {"substring", vscmTypeSubr3, vscmFnOf(strSubstring)},
    };
    for (const auto& b : builtins) vscmInitSubr(b.name, b.type, b.fn);
    vscm_StrAppendSymV = vscmStringToSymbol("string_append");
    vscmAtTerminate(soleForget);
}
