// vscmLibFile.cc -- file handles, regular expressions and file attributes
// for scripts, and the start-up of the library bindings of native
// objects.

#include "vscmLibFile.h"

#include "kestrelMsg.h"
#include "vscmCallback.h"
#include "vscmChar.h"
#include "vscmGc.h"
#include "vscmLibSym.h"
#include "vscmLibUtil.h"
#include "vscmMsg.h"
#include "vscmPrim.h"
#include "vscmStr.h"
#include "vscmType.h"

#include "qxDufs.h"
#include "qxErrReport.h"
#include "qxMem.h"
#include "qxStrBuf.h"

#include "vsFile.h"

#include <cstdint>
#include <cstring>
#include <string>

/*
 * ----------------------------------------------------------------------
 * The typespecs
 * ----------------------------------------------------------------------
 */

// Text form: "open PATH for MODE" or "closed PATH for MODE".
static void fileFormat(vscmFile* f, qxTypeEmitProc emit, void* context) {
    if (f == nullptr) return;
    std::string text = std::string(f->stream != nullptr ? "open " : "closed ") + f->path + " for " + f->mode;
    emit(context, text.c_str());
}

static vscmFile* fileCopy(vscmFile* f) {
    if (f != nullptr) f->refCount++;
    return f;
}

// Drops a reference; the last one closes a stream still open.
static void fileFree(vscmFile* f) {
    if (f == nullptr || --f->refCount > 0) return;
    if (f->stream != nullptr) fclose(f->stream);
    qxStrFree(f->path);
    qxStrFree(f->mode);
    qxMemFlFree(f, sizeof(vscmFile));
}

static const qxTypePtrEmitOps fileOps = {qxTypeAdapt<fileFormat>, qxTypeAdapt<fileCopy>,
                                         qxTypeAdapt<fileFree>, nullptr};
constinit qxTypespec qxFileTS = {"qxFileVT", &qxPointer3TB, &fileOps, 1};

FILE* vscmFilePtr(vscmFile* handle) {
    return handle != nullptr ? handle->stream : nullptr;
}

// Compiles a pattern into a new object: the parse of the type's text form.
static vscmRegexp* regexpNew(const char* pattern) {
    qxRegexp* program = qxRegexpCompile(pattern);
    vscmRegexp* r = static_cast<vscmRegexp*>(qxMemMalloc(sizeof(vscmRegexp), "vscm_regexp"));
    r->subject = nullptr;
    r->pattern = qxStrCpy(pattern);
    r->program = program;
    memset(&r->match, 0, sizeof r->match);
    r->refCount = 1;
    return r;
}

static void regexpFormat(vscmRegexp* r, qxTypeEmitProc emit, void* context) {
    if (r != nullptr) emit(context, r->pattern);
}

static vscmRegexp* regexpCopy(vscmRegexp* r) {
    if (r != nullptr) r->refCount++;
    return r;
}

// Drops a reference; the last one frees the program and the record.  The
// subject cell is left to the collector: this runs as a finaliser, which
// may be in the middle of a collection.
static void regexpFree(vscmRegexp* r) {
    if (r == nullptr || --r->refCount > 0) return;
    qxRegexpDestroy(r->program);
    qxStrFree(r->pattern);
    qxMemFree(r);
}

static void regexpParse(const char* text) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(regexpNew(text != nullptr ? text : ""));
}

static const qxTypePtrEmitOps regexpOps = {qxTypeAdapt<regexpFormat>, qxTypeAdapt<regexpCopy>,
                                           qxTypeAdapt<regexpFree>, regexpParse};
constinit qxTypespec qxRegexpTS = {"qxRegexpVT", &qxPointer4TB, &regexpOps, 1};

// The subject of the last match lives as long as a value of the object:
// the collector keeps it through this hook.
static void regexpRelocate(qxWord datum, qxTypespec*, vscmGcRelocateProc relocate) {
    vscmRegexp* r = reinterpret_cast<vscmRegexp*>(datum);
    if (r != nullptr && r->subject != nullptr) relocate(&r->subject);
}

static const qxTypeIntParams subexpRange = {0, QX_REGEXP_NSUBEXP - 1};
constinit qxTypespec qxRegexpSubexpTS = {"qxRegexpSubexpVT", &qxIntTB, &subexpRange, 1};

static const qxTypeIntParams attrRange = {vsKindDir, vsKindAny};
constinit qxTypespec vsAttrTS = {"vsAttrVT", &qxIntTB, &attrRange, 1};

