// qxErr.cc -- error objects: creation, chains, reference counts, names of
// severities, location texts, text forms and the parsing of error lines.

#include "qxErr.h"

#include "qxMsg.h"

#include "qxDufs.h"
#include "qxErrReport.h"
#include "qxEx.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxRegexp.h"
#include "qxStr.h"
#include "qxStrBuf.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static const char* const errSevWords[] = {"Error", "Status", "Note", "Warning",
                                          "Fatal", "Internal Error", "Disabled"};
static const char errSevLetters[] = "ESIWFZD";
#define ERR_SEVERITIES 7

static const char errBuildProblem[] =
    "Problem building internal Error Handling message.  Perhaps someone should not have "
    "alterned the qxlib message file.";

// The shared buffer of the location routines.
static char errLocation[QX_ERR_LOCATION_SIZE];

/*
 * ----------------------------------------------------------------------
 * Records and chains
 * ----------------------------------------------------------------------
 */

/*
 * qxErrCreate --
 *     Makes an error; the texts are copied (null stays null).
 * Results:
 *     The new error, holding one reference.
 */
qxErr* qxErrCreate(const char* location,   // where, or null
                   const char* tool,       // tool or message file name
                   int number,             // message number, 0 for none
                   int severity,           // qxErrSev*
                   qxWord,                 // accepted and not used
                   const char* text) {     // the message, or null
    qxErr* e = static_cast<qxErr*>(qxMemFlAlloc(sizeof(qxErr), "errorObject"));
    e->tool = qxStrCpy(tool);
    e->location = qxStrCpy(location);
    e->text = qxStrCpy(text);
    e->next = nullptr;
    e->number = number;
    e->severity = severity;
    e->refCount = 1;
    return e;
}

qxErr* qxErrCreate2(const char* tool, int severity, const char* text) {
    return qxErrCreate(nullptr, tool, 0, severity, 0, text);
}

/*
 * qxErrBuildArgsVa --
 *     Makes the error of message number of the message file: the message
 *     text, formatted with the arguments when their kinds (null: unknown)
 *     suit it, gives the severity and the text.
 * Results:
 *     The new error (tool = the message file's name); a wrapping error
 *     when the text is malformed or had to be cut.
 * Side effects:
 *     Opens the message file on first use; throws when it cannot be found.
 */
qxErr* qxErrBuildArgsVa(const char* location,     // where, or null
                        const char* msgFile,      // message file name
                        int number,               // message number
                        const qxMsgArgs* kinds,   // the arguments' kinds, or null
                        va_list args) {           // the message's arguments
    char text[QX_ERR_LOCATION_SIZE];
    qxMsgBufferCtx ctx = {sizeof text, text};
    text[0] = '\0';
    qxMsgFileHandle* file = qxMsgFileNamed(msgFile);
    int cut = qxMsgGenerateArgsVa(file, number, kinds, qxMsgCopyToBuffer,
                                  reinterpret_cast<qxWord>(&ctx), args);
    return qxErr_BuildFromText(location, qxMsgGetFilename(file), number, text, cut);
}

qxErr* qxErrBuildVa(const char* location, const char* msgFile, int number, va_list args) {
    return qxErrBuildArgsVa(location, msgFile, number, nullptr, args);
}

qxErr* qxErr_BuildArgs(const char* location, const char* msgFile, int number,
                       const qxMsgArgs* kinds, ...) {
    va_list args;
    va_start(args, kinds);
    qxErr* e = qxErrBuildArgsVa(location, msgFile, number, kinds, args);
    va_end(args);
    return e;
}

/*
 * qxErrCopy --
 *     Adds one reference to every error of the chain; no copy is made.
 * Results:
 *     error itself.
 */
qxErr* qxErrCopy(qxErr* error) {
    for (qxErr* e = error; e != nullptr; e = e->next) e->refCount++;
    return error;
}

/*
 * qxErrDestroy --
 *     Drops one reference from every error of the chain.
 * Side effects:
 *     An error left without references is freed with its texts.
 */
void qxErrDestroy(qxErr* error) {
    while (error != nullptr) {
        qxErr* next = error->next;
        if (--error->refCount == 0) {
            qxStrFree(error->tool);
            qxStrFree(error->location);
            qxStrFree(error->text);
            qxMemFlFree(error, sizeof(qxErr));
        }
        error = next;
    }
}

static inline qxErr* errLast(qxErr* chain) {
    while (chain->next != nullptr) chain = chain->next;
    return chain;
}

