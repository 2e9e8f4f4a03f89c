// vcIcon.cc -- icons: loading a metafile or an X bitmap along the search
// path into the shared cache, sizing and drawing the picture or "?".

#include "vcIcon.h"

#include "vcEvent.h"
#include "vcFac.h"
#include "vcRegion.h"
#include "vcScript.h"
#include "vcWidget.h"
#include "vcZb.h"

#include "vgDBitmap.h"
#include "vgDContext.h"
#include "vgDDraw.h"
#include "vgDFont.h"
#include "vgRect.h"
#include "vgSize.h"
#include "vgUMeta.h"

#include "vsSearch.h"
#include "vsPath.h"

#include "qxEx.h"
#include "qxMem.h"
#include "qxStr.h"
#include "qxSym.h"

#include <string>

static const char* iconPrint(qxWord) {
    return "icon";
}
static const qxTypePtrOps iconOps = {iconPrint, nullptr, nullptr};
constinit qxTypespec vcIconTS = {"vcIconVT", &qxPointerNoAllocTB, &iconOps, 1};

vcFacility* vcIconFacV;

// The cache: icon name -> image record (made on first use).
static qxSymTable* iconCache;

static vgDDisplay* shellDisplay() {
    return vcBrastileV != nullptr ? vcBrastileV->display : nullptr;
}

/*
 * readMetafile --
 *     The metafile NAME.mf along the search path, or null when there is
 *     none.  A file that is found but does not read fails as the reader
 *     says.
 */
static vgUMetafile* readMetafile(const char* name) {
    std::string file = std::string(name) + ".mf";
    char path[VS_PATH_SIZE];
    if (vsGetini(file.c_str(), path) != vsOk) return nullptr;
    return vgUMetafileRead(path);
}

/*
 * vcIcon_Load --
 *     The image of a name: the cached one, else a new record holding the
 *     metafile NAME.mf or, when there is none, the X bitmap of the name,
 *     stored in the cache whatever the reading gave.
 * Results:
 *     The shared record (never freed by its icons).
 */
vcIconImage* vcIcon_Load(const char* name)   // the icon's name
{
    if (name == nullptr) name = "";
    if (iconCache == nullptr) {
        iconCache = qxSymCreate(5, qxSymStHash, qxSymAdapt<qxStrEqu>, qxSymStCpy, qxSymStFree);
        qxSymDynamic(iconCache, 2.0, 2.0);
    }
    if (qxWord* at = qxSymFetchAddr(iconCache, name)) return reinterpret_cast<vcIconImage*>(*at);
    auto* image = static_cast<vcIconImage*>(qxMemFlAlloc(sizeof(vcIconImage), "Icon"));
    *image = vcIconImage{};
    // The record is cached first: a failing read leaves a "?" behind.
    qxSymStore(iconCache, name, reinterpret_cast<qxWord>(image));
    image->metafile = readMetafile(name);
    if (image->metafile == nullptr && shellDisplay() != nullptr) {
        image->bitmap = vgDReadBitmapFile(shellDisplay(), name);
    }
    return image;
}

/*
 * ----------------------------------------------------------------------
 * Region operations
 * ----------------------------------------------------------------------
 */

static vcIconImage* iconCreate(const char* name, vcRegion*) {
    return vcIcon_Load(name);
}

/*
 * iconSize ("_Size") --
 *     The ideal size only: the bitmap's, the metafile area's plus one, or
 *     that of "?" in the region's font.
 */
static void iconSize(vcIconImage* image, vgSize* size, vcRegion* region, vcBrastile* shell) {
    int w = 0, h = 0;
    if (image->bitmap != nullptr) {
        vgDBitmapSize(image->bitmap, &w, &h);
    } else if (image->metafile != nullptr) {
        const vgRect* a = vgUMetafileArea(image->metafile);
        int64_t mw = int64_t(a->x2) - a->x1 + 1, mh = int64_t(a->y2) - a->y1 + 1;
        w = int(mw > INT32_MAX ? INT32_MAX : mw);
        h = int(mh > INT32_MAX ? INT32_MAX : mh);
    } else if (shell != nullptr && shell->display != nullptr) {
        vgDTextSize(shell->display, vcRegionGetFont(region), "?", &w, &h);
    } else {
        return;
    }
    size->idealWidth = w;
    size->idealHeight = h;
    size->set |= vgSizeIdealWidthSet | vgSizeIdealHeightSet;
}

