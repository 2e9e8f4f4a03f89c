// vgSize.cc -- layout sizes: records, the typespec vgSizeT with its text
// form, and the script package "vgSize".

#include "vgSize.h"

#include "vgScan.h"

#include "vscmCallback.h"
#include "vscmEnv.h"
#include "vscmPkg.h"
#include "vscmSym.h"

#include "qxEx.h"
#include "qxMem.h"
#include "qxSprintf.h"
#include "qxStrBuf.h"

/*
 * vgSizeAlloc --
 *     A new size: every value 0, nothing marked, one reference.
 */
vgSize* vgSizeAlloc() {
    vgSize* size = static_cast<vgSize*>(qxMemFlAlloc(sizeof(vgSize), "vgSize"));
    *size = {0, 0, 0, 0, 0, 0, 0, 1};
    return size;
}

/*
 * vgSizeCreate --
 *     A new size with the six values, all marked given.
 */
vgSize* vgSizeCreate(int32_t idealWidth, int32_t idealHeight, int32_t minWidth,
                     int32_t minHeight, int32_t maxWidth, int32_t maxHeight) {
    vgSize* size = vgSizeAlloc();
    vgSizeSet(size, idealWidth, idealHeight, minWidth, minHeight, maxWidth, maxHeight);
    return size;
}

/*
 * vgSizeSet --
 *     Stores the six values and marks them all given.
 */
void vgSizeSet(vgSize* size, int32_t idealWidth, int32_t idealHeight, int32_t minWidth,
               int32_t minHeight, int32_t maxWidth, int32_t maxHeight) {
    size->idealWidth = idealWidth;
    size->idealHeight = idealHeight;
    size->minWidth = minWidth;
    size->minHeight = minHeight;
    size->maxWidth = maxWidth;
    size->maxHeight = maxHeight;
    size->set |= vgSizeAllSet;
}

/*
 * vgSizeDuplicate --
 *     Copies the marks and values of source; target keeps its references.
 */
void vgSizeDuplicate(vgSize* target, const vgSize* source) {
    int32_t refs = target->refCount;
    *target = *source;
    target->refCount = refs;
}

/*
 * vgSizeCopy --
 *     Takes a reference.
 * Results:
 *     size itself.
 */
vgSize* vgSizeCopy(vgSize* size) {
    if (size != nullptr) size->refCount++;
    return size;
}

/*
 * vgSizeFree --
 *     Drops a reference; the last one frees the record.
 */
void vgSizeFree(vgSize* size) {
    if (size != nullptr && --size->refCount == 0) qxMemFlFree(size, sizeof(vgSize));
}

void vgSizeFormat(const vgSize* s, qxTypeEmitProc emit, void* context) {
    if (s == nullptr) return;
    emit(context, qxSprintfStatic("%d:%d:%d %d:%d:%d", s->minWidth, s->idealWidth, s->maxWidth,
                                  s->minHeight, s->idealHeight, s->maxHeight));
}

/*
 * vgSizeParse --
 *     Reads the text form into a new size with no field marked given.
 * Side effects:
 *     A text without six integers that fit is refused: "Invalid size: ".
 */
vgSize* vgSizeParse(const char* text) {
    vgSize* s = vgSizeAlloc();
    if (vgScan(text, "%d:%d:%d %d:%d:%d", &s->minWidth, &s->idealWidth, &s->maxWidth,
               &s->minHeight, &s->idealHeight, &s->maxHeight) != 6) {
        vgSizeFree(s);
        qxExThrow2(qxExFailed, "vcore", qxErrSevError,
                   qxStrCat("Invalid size: ", text != nullptr ? text : ""));
    }
    return s;
}

static void sizeParse(const char* text) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vgSizeParse(text));
}

static const qxTypePtrEmitOps sizeOps = {qxTypeAdapt<vgSizeFormat>, qxTypeAdapt<vgSizeCopy>,
                                         qxTypeAdapt<vgSizeFree>, sizeParse};
constinit qxTypespec vgSizeTS = {"vgSizeT", &qxPointer4TB, &sizeOps, 1};

