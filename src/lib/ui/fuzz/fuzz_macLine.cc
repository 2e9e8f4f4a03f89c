// fuzz_macLine.cc -- macro lines of any texts: fields and a key written
// by the line formatter and read back by the interpreter's statement
// reader and parser (nothing is evaluated): one statement whose strings
// are the fields as given (or, where a field was cut, a beginning of it)
// and whose key is the code.  The tool id of a statement and the parts of
// a place are taken from the same bytes.

#include "vcFuzzStart.h"
#include "vcMacInt.h"

#include "vscmChar.h"
#include "vscmGc.h"
#include "vscmList.h"
#include "vscmNum.h"
#include "vscmParse.h"
#include "vscmStr.h"

#include "qxEx.h"
#include "qxStr.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

static void start() {
    vcFuzzStart("fuzz_macLine");
    vcMacV.flags |= vcMacMaster;
}

// A field read back: the input itself, or a beginning of it when cut.
static bool same(const std::string& got, const std::string& field, bool cut) {
    if (got.compare(0, 2, "S:") != 0) return false;
    std::string text = got.substr(2);
    if (text == field) return true;
    return cut && field.compare(0, text.size(), text) == 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = (start(), true);
    (void)started;
    std::string all(reinterpret_cast<const char*>(data), size);
    // The place and statement functions on the bytes as they are.
    vcMac_StatementTool(all.c_str());
    vcMacPlace place;
    qxExTry(qxExAll, [&] { vcMac_SplitPlace(all.c_str(), &place); }, [] { qxExDispose(); });

    if (size < 2) return 0;
    int key = int((data[0] | (data[1] << 8)) % 1152) - 128;   // -128 .. 1023
    std::vector<std::string> f;
    size_t at = 2;
    for (int i = 0; i < 6; i++) {
        size_t end = all.find('\0', at);
        if (end == std::string::npos) end = all.size();
        f.push_back(at < all.size() ? all.substr(at, end - at) : std::string());
        at = end + 1;
    }
    // facility, region, command, arguments, text, window
    std::string window = vcMac_WindowField(f[5].c_str());
    char* line = vcMac_FormatLine("vcMac.pa", f[0].c_str(), f[1].c_str(), f[2].c_str(), "1, 2",
                                  key, f[4].c_str(), window.c_str(), f[3].c_str());
    std::string text = line;
    qxStrFree(line);

    FILE* in = fmemopen(text.data(), text.size(), "r");
    int atEnd = 0, lines = 1;
    qxStrBuf* stmt = vscmParseGetNextStmt(in, &atEnd, &lines);
    std::string first(stmt->text, size_t(stmt->length));
    qxStrBufDestroy(stmt);
    stmt = vscmParseGetNextStmt(in, &atEnd, &lines);
    bool rest = stmt->length == 1 && stmt->text[0] == '\n';
    qxStrBufDestroy(stmt);
    fclose(in);
    if (!rest || !atEnd) abort();   // one statement, then the newline

    std::vector<std::string> got;
    vscmGcVar tree(vscm_ParseString(first.c_str()));
    vcMac_TreeFields(tree.v, got);
    // place, command, 1, 2, key, text [, window]
    size_t want = window[0] == '"' ? 7 : 6;
    if (got.size() != want) abort();
    std::string args = f[3];
    size_t b = args.find_first_not_of(" \t\n\r\f\v");
    size_t e = args.find_last_not_of(" \t\n\r\f\v");
    args = b == std::string::npos ? "" : args.substr(b, e - b + 1);
    // facility ":" region: the region whole, the facility perhaps cut.
    std::string placeText = got[0].substr(2);
    std::string tail = ":" + f[1];
    if (placeText.size() < tail.size() ||
        placeText.compare(placeText.size() - tail.size(), std::string::npos, tail) != 0 ||
        !same("S:" + placeText.substr(0, placeText.size() - tail.size()), f[0], true)) {
        abort();
    }
    std::string command = got[1].substr(2);
    if (args.empty() ? !same(got[1], f[2], true)
                     : command.size() < args.size() + 1 ||
                           command.compare(command.size() - args.size(), std::string::npos,
                                           args) != 0) {
        abort();
    }
    if (got[2] != "N:1" || got[3] != "N:2") abort();
    std::string keyWant = (key < 0 ? "N:" + std::to_string(-key) : "C:" + std::to_string(key));
    if (got[4] != keyWant) abort();
    if (!same(got[5], f[4], true)) abort();
    if (want == 7 && !same(got[6], f[5], true)) abort();
    return 0;
}
