// qxErrReport.cc -- reporting of finished errors: the error database, the
// error file, the error log, error streams and the fatal end of the
// program.

#include "qxErrReport.h"

#include "qxDlist.h"
#include "qxErr.h"
#include "qxEx.h"
#include "qxExit.h"
#include "qxMem.h"
#include "qxPref.h"
#include "qxStr.h"
#include "qxlibMsg.h"
#include "vsDir.h"
#include "vsFile.h"
#include "vsPath.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int qxErrStyleV[QX_ERR_CONTEXTS] = {qxErrStyleVerbose, qxErrStyleTerse, qxErrStyleTerse,
                                    qxErrStyleVerbose};
int qxErrActionV[QX_ERR_SEVERITIES] = {qxErrActionAlertBox, qxErrActionAlertBox,
                                       qxErrActionAlertBox, qxErrActionAlertBox,
                                       qxErrActionAlertBox, qxErrActionAlertBox,
                                       qxErrActionAlertBox};
FILE* qxErrFileV;
qxErrOutFunc qxErrOutFuncV = qxErrReport;

static qxPrefDB* errDB;           // the database "err"
static bool errInitDone;

// The error log.
#define ERR_LOG_FALLBACK "quillamot"
#define ERR_LIST_START 20
#define ERR_LIST_STEP 10

static bool logUsable = true;       // cleared when the file cannot be opened
static bool logEnabled = true;
static bool logNamed;               // the name has been made
static bool logRemoveFirst = true;  // the first open only tries the file
static bool logFirstEnable = true;  // the first qxErrLogEnable always acts
static char* logName;               // VS_PATH_SIZE bytes, once made
static char logProgram[VS_PATH_SIZE] = ERR_LOG_FALLBACK;
static FILE* logFile;
static int logKeep = 1;             // until the preferences are read

static inline FILE* errFile() {
    return qxErrFileV != nullptr ? qxErrFileV : stderr;
}

void qxErrYell(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(errFile(), format, args);
    va_end(args);
    fflush(errFile());
}

/*
 * ----------------------------------------------------------------------
 * Typespecs
 * ----------------------------------------------------------------------
 */

static const char* const errActionNames[] = {"statusLine", "alertBox", "disabled"};
static const char* const errStyleNames[] = {"terse", "verbose"};
static const qxTypeEnumParams errActionParams = {3, errActionNames};
static const qxTypeEnumParams errStyleParams = {2, errStyleNames};

static const char* errFormat(qxErr* error) {
    return error != nullptr ? qxErrString(error, qxErrCtxStderr) : "";
}

static const char* errStreamFormat(qxErrStream* stream) {
    static char text[32];
    snprintf(text, sizeof text, "%d message(s)", stream != nullptr ? qxErrStreamCount(stream) : 0);
    return text;
}

static qxErrStream* errStreamCopy(qxErrStream* stream) {
    if (stream != nullptr) stream->refCount++;
    return stream;
}

static const qxTypePtrOps errOps = {qxTypeAdapt<errFormat>, qxTypeAdapt<qxErrCopy>,
                                    qxTypeAdapt<qxErrDestroy>};
static const qxTypePtrOps errStreamOps = {qxTypeAdapt<errStreamFormat>,
                                          qxTypeAdapt<errStreamCopy>,
                                          qxTypeAdapt<qxErrStreamDestroy>};

constinit qxTypespec qxErrActionTS = {"qxErrActionVT", &qxEnumTB, &errActionParams, 1};
constinit qxTypespec qxErrStyleTS = {"qxErrStyleVT", &qxEnumTB, &errStyleParams, 1};
constinit qxTypespec qxErrTS = {"qxErrVT", &qxPointerTB, &errOps, 1};
constinit qxTypespec qxErrStreamTS = {"qxErrStreamVT", &qxPointerTB, &errStreamOps, 1};

/*
 * ----------------------------------------------------------------------
 * The error database
 * ----------------------------------------------------------------------
 */

// The options of "err": name, typespec, default, help message.
typedef struct ErrOption {
    const char* name;
    qxTypespec* ts;
    qxWord value;
    int help;
} ErrOption;