/*
 * qxErrAppend --
 *     Links chain b behind the last error of chain a.  The caller's
 *     reference to b goes to a's holder.  Chains must stay acyclic: b must
 *     not share an error with a.
 * Results:
 *     a (b when a is null).
 */
qxErr* qxErrAppend(qxErr* a, qxErr* b) {
    if (a == nullptr) return b;
    if (b != nullptr) errLast(a)->next = b;
    return a;
}

/*
 * qxErr_LinkPending --
 *     Links the pending chain behind error unless they share an error.  Two
 *     acyclic chains that share an error share their last one, so comparing
 *     the last errors finds every overlap: a catcher that took the pending
 *     error into its own chain (or a tail of it) and throws that chain gets
 *     no cycle.
 * Results:
 *     error, or pending when error is null.
 */
qxErr* qxErr_LinkPending(qxErr* error, qxErr* pending) {
    if (error == nullptr) return pending;
    if (pending == nullptr || pending == error) return error;
    qxErr* last = errLast(error);
    if (last != errLast(pending)) last->next = pending;
    return error;
}

/*
 * qxErrAppendText --
 *     Adds text as a new line of the error's text.
 */
void qxErrAppendText(qxErr* error, const char* text) {
    if (error == nullptr || text == nullptr) return;
    char* joined = error->text == nullptr ? qxStrCpy(text)
                                          : qxStrCpy(qxStrCat(qxStrCat(error->text, "\n"), text));
    qxStrFree(error->text);
    error->text = joined;
}

const char* qxErrApp(qxErr* error) {
    return error->tool;
}

const char* qxErrLocation(qxErr* error) {
    return error->location;
}

const char* qxErrText(qxErr* error) {
    return error->text;
}

int qxErrSeverity(qxErr* error) {
    return error->severity;
}

int qxErrNum(qxErr* error) {
    return error->number;
}

int qxErrLoop(qxErr* error, int (*fn)(qxErr* error, qxWord arg), qxWord arg) {
    for (qxErr* e = error; e != nullptr; e = e->next) {
        if (!fn(e, arg)) return 0;
    }
    return 1;
}

int qxErrLoop2(qxErr* error, int (*fn)(qxErr* error, qxWord arg1, qxWord arg2), qxWord arg1,
               qxWord arg2) {
    for (qxErr* e = error; e != nullptr; e = e->next) {
        if (!fn(e, arg1, arg2)) return 0;
    }
    return 1;
}

/*
 * ----------------------------------------------------------------------
 * Location texts
 * ----------------------------------------------------------------------
 */

static inline bool errNoName(const char* name) {
    return name == nullptr || name[0] == '\0';
}

const char* qxErrLocationLine(const char* file, int line) {
    if (errNoName(file)) return nullptr;
    if (line > 0) {
        snprintf(errLocation, sizeof errLocation, "%s, line %d", file, line);
    } else {
        snprintf(errLocation, sizeof errLocation, "%s", file);
    }
    return errLocation;
}

const char* qxErrLocationFile(const char* file) {
    return qxErrLocationLine(file, 0);
}

/*
 * qxErrLocationMessage --
 *     Location of a message of a message file; it has a text even without a
 *     file name.
 */
const char* qxErrLocationMessage(const char* file, int line, int number) {
    if (errNoName(file)) {
        if (line >= 1) {
            snprintf(errLocation, sizeof errLocation, "line %d, message %d", line, number);
        } else {
            snprintf(errLocation, sizeof errLocation, "message %d", number);
        }
    } else if (line >= 1) {
        snprintf(errLocation, sizeof errLocation, "%s, line %d, message %d", file, line, number);
    } else {
        snprintf(errLocation, sizeof errLocation, "%s, message %d", file, number);
    }
    return errLocation;
}

const char* qxErrLocationRoutine(const char* routine) {
    if (errNoName(routine)) return nullptr;
    snprintf(errLocation, sizeof errLocation, "in call to routine %s()", routine);
    return errLocation;
}

/*
 * ----------------------------------------------------------------------
 * Severity names
 * ----------------------------------------------------------------------
 */

static inline bool errSevValid(int severity) {
    return severity >= 0 && severity < ERR_SEVERITIES;
}

const char* qxErrSeverityToString(int severity) {
    return errSevWords[errSevValid(severity) ? severity : qxErrSevError];
}

int qxErrStringToSeverity(const char* word) {
    if (word == nullptr) return qxErrSevError;
    for (int s = 0; s < ERR_SEVERITIES; s++) {
        if (strcasecmp(word, errSevWords[s]) == 0) return s;
    }
    return qxErrSevError;
}

