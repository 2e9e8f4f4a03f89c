// fuzz_listEditOps.cc -- one list editor of rows of three text fields,
// without a window, driven by a byte stream of operations: selecting and
// unselecting rows, range picks, Insert, Copy, Cut, Paste, Delete,
// reading fields and the whole value, and collections.  After every
// operation the selection counter must equal the picked rows, every row
// must hold its three fields, and the cut buffer must hold rows x fields
// texts.

#include "vcListEdit.h"

#include "vcBind.h"
#include "vcBorder.h"
#include "vcButnRow.h"
#include "vcButton.h"
#include "vcCmd.h"
#include "vcCmdline.h"
#include "vcCmdtable.h"
#include "vcFstyle.h"
#include "vcFuzzStart.h"
#include "vcLabel.h"
#include "vcMargin.h"
#include "vcPickEnum.h"
#include "vcPicklist.h"
#include "vcRegion.h"
#include "vcScroll.h"
#include "vcTable.h"

#include "vscmCallback.h"
#include "vscmGc.h"
#include "vscmSym.h"

#include "qxEx.h"
#include "qxStr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

// The action of the rows' command: three text parameters.
static void rowAction(qxWord*) {}
static const vscmCallbackRec rowRec = {rowAction, "fuzz_row", qxVoidVT, 5,
                                       {vcListEditVT, vcEventVT, qxStringVT, qxStringVT, qxStringVT}};
static vcCmd* commandV;

static void start() {
    vcFuzzStart("fuzz_listEditOps");
    vcBindInit();
    vcCmdInit();
    vcCmdtableInit();
    vcButtonInit();
    vcBorderInit();
    vcLabelInit();
    vcTableInit();
    vcMarginInit();
    vcScrollInit();
    vcPicklistInit();
    vcPickEnumInit();
    vcFstyleInit();
    vcCmdlineInit();
    vcButnRowInit();
    vcListEditInit();
    commandV = vcCmd_Create(vcListEditFacV, vscmRegisterCallback(nullptr, &rowRec), nullptr, nullptr, 3);
    const char* prompts[] = {"One", "Two", "Three"};
    for (int i = 0; i < 3; i++) {
        qxWord text = reinterpret_cast<qxWord>(prompts[i]);
        vcCmd_SetParam(commandV, i, prompts[i], qxStringVT, vcCmdConstant, &text, nullptr, 0, nullptr,
                       nullptr);
    }
}

// The invariants after an operation.
static void check(vcListEdit* le) {
    vcPicklist* list = vcPicklist_Of(le->list);
    int picked = 0;
    bool ok = le->fieldsPerRow == 3;
    for (int r = 0; ok && r < list->rows; r++) {
        picked += vcPicklist_Cell(list, r, 0)->picked;
        for (int f = 0; ok && f < 3; f++) ok = vcListEditRegion(le->region, r, f) != nullptr;
    }
    ok = ok && le->selected == picked && le->cutRows >= 0;
    ok = ok && (le->cutBuffer != nullptr || le->cutRows == 0);
    for (int i = 0; ok && i < le->cutRows * 3; i++) {
        const char* text = reinterpret_cast<const char*>(le->cutBuffer[i]);
        ok = text != nullptr && strlen(text) < 64;
    }
    if (!ok) abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = (start(), true);
    (void)started;
    if (size < 1) return 0;
    vscmGcVar prefs;
    qxWord rows = data[0] % 4, cmd = reinterpret_cast<qxWord>(commandV);
    prefs = vscmCons(vscmCons(vscmStringToSymbol("rows"), vscmTypespecConsCopy(qxUnsignedIntVT, &rows)),
                     prefs);
    prefs = vscmCons(vscmCons(vscmStringToSymbol("cmd"), vscmTypespecConsCopy(vcCmdVT, &cmd)), prefs);
    vcRegion* r = nullptr;
    qxExTry(qxExAll, [&] {
        r = vcRegionCopy(vcRegionCreate1("fuzz", vcListEditFacV, vscmVT, nullptr, prefs));
    }, [] { qxExDispose(); });
    if (r == nullptr) return 0;
    vcRegionData(r, vcListEditVT);
    auto* le = reinterpret_cast<vcListEdit*>(qxTypeReturnDataV);
    vcPicklist* list = vcPicklist_Of(le->list);
    for (size_t i = 1; i + 2 < size; i += 3) {
        int op = data[i] % 11, a = data[i + 1], b = data[i + 2];
        int n = vcListEditNRows(r);
        qxExTry(qxExAll, [&] {
            switch (op) {
            case 0: vcListEditSelect(r, a % (n + 2) - 1); break;
            case 1: vcListEditUnselect(r, a % (n + 2) - 1); break;
            case 2:
                // A drag from row a to row b.
                vcPicklist_MoveHighlight(list, a % (n + 1) - 1, 0);
                vcPicklist_MoveHighlight(list, b % (n + 1) - 1, 0);
                vcPicklist_Pick(list, list->highlightRow, list->highlightColumn);
                break;
            case 3: vcListEditInsert(r); break;
            case 4: vcListEditCopy(r); break;
            case 5: vcListEditCut(r); break;
            case 6: vcListEditPaste(r); break;
            case 7: vcListEditDelete(r); break;
            case 8: qxStrFree(reinterpret_cast<char*>(vcListEditGet(r, a % (n + 1), b % 4))); break;
            case 9: vcRegionGet(r, vscmVT); break;
            default: vscmGc(0); break;
            }
        }, [] { qxExDispose(); });
        check(le);
    }
    vcRegionDestroy(r);
    vcRegionFree(r);
    return 0;
}