static const ErrOption errOptions[] = {
    {"action_status", qxErrActionVT, qxErrActionStatusLine, QXLIB_HELP_ACTION_STATUS},
    {"action_note", qxErrActionVT, qxErrActionAlertBox, QXLIB_HELP_ACTION_NOTE},
    {"action_warning", qxErrActionVT, qxErrActionAlertBox, QXLIB_HELP_ACTION_WARNING},
    {"action_error", qxErrActionVT, qxErrActionAlertBox, QXLIB_HELP_ACTION_ERROR},
    {"style_stderr", qxErrStyleVT, qxErrStyleVerbose, QXLIB_HELP_STYLE_STDERR},
    {"style_statusLine", qxErrStyleVT, qxErrStyleTerse, QXLIB_HELP_STYLE_STATUSLINE},
    {"style_alertBox", qxErrStyleVT, qxErrStyleTerse, QXLIB_HELP_STYLE_ALERTBOX},
    {"stdout", qxOnOffVT, 0, QXLIB_HELP_STDOUT},
    {"logging", qxOnOffVT, 1, QXLIB_HELP_LOGGING},
    {"keep_logfiles", qxUnsignedIntVT, 0, QXLIB_HELP_KEEP_LOGFILES},
};

static void errDBDestroy() {
    qxPrefDestroy(errDB);
    errDB = nullptr;
}

/*
 * qxErrInit --
 *     Start-up of error reporting, once: the program name of the log, the
 *     database "err" with its options taken off the command line (by the
 *     tool part "err."), and the tables read from it.
 * Side effects:
 *     Makes the log's name, pruning older logs (qxErrGetPrefs).  A second
 *     call does nothing.
 */
void qxErrInit(int* argc,      // in/out: number of words
               char** argv)    // in/out: the words
{
    if (errInitDone) return;
    errInitDone = true;
    if (argc != nullptr && argv != nullptr && *argc >= 1 && argv[0] != nullptr) {
        qxErrLogSetArgv0(argv[0]);
    }
    errDB = qxPrefCreate("err");
    for (const ErrOption& o : errOptions) {
        qxPrefAdd2(errDB, o.name, o.ts, "qxlib", o.help, &o.value);
    }
    qxOnExitAdd2(errDBDestroy);
    qxOnExitSetOrder(errDBDestroy, 85);
    qxPrefParse(nullptr, argc, argv);
    qxErrGetPrefs();
}

/*
 * qxErrGetPrefs --
 *     Copies the options of "err" into the action and style tables, the
 *     error file, the log's keep count and its switch.
 */
void qxErrGetPrefs() {
    if (errDB == nullptr) return;
    qxErrActionV[qxErrSevError] = int(qxPrefVal(errDB, "action_error"));
    qxErrActionV[qxErrSevStatus] = int(qxPrefVal(errDB, "action_status"));
    qxErrActionV[qxErrSevNote] = int(qxPrefVal(errDB, "action_note"));
    qxErrActionV[qxErrSevWarning] = int(qxPrefVal(errDB, "action_warning"));
    qxErrStyleV[qxErrCtxStderr] = int(qxPrefVal(errDB, "style_stderr"));
    qxErrStyleV[qxErrCtxStatusLine] = int(qxPrefVal(errDB, "style_statusLine"));
    qxErrStyleV[qxErrCtxAlertBox] = int(qxPrefVal(errDB, "style_alertBox"));
    qxErrFileV = qxPrefVal(errDB, "stdout") ? stdout : stderr;
    long keep = long(qxPrefVal(errDB, "keep_logfiles"));
    qxErrLogKeepFiles(keep > INT_MAX ? INT_MAX : int(keep));
    qxErrLogEnable(int(qxPrefVal(errDB, "logging")));
}

/*
 * ----------------------------------------------------------------------
 * Reporting
 * ----------------------------------------------------------------------
 */