int qxErrSeverityToChar(int severity) {
    return errSevLetters[errSevValid(severity) ? severity : qxErrSevError];
}

int qxErrCharToSeverity(int letter) {
    int upper = toupper(static_cast<unsigned char>(letter));
    for (int s = 0; s < ERR_SEVERITIES; s++) {
        if (errSevLetters[s] == upper) return s;
    }
    return qxErrSevError;
}

/*
 * ----------------------------------------------------------------------
 * Text forms
 * ----------------------------------------------------------------------
 */

static inline const char* errOr(const char* s) {
    return s == nullptr ? "" : s;
}

/*
 * errFormatOne --
 *     Appends the text of one error in the verbose or terse style.
 */
static void errFormatOne(std::string& out, qxErr* e, int verbose) {
    if (qxStrEqu(e->tool, QX_ERR_USER_FORMATTED)) {
        out += errOr(e->text);
        return;
    }
    char head[64];
    out += errOr(e->tool);
    if (verbose) {
        out += ": ";
        out += qxErrSeverityToString(e->severity);
        if (e->number != 0) {
            snprintf(head, sizeof head, " %d", e->number);
            out += head;
        }
    } else if (e->number != 0) {
        snprintf(head, sizeof head, "-%c-%d", qxErrSeverityToChar(e->severity), e->number);
        out += head;
    } else {
        snprintf(head, sizeof head, "-%c", qxErrSeverityToChar(e->severity));
        out += head;
    }
    out += ": ";
    if (e->location != nullptr && e->location[0] != '\0') {
        out += e->location;
        out += ": ";
    }
    out += errOr(e->text);
}

/*
 * qxErr_String --
 *     The text of a chain, errors joined by "\n+".
 * Results:
 *     The shared buffer of qxStrCat, valid until its next call.
 */
const char* qxErr_String(qxErr* error, int verbose) {
    std::string out;
    for (qxErr* e = error; e != nullptr; e = e->next) {
        if (e != error) out += "\n+";
        errFormatOne(out, e, verbose);
    }
    return qxStrCat(out.c_str(), nullptr);
}

/*
 * qxErrString --
 *     The text of a chain in the style of an output context.
 */
const char* qxErrString(qxErr* error, int context) {
    int verbose = context >= 0 && context < QX_ERR_CONTEXTS ? qxErrStyleV[context] : 1;
    return qxErr_String(error, verbose);
}

char* qxErrStringAlloc(qxErr* error, int context) {
    return qxStrCpy(qxErrString(error, context));
}

/*
 * ----------------------------------------------------------------------
 * Building from a generated message text
 * ----------------------------------------------------------------------
 */

/*
 * errWrap --
 *     Wraps an error whose message text was malformed or cut in the "qxlib"
 *     error number m.  An error that is itself one of these messages gets a
 *     fixed wrapper, so a broken "qxlib" file cannot loop.
 */
static qxErr* errWrap(qxErr* e, int m) {
    qxErr* wrapper;
    if (qxStrEqu(e->tool, "qxlib") && e->number >= 1101 && e->number <= 1110) {
        wrapper = qxErrCreate(qxErrLocationRoutine("qxErrBuildVa"), "qxlib", 0,
                              qxErrSevError, 0, errBuildProblem);
    } else {
        wrapper = qxErrBuild(nullptr, "qxlib", m);
    }
    return qxErrAppend(wrapper, e);
}

/*
 * qxErr_BuildFromText --
 *     Makes the error of a generated message text "[S]text": the severity
 *     is that of the letter S (the first non-blank character of the
 *     bracket), the text what follows the "]".
 * Results:
 *     The error; when the text is malformed the error keeps the whole text
 *     and comes back behind a "qxlib" error: 1101 no "[" at the start, 1104
 *     no "]" after the severity, 1106 a blank severity, 1107 nothing after
 *     the "]"; a well-formed text that was cut comes back behind 1110.
 */