/*
 * ----------------------------------------------------------------------
 * The script package "vgSize"
 * ----------------------------------------------------------------------
 */

static vgSize* sizeOf(qxWord word) {
    return reinterpret_cast<vgSize*>(word);
}

static int32_t intOf(qxWord word) {
    return int32_t(word);
}

static void fnSet(qxWord* args) {
    vgSizeSet(sizeOf(args[0]), intOf(args[1]), intOf(args[2]), intOf(args[3]), intOf(args[4]),
              intOf(args[5]), intOf(args[6]));
    qxTypeReturnDataV = 0;
}

static void fnCreate(qxWord* args) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vgSizeCreate(
        intOf(args[0]), intOf(args[1]), intOf(args[2]), intOf(args[3]), intOf(args[4]),
        intOf(args[5])));
}

static void fnAlloc(qxWord*) {
    qxTypeReturnDataV = reinterpret_cast<qxWord>(vgSizeAlloc());
}

// A getter and a setter per field.
template <int32_t vgSize::*field>
static void fnGet(qxWord* args) {
    qxTypeReturnDataV = sizeOf(args[0])->*field;
}

template <int32_t vgSize::*field, uint8_t mark>
static void fnSetField(qxWord* args) {
    vgSize* s = sizeOf(args[0]);
    s->*field = intOf(args[1]);
    s->set |= mark;
    qxTypeReturnDataV = 0;
}

static const vscmCallbackRec sizeCallbacks[] = {
    {fnSet, "Set", qxVoidVT, 7, {vgSizeT, qxIntVT, qxIntVT, qxIntVT, qxIntVT, qxIntVT, qxIntVT}},
    {fnCreate, "Create", vgSizeT, 6, {qxIntVT, qxIntVT, qxIntVT, qxIntVT, qxIntVT, qxIntVT}},
    {fnAlloc, "Alloc", vgSizeT, 0, {}},
    {fnGet<&vgSize::minWidth>, "GetMinWidth", qxIntVT, 1, {vgSizeT}},
    {fnGet<&vgSize::idealWidth>, "GetIdealWidth", qxIntVT, 1, {vgSizeT}},
    {fnGet<&vgSize::maxWidth>, "GetMaxWidth", qxIntVT, 1, {vgSizeT}},
    {fnGet<&vgSize::minHeight>, "GetMinHeight", qxIntVT, 1, {vgSizeT}},
    {fnGet<&vgSize::idealHeight>, "GetIdealHeight", qxIntVT, 1, {vgSizeT}},
    {fnGet<&vgSize::maxHeight>, "GetMaxHeight", qxIntVT, 1, {vgSizeT}},
    {fnSetField<&vgSize::minWidth, vgSizeMinWidthSet>, "SetMinWidth", qxVoidVT, 2,
     {vgSizeT, qxIntVT}},
    {fnSetField<&vgSize::idealWidth, vgSizeIdealWidthSet>, "SetIdealWidth", qxVoidVT, 2,
     {vgSizeT, qxIntVT}},
    {fnSetField<&vgSize::maxWidth, vgSizeMaxWidthSet>, "SetMaxWidth", qxVoidVT, 2,
     {vgSizeT, qxIntVT}},
    {fnSetField<&vgSize::minHeight, vgSizeMinHeightSet>, "SetMinHeight", qxVoidVT, 2,
     {vgSizeT, qxIntVT}},
    {fnSetField<&vgSize::idealHeight, vgSizeIdealHeightSet>, "SetIdealHeight", qxVoidVT, 2,
     {vgSizeT, qxIntVT}},
    {fnSetField<&vgSize::maxHeight, vgSizeMaxHeightSet>, "SetMaxHeight", qxVoidVT, 2,
     {vgSizeT, qxIntVT}},
};

/*
 * vgSizeInit --
 *     Makes the script package "vgSize", binds "vcSize" to it and
 *     registers its functions.
 */
void vgSizeInit() {
    vscmSexp package = vscmRegisterPackage("vgSize");
    vscmDefvar(vscmStaticStringToSymbol("vcSize"), package, nullptr);
    for (const vscmCallbackRec& row : sizeCallbacks) vscmRegisterCallback(package, &row);
}
