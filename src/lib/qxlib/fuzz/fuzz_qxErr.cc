// fuzz_qxErr.cc -- libFuzzer target for the readers of error texts: error
// lines (qxErrCreateFromString) and generated message texts
// (qxErr_BuildFromText).

#include "qxErr.h"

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

    qxErr* built = qxErr_BuildFromText("fuzz", "vs", 1, line, int(size & 1));
    qxErr_String(built, 1);
    qxErrDestroy(built);
    return 0;
}
