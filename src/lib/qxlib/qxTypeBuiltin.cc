// qxTypeBuiltin.cc -- the builtin typespecs: integers and floats with their
// ranges, strings and their checks, file names with their access checks,
// the yes/no, on/off and true/false enumerations, string arrays and the
// typespec of typespecs.

#include "qxType.h"

#include "qxMem.h"
#include "qxStr.h"
#include "qxStrBuf.h"
#include "qxlibMsg.h"
#include "vsFile.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// String arrays are written and read with these separators.
static const char typeArraySeps[] = " \t\n";

/*
 * ----------------------------------------------------------------------
 * String checks
 * ----------------------------------------------------------------------
 */

static int typeAcceptText(char*) {
    return 1;
}

static int typeUpperText(char* text) {
    qxStrUpc(text);
    return 1;
}

static int typeLowerText(char* text) {
    qxStrLoc(text);
    return 1;
}

static int typeNotEmptyText(char* text) {
    return text[0] != '\0';
}

/*
 * ----------------------------------------------------------------------
 * File checks
 *
 * Each check works on the absolute path of the name it is given.  None of
 * them changes an existing file: a check that needs a trial file creates a
 * new one of its own and deletes only that one.
 * ----------------------------------------------------------------------
 */

static int typeAcceptFile(const char*) {
    return 1;
}

/*
 * typeOpensForReading --
 *     Results: 1 when path opens for reading and is not a directory.  The
 *     open does not wait for a writer of a FIFO.
 */
static int typeOpensForReading(const char* path) {
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    close(fd);
    return ok;
}

static int typeFileRead(const char* name) {
    char path[VS_PATH_SIZE];
    return vsAbsPath2(name, path) == vsOk && typeOpensForReading(path);
}

/*
 * typeFileWrite --
 *     Results: 1 when a new file can be made in the file's directory: a
 *     uniquely named trial file is created there (vsUnique), opened for
 *     writing and deleted again.
 */
static int typeFileWrite(const char* name) {
    char path[VS_PATH_SIZE], dir[VS_PATH_SIZE];
    if (vsAbsPath2(name, path) != vsOk || vsParse(path, nullptr, dir, nullptr, nullptr) != vsOk ||
        vsUnique(dir) != vsOk) {
        return 0;
    }
    int fd = open(dir, O_WRONLY | O_CLOEXEC);
    if (fd >= 0) close(fd);
    vsDelete(dir, vsKindFile);
    return fd >= 0;
}

/*
 * typeFileReadWrite --
 *     Results: 1 when the file opens for reading; else, when it exists, when
 *     it opens for writing (without truncating it); else when it can be
 *     created (the trial file is deleted again).
 */
