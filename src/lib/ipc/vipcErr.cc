// vipcErr.cc -- the inter-tool layer's pending error chain and its leveled
// diagnostic log.

#include "vipcErr.h"

#include "qxEx.h"
#include "qxMsg.h"
#include "qxStrBuf.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

qxErr* vipcErrV;
int vipcLogLevelV;
const char* const vipcLogLevelStrV[7] = {"Off",         "Errors", "Warnings", "Actions",
                                         "Information", "Data",   "Debug"};
char vipcLogFileV[256];
int vipcForegroundV;
int vipcIndentV;

static FILE* vipcLogStream;

/*
 * ----------------------------------------------------------------------
 * Error stack
 * ----------------------------------------------------------------------
 */

static qxMsgFileHandle* vipcMsgFileV;   // the open file "vipc", or null

/*
 * vipcErrMsgFile --
 *     The handle of the message file "vipc" ("vipc.vmb" along the search
 *     path), opened on first use; with close 1, closes and forgets it.
 * Results:
 *     The handle, or null when the file cannot be opened (the next call
 *     tries again) and after a close.
 * Side effects:
 *     Opens or closes the message file; a failure to open is disposed of.
 */
void* vipcErrMsgFile(int close)   // 1: close the file
{
    if (close) {
        if (vipcMsgFileV != nullptr) qxMsgFileClose(vipcMsgFileV);
        vipcMsgFileV = nullptr;
        return nullptr;
    }
    if (vipcMsgFileV == nullptr) {
        qxExTry(qxExFailed, [&] {
            vipcMsgFileV = qxMsgFileOpen("vipc", "vipc", "5.0", "5.0.0", nullptr);
        }, [&] {
            vipcMsgFileV = nullptr;
            qxExDispose();
        });
    }
    return vipcMsgFileV;
}

/*
 * errPush --
 *     Makes error the newest of the pending chain.
 */
static qxErr* errPush(qxErr* error) {
    error->next = qxErrAppend(error->next, vipcErrV);
    vipcErrV = error;
    return error;
}

/*
 * errBuildVa --
 *     An error of message number of "vipc", or, without the message file,
 *     the fixed text that says so.
 */
static qxErr* errBuildVa(int number, va_list args) {
    if (vipcErrMsgFile(0) == nullptr) {
        return qxErrCreate(nullptr, "vipc", number, qxErrSevError, 0,
                           "Could not open message file `vipc.vmb'");
    }
    return qxErrBuildVa(nullptr, "vipc", number, args);
}

static qxErr* errBuild(int number, ...) {
    va_list args;
    va_start(args, number);
    qxErr* error = errBuildVa(number, args);
    va_end(args);
    return error;
}

/*
 * vipcErrAdd --
 *     Adds message number of "vipc" to the pending chain; with withSysErr
 *     the text of the current system error is its argument.
 * Results:
 *     The new error (owned by the chain).
 */
qxErr* vipcErrAdd(int number, int withSysErr) {
    qxErr* error = withSysErr ? errBuild(number, vipcErrSysMsg()) : errBuild(number);
    return errPush(error);
}

qxErr* vipcErrAddVa(int number, ...) {
    va_list args;
    va_start(args, number);
    qxErr* error = errBuildVa(number, args);
    va_end(args);
    return errPush(error);
}

/*
 * vipcErrSysMsg --
 *     The text of errno: the system's message, or "errno=N" for a number
 *     the system has no message for.
 */
const char* vipcErrSysMsg() {
    static char text[128];
    int err = errno;
    const char* msg = err >= 1 ? strerrordesc_np(err) : nullptr;
    if (msg != nullptr) {
        snprintf(text, sizeof text, "%s", msg);
    } else {
        snprintf(text, sizeof text, "errno=%d", err);
    }
    return text;
}

qxErr* vipcErrGet() {
    qxErr* chain = vipcErrV;
    vipcErrV = nullptr;
    errno = 0;
    return chain;
}

const char* vipcErrGetStr() {
    qxErr* chain = vipcErrGet();
    const char* text = qxErrString(chain, 0);
    qxErrDestroy(chain);
    return text;
}

qxWord vipcErrClear(qxWord value) {
    qxErrDestroy(vipcErrV);
    vipcErrV = nullptr;
    errno = 0;
    return value;
}

void vipcRestoreIerr() {
    vipcErrClear(0);
}

int vipcErrCheckForNum(qxErr* error, int number) {
    return error == nullptr || error->number != number;
}

/*
 * vipcErrPending --
 *     Whether the pending chain holds an error of the number, anywhere in
 *     it (a failure read from a peer that went away is under the caller's).
 * Results:
 *     1 or 0.
 */
int vipcErrPending(int number) {
    for (qxErr* e = vipcErrV; e != nullptr; e = e->next) {
        if (e->number == number) return 1;
    }
    return 0;
}

/*
 * ----------------------------------------------------------------------
 * Log
 * ----------------------------------------------------------------------
 */