qxErr* qxErr_BuildFromText(const char* location,  // where, or null
                           const char* tool,      // the message file name
                           int number,            // the message number
                           const char* text,      // the generated text
                           int cut) {             // 1 when text was cut
    qxErr* e = qxErrCreate(location, tool, number, qxErrSevError, 0, nullptr);
    const char* generated = errOr(text);
    int wrap;
    if (generated[0] != '[') {
        wrap = 1101;
    } else {
        char token[128] = "";
        const char* close = qxStrTok(generated + 1, token, sizeof token, "]");
        const char* letter = token;
        while (isspace(static_cast<unsigned char>(*letter))) letter++;
        if (close == nullptr || *close == '\0') {
            wrap = 1104;
        } else if (*letter == '\0') {
            wrap = 1106;
        } else if (close[1] == '\0') {
            wrap = 1107;
        } else {
            e->severity = qxErrCharToSeverity(*letter);
            e->text = qxStrCpy(close + 1);
            return cut ? errWrap(e, 1110) : e;
        }
    }
    e->text = qxStrCpy(generated);
    return errWrap(e, wrap);
}

/*
 * ----------------------------------------------------------------------
 * Parsing error lines
 * ----------------------------------------------------------------------
 */

/*
 * errField --
 *     One field of a verbose error line: white space is skipped, the field
 *     runs to the next ": " or the end; at most QX_ERR_LOCATION_SIZE - 1
 *     characters are kept in dst, the whole field in *whole when asked.
 * Results:
 *     The position after the field's ": " (or the end); null when nothing
 *     is left.
 */
static const char* errField(const char* p, char* dst, std::string* whole = nullptr) {
    if (p == nullptr) return nullptr;
    while (isspace(static_cast<unsigned char>(*p))) p++;
    if (*p == '\0') return nullptr;
    const char* start = p;
    size_t n = 0;
    for (; *p != '\0' && !(p[0] == ':' && p[1] == ' '); p++) {
        if (n + 1 < QX_ERR_LOCATION_SIZE) dst[n++] = *p;
    }
    dst[n] = '\0';
    if (whole != nullptr) whole->assign(start, size_t(p - start));
    return *p == '\0' ? p : p + 2;
}

/*
 * errWord --
 *     The next blank-separated word of *p into dst (size bytes, cut).
 * Results:
 *     1 when there was a word, else 0; *p moves past it.
 */
static int errWord(const char** p, char* dst, size_t size) {
    const char* s = *p;
    while (*s == ' ' || *s == '\t') s++;
    size_t n = 0;
    for (; *s != '\0' && *s != ' ' && *s != '\t'; s++) {
        if (n + 1 < size) dst[n++] = *s;
    }
    dst[n] = '\0';
    *p = s;
    return n > 0;
}

// A decimal number, kept within the range of an int; 0 when none.
static int errNumber(const char* word) {
    long n = strtol(word, nullptr, 10);
    if (n > INT_MAX) return INT_MAX;
    if (n < INT_MIN) return INT_MIN;
    return int(n);
}

/*
 * qxErrCreateFromString --
 *     Parses one line of the verbose form: tool ": " severity [number] ": "
 *     [location ": "] text.  A leading "+" (a chained error) is dropped.
 *     The two-word severity "Internal Error" is read as one.  Tool, severity
 *     and location are cut at 511 characters, the text never.
 * Results:
 *     A new error, or null when the line has fewer than three fields or no
 *     severity.
 */
qxErr* qxErrCreateFromString(const char* line) {
    char tool[QX_ERR_LOCATION_SIZE], sev[QX_ERR_LOCATION_SIZE], third[QX_ERR_LOCATION_SIZE];
    const char* p = errField(line, tool);
    if (p == nullptr) return nullptr;
    p = errField(p, sev);
    if (p == nullptr) return nullptr;
    std::string wholeThird;
    const char* rest = errField(p, third, &wholeThird);
    if (rest == nullptr) return nullptr;

    char first[QX_ERR_LOCATION_SIZE], word[QX_ERR_LOCATION_SIZE];
    const char* s = sev;
    if (!errWord(&s, first, sizeof first)) return nullptr;
    int severity = qxErrStringToSeverity(first);
    int number = 0;
    if (errWord(&s, word, sizeof word)) {
        if (strcasecmp(first, "Internal") == 0 && strcasecmp(word, "Error") == 0) {
            severity = qxErrSevInternal;
            if (errWord(&s, word, sizeof word)) number = errNumber(word);
        } else {
            number = errNumber(word);
        }
    }

    const char* toolName = tool[0] == '+' ? tool + 1 : tool;
    if (*rest != '\0') {
        return qxErrCreate(third[0] != '\0' ? third : nullptr, toolName, number, severity, 0,
                           rest);
    }
    // The third field is the text: kept whole, like a text after a location.
    return qxErrCreate(nullptr, toolName, number, severity, 0, wholeThird.c_str());
}

/*
 * ----------------------------------------------------------------------
 * Reading error files
 * ----------------------------------------------------------------------
 */

