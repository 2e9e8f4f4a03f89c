// fuzz_vgText.cc -- libFuzzer target for the text forms of rectangles,
// layout sizes and transforms.  The first byte chooses the reader (modulo
// 3: vgRectParse, vgSizeParse, vgXformParse); the rest is the text.
//
// A text that reads is written back and must read again (rectangles and
// sizes to the same values); a text that does not fails with its own
// failure: message 1300 of "vcore" naming the text, or "Invalid size: " or
// "Invalid xform: " followed by the text.

#include "vgRect.h"
#include "vgSize.h"
#include "vgXform.h"

#include "qxEx.h"
#include "vsSearch.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

static void emitTo(void* s, const char* text) {
    *static_cast<std::string*>(s) += text;
}

// The texts of the three readers and their failure prefixes.
static void readRect(const std::string& text) {
    vgRect* r = vgRectParse(text.c_str());
    std::string out;
    vgRectFormat(r, emitTo, &out);
    vgRect* again = vgRectParse(out.c_str());
    if (!vgEqualRect(r, again)) abort();
    vgRectFree(again);
    vgRectFree(r);
}

static void readSize(const std::string& text) {
    vgSize* s = vgSizeParse(text.c_str());
    std::string out;
    vgSizeFormat(s, emitTo, &out);
    vgSize* again = vgSizeParse(out.c_str());
    std::string out2;
    vgSizeFormat(again, emitTo, &out2);
    if (out != out2 || again->set != 0) abort();
    vgSizeFree(again);
    vgSizeFree(s);
}

static void readXform(const std::string& text) {
    vgXform* x = vgXformParse(text.c_str());
    std::string out;
    vgXformFormat(x, emitTo, &out);
    vgXform* again = vgXformParse(out.c_str());
    if (again->tx != x->tx || again->ty != x->ty || again->packed != x->packed) abort();
    int32_t px = 7, py = -3;
    vgXformPoint(again, &px, &py);
    vgXformFree(again);
    vgXformFree(x);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started;
    if (!started) {
        started = true;
        char self[4096];
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        self[n > 0 ? n : 0] = '\0';
        vsSetexedir(self);   // the message files are built beside the programs
    }
    if (size == 0) return 0;
    int which = data[0] % 3;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    text = text.c_str();   // the readers see the text up to a NUL
    qxExTry(qxExAll, [&] {
        if (which == 0) readRect(text);
        else if (which == 1) readSize(text);
        else readXform(text);
    }, [&] {
        if (qxExTagV != qxExFailed || qxExErrV == nullptr) abort();
        const char* got = qxExErrV->text;
        if (which == 0) {
            // A long text is cut to the error layer's length (a note saying
            // so heads the chain): the message shows at least its beginning.
            qxErr* e = qxExErrV;
            while (e->next != nullptr && e->number != 1300) e = e->next;
            std::string start = "Invalid rectangle: " + text.substr(0, 64);
            if (e->number != 1300 || strncmp(e->text, start.c_str(), start.size()) != 0) abort();
        } else {
            std::string want = (which == 1 ? "Invalid size: " : "Invalid xform: ") + text;
            if (qxExErrV->number != 0 || want != got) abort();
        }
        qxExDispose();
    });
    return 0;
}
