// fuzz_cmdlineOps.cc -- one entry line driven by a byte stream of editing
// operations (typing any code, deleting, moving, selecting, recalling,
// saving the line or any text to the history, Return) on small sizes; the
// line's and the history's invariants are checked after every operation.

#include "vcCmdline.h"

#include "vcEvent.h"
#include "vcFuzzStart.h"
#include "vcNotify.h"
#include "vcRegion.h"

#include "qxEx.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

static void start() {
    vcFuzzStart("fuzz_cmdlineOps");
    vcCmdlineInit();
}

// The invariants of the line and of its history.
static void check(const vcCmdline* o) {
    bool ok = o->length >= 0 && o->length <= o->max_size && o->cursor >= 0 &&
              o->cursor <= o->length && o->text[o->length] == '\0' &&
              static_cast<int>(strlen(o->text)) == o->length;
    if (o->anchor != -1) ok = ok && o->sel_start <= o->sel_end;
    if (o->history != nullptr) {
        ok = ok && o->history_used >= 0 && o->history_used <= o->history_size &&
             o->history[o->history_used] == '\0' && o->recall >= -1 &&
             o->recall <= o->history_used;
        for (int i = 0; ok && i < o->history_used; i += static_cast<int>(strlen(o->history + i)) + 1) {
            ok = o->history[i] != '\0';
        }
    }
    if (!ok) abort();
}

static void onReturn(qxWord, qxWord, qxWord, qxWord) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = (start(), true);
    (void)started;
    if (size < 2) return 0;
    qxWord empty = reinterpret_cast<qxWord>("");
    vcRegion* r = nullptr;
    qxExTry(qxExAll, [&] {
        r = vcRegionCopy(vcRegionCreate(
            "fuzz", vcCmdlineFacV, qxStringVT, &empty, "max_size", qxWord(1 + data[0] % 12),
            "history", qxWord(data[1] % 24), "shift_jis", qxWord(data[0] >> 7), "case",
            qxWord(data[1] % 3), "clear_on_return", qxWord((data[1] >> 6) & 1), "read_only",
            qxWord(data[0] % 17 == 0), "clear_on_entry", qxWord(0),
            static_cast<const char*>(nullptr)));
    }, [] { qxExDispose(); });
    if (r == nullptr) return 0;
    vcCmdline* o = vcCmdlineData(r);
    if (data[0] & 0x40) vcCmdlineCallOnReturn(r, onReturn, 0);
    vcEvent* e = vcEventCreate(0, 0, 13, nullptr, nullptr, r, nullptr);
    for (size_t i = 2; i < size; i++) {
        int arg = i + 1 < size ? static_cast<int8_t>(data[i + 1]) : 0;
        switch (data[i] % 16) {
        case 0: vcCmdline_InsChar(o, arg), i++; break;
        case 1: vcCmdline_DelChar(o); break;
        case 2: vcCmdline_DelPrevious(o); break;
        case 3: vcCmdline_Cut(o); break;
        case 4: case 5: case 6: case 7: vcCmdline_Motion(o, data[i] % 4); break;
        case 8: vcCmdline_DelRange(o, arg & 3), i++; break;
        case 9: vcCmdline_Select(o, (arg & 0xff) % 3, arg / 3), i++; break;
        case 10: vcCmdline_Recall(o, 1); break;
        case 11: vcCmdline_Recall(o, 0); break;
        case 12: vcCmdlineSaveHistory(r, o->text); break;
        case 13: vcCmdline_Process(o, e); break;
        case 14: {   // the rest of the input as a text set, or saved to the history
            std::string rest(reinterpret_cast<const char*>(data + i + 1), size - i - 1);
            if (data[i] & 0x10) {
                vcCmdlineSaveHistory(r, rest.c_str());
            } else {
                vcCmdline_Set(o, rest.c_str());
            }
            i = size;
            break;
        }
        default: vcCmdline_InsChar(o, 'a' + static_cast<int>(data[i] >> 4)); break;
        }
        check(o);
    }
    vcEventDestroy(e);
    vcRegionDestroy(r);
    vcRegionFree(r);
    return 0;
}