static int typeFileReadWrite(const char* name) {
    char path[VS_PATH_SIZE];
    if (vsAbsPath2(name, path) != vsOk) return 0;
    if (typeOpensForReading(path)) return 1;
    struct stat st;
    if (stat(path, &st) == 0) {
        if (S_ISDIR(st.st_mode)) return 0;
        int fd = open(path, O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return 0;
        close(fd);
        return 1;
    }
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return 0;
    close(fd);
    vsDelete(path, vsKindFile);
    return 1;
}

/*
 * ----------------------------------------------------------------------
 * String arrays and typespecs as values
 * ----------------------------------------------------------------------
 */

static char** typeStrArrayNew(size_t count) {
    char** array = static_cast<char**>(qxMemMalloc((count + 1) * sizeof(char*), "qxStrArray"));
    array[count] = nullptr;
    return array;
}

/*
 * qxTypeStrArrayCopy --
 *     Results: a new array holding new copies of every string; null for null.
 */
char** qxTypeStrArrayCopy(char** array) {
    if (array == nullptr) return nullptr;
    size_t count = 0;
    while (array[count] != nullptr) count++;
    char** copy = typeStrArrayNew(count);
    for (size_t i = 0; i < count; i++) copy[i] = qxStrCpy(array[i]);
    return copy;
}

/*
 * qxTypeStrArrayFree --
 *     Frees every string and the array.
 */
void qxTypeStrArrayFree(char** array) {
    if (array == nullptr) return;
    for (char** p = array; *p != nullptr; p++) qxStrFree(*p);
    qxMemFree(array);
}

/*
 * typeStrArrayFormat --
 *     Writes the words separated by one blank; a word that is empty or holds
 *     a blank, tab or newline is quoted, and quotes and backslashes in a
 *     word are escaped, so the text reads back as the same words.
 */
static void typeStrArrayFormat(char** array, qxTypeEmitProc emit, void* context) {
    if (array == nullptr) return;
    qxStrBuf* buf = qxStrBufCreate(100);
    for (char** p = array; *p != nullptr; p++) {
        if (p != array) qxStrBufAppendChar(buf, ' ');
        qxStrBufUntokQuote(*p, buf, QX_STR_UNTOK_QUOTE, typeArraySeps);
    }
    emit(context, qxStrBufString(buf));
    qxStrBufDestroy(buf);
}

/*
 * typeStrArrayParse --
 *     Splits the text into words at blanks, tabs and newlines, honouring
 *     double quotes.
 * Results:
 *     A new array in qxTypeReturnDataV; an empty text gives an array
 *     holding only the terminating null.
 */
static void typeStrArrayParse(const char* text) {
    std::vector<char*> words;
    qxStrBuf* buf = qxStrBufCreate(100);
    const char* s = text;
    for (;;) {
        qxStrBufClear(buf);
        const char* next = qxStrBufTokQuote(s, buf, typeArraySeps);
        if (next == nullptr) break;
        words.push_back(qxStrCpy(qxStrBufString(buf)));
        s = next;
    }
    qxStrBufDestroy(buf);
    char** array = typeStrArrayNew(words.size());
    for (size_t i = 0; i < words.size(); i++) array[i] = words[i];
    qxTypeReturnDataV = reinterpret_cast<qxWord>(array);
}

static void typeTypespecFormat(qxTypespec* ts, qxTypeEmitProc emit, void* context) {
    if (ts != nullptr) emit(context, ts->name);
}

/*
 * ----------------------------------------------------------------------
 * Parameter blocks
 * ----------------------------------------------------------------------
 */

static const qxTypeIntParams typeIntRange = {-2147483647L, 2147483647L};
static const qxTypeIntParams typePositiveIntRange = {1L, 2147483647L};
static const qxTypeIntParams typeUnsignedIntRange = {0L, 2147483647L};
static const qxTypeIntParams typeCharRange = {0L, 1023L};

static const qxTypeFloatParams typeFloatRange = {-1.7976931348623157e308, 1.7976931348623157e308};
static const qxTypeFloatParams typePositiveFloatRange = {0.0, 1.7976931348623157e308};

static const qxTypeStringParams typeStringParams = {typeAcceptText, "qxStringVT"};
static const qxTypeStringParams typeUpperParams = {typeUpperText, "qxStringUpperVT"};
static const qxTypeStringParams typeLowerParams = {typeLowerText, "qxStringLowerVT"};
static const qxTypeStringParams typeRestParams = {typeAcceptText, "qxStringRestOfLineVT"};
static const qxTypeStringParams typeRest1Params = {typeAcceptText, "qxStringRestOfLine1VT"};
static const qxTypeStringParams typeConstParams = {typeAcceptText, "qxStringConstVT"};
static const qxTypeStringParams typeNotEmptyParams = {typeNotEmptyText, "qxStringNotEmptyVT"};

static const qxTypeFileParams typeFileNameParams = {typeAcceptFile, "qxFileNameVT",
                                                    QXLIB_TYPE_BADFILENAME};
static const qxTypeFileParams typeFileReadParams = {typeFileRead, "qxFileReadVT",
                                                    QXLIB_TYPE_NOREAD};
static const qxTypeFileParams typeFileWriteParams = {typeFileWrite, "qxFileWriteVT",
                                                     QXLIB_TYPE_NOWRITE};
static const qxTypeFileParams typeFileReadWriteParams = {typeFileReadWrite, "qxFileReadWriteVT",
                                                         QXLIB_TYPE_NOREADWRITE};

static const char* const typeYesNoNames[] = {"No", "Yes"};
static const char* const typeOnOffNames[] = {"Off", "On"};
static const char* const typeTrueFalseNames[] = {"False", "True"};
static const char* const typeErrSevNames[] = {"Error", "Status", "Note", "Warning",
                                              "Fatal", "Internal", "Disabled"};
static const char* const typeErrCntxNames[] = {"Stderr", "StatusLine", "AlertBox", "LogFile"};

static const qxTypeEnumParams typeYesNoParams = {2, typeYesNoNames};
static const qxTypeEnumParams typeOnOffParams = {2, typeOnOffNames};
static const qxTypeEnumParams typeTrueFalseParams = {2, typeTrueFalseNames};
static const qxTypeEnumParams typeErrSevParams = {7, typeErrSevNames};
static const qxTypeEnumParams typeErrCntxParams = {4, typeErrCntxNames};

static const qxTypePtrEmitOps typeTypespecOps = {qxTypeAdapt<typeTypespecFormat>,
                                                 qxTypeAdapt<qxTypeTSCopy>,
                                                 qxTypeAdapt<qxTypeTSFree>, nullptr};
static const qxTypePtrEmitOps typeStrArrayOps = {qxTypeAdapt<typeStrArrayFormat>,
                                                 qxTypeAdapt<qxTypeStrArrayCopy>,
                                                 qxTypeAdapt<qxTypeStrArrayFree>,
                                                 typeStrArrayParse};

/*
 * ----------------------------------------------------------------------
 * The typespecs
 * ----------------------------------------------------------------------
 */

constinit qxTypespec qxIntTS = {"qxIntVT", &qxIntTB, &typeIntRange, 1};
constinit qxTypespec qxPositiveIntTS = {"qxPositiveIntVT", &qxIntTB, &typePositiveIntRange, 1};
constinit qxTypespec qxUnsignedIntTS = {"qxUnsignedIntVT", &qxIntTB, &typeUnsignedIntRange, 1};
constinit qxTypespec qxCharTS = {"qxCharVT", &qxIntTB, &typeCharRange, 1};

constinit qxTypespec qxFloatTS = {"qxFloatVT", &qxFloatTB, &typeFloatRange, 1};
constinit qxTypespec qxPositiveFloatTS = {"qxPositiveFloatVT", &qxFloatTB, &typePositiveFloatRange,
                                          1};

constinit qxTypespec qxStringTS = {"qxStringVT", &qxStringTB, &typeStringParams, 1};
constinit qxTypespec qxStringUpperTS = {"qxStringUpperVT", &qxStringTB, &typeUpperParams, 1};
constinit qxTypespec qxStringLowerTS = {"qxStringLowerVT", &qxStringTB, &typeLowerParams, 1};
constinit qxTypespec qxRestTS = {"qxStringRestOfLineVT", &qxStringTB, &typeRestParams, 1};
constinit qxTypespec qxRest1TS = {"qxStringRestOfLine1VT", &qxStringTB, &typeRest1Params, 1};
constinit qxTypespec qxStringConstTS = {"qxStringConstVT", &qxStringTB, &typeConstParams, 1};
constinit qxTypespec qxStringNotEmptyTS = {"qxStringNotEmptyVT", &qxStringTB, &typeNotEmptyParams,
                                           1};

constinit qxTypespec qxFileNameTS = {"qxFileNameVT", &qxFileTB, &typeFileNameParams, 1};
constinit qxTypespec qxFileReadTS = {"qxFileReadVT", &qxFileTB, &typeFileReadParams, 1};
constinit qxTypespec qxFileWriteTS = {"qxFileWriteVT", &qxFileTB, &typeFileWriteParams, 1};
constinit qxTypespec qxFileReadWriteTS = {"qxFileReadWriteVT", &qxFileTB, &typeFileReadWriteParams,
                                          1};

constinit qxTypespec qxYesNoTS = {"qxYesNoVT", &qxEnumTB, &typeYesNoParams, 1};
constinit qxTypespec qxOnOffTS = {"qxOnOffVT", &qxEnumTB, &typeOnOffParams, 1};
constinit qxTypespec qxTrueFalseTS = {"qxTrueFalseVT", &qxEnumTB, &typeTrueFalseParams, 1};
constinit qxTypespec qxErrSevTS = {"qxErrSevVT", &qxEnumTB, &typeErrSevParams, 1};
constinit qxTypespec qxErrCntxTS = {"qxErrCntxVT", &qxEnumTB, &typeErrCntxParams, 1};

constinit qxTypespec qxVoidTS = {"qxVoidVT", nullptr, nullptr, 1};
constinit qxTypespec qxCallbackTS = {"qxCallbackVT", nullptr, nullptr, 1};
constinit qxTypespec qxAnyTS = {"qxAnyVT", nullptr, nullptr, 1};

constinit qxTypespec qxTypespecTS = {"qxTypespecVT", &qxPointer3TB, &typeTypespecOps, 1};
constinit qxTypespec qxStrArrayTS = {"qxStrArrayVT", &qxPointer4TB, &typeStrArrayOps, 1};