/*
 * iconRefresh ("_Refresh") --
 *     Copies the bitmap into the area, plays the metafile into the
 *     region's viewport showing its area, or draws "?" centred.
 */
static void iconRefresh(vcIconImage* image, vcEvent* event) {
    vcRegion* region = vcEventRegion(event);
    if (region == nullptr || vcRegionDestroyed(region)) return;
    vgDContext* c = vcRegionGC(region);
    if (c == nullptr) return;
    const vgRect* a = vcRegionArea(region);
    if (image->bitmap != nullptr) {
        vgDRestoreImage(c, image->bitmap, a);
    } else if (image->metafile != nullptr) {
        vgRect user = *vgUMetafileArea(image->metafile);
        vgUMetafileDisplay(image->metafile, vcRegionViewport(region, &user, 1));
    } else {
        vgDFont(c, vcRegionGetFont(region));
        int cx = int((int64_t(a->x1) + a->x2) / 2), cy = int((int64_t(a->y1) + a->y2) / 2);
        vgRect e;
        vgDTextExtents(c, "?", cx, cy, &e);
        vgDDrawText(c, "?", cx - (e.x2 - e.x1 + 1) / 2, cy - (e.y2 - e.y1 + 1) / 2);
    }
}

/*
 * ----------------------------------------------------------------------
 * Public operations
 * ----------------------------------------------------------------------
 */

/*
 * vcIconCreate --
 *     An icon region of the picture of its own name.
 * Results:
 *     The region, reference count 0.
 */
vcRegion* vcIconCreate(const char* name)   // the region's and the picture's name
{
    qxWord value = reinterpret_cast<qxWord>(name);
    return vcRegionCreate1(name, vcIconFacV, qxStringVT, &value, nullptr);
}

/*
 * vcIconSet --
 *     Gives an icon's shared image the X bitmap of a file in place of its
 *     bitmap; the metafile stays.  Every icon of that name changes.
 * Side effects:
 *     1341 when the region is no icon.
 */
void vcIconSet(vcRegion* icon,       // an icon region
               const char* file)     // an X bitmap file (vgDReadBitmapFile)
{
    vcIconImage* image = vcWidgetData<vcIconImage>(icon, vcIconVT);
    if (image->bitmap != nullptr) vgDDestroyBitmap(image->bitmap);
    image->bitmap = nullptr;
    if (shellDisplay() != nullptr && file != nullptr) {
        image->bitmap = vgDReadBitmapFile(shellDisplay(), file);
    }
}

// Frees one cached image: its bitmap or, without one, its metafile.
static void imageFree(qxWord value) {
    auto* image = reinterpret_cast<vcIconImage*>(value);
    if (image->bitmap != nullptr) {
        vgDDestroyBitmap(image->bitmap);
    } else if (image->metafile != nullptr) {
        vgUMetafileDestroy(image->metafile);
    }
    qxMemFlFree(image, sizeof(vcIconImage));
}

/*
 * vcIconPurge --
 *     Destroys the cache and every image in it (shut-down); a later icon
 *     makes the cache again.
 */
void vcIconPurge() {
    if (iconCache == nullptr) return;
    qxSymTable* t = iconCache;
    iconCache = nullptr;
    qxSymDestroy(t, imageFree);
}

static const vscmCallbackRec iconCallbacks[] = {
    {vcScriptFn<iconRefresh>, "_Refresh", qxVoidVT, 2, {vcIconVT, vcEventVT}},
    {vcScriptFn<iconSize>, "_Size", qxVoidVT, 4, {vcIconVT, vgSizeT, vcRegionVT, vcBrastileVT}},
    {vcScriptFn<iconCreate>, "_Create", vcIconVT, 2, {qxStringVT, vcRegionVT}},
};

static const vcWidgetModule iconModule = {"vcIcon", vcIconVT, &vcIconFacV, 0, nullptr, nullptr,
                                          iconCallbacks, {}, {}};

/*
 * vcIconInit --
 *     Makes the facility "vcIcon" and its callbacks.
 */
void vcIconInit() {
    vcWidgetInit(&iconModule);
}
