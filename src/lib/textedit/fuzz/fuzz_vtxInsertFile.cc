// fuzz_vtxInsertFile.cc -- libFuzzer target for inserting a file into an
// editor: any bytes, at a cursor the first two bytes place (inside a tab,
// past a line's end, on the row after the last line), in one or two
// inserts of the same file; the text must be the one typing the file's
// characters one by one gives (NUL and other unprintable bytes dropped),
// once the text is padded out to the cursor.

#include "vtxCmd.h"
#include "vtxDpy.h"
#include "vtxFuzz.h"
#include "vtxPub.h"
#include "vtxText.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

static std::string fuzzDir() { return vtxFuzzDir("fuzzvtxinsert"); }

static std::string text(vtx* e) {
    std::string s;
    for (vtxLine* l = e->first_line; l != nullptr; l = l->next) {
        s += l->text;
        if (l->next != nullptr) s += '\n';
    }
    return s;
}

// An editor of 6 rows holding "ab<TAB>cd" and "xy", the cursor placed.
static vtx* editor(long row, long col) {
    vtx* e = vtxFuzzBuffer(6, 10);
    vtxFastInsert(e, "ab\tcd\nxy", 0);
    vtxFastAppendFinished(e);
    vtxMove(e, row + 1 > 2 ? 2 : row + 1, 0);
    vtx_DpyMoveCursor(e, row, col);
    e->line_number = static_cast<uint32_t>(row + 1);
    return e;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 4098) return 0;
    long row = data[0] % 3, col = data[1] % 24;
    bool twice = data[0] & 0x80;
    std::string bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::string path = fuzzDir() + "/in";
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) abort();

    vtx* inserted = editor(row, col);
    vtx* typed = editor(row, col);
    // An insert of anything first pads the text out to the cursor, as
    // typing pads before a character (but not before a newline).
    if (bytes.find_first_not_of('\0') != std::string::npos) vtx_TextPad(typed, static_cast<int>(row), col);
    for (int n = twice ? 2 : 1; n > 0; n--) {
        vtxInsertFile(inserted, path.c_str());
        for (char ch : bytes) {
            if (ch != '\0') vtx_CmdIchar(typed, static_cast<unsigned char>(ch), 0);
        }
    }
    if (text(inserted) != text(typed) || inserted->cursor_col != typed->cursor_col) abort();
    vtxDestroy(inserted);
    vtxDestroy(typed);
    return 0;
}
