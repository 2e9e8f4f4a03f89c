// vspQueue.cc -- the print queue: asking "lpstat" about a name, and the
// spooler "qxspool" with the messages of its result codes.

#include "vspQueue.h"

#include "qxlib.h"
#include "qxStr.h"
#include "vipcSubp.h"
#include "vspPlotDir.h"
#include "vspmsg.h"
#include "vsFile.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int vsp_gq_name_ok(const char* name) {
    if (name == nullptr) return 0;
    size_t n = strlen(name);
    if (n == 0 || n > 127) return 0;
    for (size_t i = 0; i < n; i++) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (!isalnum(c) && strchr("_.@-", c) == nullptr) return 0;
    }
    return 1;
}

std::string vsp_gq_quote(const char* word) {
    std::string q = "'";
    for (const char* p = word; *p != '\0'; p++) {
        if (*p == '\'') {
            q += "'\\''";
        } else {
            q += *p;
        }
    }
    return q + "'";
}

namespace {
struct RunResult {
    int kind = -1;
    int code = -1;
    std::string lastErr;
};

void onExit(vipcSubp* subp, int, char*, int kind, int code, qxWord data) {
    auto* r = reinterpret_cast<RunResult*>(data);
    r->kind = kind;
    r->code = code;
    vipcSubpDestroy(subp);
}

void onErr(int, char*, const char* text, qxWord data) {
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (!line.empty()) reinterpret_cast<RunResult*>(data)->lastErr = line;
}

void dropOut(int, char*, const char*, qxWord) {}

/*
 * run --
 *     Runs command through "sh -c" to its end; output dropped, the last
 *     line of error output kept.
 */
RunResult run(const char* command) {
    RunResult r;
    vipcSubp* s = vipcSystem(command, 0, FlgWAIT, onExit, reinterpret_cast<qxWord>(&r), dropOut,
                             0, onErr, reinterpret_cast<qxWord>(&r));
    if (s == nullptr) qxErrDestroy(vipcErrGet());
    return r;
}
}  // namespace

int vsys_process(const char* command) {
    RunResult r = run(command);
    return r.kind == ModeEXITED ? r.code : -1;
}

/*
 * vsp_gq_spl_dev --
 *     Asks "lpstat -p NAME" whether name is a print queue: its output goes
 *     to "spl.out" of the plot directory, whose first word answers (an
 *     error line's first word ends with ':').
 * Results:
 *     False, with nothing run, for a name that is not a queue name.
 * Side effects:
 *     "spl.out" is made afresh and removed.
 */
int vsp_gq_spl_dev(const char* name) {
    if (!vsp_gq_name_ok(name) || vspCurDirectory == nullptr) return 0;
    char path[256];
    if (!vsp_sp_bld_name(path, "spl", "out", vspCurDirectory)) return 0;
    unlink(path);
    std::string command = "/bin/sh -c " +
                          vsp_gq_quote(("/usr/bin/lpstat -p " + std::string(name) + " 1>" +
                                        vsp_gq_quote(path) + " 2>&1").c_str());
    vsys_process(command.c_str());
    int fd = open(path, O_RDONLY | O_NOFOLLOW);
    if (fd < 0) {
        unlink(path);
        return 0;
    }
    char line[256] = "";
    FILE* f = fdopen(fd, "r");
    bool got = f != nullptr && fgets(line, sizeof line, f) != nullptr;
    if (f != nullptr) {
        fclose(f);
    } else {
        close(fd);
    }
    vsDelete(path, vsKindFile);
    if (!got) return 0;
    char word[256];
    if (sscanf(line, "%255s", word) != 1) return 0;
    return word[strlen(word) - 1] != ':';
}

/*
 * spooler --
 *     The spooler for the command line: "qxspool" beside the running
 *     program when it is there (quoted), else the name, found along PATH.
 */
static std::string spooler() {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = '\0';
        char* slash = strrchr(self, '/');
        if (slash != nullptr) {
            std::string beside = std::string(self, size_t(slash - self)) + "/qxspool";
            if (access(beside.c_str(), X_OK) == 0) return vsp_gq_quote(beside.c_str());
        }
    }
    return "qxspool";
}

int vsp_gq_show() {
    vsys_process((spooler() + " gqshow").c_str());
    return 0;
}

/*
 * vsp_gq_spool --
 *     Runs "qxspool gqspool lp QUEUE FILE COUNT", the words quoted; the
 *     spooler beside the program is taken before one along PATH.
 * Results:
 *     qxspool's exit code; -1 when it could not be run.
 */
int vsp_gq_spool(qxWord, const char* queue, const char* file, int count, char* detail) {
    std::string command = spooler() + " gqspool lp " + vsp_gq_quote(queue != nullptr ? queue : "") +
                          " " + vsp_gq_quote(file != nullptr ? file : "") + " " +
                          std::to_string(count);
    RunResult r = run(command.c_str());
    if (detail != nullptr) qxStrncpyNullTerm(detail, r.lastErr.c_str(), 256);
    return r.kind == ModeEXITED ? r.code : -1;
}

/*
 * vsp_gq_error --
 *     Reports the message of a spooler code through out; codes 4 and the
 *     unknown ones report nothing.
 */
void vsp_gq_error(int code, qxMsgCopyProc out, qxWord context, const char* arg1,
                  const char* arg2, const char* detail) {
    static const int numbers[] = {VSPMSG_GQ_SPOOLED, VSPMSG_GQ_NOQUEUE, VSPMSG_GQ_NOFILE,
                                  VSPMSG_GQ_REFUSED, 0, VSPMSG_GQ_NOLP, VSPMSG_GQ_FAILED};
    if (code < 0 || code > 6 || numbers[code] == 0) return;
    const char* first = code == VSP_GQ_FAILED ? (detail != nullptr ? detail : "") : arg1;
    qxMsgGenerate(vsp_mfile, numbers[code], out, context, first != nullptr ? first : "",
                  arg2 != nullptr ? arg2 : "");
}

/*
 * vsp_gq_report --
 *     Says what became of a file handed to the spooler: the message of
 *     its code, or, for a spooler that could not be run (-1, or a code of
 *     the shell's outside the spooler's own), that the file was not
 *     printed.
 * Results:
 *     Whether the queue took the file.
 */
int vsp_gq_report(int code, qxMsgCopyProc out, qxWord context, const char* file,
                  const char* queue, const char* detail) {
    if (code < VSP_GQ_SPOOLED || code > VSP_GQ_FAILED) {
        qxMsgGenerate(vsp_mfile, VSPMSG_GQ_NOSPOOLER, out, context, file != nullptr ? file : "",
                      queue != nullptr ? queue : "");
    } else {
        vsp_gq_error(code, out, context, file, queue, detail);
    }
    return vsp_gq_success(code);
}

int vsp_gq_success(int code) {
    return code == 0;
}
int vsp_gq_canall() {
    return 1;
}
int vsp_gq_cancel() {
    return 0;
}
int gq_empty() {
    return 0;
}
int vsp_gq_device() {
    return 0;
}
