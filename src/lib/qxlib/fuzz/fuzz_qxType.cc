// fuzz_qxType.cc -- every builtin typespec's parse on arbitrary text.
//
// A text that parses is written back with the typespec's format and must
// parse again to the same value (floats: again at all; file names are only
// read back); every value is freed.  The file typespecs that touch the
// file system only see plain names, placed in a scratch directory made at
// the first input.

#include "qxEx.h"
#include "qxStrBuf.h"
#include "qxType.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

const char* const rwNames[] = {"read", "write", "exec", "rewind"};
const qxTypeEnumParams rwParams = {4, rwNames};
qxTypespec rwMaskTS = {"rwMaskVT", &qxMaskTB, &rwParams, 1};
qxTypespec rwEnumTS = {"rwEnumVT", &qxEnumTB, &rwParams, 1};

qxTypespec* const everyTypespec[] = {
    qxIntVT, qxPositiveIntVT, qxUnsignedIntVT, qxCharVT, qxFloatVT, qxPositiveFloatVT,
    qxStringVT, qxStringUpperVT, qxStringLowerVT, qxStringRestOfLineVT, qxStringRestOfLine1VT,
    qxStringConstVT, qxStringNotEmptyVT, qxFileNameVT, qxFileReadVT, qxFileWriteVT,
    qxFileReadWriteVT, qxYesNoVT, qxOnOffVT, qxTrueFalseVT, qxErrSevVT, qxErrCntxVT,
    qxTypespecVT, qxStrArrayVT, &rwMaskTS, &rwEnumTS,
};

void check(bool ok) {
    if (!ok) abort();
}

// Names the access checks may see: plain names in the scratch directory.
bool staysInScratch(const std::string& text) {
    if (text.empty() || text[0] == '.' || text[0] == '~') return false;
    return text.find_first_of("/\\") == std::string::npos;
}

// A parse failure is one of the typespecs' own messages; a message whose
// text had to be cut (a long value in it) comes wrapped in the error
// layer's note 1110, with the typespec's message behind it.
bool typeFailure(const qxErr* e) {
    if (e != nullptr && e->number == 1110) e = e->next;
    return e != nullptr && e->number >= 1400 && e->number <= 1417;
}

// Parses text; true with the value in *value when it reads.
bool parse(qxTypespec* ts, const char* text, qxWord* value) {
    bool ok = false;
    qxExTry(qxExFailed, [&] {
        ts->base->fromString(text, ts->params);
        *value = qxTypeReturnDataV;
        ok = true;
    }, [&] {
        check(typeFailure(qxExErrV));
        qxExDispose();
        qxExTagV = 0;
    });
    return ok;
}

std::string format(qxTypespec* ts, qxWord value) {
    qxStrBuf* buf = qxStrBufCreate(16);
    ts->base->toString(&value, ts->params, qxTypeEmitStrBuf, buf);
    std::string text = qxStrBufString(buf);
    qxStrBufDestroy(buf);
    return text;
}

void release(qxTypespec* ts, qxWord value) {
    if (ts->base->kind == qxTypeKindOwned && value != 0) ts->base->freeValue(value, ts->params);
}

bool sameValue(qxTypespec* ts, qxWord a, qxWord b) {
    const qxTypeBase* base = ts->base;
    if (base == &qxIntTB || base == &qxEnumTB || base == &qxMaskTB) return a == b;
    if (base == &qxStringTB) {
        return strcmp(reinterpret_cast<char*>(a), reinterpret_cast<char*>(b)) == 0;
    }
    if (ts == qxStrArrayVT) {
        char** x = reinterpret_cast<char**>(a);
        char** y = reinterpret_cast<char**>(b);
        for (; *x != nullptr && *y != nullptr; x++, y++) {
            if (strcmp(*x, *y) != 0) return false;
        }
        return *x == nullptr && *y == nullptr;
    }
    return true;   // floats keep 6 digits; typespecs have no text form
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static char scratchDir[] = "/tmp/qxFuzzTypeXXXXXX";
    static std::string scratch;
    if (scratch.empty()) {
        check(mkdtemp(scratchDir) != nullptr);
        atexit([] { rmdir(scratchDir); });   // the checks leave it empty
        scratch = std::string(scratchDir) + "/";
    }
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();   // up to the first zero byte
    std::string inScratch = scratch + text;
    for (qxTypespec* ts : everyTypespec) {
        const char* given = text.c_str();
        if (ts->base == &qxFileTB && ts != qxFileNameVT) {
            if (!staysInScratch(text)) continue;
            given = inScratch.c_str();
        }
        qxWord value;
        if (!parse(ts, given, &value)) continue;
        std::string written = format(ts, value);
        qxWord again = 0;
        bool readBack = parse(ts, written.c_str(), &again);
        int checked = qxTypeCheckVal(ts, &value);
        // Making a path absolute trims white space at the edges of its
        // parts and drops dots at the end of a name, so a file name need
        // not read back; every other value must, and must check.
        if (ts->base != &qxFileTB) {
            check(readBack && checked == 1);
            check(sameValue(ts, value, again));
        }
        release(ts, value);
        if (readBack) release(ts, again);
    }
    check(qxEx_StackV == nullptr);
    return 0;
}