/*
 * An error line is "tool: Severity [number]: [location: ]text", chained
 * errors begin with "+"; a line whose first non-blank character is a colon
 * continues the text of the error before it.  As written for the eye the
 * error pattern is
 *     ^\+?([^:]+): +([A-Za-z ]+) *([0-9]+)?: +(.+)$
 * but its runs of blanks can be taken by three neighbouring pieces, so the
 * matcher tries every way to split a long run of blanks: a hostile line
 * costs time of the cube of its length.  The pattern below accepts exactly
 * the same lines (the "+" is a non-colon, the blanks fold into their
 * neighbours, the text needs one character) and every piece of it ends
 * where the next cannot begin.  The line itself is parsed by
 * qxErrCreateFromString.
 */
static const char errLinePattern[] = "^[^:]+: [A-Za-z ]+[0-9]*: .";
static const char errContinuationPattern[] = "^[ \t]*:";

static qxRegexp* errLineRe;
static qxRegexp* errContinuationRe;

static void errCompilePatterns() {
    if (errLineRe != nullptr) return;
    errLineRe = qxRegexpCompile(errLinePattern);
    errContinuationRe = qxRegexpCompile(errContinuationPattern);
    qxOnExitAdd(qxExitAdapt<qxRegexpDestroyVar>, reinterpret_cast<qxWord>(&errLineRe));
    qxOnExitAdd(qxExitAdapt<qxRegexpDestroyVar>, reinterpret_cast<qxWord>(&errContinuationRe));
}

/*
 * qxErrReadErrorFile --
 *     Reads the errors of a file written in the verbose style: each chain
 *     (an error line, the "+" lines chained to it and the continuation
 *     lines of its errors) is handed to fn, which takes ownership of it.
 *     Any other line ends the chain before it.
 * Results:
 *     1 when the whole file was read; 0 when fn returned 0 and stopped it.
 * Side effects:
 *     Compiles the two patterns at the first call.  When fn throws, the
 *     chain being read is destroyed and the exception goes on.
 *     The reader keeps the chain's last error and gathers its continuation
 *     lines in a growing buffer, joined to its text once the error is
 *     complete, so a long chain costs time in proportion to its length.
 */
int qxErrReadErrorFile(FILE* file,                                  // open for reading
                       int (*fn)(qxErr* chain, qxWord arg),         // takes each chain
                       qxWord arg) {                                // fn's argument
    errCompilePatterns();
    qxErr* chain = nullptr;     // the chain being read
    qxErr* last = nullptr;      // its last error
    qxErr* next = nullptr;      // the error that follows a delivered chain
    std::string more;           // last's text with the continuation lines read since
    bool moreOpen = false;      // more holds last's text (which then has one)
    int result = 1;
    // Gives last the text gathered in more.
    auto joinMore = [&] {
        if (!moreOpen) return;
        char* joined = qxStrCpy(more.c_str());
        qxStrFree(last->text);
        last->text = joined;
        more.clear();
        moreOpen = false;
    };
    auto deliver = [&] {
        joinMore();
        qxErr* delivered = chain;
        chain = last = nullptr;
        result = fn(delivered, arg) != 0;
    };
    qxExTry(qxExAll, [&] {
        qxRegexpMatch match;
        char* text;
        while (result && (text = qxDufsFgetline(file)) != nullptr) {
            size_t length = strlen(text);
            if (length > 0 && text[length - 1] == '\n') text[--length] = '\0';
            if (qxRegexpExec(errContinuationRe, &match, text)) {
                if (chain == nullptr) continue;
                if (!moreOpen && last->text != nullptr) {
                    more = last->text;
                    moreOpen = true;
                }
                if (moreOpen) more += '\n';
                more.append(text, length);
                moreOpen = true;
                continue;
            }
            next = qxRegexpExec(errLineRe, &match, text) ? qxErrCreateFromString(text) : nullptr;
            if (next != nullptr && text[0] == '+') {
                if (chain == nullptr) {
                    chain = next;
                } else {
                    joinMore();
                    last->next = next;
                }
                last = next;
                next = nullptr;
                continue;
            }
            if (chain != nullptr) deliver();
            chain = last = next;
            next = nullptr;
        }
        if (!result) {
            qxErrDestroy(chain);
            chain = nullptr;
        } else if (chain != nullptr) {
            deliver();
        }
    }, [&] {
        qxErrDestroy(chain);
        qxErrDestroy(next);
        qxExThrow(qxExTagV, qxExErrV);
    });
    return result;
}