const char* vipcIndentStr() {
    static const char spaces[] = "                    ";   // 20
    int level = vipcIndentV < 0 ? 0 : vipcIndentV > 10 ? 10 : vipcIndentV;
    return spaces + (20 - 2 * level);
}

/*
 * logOpen --
 *     Opens a log file for append, close-on-exec.  The shared fall-back in
 *     /tmp is never reached through a link and is created private.
 */
static FILE* logOpen(const char* path, bool shared) {
    int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | (shared ? O_NOFOLLOW : 0);
    int fd = open(path, flags, shared ? 0600 : 0666);
    if (fd < 0) return nullptr;
    FILE* stream = fdopen(fd, "a");
    if (stream == nullptr) close(fd);
    return stream;
}

/*
 * vipcLogFile --
 *     Opens the log stream for append when it is not open (falling back to
 *     "/tmp/vnsd.log"), or closes it.
 * Results:
 *     The stream, or null.
 */
FILE* vipcLogFile(int close) {
    if (close) {
        if (vipcLogStream != nullptr) fclose(vipcLogStream);
        vipcLogStream = nullptr;
        return nullptr;
    }
    if (vipcLogStream != nullptr || vipcLogFileV[0] == '\0') return vipcLogStream;
    vipcLogStream = logOpen(vipcLogFileV, false);
    if (vipcLogStream != nullptr) return vipcLogStream;
    if (vipcForegroundV) {
        fprintf(stderr, "Failed opening logfile %s for append!\n%s\n", vipcLogFileV,
                vipcErrSysMsg());
        fputs("Using /tmp/vnsd.log instead\n", stderr);
    }
    vipcLogStream = logOpen("/tmp/vnsd.log", true);
    if (vipcLogStream == nullptr && vipcForegroundV) {
        fputs("Failed opening logfile ", stderr);
        fprintf(stderr, "/tmp/vnsd.log for append!\n%s", vipcErrSysMsg());
    }
    return vipcLogStream;
}

void vipcLog(int level, const char* format, ...) {
    if (level < 0) {
        vipcLogFile(1);
        return;
    }
    if (level > vipcLogLevelV) return;
    va_list args;
    if (vipcForegroundV) {
        fputs(vipcIndentStr(), stdout);
        va_start(args, format);
        vfprintf(stdout, format, args);
        va_end(args);
    }
    if (vipcLogFileV[0] != '\0' && vipcLogFile(0) != nullptr) {
        fputs(vipcIndentStr(), vipcLogStream);
        va_start(args, format);
        vfprintf(vipcLogStream, format, args);
        va_end(args);
        fflush(vipcLogStream);
    }
}

void vipcLogOutput(qxWord level, const char* line) {
    vipcLog(int(level), "%s", line);
}

void vipcFputs(FILE* stream, const char* text) {
    fputs(text, stream);
}

/*
 * ----------------------------------------------------------------------
 * Dumps
 * ----------------------------------------------------------------------
 */

/*
 * vipcDumpLine --
 *     Formats one line of a dump and hands it to the output procedure.
 */
void vipcDumpLine(vipcOutputProc output, qxWord data, const char* format, ...) {
    char line[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    output(data, line);
}

void vipcStrOutput(const char* text, vipcOutputProc output, qxWord data) {
    if (text == nullptr) {
        output(data, "String: (NULL)\n");
    } else {
        vipcDumpLine(output, data, "String: %s\n", text);
    }
}

void vipcStrLog(int level, const char* text) {
    if (level > vipcLogLevelV) return;
    vipcStrOutput(text, vipcLogOutput, level);
}

void qxErrOutputDmf(qxErr* e, vipcOutputProc output, qxWord data) {
    if (e == nullptr) {
        output(data, "Err Object:                   (NULL)\n");
        return;
    }
    auto orNull = [](const char* s) { return s ? s : "(null)"; };
    output(data, "Err Object:\n");
    vipcDumpLine(output, data, "  Address:                    0x%lx\n",
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(e)));
    vipcDumpLine(output, data, "  Application Name:           %s\n", orNull(e->tool));
    vipcDumpLine(output, data, "  Message Number:             %d\n", e->number);
    vipcDumpLine(output, data, "  Severity:                   %s\n",
             qxErrSeverityToString(e->severity));
    vipcDumpLine(output, data, "  Location:                   %s\n", orNull(e->location));
    vipcDumpLine(output, data, "  Text:                       %s\n", orNull(e->text));
    vipcDumpLine(output, data, "  Next:                       0x%lx\n",
             static_cast<unsigned long>(reinterpret_cast<uintptr_t>(e->next)));
    vipcDumpLine(output, data, "  Reference Count:            %d\n", e->refCount);
}

void qxErrLogDmf(int level, qxErr* error) {
    if (level > vipcLogLevelV) return;
    qxErrOutputDmf(error, vipcLogOutput, level);
}