// Prints the fatal form and ends the program (the error is logged).
[[noreturn]] static void errFatalEnd(qxErr* error) {
    FILE* out = errFile();
    fprintf(out, "\n*** Fatal error encountered ***\n%s\n", qxErrString(error, qxErrCtxStderr));
    fflush(out);
    qxAbort(error != nullptr && error->severity == qxErrSevInternal);
}

/*
 * qxErrFatal --
 *     Logs the error, prints it in the fatal form and ends the program.
 * Side effects:
 *     The clean-up procedure and the abort handlers run; exit status 3, or
 *     a core dump for an Internal error.
 */
void qxErrFatal(qxErr* error) {
    qxErrLog(error);
    errFatalEnd(error);
}

/*
 * qxErrReport --
 *     Reports an error plainly: logs it, counts it in the stream, and
 *     prints it on the error file; Disabled errors are not printed.
 * Side effects:
 *     The pending exception error is reported behind this one and disposed
 *     of; the caller's reference is consumed.  Fatal and Internal errors
 *     end the program.
 */
void qxErrReport(qxErrStream* stream,   // error stream, or null
                 qxErr* error) {        // the error; consumed
    error = qxErr_LinkPending(error, qxExErrV);
    qxExErrV = nullptr;
    if (error == nullptr) return;
    qxErrLog(error);
    if (error->severity == qxErrSevFatal || error->severity == qxErrSevInternal) {
        errFatalEnd(error);
    }
    if (error->severity != qxErrSevDisabled) {
        if (stream != nullptr) {
            qxErrStreamAdd(stream, error);
            qxErrStreamSetAlert(stream, 0);
        }
        FILE* out = errFile();
        fprintf(out, "%s\n", qxErrString(error, qxErrCtxStderr));
        fflush(out);
    }
    qxErrDestroy(error);
}

void qxErrReportBuildVa(qxErrStream* stream, const char* location, const char* msgFile,
                        int number, va_list args) {
    qxErrReport(stream, qxErrBuildVa(location, msgFile, number, args));
}

void qxErrReport2(const char* tool, int severity, const char* text) {
    qxErrReport(nullptr, qxErrCreate(nullptr, tool, 0, severity, 0, text));
}

void qxErrOut(qxErrStream* stream, qxErr* error) {
    qxErrOutFuncV(stream, error);
}

void qxErrOutBuildVa(qxErrStream* stream, const char* location, const char* msgFile,
                     int number, va_list args) {
    qxErrOutFuncV(stream, qxErrBuildVa(location, msgFile, number, args));
}

void qxErrOut2(const char* tool, int severity, const char* text) {
    qxErrOutFuncV(nullptr, qxErrCreate(nullptr, tool, 0, severity, 0, text));
}

void qxErrOut3(const char* location, const char* tool, int severity, const char* text) {
    qxErrOutFuncV(nullptr, qxErrCreate(location, tool, 0, severity, 0, text));
}

/*
 * ----------------------------------------------------------------------
 * The error log
 * ----------------------------------------------------------------------
 */

// A Warning of the log itself (number 1120, never logged) to the error
// output; format has one "%s" per argument.
static void logWarn(const char* format, const char* a, const char* b = "", const char* c = "") {
    std::string text;
    size_t n = strlen(format) + strlen(a) + strlen(b) + strlen(c) + 1;
    text.resize(n);
    snprintf(text.data(), n, format, a, b, c);
    text.resize(strlen(text.c_str()));
    qxErrOut(nullptr, qxErrCreate(nullptr, "qxErrLog", QX_ERR_LOG_WARNING, qxErrSevWarning, 0,
                                  text.c_str()));
}

static void logAtExit() {
    if (logFile != nullptr) fclose(logFile);
    logFile = nullptr;
    qxMemFree(logName);
    logName = nullptr;
    logNamed = false;
}

/*
 * logMakeName --
 *     The log's name: "BASE-PID.err" (or "BASE.EXT-PID.err") in the
 *     directory of "QX_LOGDIR", else the current one; when that cannot be
 *     made, "quillamot.err" there or here, with a warning.
 * Side effects:
 *     Prunes the older logs of the program when the name could be made.
 */
