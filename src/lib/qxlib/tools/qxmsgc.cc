// qxmsgc.cc -- the message compiler's command: qxmsgc INPUT OUTPUT.
//
// Compiles a definition file into a message file.  Every problem is printed
// on standard error as "INPUT:LINE: reason"; any problem makes the exit
// status 1 (2 for a wrong command line) and leaves no output file: the
// file is written under a temporary name and renamed into place only when
// the whole input compiled.

#include "qxDufsB.h"
#include "qxEx.h"
#include "qxErr.h"
#include "qxMsgComp.h"
#include "qxUsage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

// What a report code means, for the reason printed.
static const char* reasonOf(int code) {
    switch (code) {
    case qxMsgCompBadLiteral: return "the text is not a valid string literal";
    case qxMsgCompNoFile: return "no input or output";
    case qxMsgCompWriteError: return "cannot write the output";
    case qxMsgCompBadFormat: return "the text is not a valid message format";
    case qxMsgCompNoEnd: return "the comment does not end";
    case qxMsgCompBadVersion: return "bad version";
    case qxMsgCompGap: return "the argument positions have a gap";
    case qxMsgCompDuplicate: return "duplicate message number";
    case qxMsgCompBadSeverity: return "bad severity letter";
    default: return "error";
    }
}

struct reportState {
    const char* input;
    int problems;
};

/*
 * report --
 *     Prints each problem and counts it; compiling goes on so that one run
 *     shows every problem of the input.
 */
static int report(int code, int line, int number, const char*, qxWord arg) {
    reportState* state = reinterpret_cast<reportState*>(arg);
    if (code >= 0) return 0;
    const char* detail = qxMsgCompDetail();
    fprintf(stderr, "%s:%d: %s", state->input, line, reasonOf(code));
    if (code == qxMsgCompDuplicate) fprintf(stderr, " %d", number);
    if (detail[0] != '\0') fprintf(stderr, ": %s", detail);
    fputc('\n', stderr);
    state->problems++;
    return 0;
}

static const qxUsage qxmsgcUsage = {"qxmsgc", "INPUT OUTPUT", nullptr, nullptr};

int main(int argc, char** argv) {
    qxUsageCheck(&qxmsgcUsage, argc, argv, qxUsageClosed, 2);
    if (argc != 3) qxUsageRefuse(&qxmsgcUsage, nullptr, 2);
    const char* input = argv[1];
    const std::string output = argv[2];
    FILE* in = fopen(input, "r");
    if (in == nullptr) {
        fprintf(stderr, "%s:0: cannot open: %s\n", input, strerror(errno));
        return 1;
    }
    const std::string temporary = output + ".tmp" + std::to_string(getpid());
    reportState state = {input, 0};
    int status = 0;
    qxDufsBFile* out = nullptr;
    qxExTry(qxExAll, [&] {
        out = qxDufsBFopen(temporary.c_str(), "w");
        if (out == nullptr) {
            fprintf(stderr, "%s:0: cannot create: %s\n", temporary.c_str(), strerror(errno));
            state.problems++;
            return;
        }
        status = qxMsgCompCompile(in, out, report, reinterpret_cast<qxWord>(&state));
        qxDufsBFclose(out);
        out = nullptr;
    }, [&] {
        const char* text = qxExErrV != nullptr ? qxExErrV->text : nullptr;
        fprintf(stderr, "%s:0: %s\n", input, text != nullptr ? text : "failed");
        qxExDispose();
        if (out != nullptr) qxDufsBFclose(out);
        state.problems++;
    });
    fclose(in);
    if (status == 0 && state.problems == 0 && rename(temporary.c_str(), output.c_str()) == 0)
        return 0;
    if (status == 0 && state.problems == 0)
        fprintf(stderr, "%s:0: cannot rename: %s\n", output.c_str(), strerror(errno));
    remove(temporary.c_str());
    return 1;
}