/*
 * ----------------------------------------------------------------------
 * Files
 * ----------------------------------------------------------------------
 */

static const char* textOf(qxWord word) {
    return word != 0 ? reinterpret_cast<const char*>(word) : "";
}

// The handle of an argument, which must be open: 5503 otherwise.
static vscmFile* openFile(qxWord word) {
    vscmFile* f = reinterpret_cast<vscmFile*>(vscm_LibObject(word, qxFileVT));
    if (f->stream == nullptr) vscmErr(nullptr, KESTREL_FILE_CLOSED, f->path);
    return f;
}

// A mode of the standard stream library: "r", "w" or "a", then at most
// one "b" and one "+" in either order.
static bool validMode(const char* mode) {
    if (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a') return false;
    int b = 0, plus = 0;
    for (const char* p = mode + 1; *p != '\0'; p++) {
        if (*p == 'b') {
            b++;
        } else if (*p == '+') {
            plus++;
        } else {
            return false;
        }
    }
    return b <= 1 && plus <= 1;
}

// "fopen" (path, mode): a new handle; 5501 when the file does not open or
// the mode is not one of the standard modes.
static void fnOpen(qxWord* args) {
    const char* path = textOf(args[0]);
    const char* mode = textOf(args[1]);
    FILE* stream = validMode(mode) ? fopen(path, mode) : nullptr;
    if (stream == nullptr) vscmErr(nullptr, KESTREL_FILE_OPEN, path, mode);
    vscmFile* f = static_cast<vscmFile*>(qxMemFlAlloc(sizeof(vscmFile), "vscmFile"));
    f->stream = stream;
    f->path = qxStrCpy(path);
    f->mode = qxStrCpy(mode);
    f->binary = strchr(mode, 'b') != nullptr;
    f->refCount = 1;
    qxTypeReturnDataV = reinterpret_cast<qxWord>(f);
}

// "fclose" (file): closes it; a closed handle reports 5502 and stays so.
static void fnClose(qxWord* args) {
    vscmFile* f = reinterpret_cast<vscmFile*>(vscm_LibObject(args[0], qxFileVT));
    if (f->stream == nullptr) {
        qxErrOutBuild(nullptr, nullptr, VSCM_MSG_FILE, KESTREL_FILE_CLOSED_TWICE, f->path);
        return;
    }
    fclose(f->stream);
    f->stream = nullptr;
}

static void fnExists(qxWord* args) {
    vscm_LibAnswer(vsFexists(textOf(args[0])));
}

// "fgetline" (file): the next line with its newline, or EOF.
static void fnGetline(qxWord* args) {
    const char* line = qxDufsFgetline(openFile(args[0])->stream);
    vscm_LibReturn(line != nullptr ? vscmStrcons(line) : nullptr);
}

// "fgetchar" (file): the next character, or EOF; a text handle reads a
// carriage return and newline as one newline.
static void fnGetchar(qxWord* args) {
    vscmFile* f = openFile(args[0]);
    int c = f->binary ? fgetc(f->stream) : qxDufsFgetc(f->stream);
    vscm_LibReturn(c != EOF ? vscmCharcons(c) : nullptr);
}

// "fget32" (file, typespec): four bytes, most significant first, as a
// value of the typespec; EOF when the file ends within them.
static void fnGet32(qxWord* args) {
    vscmFile* f = openFile(args[0]);
    qxTypespec* ts = reinterpret_cast<qxTypespec*>(args[1]);
    if (ts == nullptr) vscmErr(nullptr, KESTREL_NOT_TYPE, "nil");
    uint32_t bits = 0;
    for (int i = 0; i < 4; i++) {
        int c = fgetc(f->stream);
        if (c == EOF) {
            vscm_LibReturn(nullptr);
            return;
        }
        bits = bits << 8 | uint32_t(c);
    }
    qxWord value = int32_t(bits);
    if (ts != qxIntVT) {
        qxTypeConvert(qxIntVT, ts, &value);
        value = qxTypeReturnDataV;
    }
    vscm_LibReturn(vscmTypespecCons(ts, &value));
}

// "fputline" (file, text): writes the text as it is; 5505 on failure.
static void fnPutline(qxWord* args) {
    vscmFile* f = openFile(args[0]);
    const char* text = textOf(args[1]);
    if (fputs(text, f->stream) == EOF || ferror(f->stream)) {
        clearerr(f->stream);
        vscmErr(nullptr, KESTREL_FILE_PUTLINE, text, f->path);
    }
}

// "fputchar" (file, character): 5504 on failure.
static void fnPutchar(qxWord* args) {
    vscmFile* f = openFile(args[0]);
    int c = int(args[1]) & 0xff;
    if (fputc(c, f->stream) == EOF || ferror(f->stream)) {
        clearerr(f->stream);
        char text[2] = {char(c), '\0'};
        vscmErr(nullptr, KESTREL_FILE_PUTCHAR, text, f->path);
    }
}

static const vscmCallbackRec fileRecords[] = {
    {fnClose, "fclose", qxVoidVT, 1, {qxFileVT}},
    {fnExists, "fexists", vscmVT, 1, {qxStringVT}},
    {fnGetchar, "fgetchar", vscmVT, 1, {qxFileVT}},
    {fnGet32, "fget32", vscmVT, 2, {qxFileVT, qxTypespecVT}},
    {fnGetline, "fgetline", vscmVT, 1, {qxFileVT}},
    {fnOpen, "fopen", qxFileVT, 2, {qxStringVT, qxStringVT}},
    {fnPutchar, "fputchar", qxVoidVT, 2, {qxFileVT, qxCharVT}},
    {fnPutline, "fputline", qxVoidVT, 2, {qxFileVT, qxStringVT}},
};

/*
 * ----------------------------------------------------------------------
 * Regular expressions
 * ----------------------------------------------------------------------
 */

static vscmRegexp* regexpOf(qxWord word) {
    return reinterpret_cast<vscmRegexp*>(vscm_LibObject(word, qxRegexpVT));
}

static void fnCompile(qxWord* args) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(regexpNew(textOf(args[0])));
}