static void logMakeName() {
    if (logName == nullptr) {
        logName = static_cast<char*>(qxMemMalloc(VS_PATH_SIZE, "errorLogFilename"));
        qxOnExitAdd2(logAtExit);
    }
    const char* dirEnv = getenv("QX_LOGDIR");
    const char* dir = dirEnv != nullptr ? dirEnv : "";
    char node[VS_PATH_SIZE], pdir[VS_PATH_SIZE], base[VS_PATH_SIZE], ext[VS_PATH_SIZE];
    bool made = false;
    if (vsParse(logProgram, node, pdir, base, ext) == vsOk) {
        std::string stem = ext[0] != '\0' ? std::string(base) + "." + ext : std::string(base);
        std::string name = stem + "-" + std::to_string(long(getpid()));
        made = !stem.empty() && vsMerge(logName, "", dir, name.c_str(), "err") == vsOk;
        char pattern[VS_PATH_SIZE];
        if (made && vsMerge(pattern, "", dir, (stem + "-*").c_str(), "err") == vsOk) {
            qxErrSaveOnlyNewestFiles(pattern, logKeep);
        }
    }
    if (made) return;
    if (vsMerge(logName, "", dir, ERR_LOG_FALLBACK, "err") != vsOk) {
        strcpy(logName, ERR_LOG_FALLBACK ".err");
    }
    logWarn("Error creating name for error log file, trying `%s' instead (I was given "
            "QX_LOGDIR=`%s' and program=`%s').",
            logName, dirEnv != nullptr ? dirEnv : "", logProgram);
}

/*
 * qxErrLogOpenFile --
 *     Makes the log's name and tries the file, when logging is on and no
 *     name is made yet or the log has become unusable.
 * Side effects:
 *     Prunes older logs; the first successful open removes the file again,
 *     so that a log exists only once something is logged; a later one
 *     keeps it open.  A file that cannot be opened makes the log unusable
 *     (with a warning).  The name is made absolute.
 */
void qxErrLogOpenFile() {
    if (!logEnabled || (logNamed && logUsable)) return;
    logNamed = true;
    logMakeName();
    if (logFile != nullptr) fclose(logFile);
    logFile = fopen(logName, "ae");
    if (logFile == nullptr) {
        logWarn("Can't open error log file `%s', logging disabled.", logName);
        logUsable = false;
        return;
    }
    logUsable = true;
    if (logRemoveFirst) {
        logRemoveFirst = false;
        fclose(logFile);
        logFile = nullptr;
        unlink(logName);
    }
    vsAbsPath(logName);
}

void qxErrLogCloseFile() {
    if (logFile != nullptr) fclose(logFile);
    logFile = nullptr;
    logNamed = false;
}

/*
 * qxErrLog --
 *     Appends an error (verbose) to the log and flushes it.  Status errors
 *     and the log's own warnings are never logged.
 * Side effects:
 *     Makes the name and opens the file on first need; a file that cannot
 *     be opened again gives a warning and nothing is written.
 */
void qxErrLog(qxErr* error) {
    if (error == nullptr || error->severity == qxErrSevStatus) return;
    if (logEnabled && !logNamed) qxErrLogOpenFile();
    if (!logUsable || !logEnabled || error->number == QX_ERR_LOG_WARNING) return;
    if (logFile == nullptr) {
        logFile = fopen(logName, "ae");
        if (logFile == nullptr) {
            logWarn("Can't re-open error log file `%s'.", logName);
            return;
        }
    }
    fprintf(logFile, "%s\n", qxErrString(error, qxErrCtxLogFile));
    fflush(logFile);
}

void qxErrLogEnable(int on) {
    bool value = on != 0;
    if (value == logEnabled && !logFirstEnable) return;
    logFirstEnable = false;
    logEnabled = value;
    if (value) qxErrLogOpenFile();
    else qxErrLogCloseFile();
}

int qxErrLogIsEnabled() {
    return logEnabled;
}

void qxErrLogSetArgv0(const char* program) {
    if (program != nullptr) qxStrncpyNullTerm(logProgram, program, sizeof logProgram);
}

