// fuzz_qxErr.cc -- libFuzzer target for the readers of error texts: error
// lines (qxErrCreateFromString), error files (qxErrReadErrorFile) and
// generated message texts (qxErr_BuildFromText).

#include "qxErr.h"
#include "qxRegexp.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

static bool isBlank(const char* s) {
    for (; *s != '\0'; s++) {
        if (!isspace(static_cast<unsigned char>(*s))) return false;
    }
    return true;
}

static int takeChain(qxErr* chain, qxWord arg) {
    qxErr_String(chain, 1);
    qxErrDestroy(chain);
    return --*reinterpret_cast<int*>(arg) != 0;
}

// The error-line pattern as written for the eye, and the one the reader
// uses, which must accept the same lines without the cubic backtracking.
static void compareLinePatterns(const char* line, size_t size) {
    static qxRegexp* eye = qxRegexpCompile("^\\+?([^:]+): +([A-Za-z ]+) *([0-9]+)?: +(.+)$");
    static qxRegexp* used = qxRegexpCompile("^[^:]+: [A-Za-z ]+[0-9]*: .");
    if (size > 200 || strchr(line, '\n') != nullptr) return;
    qxRegexpMatch m;
    if (qxRegexpExec(eye, &m, line) != qxRegexpExec(used, &m, line)) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    const char* line = input.c_str();

    qxErr* e = qxErrCreateFromString(line);
    if (e != nullptr) {
        if (e->severity < 0 || e->severity > 6 || e->tool == nullptr || e->text == nullptr) {
            abort();
        }
        // The verbose text of a parsed error parses again, unless its text
        // is blank and there is no location to keep the third field, or it
        // prints as its bare text.
        qxErr* again = qxErrCreateFromString(qxErr_String(e, 1));
        if (again == nullptr && !isBlank(e->text) && strcmp(e->tool, "USER_FORMATTED") != 0) {
            abort();
        }
        qxErr_String(e, 0);
        qxErrDestroy(again);
        qxErrDestroy(e);
    }

    compareLinePatterns(line, size);

    FILE* file = fmemopen(const_cast<char*>(input.data()), size, "r");
    if (file != nullptr) {
        int budget = size > 0 ? data[0] % 8 : 0;   // chains before the reader is stopped
        qxErrReadErrorFile(file, takeChain, reinterpret_cast<qxWord>(&budget));
        fclose(file);
    }

    qxErr* built = qxErr_BuildFromText("fuzz", "vs", 1, line, int(size & 1));
    qxErr_String(built, 1);
    qxErrDestroy(built);
    return 0;
}