/*
 * fnExec --
 *     "re_exec" (regexp, subject): matches a copy of the subject.
 * Results:
 *     TRUE on a match, FALSE otherwise.
 * Side effects:
 *     The earlier subject is given up.  A match keeps the copy as the
 *     object's subject, so that its positions stay valid; no match clears
 *     the positions, so "re_getmatch" then finds none.
 */
static void fnExec(qxWord* args) {
    vscmRegexp* r = regexpOf(args[0]);
    char* copy = qxStrCpy(textOf(args[1]));
    r->subject = nullptr;
    memset(&r->match, 0, sizeof r->match);
    qxRegexpMatch match;
    int found = 0;
    qxExTry(qxExAll, [&] { found = qxRegexpExec(r->program, &match, copy); }, [&] {
        qxStrFree(copy);
        qxExThrow(qxExTagV, qxExErrV);
    });
    if (!found) {
        qxStrFree(copy);
        vscm_LibAnswer(0);
        return;
    }
    r->match = match;
    r->subject = vscmStrconsNoAlloc(copy);
    vscm_LibAnswer(1);
}

// "re_getmatch" (regexp, n): sub-match n of the last match, or nil.
static void fnGetmatch(qxWord* args) {
    vscmRegexp* r = regexpOf(args[0]);
    if (r->subject == nullptr) {
        qxTypeReturnDataV = 0;
        return;
    }
    qxTypeReturnDataV = reinterpret_cast<qxWord>(qxRegexpGetMatchAlloc(&r->match, int(args[1])));
}

static const vscmCallbackRec regexpRecords[] = {
    {fnCompile, "re_compile", qxRegexpVT, 1, {qxStringVT}},
    {fnExec, "re_exec", vscmVT, 2, {qxRegexpVT, qxStringVT}},
    {fnGetmatch, "re_getmatch", qxStringVT, 2, {qxRegexpVT, qxRegexpSubexpVT}},
};

/*
 * vscmLibInit --
 *     Start-up of the bindings of native objects: the types, the file
 *     functions, the regular-expression functions (in the package), the
 *     tables of the package "qxSym", and "EOF" (nil).
 */
void vscmLibInit(vscmSexp package) {
    qxTypespec* types[] = {qxFileVT, qxRegexpVT, qxRegexpSubexpVT, vsAttrVT, qxSymTableVT};
    for (qxTypespec* ts : types) vscmRegisterType(ts, nullptr);
    for (auto& row : fileRecords) vscmRegisterCallback(nullptr, &row);
    for (auto& row : regexpRecords) vscmRegisterCallback(package, &row);
    vscmMemGcHook(qxRegexpVT, regexpRelocate);
    vscm_LibSymInit();
    qxWord none = 0;
    vscmRegisterVariable("EOF", vscmVT, &none, nullptr);
}