void qxErrLogKeepFiles(int count) {
    logKeep = count < 0 ? 0 : count;
}

const char* qxErrLogFileName() {
    return logNamed ? logName : nullptr;
}

/*
 * ----------------------------------------------------------------------
 * Pruning
 * ----------------------------------------------------------------------
 */

// A log found by the pruning: its path and modification time.
typedef struct ErrLogEntry {
    char* path;
    long time;
} ErrLogEntry;

typedef struct ErrLogList {
    ErrLogEntry* entries;
    int count, size;
    std::string prefix, suffix;     // the file name around the "*"
} ErrLogList;

// The process id that a log's name carries, or 0 when the name is not
// prefix, digits, suffix.
static pid_t logPid(const ErrLogList* list, const char* path) {
    const char* slash = strrchr(path, '/');
    std::string_view name(slash != nullptr ? slash + 1 : path);
    const std::string& pre = list->prefix;
    const std::string& suf = list->suffix;
    if (name.size() <= pre.size() + suf.size() || name.substr(0, pre.size()) != pre ||
        name.substr(name.size() - suf.size()) != suf) {
        return 0;
    }
    std::string_view digits = name.substr(pre.size(), name.size() - pre.size() - suf.size());
    long pid = 0;
    for (char c : digits) {
        if (c < '0' || c > '9' || pid > INT_MAX / 10) return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid > 0 && pid <= INT_MAX ? pid_t(pid) : 0;
}

// True when the log belongs to a run that has ended.
static bool logOfEndedRun(const ErrLogList* list, const char* path) {
    pid_t pid = logPid(list, path);
    return pid > 0 && kill(pid, 0) != 0 && errno == ESRCH;
}

static int logCollect(const char* path, qxWord arg) {
    ErrLogList* list = reinterpret_cast<ErrLogList*>(arg);
    if (!logOfEndedRun(list, path)) return 1;
    long time = 0, size = 0;
    int kind = 0;
    if (vsInfo(path, &time, &size, &kind) != vsOk) return 1;
    if (list->count == list->size) {
        list->size += ERR_LIST_STEP;
        list->entries = static_cast<ErrLogEntry*>(qxMemRealloc(
            list->entries, size_t(list->size) * sizeof(ErrLogEntry), "errorLogFilelist(resized)"));
    }
    list->entries[list->count++] = {qxStrCpy(path), time};
    return 1;
}

/*
 * qxErrSaveOnlyNewestFiles --
 *     Prunes the logs of a program: of the files matching pattern whose
 *     "*" part is the process id of a process that no longer runs, the
 *     newest keep stay and the others are removed.  The log of a run still
 *     going, and files whose "*" part is not a process id (the logs of
 *     another program whose name begins alike), are never removed.
 */
void qxErrSaveOnlyNewestFiles(const char* pattern,   // "DIR/BASE-*.err"
                              int keep)              // logs of ended runs kept
{
    const char* slash = strrchr(pattern, '/');
    std::string name(slash != nullptr ? slash + 1 : pattern);
    size_t star = name.find('*');
    if (star == std::string::npos || name.find('*', star + 1) != std::string::npos) return;
    ErrLogList list;
    list.count = 0;
    list.size = ERR_LIST_START;
    list.entries = static_cast<ErrLogEntry*>(
        qxMemMalloc(size_t(list.size) * sizeof(ErrLogEntry), "errorLogFilelist"));
    list.prefix = name.substr(0, star);
    list.suffix = name.substr(star + 1);
    vsLoop2(pattern, vsKindFile, logCollect, reinterpret_cast<qxWord>(&list));
    std::stable_sort(list.entries, list.entries + list.count,
                     [](const ErrLogEntry& a, const ErrLogEntry& b) { return a.time > b.time; });
    for (int i = 0; i < list.count; i++) {
        if (i >= keep) vsDelete(list.entries[i].path, vsKindFile);
        qxStrFree(list.entries[i].path);
    }
    qxMemFree(list.entries);
}

/*
 * ----------------------------------------------------------------------
 * Error streams
 * ----------------------------------------------------------------------
 */

qxErrStream* qxErrStreamCreate() {
    qxErrStream* s = static_cast<qxErrStream*>(qxMemCalloc(1, sizeof(qxErrStream),
                                                           "errorStream"));
    s->errors = qxDlistCreate();
    s->refCount = 1;
    return s;
}

static void errStreamDrop(void* error, qxWord) {
    qxErrDestroy(static_cast<qxErr*>(error));
}

static void errStreamFree(qxErrStream* s) {
    qxDlistDestroyList(s->errors, errStreamDrop, 0);
    qxMemFree(s);
}

/*
 * qxErrStreamDestroy --
 *     Drops a reference; the last one frees the stream with its listed
 *     errors, or, while an alert shows them, defers that to the alert's
 *     end.
 */
void qxErrStreamDestroy(qxErrStream* stream) {
    if (stream == nullptr || --stream->refCount > 0) return;
    if (stream->alert) stream->destroyDeferred = 1;
    else errStreamFree(stream);
}

/*
 * qxErrStreamAdd --
 *     Lists a reference of the error and counts it by severity (Fatal and
 *     Disabled errors are listed, not counted).
 */
void qxErrStreamAdd(qxErrStream* stream, qxErr* error) {
    if (stream == nullptr || error == nullptr) return;
    qxDlistAddTail(stream->errors, qxErrCopy(error));
    switch (error->severity) {
    case qxErrSevStatus: stream->nStatus++; break;
    case qxErrSevNote: stream->nNote++; break;
    case qxErrSevWarning: stream->nWarning++; break;
    case qxErrSevError: stream->nError++; break;
    case qxErrSevInternal: stream->nInternal++; break;
    default: break;
    }
}

int qxErrStreamCount(qxErrStream* stream) {
    return stream != nullptr ? qxDlistSize(stream->errors) : 0;
}

qxErr* qxErrStreamError(qxErrStream* stream, int n) {
    if (stream == nullptr || n < 0 || n >= qxDlistSize(stream->errors)) return nullptr;
    qxDlistCell* c = stream->errors->head.next;
    while (n-- > 0) c = c->next;
    return static_cast<qxErr*>(c->element);
}

int qxErrStreamGetAlert(qxErrStream* stream) {
    return stream != nullptr && stream->alert;
}

/*
 * qxErrStreamSetAlert --
 *     Sets the alert flag.  Clearing it drops the listed errors (the counts
 *     stay) and frees a stream whose destruction was deferred.
 */
void qxErrStreamSetAlert(qxErrStream* stream, int flag) {
    if (stream == nullptr) return;
    stream->alert = flag != 0;
    if (flag) return;
    if (stream->destroyDeferred) {
        errStreamFree(stream);
        return;
    }
    while (!qxDlistEmpty(stream->errors)) qxErrDestroy(static_cast<qxErr*>(
        qxDlistRemHead(stream->errors)));
}

int qxErrStreamBaddest(qxErrStream* stream) {
    if (stream == nullptr) return qxErrSevDisabled;
    if (stream->nInternal) return qxErrSevInternal;
    if (stream->nError) return qxErrSevError;
    if (stream->nWarning) return qxErrSevWarning;
    if (stream->nNote) return qxErrSevNote;
    if (stream->nStatus) return qxErrSevStatus;
    return qxErrSevDisabled;
}

void qxErrStreamSummary(qxErrStream* stream, int* notes, int* warnings, int* errors,
                        int* internals) {
    qxErrStream none = {};
    if (stream == nullptr) stream = &none;
    if (notes != nullptr) *notes = stream->nNote;
    if (warnings != nullptr) *warnings = stream->nWarning;
    if (errors != nullptr) *errors = stream->nError;
    if (internals != nullptr) *internals = stream->nInternal;
}

int qxErrStreamExitCode(qxErrStream* stream) {
    if (stream == nullptr) return 0;
    if (stream->nInternal) return 3;
    if (stream->nError) return 2;
    if (stream->nWarning) return 1;
    return 0;
}
